// The skin object of scroll-bar controls ("ScrollBar" and its synonyms): the
// control's own bar drawn by the schema from one record, tracked with the
// frame's loop; size boxes filled with the parent's static brush and, for a
// size grip, the skin's size box.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectScrollBar : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectScrollBar)

public:
    CSKSkinObjectScrollBar();
    ~CSKSkinObjectScrollBar() override;

    // Paints the control into dc (client coordinates) through a buffer.
    void PaintControl(HDC dc);
    SkinScrollBarInfo& GetBar() { return m_bar; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnCreateBar(WPARAM, LPARAM);
    LRESULT OnPrintClientBar(WPARAM, LPARAM);
    LRESULT OnEnableBar(WPARAM, LPARAM);
    LRESULT OnMouseMoveBar(WPARAM, LPARAM);
    LRESULT OnMouseLeaveBar(WPARAM, LPARAM);
    LRESULT OnButtonDownBar(WPARAM, LPARAM);
    LRESULT OnSetScrollInfoBar(WPARAM, LPARAM);
    LRESULT OnSetPosBar(WPARAM, LPARAM);
    LRESULT OnGetScrollInfoBar(WPARAM, LPARAM);
    LRESULT OnSetFocusBar(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    BOOL IsSizeBox() const;
    void SetUpRecord();
    void TrackHover(POINT point);

    SkinScrollBarInfo m_bar;
};
