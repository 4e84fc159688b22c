// One level of a skinned menu: the window that shows a popup menu or a
// submenu drawn with the skin, and at the same time the record of that
// level while a menu is tracked (a window's menu bar is such a level
// without a window of its own). The items of a level are read from the
// menu by position every time they are needed.
#pragma once

#include "win/classlib/classlib.h"
#include "win/menu.h"

class CSKSkinPopupMenu;
class CSKSkinObject;
class CSKSkinManagerClass;
class CSKSkinManagerMetrics;
class SkinMenuTracker;

// The timers of a level window: open and close a submenu after the menu
// show delay.
enum SKSkinMenuTimer : UINT {
    kSKMenuOpenTimer = 2764,
    kSKMenuCloseTimer = 2747,
};

// The parts of the skin class "MENU" the menus draw.
enum SKSkinMenuPart {
    kSKMenuPopupBackground = 9,
    kSKMenuPopupBorders = 10,
    kSKMenuPopupCheck = 11,
    kSKMenuPopupCheckBackground = 12,
    kSKMenuPopupGutter = 13,
    kSKMenuPopupItem = 14,
    kSKMenuPopupSeparator = 15,
    kSKMenuPopupSubmenu = 16,
    kSKMenuSystemClose = 17,
    kSKMenuSystemMaximize = 18,
    kSKMenuSystemMinimize = 19,
    kSKMenuSystemRestore = 20,
};

class CSKSkinPopupMenuItem {
public:
    CSKSkinPopupMenuItem(CSKSkinPopupMenu* level, int position);

    UINT GetID() const;
    ULONG_PTR GetItemData() const;
    BOOL IsSeparator() const { return (GetType() & MFT_SEPARATOR) != 0; }
    BOOL IsOwnerDraw() const { return (GetType() & MFT_OWNERDRAW) != 0; }
    UINT GetType() const;
    // 0 for the one item of a system-menu bar.
    UINT GetState() const;
    BOOL IsEnabled() const { return (GetState() & (MFS_GRAYED | MF_DISABLED)) == 0; }
    BOOL IsChecked() const { return (GetState() & MFS_CHECKED) != 0; }
    BOOL IsDefault() const { return (GetState() & MFS_DEFAULT) != 0; }
    HBITMAP GetItemBitmap() const;
    // The level's own menu for the item of a system-menu bar.
    HMENU GetSubMenu() const;
    BOOL IsMDIButton() const;
    CString GetText() const;
    // The rectangle on the screen (mirrored in a right-to-left window).
    CRect GetScreenRect() const;

    CRect m_rect;  // client coordinates of the level (frame ones for a menu bar)
    int m_position;
    HMENU m_menu;
    CSKSkinPopupMenu* m_level;

private:
    BOOL Query(UINT mask, MENUITEMINFOW* info) const;
};

class CSKSkinPopupMenu : public CWnd {
public:
    CSKSkinPopupMenu();
    ~CSKSkinPopupMenu() override;

    // The window of class "SKSkinManagerMenu", owned by the owner; FALSE
    // when it cannot be made.
    BOOL Create(HWND owner);
    void RebuildItems();
    int GetItemCount();
    CSKSkinPopupMenuItem* GetItem(int index);
    void SetupSystemMenuItem();
    BOOL IsThemedMenu();
    // Lays the items out; the window size.
    void CalcSize(SIZE* size);
    CString GetItemText(int position);
    // Draws the level into a device context of its client size (what its
    // paint message draws through an off-screen buffer).
    void Draw(HDC dc);

    // The skin the level draws with: the skin object of its owner, the
    // class "MENU" and the metrics (colours and the menu font).
    CSKSkinManagerClass* GetMenuClass();
    COLORREF GetColor(int index);
    HFONT GetMenuFont();

    HMENU m_menu = nullptr;
    CArray<CSKSkinPopupMenuItem*, CSKSkinPopupMenuItem*> m_items;
    int m_selected = -1;
    int m_openItem = -1;
    BOOL m_menuBar = FALSE;
    BOOL m_systemMenu = FALSE;
    BOOL m_closeOnRelease = FALSE;
    BOOL m_openMode = FALSE;
    BOOL m_closePending = FALSE;
    BOOL m_popupInitialised = FALSE;
    BOOL m_opensLeft = FALSE;
    HWND m_owner = nullptr;
    SkinMenuTracker* m_tracker = nullptr;
    UINT m_closeTimer = 0;
    UINT m_openTimer = 0;
    CSKSkinPopupMenu* m_child = nullptr;
    CSKSkinPopupMenu* m_parent = nullptr;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void DeleteItems();
    CSKSkinManagerMetrics* GetMetrics();
    void DrawItem(HDC dc, CSKSkinPopupMenuItem* item, BOOL themed, CSKSkinManagerClass* menuClass, HFONT bold);
    void DrawArrow(HDC dc, const RECT& rect, BOOL themed, COLORREF color);
    void DrawItemBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, BOOL themed);
    void DrawSystemGlyph(HDC dc, HBITMAP which, const RECT& rect, BOOL themed, BOOL enabled, COLORREF color,
                         CSKSkinManagerClass* menuClass);
    HFONT MakeBoldFont();

    CFont m_fallbackFont;
};
