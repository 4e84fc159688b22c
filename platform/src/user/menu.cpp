// Menus as data: menus and their items, menu templates, a window's menu bar
// and its copy of the system menu. The menu table is guarded by the window
// manager's lock.
#include <algorithm>
#include <utility>

#include "menu_internal.h"
#include "template_reader.h"
#include "typed_table.h"
#include "win/error.h"
#include "win/resource.h"

namespace tessel::platform::user {

namespace {

// A kind no GDI object, icon, window or hook has.
constexpr uint32_t kMenuKind = 19;

// Keeps every menu as a shared Menu record in a process-wide typed table keyed by HMENU, and
// implements the Win32 menu calls over it. Public entry points take the window manager's lock,
// resolve the handle with FindMenu or, for one item, with Locate, and then read or edit the item
// vector in place. Helpers in the anonymous namespace expect that lock to be held already. A
// pop-up item owns its submenu handle, so Destroy removes a menu and then each submenu its items
// hold. Templates and the system menu are built by repeated AppendMenuW calls, and
// ForgetWindowMenus releases a window's bar and its system-menu copy.
struct Menu {
    bool popup = false;
    std::vector<MenuItemData> items;
    MENUINFO info{};
    HWND systemMenuOf = nullptr;  // the window whose system menu this is
};

// Lookups pass kMenuKind, so only handles that were added as menus resolve here.
gdi::TypedTable<Menu>& Menus()
{
    static auto* table = new gdi::TypedTable<Menu>;  // menus may be destroyed from static destructors
    return *table;
}

// Sets ERROR_INVALID_MENU_HANDLE when the table has no menu under the handle and leaves the last
// error untouched on success. The returned shared_ptr keeps the record alive while the caller
// holds it.
std::shared_ptr<Menu> FindMenu(HMENU handle)
{
    std::shared_ptr<Menu> menu = Menus().Find(handle, kMenuKind);
    if (!menu)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return menu;
}

// Registers an empty menu with MENUINFO's cbSize filled in. A null return, with
// ERROR_NOT_ENOUGH_MEMORY, means the table refused the entry.
HMENU NewMenu(bool popup)
{
    auto menu = std::make_shared<Menu>();
    menu->popup = popup;
    menu->info.cbSize = sizeof(MENUINFO);
    void* handle = Menus().Add(std::move(menu), kMenuKind);
    if (!handle)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HMENU>(handle);
}

// The item an MF_BYPOSITION position or MF_BYCOMMAND id names, searching
// pop-ups for an id; false when none does. With the lock held.
bool Locate(HMENU handle, UINT item, bool byPosition, std::shared_ptr<Menu>* owner, size_t* index, int depth = 0)
{
    // The depth cap of 32 stops the recursion below, so a menu that reaches itself through its own
    // pop-ups ends the search instead of recursing without end.
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu || depth > 32)
        return false;
    // By position only this menu is searched: in a four-item menu, position 3 is index 3 and
    // position 4 fails.
    if (byPosition) {
        if (item >= menu->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        *owner = menu;
        *index = item;
        return true;
    }
    // By id, this menu's own command items are tried before any pop-up. Pop-ups are then searched
    // depth first in item order, so when ids repeat the first match wins.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItemData& it = menu->items[i];
        if (!it.submenu && it.id == item) {
            *owner = menu;
            *index = i;
            return true;
        }
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        // A failed nested search sets ERROR_MENU_ITEM_NOT_FOUND, but the loop keeps going. A later
        // match still returns true, with owner and index naming the submenu that holds the item.
        if (menu->items[i].submenu && Locate(menu->items[i].submenu, item, false, owner, index, depth + 1))
            return true;
    }
    // A pop-up item by its menu's handle, as the original keeps it as its id.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        // ItemFromFlags stores the handle cut to UINT as such an item's id, and this comparison
        // matches that value. It runs only after every command item has been tried.
        if (menu->items[i].submenu && static_cast<UINT>(reinterpret_cast<UINT_PTR>(menu->items[i].submenu)) == item) {
            *owner = menu;
            *index = i;
            return true;
        }
    }
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

void Destroy(HMENU handle, int depth)
{
    // The record leaves the table before its items are walked. A handle that reaches here twice,
    // through a shared submenu or a cycle, finds nothing the second time and stops.
    std::shared_ptr<Menu> menu = Menus().Remove(handle, kMenuKind);
    if (!menu || depth > 32)
        return;
    for (const MenuItemData& item : menu->items) {
        if (item.submenu)
            Destroy(item.submenu, depth + 1);
    }
}

// The item an AppendMenuW call describes; false with the error set.
bool ItemFromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR text, MenuItemData* item)
{
    // Only the listed state and type bits are kept. For example, MF_POPUP | MF_GRAYED keeps
    // MF_GRAYED as state, and the pop-up is marked only by submenu.
    item->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    item->type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    // A pop-up's idOrMenu is its submenu handle and must already be a menu. The same value cut to
    // UINT also becomes its id, which Locate's last pass relies on.
    if (flags & MF_POPUP) {
        auto submenu = reinterpret_cast<HMENU>(idOrMenu);
        if (!FindMenu(submenu))
            return false;
        item->submenu = submenu;
        item->id = static_cast<UINT>(idOrMenu);
    } else {
        item->id = static_cast<UINT>(idOrMenu);
    }
    // Separator, bitmap and owner-draw are tried in that order and exclude one another. For a
    // bitmap, text carries the HBITMAP; for owner-draw, it is kept as item data. Text is stored
    // only for plain string items, and a null text leaves it empty.
    if (flags & MF_SEPARATOR) {
        item->type |= MFT_SEPARATOR;
    } else if (flags & MF_BITMAP) {
        item->type |= MFT_BITMAP;
        item->bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(text));
    } else if (flags & MF_OWNERDRAW) {
        item->type |= MFT_OWNERDRAW;
        item->data = reinterpret_cast<ULONG_PTR>(text);
    } else if (text) {
        item->text = text;
    }
    return true;
}

