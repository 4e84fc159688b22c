// CWnd's wrappers: styles, texts and icons, the window tree, dialog items,
// showing, focus and activation, placing, painting, timers and scroll bars,
// each over the window call of the same name.
#include "win/classlib/wnd.h"
#include "win/sysmetrics.h"

// Maps CWnd calls onto the Win32 window API for the handle in m_hWnd, which most members read and
// none reassigns. Most members pass their arguments straight through: pointer arguments become
// handles, usually with a null pointer passed on as a null handle, and returned handles are
// wrapped again through FromHandle, CFont::FromHandle or CDC::FromHandle. A few members do more.
// Style changes share one helper that can also refresh the frame, dialog-item text and integers go
// through CString, and centering and child hit-testing compute positions themselves. Calls that
// must be paired, such as GetDC with ReleaseDC or BeginPaint with EndPaint, are left for the
// caller to pair.
DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
}

namespace {

// Clears the bits in remove, then sets the bits in add, so a bit named in both ends up set. For
// example, style 0x00CF0000 with remove 0x00C00000 and add 0 becomes 0x000F0000. It returns FALSE
// and writes nothing when the result equals the current value. Non-zero flags trigger a
// SetWindowPos that keeps size, position, z-order and activation, so flags such as
// SWP_FRAMECHANGED can make the new bits take effect.
BOOL Modify(HWND window, int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongW(window, index));
    DWORD wanted = (style & ~remove) | add;
    if (style == wanted)
        return FALSE;
    ::SetWindowLongW(window, index, static_cast<LONG>(wanted));
    if (flags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

}  // namespace

// These overloads differ only in the handle: the static-style ones take any window, and the others
// use m_hWnd.
BOOL CWnd::ModifyStyle(HWND window, DWORD remove, DWORD add, UINT flags)
{
    return Modify(window, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(HWND window, DWORD remove, DWORD add, UINT flags)
{
    return Modify(window, GWL_EXSTYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return Modify(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return Modify(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

int CWnd::GetDlgCtrlID() const
{
    // The ID is stored pointer-sized and truncated to int here.
    return static_cast<int>(::GetWindowLongPtrW(m_hWnd, GWLP_ID));
}

int CWnd::SetDlgCtrlID(int id)
{
    // Returns the previous ID.
    return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id));
}

void CWnd::SetWindowText(LPCWSTR text)
{
    ::SetWindowTextW(m_hWnd, text);
}

int CWnd::GetWindowText(LPWSTR text, int count) const
{
    return ::GetWindowTextW(m_hWnd, text, count);
}

void CWnd::GetWindowText(CString& text) const
{
    // The length plus one leaves room for the terminator. ReleaseBuffer then measures up to that
    // terminator, so text shorter than the reported length still gives the right CString length.
    int length = ::GetWindowTextLengthW(m_hWnd);
    wchar_t* buffer = text.GetBuffer(length + 1);
    ::GetWindowTextW(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // A null font sends a null handle, so the control falls back to its default font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    // Returns the icon that was set before for that size, or null if there was none.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL));
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::SetParent(CWnd* newParent)
{
    return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetWindow(UINT command) const
{
    return FromHandle(::GetWindow(m_hWnd, command));
}

CWnd* CWnd::GetNextWindow(UINT command) const
{
    return FromHandle(::GetWindow(m_hWnd, command));
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

BOOL CWnd::IsChild(const CWnd* window) const
{
    // A null pointer gives FALSE without calling Win32. ::IsChild matches descendants at any
    // depth, not just direct children.
    return window && ::IsChild(m_hWnd, window->m_hWnd);
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    // The point is in this window's client coordinates. It is moved to screen coordinates because
    // GetWindowRect reports child rectangles in screen coordinates.
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // Walks the direct children from the top of the z-order down and returns the first whose
    // window rectangle holds the point. PtInRect leaves out the right and bottom edges.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rect;
        ::GetWindowRect(child, &rect);
        if (::PtInRect(&rect, screen))
            return FromHandle(child);
    }
    // When no child matches, this window itself is returned.
    return const_cast<CWnd*>(this);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(::GetDlgItem(m_hWnd, id), message, wParam, lParam);
}

void CWnd::SetDlgItemText(int id, LPCWSTR text)
{
    ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text);
}

int CWnd::GetDlgItemText(int id, LPWSTR text, int count) const
{
    return ::GetWindowTextW(::GetDlgItem(m_hWnd, id), text, count);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Cleared first so that a missing item gives an empty string and a length of 0.
    text.Empty();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    CString text;
    // With isSigned set, the UINT is printed through %d, so 0xFFFFFFFF shows as -1.
    text.Format(isSigned ? L"%d" : L"%u", value);
    SetDlgItemText(id, text);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    CString text;
    GetDlgItemText(id, text);
    // Surrounding whitespace is dropped. Anything else that is not a digit, apart from a leading
    // minus in signed mode, makes the parse fail.
    text.Trim();
    const wchar_t* digits = text;
    bool negative = isSigned && *digits == L'-';
    if (negative)
        ++digits;
    long long value = 0;
    bool any = false;
    // The loop stops taking digits once the value passes 0xFFFFFFFF, so the long long cannot
    // overflow. The leftover digit then fails the end-of-string test.
    for (; *digits >= L'0' && *digits <= L'9' && value <= 0xFFFFFFFFLL; ++digits, any = true)
        value = value * 10 + (*digits - L'0');
    // Success needs at least one digit, the whole string used, and the value within range. In
    // signed mode the limit is one higher for negatives: "-2147483648" passes and returns
    // 0x80000000, while "2147483648" fails. Empty text or "12a" also fails.
    bool ok = any && *digits == L'\0' && value <= (isSigned ? 0x7FFFFFFFLL + (negative ? 1 : 0) : 0xFFFFFFFFLL);
    if (translated)
        *translated = ok;
    if (!ok)
        return 0;
    return static_cast<UINT>(negative ? -value : value);
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    SendDlgItemMessage(id, BM_SETCHECK, check);
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK));
}

void CWnd::CheckRadioButton(int first, int last, int check)
{
    // The range is inclusive. Every ID in it is unchecked except check, so a check outside the
    // range unchecks them all.
    for (int id = first; id <= last; ++id)
        SendDlgItemMessage(id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id) {
        // Any non-zero state counts, including BST_INDETERMINATE, and the lowest such ID wins.
        if (IsDlgButtonChecked(id))
            return id;
    }
    // Returns 0 when no button in the range is checked.
    return 0;
}

BOOL CWnd::ShowWindow(int command)
{
    return ::ShowWindow(m_hWnd, command);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

void CWnd::BringWindowToTop()
{
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::GetClientRect(LPRECT rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::ClientToScreen(LPPOINT point) const
{
    ::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ScreenToClient(LPPOINT point) const
{
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, width, height, flags);
}

void CWnd::CenterWindow(CWnd* alternate)
{
    // Centers over alternate, or else over the parent. With neither, it uses the full primary
    // screen.
    HWND center = alternate ? alternate->m_hWnd : ::GetParent(m_hWnd);
    RECT area;
    if (center) {
        ::GetWindowRect(center, &area);
    } else {
        area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT own;
    ::GetWindowRect(m_hWnd, &own);
    // For a 400-wide window over an area from 0 to 1920, x is (0+1920-400)/2 = 760. Integer
    // division rounds toward zero.
    POINT at{(area.left + area.right - (own.right - own.left)) / 2,
             (area.top + area.bottom - (own.bottom - own.top)) / 2};
    // SetWindowPos takes parent-client coordinates for child windows, so the screen position is
    // converted only when WS_CHILD is set.
    if (GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &at);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw)
{
    return ::SetWindowRgn(m_hWnd, region, redraw);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::ValidateRect(LPCRECT rect)
{
    ::ValidateRect(m_hWnd, rect);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}

void CWnd::SetRedraw(BOOL redraw)
{
    // Sending FALSE stops repainting until TRUE is sent again. The caller usually invalidates
    // afterwards so the changes show.
    SendMessage(WM_SETREDRAW, redraw);
}

CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc)
{
    // A null dc returns 0 without releasing anything.
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT paint)
{
    // The same PAINTSTRUCT must later be passed to EndPaint.
    return CDC::FromHandle(::BeginPaint(m_hWnd, paint));
}

void CWnd::EndPaint(LPPAINTSTRUCT paint)
{
    ::EndPaint(m_hWnd, paint);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    // Reusing an id that is already active on this window replaces that timer. The result is zero
    // on failure.
    return ::SetTimer(m_hWnd, id, elapse, procedure);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

int CWnd::GetScrollPos(int bar) const
{
    return ::GetScrollPos(m_hWnd, bar);
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    // cbSize is filled in here. The caller still chooses the fields to set through fMask.
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    // ::SetScrollInfo returns the new position rather than success, and that value is not passed
    // on.
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    info->cbSize = sizeof(SCROLLINFO);
    // Overwrites any fMask the caller set, so only the fields in mask are filled.
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show);
}
