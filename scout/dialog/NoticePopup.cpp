// The notice pop-up, its close button and its text control.
#include "scout/dialog/NoticePopup.h"

#include "scout/dialog/DialogResources.h"
#include "win/sysmetrics.h"

namespace {

// The one face used by all three fonts of the text control; NoticeFont passes it to every
// CreateFont call.
constexpr wchar_t kNoticeFace[] = L"Tahoma";
// The fill colour Relayout gives the text control, which OnPaint of CBrisk2_Static paints over its
// whole client before any text.
constexpr COLORREF kNoticeFill = RGB(249, 249, 249);
// The balloon pictures' size, and the pop-up's.
constexpr int kNoticePictureWidth = 333;
constexpr int kNoticePictureHeight = 81;
// The window is 9 pixels wider and taller than the balloon picture, but OnPaint copies only the
// 333 x 81 picture area to the screen.
constexpr int kNoticeWidth = 342;
constexpr int kNoticeHeight = 90;
// Moves over the notch and the close button (the top 15 pixels) keep the
// pop-up open.
constexpr int kNoticeKeepOpenBelow = 15;

// Width 0 lets GDI choose a width that matches the height; every font here is Swiss-family, proof
// quality, in kNoticeFace.
void NoticeFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, kNoticeFace);
}

}  // namespace

// ---------------------------------------------------------------------------
// The close button

IMPLEMENT_DYNAMIC(CBrisk2_HoverButton, CBitmapButton)

BEGIN_MESSAGE_MAP(CBrisk2_HoverButton, CBitmapButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSEHOVER, &CBrisk2_HoverButton::OnMouseHoverMsg)
ON_MESSAGE(WM_MOUSELEAVE, &CBrisk2_HoverButton::OnMouseLeaveMsg)
END_MESSAGE_MAP()

CBrisk2_HoverButton::~CBrisk2_HoverButton() = default;

