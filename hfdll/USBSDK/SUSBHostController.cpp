/*
 * Walks the USB device tree to build SUSBDeviceInfo records for printers. GetUSBHostControllers
 * lists the path of each present hub interface. getUSBDevices opens one hub and reads its port
 * count. For each connected port that is not a hub, it reads the connection info and string
 * descriptors. It then maps the port's driver key to a device instance id, finds the USB printing
 * interface path of that device or of its child, and reads the IEEE-1284 ID by opening that path.
 * A port that fails any mapping step is skipped instead of failing the hub, and failures are
 * reported through USB_REPORT with the system error text.
 */
#include "hfdll/USBSDK/SUSBHostController.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "hfdll/Common/SAutoHandle.h"
#include "hfdll/USBSDK/USBAutoHandles.h"
#include "hfdll/USBSDK/USBReport.h"
#include "win/cfgmgr.h"
#include "win/error.h"
#include "win/file.h"
#include "win/globalmem.h"
#include "win/setupapi.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

namespace HalvernFramework::USBSDK::Inner {

namespace {

typedef SUSBHostController::String String;

// Room for the EX connection record plus 30 USB_PIPE_INFO entries, so the pipe list that trails
// the record fits. The same buffer serves both the EX request and the older one.
constexpr DWORD kConnectionInfoSize = sizeof(USB_NODE_CONNECTION_INFORMATION_EX) + 30 * sizeof(USB_PIPE_INFO);
// The request header and the returned descriptor share this buffer: wLength asks for 1040 minus
// sizeof(USB_DESCRIPTOR_REQUEST) bytes, exactly the space left after the header.
constexpr DWORD kStringRequestSize = 1040;
constexpr DWORD kDriverKeyBufferSize = 8192;
// The byte count given to SetupDiGetDeviceRegistryPropertyW. The array that receives the property
// is one WCHAR longer, and that last WCHAR stays zero as a terminator.
constexpr DWORD kDriverPropertyBytes = 4096;
constexpr DWORD kInstanceIdChars = 2048;
constexpr DWORD kChildInstanceIdChars = 4096;
// Used as the read size when the printer does not report its ID size.
constexpr DWORD kDefaultDeviceIdSize = 4096;
// An outside printer driver's device-ID request, tried last.
constexpr DWORD kDriverDeviceIdCode = 0x00232420;

// The interface detail's device path; false after the matching report.
bool ReadInterfacePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data, String& path, const wchar_t* lengthError,
                       const wchar_t* memoryError, const wchar_t* detailError)
{
    DWORD size = 0;
    // This first call has no buffer and only learns the needed size, so ERROR_INSUFFICIENT_BUFFER
    // is its expected failure; any other error ends here.
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        DWORD error = GetLastError();
        USB_REPORT(lengthError, error, &ErrorText(error)[0]);
        return false;
    }
    // GPTR gives zeroed fixed memory, and SAutoGlobalMemory frees it on every return path.
    SAutoGlobalMemory block(GlobalAlloc(GPTR, size));
    if (block.get() == nullptr) {
        DWORD error = GetLastError();
        USB_REPORT(memoryError, error, &ErrorText(error)[0]);
        return false;
    }
    auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(GlobalLock(block.get()));
    // SetupAPI requires cbSize to be the fixed structure's size, not the allocated size.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    bool ok = SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr);
    if (ok)
        path = detail->DevicePath;
    // The error is captured before GlobalUnlock, which may overwrite the last error.
    DWORD error = GetLastError();
    GlobalUnlock(block.get());
    if (!ok)
        USB_REPORT(detailError, error, &ErrorText(error)[0]);
    return ok;
}

// IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, or the older form.
bool GetPortConnectionInfo(HANDLE hub, ULONG port, BYTE (&buffer)[kConnectionInfoSize])
{
    DWORD returned = 0;
    std::memset(buffer, 0, sizeof buffer);
    // The port number goes into the first ULONG, the ConnectionIndex input field; the rest of the
    // buffer is zeroed.
    std::memcpy(buffer, &port, sizeof port);
    if (DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, buffer, sizeof buffer, buffer, sizeof buffer,
                        &returned, nullptr))
        return true;
    USB_REPORT(L"[INFO] USB GetPortConnectionInfo: failed to get node connection information, try to use "
               L"supporting for Win2000");
    std::memset(buffer, 0, sizeof buffer);
    // Rebuilt so that the older request starts from the same input as the first.
    std::memcpy(buffer, &port, sizeof port);
    if (DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, buffer, sizeof buffer, buffer, sizeof buffer,
                        &returned, nullptr))
        return true;
    USB_REPORT(L"[INFO] USB GetPortConnectionInfo: failed to get node connection information");
    return false;
}

// A string descriptor of the device on the port; empty for index 0 or a failed request.
String GetStringDescriptor(HANDLE hub, ULONG port, UCHAR index)
{
    // Index 0 means the device has no such string, so no request is sent.
    if (index == 0)
        return String();
    BYTE buffer[kStringRequestSize] = {};
    auto* request = reinterpret_cast<USB_DESCRIPTOR_REQUEST*>(buffer);
    request->ConnectionIndex = port;
    // The high byte is the descriptor type and the low byte is the string index, as a USB
    // GET_DESCRIPTOR setup packet expects. wIndex 0 is sent as the language ID.
    request->SetupPacket.wValue = static_cast<USHORT>((USB_STRING_DESCRIPTOR_TYPE << 8) + index);
    request->SetupPacket.wIndex = 0;
    request->SetupPacket.wLength = static_cast<USHORT>(kStringRequestSize - sizeof(USB_DESCRIPTOR_REQUEST));
    DWORD returned = 0;
    if (!DeviceIoControl(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, buffer, sizeof buffer, buffer,
                         sizeof buffer, &returned, nullptr)) {
        DWORD error = GetLastError();
        USB_REPORT(L"[INFO] USB GetStringDescriptor: failed to get string descriptor, error 0x%X : %ts", error,
                   &ErrorText(error)[0]);
        return String();
    }
    // UTF-16LE units after the two header bytes, up to the zeroed rest of the buffer.
    std::wstring text;
    // Because the buffer was zeroed, the unwritten tail reads as a terminator. For example,
    // descriptor bytes 06 03 41 00 42 00 skip the two header bytes and give L"AB", stopping at the
    // zero unit that follows.
    for (DWORD at = sizeof(USB_DESCRIPTOR_REQUEST) + 2; at + 1 < sizeof buffer; at += 2) {
        wchar_t unit = static_cast<wchar_t>(buffer[at] | (buffer[at + 1] << 8));
        if (unit == 0)
            break;
        text += unit;
    }
    return String(text.c_str());
}

bool GetPortDriverName(HANDLE hub, ULONG port, String& driverKey)
{
    // Value-initialized, so any tail the driver does not write reads as zero.
    std::unique_ptr<BYTE[]> buffer(new BYTE[kDriverKeyBufferSize]());
    // The first field takes the port number and the second takes the buffer size.
    ULONG header[2] = {port, kDriverKeyBufferSize};
    std::memcpy(buffer.get(), header, sizeof header);
    DWORD returned = 0;
    if (!DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, buffer.get(), kDriverKeyBufferSize,
                         buffer.get(), kDriverKeyBufferSize, &returned, nullptr)) {
        USB_REPORT(L"[INFO] USB GetPortDriverName: failed to get node driver name");
        return false;
    }
    auto* name = reinterpret_cast<USB_NODE_CONNECTION_DRIVERKEY_NAME*>(buffer.get());
    // The count of WCHARs after DriverKeyName's offset bounds wcsnlen, so a name without a
    // terminator cannot be read past the buffer.
    size_t room = (kDriverKeyBufferSize - offsetof(USB_NODE_CONNECTION_DRIVERKEY_NAME, DriverKeyName)) / sizeof(WCHAR);
    driverKey = String(std::wstring(name->DriverKeyName, wcsnlen(name->DriverKeyName, room)).c_str());
    return true;
}

