/*
 * Resolves printer names to numeric address text through Winsock and looks up a port's SNMP
 * community in the registry keys of the standard TCP/IP port monitors. GetPortSNMPCommunity
 * resolves the target once, then asks FindPortCommunity for each monitor key in turn; that
 * function reads each port's IPAddress or HostName and resolves it again for a text comparison.
 * CopyText is the bounded copy into every wide output buffer.
 */
#include "engine/core/NetworkHelpers.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/winsock.h"

namespace {

constexpr size_t kAddressChars = 256;
constexpr DWORD kPortValueBytes = 260;
constexpr size_t kMinimumFileSize = 30;

const wchar_t* const kPortsKeys[] = {
    L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\",
    L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\HP Standard TCP/IP Port\\Ports\\",
};

// Copies at most capacity - 1 characters and always terminates; a capacity of 0 writes nothing.
void CopyText(const wchar_t* text, wchar_t* out, size_t capacity)
{
    if (capacity == 0)
        return;
    const size_t length = std::min(wcslen(text), capacity - 1);
    std::memcpy(out, text, length * sizeof(wchar_t));
    out[length] = 0;
}

// A text value of a port's key; empty when it is not there.
std::wstring ReadPortText(HKEY key, const wchar_t* name)
{
    // Zeroed, one element more than offered: always terminated.
    WCHAR value[kPortValueBytes / sizeof(WCHAR) + 1] = {};
    DWORD size = kPortValueBytes;
    DWORD type = 0;
    // A value longer than 260 bytes fails with more data and so reads as empty, as does any type
    // other than a text.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    return value;
}

// The resolved address text of a name; empty when it does not resolve.
std::string Resolve(const std::string& name)
{
    WSADATA data;
    // Winsock is started and cleaned up on each call, so callers need no earlier startup.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return std::string();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string first4, first6;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0) {
        // The loop stops at the first IPv4 address; until then only the first IPv6 address is
        // kept, so IPv4 wins whatever order the resolver gives.
        for (const addrinfo* entry = found; entry && first4.empty(); entry = entry->ai_next) {
            if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
                continue;
            char text[NI_MAXHOST] = {};
            if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
                continue;
            if (entry->ai_family == AF_INET)
                first4 = text;
            else if (first6.empty())
                first6 = text;
        }
        freeaddrinfo(found);
    }
    WSACleanup();
    return first4.empty() ? first6 : first4;
}

int DigitValue(wchar_t c, int base)
{
    // Only capital hex letters count: in base 16 'a' gives -1, and in base 8 '8' and '9' give -1.
    if (c >= L'0' && c <= L'9' && c - L'0' < base)
        return c - L'0';
    if (base == 16 && c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

}  // namespace

int ResolveHostToAddressA(const char* name, char* out)
{
    if (!name || !out)
        return 0;
    // The name as the system's resolver takes it: at most 260 bytes.
    const std::string address = Resolve(std::string(name).substr(0, 260));
    if (address.empty())
        return 0;
    // out must hold 256 bytes; a longer address text is cut to 255 bytes and terminated.
    const size_t length = std::min(address.size(), kAddressChars - 1);
    std::memcpy(out, address.data(), length);
    out[length] = 0;
    return 1;
}

int ResolveHostToAddressW(const wchar_t* name, wchar_t* out)
{
    if (!name || !out)
        return 0;
    // The wide name is turned into the ANSI code page before the 260-byte cut, so the cut counts
    // bytes, not characters.
    const std::string address = Resolve(WideToMultiByte(name, CP_ACP).substr(0, 260));
    if (address.empty())
        return 0;
    CopyText(MultiByteToWide(address, CP_ACP).c_str(), out, kAddressChars);
    return 1;
}

int FindPortCommunity(const wchar_t* portsKey, const wchar_t* address, wchar_t* out, size_t capacity)
{
    HKEY ports = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, portsKey, 0, KEY_READ, &ports) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            WCHAR name[256] = {};
            DWORD nameChars = 255;
            if (RegEnumKeyExW(ports, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            std::wstring portKey = portsKey;
            // A backslash is added only when the key text lacks one, so both key forms name the
            // same port key.
            if (!portKey.empty() && portKey.back() != L'\\')
                portKey += L'\\';
            portKey += name;
            HKEY port = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, portKey.c_str(), 0, KEY_READ, &port) != ERROR_SUCCESS)
                continue;
            std::wstring host = ReadPortText(port, L"IPAddress");
            if (host.empty())
                host = ReadPortText(port, L"HostName");
            wchar_t resolved[kAddressChars] = {};
            // Both sides are resolved texts, so a port given by host name matches a target given
            // by address when both resolve to the same first address.
            if (host.empty() || !ResolveHostToAddressW(host.c_str(), resolved) || wcscmp(resolved, address) != 0) {
                RegCloseKey(port);
                continue;
            }
            const std::wstring community = ReadPortText(port, L"SNMP Community");
            RegCloseKey(port);
            RegCloseKey(ports);
            // The community needs room for itself, its terminator and one more character: with a
            // capacity of 8, at most 6 characters are taken. When it does not fit, out is left
            // untouched and 0 is returned, so the caller goes on to the next monitor's key.
            if (community.size() + 1 >= capacity)
                return 0;
            CopyText(community.c_str(), out, capacity);
            return 1;
        }
        RegCloseKey(ports);
    }
    CopyText(L"public", out, capacity);
    return 0;
}

int GetPortSNMPCommunity(const wchar_t* address, wchar_t* out, size_t capacity)
{
    // A capacity above 7 leaves room for "public" and its terminator.
    if (!address || !out || capacity <= 7)
        return 0;
    wchar_t resolved[kAddressChars] = {};
    if (!ResolveHostToAddressW(address, resolved))
        return 0;
    for (const wchar_t* key : kPortsKeys)
        if (FindPortCommunity(key, resolved, out, capacity))
            return 1;
    // No monitor key gave a community that fits, a found but too long one included, so "public" is
    // written and 1 returned.
    CopyText(L"public", out, capacity);
    return 1;
}

bool MatchMaskedBytes(int length, const BYTE*, const BYTE* b, const BYTE* mask)
{
    bool compared = false;
    // Index 0 is never looked at; with no mask, indexes 1 to 3 always count, so any length of 2 or
    // more gives true.
    for (int i = 1; i < length; ++i) {
        const BYTE m = mask ? mask[i] : 0xFF;
        // A difference between a and b does not change the answer.
        if (m != 0 && (i < 4 || b[i] != 0xFF))
            compared = true;
    }
    return compared;
}

int HasMinimumFileSize(const wchar_t* path)
{
    // Only read sharing is offered, so a file that another handle holds open for writing fails to
    // open and gives 0.
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER size{};
    const bool large = GetFileSizeEx(file, &size) && size.QuadPart >= static_cast<LONGLONG>(kMinimumFileSize);
    CloseHandle(file);
    return large ? 1 : 0;
}

int ParseTwoDigits(const wchar_t* text, int base)
{
    if (!text || (base != 2 && base != 8 && base != 16))
        return 0;
    int value = 0;
    // A text of one character gives that digit times the base: "7" in base 8 gives 56. "1F" in
    // base 16 gives 31, and "G5" gives 5 since the invalid first digit is skipped.
    for (int i = 0; i < 2 && text[i]; ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            if (base != 16)
                return 0;
            continue;
        }
        value += i == 0 ? digit * base : digit;
    }
    return value;
}
