// The skin object of edits: the skin's border and colours (a disabled or
// read-only edit takes the static colours), around an up-down laid over it.
#pragma once

#include "app/skin/controls/SKSkinObjectUser32Control.h"

class CSKSkinObjectEdit : public CSKSkinObjectUser32Control {
    DECLARE_DYNCREATE(CSKSkinObjectEdit)

public:
    CSKSkinObjectEdit();
    // WM_CTLCOLORSTATIC while disabled or read-only.
    UINT GetCtlColorMessage() override;
    // Leaves alone the 2-pixel strip an attached window (an up-down) lays
    // over the edit's border.
    void DrawFrame(CDC* dc) override;
};
