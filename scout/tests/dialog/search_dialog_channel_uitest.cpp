// The search dialog as a person uses it: ui-gallery's search-dialog page (the
// dialog as TesselApp's "Add Printer" opens it, with a printer of the page's
// own network) in a child process, driven through its UI channel with
// clicks, typing and keys, and judged by what its pictures show.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/png.h"
#include "testing/temp_folder.h"
#include "testing/ui_channel.h"
#include "win/bitmap.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

constexpr int kChannelWaitMs = 60000;
// The list's place in the dialog's client area in mode 1.
constexpr int kListX = 24;
constexpr int kListY = 208;

std::optional<ChannelWindow> Control(const std::vector<ChannelWindow>& windows, long long id)
{
    for (const ChannelWindow& window : windows) {
        if (window.parent != 0 && window.id == id)
            return window;
    }
    return std::nullopt;
}

COLORREF PixelAt(HBITMAP picture, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, picture);
    const COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return color;
}

class SearchDialogChannel : public ::testing::Test {
protected:
    // The page with a printer it starts in a network namespace of its own
    // (10.77.0.2) and the options given; false when it did not come.
    bool Open(const std::vector<std::string>& options)
    {
        std::vector<std::string> argv = {program, "--page", "search-dialog", "--sim-printers", "1"};
        argv.insert(argv.end(), options.begin(), options.end());
        if (!gallery.Start(argv, {"TESSEL_PRESENTER=headless", "TESSEL_UI_CHANNEL=" + socket,
                                  "XDG_RUNTIME_DIR=" + temp.Native(), "XDG_DATA_HOME=" + temp.Native(),
                                  "TESSEL_REGISTRY=" + temp.Native() + "/registry.db"})) {
            ADD_FAILURE() << "ui-gallery did not start";
            return false;
        }
        // "ready" once the dialog shows (in mode 1 once the search it starts
        // as it opens has ended).
        if (!gallery.WaitForLine("ready", kChannelWaitMs)) {
            ADD_FAILURE() << (gallery.Running() ? "the dialog did not come"
                                                : "the page ended (it needs a network namespace of its own)");
            return false;
        }
        if (!channel.Connect(socket, kChannelWaitMs)) {
            ADD_FAILURE() << socket;
            return false;
        }
        return true;
    }

    void TearDown() override
    {
        // The page is not needed any more, whatever it shows. It is closed as
        // a person closes it, so that it ends its printers itself: killed, it
        // would leave them running.
        if (gallery.Running()) {
            for (int i = 0; i < 3 && gallery.Running(); ++i)
                if (!channel.Ask("key alt+f4") || gallery.Wait(5000) >= 0)
                    break;
        }
        channel.Close();
        if (gallery.Running() && gallery.Wait(10000) < 0)
            gallery.Stop();
    }

    bool Click(int x, int y) { return channel.Ask("click " + std::to_string(x) + " " + std::to_string(y)); }

    // A person's pause between two steps; none at a quick click's speed.
    void Pause(bool person)
    {
        if (person)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }

    // The address search's Search button reads "Search" and can be pressed again.
    std::optional<ChannelWindow> SearchEnded()
    {
        return channel.WaitForWindow(
            [](const ChannelWindow& w) { return w.id == 1011 && w.visible && w.enabled && w.text == "Search"; },
            kChannelWaitMs);
    }

    bool BoxShows()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChannelWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!channel.Boxes().empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TempFolder temp;
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    const std::string socket = temp.Native() + "/ui.sock";
    tessel::harness::ChildProcess gallery;
    UiChannel channel;
};

