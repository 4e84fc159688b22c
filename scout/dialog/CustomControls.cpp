/*
 * Three owner-styled controls for the search dialog. The address field checks an external int flag
 * before every key and drops keys while that flag is zero. The edit paints into a memory bitmap,
 * grey with a white strip along its bottom; with the owner's look it draws its text itself in bold
 * Tahoma. The button lets the standard button paint first, then draws a title and a description
 * over it at fixed positions.
 */
#include "scout/dialog/CustomControls.h"

#include "win/sysmetrics.h"

namespace {

constexpr COLORREF kControlText = RGB(91, 91, 91);
constexpr COLORREF kDisabledText = RGB(210, 210, 210);
constexpr COLORREF kEditBack = RGB(222, 222, 222);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kEditFoot = 5;

// Height is in logical units. Width 0 lets GDI choose the width, and FF_SWISS names the fallback
// family if Tahoma is absent.
void MakeTahoma(CFont& font, int height, int weight, BYTE quality = DEFAULT_QUALITY)
{
    font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, quality, FF_SWISS, L"Tahoma");
}

}  // namespace

// ---------------------------------------------------------------------------
// CMyIPAddressCtrl

BEGIN_MESSAGE_MAP(CMyIPAddressCtrl, CIPAddressCtrl)
ON_WM_CTLCOLOR()
ON_WM_CHAR()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CMyIPAddressCtrl::CMyIPAddressCtrl(int* pEnabled) : m_pEnabled(pEnabled)
{
}

CMyIPAddressCtrl::~CMyIPAddressCtrl() = default;

// Returning TRUE swallows the key before it is dispatched. While the flag is 1 only the Ctrl
// combinations are swallowed; GetKeyState below zero means Ctrl is held.
BOOL CMyIPAddressCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        if (!Enabled())
            return TRUE;
        const WPARAM key = msg->wParam;
        if (GetKeyState(VK_CONTROL) < 0 && (key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z'))
            return TRUE;
    }
    return CIPAddressCtrl::PreTranslateMessage(msg);
}

// The base class's brush is kept. Only the text colours are forced: opaque white behind the text,
// and light grey digits while keys are refused.
HBRUSH CMyIPAddressCtrl::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    HBRUSH brush = CIPAddressCtrl::OnCtlColor(dc, window, ctlColor);
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(kWhite);
    if (!Enabled())
        dc->SetTextColor(kDisabledText);
    return brush;
}

// Keys that reach the window without passing PreTranslateMessage are dropped here unless the flag
// allows them.
void CMyIPAddressCtrl::OnChar(UINT, UINT, UINT)
{
    if (Enabled())
        Default();
}

void CMyIPAddressCtrl::OnKeyDown(UINT, UINT, UINT)
{
    if (Enabled())
        Default();
}

// ---------------------------------------------------------------------------
// CBrisk2_MyEdit

BEGIN_MESSAGE_MAP(CBrisk2_MyEdit, CEdit)
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CBrisk2_MyEdit::CBrisk2_MyEdit()
{
    MakeTahoma(m_fontText, 14, FW_BOLD);
    m_ownerBack.CreateSolidBrush(kEditBack);
}

CBrisk2_MyEdit::~CBrisk2_MyEdit() = default;

// Before the window exists the look is only stored, and the first paint uses it.
void CBrisk2_MyEdit::SetEnabledLook(int on)
{
    m_bEnabledLook = on;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CBrisk2_MyEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && !m_bEnabledLook)
        return TRUE;
    return CEdit::PreTranslateMessage(msg);
}

// Handles the colour message reflected back from the parent. Returning TRUE makes the brush in
// *result the edit's background.
BOOL CBrisk2_MyEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CTLCOLOREDIT)
        return CEdit::OnChildNotify(message, wParam, lParam, result);
    HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, m_bEnabledLook ? kControlText : kDisabledText);
    // The edit's background: the grey the owner's look draws on, else the
    // white of an address field.
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    if (m_bOwnerText) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, kEditBack);
        brush = m_ownerBack;
    }
    if (result)
        *result = reinterpret_cast<LRESULT>(brush);
    return TRUE;
}

