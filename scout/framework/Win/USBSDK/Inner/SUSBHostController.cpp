/*
 * Finds USB printers by walking each present hub interface port by port. GetUSBHostControllers
 * lists the hub paths. getUSBDevices opens one hub and asks its port count. For each connected
 * device that is not a hub, it reads the descriptor, strings and driver key through hub requests.
 * A single SDeviceSetupIndex for the walk, built lazily, maps that key to an instance id and the
 * id to a printing-interface path. Devices without such a path are skipped; for the rest, the path
 * is opened to read the device ID and a shared SUSBDeviceInfoImpl record is appended.
 */
#include "scout/framework/Win/USBSDK/Inner/SUSBHostController.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBTransfer.h"
#include "win/cfgmgr.h"
#include "win/devicekey.h"
#include "win/file.h"
#include "win/usbprint.h"

namespace HalvernFramework::USBSDK::Inner {

namespace {

using Logger::LEVEL_TRACE;

// The hub requests' buffers: the fixed part of the connection information
// with room for 30 pipes, a driver key name, a string descriptor request.
constexpr DWORD kConnectionInfoSize = sizeof(USB_NODE_CONNECTION_INFORMATION_EX) + 30 * sizeof(USB_PIPE_INFO);
constexpr DWORD kDriverKeyBufferSize = 8192;
constexpr DWORD kStringRequestSize = 1040;
constexpr USHORT kStringDescriptorLength = 1028;
// Device-setup look-ups.
constexpr DWORD kDriverPropertyBytes = 4096;
constexpr DWORD kInstanceIdChars = 2048;
constexpr DWORD kInterfaceInstanceIdChars = 4096;
constexpr DWORD kInterfaceDetailBytes = 8192;
// The detail call is offered only this many bytes of the kInterfaceDetailBytes block; the rest
// stays zero, and the path is bounded by this offered size.
constexpr DWORD kInterfaceDetailOffered = 4096;
// Counts the size query plus read in AddMiscInfoEntry, repeated while the value keeps growing.
constexpr int kRegistryReadAttempts = 3;
// Device ID requests.
constexpr DWORD kDefaultDeviceIdSize = 255;
// Caps the size the device reports, so the buffer is at most this plus two bytes.
constexpr DWORD kMaxDeviceIdSize = 0xFFFF;
// An outside printer driver's device-ID request, tried last.
constexpr DWORD kDriverDeviceIdCode = 0x00232420;

// Owns one file handle and closes it on destruction unless it is INVALID_HANDLE_VALUE, the value
// CreateFileW returns on failure; copying is deleted so no handle is closed twice.
class SScopedFile {
public:
    explicit SScopedFile(HANDLE handle) : m_handle(handle) {}
    ~SScopedFile()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    SScopedFile(const SScopedFile&) = delete;
    SScopedFile& operator=(const SScopedFile&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Owns one device information list and destroys it on scope exit; an INVALID_HANDLE_VALUE list,
// from a failed SetupDiGetClassDevsW, is left alone.
class SScopedDeviceList {
public:
    explicit SScopedDeviceList(HDEVINFO set) : m_set(set) {}
    ~SScopedDeviceList()
    {
        if (valid())
            SetupDiDestroyDeviceInfoList(m_set);
    }
    SScopedDeviceList(const SScopedDeviceList&) = delete;
    SScopedDeviceList& operator=(const SScopedDeviceList&) = delete;
    bool valid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO get() const { return m_set; }

private:
    HDEVINFO m_set;
};

// A wide text of a fixed buffer, up to its terminator or the buffer's end.
HFString BoundedText(const wchar_t* text, size_t room)
{
    size_t n = 0;
    // With room 4, "ab" followed by a zero gives "ab"; four units with no zero give all four, so
    // an unterminated buffer is never read past its end.
    while (n < room && text[n] != L'\0')
        ++n;
    return HFString(text, n);
}

// An answer to a device-ID request that starts with its own two-byte
// big-endian length (the printing class's form) loses it: the length is not
// text, and a zero low byte would end the ID at once. So does an answer that
// filled the buffer while its length says more (it was cut).
DWORD DeviceIdStart(DWORD code, const unsigned char* answer, DWORD count, DWORD asked)
{
    // The parallel-port request's answer has no length prefix, and fewer than two bytes cannot
    // hold one; both keep the whole answer.
    if (code == IOCTL_PAR_QUERY_DEVICE_ID || count < 2)
        return 0;
    // Example: bytes 0x00 0x0A with count 10 give length 10, equal to count, so the text starts at
    // byte 2. With asked 255, count 255 and length 300 the answer was cut, so it also starts at 2.
    const DWORD length = (static_cast<DWORD>(answer[0]) << 8) | answer[1];
    return length == count || (count == asked && length > count) ? 2 : 0;
}

std::wstring Key(const HFString& text)
{
    // Map keys stop at the text's first zero and compare case by case, so two keys differing only
    // in letter case are different.
    return std::wstring(text.c_str());
}

// The device-setup look-ups of one walk over a hub's ports, each device list
// read once: a port's device is found in a map, not by a scan of every
// device per port. Each answer is the scan's: the first device of the list
// that fits.
class SDeviceSetupIndex {
public:
    int InstanceIdOf(const HFString& driverKeyName, HFString& out);
    int ChildDevicePath(const HFString& instanceId, HFString& path, SMiscInfoMap& map);

private:
    void ReadDrivers();
    void ReadPrintingDevices();

    // Every device's driver key: its instance id, or the error of reading it.
    struct SDriver {
        DWORD error = 0;
        HFString instanceId;
    };
    // Set before the read, so a failed read is not retried and every later look-up reports the
    // same m_driversError.
    bool m_driversRead = false;
    DWORD m_driversError = 0;
    std::map<std::wstring, SDriver> m_drivers;
    // The devices with a printing interface, by their own instance id and by
    // their parent's (a function of a composite device).
    std::unique_ptr<SScopedDeviceList> m_printing;
    DWORD m_printingError = 0;
    // Instance id to the position of the device in m_printing.
    std::map<std::wstring, DWORD> m_printingByInstance;
};

void SDeviceSetupIndex::ReadDrivers()
{
    m_driversRead = true;
    // Every present device of every class, so any driver key a hub port reports can be found.
    SScopedDeviceList set(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES));
    if (!set.valid()) {
        m_driversError = GetLastError();
        return;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // One unit more than the property call is offered, always left zero.
    std::unique_ptr<WCHAR[]> property(new WCHAR[kDriverPropertyBytes / sizeof(WCHAR) + 1]());
    std::unique_ptr<WCHAR[]> id(new WCHAR[kInstanceIdChars]());
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set.get(), index, &device); ++index) {
        // Cleared for each device so a shorter key carries no tail from the previous one.
        std::memset(property.get(), 0, kDriverPropertyBytes);
        if (!SetupDiGetDeviceRegistryPropertyW(set.get(), &device, SPDRP_DRIVER, nullptr,
                                               reinterpret_cast<PBYTE>(property.get()), kDriverPropertyBytes, nullptr))
            continue;
        const std::wstring driver = Key(BoundedText(property.get(), kDriverPropertyBytes / sizeof(WCHAR)));
        if (m_drivers.count(driver))
            continue;  // the first device with the key is the one
        SDriver& entry = m_drivers[driver];
        std::memset(id.get(), 0, kInstanceIdChars * sizeof(WCHAR));
        // A failed id read is stored with the key, so the look-up reports that error rather than
        // "not found".
        if (SetupDiGetDeviceInstanceIdW(set.get(), &device, id.get(), kInstanceIdChars, nullptr))
            entry.instanceId = BoundedText(id.get(), kInstanceIdChars);
        else
            entry.error = GetLastError();
    }
}

int SDeviceSetupIndex::InstanceIdOf(const HFString& driverKeyName, HFString& out)
{
    if (!m_driversRead)
        ReadDrivers();
    // A list that could not be read fails every look-up of this index with the same logged error.
    if (m_driversError) {
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetDeviceInstanceId: device classes enumeration error 0x%X: %ts",
                   m_driversError, GetSystemErrorText(m_driversError).c_str());
        return 1;
    }
    // Exact key match; a driver key the hub reports that no present device has is logged and
    // returns 1.
    const auto found = m_drivers.find(Key(driverKeyName));
    if (found == m_drivers.end()) {
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetDeviceInstanceId: driver key name '%ts' not found",
                   driverKeyName.c_str());
        return 1;
    }
    if (found->second.error) {
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetDeviceInstanceId: device instance id retrieval error 0x%X: %ts",
                   found->second.error, GetSystemErrorText(found->second.error).c_str());
        return 1;
    }
    out = found->second.instanceId;
    return 0;
}

