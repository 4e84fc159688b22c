// Hover tracking of a markup control: while the pointer moves over the
// window, the window asks once for WM_MOUSELEAVE (TrackMouseEvent) and
// counts as hovered until the leave comes or the tracking is cancelled.
// The markup static and the bitmap button track this way.
#pragma once

#include "win/input.h"

class CHoverTracking {
public:
    // On WM_MOUSEMOVE: asks for the leave unless it is asked for already;
    // true when the hover began now.
    bool Track(HWND window)
    {
        if (hovering_)
            return false;
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
        hovering_ = TrackMouseEvent(&track) != FALSE;
        return hovering_;
    }
    // Gives the leave up (a press takes the pointer over); true when it was
    // asked for and is given up now.
    bool Cancel(HWND window)
    {
        if (!hovering_)
            return false;
        TRACKMOUSEEVENT track{sizeof(track), TME_CANCEL | TME_LEAVE, window, 0};
        if (!TrackMouseEvent(&track))
            return false;
        hovering_ = false;
        return true;
    }
    // On WM_MOUSELEAVE.
    void Left() { hovering_ = false; }
    bool Hovering() const { return hovering_; }

private:
    bool hovering_ = false;
};
