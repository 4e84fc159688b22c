// The skin object of toolbars: every button from the skin's "TOOLBAR" class
// (plain, split and drop-down buttons, separators), its image from the
// toolbar's image lists (greyed or embossed when disabled without a list
// of its own), its caption and drop-down arrow; the parent's custom draw is
// kept, and the tool tips' rectangles are brought up to date before each
// paint. Layout, hot item and pressing stay the control's; the skin reads
// them back through the toolbar's messages.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"
#include "win/toolbar.h"

class CSKSkinObjectToolBar : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectToolBar)

public:
    enum {
        kPartButton = 1,
        kPartDropDownButton = 2,
        kPartSplitButton = 3,
        kPartSplitButtonDropDown = 4,
        kPartSeparator = 5
    };
    // The longest caption drawn, in characters.
    static constexpr int kToolTextMax = 255;

    CSKSkinObjectToolBar();
    ~CSKSkinObjectToolBar() override;

    void DrawToolBar(CDC* dc);
    void DrawToolButton(HDC dc, int index);
    void DrawToolImage(HDC dc, int x, int y, const TBBUTTON& button, UINT itemState);
    // CDIS_ flags of the button at index.
    UINT ItemState(const TBBUTTON& button, int index) const;
    // The button's caption, at most kToolTextMax characters.
    CString ButtonText(const TBBUTTON& button) const;
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnToolEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnToolPrintClient(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void UpdateToolTipRects();
    LRESULT Notify(NMTBCUSTOMDRAW& draw, DWORD stage);
};
