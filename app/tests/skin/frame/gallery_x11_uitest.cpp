// The skin-windows page on a private X server: it equals its headless
// snapshot, and a skinned top-level window's rounded corners are cut out of
// the window itself (the root window shows through).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "sim/harness/ChildProcess.h"
#include "testing/temp_folder.h"
#include "testing/x11_screen.h"
#include "win/module.h"
#include "win/wtext.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

TEST(SkinWindowsPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-windows", .options = {"--test-font"}}));
}

TEST(SkinWindowsPageOnX11, TheRegionCutsTheCornersOnTheDisplay)
{
    PrivateXServer x;
    ASSERT_TRUE(x.Started());
    TempFolder temp;
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    tessel::harness::ChildProcess shown;
    ASSERT_TRUE(shown.Start({program, "--page", "skin-windows", "--snapshot", temp.Native() + "/shown.png", "--stay",
                             "--test-font", "--top-level"},
                            x.Environment()));
    ASSERT_TRUE(shown.WaitForLine("ready", 20000));
    const PrivateXServer::Window window = x.FindWindow("Skinned top-level window");
    RECT place{};
    ASSERT_TRUE(window && x.Place(window, &place));
    Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);
    auto rootPixel = [&](int px, int py) {
        XImage* image = XGetImage(display, DefaultRootWindow(display), px, py, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) : ~0ul;
        if (image)
            XDestroyImage(image);
        return pixel;
    };
    // The root's own background above the window, 64 pixels off (the same
    // phase of any root pattern), then the cut corner and the caption
    // beside it.
    const unsigned long background = rootPixel(place.left + 64, place.top - 64);
    EXPECT_EQ(rootPixel(place.left + 128, place.top - 64), background);
    EXPECT_EQ(rootPixel(place.left, place.top), background) << "the cut top-left pixel";
    EXPECT_NE(rootPixel(place.left + 3, place.top), background) << "the caption next to the cut";
    EXPECT_NE(rootPixel(place.left + 20, place.top + 10), background);
    // The window's own shape leaves out exactly those pixels.
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    auto inShape = [&](int px, int py) {
        for (int i = 0; i < count; ++i)
            if (px >= rectangles[i].x && px < rectangles[i].x + rectangles[i].width && py >= rectangles[i].y &&
                py < rectangles[i].y + rectangles[i].height)
                return true;
        return false;
    };
    for (const auto& [px, py] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}})
        EXPECT_FALSE(inShape(px, py)) << px << "," << py;
    for (const auto& [px, py] : {std::pair{3, 0}, {2, 1}, {1, 2}, {0, 3}, {40, 40}})
        EXPECT_TRUE(inShape(px, py)) << px << "," << py;
    if (rectangles)
        XFree(rectangles);
    XCloseDisplay(display);
    const PrivateXServer::Window desk = x.FindWindow("Tessel gallery: skin-windows");
    ASSERT_NE(desk, 0u);
    x.RequestClose(desk);
    EXPECT_EQ(shown.Wait(20000), 0);
}
