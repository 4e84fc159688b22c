/*
 * Skins a scroll-bar control by painting it through the schema from the m_bar record and leaving
 * clicks to the frame's tracking loop. PaintControl is the one painter: WM_PAINT via DrawClient,
 * WM_PRINTCLIENT, and the SBM_SETSCROLLINFO and SBM_SETPOS handlers all reach it. Before drawing,
 * it rebuilds the record's flags from the window style and refreshes the record's geometry unless
 * a thumb drag is in progress. Size-box and size-grip styles take a separate path with no hover
 * and no tracking. During a thumb drag, SBM_GETSCROLLINFO reports the tracking's position instead
 * of the control's.
 */
#include "app/skin/controls/SKSkinObjectScrollBar.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectScrollBar, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectScrollBar, CSKSkinObjectFrame)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectScrollBar::OnCreateBar)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectScrollBar::OnPrintClientBar)
ON_MESSAGE(WM_ENABLE, &CSKSkinObjectScrollBar::OnEnableBar)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectScrollBar::OnMouseMoveBar)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectScrollBar::OnMouseLeaveBar)
ON_MESSAGE(WM_LBUTTONDOWN, &CSKSkinObjectScrollBar::OnButtonDownBar)
ON_MESSAGE(WM_LBUTTONDBLCLK, &CSKSkinObjectScrollBar::OnButtonDownBar)
ON_MESSAGE(SBM_SETSCROLLINFO, &CSKSkinObjectScrollBar::OnSetScrollInfoBar)
ON_MESSAGE(SBM_SETPOS, &CSKSkinObjectScrollBar::OnSetPosBar)
ON_MESSAGE(SBM_GETSCROLLINFO, &CSKSkinObjectScrollBar::OnGetScrollInfoBar)
ON_MESSAGE(WM_SETFOCUS, &CSKSkinObjectScrollBar::OnSetFocusBar)
END_MESSAGE_MAP()

CSKSkinObjectScrollBar::CSKSkinObjectScrollBar()
{
    // The record describes the control's own bar (SB_CTL), not a window's non-client bar.
    m_themeClassName = L"SCROLLBAR";
    m_bar.barKind = SB_CTL;
    m_bar.visible = 1;
}

CSKSkinObjectScrollBar::~CSKSkinObjectScrollBar() = default;

