// The skin object of header controls: every item in its hot or pressed
// look from the skin's "HEADER" class, with its image, sort arrow and
// caption; owner-drawn items through the parent; the area right of the
// last item. A filter bar stays the control's own.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectHeader : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectHeader)

public:
    enum { kPartItem = 1 };

    CSKSkinObjectHeader();
    ~CSKSkinObjectHeader() override;

    void DrawHeader(CDC* dc);
    void DrawHeaderItem(CDC* dc, int index, const RECT& rect, int state);
    BOOL IsPressed() const { return m_pressed; }
    int GetHotItem() const { return m_hotItem; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnHeaderPrintClient(WPARAM, LPARAM);
    LRESULT OnHeaderLButtonDown(WPARAM, LPARAM);
    LRESULT OnHeaderLButtonUp(WPARAM, LPARAM);
    LRESULT OnHeaderMouseMove(WPARAM, LPARAM);
    LRESULT OnHeaderMouseLeave(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void TrackHotItem(int x, int y);

    int m_pressed = 0;
    int m_hotItem = -1;
};
