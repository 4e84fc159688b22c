/*
 * Builds and paints the wizard's welcome page. OnInitDialog binds the nine markup statics and
 * starts the skin. It hides the firmware block when the same version may be sent again, and
 * mirrors and moves controls for right-to-left layouts. It then fills the texts and fonts through
 * LoadTexts and widens the sheet's Next and Finish buttons. OnEraseBkgnd and OnPaint both paint
 * through DrawPictures, which puts the logo and the picture at their marker controls and the
 * banner and lower frame at the page edges. OnSetActive refreshes the sheet's buttons and records
 * that the page was seen.
 */
#include "app/wizard/CDlgWelcome.h"

#include <algorithm>

#include "app/htmlview/Brisk2Image.h"
#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/program/ModuleDirectory.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardUi.h"
#include "win/font.h"
#include "win/gdiplus.h"

namespace {

// The statics in the order of the page's markup controls.
constexpr int kWelcomeStatics[9] = {kIdcWelcomeGreeting,   kIdcWelcomeFirmwareHeading, kIdcWelcomeTitle,
                                    kIdcWelcomeModelLabel, kIdcWelcomeModel,           kIdcWelcomeVersionLabel,
                                    kIdcWelcomeVersion,    kIdcWelcomeIntro,           kIdcWelcomeNextHint};
// The firmware block, hidden when the same version may be sent again.
constexpr int kFirmwareBlock[] = {kIdcWelcomeFirmwareHeading, kIdcWelcomeModelLabel, kIdcWelcomeModel,
                                  kIdcWelcomeVersionLabel,    kIdcWelcomeVersion,    kIdcWelcomeIntro};

}  // namespace

BEGIN_MESSAGE_MAP(CDlgWelcome, CPropertyPage)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgWelcome::CDlgWelcome() : CPropertyPage(kIddWelcome)
{
    // Clearing PSP_HASHELP keeps the sheet from showing a Help button for this page.
    m_psp.dwFlags &= ~PSP_HASHELP;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
}

CDlgWelcome::~CDlgWelcome()
{
    Gdiplus::GdiplusShutdown(m_gdiplus);
}

void CDlgWelcome::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // The count 9 fits both kWelcomeStatics and m_statics, so index i of one binds index i of the
    // other; LoadTexts relies on this mapping.
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, kWelcomeStatics[i], m_statics[i]);
}

BOOL CDlgWelcome::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    StartWizardSkin(m_hWnd, GetModuleDirectory());
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    for (int id : kFirmwareBlock)
        if (CWnd* item = GetDlgItem(id))
            item->ShowWindow(gAppSettings.allowSameVersionFlag ? SW_HIDE : SW_SHOW);
    if (gAppSettings.rightToLeft) {
        // Drops the modal frame and turns on mirrored layout for the page itself; the children are
        // mirrored one by one below.
        ModifyStyleEx(WS_EX_DLGMODALFRAME, WS_EX_LAYOUTRTL);
        for (int id : {kIdcWelcomeGreeting, kIdcWelcomeFirmwareHeading, kIdcWelcomeTitle, kIdcWelcomeLogoMarker,
                       kIdcWelcomePictureMarker, kIdcWelcomeModelLabel, kIdcWelcomeModel, kIdcWelcomeVersionLabel,
                       kIdcWelcomeVersion, kIdcWelcomeIntro, kIdcWelcomeNextHint})
            MirrorWizardWindow(GetDlgItem(id));
        static const struct {
            int id;
            RECT place;  // x, y, width, height
        } places[] = {{kIdcWelcomeModelLabel, {16, 255, 100, 20}},
                      {kIdcWelcomeModel, {115, 255, 150, 20}},
                      {kIdcWelcomeVersionLabel, {16, 300, 100, 40}},
                      {kIdcWelcomeVersion, {115, 300, 170, 40}}};
        for (const auto& p : places)
            if (CWnd* item = GetDlgItem(p.id))
                item->MoveWindow(p.place.left, p.place.top, p.place.right, p.place.bottom);
    }
    for (CMarkupStatic& item : m_statics)
        item.SetBkMode(1);
    // The title, intro and next-hint statics (indices 2, 7 and 8) get no white background colour
    // set.
    for (int i : {0, 1, 3, 4, 5, 6})  // greeting, firmware heading, model and version with their labels
        m_statics[i].SetBkColor(RGB(255, 255, 255));
    LoadTexts();
    FitMarkupLines(this, {kIdcWelcomeModelLabel, kIdcWelcomeModel, kIdcWelcomeVersionLabel, kIdcWelcomeVersion}, 12);

    // The parent is the property sheet; it is kept because DrawPictures also uses it for its scale
    // check.
    m_sheet = GetParent();
    for (int id : {ID_WIZNEXT, ID_WIZFINISH}) {
        CWnd* button = m_sheet ? m_sheet->GetDlgItem(id) : nullptr;
        if (!button)
            continue;
        RECT rect{};
        button->GetWindowRect(&rect);
        // Only the size changes (SWP_NOMOVE): each button grows 10 pixels wider with its height
        // unchanged, so 75 x 23 becomes 85 x 23.
        button->SetWindowPos(nullptr, 0, 0, rect.right - rect.left + 10, rect.bottom - rect.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    return TRUE;
}

void CDlgWelcome::LoadTexts()
{
    CreateWizardFont(m_heading, 16, FW_BOLD);
    CreateWizardFont(m_bold, 12, FW_BOLD);
    CreateWizardFont(m_normal, 12, FW_NORMAL);
    CString model, firmware;
    // Example: ModelID "X1" gives ": X1"; ModelCode "AB" with FW_VERSION "2.0" gives ": AB_2.0".
    model.Format(L": %s", ReadIniString(L"ModelID").GetString());
    firmware.Format(L": %s_%s", ReadIniString(L"ModelCode").GetString(), ReadIniString(L"FW_VERSION").GetString());
    // Each entry names an m_statics index, a text and a font. Index 2 is the title in
    // kWelcomeStatics order and takes the 16-pixel bold heading font.
    const struct {
        int index;
        CString text;
        CFont* font;
    } texts[] = {
        {2, LoadUiString(L"FWAPP_MAINHEADING"), &m_heading},
        {0, LoadUiString(L"FWAPP_WELCOME"), &m_bold},
        {7, LoadUiString(L"FWAPP_WELCOME1"), &m_bold},
        {1, LoadUiString(L"FWAPP_WELCOME3"), &m_bold},
        {3, LoadUiString(L"FWAPP_DL_HEADING_MODEL_NAME"), &m_normal},
        {4, model, &m_normal},
        {5, LoadUiString(L"FWAPP_DL_HEADING_FW_VERSION"), &m_normal},
        {6, firmware, &m_normal},
        {8, LoadUiString(L"FWAPP_WELCOME2"), &m_bold},
    };
    for (const auto& t : texts) {
        m_statics[t.index].SetFont(t.font);
        m_statics[t.index].SetWindowText(t.text);
    }
}

BOOL CDlgWelcome::OnSetActive()
{
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet()))
        sheet->UpdateWizardButtons(this);
    // gWelcomePageSeen is set on every activation, after the sheet's buttons are updated.
    gWelcomePageSeen = 1;
    return TRUE;
}

