// The application frame: the skinned window frame of top-level windows and
// dialogs (every window whose class has no skin object of its own). Besides
// the frame it lays out, draws, hit-tests and hot-tracks the window's menu
// bar in the skin's colours, and runs the menu bar's menus and the system
// menu through the skinned menus instead of the system's.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinPopupMenu;
class SkinMenuTracker;

class CSKSkinObjectApplicationFrame : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectApplicationFrame)

public:
    CSKSkinObjectApplicationFrame();
    ~CSKSkinObjectApplicationFrame() override;

    // Not a child, and a menu with at least one item.
    BOOL HasMenuBar() const;
    void RecalcMenuBar() override;
    void DrawFrame(CDC* dc) override;
    BOOL HandleSysCommand(UINT id, LPARAM lParam) override;
    BOOL TrackHotElement(int x, int y) override;
    int HitTestFrame(int x, int y) override;

    // Lays the items out in the menu bar rectangle (whose top, left and
    // right are set) and sets its bottom.
    void LayoutMenuBar();
    void DrawMenuBar(CDC* dc);
    void RedrawMenuBar();
    // Frame coordinates; the item there, -1 for none.
    int MenuBarItemFromPoint(int x, int y);
    // A tracker started on the menu bar (on the borrowed system menu for a
    // window without one); null when there is nothing to track. Freed with
    // FreeMenuTracking.
    SkinMenuTracker* CreateMenuTracking();
    static void FreeMenuTracking(SkinMenuTracker* tracker);

    // Frame coordinates; empty without a menu bar.
    const RECT& GetMenuBarRect() const { return m_menuBarRect; }
    CSKSkinPopupMenu* GetMenuBarObject() const { return m_menuBarObject; }

protected:
    LRESULT OnAppNcCalcSize(WPARAM, LPARAM);
    LRESULT OnAppNcLButtonDown(WPARAM, LPARAM);
    LRESULT OnAppContextMenu(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ClearMenuBar();

    RECT m_menuBarRect{};
    CSKSkinPopupMenu* m_menuBarObject;
};
