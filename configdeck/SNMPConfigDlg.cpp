/*
 * Runs the SNMP settings page. It labels its controls in the sheet's language, restricts and masks
 * its edits, and loads the vendor's stored v1/v2 community and v3 user settings. OK is enabled
 * only when the chosen version's fields are complete. Each radio toggles the two groups of
 * controls and revalidates, and every edit change revalidates too. OK writes only the selected
 * version's settings through the vendor's utility and then posts WM_CLOSE to the sheet, as Cancel
 * does. The algorithm names and values live in the sheet's map, which each SNMP page fills as it
 * opens.
 */
#include "configdeck/SNMPConfigDlg.h"

#include <iterator>

#include "configdeck/NetworkConfigDlg.h"
#include "configdeck/SNMPUtil.h"
#include "configdeck/resource.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

namespace {

// What the SNMPv1/v2 radio disables and the SNMPv3 radio enables.
const int kV3Controls[] = {IDC_COMBO_AUTH_ALGORITHM,  IDC_EDIT_AUTH_PASSWORD, IDC_EDIT_PRIV_PASSWORD,
                           IDC_EDIT_USERNAME,         IDC_CHECK_SHOW_AUTH,    IDC_CHECK_SHOW_PRIV,
                           IDC_STATIC_AUTHENTICATION, IDC_STATIC_USERNAME,    IDC_STATIC_AUTH_PASSWORD,
                           IDC_STATIC_AUTH_ALGORITHM, IDC_STATIC_PRIVACY,     IDC_STATIC_PRIV_PASSWORD,
                           IDC_STATIC_PRIV_ALGORITHM, IDC_STATIC_DES};
// What the SNMPv3 radio disables and the SNMPv1/v2 radio enables.
const int kV12Controls[] = {IDC_STATIC_COMMUNITY, IDC_EDIT_COMMUNITY};

struct SnmpLabel {
    int control;
    UINT text;
};
const SnmpLabel kSnmpLabels[] = {
    {IDC_RADIO_SNMPV12, IDS_SNMPV12},
    {IDC_STATIC_COMMUNITY, IDS_COMMUNITY_NAME},
    {IDC_RADIO_SNMPV3, IDS_SNMPV3},
    {IDC_STATIC_AUTHENTICATION, IDS_AUTHENTICATION},
    {IDC_STATIC_USERNAME, IDS_USER_NAME},
    {IDC_STATIC_AUTH_PASSWORD, IDS_PASSWORD},
    {IDC_CHECK_SHOW_AUTH, IDS_SHOW_CHARACTERS},
    {IDC_STATIC_AUTH_ALGORITHM, IDS_ALGORITHM},
    {IDC_STATIC_PRIVACY, IDS_PRIVACY},
    {IDC_STATIC_PRIV_PASSWORD, IDS_PASSWORD},
    {IDC_CHECK_SHOW_PRIV, IDS_SHOW_CHARACTERS},
    {IDC_STATIC_PRIV_ALGORITHM, IDS_ALGORITHM},
    {IDC_STATIC_NOTE, IDS_SNMP_NOTE},
    {IDC_BUTTON_SNMP_OK, IDS_OK},
    {IDC_BUTTON_SNMP_CANCEL, IDS_CANCEL},
};

// The maximum number of characters in each of the four edits.
constexpr int kFieldLimit = 32;
// SNMPv3 needs both passwords to be at least this long: 8 characters enables OK, 7 keeps it
// disabled.
constexpr int kMinimumPasswordLength = 8;

CString Wide(const HFString& text)
{
    return CString(text.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CSNMPConfigDlg, CPropertyPage)
ON_BN_CLICKED(IDC_BUTTON_SNMP_OK, &CSNMPConfigDlg::OnBnClickedOk)
ON_BN_CLICKED(IDC_BUTTON_SNMP_CANCEL, &CSNMPConfigDlg::OnBnClickedCancel)
ON_BN_CLICKED(IDC_RADIO_SNMPV12, &CSNMPConfigDlg::OnBnClickedSnmpV12)
ON_BN_CLICKED(IDC_RADIO_SNMPV3, &CSNMPConfigDlg::OnBnClickedSnmpV3)
ON_BN_CLICKED(IDC_CHECK_SHOW_AUTH, &CSNMPConfigDlg::OnBnClickedShowAuth)
ON_BN_CLICKED(IDC_CHECK_SHOW_PRIV, &CSNMPConfigDlg::OnBnClickedShowPriv)
ON_EN_CHANGE(IDC_EDIT_USERNAME, &CSNMPConfigDlg::OnEnChange)
ON_EN_CHANGE(IDC_EDIT_AUTH_PASSWORD, &CSNMPConfigDlg::OnEnChange)
ON_EN_CHANGE(IDC_EDIT_PRIV_PASSWORD, &CSNMPConfigDlg::OnEnChange)
ON_EN_CHANGE(IDC_EDIT_COMMUNITY, &CSNMPConfigDlg::OnEnChange)
END_MESSAGE_MAP()

CSNMPConfigDlg::CSNMPConfigDlg(CNetworkConfigDlg* sheet) : CPropertyPage(IDD_SNMP_CONFIG), m_sheet(sheet)
{
}

CString CSNMPConfigDlg::Text(UINT id) const
{
    return LoadLocalizedString(id, m_languageId);
}

// The DDX_Control calls attach the members to the template's edits and combo. DDX_Text then moves
// the four strings in whichever direction UpdateData asks.
void CSNMPConfigDlg::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT_AUTH_PASSWORD, m_authPasswordEdit);
    DDX_Control(dx, IDC_EDIT_PRIV_PASSWORD, m_privPasswordEdit);
    DDX_Control(dx, IDC_EDIT_USERNAME, m_userNameEdit);
    DDX_Control(dx, IDC_EDIT_COMMUNITY, m_communityEdit);
    DDX_Control(dx, IDC_COMBO_AUTH_ALGORITHM, m_algorithmBox);
    DDX_Text(dx, IDC_EDIT_COMMUNITY, m_community);
    DDX_Text(dx, IDC_EDIT_USERNAME, m_userName);
    DDX_Text(dx, IDC_EDIT_PRIV_PASSWORD, m_privPassword);
    DDX_Text(dx, IDC_EDIT_AUTH_PASSWORD, m_authPassword);
}