void SDeviceSetupIndex::ReadPrintingDevices()
{
    // Only present devices exposing the USB printing interface class.
    m_printing = std::make_unique<SScopedDeviceList>(
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!m_printing->valid()) {
        m_printingError = GetLastError();
        return;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    std::unique_ptr<WCHAR[]> id(new WCHAR[kInterfaceInstanceIdChars]());
    for (DWORD index = 0; SetupDiEnumDeviceInfo(m_printing->get(), index, &device); ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // A device without an interface of the class at index 0 is left out of the map.
        if (!SetupDiEnumDeviceInterfaces(m_printing->get(), &device, &GUID_DEVINTERFACE_USBPRINT, 0, &data))
            continue;
        if (!SetupDiGetDeviceInstanceIdW(m_printing->get(), &device, id.get(), kInterfaceInstanceIdChars, nullptr))
            continue;
        const std::wstring own = Key(BoundedText(id.get(), kInterfaceInstanceIdChars));
        // emplace keeps the first entry for an id, matching the scan's first-fit answer.
        m_printingByInstance.emplace(own, index);  // an earlier device keeps the id
        DEVINST parent = 0;
        // The parent's id is indexed too. The instance id a hub port gives for a composite device
        // is the parent's, so it still reaches its printing function.
        if (CM_Get_Parent(&parent, device.DevInst, 0) == CR_SUCCESS &&
            CM_Get_Device_IDW(parent, id.get(), kInterfaceInstanceIdChars, 0) == CR_SUCCESS) {
            const std::wstring up = Key(BoundedText(id.get(), kInterfaceInstanceIdChars));
            if (up != own)
                m_printingByInstance.emplace(up, index);
        }
    }
}

int SDeviceSetupIndex::ChildDevicePath(const HFString& instanceId, HFString& path, SMiscInfoMap& map)
{
    if (!m_printing)
        ReadPrintingDevices();
    if (m_printingError) {
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetChildDevicePath: device interfaces enumeration error 0x%X: %ts",
                   m_printingError, GetSystemErrorText(m_printingError).c_str());
        return 1;
    }
    const auto found = m_printingByInstance.find(Key(instanceId));
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // The stored index is enumerated again in the same list to get the device and its first
    // printing interface; any failure reads as "not found".
    if (found == m_printingByInstance.end() || !SetupDiEnumDeviceInfo(m_printing->get(), found->second, &device) ||
        !SetupDiEnumDeviceInterfaces(m_printing->get(), &device, &GUID_DEVINTERFACE_USBPRINT, 0, &data)) {
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetChildDevicePath: device instance id '%ts' not found",
                   instanceId.c_str());
        return 1;
    }
    std::unique_ptr<unsigned char[]> block(new unsigned char[kInterfaceDetailBytes]());
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.get());
    // cbSize is the fixed structure's size, not the buffer's, as SetupDiGetDeviceInterfaceDetailW
    // expects.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(m_printing->get(), &data, detail, kInterfaceDetailOffered, nullptr,
                                          nullptr)) {
        const DWORD error = GetLastError();
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetChildDevicePath: device interface detail retrieval error 0x%X: %ts",
                   error, GetSystemErrorText(error).c_str());
        return 1;
    }
    // Bounded by the bytes offered after the path's offset, so the zeroed rest of the block ends
    // the text if the call wrote none.
    path = BoundedText(detail->DevicePath,
                       (kInterfaceDetailOffered - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) /
                           sizeof(WCHAR));
    // Extra registry values are read from the same list and interface just found.
    FillMiscInfoMap(m_printing->get(), data, map);
    return 0;
}

}  // namespace

