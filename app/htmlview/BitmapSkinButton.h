// A button painted from bitmaps: normal, pressed, hover, disabled and focus
// pictures, and an optional mask that shapes the window. Bound to a button
// of a dialog by subclassing; it keeps the kind the button had (push
// button, check box or radio button) and becomes owner-drawn. A hover look
// follows the pointer (mouse-leave tracking); a radio-kind button that is
// checked posts kUncheckMessage to the other items of its dialog group.
#pragma once

#include "app/htmlview/HoverTracking.h"
#include "win/classlib/controls.h"
#include "win/classlib/tooltipctrl.h"

class CBitmapSkinButton : public CButton {
public:
    // Posted to the other items of a checked radio button's group.
    static constexpr UINT kUncheckMessage = 0x0500;
    enum Kind { kPushKind = 0, kCheckKind = 2, kRadioKind = 4 };
    enum DrawMode { kDrawNormal = 0, kDrawStretch = 1, kDrawTile = 2 };

    CBitmapSkinButton();
    ~CBitmapSkinButton() override;

    // Bitmap resource ids of the module's resources, 0 for none; a missing
    // disabled picture is the normal one. drawMode: below 0 is normal,
    // above 1 tile. With a mask the window takes the region of its
    // non-white pixels, and in normal mode the mask's size.
    void LoadSkinBitmaps(UINT normal, UINT down, UINT over, UINT disabled, UINT focus, UINT mask, short drawMode,
                         short border, short margin);
    // The previous caption colour.
    COLORREF SetTextColor(COLORREF color);
    void SetToolTipText(LPCWSTR text);
    void RelayToolTipEvent(UINT message, WPARAM wParam, LPARAM lParam);
    void ReleaseTracking();

    int GetKind() const { return kind_; }
    short GetDrawMode() const { return drawMode_; }
    BOOL IsHovering() const { return hover_.Hovering() ? TRUE : FALSE; }
    // The kind of a button style: 2, 3, 5 and 6 are check boxes, 4 and 9
    // radio buttons, the other types push buttons.
    static int KindOfStyle(DWORD style);

    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    void PreSubclassWindow() override;

    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUncheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void DeleteBitmaps();
    void DrawPicture(HDC dc, HBITMAP picture, const RECT& area) const;
    // The release of a click on a check box or radio button.
    void ToggleOnRelease();

    BOOL checked_ = FALSE;
    int kind_ = kPushKind;
    CHoverTracking hover_;
    BOOL tracking_ = FALSE;
    CToolTipCtrl toolTip_;
    HBITMAP normal_ = nullptr, down_ = nullptr, disabled_ = nullptr, mask_ = nullptr, over_ = nullptr, focus_ = nullptr;
    short focusMargin_ = 0;
    COLORREF textColor_;
    HRGN region_ = nullptr;
    int border_ = 0;
    short drawMode_ = kDrawStretch;
};