// Reads a classic menu template's items (one level and its pop-ups); false
// for a template that runs past its end.
bool ReadTemplateItems(TemplateReader& reader, HMENU menu, int depth)
{
    // Past 32 nested pop-ups the whole load fails, so a template cannot drive the recursion
    // deeper.
    if (depth > 32)
        return false;
    for (;;) {
        WORD flags = 0, id = 0;
        std::wstring text;
        // Each item starts with a flags word. A pop-up item has no id word and goes straight to
        // its text, while a command item has its id before the text.
        if (!reader.Word(&flags))
            return false;
        const bool popup = flags & MF_POPUP;
        if ((!popup && !reader.Word(&id)) || !reader.Text(&text))
            return false;
        UINT itemFlags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK |
                                  MF_RIGHTJUSTIFY);
        // A command item with id 0 and empty text is read as a separator even without MF_SEPARATOR
        // in its flags.
        if (!popup && id == 0 && text.empty())
            itemFlags |= MF_SEPARATOR;
        UINT_PTR value = id;
        if (popup) {
            // The pop-up's own items follow its text in the stream, so they are read recursively
            // before the next sibling. On failure the half-built submenu is destroyed, because no
            // item holds it yet.
            HMENU submenu = NewMenu(true);
            if (!submenu || !ReadTemplateItems(reader, submenu, depth + 1)) {
                if (submenu)
                    Destroy(submenu, 0);
                return false;
            }
            itemFlags |= MF_POPUP;
            value = reinterpret_cast<UINT_PTR>(submenu);
        }
        // AppendMenuW takes the window manager's lock again while the caller holds it. A pop-up
        // item appended here holds submenu, so destroying the parent later also destroys it.
        if (!AppendMenuW(menu, itemFlags, value, text.c_str()))
            return false;
        // MF_END closes the current level after its item is appended. The top level returns to
        // MenuFromTemplate, and a nested one returns to its parent's loop.
        if (flags & MF_END)
            return true;
    }
}

// The header is a version word that must be 0, then an offset word giving how many bytes the
// reader skips before the item list. Any failure destroys the partly built menu.
HMENU MenuFromTemplate(const BYTE* data, size_t size)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    TemplateReader reader(data, size);
    WORD version = 0, offset = 0;
    HMENU menu = nullptr;
    if (reader.Word(&version) && reader.Word(&offset) && version == 0 && reader.Skip(offset)) {
        menu = NewMenu(false);
        if (menu && !ReadTemplateItems(reader, menu, 0)) {
            Destroy(menu, 0);
            menu = nullptr;
        }
    }
    // A failed NewMenu also lands here, so its ERROR_NOT_ENOUGH_MEMORY is replaced by
    // ERROR_INVALID_DATA.
    if (!menu)
        SetLastError(ERROR_INVALID_DATA);
    return menu;
}

