/*
 * Runs the agreement page. The constructor starts GDI+ for the page's lifetime, and the destructor
 * shuts it down. OnInitDialog makes the brushes, sets the notice's colours, mirrors the controls
 * for right-to-left languages and loads the texts. Painting happens in two steps: OnEraseBkgnd
 * draws the background logo and the warning icon, then OnPaint fills the grey panel and draws the
 * icon again on top. OnSetActive enables Back and Next and records that the page has been seen.
 */
#include "app/wizard/CDlgLicense.h"

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardUi.h"
#include "win/font.h"
#include "win/gdiplus.h"

namespace {

// The warning's colour in the notice: red, as a COLORREF (0x0000FF).
constexpr COLORREF kNoticeWarningColour = 255;
// Used both to fill the panel in OnPaint and as the notice's background, so the notice's text
// blends into the panel.
constexpr COLORREF kNoticePanel = 0xF7F7F7;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgLicense, CPropertyPage)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgLicense::CDlgLicense() : CPropertyPage(kIddAgreement)
{
    // Clearing PSP_HASHELP removes the Help button while this page is shown.
    m_psp.dwFlags &= ~PSP_HASHELP;
    Gdiplus::GdiplusStartupInput input;
    // The token stored in m_gdiplus is what GdiplusShutdown needs in the destructor.
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
}

CDlgLicense::~CDlgLicense()
{
    Gdiplus::GdiplusShutdown(m_gdiplus);
}

void CDlgLicense::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kIdcAgreementTitle, m_title);
    DDX_Control(dx, kIdcAgreementNotice, m_notice);
    DDX_Control(dx, kIdcAgreementIntro, m_intro);
    DDX_Control(dx, kIdcAgreementNextHint, m_last);
}

BOOL CDlgLicense::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the markup statics before their colours
    // and fonts are set below.
    CPropertyPage::OnInitDialog();
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    m_panel.CreateSolidBrush(kNoticePanel);
    m_sheet = GetParent();
    m_notice.SetBkColor(kNoticePanel);
    m_notice.SetTextColor(RGB(0, 0, 0));
    if (gAppSettings.rightToLeft) {
        MirrorWizardWindow(this);
        for (int id : {kIdcAgreementNotice, kIdcAgreementTitle, kIdcAgreementBox, kIdcAgreementIconMarker,
                       kIdcAgreementIntro, kIdcAgreementNextHint})
            MirrorWizardWindow(GetDlgItem(id));
    }
    m_title.SetBkMode(1);
    m_intro.SetBkMode(1);
    m_last.SetBkMode(1);
    LoadTexts();
    return TRUE;
}

CString CDlgLicense::NoticeText()
{
    CString colour;
    // With kNoticeWarningColour at 255, the %06X format gives "<font color=0x0000FF>", which wraps
    // only the warning string.
    colour.Format(L"<font color=0x%06X>", kNoticeWarningColour);
    return LoadUiString(L"FWAgreementMsg") + L"\r\n\n" + colour + LoadUiString(L"FWAPP_FW_UPGRADE_WARNING") +
           L"</font>" + L"\r\n";
}

void CDlgLicense::LoadTexts()
{
    CreateWizardFont(m_heading, 16, FW_BOLD);
    CreateWizardFont(m_normal, 12, FW_NORMAL);
    m_title.SetFont(&m_heading);
    m_title.SetWindowText(LoadUiString(L"FWAPP_UA_TITLE"));
    m_intro.SetFont(&m_normal);
    m_intro.SetWindowText(LoadUiString(L"FWAPP_UA_MSG"));
    m_notice.SetFont(&m_normal);
    m_notice.SetWindowText(NoticeText());
    m_last.SetFont(&m_normal);
    m_last.SetWindowText(LoadUiString(L"FWAPP_WELCOME2"));
}

BOOL CDlgLicense::OnSetActive()
{
    // The dynamic_cast gives null when the parent is not the wizard sheet, and then the buttons
    // are left as they are.
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet())) {
        sheet->UpdateWizardButtons(this);
        // This message is posted, so it is handled after UpdateWizardButtons and the activation
        // finish, and Back and Next end up enabled.
        sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
    }
    gLicensePageSeen = 1;
    return TRUE;
}

HBRUSH CDlgLicense::OnCtlColor(CDC*, CWnd*, UINT)
{
    return m_background;
}

BOOL CDlgLicense::OnEraseBkgnd(CDC* dc)
{
    // Default runs the normal erase first, and the PNGs are drawn over it.
    Default();
    const bool mirrored = gAppSettings.rightToLeft;
    DrawWizardPng(dc->GetSafeHdc(), L"IDB_PNG_WELCOME_BG_LOGO", mirrored ? -1 : 0, 0, mirrored ? 1 : 0, -11);
    const POINT icon = WizardMarker(this, kIdcAgreementIconMarker);
    DrawWizardPng(dc->GetSafeHdc(), L"IDB_PNG_WARNING_S_ICON", icon.x, icon.y);
    return TRUE;
}

void CDlgLicense::OnPaint()
{
    CPaintDC dc(this);
    if (CWnd* box = GetDlgItem(kIdcAgreementBox)) {
        RECT panel{};
        box->GetWindowRect(&panel);
        ScreenToClient(&panel);
        // The panel starts 5 pixels below the hidden box's top edge.
        panel.top += 5;
        ::FillRect(dc.GetSafeHdc(), &panel, m_panel);
    }
    const POINT icon = WizardMarker(this, kIdcAgreementIconMarker);
    // The fill above can cover the icon that OnEraseBkgnd drew at the marker, so the icon is drawn
    // again last.
    DrawWizardPng(dc.GetSafeHdc(), L"IDB_PNG_WARNING_S_ICON", icon.x, icon.y);
}
