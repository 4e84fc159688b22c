// The skin object of tree views: the control paints itself in the skin's
// window, text and line colours.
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
