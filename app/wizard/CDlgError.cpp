/*
 * Builds the result page's heading, message and icon from a static table keyed by the wizard's
 * result code. Each row's message parts are string-table keys read through LoadUiString,
 * line-break separators copied as they are, or one of two shared marker pointers that expand into
 * a common opening or closing. OnSetActive rebuilds the texts, turns a parent CZELPropertySheet to
 * Finish only, and starts a timer when a wait is pending. OnTimer then runs the modal wait box and
 * ends it at the following tick. OnEraseBkgnd paints the banner and the icon that SetErrorMessage
 * chose through m_iconKind.
 */
#include "app/wizard/CDlgError.h"

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CDlgWait.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardResult.h"
#include "app/wizard/WizardUi.h"
#include "win/debug.h"
#include "win/gdiplus.h"

namespace {

// The timer that puts up and ends the quiet wait box.
constexpr UINT_PTR kResultWaitTimer = 1011;
// The heading's alignment: left, vertically centred.
constexpr int kResultHeadingAlign = 1 | 12;

// One row of the result table: the message's parts (a key, or a separator
// when it starts with a line break), the icon and the table's name.
struct ResultRow {
    // Matched against GetWizardResultCode. The codes are not contiguous: 5 and 6, then 10 to 23,
    // so a code such as 7 finds no row.
    int code;
    // Used only in the debug trace.
    const wchar_t* name;
    // The array has five slots; a row that lists fewer parts leaves the rest null by aggregate
    // initialisation.
    const wchar_t* parts[5];  // null after the last
    // Indexes both the heading keys in SetErrorMessage and the icon pictures in OnEraseBkgnd; the
    // table uses only 0, 1 and 2.
    int icon;
};

// Rows store these arrays' addresses, and ResultPart recognises them by pointer, not by content,
// so another string with the same characters would be loaded as an ordinary key.
constexpr wchar_t kFailedIntro[] = L"F";  // the common failure opening
constexpr wchar_t kSupportEnd[] = L"C";   // the common support closing

// A linear search of a function-local static table, so the returned pointer stays valid for the
// program's life; an unknown code gives null.
const ResultRow* FindResultRow(int code)
{
    static const ResultRow rows[] = {
        {5, L"ERR_SUCCESS", {L"FWAPP_ERR_UPGRADED_SUCCESSFULLY", L"\r\n"}, 0},
        {6, L"ERR_INSTALLATION", {L"FWAPP_ERR_INSTALLATION", L"\r\n", L"FWAPP_ERR_REINSTALL"}, 2},
        {10, L"ERR_FW_UPGRADE_FAIL", {L"FWAPP_FW_UPGRADE_FAILED", L"\r\n\n", L"FWAPP_ERR_CONTACT_SUPPORT"}, 2},
        {11, L"ERR_FW_UPGRADE_CONFIG", {L"FWAPP_ERR_CONFIGFILES", L"\r\n", L"FWAPP_ERR_REINSTALL"}, 2},
        {12,
         L"ERR_FW_UPGRADE_NOTREQUIRED",
         {L"FWAPP_ERR_UPGRADE_NOT_REQUIRED", L"\r\n", L"FWAPP_ERR_UPGRADE_NOT_REQUIRED2", L"\r\n\n",
          L"FWAPP_ERR_CONTACT_SUPPORT"},
         1},
        {13, L"ERR_FW_UPGRADE_INVALID_ROM", {kFailedIntro, L"FWAPP_ERR_UPGRADE_INVALID_FW", kSupportEnd}, 2},
        {14, L"ERR_FW_UPGRADE_FINISHED", {L"FWAPP_ERR_UPGRADED_SUCCESSFULLY", L"\r\n"}, 0},
        {15,
         L"ERR_FW_UPGRADE_INVALIDVERSION",
         {L"FWAPP_ERR_UPGRADE_INVALIDVERSION", L"\r\n", L"FWAPP_ERR_UPGRADE_INVALIDVERSION2", L"\r\n\n",
          L"FWAPP_ERR_CONTACT_SUPPORT"},
         2},
        {16, L"ERR_FW_UPGRADE_INVALIDMODEL", {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_INVALIDMODEL", kSupportEnd}, 2},
        {17, L"ERR_FW_UPGRADE_INVALIDXML", {L"FWAPP_FW_UPGRADE_FAILED_INVALIDXML", L"\r\n", L"FWAPP_ERR_REINSTALL"}, 2},
        {18,
         L"ERR_FW_UPGRADE_DEVICENORESPONSE",
         {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_DEVICENORESPONSE", kSupportEnd},
         2},
        {19, L"ERR_FW_UPGRADE_TIMEOUT", {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_TIMEOUT", kSupportEnd}, 2},
        {20,
         L"ERR_FW_UPGRADE_FLASHWRITEERROR",
         {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_FLASHWRITEERROR", kSupportEnd},
         2},
        {21, L"ERR_FW_UPGRADE_RECOVERYMODE", {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_RECOVERYMODE", kSupportEnd}, 2},
        {22,
         L"ERR_FW_UPGRADE_FWFILENOTEXISTS",
         {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_FWFILENOTEXISTS", kSupportEnd},
         2},
        {23,
         L"ERR_FW_UPGRADE_INVALIDNWCREDENTIALS",
         {kFailedIntro, L"FWAPP_FW_UPGRADE_FAILED_INVALIDNWCREDENTIALS", kSupportEnd},
         2},
    };
    // Codes in the table are unique, so the first match is the only one.
    for (const ResultRow& row : rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Turns one part into text. The caller has already skipped null slots, so part[0] is always
// readable here.
CString ResultPart(const wchar_t* part)
{
    // Pointer comparison. For row 13 the message is the failure opening, a line break, the common
    // reason and a blank line, then the invalid-firmware text, then a blank line and the support
    // text.
    if (part == kFailedIntro)
        return LoadUiString(L"FWAPP_FW_UPGRADE_FAILED") + L"\r\n" + LoadUiString(L"FWAPP_ERR_COMMON_REASON") +
               L"\r\n\n";
    if (part == kSupportEnd)
        return L"\r\n\n" + LoadUiString(L"FWAPP_ERR_CONTACT_SUPPORT");
    // Separators begin with a carriage return and are used as they are; every other part is taken
    // as a key.
    if (part[0] == L'\r')
        return part;
    return LoadUiString(part);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgError, CPropertyPage)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CDlgError::CDlgError() : CPropertyPage(kIddResultPage)
{
    // Clearing PSP_HASHELP removes the Help button for this page.
    m_psp.dwFlags &= ~PSP_HASHELP;
    Gdiplus::GdiplusStartupInput input;
    // The token kept in m_gdiplus is the one the destructor passes to GdiplusShutdown.
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
    // The message font exists before OnInitDialog assigns it, which creates only the heading font
    // itself.
    CreateWizardFont(m_pageFont, 15, FW_NORMAL);
}

CDlgError::~CDlgError()
{
    Gdiplus::GdiplusShutdown(m_gdiplus);
}

void CDlgError::SetErrorMessage()
{
    const ResultRow* row = FindResultRow(GetWizardResultCode());
    if (!row)
        return;
    CString trace;
    trace.Format(L" TesselApp SetErrorMessage: case %s:", row->name);
    OutputDebugStringW(trace);
    // Cleared first, so a second activation rebuilds the message instead of appending to it.
    m_message.Empty();
    for (const wchar_t* part : row->parts)
        if (part)
            m_message += ResultPart(part);
    // Same order as IconKind: success, warning, error.
    static const wchar_t* const headings[] = {L"FWAPP_SUCCESSHEADING", L"FWAPP_WARNINGHEADING", L"FWAPP_ERRORHEADING"};
    m_heading = LoadUiString(headings[row->icon]);
    // Starts as kNoIcon, so OnEraseBkgnd draws no icon until a row has been found.
    m_iconKind = row->icon;
    // Before the dialog exists the control has no window and the alignment is skipped.
    if (m_headingText.GetSafeHwnd())
        m_headingText.SetTextAlign(kResultHeadingAlign);
}

void CDlgError::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kIdcResultHeading, m_headingText);
    DDX_Control(dx, kIdcResultMessage, m_messageText);
}

BOOL CDlgError::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches both markup controls before they are used
    // below.
    const BOOL result = CPropertyPage::OnInitDialog();
    m_headingText.SetBkMode(1);
    m_messageText.SetBkColor(RGB(255, 255, 255));
    // One white brush returned by OnCtlColor for every control.
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    if (gAppSettings.rightToLeft) {
        MirrorWizardWindow(this);
        // The icon marker is mirrored too, so WizardMarker reports its mirrored place.
        for (int id : {kIdcResultMessage, kIdcResultHeading, kIdcResultIconMarker})
            MirrorWizardWindow(GetDlgItem(id));
    }
    CreateWizardFont(m_headingFont, 16, FW_BOLD);
    m_headingText.SetFont(&m_headingFont);
    m_messageText.SetFont(&m_pageFont);
    return result;
}

BOOL CDlgError::OnSetActive()
{
    // Rebuilt on every activation, so a result code that changed since the last showing is picked
    // up.
    SetErrorMessage();
    // Without a CZELPropertySheet parent the buttons are left alone, but the texts are still set.
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet())) {
        if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL))
            cancel->EnableWindow(FALSE);
        sheet->UpdateWizardButtons(this);
        // The sheet closes without asking, and Cancel is already disabled.
        sheet->SetNoConfirmation(true);
        sheet->SetWizardButtons(PSWIZB_FINISH);
        // Finish takes Next's place, which the sheet has moved clear of
        // Cancel; where it stood it would cover Cancel.
        if (CWnd* next = sheet->GetDlgItem(ID_WIZNEXT)) {
            RECT place{};
            next->GetWindowRect(&place);
            // PlaceFinishButton receives Next's rectangle in the sheet's client coordinates.
            sheet->ScreenToClient(&place);
            sheet->PlaceFinishButton(place, true);
        }
    }
    m_headingText.SetWindowText(m_heading);
    m_messageText.SetWindowText(m_message);
    // A 1 ms period, so the wait box comes up almost at once. Without a pending wait, any timer
    // left from an earlier activation is stopped.
    if (m_pendingWait)
        SetTimer(kResultWaitTimer, 1, nullptr);
    else
        KillTimer(kResultWaitTimer);
    return TRUE;
}

void CDlgError::OnTimer(UINT_PTR id)
{
    // Other timers are ignored and not passed to the base class.
    if (id != kResultWaitTimer)
        return;
    if (m_pendingWait) {
        // Ticks keep coming while the box runs: the next one ends it.
        m_pendingWait = false;
        // The box lives on the stack, and m_wait points at it only while DoModal runs, so
        // WaitShown never returns a pointer to an ended box.
        CDlgWait wait(1, this);
        m_wait = &wait;
        wait.DoModal();
        m_wait = nullptr;
        return;
    }
    // A tick can come before the box has a window or after it is gone.
    if (m_wait && m_wait->GetSafeHwnd())
        m_wait->EndDialog(0);
    // The nested tick stops the timer. When DoModal returns, the outer call leaves without
    // touching it.
    KillTimer(kResultWaitTimer);
}

void CDlgError::OnSetFocus(CWnd* previous)
{
    CPropertyPage::OnSetFocus(previous);
    ShowWindow(SW_SHOWNORMAL);
}

HBRUSH CDlgError::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The same white brush for the page and every control, whatever the control type.
    return m_background;
}

BOOL CDlgError::OnEraseBkgnd(CDC* dc)
{
    // Default erasing runs first, and the pictures are drawn over it.
    Default();
    DrawWizardPng(dc->GetSafeHdc(), L"IDB_PNG_WELCOME_BG_LOGO", 0, 0, 0, -11);
    static const wchar_t* const icons[] = {L"IDB_PNG_FINISH_ICON", L"IDB_PNG_WARNING_L_ICON", L"IDB_PNG_ERROR_ICON"};
    // kNoIcon, or any other value outside 0 to 2, draws no icon.
    if (m_iconKind >= kSuccessIcon && m_iconKind <= kErrorIcon) {
        const POINT marker = WizardMarker(this, kIdcResultIconMarker);
        DrawWizardPng(dc->GetSafeHdc(), icons[m_iconKind], marker.x, marker.y);
    }
    // TRUE tells Windows the background is already erased.
    return TRUE;
}
