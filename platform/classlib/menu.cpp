// Menus, the thread's map of them, and toolbar resources.
#include "win/classlib/menu.h"

#include <cstring>

#include "handle_maps.h"
#include "win/classlib/state.h"
#include "win/resource.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)
IMPLEMENT_DYNAMIC(CToolBar, CWnd)

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    // A handle attached to a CMenu gives that object; any other handle gets a temporary CMenu,
    // kept in the thread's map and returned again for the same handle until the map frees its
    // temporaries, so the pointer should not be kept.
    return tessel::classlib::Maps().menus.Find(menu, [](void* handle) {
        auto* made = new CMenu;
        made->m_hMenu = static_cast<HMENU>(handle);
        return made;
    });
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    // Registering the object lets FromHandle on this thread return it for this handle.
    tessel::classlib::Maps().menus.Add(menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu)
        tessel::classlib::Maps().menus.Remove(menu);
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCEW(id));
}

BOOL CMenu::LoadMenu(LPCWSTR name)
{
    // A menu already held must be destroyed or detached first.
    if (m_hMenu)
        return FALSE;
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), name);
    if (!menu)
        return FALSE;
    return Attach(menu);
}

BOOL CMenu::DestroyMenu()
{
    // Detaching first takes the map entry out before the handle is destroyed.
    HMENU menu = Detach();
    return menu ? ::DestroyMenu(menu) : FALSE;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    // The submenu is a temporary object unless a CMenu is attached to its handle.
    return FromHandle(::GetSubMenu(m_hMenu, position));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* window, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, window ? window->GetSafeHwnd() : nullptr, rect);
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    return LoadToolBar(MAKEINTRESOURCEW(id));
}

BOOL CToolBar::LoadToolBar(LPCWSTR name)
{
    // The old contents are dropped first, so a failed load leaves the toolbar empty.
    m_buttons.clear();
    m_sizeImage = CSize(0, 0);
    m_bitmap.DeleteObject();
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(module, name, RT_TOOLBAR);
    if (!found)
        return FALSE;
    const DWORD size = ::SizeofResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    // Read as bytes: the record holds 16-bit little-endian words.
    auto word = [&](DWORD index) { return static_cast<WORD>(bytes[2 * index] | bytes[2 * index + 1] << 8); };
    if (!bytes || size < 8 || word(0) != 1)
        return FALSE;
    // The record holds a version of 1, the image width, the image height and the button count,
    // then one command ID per button; the size check keeps every read inside the resource.
    const DWORD count = word(3);
    if (size < 8 + 2 * count)
        return FALSE;
    std::vector<UINT> buttons;
    for (DWORD i = 0; i < count; ++i)
        buttons.push_back(word(4 + i));
    // The bitmap resource carries the same name as the toolbar record.
    if (!m_bitmap.LoadBitmap(name))
        return FALSE;
    // Buttons and image size are stored only after the bitmap has loaded.
    m_buttons = std::move(buttons);
    m_sizeImage = CSize(word(1), word(2));
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)] : 0;
}