int SUSBHostController::GetUSBHostControllers(std::vector<SUSBHostController>& out)
{
    SScopedDeviceList set(
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USB_HUB, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!set.valid()) {
        const DWORD error = GetLastError();
        HF_USB_LOG(
            LEVEL_TRACE,
            L"[ERROR] SUSBHostController::GetUSBHostControllers: SetupDiGetClassDevs failed with error 0x%X: %ts",
            error, GetSystemErrorText(error).c_str());
        return 1;
    }
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    // The loop ends at the first index SetupDiEnumDeviceInterfaces rejects, whatever the reason;
    // the result is then 0.
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set.get(), nullptr, &GUID_DEVINTERFACE_USB_HUB, index, &data);
         ++index) {
        DWORD size = 0;
        // The first call passes no buffer to learn the size; it is expected to fail with
        // ERROR_INSUFFICIENT_BUFFER. Any other failure stops the whole listing, with the hubs
        // already appended left in out.
        if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &data, nullptr, 0, &size, nullptr) &&
            GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            HF_USB_LOG(LEVEL_TRACE, L"[ERROR] SUSBHostController::GetUSBHostControllers: can't get device info length");
            return 1;
        }
        // One WCHAR of zeros beyond the reported size, so DevicePath always ends with a
        // terminator.
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size + sizeof(WCHAR)]());
        if (!block) {
            HF_USB_LOG(LEVEL_TRACE, L"[ERROR] SUSBHostController::GetUSBHostControllers: can't allocate memory");
            return 1;
        }
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.get());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &data, detail, size, nullptr, nullptr)) {
            HF_USB_LOG(LEVEL_TRACE, L"[ERROR] SUSBHostController::GetUSBHostControllers: can't get device info");
            return 1;
        }
        out.push_back(SUSBHostController(HFString(detail->DevicePath)));
    }
    return 0;
}

