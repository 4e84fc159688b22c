/*
 * Skins the MDI client window. On attach it registers with the parent window's frame object and
 * keeps one reference to it. It unregisters and releases that reference on detach or destruction.
 * Scroll bars are repainted after scrolling, after children change and after activation. On
 * WM_SIZE, a maximised skinned child is placed so its skinned borders fall outside the client.
 * Tile, cascade and icon arrange recompute each skinned child's frame around the control's own
 * arranging, then redraw every child frame.
 */
#include "app/skin/controls/SKSkinObjectMDIClient.h"

#include "app/skin/core/SKSkinManager.h"
#include "win/scrollbar.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// The message the client gets when its children change (0x003F).
constexpr UINT kMDIClientChildrenChanged = 0x003F;

}  // namespace

IMPLEMENT_DYNCREATE(CSKSkinObjectMDIClient, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectMDIClient, CSKSkinObjectFrame)
ON_MESSAGE(WM_HSCROLL, &CSKSkinObjectMDIClient::OnClientScroll)
ON_MESSAGE(WM_VSCROLL, &CSKSkinObjectMDIClient::OnClientScroll)
ON_MESSAGE(kMDIClientChildrenChanged, &CSKSkinObjectMDIClient::OnClient3F)
ON_MESSAGE(WM_NCACTIVATE, &CSKSkinObjectMDIClient::OnClientNcActivate)
ON_MESSAGE(WM_SIZE, &CSKSkinObjectMDIClient::OnClientSize)
ON_MESSAGE(WM_MDITILE, &CSKSkinObjectMDIClient::OnClientArrange)
ON_MESSAGE(WM_MDICASCADE, &CSKSkinObjectMDIClient::OnClientArrange)
ON_MESSAGE(WM_MDIICONARRANGE, &CSKSkinObjectMDIClient::OnClientArrange)
END_MESSAGE_MAP()

CSKSkinObjectMDIClient::CSKSkinObjectMDIClient()
{
    // m_forceSubclassing is set in the constructor, so every instance has its window subclassed.
    m_forceSubclassing = TRUE;
}

CSKSkinObjectMDIClient::~CSKSkinObjectMDIClient()
{
    // The destructor repeats OnDetached's cleanup, so a frame still registered is unhooked and its
    // reference released.
    if (m_parentFrame) {
        m_parentFrame->SetMDIClient(nullptr, nullptr);
        m_parentFrame->InternalRelease();
        m_parentFrame = nullptr;
    }
}

void CSKSkinObjectMDIClient::OnAttached(const CREATESTRUCTW* creationRecord, BOOL automatic)
{
    // The parent comes from the creation record when it names one, and from GetParent otherwise.
    HWND parent = creationRecord && creationRecord->hwndParent ? creationRecord->hwndParent : ::GetParent(m_hWnd);
    // If no frame object is found, any frame already held stays registered and referenced.
    if (CSKSkinObjectFrame* frame = parent ? SKAcquireFrameObject(parent) : nullptr) {
        // Attaching again first drops the reference to the frame held before, so at most one is
        // ever kept.
        if (m_parentFrame)
            m_parentFrame->InternalRelease();
        m_parentFrame = frame;  // the reference of the acquire is this object's
        frame->SetMDIClient(this, m_hWnd);
    }
    CSKSkinObjectFrame::OnAttached(creationRecord, automatic);
}

void CSKSkinObjectMDIClient::OnDetached(BOOL automatic)
{
    if (m_parentFrame) {
        m_parentFrame->SetMDIClient(nullptr, nullptr);
        m_parentFrame->InternalRelease();
        m_parentFrame = nullptr;
    }
    CSKSkinObjectFrame::OnDetached(automatic);
}

BOOL CSKSkinObjectMDIClient::CanHandleInDefaultProc(UINT message)
{
    // Only the skin's query-state message may go to the default procedure. Everything else is
    // routed through the message map.
    return message == SKSkinQueryStateMessage();
}

