// The skin object of combo boxes: the control paints its text into the
// skin's buffer first, then the skin puts its own border and drop-down
// button over it, in the looks normal, hot, pressed (dropped with the
// button held) and disabled.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectComboBox : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectComboBox)

public:
    enum { kPartDropDown = 1 };

    CSKSkinObjectComboBox();
    ~CSKSkinObjectComboBox() override;

    // WM_CTLCOLORSTATIC while disabled or when the edit part is read-only.
    UINT GetCtlColorMessage() override;
    virtual void DrawComboBox(CDC* dc);
    // The "COMBOBOX" state drawn now: 1 normal, 2 hot, 3 pressed, 4 disabled.
    virtual int GetComboState();
    BOOL IsHot() const { return m_hot; }

protected:
    LRESULT OnComboCreate(WPARAM, LPARAM);
    LRESULT OnComboPaint(WPARAM, LPARAM);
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

// The skin object of date-time pickers: the control paints itself into the
// buffer, the skin puts its border (and, under common controls older than
// 6.10, its drop-down button) and the "no date" check box over it; a click
// on the button strip opens the calendar as Alt+Down does.
class CSKSkinObjectDateTime : public CSKSkinObjectComboBox {
    DECLARE_DYNCREATE(CSKSkinObjectDateTime)

public:
    CSKSkinObjectDateTime();
    ~CSKSkinObjectDateTime() override;

    void OnSkinChanged(BOOL previousState, BOOL newState) override;
    void RefreshSkinMetrics() override;
    void DrawFrame(CDC* dc) override;
    void DrawComboBox(CDC* dc) override;
    // Hot (2) or normal (1); disabled (4).
    int GetComboState() override;

protected:
    LRESULT OnDateTimeCreate(WPARAM, LPARAM);
    LRESULT OnDateTimeLButtonDown(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
