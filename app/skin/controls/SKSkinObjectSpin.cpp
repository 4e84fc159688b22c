/*
 * Skins an up-down control. The control keeps its own handling of clicks and timers, while this
 * object follows which half the pointer is over and which half is pressed, and paints both arrows
 * through the schema. SpinHitTest maps a point to zone 1 or 2, and TrackHotZone and the button
 * handlers keep m_hotZone and m_pressedZone. ZoneState turns those two fields into each arrow's
 * state when DrawSpin paints. When the control is aligned to a buddy with a client edge, DrawSpin
 * also frames the arrows in the edit class's border color.
 */
#include "app/skin/controls/SKSkinObjectSpin.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/updown.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectSpin, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectSpin, CSKSkinObjectFrame)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectSpin::OnSpinEraseBkgnd)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectSpin::OnSpinPrintClient)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectSpin::OnSpinMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectSpin::OnSpinMouseLeave)
ON_MESSAGE(WM_LBUTTONDOWN, &CSKSkinObjectSpin::OnSpinLButtonDown)
ON_MESSAGE(WM_LBUTTONUP, &CSKSkinObjectSpin::OnSpinLButtonUp)
ON_MESSAGE(WM_TIMER, &CSKSkinObjectSpin::OnSpinTimer)
END_MESSAGE_MAP()

CSKSkinObjectSpin::CSKSkinObjectSpin()
{
    m_themeClassName = L"SPIN";
}

CSKSkinObjectSpin::~CSKSkinObjectSpin() = default;

int CSKSkinObjectSpin::SpinHitTest(POINT point)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Outside the client area gives zone 0, so the (-1, -1) of a mouse leave clears the hot zone.
    if (!::PtInRect(&client, point))
        return 0;
    if (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & UDS_HORZ) {
        // With a width of 17, half is 8: x 3 gives zone 1, x 8 gives 0 and x 12 gives 2. This
        // matches the one-pixel gap DrawSpin leaves between the arrows.
        const int half = (client.right - client.left) / 2;
        return point.x < half ? 1 : point.x > half ? 2 : 0;
    }
    const int half = (client.bottom - client.top) / 2;
    // Vertically, the lower half (y greater than half) is zone 1 and the upper half is zone 2.
    return point.y > half ? 1 : point.y < half ? 2 : 0;
}

void CSKSkinObjectSpin::TrackHotZone(POINT point)
{
    const int zone = SpinHitTest(point);
    ChangeHotElement(m_hotZone, zone);
}

LRESULT CSKSkinObjectSpin::OnSpinEraseBkgnd(WPARAM, LPARAM)
{
    // Nothing is erased here, because DrawSpin fills the whole client area itself.
    return TRUE;
}

void CSKSkinObjectSpin::DrawClient(CDC* dc)
{
    DrawSpin(dc);
}

