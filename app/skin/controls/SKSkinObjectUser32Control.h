// The skin objects of the text-entry and list controls that paint
// themselves: the skin gives them its border, its background colours
// through the control-colour messages, and skinned scroll bars kept in step
// with the control. List boxes here; edits (SKSkinObjectEdit.h), list and
// tree views derive from these.
#pragma once

#include "app/skin/frame/SKSkinObjectFrame.h"

class CSKSkinObjectUser32Control : public CSKSkinObjectFrame {
    DECLARE_DYNCREATE(CSKSkinObjectUser32Control)

public:
    CSKSkinObjectUser32Control();
    ~CSKSkinObjectUser32Control() override;

    // Repaints a visible bar whose position or range changed since the
    // last look; only where the controls' own bars are older than 6.0.
    virtual void UpdateScrollBars();
    // How often a bar was repainted for a change (what the tests read).
    int GetBarRepaintCount() const { return m_barRepaints; }

protected:
    LRESULT OnControlScroll(WPARAM, LPARAM);
    LRESULT OnControlWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnControlEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnControlKey(WPARAM, LPARAM);
    LRESULT OnControlMouseWheel(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // The bars of both kinds, once the version rule lets them through.
    void UpdateBarsNow();

    SCROLLINFO m_horzInfo{};
    SCROLLINFO m_vertInfo{};
    int m_barRepaints = 0;
};

class CSKSkinObjectComCtl32Control : public CSKSkinObjectUser32Control {
    DECLARE_DYNCREATE(CSKSkinObjectComCtl32Control)

public:
    // Only on the Windows 95/98/Me family.
    void UpdateScrollBars() override;
};

class CSKSkinObjectListBox : public CSKSkinObjectUser32Control {
    DECLARE_DYNCREATE(CSKSkinObjectListBox)

public:
    CSKSkinObjectListBox();
};