// Everything is drawn into a memory bitmap and copied in one blit to avoid flicker. If the DC or
// bitmap cannot be made, nothing is drawn and the region stays validated until the next
// invalidation.
void CBrisk2_MyEdit::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap picture;
    if (!memory.CreateCompatibleDC(&paint) || !picture.CreateCompatibleBitmap(&paint, client.Width(), client.Height()))
        return;
    CBitmap* previous = memory.SelectObject(&picture);
    // A right-to-left edit's memory draws mirrored too, so that its text
    // reads the same once copied (the copy between two mirrored DCs keeps the
    // picture's orientation).
    const DWORD layout = paint.GetLayout();
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL))
        memory.SetLayout(layout);
    memory.FillSolidRect(&client, kEditBack);
    // With kEditFoot 5 and a 24-pixel-high client, rows 0 to 18 stay grey and rows 19 to 23 turn
    // white.
    memory.FillSolidRect(CRect(client.left, client.bottom - kEditFoot, client.right, client.bottom), kWhite);
    if (!m_bOwnerText) {
        // The edit's standard painting is sent the memory DC through WPARAM, so it draws over the
        // grey base.
        DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.m_hDC), 0);
    } else {
        // The bold font is set on the control only once, at its first owner-drawn paint.
        if (!m_bFontApplied) {
            SetFont(&m_fontText, TRUE);
            m_bFontApplied = 1;
        }
        GetWindowText(m_strText);
        // A nonzero password character masks the text, so "abc" with '*' is drawn as "***".
        if (const wchar_t mask = GetPasswordChar())
            m_strText = CString(mask, m_strText.GetLength());
        memory.SetBkColor(kEditBack);
        memory.SetTextColor(kControlText);
        CFont* font = memory.SelectObject(&m_fontText);
        memory.TextOut(1, 0, m_strText);
        memory.SelectObject(font);
    }
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The original bitmap is selected back so that picture is not still selected when it is
    // destroyed.
    memory.SelectObject(previous);
}

void CBrisk2_MyEdit::OnSetFocus(CWnd*)
{
    // Default runs first so the edit's own focus handling, such as the caret, happens before the
    // repaint.
    Default();
    m_bFocused = 1;
    Invalidate();
}

void CBrisk2_MyEdit::OnKillFocus(CWnd*)
{
    Default();
    m_bFocused = 0;
    Invalidate();
}

// ---------------------------------------------------------------------------
// CAdvanceButton

BEGIN_MESSAGE_MAP(CAdvanceButton, CButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAdvanceButton::CAdvanceButton()
{
    MakeTahoma(m_fontDescription, 13, FW_NORMAL, PROOF_QUALITY);
    MakeTahoma(m_fontTitle, 14, FW_BOLD, PROOF_QUALITY);
}

CAdvanceButton::~CAdvanceButton() = default;

void CAdvanceButton::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap picture;
    if (!memory.CreateCompatibleDC(&paint) || !picture.CreateCompatibleBitmap(&paint, client.Width(), client.Height()))
        return;
    CBitmap* previous = memory.SelectObject(&picture);
    // The standard button, with its frame and state, is drawn first into the memory DC, and the
    // texts go on top.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.m_hDC), 0);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(IsWindowEnabled() ? kControlText : kDisabledText);
    CFont* font = memory.SelectObject(&m_fontTitle);
    // Fixed rectangles that do not depend on the client size: the title is one line clipped with
    // an ellipsis, and the description wraps at its CR-LF.
    CRect title(20, 70, 193, 90);
    memory.DrawText(m_strTitle, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    memory.SelectObject(&m_fontDescription);
    CRect description(20, 95, 193, 135);
    memory.DrawText(m_strDescription, &description, DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
    memory.SelectObject(font);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}
