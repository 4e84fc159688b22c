#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/temp_folder.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// Starts "Xvfb -displayfd" at 1024 × 768 × 24; the display's name (":n"),
// empty when the server gives none.
std::string StartXvfb(tessel::harness::ChildProcess& xvfb)
{
    if (!xvfb.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}))
        return std::string();
    std::string number;
    return xvfb.ReadLine(number, 30000) ? ":" + number : std::string();
}

// The top-level X window with the name, or 0.
::Window FindNamedWindow(Display* display, const char* name)
{
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// A press (ButtonPress) or release of the left button at a point of the window.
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
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XFlush(display);
}

// How many pixels of the X window differ from the 32-bit bitmap (which is as
// large as the window); -1 when the window cannot be read.
int DifferingPixels(Display* display, ::Window window, HBITMAP expected)
{
    BITMAP size{};
    GetObjectW(expected, sizeof(size), &size);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.bmWidth),
                              static_cast<unsigned>(size.bmHeight), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    auto* pixels = static_cast<const uint32_t*>(size.bmBits);
    int differing = 0;
    for (int y = 0; y < size.bmHeight; ++y) {
        for (int x = 0; x < size.bmWidth; ++x) {
            uint32_t shown = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
            differing += shown != (pixels[static_cast<size_t>(y) * size.bmWidth + x] & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return differing;
}

// ui-gallery beside a private X server of the test's own.
class GalleryOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = StartXvfb(xvfb);
        ASSERT_FALSE(display.empty()) << "Xvfb gives no display";
    }
    void TearDown() override { xvfb.Stop(); }

    tessel::harness::ChildProcess xvfb;
    std::string display;
    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::string snapshot = temp.Native() + "/headless.png";
};

}  // namespace

// The gallery's windows page on a private X server: the X window shows what
// the headless snapshot holds, a press on it reaches the pane under it, and
// the X close request closes it.
TEST_F(GalleryOnX11, TheWindowsPageShowsAndTakesInput)
{
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "windows", "--snapshot", snapshot}), 0);
    bool alpha = false;
    HBITMAP headless = ReadPngFile(Utf8ToWide(snapshot), &alpha);
    ASSERT_NE(headless, nullptr);
    BITMAP size;
    GetObjectW(headless, sizeof(size), &size);

    tessel::harness::ChildProcess gallery;
    ASSERT_TRUE(gallery.Start({program, "--page", "windows"}, {"DISPLAY=" + display, "TESSEL_PRESENTER=x11"}));
    ASSERT_TRUE(gallery.WaitForLine("ready", 30000));

    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    ::Window window = FindNamedWindow(x, "Tessel gallery: windows");
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ(attributes.x, 40);
    EXPECT_EQ(attributes.y, 40);
    ASSERT_EQ(attributes.width, size.bmWidth);
    ASSERT_EQ(attributes.height, size.bmHeight);
    EXPECT_EQ(DifferingPixels(x, window, headless), 0)
        << "pixels of the X window that differ from the headless snapshot";
    DeleteObject(headless);

    // The pane "deep" lies at (40, 30) in "inner", at (20, 30) in "clip", at
    // (10, 10) in the frame's client area, below a 4-pixel frame and the caption.
    const int clientX = 4;
    const int clientY = 4 + 22;
    const int x0 = clientX + 10 + 20 + 40;
    const int y0 = clientY + 10 + 30 + 30;
    SendButton(x, window, ButtonPress, x0 + 7, y0 + 9);
    SendButton(x, window, ButtonRelease, x0 + 7, y0 + 9);
    EXPECT_TRUE(gallery.WaitForLine("WM_LBUTTONDOWN deep 7 9", 30000));

    // The X close request closes the window, which ends the program.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    XSendEvent(x, window, False, NoEventMask, &close);
    XFlush(x);
    EXPECT_EQ(gallery.Wait(30000), 0);
    XCloseDisplay(x);
}

// The demo dialog on a private X server: once its progress bar is full the X
// window shows what the headless run of the same program saved at that
// moment, and a click on OK sent to the X window ends it with IDOK.
TEST_F(GalleryOnX11, TheDemoDialogShowsAsHeadlessAndOkEndsIt)
{
    tessel::harness::ChildProcess headlessRun;
    ASSERT_TRUE(headlessRun.Start({program, "--demo", "--snapshot", snapshot}, {"TESSEL_PRESENTER=headless"}));
    ASSERT_EQ(headlessRun.Wait(30000), 0);
    HBITMAP headless = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(headless, nullptr);
    BITMAP size{};
    GetObjectW(headless, sizeof(size), &size);

    tessel::harness::ChildProcess demo;
    ASSERT_TRUE(demo.Start({program, "--demo"}, {"DISPLAY=" + display, "TESSEL_PRESENTER=x11"}));
    std::string line;
    ASSERT_TRUE(demo.ReadLine(line, 30000));
    long okX = 0, okY = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "ok at %ld %ld", &okX, &okY), 2) << line;
    ASSERT_TRUE(demo.WaitForLine("ready", 30000));

    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    ::Window window = FindNamedWindow(x, "Tessel demo");
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    ASSERT_EQ(attributes.width, size.bmWidth);
    ASSERT_EQ(attributes.height, size.bmHeight);
    EXPECT_EQ(DifferingPixels(x, window, headless), 0)
        << "pixels of the X window that differ from the headless snapshot";
    DeleteObject(headless);

    SendButton(x, window, ButtonPress, static_cast<int>(okX), static_cast<int>(okY));
    SendButton(x, window, ButtonRelease, static_cast<int>(okX), static_cast<int>(okY));
    EXPECT_TRUE(demo.WaitForLine("button 1 checked selected -1 tab 0 text ", 30000));
    EXPECT_EQ(demo.Wait(30000), 0);
    XCloseDisplay(x);
}
