/*
 * Skins a status bar by leaving its painting to the control and making it pick up new metrics.
 * WM_WININICHANGE is sent once, right after creation succeeds, and posted each time the skin's
 * metrics are refreshed.
 */
#include "app/skin/controls/SKSkinObjectStatusBar.h"

#include "win/datetime.h"
#include "win/imagelist.h"
#include "win/sysmetrics.h"
#include "win/treeview.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectStatusBar, CSKSkinObjectFrame)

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
