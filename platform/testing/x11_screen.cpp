/*
 * Runs a private Xvfb server for one test and drives windows on it through Xlib: it finds
 * top-level windows by title, reads their geometry and pixels, and sends synthetic clicks, keys
 * and close requests. The server is reachable only through an abstract socket inside the test's
 * own network namespace. ShowsOnX11AsHeadless ties this together: it runs a gallery page once
 * headless to save a reference picture, then runs it again on the private server, finds its
 * window, captures the matching area and compares it with that picture. Finally it closes the
 * window and expects a clean exit.
 */
#include "testing/x11_screen.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "sim/harness/TestNetwork.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/rect.h"
#include "win/window.h"
#include "win/wtext.h"

namespace {

// How long a start of Xvfb, a gallery run or its end is waited for: long
// enough for a machine busy with other builds and tests; a wait that ends
// sooner costs nothing.
constexpr int kWaitMs = 120000;

// What a wait of kWaitMs that ended with code -1 means.
std::string EndedWith(int code)
{
    // -1 is the wait's timeout result, reported with the wait length in seconds, such as "did not
    // end within 120 s". Any other code is printed as it is.
    return code == -1 ? "did not end within " + std::to_string(kWaitMs / 1000) + " s"
                      : "ended with " + std::to_string(code);
}

void SendButton(Display* display, ::Window window, int type, int x, int y)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    // Only the pointer position within the window and button 1 are filled in. Propagation is on,
    // so a window that does not select button events passes the click to its ancestors.
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XFlush(display);
}

// An X error (a window gone or unmapped while it is read, say) fails the
// request that met it; Xlib's own handler would end the whole test process
// and leave the X server and the program under test behind.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

