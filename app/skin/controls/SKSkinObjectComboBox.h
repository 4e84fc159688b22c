// The skin object of combo boxes: the control paints its text into the
// skin's buffer first, then the skin puts its own border and drop-down
// button over it, in the looks normal, hot, pressed (dropped with the
// button held) and disabled.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

// The combo box's drawing, which the date-time picker's shares: a frame of
// the brush, width pixels wide, just inside rect; one of a colour one pixel
// wide; top and left in one colour, bottom and right in the other.
void SKComboFrame(HDC dc, const RECT& rect, HBRUSH brush, int width);
void SKComboLine(HDC dc, const RECT& rect, COLORREF colour);
void SKComboEdge(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

class CSKSkinObjectComboBox : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectComboBox)

public:
    CSKSkinObjectComboBox();
    ~CSKSkinObjectComboBox() override;

    // WM_CTLCOLORSTATIC while disabled or when the edit part is read-only.
    UINT GetCtlColorMessage() override;
    virtual void DrawComboBox(CDC* dc);
    // The "COMBOBOX" state drawn now (SKComboBoxState).
    virtual int GetComboState();
    BOOL IsHot() const { return m_hot; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnComboCreate(WPARAM, LPARAM);
    LRESULT OnComboEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnComboPrintClient(WPARAM, LPARAM);
    LRESULT OnComboMouseMove(WPARAM, LPARAM);
    LRESULT OnComboMouseLeave(WPARAM, LPARAM);
    LRESULT OnComboPassAndInvalidate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void TrackHot(int x, int y);
    void DrawDropDown(CDC* dc);
    void DrawSimple(CDC* dc);

    int m_hot = 0;
    int m_paintingThrough = 0;
};