LRESULT CSKSkinObjectMDIClient::OnClientScroll(WPARAM wParam, LPARAM lParam)
{
    const UINT message = CurrentDescriptorMessage();
    // The control scrolls first, so the bar is repainted at its new position.
    const LRESULT result = PassOn(message, wParam, lParam);
    RepaintBar(message == WM_HSCROLL ? SB_HORZ : SB_VERT);
    return result;
}

LRESULT CSKSkinObjectMDIClient::OnClient3F(WPARAM wParam, LPARAM lParam)
{
    // The children-changed message is passed on before both bars are repainted, because the change
    // can alter both.
    const LRESULT result = PassOn(kMDIClientChildrenChanged, wParam, lParam);
    RepaintBar(SB_HORZ);
    RepaintBar(SB_VERT);
    return result;
}

LRESULT CSKSkinObjectMDIClient::OnClientNcActivate(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = OnNcActivate(wParam, lParam);
    RepaintBar(SB_HORZ);
    RepaintBar(SB_VERT);
    return result;
}

LRESULT CSKSkinObjectMDIClient::OnClientSize(WPARAM wParam, LPARAM lParam)
{
    // A placed child stands in for the normal layout, so WM_SIZE is not passed on.
    if (KeepMaximizedChild(LOWORD(lParam), HIWORD(lParam)))
        return 0;
    return PassOn(WM_SIZE, wParam, lParam);
}

BOOL CSKSkinObjectMDIClient::KeepMaximizedChild(int cx, int cy)
{
    // Placing happens only when the manager applies metrics and the active child is maximised and
    // skinned. Every other case falls back to the normal WM_SIZE.
    if (!m_manager || !(m_manager->GetApplyFlags() & SK_APPLY_METRICS))
        return FALSE;
    HWND active = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, WM_MDIGETACTIVE, 0, 0));
    if (!active || !(DWORD(::GetWindowLongW(active, GWL_STYLE)) & WS_MAXIMIZE))
        return FALSE;
    CSKSkinObjectFrame* child = SKAcquireFrameObject(active);
    if (!child)
        return FALSE;
    BOOL placed = FALSE;
    if (child->IsSkinActive()) {
        // For example, borders of 4, 30, 4, 4 and a client of 800x600 put the child at (-4, -30)
        // with size 808x634.
        const RECT borders = child->GetBorders();
        ::MoveWindow(active, -borders.left, -borders.top, cx + borders.left + borders.right,
                     cy + borders.top + borders.bottom, TRUE);
        placed = TRUE;
    }
    // The reference from the acquire is released whether or not the child was placed.
    child->InternalRelease();
    return placed;
}

LRESULT CSKSkinObjectMDIClient::OnClientArrange(WPARAM wParam, LPARAM lParam)
{
    return ArrangeChildren(CurrentDescriptorMessage(), wParam, lParam);
}

LRESULT CSKSkinObjectMDIClient::ArrangeChildren(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While an arrange is running, a nested arrange message goes straight to the control, with no
    // second pass over the children.
    if (m_arranging)
        return PassOn(message, wParam, lParam);
    m_arranging = 1;
    // Before the control arranges, each skinned child gets a WM_NCCALCSIZE on its current window
    // rect with its recalc nesting raised by one, and then the frame recalc timer at 1000 ms. The
    // nesting is lowered again right after the message.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CSKSkinObjectFrame* frame = SKAcquireFrameObject(child);
        if (!frame)
            continue;
        RECT rect{};
        ::GetWindowRect(child, &rect);
        frame->RaiseRecalcNesting(1);
        ::SendMessageW(child, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
        frame->RaiseRecalcNesting(-1);
        ::SetTimer(child, kSKFrameRecalcTimer, 1000, nullptr);
        frame->InternalRelease();
    }
    const LRESULT result = PassOn(message, wParam, lParam);
    // The guard is cleared only after the control has arranged. Then every skinned child's frame
    // is redrawn in its new place.
    m_arranging = 0;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (CSKSkinObjectFrame* frame = SKAcquireFrameObject(child)) {
            frame->RedrawFrame();
            frame->InternalRelease();
        }
    }
    return result;
}
