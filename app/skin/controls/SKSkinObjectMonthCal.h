// The skin object of month calendars: the control paints itself in the
// skin's six colours.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectMonthCal : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectMonthCal)

public:
    CSKSkinObjectMonthCal();
    ~CSKSkinObjectMonthCal() override;

    void RefreshSkinMetrics() override;
};
