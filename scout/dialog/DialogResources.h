// The resources of ScoutDlg's own module (scout/resources/resources.txt):
// the ids of its pictures, and the module that holds them.
#pragma once

#include "win/gdi.h"

// The library's own module: its texts and pictures are the dialog's. (A
// program that links the dialog's code carries them itself.)
HINSTANCE ScoutResourceModule();
// A picture of that module as a DIB section; null when it is missing.
HBITMAP LoadScoutBitmap(UINT id);

// Pictures of the device list, its header and its status marks.
enum ScoutBitmap : unsigned {
    IDB_SORT_UP = 5002,          // 7 x 10, white around the arrow
    IDB_CHECK_IMAGES = 5003,     // four 14 x 14 check boxes on green
    IDB_HEADER_BACK = 5004,      // 1 x 18 strip behind the header
    IDB_HEADER_HOT_MID = 5005,   // 1 x 18, the hot column's middle
    IDB_HEADER_HOT_LEFT = 5006,  // 4 x 18 edges of the hot column
    IDB_HEADER_HOT_RIGHT = 5007,
    IDB_HEADER_PRESSED_MID = 5008,   // 1 x 18, the pressed column's middle
    IDB_HEADER_PRESSED_LEFT = 5009,  // 4 x 18 edges of the pressed column
    IDB_HEADER_PRESSED_RIGHT = 5010,
    IDB_SORT_DOWN = 5011,       // 7 x 10, white around the arrow
    IDB_STATUS_ERROR = 5012,    // 16 x 16 on white
    IDB_STATUS_WARNING = 5013,  // 16 x 16 on white
    IDB_STATUS_LOGIN = 5014,    // 16 x 16 on white
    IDB_ROW_HEIGHT = 5022,      // 1 x 27: the small image that makes rows 28 pixels high
    IDB_STATUS_OFFLINE = 9104,  // 21 x 21 on white
};

// The notice pop-up of the device list: the balloon behind it on an odd
// row, under the selection and on an even row (333 x 81), the close
// button's four 10 x 10 frames, and its warning and error icons.
enum ScoutNoticeBitmap : unsigned {
    IDB_NOTICE_ODD = 5015,
    IDB_NOTICE_SELECTED = 5016,
    IDB_NOTICE_EVEN = 5017,
    IDB_NOTICE_CLOSE = 5019,
    IDB_NOTICE_WARNING = 5020,  // 40 x 40
    IDB_NOTICE_ERROR = 5021,    // 48 x 48
};

// The search dialog's search-mode panels.
enum ScoutPanelBitmap : unsigned {
    IDB_PANEL_SELECTED_RIGHT = 9069,  // the panels' pieces, 102 high
    IDB_PANEL_NORMAL = 9070,          // 5 wide
    IDB_PANEL_HOVER = 9072,
    IDB_PANEL_HOVER_LEFT = 9073,  // edges 6 wide
    IDB_PANEL_HOVER_RIGHT = 9074,
    IDB_PANEL_PRESSED = 9075,
    IDB_PANEL_PRESSED_LEFT = 9076,
    IDB_PANEL_PRESSED_RIGHT = 9077,
    IDB_PANEL_SELECTED = 9078,
    IDB_PANEL_SELECTED_LEFT = 9079,
    IDB_BUSY_SPINNER = 9086,  // 288 x 24, twelve frames for SRCINVERT
    IDB_PANEL_MARK = 9103,    // 2 x 100 on black
    // 75 x 75 on black: Search Now, one address, an address range, each
    // normal, hot, pressed, current and disabled.
    IDB_MODE1_NORMAL = 9091,
    IDB_MODE1_HOT = 9111,
    IDB_MODE1_PRESSED = 9113,
    IDB_MODE1_CURRENT = 9101,
    IDB_MODE1_DISABLED = 9100,
    IDB_MODE2_NORMAL = 9094,
    IDB_MODE2_HOT = 9105,
    IDB_MODE2_PRESSED = 9107,
    IDB_MODE2_CURRENT = 9096,
    IDB_MODE2_DISABLED = 9095,
    IDB_MODE3_NORMAL = 9097,
    IDB_MODE3_HOT = 9114,
    IDB_MODE3_PRESSED = 9115,
    IDB_MODE3_CURRENT = 9099,
    IDB_MODE3_DISABLED = 9098,
};

// The colour the check images are drawn on (their mask), and the one the
// status marks and sort arrows are drawn on (transparent when they are put).
constexpr COLORREF kCheckImageMask = RGB(0, 255, 0);
constexpr COLORREF kMarkBackground = RGB(255, 255, 255);