// For example, a label "User Name:" becomes "User Name " and replaces the "<%s>" marker in the
// cannot-be-empty text. A hint without that marker is returned unchanged.
CString CSNMPConfigDlg::EmptyHint(UINT labelId) const
{
    CString label = Text(labelId);
    label.Replace(L':', L' ');
    CString hint = Text(IDS_CANNOT_BE_EMPTY);
    hint.Replace(L"<%s>", label);
    return hint;
}

BOOL CSNMPConfigDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_sheet->rightToLeft)
        m_sheet->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    // The language is taken here rather than in the constructor, because the sheet sets languageId
    // only after its member pages are constructed.
    m_languageId = m_sheet->languageId;
    // The sheet's own caption of the tab, so the tab keeps its width when
    // the page is first shown after the sheet has set it (mode 8).
    m_sheet->SetTabCaption(0, m_sheet->SnmpTabCaption());

    // charClass 1 refuses spaces in all four edits. The two password edits start masked with '*'.
    m_authPasswordEdit.SetLimitText(kFieldLimit);
    m_authPasswordEdit.charClass = 1;
    m_authPasswordEdit.SetPasswordChar(L'*');
    m_privPasswordEdit.SetLimitText(kFieldLimit);
    m_privPasswordEdit.charClass = 1;
    m_privPasswordEdit.SetPasswordChar(L'*');
    m_userNameEdit.SetLimitText(kFieldLimit);
    m_userNameEdit.charClass = 1;
    m_communityEdit.SetLimitText(kFieldLimit);
    m_communityEdit.charClass = 1;

    // Both SNMP pages write the same two keys, so the map keeps two entries. Item data is stored
    // at the index AddString returns, so each value stays with its name wherever the combo places
    // it.
    m_sheet->authAlgorithms[L"MD5"] = SUSMSecurityParams::HMAC_MD5_96;
    m_sheet->authAlgorithms[L"SHA"] = SUSMSecurityParams::HMAC_SHA_96;
    for (const auto& [name, value] : m_sheet->authAlgorithms) {
        const int index = m_algorithmBox.AddString(name.c_str());
        if (index >= 0)
            m_algorithmBox.SetItemData(index, static_cast<DWORD_PTR>(value));
    }
    // The first item is selected until LoadSettings matches the stored algorithm.
    m_algorithmBox.SetCurSel(0);

    // If the tool tip cannot be created, the page works without hints; PreTranslateMessage checks
    // for its window before relaying.
    if (m_toolTip.Create(this, TTS_BALLOON | TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        const CString userHint = EmptyHint(IDS_USER_NAME);
        const CString passwordHint = EmptyHint(IDS_PASSWORD);
        const CString communityHint = EmptyHint(IDS_COMMUNITY_NAME);
        m_toolTip.AddTool(&m_userNameEdit, userHint);
        m_toolTip.AddTool(&m_authPasswordEdit, passwordHint);
        m_toolTip.AddTool(&m_privPasswordEdit, passwordHint);
        m_toolTip.AddTool(&m_communityEdit, communityHint);
        m_toolTip.Activate(TRUE);
    }

    for (const SnmpLabel& label : kSnmpLabels)
        SetDlgItemText(label.control, Text(label.text));

    // Settings are loaded after the combo is filled, because LoadSettings selects a combo item.
    const unsigned version = LoadSettings();

    // The loaded strings are pushed to the edits before a radio handler runs. The handler's
    // ValidateInput pulls the edits back with UpdateData(TRUE) and would otherwise overwrite the
    // strings with empty edits.
    UpdateData(FALSE);
    // A stored version of 3 selects SNMPv3; any other value selects SNMPv1/v2.
    if (version == 3) {
        CheckDlgButton(IDC_RADIO_SNMPV3, BST_CHECKED);
        OnBnClickedSnmpV3();
    } else {
        CheckDlgButton(IDC_RADIO_SNMPV12, BST_CHECKED);
        OnBnClickedSnmpV12();
    }
    // The strings are pushed again because the v1/v2 handler may have filled the community from
    // the option document.
    UpdateData(FALSE);
    ValidateInput();
    return TRUE;
}

