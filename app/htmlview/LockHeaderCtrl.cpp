// CLockHeaderCtrl: the lock on dragging and on the sizing cursor.
#include "app/htmlview/LockHeaderCtrl.h"

#include "win/header.h"

BEGIN_MESSAGE_MAP(CLockHeaderCtrl, CHeaderCtrl)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CLockHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // While locked, a begin-track notification (ANSI or wide) reflected back to this header is
    // answered TRUE and kept from the base class, so a divider drag ends before it starts.
    if (locked && message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && (header->code == HDN_BEGINTRACKA || header->code == HDN_BEGINTRACKW)) {
            if (result)
                *result = TRUE;
            return TRUE;
        }
    }
    return CHeaderCtrl::OnChildNotify(message, wParam, lParam, result);
}

BOOL CLockHeaderCtrl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    // Returning TRUE without calling the base leaves the cursor as it is, so the sizing cursor
    // does not appear over a divider.
    if (locked)
        return TRUE;
    return CHeaderCtrl::OnSetCursor(window, hitTest, message);
}
