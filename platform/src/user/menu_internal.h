// Menus as the rest of user sees them: the items the frame draws in a menu
// bar, the system menu's close state, and the items a pop-up shows.
#pragma once

#include <string>
#include <vector>

#include "win/menu.h"
#include "window_manager.h"

namespace tessel::platform::user {

struct MenuItemData {
    UINT type = MFT_STRING;
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
    UINT id = 0;
    HMENU submenu = nullptr;  // owned
    std::wstring text;
    ULONG_PTR data = 0;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
    bool Separator() const { return type & MFT_SEPARATOR; }
    bool Enabled() const { return !(state & (MF_GRAYED | MF_DISABLED)); }
};

// A copy of the menu's items; false for a bad menu.
bool MenuItemsOf(HMENU menu, std::vector<MenuItemData>* items);
// With the lock held: the SC_CLOSE item of the window's system menu is
// greyed or disabled (or its class has CS_NOCLOSE).
bool CloseGreyed(const Window& window);
// With the lock held: destroys what a window that goes owns of menus.
void ForgetWindowMenus(Window& window);
// The character after a menu item's or control's mnemonic prefix ("&",
// "&&" stands for itself), upper-cased; 0 for none.
wchar_t MnemonicOf(const std::wstring& text);

}  // namespace tessel::platform::user
