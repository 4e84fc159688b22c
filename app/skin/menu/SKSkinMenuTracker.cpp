/*
 * Runs a skinned popup menu modally. TrackPopup builds the root level, InitTracking takes the
 * mouse capture, FitPopup positions the popup, and RunLoop runs until EndMenu closes everything.
 * Levels form a chain from m_root through m_child, with m_parent linking back. OpenSubMenu appends
 * a level, and CloseSubMenus removes and releases every level below a given one. A menu bar whose
 * owner has a system menu gets a second root, m_alternate, which SwapRoots exchanges with m_root.
 * EndMenu runs once per loop, guarded by m_closing, and turns the chosen item into a message to
 * the owner or a result kept for TPM_RETURNCMD.
 */
#include "app/skin/menu/SKSkinMenuTracker.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKMenuSoundPlayer.h"
#include "app/skin/draw/SKMonitorLayout.h"
#include "win/input.h"

namespace {

// Inside a catch-all: a class-library exception caught there is the
// catcher's to delete.
void DeleteCaughtClassLibraryException()
{
    // Rethrows the exception being handled, so it works only when called inside a catch block. A
    // class-library exception pointer is deleted, and anything else is dropped.
    try {
        throw;
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
}

}  // namespace
#include "win/paint.h"
#include "win/sysmetrics.h"

namespace {

BOOL IsLayoutRTL(HWND window)
{
    return window && (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

void PlayMenuSound(CSKMenuSoundPlayer::Sound sound)
{
    if (CSKMenuSoundPlayer* player = SKGetMenuSoundPlayer())
        player->Play(sound);
}

}  // namespace

SkinMenuTracker::SkinMenuTracker(HWND owner) : m_owner(owner)
{
    UINT delay = 0;
    // The hover delay in milliseconds, used by both submenu timers. If the query fails, the member
    // keeps its default.
    if (::SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0))
        m_showDelay = delay;
    if (CSKSkinManager* manager = SKGetSkinManager()) {
        // A skinned owner uses its own schema. Without a skin object, or without an owner, the
        // manager's current schema is used.
        CSKSkinObject* object = owner ? manager->FindSkinObject(owner) : nullptr;
        m_schema = object ? object->GetSchema() : manager->GetCurrentSchema();
    }
}

SkinMenuTracker::~SkinMenuTracker()
{
    // The ordinary bar is put back into m_root first, so m_alternate is the system-menu root that
    // InitTracking made, and that root is released here.
    if (m_alternate && !m_alternate->m_systemMenu)
        std::swap(m_root, m_alternate);
    if (m_alternate) {
        m_alternate->m_tracker = nullptr;
        m_alternate->InternalRelease();
    } else if (m_root && m_root->m_menuBar && m_root->m_systemMenu) {
        // The system menu a frame without a menu bar lent its bar object
        // goes back.
        m_root->m_systemMenu = FALSE;
        m_root->m_menu = nullptr;
        m_root->m_selected = -1;
        m_root->m_owner = nullptr;
        m_root->RebuildItems();
    }
    if (m_root) {
        m_root->m_tracker = nullptr;
        m_root->InternalRelease();
    }
}

LRESULT SkinMenuTracker::Notify(HWND owner, UINT message, WPARAM wParam, LPARAM lParam)
{
    // With TPM_NONOTIFY, a null owner or a destroyed owner, nothing is sent and 0 is returned.
    if (m_noNotify || !owner || !::IsWindow(owner))
        return 0;
    return ::SendMessageW(owner, message, wParam, lParam);
}

CSKSkinPopupMenu* SkinMenuTracker::GetInnermost() const
{
    CSKSkinPopupMenu* level = m_root;
    while (level && level->m_child)
        level = level->m_child;
    return level;
}

// Walks only the active chain from m_root. The alternate root is never found, and neither is a
// null window.
CSKSkinPopupMenu* SkinMenuTracker::FindLevel(HWND window) const
{
    for (CSKSkinPopupMenu* level = m_root; level; level = level->m_child) {
        if (window && level->m_hWnd == window)
            return level;
    }
    return nullptr;
}

BOOL SkinMenuTracker::OwnerHasSystemMenu() const
{
    // Both the WS_SYSMENU style and an actual system menu are needed before a system-menu root is
    // built.
    return m_root && m_root->m_owner && (::GetWindowLongW(m_root->m_owner, GWL_STYLE) & WS_SYSMENU) &&
           ::GetSystemMenu(m_root->m_owner, FALSE) != nullptr;
}

void SkinMenuTracker::DestroyLevel(CSKSkinPopupMenu* level)
{
    // Timers are killed first, while the window they belong to may still exist.
    KillOpenTimer(level);
    KillCloseTimer(level);
    // A window its owner took along is no longer bound to the level.
    if (level->m_hWnd && ::IsWindow(level->m_hWnd))
        level->DestroyWindow();
}

int SkinMenuTracker::TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude)
{
    // A missing owner or menu, or an empty menu, returns 0 with nothing shown.
    if (!owner || !menu || ::GetMenuItemCount(menu) <= 0)
        return 0;
    const int button = (flags & TPM_RIGHTBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    // The high bit of GetKeyState tells whether the tracking button is down now. This decides how
    // the loop treats the first release.
    const BOOL buttonHeld = (::GetKeyState(button) & 0x8000) != 0;

    CSKSkinPopupMenu* level = new CSKSkinPopupMenu;
    level->m_tracker = this;
    level->m_owner = owner;
    level->m_menu = menu;
    // If Create fails, the only reference is dropped and 0 is returned before any notification is
    // sent.
    if (!level->Create(owner)) {
        level->m_tracker = nullptr;
        level->InternalRelease();
        return 0;
    }
    level->m_systemMenu = (flags & TPM_SYSTEMMENU) != 0;
    m_returnCommand = (flags & TPM_RETURNCMD) != 0;
    m_rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    m_noNotify = (flags & TPM_NONOTIFY) != 0;

    // Start adds the tracker's own reference to the root and sends WM_ENTERMENULOOP. InitTracking
    // then takes the capture and sends WM_INITMENU.
    Start(level);
    if (!InitTracking(FALSE)) {
        DestroyLevel(level);
        level->m_tracker = nullptr;
        // Start's reference stays for the destructor, and this release drops the creation
        // reference.
        level->InternalRelease();
        return 0;
    }
    m_startedWithButton = buttonHeld;
    // Sent before CalcSize, so the size reflects any items the owner changes while handling it.
    Notify(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, level->m_systemMenu ? 1 : 0));
    level->m_popupInitialised = TRUE;

    SIZE size{0, 0};
    level->CalcSize(&size);
    BOOL rightAlign = (flags & TPM_RIGHTALIGN) != 0;
    // In a right-to-left owner, left and right alignment swap, except for centred menus.
    if (IsLayoutRTL(owner) && !(flags & TPM_CENTERALIGN))
        rightAlign = !rightAlign;
    POINT position{x, y};
    // Example with x at 500 and a width of 200: centred gives 400, and right-aligned gives 300 and
    // marks the popup as opening leftwards, which PlaceSubMenu then follows for its children.
    if (flags & TPM_CENTERALIGN) {
        position.x -= size.cx / 2;
    } else if (rightAlign) {
        position.x -= size.cx;
        level->m_opensLeft = TRUE;
    }
    if (flags & TPM_BOTTOMALIGN)
        position.y -= size.cy;
    else if (flags & TPM_VCENTERALIGN)
        position.y -= size.cy / 2;
    FitPopup(level, position, size.cx, size.cy, flags, exclude);
    PlayMenuSound(CSKMenuSoundPlayer::kMenuPopup);
    if (level->m_hWnd)
        ::SetWindowPos(level->m_hWnd, HWND_TOPMOST, position.x, position.y, size.cx, size.cy,
                       SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);

    // Overrides Start's left-button test with the state of the button this menu tracks, so
    // TPM_RIGHTBUTTON menus follow the right button.
    m_buttonDown = buttonHeld;
    try {
        RunLoop(0);
    } catch (...) {
        // A fault of a window procedure the loop dispatched ends the menu;
        // the levels go as after any end.
        DeleteCaughtClassLibraryException();
        m_active = FALSE;
        EndMenu(0, 0, 0);
        if (m_captureWindow && ::GetCapture() == m_captureWindow)
            ::ReleaseCapture();
        m_captureWindow = nullptr;
        m_result = 0;
    }

    // However the loop ended, the root's submenus, its WM_UNINITMENUPOPUP and its window all go,
    // and the creation reference is dropped. The return value is the command only with
    // TPM_RETURNCMD, and 1 otherwise.
    CloseSubMenus(level);
    UninitPopup(level, menu);
    DestroyLevel(level);
    level->InternalRelease();
    return m_returnCommand ? m_result : 1;
}

void SkinMenuTracker::Start(CSKSkinPopupMenu* root)
{
    m_root = root;
    root->InternalAddRef();
    root->m_tracker = this;
    m_buttonDown = (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    root->m_openMode = FALSE;
    Notify(root->m_owner, WM_ENTERMENULOOP, 0, 0);
}

BOOL SkinMenuTracker::InitTracking(BOOL keyboard)
{
    if (!m_root)
        return FALSE;
    m_keyboardMode = keyboard;
    m_started = TRUE;
    m_root->m_closeOnRelease = FALSE;
    m_root->m_closePending = FALSE;
    // The owner takes the capture, so mouse input comes through the owner's queue during the loop.
    // RunLoop stops once the capture belongs to another window.
    m_captureWindow = m_root->m_owner;
    ::SetCapture(m_captureWindow);
    ::SendMessageW(m_captureWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_captureWindow), HTCAPTION);
    // A menu bar with no system-menu root yet gets one, built from the owner's system menu with
    // Close made its default item.
    if (m_root->m_menuBar && !m_root->m_systemMenu && !m_alternate && OwnerHasSystemMenu()) {
        HMENU systemMenu = ::GetSystemMenu(m_root->m_owner, FALSE);
        ::SetMenuDefaultItem(systemMenu, SC_CLOSE, FALSE);
        CSKSkinPopupMenu* alternate = new CSKSkinPopupMenu;
        alternate->m_menu = systemMenu;
        alternate->m_menuBar = TRUE;
        alternate->m_systemMenu = TRUE;
        alternate->m_owner = m_root->m_owner;
        alternate->m_tracker = this;
        alternate->SetupSystemMenuItem();
        m_alternate = alternate;
    }
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    // MNS_NOTIFYBYPOS on the root menu makes Command send WM_MENUCOMMAND with the item's position
    // and menu, instead of WM_COMMAND with its id.
    m_notifyByPosition = ::GetMenuInfo(m_root->m_menu, &info) && (info.dwStyle & MNS_NOTIFYBYPOS) != 0;
    Notify(m_root->m_owner, WM_INITMENU, reinterpret_cast<WPARAM>(m_root->m_menu), 0);
    return TRUE;
}

void SkinMenuTracker::Redraw(CSKSkinPopupMenu* level)
{
    // A menu bar is drawn in the owner's frame, so it is repainted with a forced WM_NCPAINT. A
    // popup only invalidates its own window.
    if (level->m_menuBar) {
        if (level->m_owner && ::IsWindow(level->m_owner))
            ::SendMessageW(level->m_owner, WM_NCPAINT, 1, 0);
    } else if (level->m_hWnd) {
        ::InvalidateRect(level->m_hWnd, nullptr, FALSE);
    }
}

void SkinMenuTracker::SendMenuSelect(CSKSkinPopupMenu* level)
{
    WPARAM wParam = 0;
    if (CSKSkinPopupMenuItem* item = level->GetItem(level->m_selected)) {
        // The item's state and type flags, cut to 16 bits, go in the high word. A submenu item
        // reports its position in place of an id. With no selection, wParam stays 0.
        UINT flags = (item->GetState() | item->GetType()) & 0xFFFFu;
        UINT id;
        if (item->GetSubMenu()) {
            flags |= MF_POPUP;
            id = UINT(level->m_selected);
        } else {
            id = item->GetID();
        }
        if (!m_keyboardMode)
            flags |= MF_MOUSESELECT;
        if (level->m_systemMenu)
            flags |= MF_SYSMENU;
        wParam = MAKEWPARAM(id, flags);
    }
    // Sent even without notifications, as the system's menus do.
    if (level->m_owner && ::IsWindow(level->m_owner))
        ::SendMessageW(level->m_owner, WM_MENUSELECT, wParam, reinterpret_cast<LPARAM>(level->m_menu));
}

void SkinMenuTracker::KillOpenTimer(CSKSkinPopupMenu* level)
{
    if (level->m_openTimer && level->m_hWnd)
        ::KillTimer(level->m_hWnd, kSKMenuOpenTimer);
    // Cleared even when there is no window, so the level never counts a timer that is not set.
    level->m_openTimer = 0;
}

void SkinMenuTracker::KillCloseTimer(CSKSkinPopupMenu* level)
{
    if (level->m_closeTimer && level->m_hWnd)
        ::KillTimer(level->m_hWnd, kSKMenuCloseTimer);
    level->m_closeTimer = 0;
}

CSKSkinPopupMenuItem* SkinMenuTracker::SelectItem(CSKSkinPopupMenu* level, int index)
{
    if (!level)
        return nullptr;
    // A return into a submenu whose close is armed keeps it, whichever of
    // its items the pointer comes back to.
    if (index != level->m_selected || (level->m_closePending && index >= 0)) {
        // A new selection, or a return into a level whose close is pending, cancels the open
        // timer. A pending close is cancelled on the parent, and the parent's selection snaps back
        // to the item that owns this level.
        KillOpenTimer(level);
        if (level->m_closePending) {
            if (CSKSkinPopupMenu* parent = level->m_parent) {
                KillCloseTimer(parent);
                KillOpenTimer(parent);
                if (parent->m_selected != parent->m_openItem) {
                    parent->m_selected = parent->m_openItem;
                    Redraw(parent);
                    SendMenuSelect(parent);
                }
            }
            level->m_closePending = FALSE;
        }
    }
    if (index != level->m_selected) {
        // Leaving the item whose submenu is open closes that submenu at once on a bar, and only
        // after the show delay in a popup.
        if (level->m_child && level->m_openItem == level->m_selected && level->m_selected >= 0) {
            if (level->m_menuBar)
                CloseSubMenus(level);
            else
                ArmCloseTimer(level);
        }
        level->m_selected = index;
        Redraw(level);
        SendMenuSelect(level);
    }
    return level->GetItem(level->m_selected);
}

BOOL SkinMenuTracker::ArmOpenTimer(CSKSkinPopupMenu* level)
{
    // FALSE when nothing is selected or no timer could be set. TRUE when the timer runs, or when
    // the submenu is already open for the selected item.
    if (level->m_selected < 0)
        return FALSE;
    if (level->m_openTimer || (level->m_child && level->m_openItem == level->m_selected))
        return TRUE;
    if (!level->m_hWnd || !::SetTimer(level->m_hWnd, kSKMenuOpenTimer, m_showDelay, nullptr))
        return FALSE;
    level->m_openTimer = kSKMenuOpenTimer;
    return TRUE;
}

BOOL SkinMenuTracker::ArmCloseTimer(CSKSkinPopupMenu* level)
{
    if (!level->m_child)
        return FALSE;
    if (level->m_closeTimer)
        return TRUE;
    // The close timer is set on the parent and the child is marked closePending. SelectItem undoes
    // both if the pointer enters the child before the tick.
    if (!level->m_hWnd || !::SetTimer(level->m_hWnd, kSKMenuCloseTimer, m_showDelay, nullptr))
        return FALSE;
    level->m_closeTimer = kSKMenuCloseTimer;
    level->m_child->m_closePending = TRUE;
    return TRUE;
}

void SkinMenuTracker::UninitPopup(CSKSkinPopupMenu* level, HMENU menu)
{
    // The flag ensures WM_UNINITMENUPOPUP is sent only once per WM_INITMENUPOPUP.
    if (!level->m_popupInitialised)
        return;
    level->m_popupInitialised = FALSE;
    Notify(level->m_owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
           level->m_systemMenu ? MAKELPARAM(0, MF_SYSMENU) : 0);
}

HWND SkinMenuTracker::OpenSubMenu(CSKSkinPopupMenu* level)
{
    if (!level || level->m_selected < 0 || level->m_selected >= level->GetItemCount())
        return nullptr;
    // An open child is replaced only when its close is already pending. Otherwise nothing opens
    // and null is returned.
    if (level->m_child) {
        if (!level->m_child->m_closePending)
            return nullptr;
        CloseSubMenus(level);
    }
    KillOpenTimer(level);
    CSKSkinPopupMenuItem* item = level->GetItem(level->m_selected);
    HMENU submenu = item->GetSubMenu();
    if (!submenu)
        return nullptr;
    Notify(level->m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu),
           MAKELPARAM(level->m_selected, level->m_systemMenu ? 1 : 0));
    HWND shown = nullptr;
    // The notification may have changed the menu or ended the tracking.
    item = level->GetItem(level->m_selected);
    // A disabled item or an empty submenu shows nothing, and the owner is sent WM_UNINITMENUPOPUP
    // to pair the init above.
    if (m_active && item && item->IsEnabled() && ::GetMenuItemCount(submenu) > 0) {
        CSKSkinPopupMenu* child = new CSKSkinPopupMenu;
        child->m_tracker = this;
        child->m_owner = level->m_owner;
        child->m_menu = submenu;
        child->m_systemMenu = level->m_systemMenu;
        // Set in advance because WM_INITMENUPOPUP for this submenu has already been sent.
        child->m_popupInitialised = TRUE;
        if (!child->Create(level->m_owner)) {
            child->m_tracker = nullptr;
            child->m_popupInitialised = FALSE;
            child->InternalRelease();
        } else {
            level->m_child = child;
            child->m_parent = level;
            if (level->m_menuBar)
                level->m_openMode = TRUE;
            if (level->m_owner)
                ::UpdateWindow(level->m_owner);
            SIZE size{0, 0};
            child->CalcSize(&size);
            POINT position{0, 0};
            PlaceSubMenu(child, level, item->GetScreenRect(), size, position);
            PlayMenuSound(CSKMenuSoundPlayer::kMenuPopup);
            ::SetWindowPos(child->m_hWnd, HWND_TOPMOST, position.x, position.y, size.cx, size.cy,
                           SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
            // A submenu opened in keyboard mode has its first selectable item preselected.
            if (m_keyboardMode)
                SelectItem(child, NextItem(child, -1, TRUE, FALSE));
            // Records which item the open child belongs to. SelectItem and ArmOpenTimer compare
            // against it.
            level->m_openItem = level->m_selected;
            ::UpdateWindow(child->m_hWnd);
            shown = child->m_hWnd;
        }
    }
    if (!shown)
        Notify(level->m_owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(submenu),
               level->m_systemMenu ? MAKELPARAM(0, MF_SYSMENU) : 0);
    return shown;
}

void SkinMenuTracker::CloseSubMenus(CSKSkinPopupMenu* level)
{
    if (!level)
        return;
    // Closes depth first, so each level's WM_UNINITMENUPOPUP goes out before its parent's. A
    // menu-bar child is only unlinked and released, not destroyed.
    KillCloseTimer(level);
    CSKSkinPopupMenu* child = level->m_child;
    if (!child)
        return;
    CloseSubMenus(child);
    if (!child->m_menuBar) {
        UninitPopup(child, child->m_menu);
        DestroyLevel(child);
    }
    level->m_child = nullptr;
    child->m_parent = nullptr;
    child->m_tracker = nullptr;
    child->InternalRelease();
    level->m_openItem = -1;
    // The owner's WM_MENUSELECT is refreshed for the item still selected on this level.
    if (level->m_selected >= 0)
        SendMenuSelect(level);
}

// click is TRUE for a button press and FALSE for a mouse move over a bar item. Pressing the
// selected item again arms closing on release, while pressing another item selects it and opens
// its submenu. A move does the same only in open mode.
void SkinMenuTracker::ClickItem(CSKSkinPopupMenu* level, int index, BOOL click)
{
    if (index == level->m_selected) {
        if (click)
            level->m_closeOnRelease = TRUE;
        if (CSKSkinPopupMenu* child = level->m_child) {
            if (child != GetInnermost())
                CloseSubMenus(child);
            SelectItem(child, -1);
        } else if (!click) {
            return;
        } else if (OpenSubMenu(level)) {
            level->m_closeOnRelease = FALSE;
        }
    } else {
        const BOOL open = click ? TRUE : level->m_openMode;
        if (click)
            level->m_closeOnRelease = FALSE;
        SelectItem(level, index);
        CSKSkinPopupMenuItem* item = level->GetItem(index);
        if (open && item && item->GetSubMenu() && !OpenSubMenu(level))
            return;
    }
    // Only a press arms the release handling in ReleaseItem, and not when the submenu failed to
    // open above.
    if (click)
        m_buttonDown = TRUE;
}

void SkinMenuTracker::ReleaseItem(CSKSkinPopupMenu* level, int index)
{
    // Acts only while a button is down and only on a release over the item that is selected.
    if (!m_buttonDown || index < 0 || index != level->m_selected)
        return;
    // On a bar with a popup open, a release ends the menu only when the press was a second click
    // on that item.
    if (level->m_menuBar && level->m_child) {
        if (level->m_closeOnRelease) {
            level->m_closeOnRelease = FALSE;
            EndMenu(0, 0, 0);
        }
        return;
    }
    // A release on a popup item whose open timer is running opens its submenu now instead of
    // waiting.
    if (!level->m_menuBar && level->m_openTimer) {
        level->m_closeOnRelease = FALSE;
        OpenSubMenu(level);
        return;
    }
    CSKSkinPopupMenuItem* item = level->GetItem(index);
    if (item && item->IsEnabled() && !item->GetSubMenu() && !item->IsSeparator())
        Command(level->m_menu, index);
}

void SkinMenuTracker::ExecuteDefault(CSKSkinPopupMenu* level, int index)
{
    CSKSkinPopupMenuItem* item = level->GetItem(index);
    if (!item || !item->IsEnabled())
        return;
    if (HMENU submenu = item->GetSubMenu()) {
        // GetMenuDefaultItem with TRUE returns a position, or (UINT)-1 when the submenu has no
        // default, in which case nothing runs.
        const UINT position = ::GetMenuDefaultItem(submenu, TRUE, 0);
        if (position != UINT(-1))
            Command(submenu, int(position));
        return;
    }
    Command(level->m_menu, index);
}

void SkinMenuTracker::Command(HMENU menu, int position)
{
    if (!menu || position < 0 || position >= ::GetMenuItemCount(menu))
        return;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    ::GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    // A system-menu root sends WM_SYSCOMMAND with the item's id. Otherwise the menu style read in
    // InitTracking picks WM_MENUCOMMAND or WM_COMMAND.
    if (m_root && m_root->m_systemMenu)
        EndMenu(WM_SYSCOMMAND, info.wID, 0);
    else if (m_notifyByPosition)
        EndMenu(WM_MENUCOMMAND, WPARAM(position), reinterpret_cast<LPARAM>(menu));
    else
        EndMenu(WM_COMMAND, info.wID, 0);
}

void SkinMenuTracker::EndMenu(UINT message, WPARAM wParam, LPARAM lParam)
{
    // RunLoop clears m_closing when it starts. Until then only the first call does anything, and
    // every later one returns here.
    if (m_closing)
        return;
    m_closing = TRUE;
    m_active = FALSE;
    m_buttonDown = FALSE;
    if (m_root) {
        CloseSubMenus(m_root);
        if (m_root->m_selected != -1) {
            m_root->m_selected = -1;
            Redraw(m_root);
        }
    }
    HWND owner = m_root ? m_root->m_owner : nullptr;
    if (owner && ::GetCapture() == owner)
        ::ReleaseCapture();
    if (!owner)
        return;
    // A popup root's window is destroyed here. A menu-bar root lives in the owner's frame and
    // stays.
    if (!m_root->m_menuBar) {
        CloseSubMenus(m_root);
        DestroyLevel(m_root);
    }
    Notify(owner, WM_EXITMENULOOP, 0, 0);
    // The command id, or the position for WM_MENUCOMMAND. An end without a command stores 0.
    m_result = int(wParam);
    if (message) {
        PlayMenuSound(CSKMenuSoundPlayer::kMenuCommand);
        // With TPM_RETURNCMD the message is not sent, and TrackPopup returns m_result instead.
        if (!m_returnCommand && ::IsWindow(owner))
            ::SendMessageW(owner, message, wParam, lParam);
    }
}

// Ends tracking without a command. If telling the owner throws, notifications are switched off so
// the cleanup below sends nothing further.
void SkinMenuTracker::Abandon()
{
    const HWND capture = m_captureWindow;
    m_active = FALSE;
    m_result = 0;
    try {
        EndMenu(0, 0, 0);
    } catch (...) {
        // The owner faults again while it is told: the levels still go.
        DeleteCaughtClassLibraryException();
        m_noNotify = TRUE;
    }
    try {
        // Both roots are closed down and deselected, whichever of them is current.
        for (CSKSkinPopupMenu* root : {m_root, m_alternate}) {
            if (root) {
                CloseSubMenus(root);
                root->m_selected = -1;
            }
        }
    } catch (...) {
        DeleteCaughtClassLibraryException();
    }
    m_captureWindow = nullptr;
    if (capture && ::GetCapture() == capture)
        ::ReleaseCapture();
}

void SkinMenuTracker::SwapRoots()
{
    if (!m_alternate)
        return;
    // The outgoing root is closed and deselected before the exchange, so only the new root shows a
    // selection.
    CloseSubMenus(m_root);
    if (m_root->m_selected != -1) {
        m_root->m_selected = -1;
        Redraw(m_root);
    }
    std::swap(m_root, m_alternate);
}

// Keeps the popup inside the monitor layout's area for the point. Overflowing on the right flips
// it to the left of the point when that fits, and otherwise pins it to the edge. Example: area
// right 1920, x 1800, width 200 gives 2000, which is over 1920, and 1600 is not below area.left,
// so x becomes 1600 and the popup opens leftwards.
void SkinMenuTracker::FitPopup(CSKSkinPopupMenu* level, POINT& position, int cx, int cy, UINT flags,
                               const RECT* exclude)
{
    const RECT area = SKGetMonitorLayout()->GetScreenArea(position);
    if (exclude) {
        // Only clipped to the monitor; the popup does not avoid it.
        RECT clipped;
        ::IntersectRect(&clipped, exclude, &area);
    }
    if (position.x + cx > area.right) {
        if ((flags & TPM_CENTERALIGN) || position.x - cx < area.left || position.x > area.right) {
            position.x = area.right - cx;
        } else {
            position.x -= cx;
            level->m_opensLeft = TRUE;
        }
    }
    // A popup off the left side flips to the right of the point, or is pinned to the left edge
    // when it would then overflow on the right. The vertical checks below work the same way.
    if (position.x < area.left) {
        position.x += cx;
        if ((flags & TPM_CENTERALIGN) || position.x + cx > area.right)
            position.x = area.left;
    }
    if (position.y + cy > area.bottom) {
        if ((flags & TPM_VCENTERALIGN) || position.y - cy < area.top || position.y > area.bottom)
            position.y = area.bottom - cy;
        else
            position.y -= cy;
    }
    if (position.y < area.top) {
        position.y += cy;
        if ((flags & TPM_VCENTERALIGN) || position.y + cy > area.bottom)
            position.y = area.top;
    }
}

void SkinMenuTracker::PlaceSubMenu(CSKSkinPopupMenu* child, CSKSkinPopupMenu* parent, const RECT& item, SIZE size,
                                   POINT& position)
{
    const BOOL bar = parent->m_menuBar;
    // Bar submenus drop below the item. Popup submenus open to the right, overlapping the item by
    // 3 pixels up and left. Example: item right 300 and top 100 give 297, 97.
    position = bar ? POINT{item.left, item.bottom} : POINT{item.right - 3, item.top - 3};
    const RECT area = SKGetMonitorLayout()->GetScreenArea(position);
    if (bar) {
        // For a minimised owner the popup goes above the item, falling back to below it if it
        // would pass the top.
        if (::IsIconic(parent->m_owner)) {
            position.y = item.top - size.cy;
            if (position.y < area.top)
                position.y = item.bottom;
        }
        if (IsLayoutRTL(parent->m_owner)) {
            position.x = item.right - size.cx;
            child->m_opensLeft = TRUE;
        }
        position.x = std::min<LONG>(position.x, area.right - size.cx);
    } else {
        const LONG left = item.left + 3 - size.cx;
        // A child follows a left-opening parent when it fits on the left, and goes left anyway if
        // it would overflow on the right.
        if ((parent->m_opensLeft && left >= area.left) || position.x + size.cx > area.right) {
            position.x = left;
            child->m_opensLeft = TRUE;
        }
    }
    // Too low: a bar popup moves up by its own height plus the SM_CYMENUSIZE metric, and a popup
    // submenu lines its bottom up with the item's bottom plus 3. If it is still outside, it is
    // pinned to the bottom.
    if (position.y + size.cy > area.bottom) {
        if (bar)
            position.y = position.y - size.cy - ::GetSystemMetrics(SM_CYMENUSIZE);
        else
            position.y = item.top - size.cy + (item.bottom - item.top) + 3;
        if (position.y < area.top || position.y + size.cy > area.bottom)
            position.y = area.bottom - size.cy;
    }
    // The final clamps keep the top-left corner on screen even when the popup is larger than the
    // area.
    position.x = std::max<LONG>(position.x, area.left);
    position.y = std::max<LONG>(position.y, area.top);
}

// The unique_ptr deletes the tracker on return or throw. A throw returns 0 after releasing a
// capture still held by the owner.
int SkinTrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude)
{
    try {
        std::unique_ptr<SkinMenuTracker> tracker(new SkinMenuTracker(owner));
        return tracker->TrackPopup(menu, flags, x, y, owner, exclude);
    } catch (...) {
        DeleteCaughtClassLibraryException();
        if (owner && ::GetCapture() == owner)
            ::ReleaseCapture();
        return 0;
    }
}
