// The X11 presenter: one undecorated X window for each top-level window
// (override-redirect for pop-ups), the pixels the window manager reports as
// damaged put into it, window regions as shapes, and X input given back as
// injected input. One thread of its own owns the X connection; the window
// manager's notices only queue work for it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tessel/presenter.h"
#include "tessel/ui.h"
#include "win/input.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// One X window per top-level window; state is the last TopLevelState applied, which Apply compares
// against, and mapped says whether the X window is shown.
struct Shown {
    ::Window xwindow = 0;
    TopLevelState state;
    bool mapped = false;
};

// Maps an X key symbol to a virtual-key code, or to 0 for a symbol it does not list; keys giving 0
// are not injected.
BYTE VirtualKeyOf(KeySym sym)
{
    // Lower- and upper-case letters give the same upper-case code, so 'a' and 'A' are one key.
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<BYTE>('A' + (sym - XK_a));
    // Upper-case letter and digit key symbols have the same values as their ASCII codes, which the
    // virtual-key codes also use.
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<BYTE>(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<BYTE>(sym);
    // F1 to F12 run consecutively in both sets, so the offset carries over: F5 is VK_F1 + 4.
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<BYTE>(VK_F1 + (sym - XK_F1));
    static const std::pair<KeySym, BYTE> keys[] = {
        {XK_Return, VK_RETURN},     {XK_KP_Enter, VK_RETURN},
        {XK_Escape, VK_ESCAPE},     {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},  {XK_BackSpace, VK_BACK},
        {XK_space, VK_SPACE},       {XK_Left, VK_LEFT},
        {XK_Right, VK_RIGHT},       {XK_Up, VK_UP},
        {XK_Down, VK_DOWN},         {XK_Home, VK_HOME},
        {XK_End, VK_END},           {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},         {XK_Delete, VK_DELETE},
        {XK_Insert, VK_INSERT},     {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},        {XK_Caps_Lock, VK_CAPITAL},
        {XK_semicolon, VK_OEM_1},   {XK_equal, VK_OEM_PLUS},
        {XK_comma, VK_OEM_COMMA},   {XK_minus, VK_OEM_MINUS},
        {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},
        {XK_grave, VK_OEM_3},       {XK_bracketleft, VK_OEM_4},
        {XK_backslash, VK_OEM_5},   {XK_bracketright, VK_OEM_6},
        {XK_apostrophe, VK_OEM_7},
    };
    for (const auto& [key, vk] : keys) {
        if (key == sym)
            return vk;
    }
    return 0;
}

// Keeps all X calls on its own thread: WindowChanged, WindowDamaged and Flush may come from any
// thread and only queue work under lock_ and wake Run, which applies it.
class X11Presenter final : public Presenter {
public:
    explicit X11Presenter(Display* display) : display_(display)
    {
        // The pipe lets other threads end Run's poll; if it cannot be made, both ends stay -1 and
        // Wake writes nothing.
        int fds[2];
        if (pipe(fds) == 0) {
            wakeRead_ = fds[0];
            wakeWrite_ = fds[1];
        }
        const int screen = DefaultScreen(display_);
        // The screen size is reported once, at creation.
        SetScreenSize(DisplayWidth(display_, screen), DisplayHeight(display_, screen));
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        motifHints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
        netName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        int eventBase, errorBase;
        // Without the shape extension, window regions are skipped and every window stays
        // rectangular.
        shapes_ = XShapeQueryExtension(display_, &eventBase, &errorBase);
        // The thread starts last, once every member Run reads is set.
        thread_ = std::thread([this] { Run(); });
        thread_.detach();  // it serves until the process ends
    }

    void WindowChanged(HWND window) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Several changes to one window before the thread runs become a single Apply, since
        // changed_ is a set.
        changed_.insert(window);
        Wake();
    }

    // Damage to one window is merged into a bounding rectangle: {0,0,10,10} and {20,20,30,30}
    // become {0,0,30,30}.
    void WindowDamaged(HWND window, const RECT& area) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = damage_.find(window);
        if (it == damage_.end()) {
            damage_[window] = area;
        } else {
            RECT& r = it->second;
            r = RECT{std::min(r.left, area.left), std::min(r.top, area.top), std::max(r.right, area.right),
                     std::max(r.bottom, area.bottom)};
        }
        Wake();
    }

    // Each call takes a ticket; the thread marks as served the highest ticket it had read when it
    // began a pass, so this waits for a whole pass begun after the call, or five seconds.
    void Flush() override
    {
        std::unique_lock<std::mutex> guard(lock_);
        const uint64_t ticket = ++requested_;
        Wake();
        flushed_.wait_for(guard, std::chrono::seconds(5), [&] { return served_ >= ticket; });
    }

