#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include "support/x11_display.h"

#include <cstdio>
#include <string>

#include "support/temp_folder.h"
#include "tessel/png.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

// The demo dialog on a private X server: once its progress bar is full the X
// window shows what the headless run of the same program saved at that
// moment, and a click on OK sent to the X window ends it with IDOK.
TEST(DemoOnX11, TheDialogShowsAsHeadlessAndOkEndsIt)
{
    tessel::harness::ChildProcess xvfb;
    const std::string display = StartXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb gives no display";

    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::string snapshot = temp.Native() + "/headless.png";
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
    xvfb.Stop();
}