bool GetDeviceInstanceId(const String& driverKey, String& instanceId)
{
    // Searches every present device of every class; the one whose driver key matches belongs to
    // the port.
    SAutoDevInfoList set(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    if (set.get() == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] USB GetDeviceInstanceId: device classes enumeration error 0x%X: %ts", error,
                   &ErrorText(error)[0]);
        return false;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set.get(), i, &device); ++i) {
        // Re-zeroed on each pass, so a shorter property never keeps the previous device's tail.
        WCHAR value[kDriverPropertyBytes / sizeof(WCHAR) + 1] = {};
        if (!SetupDiGetDeviceRegistryPropertyW(set.get(), &device, SPDRP_DRIVER, nullptr,
                                               reinterpret_cast<PBYTE>(value), kDriverPropertyBytes, nullptr))
            continue;
        // Devices whose driver property cannot be read, or whose driver key differs, are passed
        // over.
        if (driverKey.compare(value, ECaseSensitivity::DEFAULT) != ECompareResult::EQUAL)
            continue;
        std::unique_ptr<WCHAR[]> id(new WCHAR[kInstanceIdChars]());
        // Once the key has matched, a failure to read the instance id ends the search with false
        // rather than looking further.
        if (!SetupDiGetDeviceInstanceIdW(set.get(), &device, id.get(), kInstanceIdChars, nullptr)) {
            DWORD error = GetLastError();
            USB_REPORT(L"[ERROR] USB GetDeviceInstanceId: device instance id retrieval error 0x%X: %ts", error,
                       &ErrorText(error)[0]);
            return false;
        }
        instanceId = id.get();
        return true;
    }
    USB_REPORT(L"[ERROR] USB GetDeviceInstanceId: driver key name '%ts' not found", &driverKey[0]);
    return false;
}

// The device path of the printing interface that belongs to the device with
// this instance id: its own, or that of one of its interface children.
bool GetChildDevicePath(const String& instanceId, String& path)
{
    SAutoDevInfoList set(
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (set.get() == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] USB GetChildDevicePath: device interfaces enumeration error 0x%X: %ts", error,
                   &ErrorText(error)[0]);
        return false;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // One buffer serves both for a device's own id and, when that id differs, for its parent's id.
    std::unique_ptr<WCHAR[]> id(new WCHAR[kChildInstanceIdChars]());
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set.get(), i, &device); ++i) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // Only member index 0, the device's first printing interface, is considered.
        if (!SetupDiEnumDeviceInterfaces(set.get(), &device, &GUID_DEVINTERFACE_USBPRINT, 0, &data))
            continue;
        if (!SetupDiGetDeviceInstanceIdW(set.get(), &device, id.get(), kChildInstanceIdChars, nullptr))
            continue;
        // When the device's own id differs, the buffer is overwritten with its parent's id. This
        // lets a printing-interface child of the port's device match as well as the device itself.
        if (instanceId.compare(id.get(), ECaseSensitivity::DEFAULT) != ECompareResult::EQUAL) {
            DEVINST parent = 0;
            if (CM_Get_Parent(&parent, device.DevInst, 0) != CR_SUCCESS)
                continue;
            if (CM_Get_Device_IDW(parent, id.get(), kChildInstanceIdChars, 0) != CR_SUCCESS)
                continue;
        }
        if (instanceId.compare(id.get(), ECaseSensitivity::DEFAULT) != ECompareResult::EQUAL)
            continue;
        // The first match decides: either its interface path or false.
        return ReadInterfacePath(set.get(), data, path,
                                 L"[ERROR] USB GetChildDevicePath: device interface detail retrieval error 0x%X: %ts",
                                 L"[ERROR] USB GetChildDevicePath: device interface detail retrieval error 0x%X: %ts",
                                 L"[ERROR] USB GetChildDevicePath: device interface detail retrieval error 0x%X: %ts");
    }
    USB_REPORT(L"[ERROR] USB GetChildDevicePath: device instance id '%ts' not found", &instanceId[0]);
    return false;
}

