/*
 * Reads the current user's agreement value into an atomic flag, which any thread can then query
 * without touching the registry again.
 */
#include "app/program/WebAgreement.h"

#include <atomic>

#include "win/registry.h"

namespace {

constexpr wchar_t kAgreementKey[] = L"SOFTWARE\\Halvern\\PrinterZEL\\Client\\Web_Agreement";

std::atomic<bool> gWebAgreement{false};

}  // namespace

void ReadWebAgreement()
{
    gWebAgreement = false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAgreementKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    // Only a REG_DWORD of exactly four bytes holding 1 sets the flag; 0, 2 or a string value
    // leaves it false.
    if (RegQueryValueExW(key, L"Agree", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value && value == 1)
        gWebAgreement = true;
    RegCloseKey(key);
}

bool IsWebAgreementGiven()
{
    return gWebAgreement;
}
