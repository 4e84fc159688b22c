#include "win/devicekey.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "registry/registry_store.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/usbprint.h"

namespace {

namespace tp = tessel::platform;

const wchar_t kDeviceClasses[] = L"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
const wchar_t kParameters[] = L"\\#\\Device Parameters";

std::wstring GuidKeyText(const GUID& guid)
{
    wchar_t text[40];
    swprintf(text, 40, L"{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", static_cast<unsigned>(guid.Data1),
             guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
             guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

bool InterfacePath(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data, std::wstring* path)
{
    DWORD needed = 0;
    SetupDiGetDeviceInterfaceDetailW(set, data, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return false;
    std::vector<BYTE> block(needed + sizeof(WCHAR), 0);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, data, detail, needed, nullptr, nullptr))
        return false;
    *path = detail->DevicePath;
    return true;
}

// One field ("DES:", "MFG:", ...) of an IEEE-1284 device ID.
std::string Field(const std::string& id, const char* key)
{
    const size_t at = id.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + std::strlen(key);
    const size_t end = id.find(';', start);
    return id.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::wstring PortDescription(const std::wstring& path)
{
    HANDLE device = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string id;
    if (device != INVALID_HANDLE_VALUE) {
        std::vector<char> answer(1024, 0);
        DWORD returned = 0;
        if (DeviceIoControl(device, IOCTL_PAR_QUERY_DEVICE_ID, answer.data(), static_cast<DWORD>(answer.size()) - 1,
                            answer.data(), static_cast<DWORD>(answer.size()) - 1, &returned, nullptr))
            id.assign(answer.data(), strnlen(answer.data(), answer.size()));
        CloseHandle(device);
    }
    std::string description = Field(id, "DES:");
    if (description.empty()) {
        const std::string maker = Field(id, "MFG:");
        const std::string model = Field(id, "MDL:");
        description = maker.empty() ? model : model.empty() ? maker : maker + " " + model;
    }
    if (description.empty())
        return L"USB Printing Support";
    std::wstring wide(description.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, description.data(), static_cast<int>(description.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

// A key's path below HKEY_LOCAL_MACHINE as its names; empty when one of them
// cannot be a key's name.
std::vector<std::wstring> PathNames(const std::wstring& path)
{
    std::vector<std::wstring> names;
    size_t from = 0;
    for (;;) {
        const size_t slash = path.find(L'\\', from);
        names.push_back(path.substr(from, slash == std::wstring::npos ? std::wstring::npos : slash - from));
        if (names.back().empty() || names.back().size() > 255)
            return {};
        if (slash == std::wstring::npos)
            return names;
        from = slash + 1;
    }
}

// The "Port Number" of an interface's parameters as a DWORD reader sees it:
// REG_DWORD data of at most four bytes, little-endian.
bool PortNumberOf(tp::RegistryDb& db, int64_t parameters, DWORD* number)
{
    tp::RegistryValue value;
    if (!db.GetValue(parameters, L"Port Number", value) || value.type != REG_DWORD || value.data.size() > 4)
        return false;
    *number = 0;
    for (size_t i = 0; i < value.data.size(); ++i)
        *number |= static_cast<DWORD>(static_cast<unsigned char>(value.data[i])) << (8 * i);
    return true;
}

// The port numbers that USB printer interfaces hold, read from the registry.
std::set<DWORD> ReadPortNumbers(tp::RegistryDb& db, int64_t classKey)
{
    std::set<DWORD> taken;
    tp::RegistrySubkey subkey;
    std::string after;
    while (db.ChildAfter(classKey, after, subkey)) {
        after = subkey.folded;
        const int64_t interface = db.FindChild(classKey, subkey.name);
        const int64_t hash = interface ? db.FindChild(interface, L"#") : 0;
        const int64_t parameters = hash ? db.FindChild(hash, L"Device Parameters") : 0;
        DWORD number = 0;
        if (parameters && PortNumberOf(db, parameters, &number))
            taken.insert(number);
    }
    return taken;
}

// The numbers held under one interface class as this process last saw them,
// with the registry's data version they belong to. An assignment of this
// process keeps them current; any other change of the registry (a port
// removed, another process's write) has them read again.
struct TakenPorts {
    bool valid = false;
    std::wstring classKey;
    uint64_t version = 0;
    std::set<DWORD> numbers;
    DWORD lowestFree = 1;  // every number below it is taken
};

std::string StoredText(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes + std::string(2, '\0');  // with its terminator
}

// What the printing class driver records for a port it has not seen before:
// the lowest number that no USB printer interface holds.
LONG AssignPort(const std::wstring& classKey, const std::wstring& key, const std::wstring& path)
{
    static std::mutex assigning;
    static TakenPorts known;
    std::lock_guard<std::mutex> guard(assigning);
    const std::vector<std::wstring> classNames = PathNames(classKey);
    const std::vector<std::wstring> keyNames = PathNames(key);
    if (classNames.empty() || keyNames.empty())
        return ERROR_INVALID_PARAMETER;
    // A number that is there, even one of the wrong size, is the port's: kept.
    LONG result = RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Port Number", RRF_RT_ANY, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    if (result != ERROR_FILE_NOT_FOUND)
        return result;
    const std::wstring description = PortDescription(path);

    std::set<DWORD> read;  // when the known numbers are not current
    bool reread = false;
    DWORD assigned = 0;
    uint64_t version = 0;
    result = tp::RegistryStore::Instance().Run(
        true,
        [&](tp::RegistryDb& db) -> LONG {
            reread = false;
            assigned = 0;
            const bool current = known.valid && known.classKey == classKey && known.version == db.DataVersion();
            const int64_t parameters = db.FindPath(tp::RegistryDb::kLocalMachine, keyNames, true);
            const int64_t interfaces = parameters ? db.FindPath(tp::RegistryDb::kLocalMachine, classNames, false) : 0;
            if (!parameters || !interfaces)
                return db.Failure() ? ERROR_REGISTRY_IO_FAILED : ERROR_FILE_NOT_FOUND;
            tp::RegistryValue existing;
            if (db.GetValue(parameters, L"Port Number", existing))
                return ERROR_SUCCESS;  // written since it was looked at
            if (!current) {
                read = ReadPortNumbers(db, interfaces);
                reread = true;
            }
            const std::set<DWORD>& taken = current ? known.numbers : read;
            DWORD number = current ? known.lowestFree : 1;
            while (taken.count(number))
                ++number;
            db.SetValue(parameters, L"Base Name", REG_SZ, StoredText(L"USB"));
            db.SetValue(parameters, L"Port Description", REG_SZ, StoredText(description));
            db.SetValue(parameters, L"Port Number", REG_DWORD,
                        std::string(reinterpret_cast<const char*>(&number), sizeof number));
            assigned = number;
            return ERROR_SUCCESS;
        },
        &version);
    if (result != ERROR_SUCCESS) {
        known.valid = false;
        return result;
    }
    if (!assigned)
        return ERROR_SUCCESS;
    if (reread) {
        known.numbers = std::move(read);
        known.classKey = classKey;
        known.lowestFree = 1;
    }
    known.numbers.insert(assigned);
    known.lowestFree = assigned + 1;  // the numbers from the last lowest up to it were taken
    known.version = version;
    known.valid = true;
    return ERROR_SUCCESS;
}

}  // namespace

HKEY SetupDiOpenDeviceInterfaceRegKey(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData, DWORD, REGSAM access)
{
    const HKEY failed = static_cast<HKEY>(INVALID_HANDLE_VALUE);
    if (!interfaceData || interfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failed;
    }
    std::wstring path;
    if (!InterfacePath(set, interfaceData, &path))
        return failed;  // the detail call has set the error
    // "\\?\usb#..." is kept as "##?#usb#...".
    const std::wstring classKey = kDeviceClasses + GuidKeyText(interfaceData->InterfaceClassGuid);
    const std::wstring key = classKey + L"\\##?#" + path.substr(path.rfind(L'\\') + 1) + kParameters;
    LONG result = ERROR_SUCCESS;
    if (std::memcmp(&interfaceData->InterfaceClassGuid, &GUID_DEVINTERFACE_USBPRINT, sizeof(GUID)) == 0)
        result = AssignPort(classKey, key, path);
    HKEY opened = nullptr;
    if (result == ERROR_SUCCESS)
        result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, access, &opened);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        return failed;
    }
    SetLastError(ERROR_SUCCESS);
    return opened;
}
