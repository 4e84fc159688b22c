// The modal loop of a skinned menu's tracking: the messages it takes from
// the queue (a press outside the menus handed on to the window under it),
// and the mouse moving over the menu levels.
#include "app/skin/menu/SKSkinMenuTracker.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKMenuSoundPlayer.h"
#include "app/skin/draw/SKMonitorLayout.h"
#include "app/skin/menu/SKSkinPopupMenu.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/sysmetrics.h"

namespace {

// Presses of either button, client or non-client. The loop leaves these in the queue while
// handling them.
bool IsButtonDownMessage(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
           message == WM_NCRBUTTONDOWN;
}

// A press the menus did not take, which the capture gave to the menu's
// owner, goes to the window under the point instead when it is in that
// window's client area: removed from the queue and posted there in that
// window's terms. A press on another window's frame only ends the menu (a
// frame press starts a move or size loop that wants the button held).
void ForwardOutsidePress(const MSG* msg)
{
    // Nothing is forwarded when no window is under the point or the press already belongs to that
    // window.
    HWND target = ::WindowFromPoint(msg->pt);
    if (!target || target == msg->hwnd)
        return;
    MSG next;
    // The press is removed only when the head of the queue is the very message seen (same window,
    // time and point), so a different press is never lost.
    if (!::PeekMessageW(&next, nullptr, msg->message, msg->message, PM_NOREMOVE) || next.hwnd != msg->hwnd ||
        next.time != msg->time || next.pt.x != msg->pt.x || next.pt.y != msg->pt.y)
        return;
    ::PeekMessageW(&next, nullptr, msg->message, msg->message, PM_REMOVE);
    const bool left = msg->message == WM_LBUTTONDOWN || msg->message == WM_NCLBUTTONDOWN;
    // Asks the target where the point falls. Anything other than its client area stops here, and
    // the press has already been removed from the queue.
    const LRESULT hit = ::SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(msg->pt.x, msg->pt.y));
    if (hit != HTCLIENT)
        return;
    POINT client = msg->pt;
    ::ScreenToClient(target, &client);
    // Client presses keep their key flags. Non-client presses carry a hit-test code in wParam, so
    // they get only the flag of their own button.
    const WPARAM keys = (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN)
                            ? msg->wParam
                            : WPARAM(left ? MK_LBUTTON : MK_RBUTTON);
    ::PostMessageW(target, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, MAKELPARAM(client.x, client.y));
}

}  // namespace

// Removes the press just handled if it is still at the head of the queue with the same window,
// time and point. A newer press stays.
void SkinMenuTracker::EatMessage(const MSG* msg)
{
    MSG next;
    if (::PeekMessageW(&next, nullptr, msg->message, msg->message, PM_NOREMOVE) && next.hwnd == msg->hwnd &&
        next.time == msg->time && next.pt.x == msg->pt.x && next.pt.y == msg->pt.y)
        ::PeekMessageW(&next, nullptr, msg->message, msg->message, PM_REMOVE);
}

// Loops while the owner holds the capture and tracking is active. lParam is used only to build the
// press replayed for a menu bar that was not yet tracking.
void SkinMenuTracker::RunLoop(LPARAM lParam)
{
    m_active = TRUE;
    m_closing = FALSE;
    if (!m_started) {
        if (!InitTracking(FALSE)) {
            EndMenu(0, 0, 0);
            return;
        }
        // A menu bar not yet tracking replays a left press at the cursor, so its item is selected
        // and its popup opens as for a real click.
        if (m_root && m_root->m_menuBar) {
            MSG first{m_captureWindow, WM_LBUTTONDOWN, 1, lParam, 0, {0, 0}};
            ::GetCursorPos(&first.pt);
            HandleLoopMessage(&first);
        }
    }
    const HWND capture = m_captureWindow;
    BOOL idleAllowed = TRUE;
    while (m_captureWindow && ::GetCapture() == m_captureWindow && m_root && m_active) {
        MSG msg;
        // WM_ENTERIDLE goes out once each time the queue empties. It is allowed again only after a
        // message other than WM_TIMER or WM_PAINT, so timers and painting alone do not repeat it.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (idleAllowed) {
                CSKSkinPopupMenu* innermost = GetInnermost();
                Notify(m_root->m_owner, WM_ENTERIDLE, MSGF_MENU,
                       reinterpret_cast<LPARAM>(innermost ? innermost->m_hWnd : nullptr));
                idleAllowed = FALSE;
                continue;
            }
            ::WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT)
            break;  // left in the queue for the loop outside
        const bool buttonDown = IsButtonDownMessage(msg.message);
        // Presses stay in the queue for ForwardOutsidePress and EatMessage. Every other message is
        // removed before it is handled.
        if (!buttonDown)
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        if (msg.message != WM_TIMER && msg.message != WM_PAINT)
            idleAllowed = TRUE;
        if (HandleLoopMessage(&msg)) {
            // A press the menus took and that did not end them goes.
            if (buttonDown && m_active)
                EatMessage(&msg);
            continue;
        }
        // A press the menus did not take is removed now and dispatched like any other message.
        if (buttonDown)
            ::PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // However the loop ended, the menu is ended. The capture is released by comparing with the
    // window saved before the loop, because m_captureWindow is cleared by then.
    m_active = FALSE;
    m_captureWindow = nullptr;
    EndMenu(0, 0, 0);
    if (capture && ::GetCapture() == capture)
        ::ReleaseCapture();
}

