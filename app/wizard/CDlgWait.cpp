/*
 * Runs the modal wait box. OnInitDialog sets up the brushes, gives the bar a 0 to 10 range and
 * loads the texts, then starts a one-second timer whose handler moves the bar on and wraps it.
 * OnInitDialog and every timer tick both drain the thread's pending messages through
 * PumpWaitingMessages, so other windows keep working while the box is up. OnCtlColor and
 * OnEraseBkgnd together paint the white face, the bar's grey track and its frame. Esc and cancel
 * requests are swallowed, so only EndDialog from the owner closes the box.
 */
#include "app/wizard/CDlgWait.h"

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/WizardResources.h"
#include "win/font.h"
#include "win/gdiplus.h"
#include "win/message.h"

namespace {

// Identifier of the one-second step timer; a tick with any other id only pumps messages.
constexpr UINT_PTR kWaitStepTimer = 1000;
constexpr unsigned kWaitLastStep = 10;
// The bar's track, as the default skin draws a progress bar's.
constexpr COLORREF kWaitTrackFrame = RGB(173, 173, 173);
constexpr COLORREF kWaitTrack = RGB(230, 230, 230);

// The start-up token of the wait dialogs' GDI+ (one for the process).
ULONG_PTR gWaitGdiplusToken = 0;

// A positive height asks GDI for that cell height in logical units; the character set follows
// gAppSettings.fontCharset.
void CreateWaitFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, static_cast<BYTE>(gAppSettings.fontCharset),
                    OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgWait, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDlgWait::CDlgWait(int quiet, CWnd* parent) : CDialog(kIddWait, parent), m_quiet(quiet)
{
    CreateWaitFont(m_titleFont, 18, FW_BOLD);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gWaitGdiplusToken, &input, nullptr);
}

CDlgWait::~CDlgWait()
{
    Gdiplus::GdiplusShutdown(gWaitGdiplusToken);
}

void CDlgWait::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcWaitProgress, m_progress);
    DDX_Control(dx, kIdcWaitText, m_message);
}

BOOL CDlgWait::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    m_track.CreateSolidBrush(kWaitTrack);
    m_progress.SetRange(0, static_cast<short>(kWaitLastStep));
    m_step = 1;
    m_progress.SetPos(static_cast<int>(m_step));
    LoadTexts();
    if (gAppSettings.rightToLeft) {
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        m_message.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        m_progress.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    }
    // Timer ids are per window, so this id cannot clash with the owner's timers.
    SetTimer(kWaitStepTimer, 1000, nullptr);
    PumpWaitingMessages();
    return result;
}

void CDlgWait::LoadTexts()
{
    m_message.SetTextColor(RGB(0, 0, 0));
    m_message.SetBkColor(RGB(255, 255, 255));
    SetFont(&m_titleFont);
    CreateWaitFont(m_textFont, 12, FW_NORMAL);
    m_message.SetFont(&m_textFont);
    if (m_quiet == 0) {
        SetWindowText(LoadUiString(L"FWAPP_SEARCH_TITLE"));
        m_message.SetWindowText(LoadUiString(L"FWAPP_SEARCH_HEADING"));
    } else {
        SetWindowText(L"");
        m_message.SetWindowText(L"");
    }
}

BOOL CDlgWait::OnEraseBkgnd(CDC* dc)
{
    // The base class erases first, so the frame drawn after it is not wiped out.
    const BOOL result = CDialog::OnEraseBkgnd(dc);
    // The frame round the bar's track, one pixel outside the bar.
    if (m_progress.m_hWnd && m_progress.IsWindowVisible()) {
        RECT bar{};
        m_progress.GetWindowRect(&bar);
        // The bar's rectangle is turned from screen coordinates into this dialog's client
        // coordinates, which are the ones dc draws in.
        ScreenToClient(&bar);
        InflateRect(&bar, 1, 1);
        CBrush frame(kWaitTrackFrame);
        dc->FrameRect(&bar, &frame);
    }
    return result;
}

void CDlgWait::OnTimer(UINT_PTR id)
{
    PumpWaitingMessages();
    if (id != kWaitStepTimer)
        return;
    // Trace: the dialog opens at position 1 with m_step 1. The first tick sets 1 again, and the
    // bar reaches 10 on the tenth tick. It shows 0 on the eleventh tick and then 1.
    m_progress.SetPos(static_cast<int>(m_step));
    if (++m_step > kWaitLastStep)
        m_step = 0;
}

void CDlgWait::PumpWaitingMessages()
{
    MSG msg;
    // PM_NOREMOVE only tests whether a message is waiting, and GetMessageW then takes it out. The
    // loop ends as soon as the queue is empty instead of waiting.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // GetMessageW returns zero on WM_QUIT; posting a new quit lets the outer message loop
        // still see it and end.
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(0);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void CDlgWait::OnCancel()
{
}

HBRUSH CDlgWait::OnCtlColor(CDC*, CWnd* window, UINT)
{
    // The bar fills its client area with the brush, its track, and draws its
    // steps one pixel in.
    if (window && m_track.m_hObject && window->m_hWnd == m_progress.m_hWnd)
        return m_track;
    return m_background;
}

BOOL CDlgWait::PreTranslateMessage(MSG* msg)
{
    // GetKeyState is below zero while Esc is held. Any key-down that arrives then is dropped
    // before CDialog's IsDialogMessage handling could turn Esc into a cancel.
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_ESCAPE) < 0)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}
