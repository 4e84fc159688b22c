// The skin object of status bars: the control paints itself and reads its
// font and height again when the skin's metrics change.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectStatusBar : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectStatusBar)

public:
    CSKSkinObjectStatusBar();
    ~CSKSkinObjectStatusBar() override;

    void RefreshSkinMetrics() override;

protected:
    LRESULT OnStatusBarCreate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
