// What a control shows that is no window of its own (a list view's rows),
// kept with its window in the window manager's tables for the test
// interface (the UI channel's "windows" answer). The control publishes it
// when it paints, so it is what the screen shows; any thread may read it
// without running the control's code.
#pragma once

#include <string>
#include <vector>

#include "win/window.h"

namespace tessel::platform {

struct ShownRow {
    std::vector<std::wstring> cells;  // by column
    bool checked = false;             // its check box (the state image "checked")
    bool selected = false;
};

// Replaces what the window shows of its rows; a bad window is ignored.
PLATFORM_API void PublishShownRows(HWND window, std::vector<ShownRow> rows);
// What the window published; empty for none.
PLATFORM_API std::vector<ShownRow> ShownRows(HWND window);

}  // namespace tessel::platform
