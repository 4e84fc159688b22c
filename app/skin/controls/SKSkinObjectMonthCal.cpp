/*
 * Month calendars paint themselves. Whenever the skin's metrics are refreshed, the base refresh
 * runs first and then six MCM_SETCOLOR calls hand over the skin's colours.
 */
#include "app/skin/controls/SKSkinObjectMonthCal.h"

#include "win/datetime.h"
#include "win/imagelist.h"
#include "win/sysmetrics.h"
#include "win/treeview.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectMonthCal, CSKSkinObjectFrame)

CSKSkinObjectMonthCal::CSKSkinObjectMonthCal() = default;

CSKSkinObjectMonthCal::~CSKSkinObjectMonthCal() = default;

void CSKSkinObjectMonthCal::RefreshSkinMetrics()
{
    CSKSkinObjectFrame::RefreshSkinMetrics();
    // Each entry pairs a calendar colour slot with the system colour index whose skinned value
    // fills it. The title background, for example, takes the skin's active caption colour.
    const struct {
        int index;
        int color;
    } colors[] = {{MCSC_BACKGROUND, COLOR_WINDOW},     {MCSC_MONTHBK, COLOR_WINDOW},
                  {MCSC_TEXT, COLOR_WINDOWTEXT},       {MCSC_TITLEBK, COLOR_ACTIVECAPTION},
                  {MCSC_TITLETEXT, COLOR_CAPTIONTEXT}, {MCSC_TRAILINGTEXT, COLOR_GRAYTEXT}};
    for (const auto& entry : colors)
        ::SendMessageW(m_hWnd, MCM_SETCOLOR, WPARAM(entry.index), LPARAM(GetColor(entry.color)));
}