unsigned CSNMPConfigDlg::LoadSettings()
{
    SSNMPv3USMSessionSettings v3;
    // This read both fills v3 and returns the stored version used to pick the radio.
    const unsigned version = CSNMPV3Util(m_sheet->vendor).GetSettings(v3);
    m_userName = Wide(v3.usm.userName);
    m_authPassword = Wide(v3.usm.authPassphrase);
    m_privPassword = Wide(v3.usm.privPassphrase);
    // Any stored protocol other than SHA is shown as MD5.
    const int wanted = v3.usm.authProtocol == SUSMSecurityParams::HMAC_SHA_96 ? SUSMSecurityParams::HMAC_SHA_96
                                                                              : SUSMSecurityParams::HMAC_MD5_96;
    const int entries = static_cast<int>(m_sheet->authAlgorithms.size());
    // Each item whose data equals the wanted value is selected; with one item per value, at most
    // one matches.
    for (int i = 0; i < entries; ++i) {
        if (static_cast<int>(m_algorithmBox.GetItemData(i)) == wanted)
            m_algorithmBox.SetCurSel(i);
    }

    SSNMPv1SessionSettings v1;
    CSNMPV12Util(m_sheet->vendor).GetSettings(v1);
    m_community = Wide(v1.community);
    // The community falls back from the stored value, to the option document's snmp_community_key,
    // to "Public".
    if (m_community.IsEmpty()) {
        m_community = m_sheet->communityOption;
        if (m_community.IsEmpty())
            m_community = L"Public";
    }
    return version;
}

BOOL CSNMPConfigDlg::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

void CSNMPConfigDlg::ValidateInput()
{
    // The edits are pulled first so the rule checks what is typed now.
    UpdateData(TRUE);
    CWnd* ok = GetDlgItem(IDC_BUTTON_SNMP_OK);
    if (!ok)
        return;
    // With neither radio checked, OK keeps its previous enabled state.
    if (IsDlgButtonChecked(IDC_RADIO_SNMPV12) == BST_CHECKED) {
        ok->EnableWindow(!m_community.IsEmpty());
    } else if (IsDlgButtonChecked(IDC_RADIO_SNMPV3) == BST_CHECKED) {
        ok->EnableWindow(!m_userName.IsEmpty() && m_authPassword.GetLength() >= kMinimumPasswordLength &&
                         m_privPassword.GetLength() >= kMinimumPasswordLength);
    }
}

