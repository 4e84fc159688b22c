// The UI channel seen from outside the process: ui-gallery's windows page,
// headless, in a child process with TESSEL_UI_CHANNEL set, read and driven
// through the socket as the tests of whole programs do.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/ui_channel.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

constexpr int kChannelWaitMs = tessel::harness::kChildWaitMs;

// ui-gallery --page windows, headless, serving its channel in the test's folder.
class GalleryChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gallery.Start({program, "--page", "windows"},
                                  {"TESSEL_PRESENTER=headless", "TESSEL_UI_CHANNEL=" + socket}));
        ASSERT_TRUE(gallery.WaitForLine("ready", kChannelWaitMs));
        ASSERT_TRUE(channel.Connect(socket, kChannelWaitMs)) << socket;
    }

    // The gallery's window closed with Alt+F4 through the channel; its exit code.
    int CloseGallery()
    {
        EXPECT_TRUE(channel.Ask("key alt+f4")) << channel.LastError();
        channel.Close();
        return gallery.Wait(kChannelWaitMs);
    }

    std::optional<ChannelWindow> Named(const std::vector<ChannelWindow>& windows, const std::string& text)
    {
        for (const ChannelWindow& window : windows) {
            if (window.text == text)
                return window;
        }
        return std::nullopt;
    }

    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::string socket = temp.Native() + "/ui.sock";
    tessel::harness::ChildProcess gallery;
    UiChannel channel;
};

}  // namespace

// "windows" lists the frame and its panes where the gallery's Xvfb test
// knows them (the frame at (40, 40), 440 x 340, its client area below a
// 4-pixel frame and the 22-pixel caption), parents before children; a click
// through the channel reaches the pane under the point as a mouse's would;
// the socket is the user's alone and goes when the program ends.
TEST_F(GalleryChannel, WindowsListsThePanesAndAClickReachesTheOneUnderIt)
{
    struct stat info {};
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::vector<ChannelWindow> windows = channel.Windows();
    ASSERT_FALSE(windows.empty()) << channel.LastError();
    const ChannelWindow& frame = windows.front();
    EXPECT_EQ(frame.text, "Tessel gallery: windows");
    EXPECT_EQ(frame.className, "GalleryWindow");
    EXPECT_EQ(frame.parent, 0u);
    EXPECT_TRUE(frame.visible);
    EXPECT_TRUE(frame.enabled);
    EXPECT_EQ(frame.rect.left, 40);
    EXPECT_EQ(frame.rect.top, 40);
    EXPECT_EQ(frame.rect.right, 480);
    EXPECT_EQ(frame.rect.bottom, 380);

    const int clientX = 40 + 4;
    const int clientY = 40 + 4 + 22;
    struct Pane {
        const char* name;
        const char* parent;
        int left, top, width, height;  // screen coordinates
    };
    const Pane panes[] = {
        {"clip", nullptr, clientX + 10, clientY + 10, 190, 130},
        {"inner", "clip", clientX + 30, clientY + 40, 120, 80},
        {"deep", "inner", clientX + 70, clientY + 70, 60, 40},
        {"plain", nullptr, clientX + 210, clientY + 10, 190, 130},
        {"over", "plain", clientX + 230, clientY + 40, 100, 60},
        {"under", "plain", clientX + 270, clientY + 70, 100, 60},
        {"shaped", nullptr, clientX + 10, clientY + 150, 190, 120},
        {"edge", nullptr, clientX + 210, clientY + 150, 190, 120},
    };
    for (const Pane& pane : panes) {
        SCOPED_TRACE(pane.name);
        std::optional<ChannelWindow> shown = Named(windows, pane.name);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->className, "GalleryPane");
        EXPECT_EQ(shown->rect.left, pane.left);
        EXPECT_EQ(shown->rect.top, pane.top);
        EXPECT_EQ(shown->rect.right - shown->rect.left, pane.width);
        EXPECT_EQ(shown->rect.bottom - shown->rect.top, pane.height);
        EXPECT_TRUE(shown->visible);
        EXPECT_FALSE(shown->focused);
        const uint64_t parent = pane.parent ? Named(windows, pane.parent)->handle : frame.handle;
        EXPECT_EQ(shown->parent, parent);
        // A child follows its parent.
        size_t at = 0;
        while (windows[at].handle != shown->handle)
            ++at;
        if (pane.parent) {
            size_t parentAt = 0;
            while (windows[parentAt].handle != parent)
                ++parentAt;
            EXPECT_LT(parentAt, at);
        }
    }

    const ChannelWindow deep = *Named(windows, "deep");
    ASSERT_TRUE(channel.Ask("click " + std::to_string(deep.rect.left + 7) + " " + std::to_string(deep.rect.top + 9)))
        << channel.LastError();
    EXPECT_TRUE(gallery.WaitForLine("WM_LBUTTONDOWN deep 7 9", kChannelWaitMs));
    EXPECT_TRUE(channel.Ask("idle")) << channel.LastError();
    EXPECT_TRUE(channel.Boxes().empty());
    EXPECT_EQ(channel.LastError(), "");

    EXPECT_EQ(CloseGallery(), 0);
    EXPECT_NE(stat(socket.c_str(), &info), 0) << "the socket outlives the program";
}