BOOL CBrisk2_HoverButton::LoadFrames(UINT bitmapId)
{
    // Drops the strip of an earlier call, so a second load replaces the first one.
    m_frameStrip.DeleteObject();
    m_frameStrip.Attach(
        LoadImageW(ScoutResourceModule(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    // Zeroed so that when no strip is loaded, the frame size becomes 0 x 0 and the button shrinks
    // to nothing.
    BITMAP info{};
    if (m_frameStrip.GetSafeHandle())
        m_frameStrip.GetBitmap(&info);
    // The strip holds four frames side by side: a 40 x 10 strip gives 10 x 10 frames, and the
    // button is sized to one frame while keeping its position.
    m_sizeFrame = CSize(info.bmWidth / 4, info.bmHeight);
    SetWindowPos(nullptr, 0, 0, m_sizeFrame.cx, m_sizeFrame.cy, SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER);
    Invalidate();
    return TRUE;
}

// Disabled outranks pressed, and pressed outranks hover: a disabled button under the mouse still
// shows frame 3.
int CBrisk2_HoverButton::FrameFor(UINT itemState) const
{
    if (!IsWindowEnabled())
        return 3;
    if (itemState & ODS_SELECTED)
        return 1;
    return m_bHover == 1 ? 2 : 0;
}

void CBrisk2_HoverButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!m_frameStrip.GetSafeHandle())
        return;
    // The strip is selected into a separate memory DC so that one frame can be copied out of it.
    HDC memory = ::CreateCompatibleDC(item->hDC);
    if (!memory)
        return;
    // Copies the chosen frame's column; with 10-pixel frames, hover (frame 2) starts at source x
    // 20. The old object is put back before DeleteDC so the strip is never deleted while selected.
    HGDIOBJ previous = ::SelectObject(memory, m_frameStrip.GetSafeHandle());
    ::BitBlt(item->hDC, 0, 0, m_sizeFrame.cx, m_sizeFrame.cy, memory, FrameFor(item->itemState) * m_sizeFrame.cx, 0,
             SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
}

// The tool tip is created on the first message and stays inactive; the hover and leave handlers
// switch it on and off.
BOOL CBrisk2_HoverButton::PreTranslateMessage(MSG* msg)
{
    // A tool tip without tools: it shows nothing.
    if (!m_toolTip.m_hWnd && m_toolTip.Create(this, 0))
        m_toolTip.Activate(FALSE);
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(msg);
    return CBitmapButton::PreTranslateMessage(msg);
}

// TrackMouseEvent fires once, so tracking is armed on the first move after each leave; a 1 ms
// hover time makes WM_MOUSEHOVER, and with it frame 2, come almost at once.
void CBrisk2_HoverButton::OnMouseMove(UINT, CPoint)
{
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_bTracking = TrackMouseEvent(&track) ? 1 : 0;
    }
    Default();
}

LRESULT CBrisk2_HoverButton::OnMouseHoverMsg(WPARAM, LPARAM)
{
    if (m_toolTip.m_hWnd)
        m_toolTip.Activate(TRUE);
    m_bHover = 1;
    Invalidate();
    return 0;
}

// Clearing m_bTracking lets the next move re-arm tracking; Invalidate repaints with frame 0.
LRESULT CBrisk2_HoverButton::OnMouseLeaveMsg(WPARAM, LPARAM)
{
    m_bTracking = 0;
    m_bHover = 0;
    if (m_toolTip.m_hWnd)
        m_toolTip.Activate(FALSE);
    Invalidate();
    return 0;
}

// ---------------------------------------------------------------------------
// The text control

BEGIN_MESSAGE_MAP(CBrisk2_Static, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CBrisk2_Static::CBrisk2_Static()
{
    // SetFontChoice picks among these: 1 is 14 bold, 2 is 13 bold, and any other value is 14
    // normal.
    NoticeFont(m_fontLarge, 14, FW_BOLD);
    NoticeFont(m_fontSmall, 13, FW_BOLD);
    NoticeFont(m_fontNormal, 14, FW_NORMAL);
}

CBrisk2_Static::~CBrisk2_Static() = default;

void CBrisk2_Static::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The fill comes before the empty-text check, so clearing the text also wipes the old text off
    // the control.
    dc.FillSolidRect(&client, m_crFill);
    CString text;
    GetWindowText(text);
    if (text.IsEmpty())
        return;
    CFont* font = m_nFontChoice == 1 ? &m_fontLarge : m_nFontChoice == 2 ? &m_fontSmall : &m_fontNormal;
    CFont* previous = dc.SelectObject(font);
    // The left edge is 5 unless SetTextLeft was called; Relayout sets left 5, right 260 and bottom
    // 46. DT_END_ELLIPSIS cuts a long line with an ellipsis.
    CRect area(m_bTextLeftSet == 1 ? m_nTextLeft : 5, 0, m_nTextRight, m_nTextBottom);
    dc.DrawText(text, &area, DT_VCENTER | DT_END_ELLIPSIS);
    dc.SelectObject(previous);
}

// ---------------------------------------------------------------------------
// The pop-up

IMPLEMENT_DYNAMIC(CBrisk2_ToolTipDlg, CDialog)

BEGIN_MESSAGE_MAP(CBrisk2_ToolTipDlg, CDialog)
ON_BN_CLICKED(5000, &CBrisk2_ToolTipDlg::OnBnClickedClose)
ON_BN_CLICKED(5002, &CBrisk2_ToolTipDlg::OnBnClickedClose)
ON_BN_CLICKED(5003, &CBrisk2_ToolTipDlg::OnBnClickedClose)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CBrisk2_ToolTipDlg::CBrisk2_ToolTipDlg(int kind, CWnd* parent) : CDialog(IDD_NOTICE_POPUP, parent), m_nKind(kind)
{
}

// The pop-up owns both bitmaps that LoadBitmaps loads.
CBrisk2_ToolTipDlg::~CBrisk2_ToolTipDlg()
{
    if (m_hBackground)
        ::DeleteObject(m_hBackground);
    if (m_hIcon)
        ::DeleteObject(m_hIcon);
}

void CBrisk2_ToolTipDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Subclasses the template's controls; the message map sends clicks on 5000 (close), 5002 and
    // 5003 to OnBnClickedClose.
    DDX_Control(dx, 5002, m_btnOk);
    DDX_Control(dx, 5003, m_btnCancel);
    DDX_Control(dx, 5001, m_staticText);
    DDX_Control(dx, 5000, m_btnClose);
}

BOOL CBrisk2_ToolTipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOk.ShowWindow(SW_HIDE);
    m_btnCancel.ShowWindow(SW_HIDE);
    // Relayout runs before ApplyRegion because the region is built from the client size that
    // MoveWindow sets. The text control must be subclassed before ApplyText can set its text.
    Relayout(0);
    LoadBitmaps(0);
    ApplyText();
    ApplyRegion();
    m_btnClose.LoadFrames(IDB_NOTICE_CLOSE);
    return TRUE;
}

void CBrisk2_ToolTipDlg::ApplyText()
{
    // Before the dialog exists, the text waits in m_strText, and OnInitDialog applies it.
    if (m_staticText.m_hWnd)
        m_staticText.SetWindowText(m_strText);
}

