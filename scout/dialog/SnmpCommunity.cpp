// The SNMP community that the headless queries and the dialog search with.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "win/registry.h"

namespace {

// The community value's room: 260 bytes of UTF-16 text with its terminator.
constexpr DWORD kCommunityUnits = 130;

CString StoredCommunity(const CString& vendor, const CString& valueName)
{
    HKEY key = nullptr;
    CString path = L"Software\\" + vendor + L"\\SNMPCommunityName";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    WCHAR text[kCommunityUnits + 1] = {};  // one unit more than offered: always terminated
    DWORD bytes = kCommunityUnits * sizeof(WCHAR);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? CString(text) : CString();
}

}  // namespace

CString CBrisk2_SearcherDlg::GetSNMPSettings(CString key)
{
    CString community = StoredCommunity(m_strVendor, key);
    if (community.IsEmpty())
        community = L"public";
    return community;
}
