#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include "support/x11_display.h"

#include <string>

#include "support/temp_folder.h"
#include "tessel/png.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

// The gallery's windows page on a private X server: the X window shows what
// the headless snapshot holds, a press on it reaches the pane under it, and
// the X close request closes it.
TEST(GalleryOnX11, TheWindowsPageShowsAndTakesInput)
{
    tessel::harness::ChildProcess xvfb;
    const std::string display = StartXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb gives no display";

    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::string snapshot = temp.Native() + "/headless.png";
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
    xvfb.Stop();
}
