// A list's header whose column dividers can be locked: while locked, a
// divider cannot be dragged and the sizing cursor does not show.
#pragma once

#include "win/classlib/listctrl.h"

class CLockHeaderCtrl : public CHeaderCtrl {
public:
    CLockHeaderCtrl() = default;

    BOOL locked = FALSE;

protected:
    // HDN_BEGINTRACKA / HDN_BEGINTRACKW of this header answered TRUE while locked.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
