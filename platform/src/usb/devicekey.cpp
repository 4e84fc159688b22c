#include "win/devicekey.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/usbprint.h"

namespace {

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

// The port numbers that USB printer interfaces hold.
std::set<DWORD> PortNumbersTaken(const std::wstring& classKey)
{
    std::set<DWORD> taken;
    HKEY interfaces = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, classKey.c_str(), 0, KEY_READ, &interfaces) != ERROR_SUCCESS)
        return taken;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        if (RegEnumKeyW(interfaces, index, name, 256) != ERROR_SUCCESS)
            break;
        DWORD number = 0;
        DWORD size = sizeof number;
        DWORD type = 0;
        if (RegGetValueW(interfaces, (std::wstring(name) + kParameters).c_str(), L"Port Number", RRF_RT_REG_DWORD,
                         &type, &number, &size) == ERROR_SUCCESS)
            taken.insert(number);
    }
    RegCloseKey(interfaces);
    return taken;
}

// What the printing class driver records for a port it has not seen before.
LONG AssignPort(const std::wstring& classKey, const std::wstring& key, const std::wstring& path)
{
    static std::mutex assigning;
    std::lock_guard<std::mutex> guard(assigning);
    HKEY parameters = nullptr;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                  &parameters, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD existing = 0;
    DWORD size = sizeof existing;
    // A number that is there, even one of the wrong size, is the port's: kept.
    if (RegQueryValueExW(parameters, L"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&existing), &size) ==
        ERROR_FILE_NOT_FOUND) {
        const std::set<DWORD> taken = PortNumbersTaken(classKey);
        DWORD number = 1;
        while (taken.count(number))
            ++number;
        const std::wstring base = L"USB";
        const std::wstring description = PortDescription(path);
        RegSetValueExW(parameters, L"Base Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(base.c_str()),
                       static_cast<DWORD>((base.size() + 1) * sizeof(WCHAR)));
        RegSetValueExW(parameters, L"Port Description", 0, REG_SZ, reinterpret_cast<const BYTE*>(description.c_str()),
                       static_cast<DWORD>((description.size() + 1) * sizeof(WCHAR)));
        result = RegSetValueExW(parameters, L"Port Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof number);
    }
    RegCloseKey(parameters);
    return result;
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
