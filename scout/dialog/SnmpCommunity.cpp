// The SNMP community that the headless queries and the dialog search with,
// and the search dialog's "SNMP settings" button that edits it.
#include "scout/dialog/Brisk2_OptionDlg.h"
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "win/registry.h"

namespace {

// The community value's room: 260 bytes of UTF-16 text with its terminator.
constexpr DWORD kCommunityUnits = 130;
constexpr DWORD kCommunityBytes = kCommunityUnits * sizeof(WCHAR);

}  // namespace

CString ReadStoredCommunity(const CString& vendor, const CString& valueName)
{
    CString community;
    HKEY key = nullptr;
    CString path = L"Software\\" + vendor + L"\\SNMPCommunityName";
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR text[kCommunityUnits + 1] = {};  // one unit more than offered: always terminated
        DWORD bytes = kCommunityBytes;
        DWORD type = 0;
        const LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
        RegCloseKey(key);
        // A text that fills the room without its terminator may have been cut.
        const bool whole = bytes < kCommunityBytes || text[kCommunityUnits - 1] == L'\0';
        if (result == ERROR_SUCCESS && type == REG_SZ && whole)
            community = text;
    }
    if (community.IsEmpty())
        community = L"public";
    return community;
}

CString CBrisk2_SearcherDlg::GetSNMPSettings(CString key)
{
    const CString community = ReadStoredCommunity(m_strVendor, key);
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

void CBrisk2_SearcherDlg::OnBnClickedOption()
{
    if (m_nDialogMode == 2 || m_nDialogMode == 5)
        return;
    {
        CBrisk2_OptionDlg dialog(m_pAppHandler, m_hResInstance, m_wLangId, m_strVendor, m_strSnmpCommunityKey, nullptr);
        dialog.DoModal();
    }
    // Whatever the dialog's result: the host may read the community again.
    if (m_pAppHandler) {
        int handled = 0;
        m_pAppHandler->OnControlEvent(L"settings.onok", nullptr, L"", &handled);
    }
}