// What a system menu holds for the window's styles.
void FillSystemMenu(HMENU menu, const Window& window)
{
    // Enablement follows the window's current style. Maximized with a minimize box: Restore and
    // Minimize are enabled, and Move, Size and Maximize are greyed. Minimized: Restore, Move and,
    // with WS_MAXIMIZEBOX, Maximize are enabled.
    const DWORD style = window.style;
    const bool iconic = style & WS_MINIMIZE;
    const bool zoomed = style & WS_MAXIMIZE;
    auto state = [](bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; };
    AppendMenuW(menu, MF_STRING | state(iconic || zoomed), SC_RESTORE, L"&Restore");
    AppendMenuW(menu, MF_STRING | state(!zoomed), SC_MOVE, L"&Move");
    AppendMenuW(menu, MF_STRING | state((style & WS_THICKFRAME) && !iconic && !zoomed), SC_SIZE, L"&Size");
    AppendMenuW(menu, MF_STRING | state((style & WS_MINIMIZEBOX) && !iconic), SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(menu, MF_STRING | state((style & WS_MAXIMIZEBOX) && !zoomed), SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // Close is greyed when the window's class has CS_NOCLOSE. CloseGreyed later reads this item
    // back.
    AppendMenuW(menu, MF_STRING | state(!(window.cls->style & CS_NOCLOSE)), SC_CLOSE, L"&Close\tAlt+F4");
    // Marks Close as the default item by its command id. SetMenuDefaultItem takes the lock again,
    // as AppendMenuW does.
    SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
}

// The frame of the window a system menu belongs to shows its close box again.
void RedrawSystemMenuOwner(const std::shared_ptr<Menu>& menu)
{
    // Only a copy made by GetSystemMenu has systemMenuOf set, so edits to other menus redraw
    // nothing. A window that no longer exists is skipped.
    HWND window = menu->systemMenuOf;
    if (window && IsWindow(window))
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

}  // namespace

bool MenuItemsOf(HMENU handle, std::vector<MenuItemData>* items)
{
    // Copies the whole item vector under the lock, so the caller can use the items after the lock
    // is released even if the menu changes.
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu)
        return false;
    *items = menu->items;
    return true;
}

bool CloseGreyed(const Window& window)
{
    if (window.cls->style & CS_NOCLOSE)
        return true;
    // Menus().Find is used rather than FindMenu, so a window without a valid system-menu copy
    // leaves the last error alone. In that case Close counts as available.
    std::shared_ptr<Menu> menu = window.systemMenu ? Menus().Find(window.systemMenu, kMenuKind) : nullptr;
    if (!menu)
        return false;
    // Only the first top-level command item with id SC_CLOSE counts. If there is no such item,
    // Close also reads as not greyed.
    auto close = std::find_if(menu->items.begin(), menu->items.end(),
                              [](const MenuItemData& item) { return !item.submenu && item.id == SC_CLOSE; });
    return close != menu->items.end() && !close->Enabled();
}

void ForgetWindowMenus(Window& window)
{
    // std::exchange clears the window's field before Destroy runs, so the window never holds a
    // handle that has left the table.
    if (HMENU system = std::exchange(window.systemMenu, nullptr))
        Destroy(system, 0);
    if (HMENU bar = std::exchange(window.menu, nullptr))
        Destroy(bar, 0);
}

HMENU MenuFromData(const BYTE* data, size_t size)
{
    // The lock is held across the whole parse, including each nested AppendMenuW call.
    WmGuard guard(WmLock());
    return MenuFromTemplate(data, size);
}

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

HMENU CreateMenu()
{
    WmGuard guard(WmLock());
    // A menu-bar menu; CreatePopupMenu below differs only in the popup flag.
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    WmGuard guard(WmLock());
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    WmGuard guard(WmLock());
    // Checking first gives FALSE with ERROR_INVALID_MENU_HANDLE for a bad handle, since Destroy
    // reports nothing. Submenus held by its items are destroyed with it.
    if (!FindMenu(menu))
        return FALSE;
    Destroy(menu, 0);
    return TRUE;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrMenu, LPCWSTR text)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    MenuItemData item;
    // The item is built before anything is added, so a bad submenu handle leaves the menu
    // unchanged. A new item always goes at the end.
    if (!menu || !ItemFromFlags(flags, idOrMenu, text, &item))
        return FALSE;
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenuItemW(HMENU handle, UINT position, BOOL byPosition, LPCMENUITEMINFOW info)
{
    // The size check runs before the lock is taken. A MENUITEMINFOW of any other size is rejected
    // with ERROR_INVALID_PARAMETER.
    if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    MenuItemData item;
    const UINT mask = info->fMask;
    // Fields that fMask does not name keep MenuItemData's defaults: a string item with state 0, id
    // 0 and no submenu.
    if (mask & (MIIM_FTYPE | MIIM_TYPE))
        item.type = info->fType;
    if (mask & MIIM_STATE)
        item.state = info->fState;
    if (mask & MIIM_ID)
        item.id = info->wID;
    // A null hSubMenu is accepted and makes a plain item. A non-null one must already be a menu,
    // and the new item then holds it.
    if (mask & MIIM_SUBMENU) {
        if (info->hSubMenu && !FindMenu(info->hSubMenu))
            return FALSE;
        item.submenu = info->hSubMenu;
    }
    if (mask & MIIM_CHECKMARKS) {
        item.checked = info->hbmpChecked;
        item.unchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA)
        item.data = info->dwItemData;
    if (mask & MIIM_BITMAP)
        item.bitmap = info->hbmpItem;
    // Text is taken for MIIM_STRING, or for the older MIIM_TYPE when the type is a plain string. A
    // null dwTypeData gives empty text.
    if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(info->fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW))))
        item.text = info->dwTypeData ? info->dwTypeData : L"";
    // With MIIM_TYPE and MFT_BITMAP, dwTypeData carries the bitmap handle and overrides any
    // hbmpItem set above.
    if ((mask & MIIM_TYPE) && (info->fType & MFT_BITMAP))
        item.bitmap = reinterpret_cast<HBITMAP>(info->dwTypeData);
    size_t at = menu->items.size();
    // A position past the end appends: with three items, position 7 inserts at index 3.
    if (byPosition) {
        at = std::min<size_t>(position, menu->items.size());
    } else {
        std::shared_ptr<Menu> owner;
        size_t index = 0;
        // By command, the new item goes in front of the matched item inside whichever menu or
        // pop-up holds it, which may be a submenu of handle. An unknown id fails, and nothing is
        // inserted.
        if (!Locate(handle, position, false, &owner, &index))
            return FALSE;
        menu = owner;
        at = index;
    }
    menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU handle, UINT position, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu;
    size_t index = 0;
    // Locate resolves both menu and index, so by command the info can come from an item in a
    // nested pop-up.
    if (!Locate(handle, position, byPosition, &menu, &index))
        return FALSE;
    const MenuItemData& item = menu->items[index];
    const UINT mask = info->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = item.type;
    if (mask & MIIM_STATE)
        info->fState = item.state;
    if (mask & MIIM_ID)
        info->wID = item.id;
    if (mask & MIIM_SUBMENU)
        info->hSubMenu = item.submenu;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = item.checked;
        info->hbmpUnchecked = item.unchecked;
    }
    if (mask & MIIM_DATA)
        info->dwItemData = item.data;
    if (mask & MIIM_BITMAP)
        info->hbmpItem = item.bitmap;
    // For a bitmap item under MIIM_TYPE, dwTypeData receives the bitmap handle instead of text,
    // and cch is left as it was.
    if ((mask & MIIM_TYPE) && (item.type & MFT_BITMAP)) {
        info->dwTypeData = reinterpret_cast<LPWSTR>(item.bitmap);
    } else if (mask & (MIIM_STRING | MIIM_TYPE)) {
        // Copies at most cch - 1 characters plus a terminator, then sets cch to the count copied.
        // For "Open" with cch 3, "Op" is written and cch becomes 2. With no buffer or cch 0, only
        // the full length is reported.
        if (info->dwTypeData && info->cch > 0) {
            size_t copied = std::min<size_t>(item.text.size(), info->cch - 1);
            std::wmemcpy(info->dwTypeData, item.text.data(), copied);
            info->dwTypeData[copied] = L'\0';
            info->cch = static_cast<UINT>(copied);
        } else {
            info->cch = static_cast<UINT>(item.text.size());
        }
    }
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    // -1 marks a bad handle; a valid empty menu gives 0.
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

