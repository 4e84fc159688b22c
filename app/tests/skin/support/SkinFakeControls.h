// Stand-ins for the controls the windowing layer leaves out, registered
// under the controls' own class names: each answers the messages the skins
// send from its fixture data and passes the rest through the toolkit's
// routing of the default procedure (as an application window's would go),
// then to DefWindowProcW.
#pragma once

#include "win/rect.h"
#include "win/types.h"

namespace skintest {

// "msctls_updown32": its buddy and range.
struct FakeUpDown {
    HWND buddy = nullptr;
    int low = 0;
    int high = 100;
};

// A fake up-down of the data (which outlives the window), with its skin
// object attached.
HWND CreateFakeUpDown(FakeUpDown* data, DWORD style, const RECT& place, HWND parent);

}  // namespace skintest