// After a search by IP address the address field still shows, not the
// search area's grey that the dialog painted over it: at a person's speed
// with the Search button clicked for the page's printer, and at a quick
// click's with Enter for an address nobody answers (whose message box is
// closed first). The field's right part, where no text is, is the edit's
// white in the dialog's picture.
TEST_F(SearchDialogChannel, TheAddressFieldStaysAfterEveryAddressSearch)
{
    struct Case {
        const char* name;
        const char* address;
        bool person;    // a person's pauses, else none
        bool enter;     // Enter starts the search, else a click on Search
        bool answered;  // a printer answers there, else a message box says so
    };
    const Case cases[] = {
        {"the page's printer, clicked at a person's speed", "10.77.0.2", true, false, true},
        {"a silent address, Enter at a quick click's speed", "10.77.0.9", false, true, false},
    };
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(Open({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ChannelWindow> windows = channel.Windows();
        std::optional<ChannelWindow> list = Control(windows, 1111);
        ASSERT_TRUE(list) << channel.LastError();
        const int x0 = list->rect.left - kListX;
        const int y0 = list->rect.top - kListY;
        // The Search Now tab, then the address panel's (which empties its
        // field), then the address typed into the field.
        ASSERT_TRUE(Click(x0 + 115, y0 + 50)) << channel.LastError();
        Pause(c.person);
        ASSERT_TRUE(Click(x0 + 354, y0 + 50)) << channel.LastError();
        std::optional<ChannelWindow> field = channel.WaitForWindow(
            [](const ChannelWindow& w) { return w.id == 1047 && w.visible && w.focused; }, kChannelWaitMs);
        ASSERT_TRUE(field) << "the address field takes the focus";
        Pause(c.person);
        ASSERT_TRUE(channel.Ask("text " + UiChannel::Quote(c.address))) << channel.LastError();
        Pause(c.person);
        if (c.enter) {
            ASSERT_TRUE(channel.Ask("key enter")) << channel.LastError();
        } else {
            std::optional<ChannelWindow> search = Control(channel.Windows(), 1011);
            ASSERT_TRUE(search && search->visible);
            ASSERT_TRUE(Click(search->CenterX(), search->CenterY())) << channel.LastError();
        }
        if (!c.answered) {
            ASSERT_TRUE(BoxShows()) << "the address is named as not identified";
            // Enter goes to the box once it has the focus, as a person sees it.
            ASSERT_TRUE(channel.WaitForWindow(
                [](const ChannelWindow& w) {
                    return w.focused && w.className == "Button" && w.text.find("OK") != std::string::npos;
                },
                kChannelWaitMs))
                << "the box's OK takes the focus";
            Pause(c.person);
            ASSERT_TRUE(channel.Ask("key enter")) << channel.LastError();
        }
        ASSERT_TRUE(SearchEnded()) << "the search ends";
        ASSERT_TRUE(channel.Ask("idle 5000", nullptr, 15000)) << channel.LastError();

        const std::vector<ChannelWindow> after = channel.Windows();
        std::optional<ChannelWindow> dialog;
        for (const ChannelWindow& window : after) {
            if (window.parent == 0 && Control(after, 1111) && Control(after, 1111)->parent == window.handle)
                dialog = window;
        }
        ASSERT_TRUE(dialog);
        field = Control(after, 1047);
        ASSERT_TRUE(field && field->visible);
        const std::string path = temp.Native() + "/dialog.png";
        ASSERT_TRUE(channel.Ask("snapshot " + UiChannel::Quote(path) + " " + std::to_string(dialog->handle)))
            << channel.LastError();
        HBITMAP picture = ReadPngFile(Utf8ToWide(path));
        ASSERT_NE(picture, nullptr);
        // The field's middle row over its right third.
        const int y = field->CenterY() - dialog->rect.top;
        int grey = 0;
        int white = 0;
        for (int x = field->rect.right - 60; x < field->rect.right - 4; ++x) {
            const COLORREF pixel = PixelAt(picture, x - dialog->rect.left, y);
            if (pixel == RGB(255, 255, 255))
                ++white;
            else if (pixel == RGB(246, 246, 246))
                ++grey;
        }
        DeleteObject(picture);
        EXPECT_EQ(grey, 0) << "the search area's band shows where the field is";
        EXPECT_EQ(white, 56) << "the field is the edit's white";
    }
}

// Mode 2 ("Delete Device") as a person ends it with the keyboard: Enter
// with no device checked does nothing (Delete cannot be pressed); with the
// printer's row checked, Enter asks Delete's question, and its Yes closes
// the dialog as OK with the document of the checked device. At a person's
// speed and at a quick click's.
class DeleteModeByEnter : public SearchDialogChannel, public ::testing::WithParamInterface<bool> {
protected:
    // The list's row 0 drawn with its check box as wanted.
    std::optional<ChannelWindow> RowDrawn(bool checked)
    {
        return channel.WaitForWindow(
            [&](const ChannelWindow& w) {
                return w.id == 1111 && w.visible && !w.rows.empty() && w.rows[0].checked == checked;
            },
            kChannelWaitMs);
    }

    // A click on row 0's check box, below the list's header.
    bool ClickRowsBox(const ChannelWindow& list)
    {
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.parent == list.handle && w.className == "SysHeader32")
                return Click(list.rect.left + 14, w.rect.bottom + 14);
        }
        ADD_FAILURE() << "the list has no header";
        return false;
    }
};

