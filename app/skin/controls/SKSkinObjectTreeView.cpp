/*
 * Gives tree-view controls the skin's colours. At creation, background and text colours are set
 * from the skin when a skin is already active. On each skin change, background, text and line
 * colours are either taken from the skin or handed back to the control's defaults, and then the
 * base class runs its own handling. The constructor sets the theme class name and colour message
 * for the base class to use.
 */
#include "app/skin/controls/SKSkinObjectTreeView.h"

#include "win/datetime.h"
#include "win/imagelist.h"
#include "win/sysmetrics.h"
#include "win/treeview.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectTreeView, CSKSkinObjectComCtl32Control)

BEGIN_MESSAGE_MAP(CSKSkinObjectTreeView, CSKSkinObjectComCtl32Control)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectTreeView::OnTreeViewCreate)
END_MESSAGE_MAP()

CSKSkinObjectTreeView::CSKSkinObjectTreeView()
{
    m_themeClassName = L"TREEVIEW";
    m_colorMessage = WM_CTLCOLORLISTBOX;
}

CSKSkinObjectTreeView::~CSKSkinObjectTreeView() = default;

void CSKSkinObjectTreeView::OnSkinChanged(BOOL previousState, BOOL newState)
{
    // A FALSE newState restores defaults: -1 makes the tree view fall back to system colours for
    // background and text, and CLR_DEFAULT does the same for lines.
    if (newState) {
        ::SendMessageW(m_hWnd, TVM_SETBKCOLOR, 0, LPARAM(GetColor(COLOR_WINDOW)));
        ::SendMessageW(m_hWnd, TVM_SETTEXTCOLOR, 0, LPARAM(GetColor(COLOR_WINDOWTEXT)));
        ::SendMessageW(m_hWnd, TVM_SETLINECOLOR, 0, LPARAM(GetColor(COLOR_GRAYTEXT)));
    } else {
        ::SendMessageW(m_hWnd, TVM_SETBKCOLOR, 0, LPARAM(-1));
        ::SendMessageW(m_hWnd, TVM_SETTEXTCOLOR, 0, LPARAM(-1));
        ::SendMessageW(m_hWnd, TVM_SETLINECOLOR, 0, LPARAM(CLR_DEFAULT));
    }
    CSKSkinObjectComCtl32Control::OnSkinChanged(previousState, newState);
}

LRESULT CSKSkinObjectTreeView::OnTreeViewCreate(WPARAM wParam, LPARAM lParam)
{
    if (OnCreateFrame(wParam, lParam) == -1)
        return -1;
    if (IsSkinActive()) {
        ::SendMessageW(m_hWnd, TVM_SETBKCOLOR, 0, LPARAM(GetColor(COLOR_WINDOW)));
        ::SendMessageW(m_hWnd, TVM_SETTEXTCOLOR, 0, LPARAM(GetColor(COLOR_WINDOWTEXT)));
    }
    return 0;
}
