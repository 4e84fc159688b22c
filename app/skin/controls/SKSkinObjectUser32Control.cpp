/*
 * Keeps skinned scroll bars in step with controls that paint themselves. Scroll, key, wheel,
 * position and erase messages run the control's own handling first. UpdateScrollBars then compares
 * each visible bar's range and position with the last values seen, and repaints only a bar that
 * changed. The base rule skips this when there is no manager or when the common controls are
 * version 6.0 or later. The common-controls subclass does it only on the Windows 9x family, and
 * list boxes only set their theme class and colour message.
 */
#include "app/skin/controls/SKSkinObjectUser32Control.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/region.h"
#include "win/scrollbar.h"
#include "win/window.h"
#include "win/winmsg.h"

IMPLEMENT_DYNCREATE(CSKSkinObjectUser32Control, CSKSkinObjectFrame)
IMPLEMENT_DYNCREATE(CSKSkinObjectComCtl32Control, CSKSkinObjectUser32Control)
IMPLEMENT_DYNCREATE(CSKSkinObjectListBox, CSKSkinObjectUser32Control)

BEGIN_MESSAGE_MAP(CSKSkinObjectUser32Control, CSKSkinObjectFrame)
ON_MESSAGE(WM_VSCROLL, &CSKSkinObjectUser32Control::OnControlScroll)
ON_MESSAGE(WM_HSCROLL, &CSKSkinObjectUser32Control::OnControlScroll)
ON_MESSAGE(WM_WINDOWPOSCHANGED, &CSKSkinObjectUser32Control::OnControlWindowPosChanged)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectUser32Control::OnControlEraseBkgnd)
ON_MESSAGE(WM_KEYDOWN, &CSKSkinObjectUser32Control::OnControlKey)
ON_MESSAGE(WM_CHAR, &CSKSkinObjectUser32Control::OnControlKey)
ON_MESSAGE(WM_MOUSEWHEEL, &CSKSkinObjectUser32Control::OnControlMouseWheel)
END_MESSAGE_MAP()

CSKSkinObjectUser32Control::CSKSkinObjectUser32Control() = default;

CSKSkinObjectUser32Control::~CSKSkinObjectUser32Control() = default;

LRESULT CSKSkinObjectUser32Control::OnControlScroll(WPARAM wParam, LPARAM lParam)
{
    // The control processes the message first, so the bars read afterwards already show what it
    // changed.
    const LRESULT result = PassOn(CurrentDescriptorMessage(), wParam, lParam);
    UpdateScrollBars();
    return result;
}

LRESULT CSKSkinObjectUser32Control::OnControlWindowPosChanged(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = OnWindowPosChanged(wParam, lParam);
    UpdateScrollBars();
    return result;
}

LRESULT CSKSkinObjectUser32Control::OnControlEraseBkgnd(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = OnEraseBkgnd(wParam, lParam);
    UpdateScrollBars();
    return result;
}

LRESULT CSKSkinObjectUser32Control::OnControlKey(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(CurrentDescriptorMessage(), wParam, lParam);
    UpdateScrollBars();
    return result;
}

// The wheel scrolls inside the control's procedure: the bars are compared
// after it, so that the change it made shows at once.
LRESULT CSKSkinObjectUser32Control::OnControlMouseWheel(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_MOUSEWHEEL, wParam, lParam);
    UpdateScrollBars();
    return result;
}

void CSKSkinObjectUser32Control::UpdateScrollBars()
{
    // 0x60000 is version 6.0; from there on nothing is compared or repainted, and a missing
    // manager skips the work too.
    if (!m_manager || m_manager->GetCommonControlsVersion() >= 0x60000)
        return;
    UpdateBarsNow();
}

void CSKSkinObjectUser32Control::UpdateBarsNow()
{
    // A window never attached or already destroyed gives nothing to read.
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const struct {
        int bar;
        DWORD bit;
        SCROLLINFO* cached;
    } bars[] = {{SB_HORZ, WS_HSCROLL, &m_horzInfo}, {SB_VERT, WS_VSCROLL, &m_vertInfo}};
    for (const auto& entry : bars) {
        if (!(style & entry.bit))
            continue;
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_POS;
        if (!::GetScrollInfo(m_hWnd, entry.bar, &info))
            continue;
        // Only range and position count, so a change of page size alone triggers no repaint. The
        // cache starts zeroed, so a bar first seen at range 0..0 with position 0 is not repainted.
        if (info.nPos == entry.cached->nPos && info.nMax == entry.cached->nMax && info.nMin == entry.cached->nMin)
            continue;
        *entry.cached = info;
        // Counted before the repaint, so GetBarRepaintCount reflects every change detected.
        ++m_barRepaints;
        RepaintBar(entry.bar);
    }
}

void CSKSkinObjectComCtl32Control::UpdateScrollBars()
{
    if (SKIsWindows9x())
        UpdateBarsNow();
}

CSKSkinObjectListBox::CSKSkinObjectListBox()
{
    m_themeClassName = L"LISTBOX";
    m_colorMessage = WM_CTLCOLORLISTBOX;
}
