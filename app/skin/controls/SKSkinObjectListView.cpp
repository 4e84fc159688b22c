/*
 * Skins list views. The skin's or the system's window and text colours are pushed into the control
 * at creation, when the skin is active, and on every skin change. On the Windows 9x family, thumb
 * drags on the view's own scroll bars are turned into LVM_SCROLL calls. All other scrolling goes
 * to OnControlScroll.
 */
#include "app/skin/controls/SKSkinObjectListView.h"

#include "app/skin/draw/SKSystemVersion.h"
#include "win/listview.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectListView, CSKSkinObjectComCtl32Control)

BEGIN_MESSAGE_MAP(CSKSkinObjectListView, CSKSkinObjectComCtl32Control)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectListView::OnListViewCreate)
ON_MESSAGE(WM_HSCROLL, &CSKSkinObjectListView::OnListViewScroll)
ON_MESSAGE(WM_VSCROLL, &CSKSkinObjectListView::OnListViewScroll)
END_MESSAGE_MAP()

CSKSkinObjectListView::CSKSkinObjectListView()
{
    m_themeClassName = L"LISTVIEW";
    m_colorMessage = WM_CTLCOLORLISTBOX;
}

CSKSkinObjectListView::~CSKSkinObjectListView() = default;

void CSKSkinObjectListView::SetColors(BOOL fromSkin)
{
    // The text background is given the window colour too, so item text shows no box of its own.
    const COLORREF window = fromSkin ? GetColor(COLOR_WINDOW) : ::GetSysColor(COLOR_WINDOW);
    const COLORREF text = fromSkin ? GetColor(COLOR_WINDOWTEXT) : ::GetSysColor(COLOR_WINDOWTEXT);
    ::SendMessageW(m_hWnd, LVM_SETBKCOLOR, 0, LPARAM(window));
    ::SendMessageW(m_hWnd, LVM_SETTEXTBKCOLOR, 0, LPARAM(window));
    ::SendMessageW(m_hWnd, LVM_SETTEXTCOLOR, 0, LPARAM(text));
}

void CSKSkinObjectListView::OnSkinChanged(BOOL previousState, BOOL newState)
{
    // The colours are set before the base class hears of the change.
    SetColors(newState);
    CSKSkinObjectComCtl32Control::OnSkinChanged(previousState, newState);
}

LRESULT CSKSkinObjectListView::OnListViewCreate(WPARAM wParam, LPARAM lParam)
{
    // A creation refused by the frame (-1) is passed straight back, and no colours are set.
    if (OnCreateFrame(wParam, lParam) == -1)
        return -1;
    if (IsSkinActive())
        SetColors(TRUE);
    return 0;
}

// On the Windows 95/98/Me family a thumb drag on the view's own bars
// scrolls it through LVM_SCROLL: by pixels across, by rows down.
LRESULT CSKSkinObjectListView::OnListViewScroll(WPARAM wParam, LPARAM lParam)
{
    const UINT message = CurrentDescriptorMessage();
    const int code = LOWORD(wParam);
    // A nonzero lParam is a scroll bar control's handle, so only the view's own bars are handled
    // here. Only thumb codes on 9x are taken over.
    if (lParam || !SKIsWindows9x() || (code != SB_THUMBTRACK && code != SB_THUMBPOSITION))
        return OnControlScroll(wParam, lParam);
    const int position = HIWORD(wParam);
    if (message == WM_HSCROLL) {
        ::SendMessageW(m_hWnd, LVM_SCROLL, WPARAM(position - ::GetScrollPos(m_hWnd, SB_HORZ)), 0);
    } else {
        // LVM_SCROLL takes pixels vertically, so the row delta is multiplied by the vertical
        // spacing. For example, 5 rows at a spacing of 17 scroll by 85 pixels.
        const int rowHeight = HIWORD(::SendMessageW(m_hWnd, LVM_GETITEMSPACING, TRUE, 0));
        ::SendMessageW(m_hWnd, LVM_SCROLL, 0, LPARAM((position - ::GetScrollPos(m_hWnd, SB_VERT)) * rowHeight));
    }
    return 0;
}