PrivateXServer::PrivateXServer()
{
    // Installed before anything else, so even the connection attempts below cannot end the process
    // on an X error.
    XSetErrorHandler(IgnoreXError);
    // Only the test reaches its server: the server listens on no port and
    // makes no socket file in the shared /tmp/.X11-unix, only the abstract
    // socket, which a network namespace keeps to itself; the test (and the
    // programs it starts) runs in a namespace of its own, entered here when
    // it has not been yet.
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why)) {
        std::fprintf(stderr, "no private X server: %s\n", why.c_str());
        return;
    }
    // -displayfd 1 makes Xvfb choose a free display and write its number on stdout. The two
    // -nolisten options leave the abstract socket as the only way in. The screen is 1024×768 at
    // 24-bit depth.
    if (!xvfb_.Start(
            {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-nolisten", "unix"}))
        return;
    std::string number;
    if (!xvfb_.ReadLine(number, kWaitMs) || number.empty()) {
        std::fprintf(stderr, "Xvfb gave no display number within %d s\n", kWaitMs / 1000);
        return;
    }
    // A failed XOpenDisplay leaves connection_ null, and every method below then does nothing or
    // returns 0, nullptr or false.
    display_ = ":" + number;
    connection_ = XOpenDisplay(display_.c_str());
}

PrivateXServer::~PrivateXServer()
{
    // The client connection is closed before the server is stopped.
    if (connection_)
        XCloseDisplay(connection_);
    if (xvfb_.Started())
        xvfb_.Stop();
}

std::vector<std::string> PrivateXServer::Environment() const
{
    // Child processes get the private display and are told to present through X11.
    return {"DISPLAY=" + display_, "TESSEL_PRESENTER=x11"};
}

PrivateXServer::Window PrivateXServer::FindWindow(const std::string& title) const
{
    if (!connection_)
        return 0;
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are searched, so the match must be a top-level window.
    if (!XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    // The first window with exactly this title wins, and names are freed as soon as they have been
    // compared.
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(connection_, children[i], &name) && name) {
            if (title == name)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

PrivateXServer::Window PrivateXServer::FindWindowAt(const std::string& title, const RECT& place) const
{
    if (!connection_)
        return 0;
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(connection_, children[i], &name) && name) {
            // Besides the title, the window must be viewable and have exactly this position and
            // size. This tells apart same-titled windows of which only one is shown at a given
            // place.
            if (title == name && XGetWindowAttributes(connection_, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.x == place.left && attributes.y == place.top &&
                attributes.width == place.right - place.left && attributes.height == place.bottom - place.top)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

PrivateXServer::Window PrivateXServer::Root() const
{
    return connection_ ? DefaultRootWindow(connection_) : 0;
}

bool PrivateXServer::Place(Window window, RECT* place) const
{
    XWindowAttributes attributes;
    // Position comes from XGetWindowAttributes, so it is relative to the window's parent, which
    // for a top-level window without reparenting is the root.
    if (!connection_ || !XGetWindowAttributes(connection_, window, &attributes))
        return false;
    *place = RECT{attributes.x, attributes.y, attributes.x + attributes.width, attributes.y + attributes.height};
    return true;
}

HBITMAP PrivateXServer::Capture(Window window, const RECT& area) const
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (!connection_ || width <= 0 || height <= 0)
        return nullptr;
    // The area is given in the window's own coordinates, and XGetImage fails, returning null here,
    // when the area reaches outside the window.
    XImage* image = XGetImage(connection_, window, area.left, area.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    BITMAPINFO info{};
    // A negative height makes the DIB top-down, so row y of the image goes to row y of the bitmap
    // without flipping.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section) {
        auto* pixels = static_cast<uint32_t*>(bits);
        // Each pixel keeps its low 24 bits of colour and gets an opaque alpha, so the capture
        // compares like a 32-bit BGRA picture.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] =
                    0xFF000000u | (static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return section;
}

void PrivateXServer::Click(Window window, int x, int y) const
{
    if (!connection_)
        return;
    SendButton(connection_, window, ButtonPress, x, y);
    SendButton(connection_, window, ButtonRelease, x, y);
}

void PrivateXServer::Keys(Window window, const std::vector<unsigned long>& keysyms) const
{
    if (!connection_)
        return;
    auto send = [&](unsigned long keysym, bool down) {
        XEvent event{};
        event.xkey.type = down ? KeyPress : KeyRelease;
        event.xkey.display = connection_;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(connection_);
        event.xkey.keycode = XKeysymToKeycode(connection_, keysym);
        event.xkey.same_screen = True;
        XSendEvent(connection_, window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    };
    // Keys are all pressed in order and then released in reverse, so {Control_L, s} sends Ctrl+S
    // as a chord instead of two separate taps.
    for (unsigned long keysym : keysyms)
        send(keysym, true);
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        send(*it, false);
    XFlush(connection_);
}

void PrivateXServer::RequestClose(Window window) const
{
    if (!connection_)
        return;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    // A WM_PROTOCOLS client message naming WM_DELETE_WINDOW is the close request a window manager
    // would send. Sending it with no event mask delivers it only to the window's owner.
    close.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
    XSendEvent(connection_, window, False, NoEventMask, &close);
    XFlush(connection_);
}

::testing::AssertionResult ShowsOnX11AsHeadless(const GalleryPageOnX11& page)
{
    using tessel::platform::Utf8ToWide;
    // A title left empty in the page defaults to "Tessel gallery: " followed by the page name.
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + page.program;
    const std::string title = page.title.empty() ? "Tessel gallery: " + page.page : page.title;
    TempFolder temp;
    const std::string headlessPath = temp.Native() + "/headless.png";
    // The X run gets --stay so its window remains open to be found and captured. The headless run
    // exits after saving its snapshot.
    auto arguments = [&](const std::string& snapshot, bool stay) {
        // The caret stands still: both pictures show it as it was shown.
        std::vector<std::string> argv{program, "--page", page.page, "--snapshot", snapshot, "--still-caret"};
        if (stay)
            argv.push_back("--stay");
        argv.insert(argv.end(), page.options.begin(), page.options.end());
        return argv;
    };

    tessel::harness::ChildProcess headlessRun;
    // The headless run comes first, because its picture fixes the size the X window must have.
    if (!headlessRun.Start(arguments(headlessPath, false), {"TESSEL_PRESENTER=headless"}))
        return ::testing::AssertionFailure() << "cannot start " << program;
    if (const int code = headlessRun.Wait(kWaitMs); code != 0)
        return ::testing::AssertionFailure() << "the headless run of " << page.page << " " << EndedWith(code);
    HBITMAP headless = tessel::platform::ReadPngFile(Utf8ToWide(headlessPath));
    if (!headless)
        return ::testing::AssertionFailure() << "the headless run of " << page.page << " saved no picture";
    BITMAP size{};
    // Only the picture's size is kept; MatchesPng reads the file again for the comparison.
    GetObjectW(headless, sizeof(size), &size);
    DeleteObject(headless);

    PrivateXServer x;
    if (!x.Started())
        return ::testing::AssertionFailure() << "Xvfb gives no display";
    tessel::harness::ChildProcess shown;
    if (!shown.Start(arguments(temp.Native() + "/shown.png", true), x.Environment()))
        return ::testing::AssertionFailure() << "cannot start " << program;
    // The window is searched for only after the program prints "ready", so a window that has not
    // yet been created is not reported as missing.
    if (!shown.WaitForLine("ready", kWaitMs))
        return ::testing::AssertionFailure()
               << page.page << " did not say it is ready on " << x.display() << " within " << kWaitMs / 1000 << " s";
    const PrivateXServer::Window window = x.FindWindow(title);
    RECT place{};
    if (!window || !x.Place(window, &place))
        return ::testing::AssertionFailure() << "no X window is named \"" << title << "\"";

    // The picture is the whole window, or its client area inside a frame.
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    RECT area{0, 0, size.bmWidth, size.bmHeight};
    // A window of exactly the picture's size is captured whole. Otherwise it must equal the
    // picture grown by an overlapped-window frame, and the picture is then the client area inside
    // that frame.
    if (width != size.bmWidth || height != size.bmHeight) {
        RECT frame = area;
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        if (width != frame.right - frame.left || height != frame.bottom - frame.top)
            return ::testing::AssertionFailure() << "the X window is " << width << "x" << height
                                                 << ", the headless picture " << size.bmWidth << "x" << size.bmHeight;
        // AdjustWindowRectEx moves the frame's left and top edges to negative values, so shifting
        // by their negation puts the area at the client origin. For example, a left edge of -8
        // moves the area 8 pixels right.
        OffsetRect(&area, -frame.left, -frame.top);
    }
    // To include windows lying over the page, the capture is taken from the root, so the area is
    // moved by the window's position on screen.
    if (page.withWindowsOver)
        OffsetRect(&area, place.left, place.top);
    HBITMAP onX = x.Capture(page.withWindowsOver ? x.Root() : window, area);
    if (!onX)
        return ::testing::AssertionFailure() << "the X window cannot be read";
    ::testing::AssertionResult same =
        MatchesPng(onX, headlessPath, RECT{0, 0, size.bmWidth, size.bmHeight}, page.page + "_x11");
    DeleteObject(onX);
    if (!same)
        return same << " (the X window against the headless picture)";

    // The program must end by itself with code 0 after the close request, within the usual wait.
    x.RequestClose(window);
    if (const int code = shown.Wait(kWaitMs); code != 0)
        return ::testing::AssertionFailure() << page.page << " on X " << EndedWith(code) << " after the close request";
    return ::testing::AssertionSuccess();
}