void CBrisk2_ToolTipDlg::LoadBitmaps(int rowSelected)
{
    if (m_hBackground)
        ::DeleteObject(m_hBackground);
    if (m_hIcon)
        ::DeleteObject(m_hIcon);
    m_hBackground = nullptr;
    m_hIcon = nullptr;
    // The selected row gets its own picture; otherwise kind 4 gets IDB_NOTICE_ODD and every other
    // kind IDB_NOTICE_EVEN.
    const UINT background = rowSelected == 1 ? IDB_NOTICE_SELECTED : m_nKind == 4 ? IDB_NOTICE_ODD : IDB_NOTICE_EVEN;
    m_hBackground = LoadScoutBitmap(background);
    // Only state 1 (error) and state 2 (warning) have an icon; any other state leaves m_hIcon
    // null, and OnPaint draws none.
    if (m_nState == 1)
        m_hIcon = LoadScoutBitmap(IDB_NOTICE_ERROR);
    else if (m_nState == 2)
        m_hIcon = LoadScoutBitmap(IDB_NOTICE_WARNING);
}

void CBrisk2_ToolTipDlg::Relayout(int row)
{
    m_btnClose.MoveWindow(315, 11, 10, 10);
    // Rows are 28 pixels apart: with anchor top 100, top index 3 and row 5, the top is 100 + 38 +
    // 28 x 2 = 194.
    MoveWindow(m_rcAnchor.left + 24, m_rcAnchor.top + 38 + 28 * (row - m_nTopIndex), kNoticeWidth, kNoticeHeight);
    // RDW_UPDATENOW repaints at the new place at once rather than on the next paint message.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_staticText.MoveWindow(70, 30, 260, 40);
    m_staticText.SetTextRight(260);
    m_staticText.SetTextBottom(46);
    m_staticText.SetTextLeft(5);
    m_staticText.SetFillColor(kNoticeFill);
    // Choice 2 is the 13-pixel bold font.
    m_staticText.SetFontChoice(2);
}

void CBrisk2_ToolTipDlg::ApplyRegion()
{
    CRect client;
    GetClientRect(&client);
    // In window coordinates: the frame's left strip and a 3-pixel strip at
    // the top are cut away, and everything right of and below the client
    // size.
    HRGN region = ::CreateRectRgn(::GetSystemMetrics(SM_CXDLGFRAME), 3, client.Width(), client.Height());
    // SetWindowRgn takes window coordinates. Once it succeeds the system owns the region, so it is
    // deleted here only on failure.
    if (region && !::SetWindowRgn(m_hWnd, region, TRUE))
        ::DeleteObject(region);
}

void CBrisk2_ToolTipDlg::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap picture;
    // Everything is composed in a memory bitmap the size of the client, then copied in one blit,
    // so the pieces never appear one by one.
    if (!memory.CreateCompatibleDC(&paint) || !picture.CreateCompatibleBitmap(&paint, client.Width(), client.Height()))
        return;
    CBitmap* previous = memory.SelectObject(&picture);
    auto put = [&](HBITMAP bitmap, int x, int y) {
        BITMAP info{};
        // Each picture's own size comes from GetObjectW; a null or unreadable handle is skipped.
        if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info))
            return;
        CDC source;
        source.CreateCompatibleDC(&paint);
        HGDIOBJ old = ::SelectObject(source.m_hDC, bitmap);
        memory.BitBlt(x, y, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
        ::SelectObject(source.m_hDC, old);
    };
    put(m_hBackground, 0, 0);
    // Each state's icon has its own offset: the error icon goes at 16,19 and the warning icon at
    // 20,23.
    if (m_nState == 1)
        put(m_hIcon, 16, 19);
    else if (m_nState == 2)
        put(m_hIcon, 20, 23);
    paint.BitBlt(0, 0, kNoticePictureWidth, kNoticePictureHeight, &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back into the DC before `picture` is destroyed at the end of the scope.
    memory.SelectObject(previous);
}

void CBrisk2_ToolTipDlg::OnMouseMove(UINT, CPoint point)
{
    // Client coordinates: a move at y 10 keeps the pop-up open, while one at y 20 hides it.
    if (point.y > kNoticeKeepOpenBelow)
        ShowWindow(SW_HIDE);
    Default();
}

void CBrisk2_ToolTipDlg::OnBnClickedClose()
{
    // Hidden, not destroyed, so the list control can move, refill and show the same pop-up again.
    ShowWindow(SW_HIDE);
}