int GetMenuStringW(HMENU handle, UINT position, LPWSTR buffer, int size, UINT flags)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu;
    size_t index = 0;
    // flags & MF_BYPOSITION picks the lookup mode. By command, an item in any nested pop-up can be
    // found.
    if (!Locate(handle, position, flags & MF_BYPOSITION, &menu, &index))
        return 0;
    const std::wstring& text = menu->items[index].text;
    // With no buffer or a size of 0 or less, the full text length is returned and nothing is
    // written. Otherwise the text is cut to size - 1 characters: "Close" with size 3 copies "Cl"
    // and returns 2.
    if (!buffer || size <= 0)
        return static_cast<int>(text.size());
    size_t copied = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}

HMENU GetSubMenu(HMENU handle, int position)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    // Only this menu's own items are indexed. A negative or too-large position, or a command item,
    // yields null without setting an error.
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<size_t>(position)].submenu;
}

UINT GetMenuState(HMENU handle, UINT position, UINT flags)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu;
    size_t index = 0;
    if (!Locate(handle, position, flags & MF_BYPOSITION, &menu, &index))
        return static_cast<UINT>(-1);
    const MenuItemData& item = menu->items[index];
    // State and the listed type bits merge into one value. A pop-up item adds MF_POPUP and its
    // submenu's item count in bits 8 to 15, masked to 0xFF, so 300 items report 44 << 8.
    UINT state =
        item.state |
        (item.type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MFT_RADIOCHECK));
    if (item.submenu) {
        std::shared_ptr<Menu> submenu = FindMenu(item.submenu);
        state |= MF_POPUP | (submenu ? static_cast<UINT>(submenu->items.size() & 0xFF) << 8 : 0);
    }
    return state;
}

