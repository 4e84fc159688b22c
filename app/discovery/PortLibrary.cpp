/*
 * Instantiates the port-library binding and builds two calls on it: opening the printer of the
 * INI's model ID, and reading a firmware version. The read opens the printer by port name and
 * queries its device ID, refusing the maker's printers without an FWV key. It then sends a
 * three-byte vendor command and bounds the returned count; the device is closed on every path
 * after it opened.
 */
#include "app/discovery/PortLibrary.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/program/AppSettings.h"
#include "engine/util/PortLibraryImpl.h"
#include "win/usbprint.h"

template class PortLibraryT<AppPortLibraryRules>;

namespace {

constexpr int kModelIdChars = 256;
constexpr uint32_t kDeviceIdBytes = 256;

}  // namespace

int OpenPortByIniModel()
{
    const CString modelId = ReadIniString(L"ModelID", L"", kModelIdChars);
    return AppPortLibrary::OpenDevice(modelId, L"VNR");
}

int ReadFirmwareVersionViaPortLibrary(char* buffer, int length, int* returned, const CString& portName)
{
    if (returned)
        *returned = 0;
    AppPortLibrary::Bind();
    const PortLibraryTable table = AppPortLibrary::Table();
    if (!table.DeviceOpen || !table.DeviceOpen(0, 0, 0, 0, port_library_detail::Ansi(portName).c_str()))
        return 0;
    uint32_t count = 0;
    if (table.GetDeviceIoControl) {
        char id[kDeviceIdBytes + 1] = {};
        // A failed ID query does not stop the version request.
        if (table.GetDeviceIoControl(IOCTL_PAR_QUERY_DEVICE_ID, id, kDeviceIdBytes, id, kDeviceIdBytes, &count)) {
            const std::string text(id, strnlen(id, std::min(count, kDeviceIdBytes)));
            if (text.find("Halvern") != std::string::npos && text.find("FWV") == std::string::npos) {
                AppPortLibrary::DeviceClose();
                AppPortLibraryRules::Trace(
                    L"\n couldn't find F/W Version, No FWV key in Device ID,\t- \n Device ID : \t ");
                return 0;
            }
        }
        const BYTE command[3] = {0x56, 0x00, 0x00};
        // With length 100, room is 64; any count above room is cut back to it.
        const uint32_t room = static_cast<uint32_t>(std::clamp(length, 0, kPortLibraryVersionBytes));
        count = 0;
        if (!buffer || room == 0 ||
            !table.GetDeviceIoControl(IOCTL_USBPRINT_VENDOR_GET_COMMAND, command, sizeof command, buffer, room, &count))
            count = 0;
        count = std::min(count, room);
    }
    AppPortLibrary::DeviceClose();
    if (returned)
        *returned = static_cast<int>(count);
    return count != 0 ? 1 : 0;
}