int SUSBHostController::getUSBDevices(std::vector<SUSBDeviceInfo>& out) const
{
    SScopedFile hub(
        CreateFileW(m_devicePath.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!hub.valid()) {
        const DWORD error = GetLastError();
        HF_USB_LOG(LEVEL_TRACE,
                   L"[ERROR] SUSBHostController::getUSBDevices: can't create hub file '%ts', error 0x%X : %ts",
                   m_devicePath.c_str(), error, GetSystemErrorText(error).c_str());
        return 1;
    }
    USB_NODE_INFORMATION node{};
    DWORD returned = 0;
    // The same structure is sent and received; its hub descriptor supplies the port count.
    if (!DeviceIoControl(hub.get(), IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, &node, sizeof node, &returned,
                         nullptr)) {
        const DWORD error = GetLastError();
        HF_USB_LOG(
            LEVEL_TRACE,
            L"[ERROR] SUSBHostController::getUSBDevices: error obtaining node info for file '%ts', error 0x%X : %ts",
            m_devicePath.c_str(), error, GetSystemErrorText(error).c_str());
        return 1;
    }
    const ULONG ports = node.u.HubInformation.HubDescriptor.bNumberOfPorts;
    // One index for the whole walk, so each device list is read at most once however many ports
    // the hub has.
    SDeviceSetupIndex setup;
    // Hub ports are numbered from 1, so a hub with 4 ports is asked for 1, 2, 3 and 4.
    for (ULONG port = 1; port <= ports; ++port) {
        USB_NODE_CONNECTION_INFORMATION_EX info;
        // Empty ports and ports holding hubs are skipped; hubs are walked through their own
        // interface.
        if (GetPortConnectionInfo(hub.get(), port, info) != 0 || info.ConnectionStatus != DeviceConnected ||
            info.DeviceIsHub)
            continue;
        USHORT language = 0;
        // The result is not checked: a device with no language table is read in language 0.
        GetLanguageId(port, language, hub.get());
        const USB_DEVICE_DESCRIPTOR& d = info.DeviceDescriptor;
        // Index 0 names no string: the device has none of that kind.
        HFString serial, product, manufacturer;
        if (d.iSerialNumber != 0)
            GetStringDescriptor(hub.get(), port, d.iSerialNumber, language, serial);
        if (d.iProduct != 0)
            GetStringDescriptor(hub.get(), port, d.iProduct, language, product);
        if (d.iManufacturer != 0)
            GetStringDescriptor(hub.get(), port, d.iManufacturer, language, manufacturer);
        HFString driverKeyName;
        // A port whose driver key cannot be read is skipped, since no look-up is possible without
        // it.
        if (GetPortDriverKeyName(hub.get(), driverKeyName, port) != 0)
            continue;
        HFString instanceId, path;
        SMiscInfoMap miscInfo;
        // When the instance id is not found, path stays empty and the device is skipped below.
        if (setup.InstanceIdOf(driverKeyName, instanceId) == 0)
            setup.ChildDevicePath(instanceId, path, miscInfo);
        if (path.empty())
            continue;  // no printing interface
        HFString deviceId;
        // A failed ID read leaves deviceId empty; the printer is still listed.
        GetDeviceId(path, deviceId);
        const SUSBDeviceDescriptor descriptor(d.idVendor, d.idProduct, serial, product, manufacturer,
                                              d.bNumConfigurations);
        // nothrow allocation: a record that cannot be allocated drops this printer without a log
        // entry. out is only appended to, never cleared.
        SSharedPtr<SUSBDeviceInfoImpl> record(new (std::nothrow)
                                                  SUSBDeviceInfoImpl(path, descriptor, deviceId, miscInfo, true));
        if (record)
            out.push_back(SUSBDeviceInfo(record));
    }
    return 0;
}

int GetPortConnectionInfo(HANDLE hub, ULONG port, USB_NODE_CONNECTION_INFORMATION_EX& out)
{
    // Room for the fixed structure plus pipe entries; the port goes into the first field, which is
    // ConnectionIndex.
    unsigned char buffer[kConnectionInfoSize] = {};
    std::memcpy(buffer, &port, sizeof port);
    DWORD returned = 0;
    if (DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, buffer, sizeof buffer, buffer, sizeof buffer,
                        &returned, nullptr)) {
        // Only the fixed part reaches out; any pipe entries the hub returned are dropped.
        std::memcpy(&out, buffer, sizeof out);
        return 0;
    }
    HF_USB_LOG(LEVEL_TRACE, L"[INFO] USB GetPortConnectionInfo: failed to get node connection information, try to use "
                            L"supporting for Win2000");
    // The buffer is reset so nothing from the failed request is left when the older request is
    // tried.
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, &port, sizeof port);
    if (DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, buffer, sizeof buffer, buffer, sizeof buffer,
                        &returned, nullptr)) {
        std::memcpy(&out, buffer, sizeof out);
        return 0;
    }
    HF_USB_LOG(LEVEL_TRACE, L"[INFO] USB GetPortConnectionInfo: failed to get node connection information");
    return 1;
}

