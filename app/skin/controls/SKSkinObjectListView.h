// The skin object of list views: the control paints itself in the skin's
// window colours, handed over at creation and whenever the skin changes
// (the system's back when the skin goes); its border and scroll bars are
// the skin's.
#pragma once

#include "app/skin/controls/SKSkinObjectUser32Control.h"

class CSKSkinObjectListView : public CSKSkinObjectComCtl32Control {
    DECLARE_DYNCREATE(CSKSkinObjectListView)

public:
    CSKSkinObjectListView();
    ~CSKSkinObjectListView() override;

    void OnSkinChanged(BOOL previousState, BOOL newState) override;

protected:
    LRESULT OnListViewCreate(WPARAM, LPARAM);
    LRESULT OnListViewScroll(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // The window colours of the skin, or of the system.
    void SetColors(BOOL fromSkin);
};