LRESULT CSKSkinObjectSpin::OnSpinPrintClient(WPARAM wParam, LPARAM lParam)
{
    // Only a request for the client area is drawn here; other requests go to the control.
    if (!(lParam & PRF_CLIENT))
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    DrawSpin(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

LRESULT CSKSkinObjectSpin::OnSpinMouseMove(WPARAM, LPARAM lParam)
{
    // The coordinates pass through short so that positions left of or above the control stay
    // negative.
    TrackHotZone(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
    return 0;
}

LRESULT CSKSkinObjectSpin::OnSpinMouseLeave(WPARAM, LPARAM)
{
    TrackHotZone(POINT{-1, -1});
    return 0;
}

LRESULT CSKSkinObjectSpin::OnSpinLButtonDown(WPARAM wParam, LPARAM lParam)
{
    // The control handles the press first. A press on the middle line (zone 0) leaves
    // m_pressedZone as it was.
    const LRESULT result = PassOn(WM_LBUTTONDOWN, wParam, lParam);
    if (const int zone = SpinHitTest(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))})) {
        m_pressedZone = zone;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return result;
}

LRESULT CSKSkinObjectSpin::OnSpinLButtonUp(WPARAM wParam, LPARAM lParam)
{
    if (m_pressedZone) {
        // The pressed look is cleared and repainted before the control sees the release.
        m_pressedZone = 0;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return PassOn(WM_LBUTTONUP, wParam, lParam);
}

LRESULT CSKSkinObjectSpin::OnSpinTimer(WPARAM wParam, LPARAM lParam)
{
    return PassOn(WM_TIMER, wParam, lParam);
}

BOOL CSKSkinObjectSpin::IsSpinEnabled()
{
    int low = 0;
    int high = 0;
    ::SendMessageW(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    // An empty range (low equal to high) or a disabled control draws both arrows disabled.
    if (low == high || !::IsWindowEnabled(m_hWnd))
        return FALSE;
    HWND buddy = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, UDM_GETBUDDY, 0, 0));
    // Without a buddy, only the control's own state counts. With a buddy, a disabled buddy
    // disables the arrows too.
    return !buddy || ::IsWindowEnabled(buddy);
}

int CSKSkinObjectSpin::ZoneState(int zone, BOOL enabled) const
{
    const int other = zone == 1 ? 2 : 1;
    // Disabled overrides everything with state 4. A pressed zone draws 3 while the pointer is
    // still on it and 2 once the pointer has left. A hot zone draws 2 unless the other zone is
    // pressed, in which case it stays at 1. Example: pressed 1 and hot 2 give zone 1 state 2 and
    // zone 2 state 1.
    if (!enabled)
        return 4;
    if (m_pressedZone == zone)
        return m_hotZone == zone ? 3 : 2;
    if (m_hotZone == zone)
        return m_pressedZone == other ? 1 : 2;
    return 1;
}

void CSKSkinObjectSpin::DrawSpin(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    CSKBufferDC buffer(dc->GetSafeHdc(), c);
    HDC hdc = buffer.GetSafeHdc();
    CSKSkinManagerMetrics* metrics = GetMetrics();
    // Colors come from the skin's metrics when there are any, else from the system.
    auto brushOf = [&](int index) { return metrics ? metrics->GetBrush(index) : ::GetSysColorBrush(index); };
    ::FillRect(hdc, &c, brushOf(COLOR_BTNFACE));
    const BOOL enabled = IsSpinEnabled();
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    RECT a = c;
    HWND buddy = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, UDM_GETBUDDY, 0, 0));
    // A buddy with a client edge turns the background to the window color.
    if (buddy && (DWORD(::GetWindowLongW(buddy, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE)) {
        ::FillRect(hdc, &c, brushOf(COLOR_WINDOW));
        if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
            // The edit's border carried on around the arrows, open towards it.
            CSKSkinManagerClass* edit = m_manager ? m_manager->LookupSkinClass(this, L"EDIT") : nullptr;
            const COLORREF border = edit ? edit->GetThemeColor(0, 0, kSKPropBorderColor, GetColor(COLOR_BTNSHADOW))
                                         : GetColor(COLOR_BTNSHADOW);
            HBRUSH line = ::CreateSolidBrush(border);
            ::FrameRect(hdc, &c, line);
            ::DeleteObject(line);
            // The column facing the buddy (the left one when aligned right) is refilled in the
            // window color, except its end pixels, so the frame opens towards the edit. The arrows
            // then give up one pixel on the three framed sides only.
            const BOOL right = (style & UDS_ALIGNRIGHT) != 0;
            const RECT open = right ? RECT{c.left, c.top + 1, c.left + 1, c.bottom - 1}
                                    : RECT{c.right - 1, c.top + 1, c.right, c.bottom - 1};
            ::FillRect(hdc, &open, brushOf(COLOR_WINDOW));
            if (right)
                a.right -= 1;
            else
                a.left += 1;
            a.top += 1;
            a.bottom -= 1;
        }
    }
    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    // Without a schema or a class, only the background above is drawn.
    if (!schema || !skinClass)
        return;
    if (style & UDS_HORZ) {
        // The second arrow mirrors the first about the centre. For a.left 0 and a.right 17, m is
        // 8, so the left (zone 1) arrow spans 0 to 8 and the right one 9 to 17, leaving column 8
        // as background. With a width of 16 the arrows meet at 8.
        const int m = (a.left + a.right) / 2;
        const RECT down{a.left, a.top, m, a.bottom};
        const RECT up{a.left + a.right - m, a.top, a.right, a.bottom};
        schema->PaintBackground(hdc, skinClass, kPartDownHorz, ZoneState(1, enabled), &down);
        schema->PaintBackground(hdc, skinClass, kPartUpHorz, ZoneState(2, enabled), &up);
    } else {
        // Vertically, the top arrow is zone 2 and the bottom arrow is zone 1, split in the same
        // mirrored way.
        const int m = (a.top + a.bottom) / 2;
        const RECT up{a.left, a.top, a.right, m};
        const RECT down{a.left, a.top + a.bottom - m, a.right, a.bottom};
        schema->PaintBackground(hdc, skinClass, kPartUp, ZoneState(2, enabled), &up);
        schema->PaintBackground(hdc, skinClass, kPartDown, ZoneState(1, enabled), &down);
    }
}
