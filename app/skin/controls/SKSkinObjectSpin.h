// The skin object of up-down controls: both arrows from the skin's "SPIN"
// class with their own hot and pressed looks, and the border of a buddy
// edit carried on around the arrows.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectSpin : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectSpin)

public:
    enum { kPartUp = 1, kPartDown = 2, kPartUpHorz = 3, kPartDownHorz = 4 };

    CSKSkinObjectSpin();
    ~CSKSkinObjectSpin() override;

    // Zone 1: the left half of a horizontal control, the lower half of a
    // vertical one; zone 2 the other half; 0 outside or on the middle line.
    int SpinHitTest(POINT point);
    void DrawSpin(CDC* dc);
    // The state a zone is drawn in.
    int ZoneState(int zone, BOOL enabled) const;
    int GetHotZone() const { return m_hotZone; }
    int GetPressedZone() const { return m_pressedZone; }
    // Draws the client area for WM_PAINT (CSKSkinObject::OnPaintClient).
    void DrawClient(CDC* dc) override;

protected:
    LRESULT OnSpinEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnSpinPrintClient(WPARAM, LPARAM);
    LRESULT OnSpinMouseMove(WPARAM, LPARAM);
    LRESULT OnSpinMouseLeave(WPARAM, LPARAM);
    LRESULT OnSpinLButtonDown(WPARAM, LPARAM);
    LRESULT OnSpinLButtonUp(WPARAM, LPARAM);
    LRESULT OnSpinTimer(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    void TrackHotZone(POINT point);
    BOOL IsSpinEnabled();

    int m_hotZone = 0;
    int m_pressedZone = 0;
};