TEST_P(DeleteModeByEnter, EnterAsksDeletesQuestionAndOkCarriesTheDocument)
{
    const bool person = GetParam();
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(Open({"--mode", "2", "--address", "10.77.0.2"}));
    std::optional<ChannelWindow> list = channel.WaitForWindow(
        [](const ChannelWindow& w) { return w.id == 1111 && w.visible && !w.rows.empty(); }, kChannelWaitMs);
    ASSERT_TRUE(list) << "the option document's printer is listed";
    ASSERT_EQ(list->rows.size(), 1u);
    if (list->rows[0].checked) {
        ASSERT_TRUE(ClickRowsBox(*list)) << channel.LastError();
        list = RowDrawn(false);
        ASSERT_TRUE(list) << "the row's check box cleared";
    }
    Pause(person);

    // Nothing checked: Enter in the list does nothing.
    ASSERT_TRUE(Click(list->rect.left + 120, list->rect.top + 40)) << channel.LastError();
    Pause(person);
    ASSERT_TRUE(channel.Ask("key enter")) << channel.LastError();
    ASSERT_TRUE(channel.Ask("idle 5000", nullptr, 15000)) << channel.LastError();
    EXPECT_TRUE(channel.Boxes().empty()) << "Enter asked something with nothing checked";
    EXPECT_TRUE(gallery.Running()) << "Enter closed the dialog with nothing checked";
    EXPECT_TRUE(channel.WaitForWindow([](const ChannelWindow& w) { return w.id == 1111 && w.visible; }, 0));

    // The row checked: Enter asks Delete's question; Yes closes the dialog.
    ASSERT_TRUE(ClickRowsBox(*list)) << channel.LastError();
    ASSERT_TRUE(RowDrawn(true)) << "the row's check box set";
    Pause(person);
    ASSERT_TRUE(channel.Ask("key enter")) << channel.LastError();
    ASSERT_TRUE(BoxShows()) << "Delete's question";
    ASSERT_TRUE(channel.WaitForWindow(
        [](const ChannelWindow& w) {
            return w.focused && w.className == "Button" && w.text.find("Yes") != std::string::npos;
        },
        kChannelWaitMs))
        << "the question's Yes takes the focus";
    const std::vector<ChannelBox> boxes = channel.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & 0xF, static_cast<unsigned>(MB_YESNO)) << boxes[0].text;
    Pause(person);
    ASSERT_TRUE(channel.Ask("key enter")) << channel.LastError();

    std::string line;
    bool ended = false;
    while (gallery.ReadLine(line, kChannelWaitMs)) {
        if (line.rfind("GetDeviceList_LCode", 0) == 0) {
            ended = true;
            break;
        }
    }
    ASSERT_TRUE(ended) << "the dialog did not end";
    EXPECT_EQ(line, "GetDeviceList_LCode 0, modal result 1");
    std::string document;
    while (gallery.ReadLine(line, kChannelWaitMs))
        document += line + "\n";
    EXPECT_NE(document.find("10.77.0.2"), std::string::npos) << "OK without the checked device: " << document;
    EXPECT_EQ(gallery.Wait(kChannelWaitMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Speed, DeleteModeByEnter, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AtAPersonsSpeed" : "AtAQuickClicksSpeed";
                         });

}  // namespace