HBRUSH CDlgWelcome::OnCtlColor(CDC*, CWnd*, UINT)
{
    // One white brush serves every control and the page.
    return m_background;
}

void CDlgWelcome::DrawPictures(HDC dc)
{
    const bool mirrored = gAppSettings.rightToLeft;
    auto* sheet = dynamic_cast<CZELPropertySheet*>(m_sheet);
    // at120 holds only when the sheet's scale is exactly 1.25; any other scale, or a parent that
    // is not a CZELPropertySheet, counts as false.
    const bool at120 = sheet && sheet->GetDpiScale() == 1.25;
    RECT client{};
    GetClientRect(&client);
    // The monogram and the printer picture at their markers,
    // mirrored with the page: at fixed places on the right-to-left page they
    // would lie over the model and firmware lines, which that page moves to
    // its reading side, and over the closing line.
    const POINT logo = WizardMarker(this, kIdcWelcomeLogoMarker);
    POINT picture = WizardMarker(this, kIdcWelcomePictureMarker);
    // The picture ends where the page's texts end (the greeting's box, as
    // far in from the page's far edge), where the page is narrower than the
    // marker's place and the picture's size.
    if (CWnd* greeting = GetDlgItem(kIdcWelcomeGreeting)) {
        CBrisk2_Image image(L"PNG", L"IDB_PNG_WELCOME_IMAGE");
        RECT page{}, text{};
        GetWindowRect(&page);
        greeting->GetWindowRect(&text);
        // end is the greeting's far edge measured from the page's near edge. For example,
        // page.left 100 and text.right 500 give end 400, and an image 150 wide then caps picture.x
        // at 250.
        const LONG end = mirrored ? page.right - text.left : text.right - page.left;
        // If the PNG does not load, the marker's x stays as it is.
        if (image.GetLastStatus() == Gdiplus::Ok)
            picture.x = std::min<LONG>(picture.x, end - static_cast<LONG>(image.GetWidth()));
    }
    DrawWizardPng(dc, L"IDB_PNG_WELCOME_HALVERN_LOGO", logo.x, logo.y);
    DrawWizardPng(dc, L"IDB_PNG_WELCOME_IMAGE", picture.x, picture.y);
    DrawWizardPng(dc, L"IDB_PNG_WELCOME_BG_LOGO", mirrored ? -1 : 0, 0, mirrored ? 1 : 0, -11);
    // The lower frame is placed at the client bottom. at120 changes its last argument to 3 and
    // drops the mirrored adjustment of the fourth argument.
    DrawWizardPng(dc, L"IDB_PNG_BIG_LOWER_FRAME", mirrored ? -1 : 0, client.bottom, mirrored && !at120 ? 1 : 0,
                  at120 ? 3 : 0);
}

BOOL CDlgWelcome::OnEraseBkgnd(CDC* dc)
{
    // Default lets the page erase itself the usual way first; returning TRUE tells Windows the
    // background has been dealt with.
    Default();
    DrawPictures(dc->GetSafeHdc());
    return TRUE;
}

void CDlgWelcome::OnPaint()
{
    CPaintDC dc(this);
    // The same pictures as in OnEraseBkgnd, drawn into the paint DC.
    DrawPictures(dc.GetSafeHdc());
}
