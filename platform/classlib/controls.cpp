// The standard controls' objects.
#include "win/classlib/controls.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_STATICW, text, style, rect, parent, id);
}

BOOL CButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_BUTTONW, text, style, rect, parent, id);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Only WM_DRAWITEM is handled here, by DrawItem with a result of TRUE; every other message
    // goes to CWnd.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled)
{
    // Each of the four bitmaps is released first, and an id of 0 leaves it empty; success depends
    // only on the normal bitmap.
    CBitmap* bitmaps[] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
    const UINT ids[] = {normal, selected, focus, disabled};
    for (int i = 0; i < 4; ++i) {
        bitmaps[i]->DeleteObject();
        if (ids[i])
            bitmaps[i]->LoadBitmap(ids[i]);
    }
    return m_bitmap.GetSafeHandle() != nullptr;
}

void CBitmapButton::SizeToContent()
{
    BITMAP info{};
    // Without a normal bitmap the window keeps its size; otherwise only its width and height
    // change.
    if (!m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&info))
        return;
    SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CBitmap* bitmap = &m_bitmap;
    // Priority is selected, focus, then disabled, each used only if its bitmap is loaded, else the
    // normal one: a selected, focused button with no selected bitmap draws the focus bitmap.
    if ((item->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle())
        bitmap = &m_bitmapSel;
    else if ((item->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle())
        bitmap = &m_bitmapFocus;
    else if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle())
        bitmap = &m_bitmapDisabled;
    if (!bitmap->GetSafeHandle())
        return;
    HDC memory = ::CreateCompatibleDC(item->hDC);
    if (!memory)
        return;
    // The bitmap is drawn unstretched at its own size from the item's top-left corner; the memory
    // DC gets back its previous object before it is deleted.
    HGDIOBJ previous = ::SelectObject(memory, bitmap->GetSafeHandle());
    BITMAP info{};
    bitmap->GetBitmap(&info);
    ::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_EDITW, nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const
{
    DWORD from = 0, to = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    start = static_cast<int>(from);
    end = static_cast<int>(to);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    // The caret is scrolled into view only when noScroll is FALSE.
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

CPoint CEdit::PosFromChar(UINT index) const
{
    return CPoint(SendMessage(EM_POSFROMCHAR, index));
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_SCROLLBARW, nullptr, style, rect, parent, id);
}

void CScrollBar::GetScrollRange(int* min, int* max) const
{
    SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(min), reinterpret_cast<LPARAM>(max));
}

void CScrollBar::SetScrollRange(int min, int max, BOOL redraw)
{
    SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min), max);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    // cbSize is filled in for the caller. ::SetScrollInfo returns a position, not success, so TRUE
    // is returned.
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

int CScrollBar::GetScrollLimit()
{
    // The highest position a thumb can reach; 0 if the information cannot be read. Range 0..100
    // with page 10 gives 91, with page 0 gives 100, and never less than nMin.
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!::GetScrollInfo(m_hWnd, SB_CTL, &info))
        return 0;
    // In 64 bits: the page may be as large as a range that takes in every int.
    const long long last =
        static_cast<long long>(info.nMax) - (info.nPage ? static_cast<long long>(info.nPage) - 1 : 0);
    return static_cast<int>(std::max<long long>(last, info.nMin));
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id);
}

void CProgressCtrl::GetRange(int& low, int& high) const
{
    PBRANGE range{};
    // wParam TRUE asks for the low limit as the return value; the PBRANGE receives both limits.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    low = range.iLow;
    high = range.iHigh;
}
