// The skin-windows page on a private X server: it equals its headless
// snapshot, and a skinned top-level window's rounded corners are cut out of
// the window itself (the root window shows through).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/x11_screen.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/rect.h"
#include "win/wtext.h"

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

TEST(SkinWindowsPageOnX11, ShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "skin-windows", .options = {"--test-font"}}));
}

// The top-level window of --top-level on the display: inside its X shape
// the screen shows what the headless run drew of it, and at the cut
// corners (three, two and one pixels in the top rows, at both ends) the
// root window as it was before the window came.
TEST(SkinWindowsPageOnX11, TheTopLevelWindowShowsAsHeadlessWithItsCornersCut)
{
    TempFolder temp;
    const std::string program = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "ui-gallery";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "skin-windows", "--snapshot",
                                         temp.Native() + "/headless.png", "--test-font", "--top-level"},
                                        -1, tessel::harness::kChildWaitMs),
              0);
    HBITMAP headless =
        tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(temp.Native() + "/headless-top-level.png"));
    ASSERT_NE(headless, nullptr);
    BITMAP size{};
    GetObjectW(headless, sizeof(size), &size);
    const int width = size.bmWidth, height = size.bmHeight;

    PrivateXServer x;
    ASSERT_TRUE(x.Started());
    // The page puts the window at (720, 480); the root there before it comes.
    const RECT expectedPlace{720, 480, 720 + width, 480 + height};
    HBITMAP rootBefore = x.Capture(x.Root(), expectedPlace);
    ASSERT_NE(rootBefore, nullptr);
    tessel::harness::ChildProcess shown;
    ASSERT_TRUE(shown.Start({program, "--page", "skin-windows", "--snapshot", temp.Native() + "/shown.png", "--stay",
                             "--test-font", "--top-level"},
                            x.Environment()));
    ASSERT_TRUE(shown.WaitForLine("ready", tessel::harness::kChildWaitMs));
    const PrivateXServer::Window window = x.FindWindow("Skinned top-level window");
    RECT place{};
    ASSERT_TRUE(window && x.Place(window, &place));
    EXPECT_TRUE(EqualRect(&place, &expectedPlace))
        << place.left << "," << place.top << " " << place.right - place.left << "x" << place.bottom - place.top;
    HBITMAP onScreen = x.Capture(x.Root(), place);
    ASSERT_NE(onScreen, nullptr);

    Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    auto inShape = [&](int px, int py) {
        for (int i = 0; i < count; ++i)
            if (px >= rectangles[i].x && px < rectangles[i].x + rectangles[i].width && py >= rectangles[i].y &&
                py < rectangles[i].y + rectangles[i].height)
                return true;
        return false;
    };
    // Exactly the rounded corners are left out of the window's shape.
    std::vector<std::pair<int, int>> cut;
    for (const auto& [px, py] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}) {
        cut.emplace_back(px, py);
        cut.emplace_back(width - 1 - px, py);
    }
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            const bool isCut = std::find(cut.begin(), cut.end(), std::pair{px, py}) != cut.end();
            if (inShape(px, py) == isCut)
                ADD_FAILURE() << px << "," << py << (isCut ? " should be cut" : " should be shown");
        }
    if (rectangles)
        XFree(rectangles);
    XCloseDisplay(display);

    // The expected screen: the headless picture with the root at the cuts.
    HDC expected = CreateCompatibleDC(nullptr);
    HDC before = CreateCompatibleDC(nullptr);
    HGDIOBJ oldExpected = SelectObject(expected, headless);
    HGDIOBJ oldBefore = SelectObject(before, rootBefore);
    for (const auto& [px, py] : cut)
        SetPixel(expected, px, py, GetPixel(before, px, py));
    SelectObject(before, oldBefore);
    SelectObject(expected, oldExpected);
    DeleteDC(before);
    DeleteDC(expected);
    const std::string expectedPath = temp.Native() + "/expected.png";
    ASSERT_TRUE(tessel::platform::WritePng(headless, tessel::platform::Utf8ToWide(expectedPath)));
    EXPECT_TRUE(MatchesPng(onScreen, expectedPath, RECT{0, 0, width, height}, "skin_windows_top_level_x11"));
    // The root differs from the caption at a cut: the test sees the cut.
    HDC screen = CreateCompatibleDC(nullptr);
    HGDIOBJ oldScreen = SelectObject(screen, onScreen);
    EXPECT_NE(GetPixel(screen, 0, 0), GetPixel(screen, 3, 0));
    SelectObject(screen, oldScreen);
    DeleteDC(screen);
    DeleteObject(onScreen);
    DeleteObject(rootBefore);
    DeleteObject(headless);

    const PrivateXServer::Window desk = x.FindWindow("Tessel gallery: skin-windows");
    ASSERT_NE(desk, 0u);
    x.RequestClose(desk);
    EXPECT_EQ(shown.Wait(tessel::harness::kChildWaitMs), 0);
}