// TRUE means the message belonged to the menus and is not dispatched. FALSE hands it to
// TranslateMessage and DispatchMessage.
BOOL SkinMenuTracker::HandleLoopMessage(const MSG* msg)
{
    if (!m_root)
        return FALSE;
    int item = -1;
    switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        MouseMove(msg->pt.x, msg->pt.y);
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        // Without right-button tracking, a right press only ends the menu when it falls outside
        // every level, and it does nothing inside one. With right-button tracking it falls through
        // to the double-click handling below.
        if (!m_rightButton) {
            m_keyboardMode = FALSE;
            if (!LevelFromPoint(msg->pt.x, msg->pt.y, &item)) {
                EndMenu(0, 0, 0);
                ForwardOutsidePress(msg);
            }
            return TRUE;
        }
        [[fallthrough]];
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK: {
        // Runs the item, or for a submenu item the submenu's default item. A point on a level but
        // on no item does nothing, and a point outside ends the menu.
        CSKSkinPopupMenu* level = LevelFromPoint(msg->pt.x, msg->pt.y, &item);
        if (!level) {
            EndMenu(0, 0, 0);
            if (IsButtonDownMessage(msg->message))
                ForwardOutsidePress(msg);
        } else if (item >= 0) {
            ExecuteDefault(level, item);
        }
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
        m_keyboardMode = FALSE;
        CSKSkinPopupMenu* level = LevelFromPoint(msg->pt.x, msg->pt.y, &item);
        if (!level) {
            EndMenu(0, 0, 0);
            ForwardOutsidePress(msg);
            return TRUE;
        }
        // A press on the other root makes it the current root before the click is handled.
        if (level == m_alternate)
            SwapRoots();
        ClickItem(level, item, TRUE);
        return TRUE;
    }
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        // A right release counts only when tracking follows the right button.
        if (!m_rightButton)
            return TRUE;
        [[fallthrough]];
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: {
        if (!m_buttonDown)
            return TRUE;
        CSKSkinPopupMenu* level = LevelFromPoint(msg->pt.x, msg->pt.y, &item);
        // For a popup root, the first release after a menu opened with the button held, or any
        // release over a level, clears m_startedWithButton. Released outside in that first case,
        // only the button state drops and the menu stays open. Any other outside release ends the
        // menu.
        if (!m_root->m_menuBar && (level || m_startedWithButton)) {
            m_startedWithButton = FALSE;
            if (!level) {
                m_buttonDown = FALSE;
                return TRUE;
            }
        }
        if (!level) {
            EndMenu(0, 0, 0);
            return TRUE;
        }
        ReleaseItem(level, item);
        m_buttonDown = FALSE;
        return TRUE;
    }
    // Swallowed rather than dispatched.
    case WM_SYSKEYUP:
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (m_buttonDown)
            return TRUE;
        m_keyboardMode = TRUE;
        // Navigation keys go to the innermost level. Tab on a bar with nothing open ends the menu.
        // Other keys are translated, so their WM_CHAR comes back through this loop to HandleChar.
        switch (msg->wParam) {
        case VK_CANCEL:
        case VK_RETURN:
        case VK_MENU:
        case VK_ESCAPE:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_F1:
        case VK_F10:
            HandleKey(GetInnermost(), UINT(msg->wParam));
            break;
        case VK_TAB:
            if (m_root->m_menuBar && !m_root->m_child)
                EndMenu(0, 0, 0);
            break;
        default:
            ::TranslateMessage(msg);
            break;
        }
        return TRUE;
    case WM_KEYUP:
        ::TranslateMessage(msg);
        return TRUE;
    case WM_CHAR:
    case WM_SYSCHAR:
        HandleChar(GetInnermost(), UINT(msg->wParam));
        return TRUE;
    case WM_TIMER: {
        // Only timers of the tracker's own levels are handled, and a timer of any other window is
        // dispatched. The stored timer id is checked as well, so a tick after the timer was killed
        // changes nothing.
        CSKSkinPopupMenu* level = FindLevel(msg->hwnd);
        if (!level)
            return FALSE;
        if (msg->wParam == kSKMenuOpenTimer && level->m_openTimer) {
            // A submenu opened by its delay timer is not closed by the next button release.
            level->m_closeOnRelease = FALSE;
            OpenSubMenu(level);
        } else if (msg->wParam == kSKMenuCloseTimer && level->m_closeTimer) {
            level->m_closeOnRelease = FALSE;
            CloseSubMenus(level);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Searches from the innermost level outwards, so a child overlapping its parent wins. A popup
// answers for any point inside its window, with item -1 when the point is on no item. A menu bar
// answers only for a point on one of its items, and the system-menu bar only for its first item,
// or for the whole window while minimised.
CSKSkinPopupMenu* SkinMenuTracker::LevelFromPoint(int x, int y, int* item)
{
    *item = -1;
    const POINT point{x, y};
    for (CSKSkinPopupMenu* level = GetInnermost(); level; level = level->m_parent) {
        const int count = level->GetItemCount();
        if (!level->m_menuBar) {
            RECT windowRect;
            if (!level->m_hWnd || !::GetWindowRect(level->m_hWnd, &windowRect) || !::PtInRect(&windowRect, point))
                continue;
            for (int i = 0; i < count; ++i) {
                if (level->GetItem(i)->GetScreenRect().PtInRect(point)) {
                    *item = i;
                    break;
                }
            }
            return level;
        }
        // The items of a minimised window's menu bar are not tested, and only a system-menu root
        // reacts to a point there.
        const BOOL iconic = ::IsIconic(level->m_owner);
        if (level->m_systemMenu) {
            const DWORD style = DWORD(::GetWindowLongW(level->m_owner, GWL_STYLE));
            if ((style & WS_SYSMENU) && (style & WS_CAPTION) == WS_CAPTION) {
                RECT windowRect;
                if (iconic && ::GetWindowRect(level->m_owner, &windowRect) && ::PtInRect(&windowRect, point)) {
                    *item = 0;
                    return level;
                }
                if (count > 0 && level->GetItem(0)->GetScreenRect().PtInRect(point)) {
                    *item = 0;
                    return level;
                }
            }
        } else if (!iconic) {
            for (int i = 0; i < count; ++i) {
                if (level->GetItem(i)->GetScreenRect().PtInRect(point)) {
                    *item = i;
                    return level;
                }
            }
        }
        // The other root answers for a point on neither.
        if (level == m_root && m_alternate && m_alternate != level) {
            CSKSkinPopupMenu* other = m_alternate;
            const int otherCount = other->GetItemCount();
            for (int i = 0; i < otherCount; ++i) {
                if (other->GetItem(i)->GetScreenRect().PtInRect(point)) {
                    *item = i;
                    return other;
                }
            }
        }
    }
    return nullptr;
}

void SkinMenuTracker::MouseMove(int x, int y)
{
    // Repeated positions are ignored, so a repeat WM_MOUSEMOVE does not change the selection or
    // the timers.
    if (x == m_lastX && y == m_lastY)
        return;
    m_lastX = x;
    m_lastY = y;
    int index = -1;
    CSKSkinPopupMenu* level = LevelFromPoint(x, y, &index);
    // After a key press, the mouse takes over only once it is over a level. Movement anywhere else
    // keeps the keyboard's selection.
    if (m_keyboardMode) {
        if (!level)
            return;
        m_keyboardMode = FALSE;
    }
    // Hovering the other root only clears the current selection. With a button held, it becomes
    // the current root.
    if (level && level == m_alternate) {
        if (!m_buttonDown) {
            SelectItem(GetInnermost(), -1);
            return;
        }
        SwapRoots();
    }
    if (!level) {
        SelectItem(GetInnermost(), -1);
        return;
    }
    // Over a bar, a move is handled as a non-click press: it selects the item, and opens its popup
    // only in open mode.
    if (level->m_menuBar) {
        ClickItem(level, index, FALSE);
        return;
    }
    SelectItem(level, index);
    CSKSkinPopupMenuItem* item = level->GetItem(index);
    // Returns unless the item has an enabled submenu whose open timer could not be armed.
    // ArmOpenTimer is TRUE when the timer runs or the submenu is already open for this item. The
    // code below then trims an open child down to itself and clears its selection.
    if (!item || !item->GetSubMenu() || !item->IsEnabled() || ArmOpenTimer(level))
        return;
    if (CSKSkinPopupMenu* child = level->m_child) {
        if (child != GetInnermost())
            CloseSubMenus(child);
        SelectItem(child, -1);
    }
}
