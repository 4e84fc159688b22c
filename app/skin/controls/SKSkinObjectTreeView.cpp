#include "app/skin/controls/SKSkinObjectTreeView.h"

#include "win/datetime.h"
#include "win/imagelist.h"
#include "win/sysmetrics.h"
#include "win/treeview.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectTreeView, CSKSkinObjectComCtl32Control)
IMPLEMENT_DYNCREATE(CSKSkinObjectStatusBar, CSKSkinObjectFrame)
IMPLEMENT_DYNCREATE(CSKSkinObjectMonthCal, CSKSkinObjectFrame)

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

BEGIN_MESSAGE_MAP(CSKSkinObjectStatusBar, CSKSkinObjectFrame)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectStatusBar::OnStatusBarCreate)
END_MESSAGE_MAP()

// "STATUSBAR" is no class of the skin's tables, so its client edge is the
// classic sunken one.
CSKSkinObjectStatusBar::CSKSkinObjectStatusBar()
{
    m_themeClassName = L"STATUSBAR";
}

CSKSkinObjectStatusBar::~CSKSkinObjectStatusBar() = default;

void CSKSkinObjectStatusBar::RefreshSkinMetrics()
{
    CSKSkinObjectFrame::RefreshSkinMetrics();
    ::PostMessageW(m_hWnd, WM_WININICHANGE, 0, 0);
}

LRESULT CSKSkinObjectStatusBar::OnStatusBarCreate(WPARAM wParam, LPARAM lParam)
{
    if (PassOn(WM_CREATE, wParam, lParam) == -1)
        return -1;
    ::SendMessageW(m_hWnd, WM_WININICHANGE, 0, 0);
    return 0;
}

CSKSkinObjectMonthCal::CSKSkinObjectMonthCal() = default;

CSKSkinObjectMonthCal::~CSKSkinObjectMonthCal() = default;

void CSKSkinObjectMonthCal::RefreshSkinMetrics()
{
    CSKSkinObjectFrame::RefreshSkinMetrics();
    const struct {
        int index;
        int color;
    } colors[] = {{MCSC_BACKGROUND, COLOR_WINDOW},     {MCSC_MONTHBK, COLOR_WINDOW},
                  {MCSC_TEXT, COLOR_WINDOWTEXT},       {MCSC_TITLEBK, COLOR_ACTIVECAPTION},
                  {MCSC_TITLETEXT, COLOR_CAPTIONTEXT}, {MCSC_TRAILINGTEXT, COLOR_GRAYTEXT}};
    for (const auto& entry : colors)
        ::SendMessageW(m_hWnd, MCM_SETCOLOR, WPARAM(entry.index), LPARAM(GetColor(entry.color)));
}
