/*
 * Implements a set of SetupAPI device enumeration calls on top of the simulated device tree.
 * SetupDiGetClassDevsW takes a snapshot of the matching nodes and their interfaces into a
 * DeviceInfoSet registered as a handle; the later calls look the set up by handle. Devices and
 * interfaces are named by 1-based indices that the enumeration calls write into the caller's
 * Reserved fields, so those calls must come first. Failures set the last error and return FALSE,
 * and size queries are answered by reporting the required size before the buffer is checked.
 */
#include "win/setupapi.h"

#include <cstring>
#include <cwctype>

#include "tessel/handle.h"
#include "usb/tree.h"
#include "win/handle.h"

using namespace tessel::platform;
using namespace tessel::platform::usb;

namespace {

// device is the index of the owning device in DeviceInfoSet::devices.
struct InterfaceEntry {
    size_t device;
    GUID guid;
    std::wstring path;
};

// The snapshot a device information list holds.
class DeviceInfoSet : public KernelObject {
public:
    std::vector<std::shared_ptr<DevNode>> devices;
    std::vector<InterfaceEntry> interfaces;
    // Each device's entries in interfaces, in their order: an enumeration of
    // one device's interfaces looks at its own alone.
    std::vector<std::vector<size_t>> interfacesOf;
};

// INVALID_HANDLE_VALUE and null are refused here with ERROR_INVALID_HANDLE; any other handle is
// left to LookupHandleAs.
std::shared_ptr<DeviceInfoSet> LookupSet(HDEVINFO set)
{
    if (set == INVALID_HANDLE_VALUE || set == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return LookupHandleAs<DeviceInfoSet>(set);
}

// Compares the prefix character by character after towupper, so an enumerator L"usb" (prefix
// L"usb\\") matches an instance id starting L"USB\\".
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towupper(text[i]) != std::towupper(prefix[i]))
            return false;
    }
    return true;
}

// A caller's structure is there and says its own size; else the last error is set.
template <class T> bool Sized(const T* data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (data->cbSize != sizeof(T)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return false;
    }
    return true;
}

// The device an SP_DEVINFO_DATA names in the set, or null with the last error set.
const std::shared_ptr<DevNode>* DeviceOf(DeviceInfoSet& set, PSP_DEVINFO_DATA data, size_t* index = nullptr)
{
    if (!Sized(data))
        return nullptr;
    size_t i = data->Reserved - 1;
    if (data->Reserved == 0 || i >= set.devices.size() || set.devices[i]->inst != data->DevInst) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (index)
        *index = i;
    return &set.devices[i];
}

// The device of a list that an SP_DEVINFO_DATA names, or null with the last error set.
std::shared_ptr<DevNode> DeviceIn(HDEVINFO handle, PSP_DEVINFO_DATA device)
{
    std::shared_ptr<DeviceInfoSet> set = LookupSet(handle);
    if (!set)
        return nullptr;
    const std::shared_ptr<DevNode>* found = DeviceOf(*set, device);
    return found ? *found : nullptr;
}

void FillDevice(PSP_DEVINFO_DATA data, const DeviceInfoSet& set, size_t index)
{
    data->ClassGuid = GUID_DEVCLASS_USB;
    data->DevInst = set.devices[index]->inst;
    data->Reserved = index + 1;
}

// Copies a property value (a text or a list of texts) in the caller's byte buffer.
BOOL ReturnText(const std::vector<std::wstring>& texts, bool multi, PDWORD dataType, PBYTE buffer, DWORD size,
                PDWORD requiredSize)
{
    std::vector<WCHAR> value;
    for (const std::wstring& text : texts) {
        value.insert(value.end(), text.begin(), text.end());
        value.push_back(0);
    }
    if (multi)
        value.push_back(0);
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(WCHAR));
    if (requiredSize)
        *requiredSize = bytes;
    if (dataType)
        *dataType = multi ? REG_MULTI_SZ : REG_SZ;
    if (!buffer || size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, value.data(), bytes);
    return TRUE;
}

}  // namespace

// A class GUID is required unless DIGCF_ALLCLASSES is set. The tree's refresher, when set, runs
// before the snapshot. In interface mode a node is kept when one of its interfaces has the class
// GUID, or has any interface under DIGCF_ALLCLASSES; a node with no interfaces is never kept
// there. Otherwise it is kept only for the USB class GUID or DIGCF_ALLCLASSES.
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND, DWORD flags)
{
    bool all = (flags & DIGCF_ALLCLASSES) != 0;
    bool byInterface = (flags & DIGCF_DEVICEINTERFACE) != 0;
    if (!classGuid && !all) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<Tree> tree = CurrentTree();
    if (tree->refresher)
        tree->refresher();
    auto set = std::make_shared<DeviceInfoSet>();
    std::wstring prefix = enumerator ? std::wstring(enumerator) + L"\\" : std::wstring();
    for (const std::shared_ptr<DevNode>& node : tree->Nodes()) {
        if (!prefix.empty() && !StartsWithNoCase(node->instanceId, prefix))
            continue;
        bool wanted = false;
        if (byInterface) {
            // Devices with an interface of the class, or with any interface.
            for (const auto& [guid, path] : node->interfaces)
                wanted = wanted || all || SameGuid(guid, *classGuid);
        } else {
            wanted = all || SameGuid(*classGuid, GUID_DEVCLASS_USB);
        }
        if (!wanted)
            continue;
        // The size before push_back is the new device's index; interfacesOf gets one list per
        // device, in step with devices.
        size_t index = set->devices.size();
        set->devices.push_back(node);
        set->interfacesOf.emplace_back();
        for (const auto& [guid, path] : node->interfaces) {
            set->interfacesOf.back().push_back(set->interfaces.size());
            set->interfaces.push_back({index, guid, path});
        }
    }
    HANDLE handle = RegisterHandle(set);
    SetLastError(ERROR_SUCCESS);
    return handle;
}

