/*
 * Maps a port name given as ANSI text, such as "usb001", to the device path of the present USB
 * printing interface that has that name. FindPortPath enumerates the present interfaces of the USB
 * printing class in one device information set. For each, it builds the interface's port name from
 * its registry key with PortNameOf and compares that name with NamesPort. Only the first match is
 * asked for its detail data, and the loop then ends. The set belongs to FindPortPath; PortNameOf
 * only borrows it and closes the key it opens.
 */
#include "platform/printerport/PrinterPort.h"

#include <cwctype>
#include <vector>

#include "win/codepage.h"
#include "win/devicekey.h"
#include "win/registry.h"
#include "win/usbprint.h"

namespace tessel::printerport {

std::wstring PortNameOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data)
{
    HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ);
    // This call signals failure with INVALID_HANDLE_VALUE rather than null, hence the cast
    // comparison.
    if (key == static_cast<HKEY>(INVALID_HANDLE_VALUE))
        return std::wstring();
    DWORD number = 0;
    DWORD size = sizeof number;
    const bool numbered = RegQueryValueExW(key, L"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                                           &size) == ERROR_SUCCESS;
    WCHAR base[128] = {};
    // One WCHAR is held back, so the zero-filled last element still ends the string when the
    // stored value has no terminator.
    size = sizeof base - sizeof(WCHAR);
    DWORD type = 0;
    // A missing, non-string or empty "Base Name" falls back to "USB".
    if (RegQueryValueExW(key, L"Base Name", nullptr, &type, reinterpret_cast<BYTE*>(base), &size) != ERROR_SUCCESS ||
        type != REG_SZ || !base[0])
        wcscpy(base, L"USB");
    RegCloseKey(key);
    // The key is closed before this check, so an interface without a port number gives no name and
    // leaks no key.
    if (!numbered)
        return std::wstring();
    wchar_t digits[16];
    // The number is padded to at least three digits: 1 gives "USB001", while 1234 gives "USB1234".
    swprintf(digits, 16, L"%03u", static_cast<unsigned>(number));
    return std::wstring(base) + digits;
}

bool NamesPort(const char* text, const std::wstring& portName)
{
    if (!text || !*text || portName.empty())
        return false;
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The count includes the terminator, so 1 means an empty result and 0 means the conversion
    // failed.
    if (length <= 1)
        return false;
    std::vector<WCHAR> wide(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    // Comparing lengths first keeps the loop inside both strings.
    if (static_cast<size_t>(length - 1) != portName.size())
        return false;
    for (size_t i = 0; i < portName.size(); ++i)
        if (std::towupper(static_cast<wint_t>(wide[i])) != std::towupper(static_cast<wint_t>(portName[i])))
            return false;
    return true;
}

std::wstring FindPortPath(const char* portName)
{
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring path;
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data;
    // Enumeration stops at the first path found, or when no interface remains at that index.
    for (DWORD index = 0;
         path.empty() && SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &data);
         ++index) {
        if (!NamesPort(portName, PortNameOf(set, data)))
            continue;
        DWORD size = 0;
        // With no buffer, this call fails but reports the size the detail data needs.
        SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        // The extra zeroed WCHAR keeps DevicePath terminated; cbSize must be the fixed structure's
        // size, not the buffer's.
        std::vector<BYTE> block(size + sizeof(WCHAR), 0);
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr))
            path = detail->DevicePath;
    }
    SetupDiDestroyDeviceInfoList(set);
    return path;
}

}  // namespace tessel::printerport
