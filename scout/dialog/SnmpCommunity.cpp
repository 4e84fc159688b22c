// The SNMP community that the headless queries and the dialog search with.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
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
    HalvernFramework::SInit init;
    init.ensureInitialized();
    // The community becomes the vendor's SNMPv1 setting, unless the user chose
    // SNMPv2c or SNMPv3 there: that choice is kept.
    using namespace HalvernFramework::SNMPSDK2;
    auto storage = SSNMPConfigStorageFactory::CreateDefault(m_strVendor.GetString());
    if (storage && storage->getVersion() <= 1)
        storage->setSNMPSettings(SSNMPv1SessionSettings(community.GetString(), 1000, 5));
    return community;
}
