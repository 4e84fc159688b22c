// Menus and toolbar resources of the class library: CMenu owns a menu
// handle (destroyed with it); FromHandle gives the permanent object of a
// handle or a temporary one that lives until the thread's loop goes idle.
// CToolBar only reads a toolbar resource and its bitmap: the layer has no
// toolbar window.
#pragma once

#include <vector>

#include "win/classlib/gdiobj.h"
#include "win/classlib/wnd.h"
#include "win/menu.h"

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)

public:
    CMenu() = default;
    ~CMenu() override;

    HMENU m_hMenu = nullptr;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU menu);
    // Takes a handle without an object; FALSE when this one holds one.
    BOOL Attach(HMENU menu);
    HMENU Detach();
    // A menu resource of the current resource handle (AfxGetResourceHandle).
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCWSTR name);
    BOOL DestroyMenu();

    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    // The pop-up at the position, as a (perhaps temporary) object; null for none.
    CMenu* GetSubMenu(int position) const;
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window, LPCRECT rect = nullptr);
};

// The resource type of toolbar records: version 1, image width and height,
// the button count and the buttons' command ids (0 a separator), 16 bits each.
#define RT_TOOLBAR MAKEINTRESOURCEW(241)

class CToolBar : public CWnd {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar() = default;

    // The toolbar record and the bitmap of the same name from the current
    // resource handle; FALSE, with nothing kept, when either is missing or
    // the record is cut short or of another version.
    BOOL LoadToolBar(UINT id);
    BOOL LoadToolBar(LPCWSTR name);

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    // The button's command id (0 for a separator); 0 out of range.
    UINT GetItemID(int index) const;
    CSize GetImageSize() const { return m_sizeImage; }
    CBitmap& GetBitmap() { return m_bitmap; }

private:
    std::vector<UINT> m_buttons;
    CSize m_sizeImage{0, 0};
    CBitmap m_bitmap;
};