// "snapshot" of the gallery's window holds exactly what the gallery saves
// of it headless; of the screen, the window at its place.
TEST_F(GalleryChannel, SnapshotsHoldWhatTheGallerySavesItself)
{
    const std::string own = temp.Native() + "/own.png";
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "windows", "--snapshot", own}), 0);

    const std::vector<ChannelWindow> windows = channel.Windows();
    ASSERT_FALSE(windows.empty());
    const std::string window = temp.Native() + "/window.png";
    ASSERT_TRUE(channel.Ask("snapshot " + UiChannel::Quote(window) + " " + std::to_string(windows.front().handle)))
        << channel.LastError();
    HBITMAP picture = ReadPngFile(Utf8ToWide(window));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(MatchesPng(picture, own, RECT{0, 0, 440, 340}, "windows_page_channel"));
    DeleteObject(picture);

    const std::string screen = temp.Native() + "/screen.png";
    ASSERT_TRUE(channel.Ask("snapshot " + UiChannel::Quote(screen))) << channel.LastError();
    picture = ReadPngFile(Utf8ToWide(screen));
    ASSERT_NE(picture, nullptr);
    BITMAP size{};
    GetObjectW(picture, sizeof(size), &size);
    EXPECT_EQ(size.bmWidth, 1024);
    EXPECT_EQ(size.bmHeight, 768);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, picture);
    HBITMAP part = CreateCompatibleBitmap(nullptr, 440, 340);
    HDC partDc = CreateCompatibleDC(nullptr);
    HGDIOBJ partPrevious = SelectObject(partDc, part);
    BitBlt(partDc, 0, 0, 440, 340, dc, 40, 40, SRCCOPY);
    SelectObject(partDc, partPrevious);
    DeleteDC(partDc);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(picture);
    EXPECT_TRUE(MatchesPng(part, own, RECT{0, 0, 440, 340}, "windows_page_channel_screen"));
    DeleteObject(part);

    EXPECT_FALSE(channel.Ask("snapshot " + UiChannel::Quote(temp.Native() + "/none.png") + " 0x12345"));
    EXPECT_EQ(channel.LastError().rfind("error snapshot", 0), 0u) << channel.LastError();
    EXPECT_EQ(CloseGallery(), 0);
}