BOOL EnableMenuItem(HMENU handle, UINT position, UINT enable)
{
    std::shared_ptr<Menu> menu;
    UINT previous;
    {
        WmGuard guard(WmLock());
        size_t index = 0;
        // The lock covers only the lookup and the edit in this inner scope. A missing item returns
        // -1.
        if (!Locate(handle, position, enable & MF_BYPOSITION, &menu, &index))
            return -1;
        MenuItemData& item = menu->items[index];
        // The result is the item's earlier MF_GRAYED and MF_DISABLED bits. Only those two bits of
        // enable are applied, so MF_ENABLED, being zero, clears both.
        previous = item.state & (MF_GRAYED | MF_DISABLED);
        item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    }
    // menu is the owner that Locate found. Changing SC_CLOSE on a window's system-menu copy
    // therefore repaints that window's frame once the lock has been released.
    RedrawSystemMenuOwner(menu);
    return static_cast<BOOL>(previous);
}

BOOL SetMenuDefaultItem(HMENU handle, UINT position, UINT byPosition)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    size_t chosen = menu->items.size();
    // Position -1 leaves chosen equal to the item count, which no index matches, so the loop below
    // clears every default.
    if (position != static_cast<UINT>(-1)) {
        if (byPosition) {
            chosen = position;
        } else {
            // By command, only this menu's own non-popup items are searched, unlike Locate. The
            // first id match wins.
            chosen = static_cast<size_t>(
                std::find_if(menu->items.begin(), menu->items.end(),
                             [&](const MenuItemData& item) { return !item.submenu && item.id == position; }) -
                menu->items.begin());
        }
        if (chosen >= menu->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
    }
    // After this loop, at most one item carries MF_DEFAULT.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (i == chosen)
            menu->items[i].state |= MF_DEFAULT;
        else
            menu->items[i].state &= ~MF_DEFAULT;
    }
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU handle, UINT byPosition, UINT)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu)
        return static_cast<UINT>(-1);
    // Returns the first item marked default, as its index or its id. The third argument is
    // ignored, and -1 as UINT means none or a bad handle.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].state & MF_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : menu->items[i].id;
    }
    return static_cast<UINT>(-1);
}