BOOL CSKSkinObjectScrollBar::IsSizeBox() const
{
    return (::GetWindowLongW(m_hWnd, GWL_STYLE) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
}

void CSKSkinObjectScrollBar::SetUpRecord()
{
    m_bar.vertical = (::GetWindowLongW(m_hWnd, GWL_STYLE) & SBS_VERT) ? 1 : 0;
    m_bar.barKind = SB_CTL;
    m_bar.visible = 1;
}

void CSKSkinObjectScrollBar::PaintControl(HDC dc)
{
    CSKSkinManagerSchema* schema = GetSchema();
    if (!schema || !dc)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    CSKBufferDC buffer(dc, client);
    // Size boxes have no arrows or thumb. They get only the parent's static-control background,
    // plus the skin class's part 10 in state 1 when the style asks for a grip.
    if (IsSizeBox()) {
        FillBackground(&buffer, &client, WM_CTLCOLORSTATIC);
        if ((::GetWindowLongW(m_hWnd, GWL_STYLE) & SBS_SIZEGRIP) && m_manager)
            schema->PaintBackground(buffer.GetSafeHdc(), m_manager->LookupSkinClass(this, L"SCROLLBAR"), 10, 1,
                                    &client);
        return;
    }
    // The flags are set again on every paint, so a change of the SBS_VERT style shows at once.
    SetUpRecord();
    // While the thumb is being dragged the geometry is not refreshed, so the record keeps whatever
    // the tracking loop left in it.
    if (!(m_tracking && m_tracking->thumbTracking))
        RefreshBarGeometry(&m_bar);
    schema->PaintScrollBar(buffer.GetSafeHdc(), GetDrawState(), &m_bar);
}

LRESULT CSKSkinObjectScrollBar::OnCreateBar(WPARAM wParam, LPARAM lParam)
{
    if (OnCreateFrame(wParam, lParam) == -1)
        return -1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

void CSKSkinObjectScrollBar::DrawClient(CDC* dc)
{
    PaintControl(dc->GetSafeHdc());
}

LRESULT CSKSkinObjectScrollBar::OnPrintClientBar(WPARAM wParam, LPARAM)
{
    PaintControl(reinterpret_cast<HDC>(wParam));
    return 1;
}

LRESULT CSKSkinObjectScrollBar::OnEnableBar(WPARAM wParam, LPARAM lParam)
{
    // Passed on first, so the control's enabled state has already changed when the whole bar is
    // invalidated for a repaint.
    const LRESULT result = PassOn(WM_ENABLE, wParam, lParam);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

void CSKSkinObjectScrollBar::TrackHover(POINT point)
{
    const int hit = HitTestBar(&m_bar, point);
    ChangeHotElement(m_bar.highlight, hit);
}

LRESULT CSKSkinObjectScrollBar::OnMouseMoveBar(WPARAM, LPARAM lParam)
{
    if (IsSizeBox())
        return 0;
    TrackHover(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
}

LRESULT CSKSkinObjectScrollBar::OnMouseLeaveBar(WPARAM, LPARAM)
{
    // (-1, -1) lies outside the client area, so leaving clears the hot element.
    if (!IsSizeBox())
        TrackHover(POINT{-1, -1});
    return 0;
}

LRESULT CSKSkinObjectScrollBar::OnButtonDownBar(WPARAM wParam, LPARAM lParam)
{
    // Size boxes keep the control's default handling. The message passed on is
    // CurrentDescriptorMessage's value when nonzero, else WM_LBUTTONDOWN.
    if (IsSizeBox())
        return PassOn(CurrentDescriptorMessage() ? CurrentDescriptorMessage() : UINT(WM_LBUTTONDOWN), wParam, lParam);
    SetUpRecord();
    RefreshBarGeometry(&m_bar);
    // The object stays referenced for the whole length of the tracking loop.
    InternalAddRef();
    RunBarTracking(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &m_bar,
                   (wParam & MK_SHIFT) || ::GetKeyState(VK_SHIFT) < 0);
    InternalRelease();
    return 0;
}

LRESULT CSKSkinObjectScrollBar::OnSetScrollInfoBar(WPARAM wParam, LPARAM lParam)
{
    // The redraw flag is passed on as FALSE so the control does not paint its own bar. The skinned
    // paint below replaces that paint when the caller asked for a redraw and the window is
    // visible.
    const LRESULT result = PassOn(SBM_SETSCROLLINFO, FALSE, lParam);
    if (wParam && ::IsWindowVisible(m_hWnd)) {
        HDC dc = ::GetDC(m_hWnd);
        PaintControl(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return result;
}

LRESULT CSKSkinObjectScrollBar::OnSetPosBar(WPARAM wParam, LPARAM lParam)
{
    // As for SBM_SETSCROLLINFO, but here the redraw flag is in lParam.
    const LRESULT result = PassOn(SBM_SETPOS, wParam, FALSE);
    if (lParam && ::IsWindowVisible(m_hWnd)) {
        HDC dc = ::GetDC(m_hWnd);
        PaintControl(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return result;
}

LRESULT CSKSkinObjectScrollBar::OnGetScrollInfoBar(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(SBM_GETSCROLLINFO, wParam, lParam);
    auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
    // During a thumb drag run by the frame's loop, the tracking's trackPosNew replaces the track
    // position the control returned.
    if (info && (info->fMask & SIF_TRACKPOS) && m_tracking && m_tracking->thumbTracking)
        info->nTrackPos = m_tracking->trackPosNew;
    return result;
}

LRESULT CSKSkinObjectScrollBar::OnSetFocusBar(WPARAM, LPARAM)
{
    // Focus is swallowed: the message is never passed on to the control.
    return 0;
}
