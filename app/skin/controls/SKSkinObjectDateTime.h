// The skin object of date-time pickers: the control paints itself into the
// buffer, the skin puts its border (and, under common controls older than
// 6.10, its drop-down button) and the "no date" check box over it; a click
// on the button strip opens the calendar as Alt+Down does.
#pragma once

#include "app/skin/controls/SKSkinObjectComboBox.h"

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
