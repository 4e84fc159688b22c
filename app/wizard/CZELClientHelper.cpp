#include "app/wizard/CZELClientHelper.h"

#include "win/registry.h"

CZELClientHelper::CZELClientHelper() : m_statusElement(L"Status"), m_maskElement(L"Mask"), m_open(L"["), m_close(L"]")
{
}

bool CZELClientHelper::SaveLanguageId(const CString& code)
{
    constexpr wchar_t kKey[] = L"SOFTWARE\\Halvern\\TESSELAPP";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = static_cast<DWORD>((code.GetLength() + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(key, L"LANGID", 0, REG_SZ, reinterpret_cast<const BYTE*>(code.GetString()),
                                        bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}