int GetLanguageId(ULONG port, USHORT& language, HANDLE hub)
{
    // String 0 is the device's table of languages, read in no language.
    HFString languages;
    GetStringDescriptor(hub, port, 0, 0, languages);
    // The first UTF-16 unit of string 0 is the first language id; with an empty table the language
    // is 0 and the result is still 0.
    language = languages.empty() ? 0 : static_cast<USHORT>(languages[0]);
    if (languages.empty())
        HF_USB_LOG(Logger::LEVEL_WARN, L"Cannot get language ID");
    return 0;
}

int GetStringDescriptor(HANDLE hub, ULONG port, UCHAR index, USHORT language, HFString& out)
{
    unsigned char buffer[kStringRequestSize] = {};
    auto* request = reinterpret_cast<USB_DESCRIPTOR_REQUEST*>(buffer);
    request->ConnectionIndex = port;
    // The high byte is the descriptor type and the low byte the index: with string type 3 and
    // index 2 this gives 0x0302.
    request->SetupPacket.wValue = static_cast<USHORT>((USB_STRING_DESCRIPTOR_TYPE << 8) | index);
    request->SetupPacket.wIndex = language;
    // The device may send up to this many bytes of the descriptor.
    request->SetupPacket.wLength = kStringDescriptorLength;
    DWORD returned = 0;
    if (!DeviceIoControl(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, buffer, sizeof buffer, buffer,
                         sizeof buffer, &returned, nullptr)) {
        const DWORD error = GetLastError();
        HF_USB_LOG(LEVEL_TRACE, L"[INFO] USB GetStringDescriptor: failed to get string descriptor, error 0x%X : %ts",
                   error, GetSystemErrorText(error).c_str());
        return 1;
    }
    // UTF-16LE units after the descriptor's length and type, up to the zeroed rest.
    HFString text;
    // Starts past the request header and the descriptor's two bytes of length and type. It reads
    // little-endian pairs until a zero unit or the buffer's end; because the buffer starts zeroed,
    // the text ends where the answer ends.
    for (DWORD at = sizeof(USB_DESCRIPTOR_REQUEST) + 2; at + 1 < sizeof buffer; at += 2) {
        const wchar_t unit = static_cast<wchar_t>(buffer[at] | (buffer[at + 1] << 8));
        if (unit == L'\0')
            break;
        text += unit;
    }
    out = text;
    return 0;
}