// Ids that the template lacks are skipped.
void CSNMPConfigDlg::EnableControls(const int* ids, size_t count, BOOL enable)
{
    for (size_t i = 0; i < count; ++i) {
        if (CWnd* control = GetDlgItem(ids[i]))
            control->EnableWindow(enable);
    }
}

void CSNMPConfigDlg::OnBnClickedSnmpV12()
{
    // The handler acts only when its own radio is checked.
    if (IsDlgButtonChecked(IDC_RADIO_SNMPV12) != BST_CHECKED)
        return;
    CheckDlgButton(IDC_RADIO_SNMPV3, BST_UNCHECKED);
    // Pulls the typed community so that an emptied edit can be refilled from the option document
    // before it is pushed back.
    ValidateInput();
    if (m_community.IsEmpty())
        m_community = m_sheet->communityOption;
    EnableControls(kV3Controls, std::size(kV3Controls), FALSE);
    EnableControls(kV12Controls, std::size(kV12Controls), TRUE);
    UpdateData(FALSE);
    ValidateInput();
}

void CSNMPConfigDlg::OnBnClickedSnmpV3()
{
    if (IsDlgButtonChecked(IDC_RADIO_SNMPV3) != BST_CHECKED)
        return;
    CheckDlgButton(IDC_RADIO_SNMPV12, BST_UNCHECKED);
    // Pulls the typed values so that the UpdateData(FALSE) below pushes back what was typed rather
    // than older strings.
    ValidateInput();
    EnableControls(kV12Controls, std::size(kV12Controls), FALSE);
    EnableControls(kV3Controls, std::size(kV3Controls), TRUE);
    UpdateData(FALSE);
    ValidateInput();
}

void CSNMPConfigDlg::ShowPassword(CSNMPEdit& edit, int checkId)
{
    UpdateData(TRUE);
    // Checked shows plain text (password character 0); unchecked masks the text with '*'.
    edit.SetPasswordChar(IsDlgButtonChecked(checkId) == BST_CHECKED ? 0 : L'*');
    edit.Invalidate();
}

void CSNMPConfigDlg::OnBnClickedShowAuth()
{
    ShowPassword(m_authPasswordEdit, IDC_CHECK_SHOW_AUTH);
}

void CSNMPConfigDlg::OnBnClickedShowPriv()
{
    ShowPassword(m_privPasswordEdit, IDC_CHECK_SHOW_PRIV);
}

void CSNMPConfigDlg::OnEnChange()
{
    ValidateInput();
}

void CSNMPConfigDlg::OnBnClickedOk()
{
    // Pulls the edits once more so the stored strings match the edits exactly.
    UpdateData(TRUE);
    if (IsDlgButtonChecked(IDC_RADIO_SNMPV12) == BST_CHECKED) {
        SSNMPv1SessionSettings v1;
        v1.community = HFString(m_community.GetString());
        CSNMPV12Util(m_sheet->vendor).SetSettings(v1);
    } else if (IsDlgButtonChecked(IDC_RADIO_SNMPV3) == BST_CHECKED) {
        const int selected = m_algorithmBox.GetCurSel();
        // With no selection, the algorithm falls back to MD5.
        const int algorithm =
            selected >= 0 ? static_cast<int>(m_algorithmBox.GetItemData(selected)) : SUSMSecurityParams::HMAC_MD5_96;
        SSNMPv3USMSessionSettings v3;
        // Privacy is always CBC_DES; only the authentication algorithm comes from the combo.
        v3.usm = SUSMSecurityParams(HFString(m_userName.GetString()), algorithm, SUSMSecurityParams::CBC_DES,
                                    HFString(m_authPassword.GetString()), HFString(m_privPassword.GetString()));
        CSNMPV3Util(m_sheet->vendor).SetSettings(v3);
    }
    // The sheet closes whether or not a radio was checked.
    m_sheet->PostMessage(WM_CLOSE);
}

void CSNMPConfigDlg::OnBnClickedCancel()
{
    // Closes the sheet without storing anything.
    m_sheet->PostMessage(WM_CLOSE);
}