private:
    void Wake()
    {
        // The byte's value is never read; any byte makes the pipe readable.
        char byte = 1;
        if (wakeWrite_ >= 0 && write(wakeWrite_, &byte, 1) < 0) {
            // A full pipe wakes the thread as well.
        }
    }

    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
            // Events Xlib has already buffered do not make the socket readable, so poll is skipped
            // while any are pending; a failed poll, such as one a signal interrupts, starts over.
            if (XPending(display_) == 0 && poll(fds, 2, -1) < 0)
                continue;
            // Waking bytes are only discarded; what matters is the queued work read below.
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                while (read(wakeRead_, buffer, sizeof(buffer)) == static_cast<ssize_t>(sizeof(buffer))) {
                }
            }
            // The queued work is swapped out under the lock and applied without it, so callers on
            // other threads never wait on X calls.
            std::set<HWND> changed;
            std::map<HWND, RECT> damage;
            uint64_t ticket;
            {
                std::lock_guard<std::mutex> guard(lock_);
                changed.swap(changed_);
                damage.swap(damage_);
                ticket = requested_;
            }
            // Changes go before damage, so damage to a window just created or resized is put into
            // an X window of its new size.
            for (HWND window : changed)
                Apply(window);
            for (const auto& [window, area] : damage)
                Put(window, area);
            // The sync makes the server answer every request so far, and the events it sends back
            // are read in the loop below.
            XSync(display_, False);
            // Exposures of newly shown windows are answered before a flush ends.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
            // The second sync lets the images put in answer to exposures reach the server before
            // waiting Flush calls are released.
            XSync(display_, False);
            {
                std::lock_guard<std::mutex> guard(lock_);
                // max keeps served_ from ever going back.
                served_ = std::max(served_, ticket);
            }
            flushed_.notify_all();
        }
    }

    // Makes the X window match the top-level window's state.
    void Apply(HWND window)
    {
        TopLevelState state;
        auto it = shown_.find(window);
        // A window that ReadTopLevel cannot report is taken as gone: its X window is destroyed and
        // forgotten in both maps.
        if (!ReadTopLevel(window, &state)) {
            if (it != shown_.end()) {
                byX_.erase(it->second.xwindow);
                XDestroyWindow(display_, it->second.xwindow);
                shown_.erase(it);
            }
            return;
        }
        // An X window cannot have zero size, so an empty rectangle becomes 1 by 1.
        const int width = std::max<int>(state.rect.right - state.rect.left, 1);
        const int height = std::max<int>(state.rect.bottom - state.rect.top, 1);
        if (it == shown_.end()) {
            XSetWindowAttributes attributes{};
            // Pop-ups are override-redirect, so the window manager neither places nor frames them.
            attributes.override_redirect = state.popup ? True : False;
            attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                    KeyPressMask | KeyReleaseMask | StructureNotifyMask;
            ::Window xwindow =
                XCreateWindow(display_, DefaultRootWindow(display_), state.rect.left, state.rect.top,
                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
            // With WM_DELETE_WINDOW set, a close from the window manager arrives as a
            // ClientMessage, which Handle turns into a close command.
            XSetWMProtocols(display_, xwindow, &deleteWindow_, 1);
            // No decorations: the window draws its own frame.
            long hints[5] = {2, 0, 0, 0, 0};
            XChangeProperty(display_, xwindow, motifHints_, motifHints_, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(hints), 5);
            // USPosition and USSize ask the window manager to keep the place and size the window
            // asked for.
            XSizeHints size{};
            size.flags = USPosition | USSize;
            size.x = state.rect.left;
            size.y = state.rect.top;
            size.width = width;
            size.height = height;
            XSetWMNormalHints(display_, xwindow, &size);
            // The stored state starts empty but for the rectangle, so the X window just made at
            // that place and size is not moved again, while a non-empty title and any shape differ
            // and are set below.
            it = shown_.emplace(window, Shown{xwindow, TopLevelState{}, false}).first;
            it->second.state.rect = state.rect;
            byX_[xwindow] = window;
        }
        Shown& shown = it->second;
        if (shown.state.title != state.title || !shown.xwindow) {
            // Both WM_NAME and the UTF-8 _NET_WM_NAME get the title.
            std::string title = WideToUtf8(state.title);
            XStoreName(display_, shown.xwindow, title.c_str());
            XChangeProperty(display_, shown.xwindow, netName_, utf8_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        }
        const RECT& old = shown.state.rect;
        // Compared with the last applied rectangle, only a change of place or size moves the X
        // window.
        const bool resized = old.right - old.left != width || old.bottom - old.top != height;
        if (resized || old.left != state.rect.left || old.top != state.rect.top)
            XMoveResizeWindow(display_, shown.xwindow, state.rect.left, state.rect.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
        // A shape is set whenever there is one, and cleared once when it goes from some rectangles
        // to none; a window never shaped is left alone.
        if (shapes_ && (state.shape.size() != shown.state.shape.size() || !state.shape.empty())) {
            if (state.shape.empty()) {
                // A None mask removes the bounding shape, making the window rectangular again.
                XShapeCombineMask(display_, shown.xwindow, ShapeBounding, 0, 0, None, ShapeSet);
            } else {
                std::vector<XRectangle> rects;
                for (const RECT& r : state.shape)
                    rects.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                               static_cast<unsigned short>(r.right - r.left),
                                               static_cast<unsigned short>(r.bottom - r.top)});
                XShapeCombineRectangles(display_, shown.xwindow, ShapeBounding, 0, 0, rects.data(),
                                        static_cast<int>(rects.size()), ShapeSet, Unsorted);
            }
        }
        // XMapRaised also puts a newly shown window on top.
        if (state.visible && !shown.mapped) {
            XMapRaised(display_, shown.xwindow);
            shown.mapped = true;
        } else if (!state.visible && shown.mapped) {
            XUnmapWindow(display_, shown.xwindow);
            shown.mapped = false;
        }
        shown.state = state;
        // After a resize the whole client area is put again, not only what was reported damaged.
        if (resized && shown.mapped)
            Put(window, RECT{0, 0, width, height});
    }

    // Copies the window's pixels for area, clipped to the window's size, into its X window; an
    // unknown or unmapped window gets nothing.
    void Put(HWND window, RECT area)
    {
        auto it = shown_.find(window);
        if (it == shown_.end() || !it->second.mapped)
            return;
        const RECT& r = it->second.state.rect;
        area.left = std::max<LONG>(area.left, 0);
        area.top = std::max<LONG>(area.top, 0);
        area.right = std::min<LONG>(area.right, r.right - r.left);
        area.bottom = std::min<LONG>(area.bottom, r.bottom - r.top);
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        // The 32-bit pixels are put as they are, so only a visual at least 24 bits deep with red
        // in the high byte and blue in the low byte gets any.
        if (width <= 0 || height <= 0 || DefaultDepth(display_, DefaultScreen(display_)) < 24 ||
            visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF)
            return;
        // One uint32_t per pixel and width per row, which matches the row stride of width * 4
        // bytes given to XCreateImage.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        if (!CopyWindowPixels(window, area, pixels.data(), static_cast<size_t>(width)))
            return;
        XImage* image =
            XCreateImage(display_, visual, static_cast<unsigned>(DefaultDepth(display_, DefaultScreen(display_))),
                         ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 32, width * 4);
        if (!image)
            return;
        XPutImage(display_, it->second.xwindow, DefaultGC(display_, DefaultScreen(display_)), image, 0, 0, area.left,
                  area.top, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // Clearing data keeps XDestroyImage from freeing memory the vector owns.
        image->data = nullptr;  // the pixels are the vector's
        XDestroyImage(image);
    }

    // The screen point of a point of an X window.
    bool ScreenPoint(::Window xwindow, int x, int y, POINT* point, HWND* window)
    {
        auto at = byX_.find(xwindow);
        if (at == byX_.end())
            return false;
        // Adds the top-level window's screen origin: x 10 in a window at 100,50 is screen x 110.
        const RECT& r = shown_[at->second].state.rect;
        *point = POINT{r.left + x, r.top + y};
        *window = at->second;
        return true;
    }

    // Turns X events into injected input, puts for exposures and close requests; events for X
    // windows it does not know are dropped.
    void Handle(XEvent& event)
    {
        POINT point{};
        HWND window = nullptr;
        switch (event.type) {
        case Expose: {
            auto at = byX_.find(event.xexpose.window);
            if (at != byX_.end())
                Put(at->second, RECT{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                     event.xexpose.y + event.xexpose.height});
            break;
        }
        case MotionNotify:
            if (ScreenPoint(event.xmotion.window, event.xmotion.x, event.xmotion.y, &point, &window))
                InjectMouseMove(point.x, point.y);
            break;
        case ButtonPress:
        case ButtonRelease: {
            if (!ScreenPoint(event.xbutton.window, event.xbutton.x, event.xbutton.y, &point, &window))
                break;
            // The pointer is moved to the press first, so the button acts at the right place even
            // without a motion event before it.
            InjectMouseMove(point.x, point.y);
            const bool down = event.type == ButtonPress;
            switch (event.xbutton.button) {
            case Button1:
                InjectMouseButton(MouseButton::Left, down);
                break;
            case Button2:
                InjectMouseButton(MouseButton::Middle, down);
                break;
            case Button3:
                InjectMouseButton(MouseButton::Right, down);
                break;
            // Buttons 4 and 5 are the wheel; only the press counts, so one notch is one
            // WHEEL_DELTA up or down.
            case Button4:
            case Button5:
                if (down)
                    InjectMouseWheel(event.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
                break;
            default:
                break;
            }
            break;
        }
        case KeyPress:
        case KeyRelease:
            // Index 0 takes the key's unshifted symbol, so the same key gives the same code
            // whatever the modifiers.
            if (BYTE key = VirtualKeyOf(XLookupKeysym(&event.xkey, 0)))
                InjectKey(key, event.type == KeyPress);
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
                auto at = byX_.find(event.xclient.window);
                if (at != byX_.end())
                    PostMessageW(at->second, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            break;
        default:
            break;
        }
    }

    Display* display_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    Atom deleteWindow_ = 0;
    Atom motifHints_ = 0;
    Atom netName_ = 0;
    Atom utf8_ = 0;
    bool shapes_ = false;
    std::thread thread_;

    // lock_ guards every field down to served_; requested_ counts Flush calls and served_ is the
    // highest one a finished pass covered.
    std::mutex lock_;
    std::condition_variable flushed_;
    std::set<HWND> changed_;
    std::map<HWND, RECT> damage_;
    uint64_t requested_ = 0;
    uint64_t served_ = 0;

    // The presenter thread's own.
    std::map<HWND, Shown> shown_;
    // Maps X windows back to their top-level windows for events; Apply keeps it in step with
    // shown_.
    std::map<::Window, HWND> byX_;
};

}  // namespace

}  // namespace tessel::platform

// The loader looks this up by name; it gives no presenter when no display opens.
extern "C" __attribute__((visibility("default"))) tessel::platform::Presenter* tessel_CreateX11Presenter()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return new tessel::platform::X11Presenter(display);
}
