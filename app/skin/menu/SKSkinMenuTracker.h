// Tracking a skinned menu while the user works it: a chain of menu levels
// from the root (a popup, or a window's menu bar) through each open
// submenu, the mouse captured, a modal loop of its own that follows the
// mouse and the keys, submenus opened and closed after the menu show
// delay, the owner told what the system's menus tell it, and the chosen
// command sent (or returned) at the end.
#pragma once

#include "app/skin/menu/SKSkinPopupMenu.h"
#include "win/menu.h"
#include "win/winmsg.h"

class CSKSkinManagerSchema;

class SkinMenuTracker {
public:
    explicit SkinMenuTracker(HWND owner);
    ~SkinMenuTracker();
    SkinMenuTracker(const SkinMenuTracker&) = delete;
    SkinMenuTracker& operator=(const SkinMenuTracker&) = delete;

    // Shows the menu at the point and runs it: the chosen command with
    // TPM_RETURNCMD (0 for none), else 1; 0 when it cannot be shown.
    int TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude);
    void Start(CSKSkinPopupMenu* root);
    BOOL InitTracking(BOOL keyboard);
    void RunLoop(LPARAM lParam);
    // Alt or F10 (character 0), Alt+Space, or Alt with a mnemonic.
    void StartKeyboard(UINT character);
    void EndMenu(UINT message, WPARAM wParam, LPARAM lParam);
    // After a fault of a window procedure the loop dispatched: the menu ends
    // as after any end, every level closed and the mouse released. Throws
    // nothing.
    void Abandon();
    CSKSkinPopupMenuItem* SelectItem(CSKSkinPopupMenu* level, int index);
    HWND OpenSubMenu(CSKSkinPopupMenu* level);
    void CloseSubMenus(CSKSkinPopupMenu* level);
    BOOL HandleLoopMessage(const MSG* msg);
    void HandleKey(CSKSkinPopupMenu* level, UINT key);
    void HandleChar(CSKSkinPopupMenu* level, UINT character);

    // The level under a screen point with the index of its item there (-1
    // for none); null when the point is on no level.
    CSKSkinPopupMenu* LevelFromPoint(int x, int y, int* item);
    CSKSkinPopupMenu* GetInnermost() const;
    CSKSkinPopupMenu* GetRoot() const { return m_root; }
    CSKSkinPopupMenu* GetAlternateRoot() const { return m_alternate; }
    // Places a popup of size (cx, cy) wanted at (x, y) on the monitor there.
    void FitPopup(CSKSkinPopupMenu* level, POINT& position, int cx, int cy, UINT flags, const RECT* exclude);
    void PlaceSubMenu(CSKSkinPopupMenu* child, CSKSkinPopupMenu* parent, const RECT& item, SIZE size, POINT& position);
    int NextItem(CSKSkinPopupMenu* level, int start, BOOL forward, BOOL noWrap);
    int FindMnemonic(CSKSkinPopupMenu* level, UINT character, int start);
    UINT GetShowDelay() const { return m_showDelay; }

    BOOL m_keyboardMode = FALSE;
    BOOL m_buttonDown = FALSE;
    BOOL m_active = FALSE;
    BOOL m_closing = FALSE;
    HWND m_captureWindow = nullptr;
    CSKSkinPopupMenu* m_root = nullptr;
    CSKSkinPopupMenu* m_alternate = nullptr;
    BOOL m_notifyByPosition = FALSE;
    BOOL m_noNotify = FALSE;
    int m_lastX = -100000;
    int m_lastY = -100000;
    BOOL m_started = FALSE;
    BOOL m_rightButton = FALSE;
    int m_result = 0;
    BOOL m_returnCommand = FALSE;
    BOOL m_startedWithButton = FALSE;
    UINT m_showDelay = 400;
    CSKSkinManagerSchema* m_schema = nullptr;

private:
    void MouseMove(int x, int y);
    BOOL ArmOpenTimer(CSKSkinPopupMenu* level);
    BOOL ArmCloseTimer(CSKSkinPopupMenu* level);
    void KillOpenTimer(CSKSkinPopupMenu* level);
    void KillCloseTimer(CSKSkinPopupMenu* level);
    void ClickItem(CSKSkinPopupMenu* level, int index, BOOL click);
    void ReleaseItem(CSKSkinPopupMenu* level, int index);
    void ExecuteDefault(CSKSkinPopupMenu* level, int index);
    void Command(HMENU menu, int position);
    void HandleHorizontalKey(CSKSkinPopupMenu* level, UINT key);
    void SwapRoots();
    void Redraw(CSKSkinPopupMenu* level);
    void SendMenuSelect(CSKSkinPopupMenu* level);
    LRESULT Notify(HWND owner, UINT message, WPARAM wParam, LPARAM lParam);
    void UninitPopup(CSKSkinPopupMenu* level, HMENU menu);
    void EatMessage(const MSG* msg);
    void DestroyLevel(CSKSkinPopupMenu* level);
    BOOL OwnerHasSystemMenu() const;
    CSKSkinPopupMenu* FindLevel(HWND window) const;

    HWND m_owner;
    BOOL m_handledButtonDown = FALSE;
};

// The entry of the replacements of TrackPopupMenu and TrackPopupMenuEx and
// of the application frame: a tracker for the owner runs the menu.
int SkinTrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude);
