// The skin objects of controls that paint themselves and only take the
// skin's colours or settings: the tree view (window, text and line
// colours), the status bar (its font and height read again) and the month
// calendar (its six colours).
#pragma once

#include "app/skin/controls/SKSkinObjectUser32Control.h"

class CSKSkinObjectTreeView : public CSKSkinObjectComCtl32Control {
    DECLARE_DYNCREATE(CSKSkinObjectTreeView)

public:
    CSKSkinObjectTreeView();
    ~CSKSkinObjectTreeView() override;

    // The skin's colours while skinned, the control's defaults without.
    void OnSkinChanged(BOOL previousState, BOOL newState) override;

protected:
    LRESULT OnTreeViewCreate(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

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

class CSKSkinObjectMonthCal : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectMonthCal)

public:
    CSKSkinObjectMonthCal();
    ~CSKSkinObjectMonthCal() override;

    void RefreshSkinMetrics() override;
};