int GetPortDriverKeyName(HANDLE hub, HFString& out, ULONG port)
{
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kDriverKeyBufferSize]());
    // The port goes into ConnectionIndex, the first field of the request.
    std::memcpy(buffer.get(), &port, sizeof port);
    DWORD returned = 0;
    if (!DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, buffer.get(), kDriverKeyBufferSize,
                         buffer.get(), kDriverKeyBufferSize, &returned, nullptr)) {
        HF_USB_LOG(LEVEL_TRACE, L"[INFO] USB GetPortDriverName: failed to get node driver name");
        return 1;
    }
    const auto* name = reinterpret_cast<const USB_NODE_CONNECTION_DRIVERKEY_NAME*>(buffer.get());
    // Bounded by the bytes after the name's offset, so a name with no terminator in the buffer
    // still stops at its end.
    out = BoundedText(name->DriverKeyName,
                      (kDriverKeyBufferSize - offsetof(USB_NODE_CONNECTION_DRIVERKEY_NAME, DriverKeyName)) /
                          sizeof(WCHAR));
    return 0;
}

int GetDeviceInstanceId(const HFString& driverKeyName, HFString& out)
{
    // A fresh index per call reads every device list again; getUSBDevices shares one index across
    // all its ports instead.
    SDeviceSetupIndex setup;
    return setup.InstanceIdOf(driverKeyName, out);
}

int GetChildDevicePath(const HFString& instanceId, HFString& path, SMiscInfoMap& map)
{
    SDeviceSetupIndex setup;
    return setup.ChildDevicePath(instanceId, path, map);
}

void FillMiscInfoMap(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& interfaceData, SMiscInfoMap& map)
{
    const HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &interfaceData, 0, KEY_READ);
    // The key call reports failure as INVALID_HANDLE_VALUE; the map is then left unchanged.
    if (key == static_cast<HKEY>(INVALID_HANDLE_VALUE)) {
        const DWORD error = GetLastError();
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB FillMiscInfoMap: SetupDiOpenDeviceInterfaceRegKey error 0x%X: %ts", error,
                   GetSystemErrorText(error).c_str());
        return;
    }
    // Each value is read separately: one that is missing or unreadable is logged and skipped
    // without stopping the other.
    AddMiscInfoEntry(key, L"Port Number", map);
    AddMiscInfoEntry(key, L"Base Name", map);
    RegCloseKey(key);
}

