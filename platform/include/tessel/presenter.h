// Between the window manager (user) and a presenter that shows its
// top-level windows on a real display (libtessel_x11.so). The window manager
// loads the presenter when TESSEL_PRESENTER says "x11", or is unset (or
// empty) while DISPLAY is set, and tells it what changes; the presenter reads the
// windows' state and pixels and gives its input back through the injection
// calls of tessel/ui.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/rect.h"
#include "win/window.h"

namespace tessel::platform {

// Called from any thread with no lock of the window manager held; a
// presenter queues the work for its own thread.
class Presenter {
public:
    virtual ~Presenter() = default;
    // A top-level window was made, shown, hidden, moved, sized, reshaped,
    // renamed or destroyed: its state is to be read again.
    virtual void WindowChanged(HWND window) = 0;
    // Pixels of a top-level window changed (window coordinates).
    virtual void WindowDamaged(HWND window, const RECT& area) = 0;
    // Returns once everything told so far shows.
    virtual void Flush() = 0;
};

struct TopLevelState {
    bool visible = false;
    bool popup = false;  // WS_POPUP: shown without the window manager's frame or placement
    RECT rect{};         // screen coordinates
    std::wstring title;
    std::vector<RECT> shape;  // the window region (window coordinates); empty when it has none
};

// The state of a top-level window; false once it is gone.
PLATFORM_API bool ReadTopLevel(HWND window, TopLevelState* state);
// Copies the area (window coordinates, within the window) of a top-level
// window's surface as 0x00RRGGBB pixels, rows stride pixels apart.
PLATFORM_API bool CopyWindowPixels(HWND window, const RECT& area, uint32_t* pixels, size_t stride);
// The size of the display the presenter shows: the screen's size from then on.
PLATFORM_API void SetScreenSize(int width, int height);

// Loads the X11 presenter, libtessel_x11.so beside the window manager's own
// library, and opens the display. Null when either fails; a library that
// cannot be loaded is said on stderr, a display that does not open is not
// (the screen is then nobody's: win/winsta.h). The window manager's call;
// the loader lies with the presenter (src/x11/presenter_loader.cpp).
Presenter* LoadX11Presenter();

}  // namespace tessel::platform

// The presenter module's entry point, looked up by name.
extern "C" {
typedef tessel::platform::Presenter* (*TesselCreatePresenter)();
}
