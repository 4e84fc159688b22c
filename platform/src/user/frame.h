// The classic frame's layout, drawing and hit testing, in window
// coordinates, from a copy of the window's values (no lock held).
#pragma once

#include <string>
#include <vector>

#include "window_manager.h"

namespace tessel::platform::user {

struct CaptionButton {
    int hit;    // HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP
    UINT kind;  // the DFCS_CAPTION… drawing
    RECT rect;
    bool enabled;
};

struct FrameLayout {
    RECT border{};   // inside the window's border
    RECT caption{};  // empty without a caption; its line below is not part of it
    RECT icon{};     // the small icon, which is the system menu
    int textRight = 0;
    std::vector<CaptionButton> buttons;  // from the right
};

struct FrameState {
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT classStyle = 0;
    int width = 0;
    int height = 0;
    bool active = false;
    int pressedButton = 0;
    std::wstring text;
    HICON icon = nullptr;
    HMENU menu = nullptr;  // the menu bar below the caption
};

FrameLayout LayoutFrame(DWORD style, DWORD exStyle, UINT classStyle, int width, int height);
void DrawFrameParts(HDC dc, const FrameState& state);
// The hit code of a point in window coordinates; client is the client
// rectangle in window coordinates.
LRESULT HitTestFrame(const FrameState& state, const RECT& client, POINT point);

}  // namespace tessel::platform::user
