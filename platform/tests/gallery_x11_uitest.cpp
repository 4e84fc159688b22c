#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "support/temp_folder.h"
#include "tessel/png.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// The top-level X window with the name, or 0.
::Window FindNamed(Display* display, const char* name)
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

}  // namespace

// The gallery's windows page on a private X server: the X window shows what
// the headless snapshot holds, a press on it reaches the pane under it, and
// the X close request closes it.
TEST(GalleryOnX11, TheWindowsPageShowsAndTakesInput)
{
    tessel::harness::ChildProcess xvfb;
    ASSERT_TRUE(xvfb.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}));
    std::string number;
    ASSERT_TRUE(xvfb.ReadLine(number, 30000)) << "Xvfb gives no display";
    const std::string display = ":" + number;

    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::string snapshot = temp.Native() + "/headless.png";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "windows", "--snapshot", snapshot}), 0);
    bool alpha = false;
    HBITMAP headless = ReadPngFile(Utf8ToWide(snapshot), &alpha);
    ASSERT_NE(headless, nullptr);
    BITMAP size;
    GetObjectW(headless, sizeof(size), &size);
    auto* expected = static_cast<const uint32_t*>(size.bmBits);

    tessel::harness::ChildProcess gallery;
    ASSERT_TRUE(gallery.Start({program, "--page", "windows"}, {"DISPLAY=" + display, "TESSEL_PRESENTER=x11"}));
    ASSERT_TRUE(gallery.WaitForLine("ready", 30000));

    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    ::Window window = FindNamed(x, "Tessel gallery: windows");
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, window, &attributes));
    EXPECT_EQ(attributes.x, 40);
    EXPECT_EQ(attributes.y, 40);
    ASSERT_EQ(attributes.width, size.bmWidth);
    ASSERT_EQ(attributes.height, size.bmHeight);
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int differing = 0;
    for (int y = 0; y < size.bmHeight; ++y) {
        for (int px = 0; px < size.bmWidth; ++px) {
            uint32_t shown = static_cast<uint32_t>(XGetPixel(image, px, y)) & 0xFFFFFF;
            uint32_t drawn = expected[static_cast<size_t>(y) * size.bmWidth + px] & 0xFFFFFF;
            differing += shown != drawn;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the X window that differ from the headless snapshot";
    XDestroyImage(image);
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
    xvfb.Stop();
}
