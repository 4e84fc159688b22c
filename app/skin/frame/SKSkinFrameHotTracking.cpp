// A skinned frame's hot tracking: the caption button or scroll-bar part under
// the cursor shown hot until the cursor leaves it, and the timers every
// frame shares.
#include "app/skin/frame/SKSkinObjectFrame.h"

#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/codepage.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/message.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

// The system says when the cursor leaves the non-client area
// (WM_NCMOUSELEAVE, TrackMouseLeave), so a hot element goes out at once;
// the 50 ms timer stays as the safety net.
BOOL CSKSkinObjectFrame::TrackHotElement(int x, int y)
{
    // The point (-1, -1) means the cursor has left the frame: no conversion is done, no button can
    // be hot, and every bar part below resolves to 0.
    CCaptionButton* button = nullptr;
    POINT point{x, y};
    if (x != -1 || y != -1) {
        ScreenToFrame(&point);
        button = ButtonFromPoint(point.x, point.y);
    }
    if (button != m_hotButton) {
        // The shared hot timer is stopped only when hotness goes from a button to nothing; moving
        // from one button to another leaves it running.
        if (m_hotButton && !button)
            ::KillTimer(m_hWnd, kSKFrameHotTimer);
        m_hotButton = button;
        RedrawFrame();
        if (button) {
            ::SetTimer(m_hWnd, kSKFrameHotTimer, 50, &CSKSkinObjectFrame::FrameTimerProc);
            // A hot button ends the call, so bar highlights are not looked at while a caption
            // button is hot.
            TrackMouseLeave(TRUE);
            return TRUE;
        }
    }
    // While a bar's tracking loop runs, it owns the bar highlights, so they are not changed here.
    if (m_tracking)
        return TRUE;
    BOOL answer = FALSE;
    SkinScrollBarInfo* bars[] = {&m_horzBar, &m_vertBar};
    for (SkinScrollBarInfo* bar : bars) {
        const int part = (x == -1 && y == -1) ? 0 : HitTestBar(bar, point);
        if (part != bar->highlight && bar->visible) {
            // The horizontal bar is tested first; once it has set answer, the vertical bar losing
            // its highlight does not stop the timer the horizontal bar still needs.
            if (bar->highlight && !part && !answer)
                ::KillTimer(m_hWnd, kSKFrameHotTimer);
            bar->highlight = part;
            RepaintBar(bar);
        }
        if (part) {
            ::SetTimer(m_hWnd, kSKFrameHotTimer, 50, &CSKSkinObjectFrame::FrameTimerProc);
            answer = TRUE;
        }
    }
    if (answer)
        TrackMouseLeave(TRUE);
    return answer;
}

// Runs for every frame's hot and recalc timers; the object found through the window is held for
// the call and released at the end.
void CALLBACK CSKSkinObjectFrame::FrameTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    CSKSkinObjectFrame* frame = SKAcquireFrameObject(window);
    // A window that no longer has a frame object gets its timer stopped, so the callback does not
    // keep firing for it.
    if (!frame) {
        ::KillTimer(window, id);
        return;
    }
    if (id == kSKFrameHotTimer) {
        // While any window holds the capture, such as a bar or button loop, hotness is left as it
        // is.
        if (!::GetCapture()) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            const int hit = frame->HitTestFrame(cursor.x, cursor.y);
            const RECT rect = SKFrameWindowRect(window);
            // The cursor is over no hot element when the frame hit test gives 0, the client area
            // or one of the size-grip corner codes, or the cursor is outside the window rectangle;
            // hotness is then cleared and the timer stops.
            if (hit == 0 || hit == HTCLIENT || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT ||
                !::PtInRect(&rect, cursor)) {
                frame->TrackHotElement(-1, -1);
                ::KillTimer(window, id);
            }
        }
    } else if (id == kSKFrameRecalcTimer) {
        frame->RecalcClientArea();
        ::KillTimer(window, id);
    }
    frame->InternalRelease();
}

// The recalc timer can also arrive as a WM_TIMER message; it is handled once and stopped, and
// every other timer id goes to the default procedure.
LRESULT CSKSkinObjectFrame::OnFrameTimer(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kSKFrameRecalcTimer) {
        RecalcClientArea();
        ::KillTimer(m_hWnd, kSKFrameRecalcTimer);
        return 0;
    }
    return PassOn(WM_TIMER, wParam, lParam);
}