// The ID bytes of an answer, up to the first zero byte. An answer that
// starts with its own two-byte big-endian length (the printing class's form)
// loses it, so that no length byte, not even a zero one, reads as text.
std::string DeviceIdBytes(const BYTE* answer, DWORD count)
{
    DWORD start = 0;
    // A prefix is dropped only when it equals the byte count. For example, 00 05 41 42 43 with
    // count 5 gives "ABC", while an answer beginning 'M','F' reads as 0x4D46, which is not 5, so
    // the answer is kept whole.
    if (count >= 2 && ((static_cast<DWORD>(answer[0]) << 8) | answer[1]) == count)
        start = 2;
    std::string bytes;
    for (DWORD i = start; i < count && answer[i] != 0; ++i)
        bytes += static_cast<char>(answer[i]);
    return bytes;
}

}  // namespace

bool GetDeviceId(const wchar_t* path, String& deviceId)
{
    // Cleared first, so that every failure leaves the ID empty.
    deviceId.clear();
    // Share mode 0 opens the device exclusively, so the call fails while another handle holds it.
    SAutoFileHandle device(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (device.get() == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] USB GetDeviceId: can't create device file '%ts', error 0x%X : %ts", path, error,
                   &ErrorText(error)[0]);
        return false;
    }
    DWORD size = kDefaultDeviceIdSize;
    DWORD answer = 0;
    DWORD returned = 0;
    // The size query is optional: a failed or zero answer keeps 4096, and a larger answer is
    // clamped to 65535.
    if (DeviceIoControl(device.get(), IOCTL_PAR_QUERY_DEVICE_ID_SIZE, nullptr, 0, &answer, sizeof answer, &returned,
                        nullptr) &&
        returned != 0 && answer != 0)
        size = answer > 65535 ? 65535 : answer;
    // One byte beyond size is allocated and stays zero.
    std::unique_ptr<BYTE[]> buffer(new BYTE[size + 1]());
    // The codes are tried in this order, and the first that returns any bytes supplies the ID; the
    // later codes are then not tried.
    for (DWORD code : {static_cast<DWORD>(IOCTL_PAR_QUERY_DEVICE_ID), static_cast<DWORD>(IOCTL_USBPRINT_GET_1284_ID),
                       kDriverDeviceIdCode}) {
        returned = 0;
        if (!DeviceIoControl(device.get(), code, nullptr, 0, buffer.get(), size, &returned, nullptr) || returned == 0)
            continue;
        // A raw answer that filled the buffer while its length says more was
        // cut: it is asked for again whole rather than reported cut.
        DWORD length = returned >= 2 ? (static_cast<DWORD>(buffer[0]) << 8) | buffer[1] : 0;
        // For example, with size 4096, an answer that fills all 4096 bytes and begins 20 00 has
        // length 8192, so it is asked for again into an 8193-byte buffer. Answers to
        // IOCTL_PAR_QUERY_DEVICE_ID are never retried.
        if (code != IOCTL_PAR_QUERY_DEVICE_ID && returned == size && length > size) {
            std::unique_ptr<BYTE[]> whole(new BYTE[length + 1]());
            DWORD again = 0;
            // If the retry fails or returns nothing, the cut first answer is kept.
            if (DeviceIoControl(device.get(), code, nullptr, 0, whole.get(), length, &again, nullptr) && again != 0) {
                buffer = std::move(whole);
                returned = again;
            }
        }
        // The bytes are converted with AnsiToWide after any length prefix has been stripped.
        deviceId = AnsiToWide(DeviceIdBytes(buffer.get(), returned));
        return true;
    }
    return true;
}