BOOL GetMenuInfo(HMENU handle, LPMENUINFO info)
{
    if (!info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    // Only fields named in fMask are copied out; the rest of info stays as the caller set it.
    const MENUINFO& own = menu->info;
    if (info->fMask & MIM_STYLE)
        info->dwStyle = own.dwStyle;
    if (info->fMask & MIM_MAXHEIGHT)
        info->cyMax = own.cyMax;
    if (info->fMask & MIM_BACKGROUND)
        info->hbrBack = own.hbrBack;
    if (info->fMask & MIM_HELPID)
        info->dwContextHelpID = own.dwContextHelpID;
    if (info->fMask & MIM_MENUDATA)
        info->dwMenuData = own.dwMenuData;
    return TRUE;
}

BOOL SetMenuInfo(HMENU handle, LPCMENUINFO info)
{
    if (!info || info->cbSize != sizeof(MENUINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    std::shared_ptr<Menu> menu = FindMenu(handle);
    if (!menu)
        return FALSE;
    // Each MIM bit updates only its own field, so a mask of just MIM_STYLE changes dwStyle and
    // nothing else.
    MENUINFO& own = menu->info;
    if (info->fMask & MIM_STYLE)
        own.dwStyle = info->dwStyle;
    if (info->fMask & MIM_MAXHEIGHT)
        own.cyMax = info->cyMax;
    if (info->fMask & MIM_BACKGROUND)
        own.hbrBack = info->hbrBack;
    if (info->fMask & MIM_HELPID)
        own.dwContextHelpID = info->dwContextHelpID;
    if (info->fMask & MIM_MENUDATA)
        own.dwMenuData = info->dwMenuData;
    return TRUE;
}

HMENU LoadMenuIndirectW(LPCMENUTEMPLATEW menuTemplate)
{
    const auto* data = static_cast<const BYTE*>(menuTemplate);
    // The byte count comes from TemplateReader::BoundOf on the template pointer, and parsing then
    // proceeds as for a resource.
    return MenuFromData(data, TemplateReader::BoundOf(data));
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name)
{
    // A missing resource returns null with whatever error FindResourceW left. A null data pointer
    // reaches MenuFromTemplate, which reports ERROR_INVALID_PARAMETER.
    HRSRC resource = FindResourceW(instance, name, RT_MENU);
    if (!resource)
        return nullptr;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    return MenuFromData(data, SizeofResource(instance, resource));
}

HMENU GetMenu(HWND handle)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    // Child windows report no menu, matching SetMenu's refusal to give them one.
    return window && !window->Child() ? window->menu : nullptr;
}

BOOL SetMenu(HWND handle, HMENU menu)
{
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return FALSE;
        // A null menu removes the bar. A bad handle fails with ERROR_INVALID_MENU_HANDLE from
        // FindMenu, and a child window fails with ERROR_INVALID_PARAMETER.
        if (window->Child() || (menu && !FindMenu(menu))) {
            if (window->Child())
                SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The previous bar is replaced without being destroyed; ForgetWindowMenus destroys only
        // the menu set last.
        window->menu = menu;
    }
    // SWP_FRAMECHANGED makes the frame be recomputed for the new bar. It runs after the lock's
    // scope has ended.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL DrawMenuBar(HWND handle)
{
    if (!FindWindowObject(handle))
        return FALSE;
    // Only checks that the window exists, then invalidates its frame so the bar is drawn again
    // with it.
    return RedrawWindow(handle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

HMENU GetSystemMenu(HWND handle, BOOL revert)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window || window->Child())
        return nullptr;
    // Revert destroys the window's copy and returns null. The next call without revert builds a
    // fresh copy from the current styles.
    if (revert) {
        if (HMENU copy = std::exchange(window->systemMenu, nullptr))
            Destroy(copy, 0);
        return nullptr;
    }
    // The copy is built once and reused, so its greyed states reflect the styles when it was made
    // unless callers change them with EnableMenuItem.
    if (!window->systemMenu) {
        HMENU menu = NewMenu(true);
        if (!menu)
            return nullptr;
        FillSystemMenu(menu, *window);
        // systemMenuOf lets EnableMenuItem redraw this window's frame. The menu was just added
        // under the same held lock.
        FindMenu(menu)->systemMenuOf = handle;
        window->systemMenu = menu;
    }
    return window->systemMenu;
}