void AddMiscInfoEntry(HKEY key, const wchar_t* name, SMiscInfoMap& map)
{
    for (int attempt = 1;; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        // Asks only the type and size; a missing value is logged and nothing is added.
        LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
        if (result != ERROR_SUCCESS) {
            HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB AddMiscInfoEntry(%ts): RegQueryValueEx error %d", name,
                       static_cast<int>(result));
            return;
        }
        SMiscInfoValue value;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // As many characters as the value has bytes: the text always ends with a zero.
            std::unique_ptr<WCHAR[]> text(new WCHAR[size + 1]());
            result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.get()), &size);
            value = SMiscInfoValue(HFString(text.get()));
        } else if (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) {
            uint32_t number = 0;
            // The size is set to the exact width, so a larger stored value fails with
            // ERROR_MORE_DATA rather than being cut.
            size = sizeof number;
            result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size);
            if (type == REG_DWORD_BIG_ENDIAN)
                number = __builtin_bswap32(number);
            value = SMiscInfoValue(SMiscInfoValue::UINT32, number);
        } else if (type == REG_QWORD) {
            uint64_t number = 0;
            size = sizeof number;
            result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size);
            value = SMiscInfoValue(SMiscInfoValue::UINT64, number);
        } else {
            // Other types, such as binary or multi-string values, are left out without a log
            // entry.
            return;
        }
        // Both queries run again, up to kRegistryReadAttempts times in all.
        if (result == ERROR_MORE_DATA) {
            // The value grew since its size was asked.
            if (attempt < kRegistryReadAttempts)
                continue;
            HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB AddMiscInfoEntry(%ts): can't get value after %d tries, giving up",
                       name, kRegistryReadAttempts);
            return;
        }
        if (result != ERROR_SUCCESS) {
            HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB AddMiscInfoEntry(%ts): RegQueryValueEx error %d", name,
                       static_cast<int>(result));
            return;
        }
        map.insert(SMiscInfoMap::value_type(HFString(name), value));
        return;
    }
}

int GetDeviceId(const HFString& path, HFString& out)
{
    // Share mode 0: this open fails while another handle to the printer, such as an opened
    // SUSBDeviceImpl, holds it.
    SScopedFile device(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device.valid()) {
        const DWORD error = GetLastError();
        HF_USB_LOG(LEVEL_TRACE, L"[ERROR] USB GetDeviceId: can't create device file '%ts', error 0x%X : %ts",
                   path.c_str(), error, GetSystemErrorText(error).c_str());
        return 1;
    }
    PAR_DEVICE_ID_SIZE_INFORMATION sizeInfo{};
    DWORD returned = 0;
    DWORD size = kDefaultDeviceIdSize;
    // The size counts the ID's terminator; the printing class's answers carry
    // two length bytes instead, so they get one byte more to hold the same ID.
    DWORD classExtra = 0;
    // The size query counts only when it succeeds with a nonzero answer; otherwise 255 bytes are
    // asked and no extra byte is added.
    if (DeviceIoControl(device.get(), IOCTL_PAR_QUERY_DEVICE_ID_SIZE, nullptr, 0, &sizeInfo, sizeof sizeInfo, &returned,
                        nullptr) &&
        returned != 0 && sizeInfo.DeviceIdSize != 0) {
        size = sizeInfo.DeviceIdSize > kMaxDeviceIdSize ? kMaxDeviceIdSize : sizeInfo.DeviceIdSize;
        classExtra = 1;
    }
    // One byte past the largest request, so buffer[returned] always exists for the terminator.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size + classExtra + 1]());
    // The requests are tried in this order and the first that returns bytes decides the ID.
    for (DWORD code : {static_cast<DWORD>(IOCTL_PAR_QUERY_DEVICE_ID), static_cast<DWORD>(IOCTL_USBPRINT_GET_1284_ID),
                       kDriverDeviceIdCode}) {
        // Example: a size answer of 100 asks 100 bytes of the parallel-port request and 101 of the
        // others. A failed size query asks 255 of all three.
        const DWORD asked = code == IOCTL_PAR_QUERY_DEVICE_ID ? size : size + classExtra;
        returned = 0;
        if (!DeviceIoControl(device.get(), code, nullptr, 0, buffer.get(), asked, &returned, nullptr) || returned == 0)
            continue;
        buffer[returned] = 0;
        const DWORD start = DeviceIdStart(code, buffer.get(), returned, asked);
        // An answer kept from its first byte that starts with zero gets '*' there, so the ID is
        // not empty at once.
        if (start == 0 && buffer[0] == 0)
            buffer[0] = '*';
        const char* text = reinterpret_cast<const char*>(buffer.get()) + start;
        out.clear();
        Utf8ToWide(text, std::strlen(text), out);
        return 0;
    }
    // No request answered: the ID is empty, and the result is still 0.
    out.clear();
    return 0;
}

}  // namespace HalvernFramework::USBSDK::Inner