bool SUSBHostController::GetUSBHostControllers(std::vector<String>& hubPaths)
{
    // Each present hub interface is listed, so a hub behind another hub is enumerated in its own
    // right; this is why getUSBDevices can skip hub ports.
    SAutoDevInfoList set(
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USB_HUB, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (set.get() == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        USB_REPORT(
            L"[ERROR] SUSBHostController::GetUSBHostControllers: SetupDiGetClassDevs failed with error 0x%X: %ts",
            error, &ErrorText(error)[0]);
        return false;
    }
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // The loop ends when SetupDiEnumDeviceInterfaces finds no interface at index i.
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set.get(), nullptr, &GUID_DEVINTERFACE_USB_HUB, i, &data); ++i) {
        String path;
        if (!ReadInterfacePath(set.get(), data, path,
                               L"[ERROR] SUSBHostController::GetUSBHostControllers: can't get device info length",
                               L"[ERROR] SUSBHostController::GetUSBHostControllers: can't allocate memory",
                               L"[ERROR] SUSBHostController::GetUSBHostControllers: can't get device info"))
            return false;
        hubPaths.push_back(path);
    }
    return true;
}

SUSBHostController::SUSBHostController(const String& hubPath) : m_hubPath(hubPath)
{
}

bool SUSBHostController::getUSBDevices(std::vector<SUSBDeviceInfo>& devices)
{
    SAutoFileHandle hub(
        CreateFileW(&m_hubPath[0], GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (hub.get() == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] SUSBHostController::getUSBDevices: can't create hub file '%ts', error 0x%X : %ts",
                   &m_hubPath[0], error, &ErrorText(error)[0]);
        return false;
    }
    USB_NODE_INFORMATION node{};
    DWORD returned = 0;
    if (!DeviceIoControl(hub.get(), IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, &node, sizeof node, &returned,
                         nullptr)) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] SUSBHostController::getUSBDevices: error obtaining node info for file '%ts', error 0x%X "
                   L": %ts",
                   &m_hubPath[0], error, &ErrorText(error)[0]);
        return false;
    }
    // Ports are numbered from 1 up to and including the hub descriptor's port count.
    const ULONG ports = node.u.HubInformation.HubDescriptor.bNumberOfPorts;
    for (ULONG port = 1; port <= ports; ++port) {
        BYTE buffer[kConnectionInfoSize];
        // A port whose connection info cannot be read is skipped.
        if (!GetPortConnectionInfo(hub.get(), port, buffer))
            continue;
        USB_NODE_CONNECTION_INFORMATION_EX info;
        std::memcpy(&info, buffer, sizeof info);
        // Empty ports and hubs are skipped; hubs are reached separately through
        // GetUSBHostControllers.
        if (info.ConnectionStatus != DeviceConnected || info.DeviceIsHub)
            continue;
        const USB_DEVICE_DESCRIPTOR& d = info.DeviceDescriptor;
        // Each failed string request yields an empty text rather than skipping the port.
        String serial = GetStringDescriptor(hub.get(), port, d.iSerialNumber);
        String product = GetStringDescriptor(hub.get(), port, d.iProduct);
        String manufacturer = GetStringDescriptor(hub.get(), port, d.iManufacturer);
        String driverKey;
        String instanceId;
        String path;
        // Devices without a matching driver key, instance id or printing interface fail here, so
        // only printers reach the list.
        if (!GetPortDriverName(hub.get(), port, driverKey) || !GetDeviceInstanceId(driverKey, instanceId) ||
            !GetChildDevicePath(instanceId, path))
            continue;
        String deviceId;
        // The result is not checked: a printer whose device file cannot be opened, for example
        // because it is held exclusively elsewhere, is still listed with an empty ID.
        GetDeviceId(&path[0], deviceId);
        SUSBDeviceDescriptor descriptor(d.idVendor, d.idProduct, serial, product, manufacturer, d.bNumConfigurations);
        // Allocated with nothrow; if allocation fails, the device is dropped without a report.
        // Records built here are marked valid.
        SSharedPtr<SUSBDeviceInfoImpl> impl(new (std::nothrow) SUSBDeviceInfoImpl(path, descriptor, deviceId, true));
        if (impl)
            devices.push_back(SUSBDeviceInfo(impl));
    }
    return true;
}

}  // namespace HalvernFramework::USBSDK::Inner
