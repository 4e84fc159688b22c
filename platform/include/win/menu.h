// Menus (user, "USER32.DLL"), as data with minimal defaults: menus and their
// items, menu templates, a window's menu bar and system menu, and a plain
// pop-up menu (TrackPopupMenu) driven by the mouse and the keys.
//
// A menu handle is a typed id with a generation count: a destroyed or made
// up value fails with ERROR_INVALID_MENU_HANDLE.
#pragma once

#include "win/bitmap.h"
#include "win/window.h"

// AppendMenuW flags (MF_) and the item types and states they set.
#define MF_INSERT 0x00000000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_STRING 0x00000000u
#define MF_ENABLED 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_BITMAP 0x00000004u
#define MF_CHECKED 0x00000008u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_HILITE 0x00000080u
#define MF_OWNERDRAW 0x00000100u
#define MF_SEPARATOR 0x00000800u
#define MF_DEFAULT 0x00001000u
#define MF_RIGHTJUSTIFY 0x00004000u
// In WM_MENUSELECT flags: the item belongs to a system menu, the
// selection came from the mouse.
#define MF_SYSMENU 0x00002000u
#define MF_MOUSESELECT 0x00008000u
// In menu templates: the last item of its level.
#define MF_END 0x00000080u

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000u
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE 0x00000000u
#define MFS_DEFAULT MF_DEFAULT

// MENUITEMINFOW.fMask
#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_CHECKMARKS 0x00000008u
#define MIIM_TYPE 0x00000010u
#define MIIM_DATA 0x00000020u
#define MIIM_STRING 0x00000040u
#define MIIM_BITMAP 0x00000080u
#define MIIM_FTYPE 0x00000100u

typedef struct tagMENUITEMINFOW {
    UINT cbSize;  // sizeof(MENUITEMINFOW)
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;  // the text; GetMenuItemInfoW copies at most cch - 1 characters and sets cch to the length
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

// MENUINFO.fMask
#define MIM_MAXHEIGHT 0x00000001u
#define MIM_BACKGROUND 0x00000002u
#define MIM_HELPID 0x00000004u
#define MIM_MENUDATA 0x00000008u
#define MIM_STYLE 0x00000010u

// MENUINFO.dwStyle: a choice goes out as WM_MENUCOMMAND by position.
#define MNS_NOTIFYBYPOS 0x08000000u

// The message filter code of a menu's modal loop (WM_ENTERIDLE's wParam).
#define MSGF_MENU 2

// Item bitmaps that stand for a system glyph instead of a bitmap.
#define HBMMENU_CALLBACK ((HBITMAP)(LONG_PTR)-1)
#define HBMMENU_SYSTEM ((HBITMAP)1)
#define HBMMENU_MBAR_RESTORE ((HBITMAP)2)
#define HBMMENU_MBAR_MINIMIZE ((HBITMAP)3)
#define HBMMENU_MBAR_CLOSE ((HBITMAP)5)
#define HBMMENU_MBAR_CLOSE_D ((HBITMAP)6)
#define HBMMENU_MBAR_MINIMIZE_D ((HBITMAP)7)
#define HBMMENU_POPUP_CLOSE ((HBITMAP)8)
#define HBMMENU_POPUP_RESTORE ((HBITMAP)9)
#define HBMMENU_POPUP_MAXIMIZE ((HBITMAP)10)
#define HBMMENU_POPUP_MINIMIZE ((HBITMAP)11)

typedef struct tagMENUINFO {
    DWORD cbSize;  // sizeof(MENUINFO)
    DWORD fMask;
    DWORD dwStyle;
    UINT cyMax;
    HBRUSH hbrBack;
    DWORD dwContextHelpID;
    ULONG_PTR dwMenuData;
} MENUINFO, *LPMENUINFO;
typedef const MENUINFO* LPCMENUINFO;

// The classic menu template: a header of two WORDs (version 0, offset 0),
// then per item its WORD flags (MF_POPUP, MF_END, MF_GRAYED, MF_CHECKED,
// MF_SEPARATOR...), its WORD id unless it is a pop-up, and its text as
// 16-bit units up to a zero unit; a pop-up's items follow it. An item with
// id 0 and no text is a separator too.
typedef void MENUTEMPLATEW;
typedef const MENUTEMPLATEW* LPCMENUTEMPLATEW;

// TrackPopupMenu(Ex)
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u    // no WM_INITMENUPOPUP, WM_MENUSELECT and menu-loop messages
#define TPM_RETURNCMD 0x0100u   // the chosen id is returned instead of sent as WM_COMMAND
#define TPM_SYSTEMMENU 0x0200u  // the menu is a window's system menu (choices go out as WM_SYSCOMMAND)
#define TPM_RECURSE 0x0001u
#define TPM_LAYOUTRTL 0x8000u

typedef struct tagTPMPARAMS {
    UINT cbSize;  // sizeof(TPMPARAMS)
    RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

extern "C" {

PLATFORM_API HMENU CreateMenu();
PLATFORM_API HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
PLATFORM_API BOOL DestroyMenu(HMENU menu);
// flags MF_STRING (text), MF_SEPARATOR, MF_POPUP (idOrMenu is the pop-up,
// which the menu then owns), MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT.
PLATFORM_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
PLATFORM_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
PLATFORM_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
// -1 for a bad menu.
PLATFORM_API int GetMenuItemCount(HMENU menu);
// The text into buffer (at most size - 1 characters and a terminator); its
// length for a null buffer.
PLATFORM_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
PLATFORM_API HMENU GetSubMenu(HMENU menu, int position);
// The item's MF_ state and type bits (a pop-up's item count in the high
// byte); (UINT)-1 when the item does not exist.
PLATFORM_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous MF_GRAYED | MF_DISABLED bits, -1 for a missing item.
// Greying SC_CLOSE in a window's system menu greys its close box.
PLATFORM_API BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// (UINT)-1 removes the default item.
PLATFORM_API BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// (UINT)-1 when the menu has none.
PLATFORM_API UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
PLATFORM_API BOOL GetMenuInfo(HMENU menu, LPMENUINFO info);
// Sets the fields fMask names (the ones GetMenuInfo reads).
PLATFORM_API BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info);

// Menu templates (classic form, see above), read with bounds checks; a bad
// template fails with ERROR_INVALID_DATA.
PLATFORM_API HMENU LoadMenuIndirectW(LPCMENUTEMPLATEW menuTemplate);
PLATFORM_API HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);

// A top-level window's menu bar, drawn below its caption.
PLATFORM_API HMENU GetMenu(HWND window);
PLATFORM_API BOOL SetMenu(HWND window, HMENU menu);
IMPORTED_API(BOOL, DrawMenuBar, (HWND window));
// The window's own copy of the system menu (restore, move, size, minimise,
// maximise, a separator and close), made on first use with the items the
// window's styles do not allow greyed, and close greyed for a CS_NOCLOSE
// class; revert destroys the copy and gives null.
PLATFORM_API HMENU GetSystemMenu(HWND window, BOOL revert);

// A pop-up menu at (x, y) (screen coordinates, aligned by the TPM_ flags)
// that runs its own loop: the mouse highlights and chooses, Up and Down
// move, Right or Enter opens a pop-up item, Left or Esc closes one level,
// Enter chooses, a click elsewhere ends it. With
// TPM_RETURNCMD the chosen id (0 for none); otherwise WM_COMMAND is posted to
// the window and the result is TRUE when an item was chosen.
IMPORTED_API(BOOL, TrackPopupMenu, (HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect));
IMPORTED_API(BOOL, TrackPopupMenuEx, (HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS params));

}  // extern "C"
