#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/x11_screen.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// ui-gallery beside a private X server of the test's own.
class GalleryOnX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Started()) << "Xvfb gives no display"; }

    PrivateXServer x;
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
    HBITMAP headless = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(headless, nullptr);
    BITMAP size;
    GetObjectW(headless, sizeof(size), &size);
    DeleteObject(headless);

    tessel::harness::ChildProcess gallery;
    ASSERT_TRUE(gallery.Start({program, "--page", "windows"}, x.Environment()));
    ASSERT_TRUE(gallery.WaitForLine("ready", tessel::harness::kChildWaitMs));

    PrivateXServer::Window window = x.FindWindow("Tessel gallery: windows");
    ASSERT_NE(window, 0u);
    RECT place;
    ASSERT_TRUE(x.Place(window, &place));
    EXPECT_EQ(place.left, 40);
    EXPECT_EQ(place.top, 40);
    ASSERT_EQ(place.right - place.left, size.bmWidth);
    ASSERT_EQ(place.bottom - place.top, size.bmHeight);
    HBITMAP shown = x.Capture(window, RECT{0, 0, size.bmWidth, size.bmHeight});
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(MatchesPng(shown, snapshot, RECT{0, 0, size.bmWidth, size.bmHeight}, "windows_page_x11"))
        << "the X window against the headless snapshot";
    DeleteObject(shown);

    // The pane "deep" lies at (40, 30) in "inner", at (20, 30) in "clip", at
    // (10, 10) in the frame's client area, below a 4-pixel frame and the caption.
    const int clientX = 4;
    const int clientY = 4 + 22;
    const int x0 = clientX + 10 + 20 + 40;
    const int y0 = clientY + 10 + 30 + 30;
    x.Click(window, x0 + 7, y0 + 9);
    EXPECT_TRUE(gallery.WaitForLine("WM_LBUTTONDOWN deep 7 9", tessel::harness::kChildWaitMs));

    // The X close request closes the window, which ends the program.
    x.RequestClose(window);
    EXPECT_EQ(gallery.Wait(tessel::harness::kChildWaitMs), 0);
}

// The demo dialog on a private X server: once its progress bar is full the X
// window shows what the headless run of the same program saved at that
// moment, and a click on OK sent to the X window ends it with IDOK.
TEST_F(GalleryOnX11, TheDemoDialogShowsAsHeadlessAndOkEndsIt)
{
    tessel::harness::ChildProcess headlessRun;
    // The caret of its edit stands still in both: the pictures do not depend on the moment.
    ASSERT_TRUE(
        headlessRun.Start({program, "--demo", "--snapshot", snapshot, "--still-caret"}, {"TESSEL_PRESENTER=headless"}));
    ASSERT_EQ(headlessRun.Wait(tessel::harness::kChildWaitMs), 0);
    HBITMAP headless = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(headless, nullptr);
    BITMAP size{};
    GetObjectW(headless, sizeof(size), &size);
    DeleteObject(headless);

    tessel::harness::ChildProcess demo;
    ASSERT_TRUE(demo.Start({program, "--demo", "--still-caret"}, x.Environment()));
    std::string line;
    ASSERT_TRUE(demo.ReadLine(line, tessel::harness::kChildWaitMs));
    long okX = 0, okY = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "ok at %ld %ld", &okX, &okY), 2) << line;
    ASSERT_TRUE(demo.WaitForLine("ready", tessel::harness::kChildWaitMs));

    PrivateXServer::Window window = x.FindWindow("Tessel demo");
    ASSERT_NE(window, 0u);
    RECT place;
    ASSERT_TRUE(x.Place(window, &place));
    ASSERT_EQ(place.right - place.left, size.bmWidth);
    ASSERT_EQ(place.bottom - place.top, size.bmHeight);
    HBITMAP shown = x.Capture(window, RECT{0, 0, size.bmWidth, size.bmHeight});
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(MatchesPng(shown, snapshot, RECT{0, 0, size.bmWidth, size.bmHeight}, "demo_dialog_x11"))
        << "the X window against the headless snapshot";
    DeleteObject(shown);

    x.Click(window, static_cast<int>(okX), static_cast<int>(okY));
    EXPECT_TRUE(demo.WaitForLine("button 1 checked selected -1 tab 0 text ", tessel::harness::kChildWaitMs));
    EXPECT_EQ(demo.Wait(tessel::harness::kChildWaitMs), 0);
}

// A draw page, in the one line a module's page takes: its window on X shows
// the headless picture in its client area, and the close request ends it.
TEST(GalleryPagesOnX11, TheDrawingPageShowsAsHeadless)
{
    EXPECT_TRUE(ShowsOnX11AsHeadless({.page = "drawing"}));
}

// The server is the test's alone: no socket file in the shared folder, and
// its abstract socket only in the test's own network namespace; a program in
// the namespace the test was started in (its parent's) cannot reach it, one
// in the test's can.
TEST_F(GalleryOnX11, TheServerIsReachedOnlyFromTheTestsNamespace)
{
    const std::string number = x.display().substr(1);
    // The Unix sockets of this namespace (another server's socket file of the
    // same number, in the shared folder, is not listed here): the abstract
    // one, and no file.
    std::ifstream table("/proc/thread-self/net/unix");
    bool abstract = false, file = false;
    for (std::string line; std::getline(table, line);) {
        abstract = abstract || line.ends_with(" @/tmp/.X11-unix/X" + number);
        file = file || line.ends_with(" /tmp/.X11-unix/X" + number);
    }
    EXPECT_TRUE(abstract) << "no abstract socket for " << x.display();
    EXPECT_FALSE(file) << "a socket file for " << x.display();
    const char* const kConnect = "import socket, sys\n"
                                 "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                                 "try:\n"
                                 "    s.connect('\\0/tmp/.X11-unix/X' + sys.argv[1])\n"
                                 "    print('reached')\n"
                                 "except OSError as e:\n"
                                 "    print('not reached:', e)\n";
    auto attempt = [&](int netnsFd) {
        std::string output;
        EXPECT_EQ(tessel::harness::RunToEnd({"python3", "-c", kConnect, number}, netnsFd, tessel::harness::kChildWaitMs,
                                            &output),
                  0);
        return output;
    };
    EXPECT_EQ(attempt(-1), "reached\n") << "from the test's own namespace";
    const int outside = open(("/proc/" + std::to_string(getppid()) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(outside, 0);
    EXPECT_EQ(attempt(outside).rfind("not reached", 0), 0u) << "from the namespace the test was started in";
    close(outside);
}
