// Stand-ins for the controls the windowing layer leaves out, registered
// under the controls' own class names: each answers the messages the skins
// send from its fixture data, records what the skins tell it, and passes
// the rest through the toolkit's routing of the default procedure (as an
// application window's would go), then to DefWindowProcW.
#pragma once

#include <string>
#include <vector>

#include "win/globalmem.h"
#include "win/imagelist.h"
#include "win/rect.h"
#include "win/toolbar.h"
#include "win/types.h"

namespace skintest {

struct FakeMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const FakeMessage&) const = default;
};

// What a stand-in answers and what it was told (control messages from
// WM_USER up, WM_WININICHANGE, WM_SYSKEYDOWN, WM_SIZE and the MDI arranges).
struct FakeControl {
    HWND buddy = nullptr;  // UDM_GETBUDDY
    int low = 0;           // UDM_GETRANGE32
    int high = 100;
    int systemTime = 0;        // DTM_GETSYSTEMTIME's answer: GDT_VALID (0) or GDT_NONE (1)
    HWND active = nullptr;     // WM_MDIGETACTIVE
    bool nestArrange = false;  // the next arrange asks for another one inside it
    // The track bar's range, ticks (a local-memory block of DWORDs, the
    // test's), selection, thumb and channel (lying coordinates).
    int rangeMin = 0;
    int rangeMax = 100;
    HLOCAL tics = nullptr;
    int selStart = 0;
    int selEnd = 0;
    RECT thumb{};
    RECT channel{};
    int thumbLength = 20;
    // The toolbar's buttons with their rectangles and captions (by index),
    // captions only in the A form when ansi (and WM_NOTIFYFORMAT answers
    // NFR_ANSI), the hot item, image lists, padding, text rows, tool tip
    // window and extended style.
    std::vector<TBBUTTON> buttons;
    std::vector<RECT> buttonRects;
    std::vector<std::wstring> buttonTexts;
    bool ansi = false;
    int hotItem = -1;
    HIMAGELIST images = nullptr;
    HIMAGELIST hotImages = nullptr;
    HIMAGELIST disabledImages = nullptr;
    SIZE padding{7, 6};
    int textRows = 1;
    HWND toolTips = nullptr;
    DWORD toolExStyle = 0;
    std::vector<FakeMessage> told;

    // The recorded messages of that number, in order.
    std::vector<FakeMessage> Told(UINT message) const;
};
using FakeUpDown = FakeControl;

// A stand-in of the class name (registered on first use) over the data,
// which must outlive the window; its skin object is attached from its
// creation on.
HWND CreateFakeControl(const wchar_t* className, FakeControl* data, DWORD style, const RECT& place, HWND parent);
HWND CreateFakeUpDown(FakeUpDown* data, DWORD style, const RECT& place, HWND parent);

}  // namespace skintest