// One client at a time: a second one is told so and let go while the first
// keeps its connection; a malformed line gets an error line and the next
// request works.
TEST_F(GalleryChannel, ASecondClientIsRefusedAndMalformedLinesAnswerErrors)
{
    UiChannel second;
    ASSERT_TRUE(second.Connect(socket, kChannelWaitMs));
    EXPECT_FALSE(second.Ask("windows", nullptr, 5000));
    EXPECT_EQ(second.LastError(), "error busy: another client is connected");
    EXPECT_FALSE(channel.Windows().empty()) << channel.LastError();

    struct Case {
        const char* line;
        const char* error;  // the start of the answer
    };
    const Case cases[] = {
        {"", "error empty line"},
        {"frobnicate", "error unknown command: frobnicate"},
        {"windows now", "error windows: wrong number of words"},
        {"click 10", "error click: wrong number of words"},
        {"click ten 10", "error click: x and y are numbers"},
        {"click 5000 10", "error click: the point lies off the screen"},
        {"click 10 10 fourth", "error click: the button is"},
        {"key alt+nothing", "error key: unknown key"},
        {"text \"unterminated", "error malformed line"},
        {"text \"bad \\q escape\"", "error malformed line"},
        {"idle soon", "error idle: the limit"},
        {"snapshot", "error snapshot: wrong number of words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(channel.Ask(c.line));
        EXPECT_EQ(channel.LastError().rfind(c.error, 0), 0u) << channel.LastError();
        EXPECT_FALSE(channel.Windows().empty()) << "the next request: " << channel.LastError();
    }

    // Once the first client goes, the next one is served.
    channel.Close();
    ASSERT_TRUE(second.Connect(socket, kChannelWaitMs));
    EXPECT_FALSE(second.Windows().empty()) << second.LastError();
    second.Close();
    ASSERT_TRUE(channel.Connect(socket, kChannelWaitMs));
    EXPECT_EQ(CloseGallery(), 0);
}

// The ui-channel program sends one request and prints the answer's lines;
// its exit code tells an error answer (1) from no channel (2).
TEST_F(GalleryChannel, TheUiChannelProgramPrintsTheAnswer)
{
    channel.Close();
    const std::string client = WideToUtf8(ProgramFolder()) + "ui-channel";
    std::string output;
    ASSERT_EQ(tessel::harness::RunToEnd({client, "--socket", socket, "windows"}, -1, kChannelWaitMs, &output), 0);
    EXPECT_NE(output.find("class=\"GalleryPane\" text=\"deep\""), std::string::npos) << output;
    EXPECT_EQ(output.find("\nok"), std::string::npos);
    EXPECT_EQ(tessel::harness::RunToEnd({client, "--socket", socket, "frobnicate"}, -1, kChannelWaitMs), 1);
    EXPECT_EQ(tessel::harness::RunToEnd({client, "--socket", temp.Native() + "/none.sock", "--wait", "100", "windows"},
                                        -1, kChannelWaitMs),
              2);
    ASSERT_TRUE(channel.Connect(socket, kChannelWaitMs));
    EXPECT_EQ(CloseGallery(), 0);
}

// Where the socket lies: a bare name in the runtime folder (made the user's
// alone); a socket another program serves stays that program's (the second
// program serves none and says so); a socket file left by a program that
// ended without removing it is taken over.
TEST(GalleryChannelPlaces, RuntimeFolderServedAndStaleSockets)
{
    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::vector<std::string> env = {"TESSEL_PRESENTER=headless", "XDG_RUNTIME_DIR=" + temp.Native(),
                                          "TESSEL_UI_CHANNEL=ui.sock"};
    const std::string socket = temp.Native() + "/tessel/ui.sock";
    tessel::harness::ChildProcess first;
    ASSERT_TRUE(first.Start({program, "--page", "windows"}, env));
    ASSERT_TRUE(first.WaitForLine("ready", kChannelWaitMs));
    struct stat info {};
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((temp.Native() + "/tessel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);

    tessel::harness::ChildProcess second;
    second.SendStandardErrorTo(temp.Native() + "/second.err");
    ASSERT_TRUE(second.Start({program, "--page", "windows"}, env));
    ASSERT_TRUE(second.WaitForLine("ready", kChannelWaitMs));
    std::ifstream said(temp.Native() + "/second.err");
    const std::string error((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_NE(error.find("no UI channel at " + socket + ": another process serves it"), std::string::npos) << error;
    second.Stop();
    UiChannel channel;
    ASSERT_TRUE(channel.Connect(socket, kChannelWaitMs));
    std::optional<ChannelWindow> deep;
    for (const ChannelWindow& window : channel.Windows()) {
        if (window.text == "deep")
            deep = window;
    }
    ASSERT_TRUE(deep);
    ASSERT_TRUE(channel.Ask("click " + std::to_string(deep->rect.left + 1) + " " + std::to_string(deep->rect.top + 2)));
    EXPECT_TRUE(first.WaitForLine("WM_LBUTTONDOWN deep 1 2", kChannelWaitMs)) << "the first program serves";

    // Killed, the first leaves its socket file; the next program takes it.
    first.Kill();
    first.Wait(kChannelWaitMs);
    channel.Close();
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    tessel::harness::ChildProcess third;
    ASSERT_TRUE(third.Start({program, "--page", "windows"}, env));
    ASSERT_TRUE(third.WaitForLine("ready", kChannelWaitMs));
    ASSERT_TRUE(channel.Connect(socket, kChannelWaitMs));
    EXPECT_TRUE(channel.Ask("key alt+f4")) << channel.LastError();
    channel.Close();
    EXPECT_EQ(third.Wait(kChannelWaitMs), 0);
    EXPECT_NE(stat(socket.c_str(), &info), 0);
}

// A list view's rows are no windows: "windows" gives them after the list's
// line as it last painted them, with their check boxes; a click on a row's
// check box shows in the next answer, and the demo dialog (whose OK ends
// it) reports the same row checked.
TEST(GalleryChannelRows, AListShowsItsRowsAsPainted)
{
    TempFolder temp;
    const std::string socket = temp.Native() + "/ui.sock";
    tessel::harness::ChildProcess demo;
    ASSERT_TRUE(demo.Start({WideToUtf8(ProgramFolder()) + "ui-gallery", "--demo"},
                           {"TESSEL_PRESENTER=headless", "TESSEL_UI_CHANNEL=" + socket}));
    ASSERT_TRUE(demo.WaitForLine("ready", kChannelWaitMs));
    UiChannel channel;
    ASSERT_TRUE(channel.Connect(socket, kChannelWaitMs));
    ASSERT_TRUE(channel.Ask("idle"));
    auto find = [&](const std::string& className) {
        std::optional<ChannelWindow> found;
        for (const ChannelWindow& window : channel.Windows()) {
            if (window.className == className && window.visible && !found)
                found = window;
        }
        return found;
    };
    std::optional<ChannelWindow> list = find("SysListView32");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows.size(), 10u);
    const struct {
        size_t row;
        std::vector<std::string> cells;
    } rows[] = {
        {0, {"Printer 1", "usb001", "Ready"}},
        {1, {"Printer 2", "192.0.2.11", "Busy"}},
        {9, {"Printer 10", "usb0010", "Busy"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(list->rows[r.row].cells, r.cells);
        EXPECT_FALSE(list->rows[r.row].checked);
    }

    std::optional<ChannelWindow> header = find("SysHeader32");
    ASSERT_TRUE(header);
    ASSERT_TRUE(
        channel.Ask("click " + std::to_string(list->rect.left + 10) + " " + std::to_string(header->rect.bottom + 8)));
    ASSERT_TRUE(channel.Ask("idle"));
    list = find("SysListView32");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows.size(), 10u);
    EXPECT_TRUE(list->rows[0].checked);
    EXPECT_FALSE(list->rows[1].checked);

    std::optional<ChannelWindow> ok;
    for (const ChannelWindow& window : channel.Windows()) {
        if (window.text == "OK" && window.enabled)
            ok = window;
    }
    ASSERT_TRUE(ok);
    ASSERT_TRUE(channel.Ask("click " + std::to_string(ok->CenterX()) + " " + std::to_string(ok->CenterY())));
    channel.Close();
    std::string line, last;
    while (demo.ReadLine(line, kChannelWaitMs))
        last = line;
    EXPECT_EQ(last.rfind("button 1 checked 0 ", 0), 0u) << last;
    EXPECT_EQ(demo.Wait(kChannelWaitMs), 0);
}
