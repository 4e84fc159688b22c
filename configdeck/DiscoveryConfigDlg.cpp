/*
 * Fills the discovery page's texts in the sheet's language and closes the sheet from OK or Cancel.
 * When the page opens it copies the sheet's language and reading direction, captions tab 1, then
 * labels each control from the table. Nothing is read or stored.
 */
#include "configdeck/DiscoveryConfigDlg.h"

#include "configdeck/NetworkConfigDlg.h"
#include "configdeck/resource.h"

namespace {

struct Label {
    int control;
    UINT text;
};
// Each pair is a control id and the text id written into that control.
const Label kLabels[] = {
    {IDC_STATIC_DISCOVERY, IDS_DISCOVERY_NOTE},
    {IDC_CHECK_SLP, IDS_SLP},
    {IDC_CHECK_MDNS, IDS_MDNS},
    {IDC_CHECK_SSDP, IDS_SSDP},
    {IDC_CHECK_SNMP_BROADCAST, IDS_SNMP_BROADCAST},
    {IDOK, IDS_OK},
    {IDCANCEL, IDS_CANCEL},
};

}  // namespace

BEGIN_MESSAGE_MAP(CDiscoveryConfigDlg, CPropertyPage)
ON_BN_CLICKED(IDOK, &CDiscoveryConfigDlg::OnClose)
ON_BN_CLICKED(IDCANCEL, &CDiscoveryConfigDlg::OnClose)
END_MESSAGE_MAP()

CDiscoveryConfigDlg::CDiscoveryConfigDlg(CNetworkConfigDlg* sheet) : CPropertyPage(IDD_DISCOVERY_CONFIG), m_sheet(sheet)
{
}

void CDiscoveryConfigDlg::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
}

BOOL CDiscoveryConfigDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_sheet->rightToLeft)
        m_sheet->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    m_languageId = m_sheet->languageId;
    m_sheet->SetTabCaption(1, LoadLocalizedString(IDS_DISCOVERY_SETTINGS, m_languageId));
    for (const Label& label : kLabels)
        SetDlgItemText(label.control, LoadLocalizedString(label.text, m_languageId));
    return TRUE;
}

// OK and Cancel both come here. Posting WM_CLOSE lets the sheet close through its own handling
// once this click has returned.
void CDiscoveryConfigDlg::OnClose()
{
    m_sheet->PostMessage(WM_CLOSE);
}