// Only a device information set is closed; any other handle fails in LookupSet.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle)
{
    if (!LookupSet(handle))
        return FALSE;
    return CloseHandle(handle);
}

// An index past the end gives ERROR_NO_MORE_ITEMS, which ends a caller's loop.
BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA data)
{
    std::shared_ptr<DeviceInfoSet> set = LookupSet(handle);
    if (!set || !Sized(data))
        return FALSE;
    if (index >= set->devices.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    FillDevice(data, *set, index);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// index counts only interfaces with the given class. For one device with interfaces A, B, A and
// class A: index 0 gives the first, 1 the third, 2 ERROR_NO_MORE_ITEMS. Without a device, every
// interface in the set is searched.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA device, const GUID* interfaceClass, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA data)
{
    std::shared_ptr<DeviceInfoSet> set = LookupSet(handle);
    if (!set)
        return FALSE;
    size_t deviceIndex = 0;
    if (device && !DeviceOf(*set, device, &deviceIndex))
        return FALSE;
    if (!interfaceClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Sized(data))
        return FALSE;
    DWORD seen = 0;
    const size_t count = device ? set->interfacesOf[deviceIndex].size() : set->interfaces.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = device ? set->interfacesOf[deviceIndex][k] : k;
        const InterfaceEntry& entry = set->interfaces[i];
        if (!SameGuid(entry.guid, *interfaceClass))
            continue;
        if (seen++ == index) {
            data->InterfaceClassGuid = entry.guid;
            data->Flags = SPINT_ACTIVE;
            // Stores the index into the whole interfaces list, plus one, whichever list was
            // searched.
            data->Reserved = i + 1;
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, PDWORD requiredSize,
                                      PSP_DEVINFO_DATA device)
{
    std::shared_ptr<DeviceInfoSet> set = LookupSet(handle);
    if (!set)
        return FALSE;
    if (!Sized(interfaceData) || (device && !Sized(device)))
        return FALSE;
    if (interfaceData->Reserved == 0 || interfaceData->Reserved > set->interfaces.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const InterfaceEntry& entry = set->interfaces[interfaceData->Reserved - 1];
    // The path with its NUL is counted after the offset of DevicePath, so an empty path needs that
    // offset plus 2 bytes.
    DWORD need = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                    (entry.path.size() + 1) * sizeof(WCHAR));
    if (requiredSize)
        *requiredSize = need;
    // The device is filled before the buffer checks, so a size query also returns the owning
    // device.
    if (device)
        FillDevice(device, *set, entry.device);
    // A null detail with size 0 is a size query and reports ERROR_INSUFFICIENT_BUFFER; a null
    // detail with a nonzero size is ERROR_INVALID_USER_BUFFER.
    if (!detail) {
        SetLastError(size == 0 ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (size < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(detail->DevicePath, entry.path.c_str(), (entry.path.size() + 1) * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Properties not handled here, and those whose text is empty, fail with ERROR_INVALID_DATA.
// Hardware ids come back as a list, and an empty list falls through to that same error.
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO handle, PSP_DEVINFO_DATA device, DWORD property, PDWORD dataType,
                                       PBYTE buffer, DWORD size, PDWORD requiredSize)
{
    std::shared_ptr<DevNode> found = DeviceIn(handle, device);
    if (!found)
        return FALSE;
    const DevNode& node = *found;
    std::wstring text;
    switch (property) {
    case SPDRP_DEVICEDESC:
        text = node.description;
        break;
    case SPDRP_HARDWAREID:
        if (node.hardwareIds.empty())
            break;
        return ReturnText(node.hardwareIds, true, dataType, buffer, size, requiredSize);
    case SPDRP_SERVICE:
        text = node.service;
        break;
    case SPDRP_CLASS:
        text = L"USB";
        break;
    case SPDRP_CLASSGUID:
        text = GuidText(GUID_DEVCLASS_USB);
        break;
    case SPDRP_DRIVER:
        text = node.driverKey;
        break;
    case SPDRP_MFG:
        text = node.printing ? L"Microsoft" : L"(Standard USB Host Controller)";
        break;
    case SPDRP_LOCATION_INFORMATION:
        text = node.location;
        break;
    case SPDRP_PHYSICAL_DEVICE_OBJECT_NAME:
        text = L"\\Device\\USBPDO-" + std::to_wstring(node.inst);
        break;
    default:
        break;
    }
    if (text.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return ReturnText({text}, false, dataType, buffer, size, requiredSize);
}

// Sizes here count WCHARs, including the terminating NUL.
BOOL SetupDiGetDeviceInstanceIdW(HDEVINFO handle, PSP_DEVINFO_DATA device, PWSTR buffer, DWORD size,
                                 PDWORD requiredSize)
{
    std::shared_ptr<DevNode> found = DeviceIn(handle, device);
    if (!found)
        return FALSE;
    const std::wstring& id = found->instanceId;
    DWORD need = static_cast<DWORD>(id.size() + 1);
    if (requiredSize)
        *requiredSize = need;
    if (!buffer || size < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, id.c_str(), need * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
