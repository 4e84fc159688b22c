// The skin object of tab controls: the pane, every tab with its hot and
// selected looks, images and captions, and the focus rectangle, from the
// skin's "TAB" class; button-style tab controls as the "BUTTON" class's
// push buttons.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectTab : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectTab)

public:
    CSKSkinObjectTab();
    ~CSKSkinObjectTab() override;

    // The orientation predicates of a style value.
    static BOOL IsLeft(DWORD style) { return (style & 0x82u) == 0x80u; }
    static BOOL IsRight(DWORD style) { return (style & 0x82u) == 0x82u; }
    static BOOL IsTop(DWORD style) { return (style & 0x82u) == 0; }
    static BOOL IsBottom(DWORD style) { return (style & 0x82u) == 0x02u; }
    static BOOL IsHorizontal(DWORD style) { return IsTop(style) || IsBottom(style); }

    RECT GetTabStripRect();
    void DrawTabBackground(CDC* dc, const RECT& rect);
    void DrawTabControl(CDC* dc);
    void DrawTabItem(CDC* dc, int item);
    // The part and state DrawTabItem draws an item with ("TAB" class).
    void GetItemPartAndState(int item, int* part, int* state);
    int GetHotItem() const { return m_hotItem; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnTabEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnTabPrintClient(WPARAM, LPARAM);
    LRESULT OnTabMouseMove(WPARAM, LPARAM);
    LRESULT OnTabMouseLeave(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void TrackHotItem(int x, int y);
    void DrawTabItemImage(CDC* dc, RECT& rect, int item);
    void DrawTabItemText(CDC* dc, RECT rect, int item);

    int m_hotItem = -1;
};
