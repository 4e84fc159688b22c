// The wizard end to end as a person drives it: the packaged TesselApp in UI
// mode (no argument) on a private X server, in a network of the test's own
// with printer-sim hosts as network printers of the package's model with an
// older firmware. The test reads where each control is and what it shows
// through the program's UI channel (TESSEL_UI_CHANNEL) and clicks and types
// through the X server into the presenter's windows at those places; a
// second run of "TesselApp <target> /noui" beside a first one is read and
// answered so too. A PNG of every page and dialog passed lies in
// tests/ui-snapshots/wizard-e2e/.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "support/SanitizerReport.h"
#include "testing/temp_folder.h"
#include "testing/ui_channel.h"
#include "testing/x11_screen.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

namespace fs = std::filesystem;
using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

constexpr int kE2eWaitMs = 60000;
constexpr const char* kE2eOldFirmware = "HLX4200_V1.00.01.10";
constexpr const char* kSheetTitle = "Halvern Printer Firmware Update";
// The log of the program the test reads through its UI channel.
constexpr const char* kAppLog = "tesselapp.log";

// A value of the package's TesselApp.ini.
std::string PackageIniValue(const std::string& key)
{
    std::ifstream ini(fs::path(TESSEL_PACKAGE) / "TesselApp.ini");
    std::string line;
    while (std::getline(ini, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return std::string();
}

// The version a printer reports once it runs the package's firmware: the
// package's version after its model code.
std::string PackageFirmware()
{
    return PackageIniValue("ModelCode") + "_" + PackageIniValue("FW_VERSION");
}

std::function<bool(const ChannelWindow&)> VisibleWithId(const std::string& className, long long id)
{
    return [=](const ChannelWindow& w) { return w.visible && w.className == className && w.id == id; };
}

// The update page disables Cancel while it works: the button still shows.
std::function<bool(const ChannelWindow&)> VisibleButton(const std::string& text)
{
    return [=](const ChannelWindow& w) { return w.visible && w.className == "Button" && w.text == text; };
}

std::function<bool(const ChannelWindow&)> EnabledButton(const std::string& text)
{
    return [=](const ChannelWindow& w) { return w.visible && w.enabled && w.className == "Button" && w.text == text; };
}

// The row shows the texts in this order (other cells between them allowed).
::testing::AssertionResult RowShows(const ChannelRow& row, const std::vector<std::string>& texts)
{
    size_t at = 0;
    for (const std::string& cell : row.cells) {
        if (at < texts.size() && cell == texts[at])
            ++at;
    }
    if (at == texts.size())
        return ::testing::AssertionSuccess();
    std::string shown;
    for (const std::string& cell : row.cells)
        shown += "[" + cell + "] ";
    return ::testing::AssertionFailure() << "the row shows " << shown << "without \"" << texts[at] << "\"";
}

class WizardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ScoutDlg's searches broadcast: everything runs in a network of the
        // test's own, entered before the X server or any thread starts.
        std::string why;
        if (!TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
        x = std::make_unique<PrivateXServer>();
        ASSERT_TRUE(x->Started()) << "Xvfb gives no display";
        snapshots =
            fs::path(tessel::platform::WideToUtf8(tessel::platform::ProgramFolder())) / "ui-snapshots" / "wizard-e2e";
        fs::create_directories(snapshots);
    }

    void TearDown() override
    {
        channel.Close();
        if (app.Started() && app.Running()) {
            app.Stop();
            const std::string text = Log(kAppLog);
            if (HasFailure())
                std::fprintf(stderr, "TesselApp's output:\n%s\n",
                             text.substr(text.size() > 4000 ? text.size() - 4000 : 0).c_str());
        }
    }

    // A network printer of the package's model with the older firmware in a
    // test host of its own, taking the package's image.
    void StartNetworkPrinter(ChildProcess& printer, const std::string& serial, const std::string& location,
                             const std::string& mac, const std::vector<std::string>& more = {})
    {
        std::string why;
        TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        const std::string rom = std::string(TESSEL_PACKAGE) + "/" + PackageIniValue("FW_FilePath");
        const std::vector<std::string> arguments = {"--snmp",
                                                    "--probe",
                                                    "--bind-any",
                                                    "--http-port",
                                                    "80",
                                                    "--raw-port",
                                                    "9100",
                                                    "--serial",
                                                    serial,
                                                    "--location",
                                                    location,
                                                    "--mac",
                                                    mac,
                                                    "--firmware",
                                                    kE2eOldFirmware,
                                                    "--rom",
                                                    rom,
                                                    "--new-firmware",
                                                    PackageFirmware(),
                                                    "--install-seconds",
                                                    "3",
                                                    "--restart-seconds",
                                                    "1",
                                                    "--up-seconds",
                                                    "86400"};
        std::vector<std::string> all = arguments;
        all.insert(all.end(), more.begin(), more.end());
        ASSERT_TRUE(tessel::harness::StartPrinterSim(printer, all, host));
        hosts.push_back(host);
    }

    // TesselApp from the package folder with the arguments, on the X server,
    // serving its UI channel when asked, with its registry, runtime and data
    // folders in the test's folder (one session: one single-instance lock)
    // and a current folder holding the engine's input template; its output
    // in the test's folder under the log's name.
    void StartProgram(ChildProcess& program, const std::vector<std::string>& arguments, bool withChannel,
                      const std::string& log)
    {
        const std::string work = temp.Native() + "/work";
        fs::create_directories(work);
        fs::copy_file(fs::path(TESSEL_PACKAGE) / "Tesselconfig.xml", fs::path(work) / "Tesselconfig.xml",
                      fs::copy_options::skip_existing);
        std::vector<std::string> environment = x->Environment();
        for (const std::string& entry :
             {std::string("TESSEL_TIME_SCALE=50"), "TESSEL_REGISTRY=" + temp.Native() + "/registry.db",
              "XDG_RUNTIME_DIR=" + temp.Native(), "XDG_DATA_HOME=" + temp.Native() + "/data",
              std::string("LANG=C.UTF-8"), std::string("LANGUAGE="), std::string("LC_ALL="),
              std::string("LC_MESSAGES=")})
            environment.push_back(entry);
        if (withChannel) {
            socket = temp.Native() + "/ui.sock";
            environment.push_back("TESSEL_UI_CHANNEL=" + socket);
        }
        std::vector<std::string> argv = {
            "/bin/sh",
            "-c",
            "cd \"$0\" && program=$1 log=$2 && shift 2 && exec \"$program\" \"$@\" >\"$log\" 2>&1",
            work,
            std::string(TESSEL_PACKAGE) + "/TesselApp",
            temp.Native() + "/" + log};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(program.Start(argv, environment));
        if (withChannel) {
            ASSERT_TRUE(channel.Connect(socket, kE2eWaitMs)) << "no UI channel at " << socket;
        }
    }

    // The wizard: TesselApp without arguments, read through its UI channel.
    void StartWizard()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(app, {}, true, kAppLog));
        std::optional<ChannelWindow> sheetWindow = channel.WaitForWindow(
            [](const ChannelWindow& w) {
                return w.visible && w.parent == 0 && w.className == "#32770" && w.text == kSheetTitle;
            },
            kE2eWaitMs);
        ASSERT_TRUE(sheetWindow) << "the wizard's sheet never showed";
        sheet = *sheetWindow;
    }

    // The window, waited for.
    ChannelWindow Await(const std::function<bool(const ChannelWindow&)>& wanted, const std::string& what,
                        int timeoutMs = kE2eWaitMs)
    {
        std::optional<ChannelWindow> found = channel.WaitForWindow(wanted, timeoutMs);
        EXPECT_TRUE(found) << what << " never showed (" << channel.LastError() << ")";
        return found ? *found : ChannelWindow{};
    }

    // The top-level window a window lies in, as the channel lists it now.
    std::optional<ChannelWindow> TopLevelOf(const ChannelWindow& window)
    {
        const std::vector<ChannelWindow> windows = channel.Windows();
        ChannelWindow at = window;
        for (int depth = 0; at.parent != 0 && depth < 64; ++depth) {
            bool found = false;
            for (const ChannelWindow& w : windows) {
                if (w.handle == at.parent) {
                    at = w;
                    found = true;
                    break;
                }
            }
            if (!found)
                return std::nullopt;
        }
        return at;
    }

    // The window as the channel lists it now.
    static bool RowIsChecked(const ChannelWindow& list, size_t row)
    {
        return list.rows.size() > row && list.rows[row].checked;
    }

    ChannelWindow Now(const ChannelWindow& window)
    {
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.handle == window.handle)
                return w;
        }
        ADD_FAILURE() << "the window " << window.className << " \"" << window.text << "\" is gone";
        return window;
    }

    // A click of the left button at a screen point of a window, through the
    // X server into the presenter's X window of its top-level window.
    void ClickAt(const ChannelWindow& window, int x0, int y0)
    {
        std::optional<ChannelWindow> top = TopLevelOf(window);
        ASSERT_TRUE(top) << "no top-level window over " << window.text;
        PrivateXServer::Window shown = 0;
        for (int attempt = 0; attempt < 600 && !shown; ++attempt) {  // 30 s: a busy machine's
            shown = x->FindWindowAt(top->text, top->rect);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_NE(shown, 0u) << "no X window shows \"" << top->text << "\"";
        x->Click(shown, x0 - top->rect.left, y0 - top->rect.top);
    }

    void Click(const ChannelWindow& window) { ClickAt(window, window.CenterX(), window.CenterY()); }

    // Keys through the X server into the top-level window of the window.
    void Keys(const ChannelWindow& window, const std::vector<unsigned long>& keysyms)
    {
        std::optional<ChannelWindow> top = TopLevelOf(window);
        ASSERT_TRUE(top);
        const PrivateXServer::Window shown = x->FindWindowAt(top->text, top->rect);
        ASSERT_NE(shown, 0u);
        x->Keys(shown, keysyms);
    }

    // The screen once the program has nothing left to do, saved as the step's picture.
    void Snapshot(const std::string& name, int idleMs = 20000)
    {
        EXPECT_TRUE(channel.Ask("idle " + std::to_string(idleMs), nullptr, idleMs + 10000) || idleMs < 20000)
            << name << ": " << channel.LastError();
        const std::string path = (snapshots / (name + ".png")).string();
        EXPECT_TRUE(channel.Ask("snapshot " + UiChannel::Quote(path))) << channel.LastError();
    }

    // The device-list page after the automatic search: the wait dialog
    // "Searching" while it runs, then the list with the printers it found
    // (every caller's printers answer; the page fills its rows once the
    // search has ended). The wait dialog's picture is taken when a look
    // catches it: a loaded machine may show and end a short search between
    // two looks (the page's own tests count the wait dialogs it shows).
    ChannelWindow PassSearch(const std::string& run)
    {
        const auto searching = VisibleWindow("#32770", "Searching");
        bool sawWaiting = false;
        const std::optional<ChannelWindow> shown = channel.WaitForWindow(
            [&](const ChannelWindow& w) {
                if (searching(w))
                    return sawWaiting = true;
                return w.visible && w.className == "SysListView32" && w.id == 1046 && !w.rows.empty();
            },
            kE2eWaitMs);
        EXPECT_TRUE(shown) << "neither the wait dialog \"Searching\" nor a found printer's row showed";
        if (sawWaiting)
            Snapshot(run + "_3_searching");
        EXPECT_TRUE(channel.WaitUntilGone(VisibleWindow("#32770", "Searching"), kE2eWaitMs)) << "the wait dialog stays";
        ChannelWindow list = Await(VisibleWithId("SysListView32", 1046), "the device list");
        // Its rows as painted once the program is idle.
        Snapshot(run + "_4_device_list");
        return Now(list);
    }

    // The check box of a row of a report-view list with check boxes, whose
    // rows are rowHeight pixels below the header.
    void CheckRow(const ChannelWindow& list, int row, int rowHeight, int boxX)
    {
        std::optional<ChannelWindow> header;
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.parent == list.handle && w.className == "SysHeader32")
                header = w;
        }
        ASSERT_TRUE(header) << "the list has no header";
        ClickAt(list, list.rect.left + boxX, header->rect.bottom + row * rowHeight + rowHeight / 2);
    }

    // Whether the page's list shows a row within the time (a list publishes
    // its rows as it paints, whoever draws them).
    bool ListsRows(const ChannelWindow& page, int timeoutMs)
    {
        return channel
            .WaitForWindow(
                [&](const ChannelWindow& w) {
                    return w.parent == page.handle && w.className == "SysListView32" && !w.rows.empty();
                },
                timeoutMs)
            .has_value();
    }

    // From the update page on: Alt+F4 during the update asks nothing and
    // shows the "can not be closed" box, the update ends with "Update
    // Complete" and Finish alone at Cancel's place, Finish ends the program
    // with 1.
    void UpdateToTheEnd(const std::string& run)
    {
        ChannelWindow title = Await(VisibleWithId("Static", 1110), "the update page");
        const ChannelWindow cancel = Await(VisibleButton("Cancel"), "Cancel on the update page");
        // Its picture without waiting for the update to go quiet: Alt+F4
        // follows at once, while the printer still installs.
        channel.Ask("idle 1000");
        EXPECT_TRUE(channel.Ask("snapshot " + UiChannel::Quote((snapshots / (run + "_6_update.png")).string())));
        std::optional<ChannelWindow> pageWindow;
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.handle == title.parent)
                pageWindow = w;
        }
        ASSERT_TRUE(pageWindow);
        // An update page that lists nothing has lost the chosen printers.
        ASSERT_TRUE(ListsRows(*pageWindow, 10000)) << "the update page lists none of the chosen printers";

        // The chosen printer's row goes through the sending and updating
        // texts to "Complete" (its bar is a cell whose caption the list
        // keeps as the cell's text), and the page finishes with Finish. Its
        // heading "Update Complete" is drawn by a markup static, which keeps
        // its window's own text: the step's picture shows it. Alt+F4 comes
        // while the printer installs.
        std::set<std::string> seen;
        auto look = [&] {
            bool finishShows = false;
            for (const ChannelWindow& w : channel.Windows()) {
                if (!w.visible)
                    continue;
                seen.insert(w.text);
                for (const ChannelRow& row : w.rows)
                    seen.insert(row.cells.begin(), row.cells.end());
                finishShows = finishShows || EnabledButton("Finish")(w);
            }
            return finishShows && seen.count("Complete");
        };
        bool complete = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!complete && !seen.count("Updating firmware...") && std::chrono::steady_clock::now() < deadline &&
               app.Running()) {
            complete = look();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(seen.count("Updating firmware...")) << "the row never said it updates";
        EXPECT_FALSE(complete) << "the update ended before Alt+F4";
        // Nothing leads away from the page while it works.
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.parent == sheet.handle && w.className == "Button" && w.visible)
                EXPECT_FALSE(w.enabled) << w.text << " is enabled during the update";
        }

        Keys(sheet, {XK_Alt_L, XK_F4});
        ChannelWindow box = Await(
            [&](const ChannelWindow& w) {
                return w.visible && w.parent == 0 && w.owner == sheet.handle && w.className == "#32770" &&
                       w.text == kSheetTitle;
            },
            "the \"can not be closed\" box");
        const std::vector<ChannelBox> boxes = channel.Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text,
                  "Halvern Printer Firmware Update can not be closed while Firmware Update is in progress.");
        // While the printer still installs: the page's polls never let the
        // program go quiet for long.
        Snapshot(run + "_7_cannot_close", 1000);
        ChannelWindow ok =
            Await([&](const ChannelWindow& w) { return w.visible && w.parent == box.handle && w.text == "OK"; },
                  "the box's OK button");
        Click(ok);
        EXPECT_TRUE(channel.WaitUntilGone([&](const ChannelWindow& w) { return w.handle == box.handle && w.visible; },
                                          kE2eWaitMs));
        EXPECT_TRUE(
            channel.WaitForWindow([&](const ChannelWindow& w) { return w.handle == sheet.handle && w.visible; }, 1000))
            << "the sheet stays";

        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!complete && std::chrono::steady_clock::now() < deadline && app.Running()) {
            complete = look();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string texts;
        for (const std::string& text : seen)
            texts += " \"" + text + "\"";
        ASSERT_TRUE(complete) << "the row never said \"Complete\" with Finish shown; seen:" << texts;
        EXPECT_TRUE(seen.count("Complete")) << "the row never said \"Complete\"";
        // Sending a small image may pass between two looks.
        RecordProperty("sending_seen", seen.count("Sending firmware...") ? "yes" : "no");
        ChannelWindow finish = Await(EnabledButton("Finish"), "Finish");
        // Finish takes Cancel's place, a little wider.
        EXPECT_LE(finish.rect.left, cancel.rect.left);
        EXPECT_GE(finish.rect.right, cancel.rect.right);
        EXPECT_EQ(finish.rect.top, cancel.rect.top);
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.parent == sheet.handle && w.className == "Button" && w.text != "Finish")
                EXPECT_FALSE(w.visible) << w.text << " shows beside Finish";
        }
        Snapshot(run + "_8_complete");
        Click(finish);
        channel.Close();
        EXPECT_EQ(app.Wait(kE2eWaitMs), 1) << "UI mode ends with 1";
        ExpectNoSanitizerReport();
    }

    // TesselApp's output holds no report of the sanitizers.
    void ExpectNoSanitizerReport() { EXPECT_TRUE(HasNoSanitizerReport(Log(kAppLog))); }

    // The output of a program the test started, from its log.
    std::string Log(const std::string& name) const
    {
        std::ifstream log(temp.Native() + "/" + name);
        return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    }

    // Welcome and agreement passed with Next, the automatic search waited
    // for: the device list.
    ChannelWindow OpenDeviceList(const std::string& run)
    {
        Click(Await(EnabledButton("Next >"), "Next on the welcome page"));
        Await(VisibleWithId("Static", 1105), "the agreement page");
        Click(Await(EnabledButton("Next >"), "Next on the agreement page"));
        return PassSearch(run);
    }

    // The device list once it shows count rows and no search is under way
    // (the wait dialog gone, the program idle).
    ChannelWindow AwaitRows(const ChannelWindow& list, size_t count)
    {
        auto shown = [&](const ChannelWindow& w) { return w.handle == list.handle && w.rows.size() == count; };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kE2eWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            bool rows = false, waiting = false;
            for (const ChannelWindow& w : channel.Windows()) {
                rows = rows || shown(w);
                waiting = waiting || VisibleWindow("#32770", "Searching")(w);
            }
            if (rows && !waiting && channel.Ask("idle 10000", nullptr, 20000))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ChannelWindow now = Now(list);
        EXPECT_EQ(now.rows.size(), count) << "the device list's rows";
        return now;
    }

    // Every row of the device list that is not checked yet checked by its
    // box; the list as it then shows.
    ChannelWindow CheckEveryRow(const ChannelWindow& list)
    {
        ChannelWindow now = Now(list);
        for (size_t row = 0; row < now.rows.size(); ++row) {
            if (now.rows[row].checked)
                continue;
            CheckRow(now, static_cast<int>(row), 17, 13);
            EXPECT_TRUE(channel.WaitForWindow(
                [&](const ChannelWindow& w) {
                    return w.handle == list.handle && w.rows.size() > row && w.rows[row].checked;
                },
                10000))
                << "row " << row << " checked";
        }
        now = Now(list);
        for (const ChannelRow& row : now.rows)
            EXPECT_TRUE(row.checked);
        return now;
    }

    // The update of the printers at the addresses, from Next on the device
    // list to Finish: the update page lists one row per printer, every row
    // reads "Complete" and the page ends with Finish alone. Until then no
    // "Searching" dialog shows and Back, Next and Cancel stay disabled.
    void UpdateEveryPrinter(const std::vector<std::string>& addresses, const std::string& run)
    {
        const ChannelWindow title = Await(VisibleWithId("Static", 1110), "the update page");
        ChannelWindow page;
        for (const ChannelWindow& w : channel.Windows()) {
            if (w.handle == title.parent)
                page = w;
        }
        ASSERT_NE(page.handle, 0u);
        ASSERT_TRUE(ListsRows(page, 10000)) << "the update page lists none of the chosen printers";
        bool searchingSeen = false, finished = false;
        std::set<std::string> enabledTwice;
        std::set<std::string> enabledOnce;
        std::vector<ChannelRow> rows;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!finished && std::chrono::steady_clock::now() < deadline && app.Running()) {
            std::set<std::string> enabled;
            bool finish = false;
            for (const ChannelWindow& w : channel.Windows()) {
                searchingSeen = searchingSeen || VisibleWindow("#32770", "Searching")(w);
                if (w.parent == page.handle && w.className == "SysListView32")
                    rows = w.rows;
                if (w.parent != sheet.handle || w.className != "Button" || !w.visible || !w.enabled)
                    continue;
                if (w.text == "Finish")
                    finish = true;
                else
                    enabled.insert(w.text);
            }
            // The channel reads the windows while the program works: a
            // button counts as enabled when two looks in a row find it so.
            if (!finish) {
                for (const std::string& text : enabled)
                    if (enabledOnce.count(text))
                        enabledTwice.insert(text);
                enabledOnce = enabled;
            }
            finished = finish && rows.size() == addresses.size() &&
                       std::all_of(rows.begin(), rows.end(), [](const ChannelRow& row) {
                           return std::find(row.cells.begin(), row.cells.end(), "Complete") != row.cells.end();
                       });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_FALSE(searchingSeen) << "the wait dialog \"Searching\" showed during the update";
        for (const std::string& text : enabledTwice)
            ADD_FAILURE() << text << " is enabled during the update";
        Snapshot(run + "_8_complete");
        std::string shown;
        for (const ChannelRow& row : rows) {
            shown += "\n ";
            for (const std::string& cell : row.cells)
                shown += " [" + cell + "]";
        }
        ASSERT_TRUE(finished) << "the update page did not finish with every row complete:" << shown;
        // A row per printer, labelled with its address.
        for (const std::string& address : addresses) {
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const ChannelRow& row) {
                return std::any_of(row.cells.begin(), row.cells.end(), [&](const std::string& cell) {
                    return cell == address || cell.rfind(address + "(", 0) == 0;
                });
            });
            EXPECT_TRUE(listed) << address << " is not listed on the update page:" << shown;
        }
        Click(Await(EnabledButton("Finish"), "Finish"));
        channel.Close();
        EXPECT_EQ(app.Wait(kE2eWaitMs), 1) << "UI mode ends with 1";
        ExpectNoSanitizerReport();
    }

    // The printer's events: it took the whole image and came back with the
    // package's firmware.
    static void ExpectUpdated(ChildProcess& printer)
    {
        const std::string rom = std::string(TESSEL_PACKAGE) + "/" + PackageIniValue("FW_FilePath");
        const std::string verified = "event 1 image verified " + std::to_string(fs::file_size(rom));
        EXPECT_TRUE(printer.WaitForLine(verified, kE2eWaitMs)) << verified;
        const std::string back = "event 1 back " + PackageFirmware();
        EXPECT_TRUE(printer.WaitForLine(back, kE2eWaitMs)) << back;
    }

    TempFolder temp;
    TestNetwork network;
    std::vector<TestHost*> hosts;
    std::unique_ptr<PrivateXServer> x;
    ChildProcess app;
    UiChannel channel;
    std::string socket;
    ChannelWindow sheet;
    fs::path snapshots;
};

}  // namespace

// Welcome, agreement, the automatic search finding the network printer, its
// row checked, Next; the update of that printer to its end, Finish.
TEST_F(WizardEndToEnd, UpdatesTheNetworkPrinterTheSearchFound)
{
    ChildProcess printer;
    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(printer, "E2E0000001", "Room 1", "02:ab:cd:00:61:01"));
    ASSERT_NO_FATAL_FAILURE(StartWizard());

    ChannelWindow next = Await(EnabledButton("Next >"), "Next on the welcome page");
    Snapshot("run1_1_welcome");
    Click(next);
    Await(VisibleWithId("Static", 1105), "the agreement page");
    next = Await(EnabledButton("Next >"), "Next on the agreement page");
    Snapshot("run1_2_agreement");
    Click(next);

    ChannelWindow list = PassSearch("run1");
    // The printer's location fills in as it answers.
    list = Await(
        [&](const ChannelWindow& w) {
            return w.handle == list.handle && w.rows.size() == 1 && RowShows(w.rows[0], {"Room 1"});
        },
        "the printer's location in its row", 10000);
    EXPECT_FALSE(channel.WaitForWindow(EnabledButton("Next >"), 200)) << "Next waits for a checked row";
    // The network printer the search found is the list's one row.
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_TRUE(RowShows(list.rows[0], {"Halvern LX-4200", hosts[0]->IPv4(), "Room 1", kE2eOldFirmware}));
    EXPECT_FALSE(list.rows[0].checked);
    ASSERT_NO_FATAL_FAILURE(CheckRow(list, 0, 17, 13));
    next = Await(EnabledButton("Next >"), "Next once the row is checked", 10000);
    // The button follows the check at once; the row shows it when the list
    // has painted again.
    list = Await([&](const ChannelWindow& w) { return w.handle == list.handle && RowIsChecked(w, 0); },
                 "the row drawn checked", 10000);
    ASSERT_EQ(list.rows.size(), 1u);
    Snapshot("run1_5_checked");
    Click(next);

    ASSERT_NO_FATAL_FAILURE(UpdateToTheEnd("run1"));
    ExpectUpdated(printer);
}

// "Add Printer": a second printer switched on after the automatic search is
// found by the search dialog's Search, checked and added; its new row on the
// device-list page is checked and updated.
TEST_F(WizardEndToEnd, AddPrinterFindsAndUpdatesAPrinterSwitchedOnLater)
{
    ChildProcess first, second;
    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(first, "E2E0000001", "Room 1", "02:ab:cd:00:61:01"));
    ASSERT_NO_FATAL_FAILURE(StartWizard());
    Click(Await(EnabledButton("Next >"), "Next on the welcome page"));
    Await(VisibleWithId("Static", 1105), "the agreement page");
    Click(Await(EnabledButton("Next >"), "Next on the agreement page"));
    const ChannelWindow list = PassSearch("run2");
    ASSERT_EQ(list.rows.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(second, "E2E0000002", "Room 2", "02:ab:cd:00:61:02"));
    Click(Await(EnabledButton("Add Printer"), "Add Printer"));
    const ChannelWindow dialog = Await(VisibleWindow("#32770", "Add Device"), "the search dialog");
    // It searches as it opens; then Search Now again, once that has ended.
    auto searchButton = [&](const ChannelWindow& w) {
        return w.visible && w.enabled && w.parent == dialog.handle && w.id == 1014 && w.text == "Search";
    };
    auto cancelEnabled = [&](const ChannelWindow& w) {
        return w.visible && w.enabled && w.parent == dialog.handle && w.id == 1012;
    };
    Await(cancelEnabled, "the end of the first search");
    Click(Await(searchButton, "Search"));
    Await([&](const ChannelWindow& w) { return w.parent == dialog.handle && w.id == 1014 && w.text == "Stop"; },
          "the search running", 10000);
    Await(cancelEnabled, "the end of the search");
    Snapshot("run2_5_search_dialog");
    ChannelWindow found =
        Await([&](const ChannelWindow& w) { return w.visible && w.parent == dialog.handle && w.id == 1111; },
              "the search dialog's list");
    // The printer on the list already is not offered again.
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_TRUE(RowShows(found.rows[0], {"Halvern LX-4200", hosts[1]->IPv4(), "Room 2"}));
    ASSERT_NO_FATAL_FAILURE(CheckRow(found, 0, 28, 14));
    const ChannelWindow add = Await(
        [&](const ChannelWindow& w) { return w.visible && w.enabled && w.parent == dialog.handle && w.text == "Add"; },
        "Add once the new printer's row is checked", 10000);
    found = Await([&](const ChannelWindow& w) { return w.handle == found.handle && RowIsChecked(w, 0); },
                  "the new printer's row drawn checked", 10000);
    ASSERT_EQ(found.rows.size(), 1u);
    Snapshot("run2_6_search_checked");
    Click(add);
    EXPECT_TRUE(channel.WaitUntilGone(VisibleWindow("#32770", "Add Device"), kE2eWaitMs));

    // The new row follows the first printer's.
    ASSERT_TRUE(channel.Ask("idle 20000", nullptr, 30000)) << channel.LastError();
    ChannelWindow shown = Await(
        [&](const ChannelWindow& w) {
            return w.handle == list.handle && w.rows.size() == 2 && RowShows(w.rows[1], {"Room 2"});
        },
        "the new printer's location in its row", 10000);
    ASSERT_EQ(shown.rows.size(), 2u);
    EXPECT_TRUE(RowShows(shown.rows[0], {"Halvern LX-4200", hosts[0]->IPv4(), "Room 1", kE2eOldFirmware}));
    EXPECT_TRUE(RowShows(shown.rows[1], {"Halvern LX-4200", hosts[1]->IPv4(), "Room 2", kE2eOldFirmware}));
    ASSERT_NO_FATAL_FAILURE(CheckRow(list, 1, 17, 13));
    ChannelWindow next = Await(EnabledButton("Next >"), "Next once the new row is checked", 10000);
    shown = Await([&](const ChannelWindow& w) { return w.handle == list.handle && RowIsChecked(w, 1); },
                  "the new row drawn checked", 10000);
    ASSERT_EQ(shown.rows.size(), 2u);
    EXPECT_FALSE(shown.rows[0].checked);
    Snapshot("run2_7_added_checked");
    Click(next);

    ASSERT_NO_FATAL_FAILURE(UpdateToTheEnd("run2"));
    ExpectUpdated(second);
}

namespace {

// How long a person takes between two clicks; a quick click follows at once.
constexpr int kPersonsPauseMs = 400;
constexpr int kQuickPauseMs = 0;

void Pause(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Two and ten printers checked on the device list: Next takes every checked
// row, the update page lists them all, every one is updated.
class WizardCheckedPrinters : public WizardEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(WizardCheckedPrinters, EveryCheckedPrinterIsUpdated)
{
    const int count = GetParam();
    std::vector<ChildProcess> printers(count);
    for (int i = 0; i < count; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:ab:cd:00:62:%02x", i + 1);
        ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(printers[i], "E2E00001" + std::to_string(10 + i),
                                                    "Room " + std::to_string(i + 1), mac));
    }
    ASSERT_NO_FATAL_FAILURE(StartWizard());
    const std::string run = "checked" + std::to_string(count);
    ChannelWindow list = OpenDeviceList(run);
    list = AwaitRows(list, static_cast<size_t>(count));
    ASSERT_EQ(list.rows.size(), static_cast<size_t>(count));
    list = CheckEveryRow(list);
    Snapshot(run + "_5_checked");
    Click(Await(EnabledButton("Next >"), "Next with every row checked", 10000));
    std::vector<std::string> addresses;
    for (TestHost* host : hosts)
        addresses.push_back(host->IPv4());
    ASSERT_NO_FATAL_FAILURE(UpdateEveryPrinter(addresses, run));
    for (ChildProcess& printer : printers)
        ExpectUpdated(printer);
}

INSTANTIATE_TEST_SUITE_P(Count, WizardCheckedPrinters, ::testing::Values(2, 10));

// A search of the device list that ends after Next was clicked must not
// reach the update: the roads a person takes there, at a quick click's speed
// and at a person's.
class WizardNextDuringASearch : public WizardEndToEnd, public ::testing::WithParamInterface<int> {};

// The listed printer, a second one switched on, refresh; the first row's
// box clicked and Next before the refresh's search has shown its rows: Next
// waits for them. Then both rows checked, Next: both printers updated.
TEST_P(WizardNextDuringASearch, RefreshThenNext)
{
    const int pause = GetParam();
    ChildProcess first, second;
    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(first, "E2E0000001", "Room 1", "02:ab:cd:00:61:01"));
    ASSERT_NO_FATAL_FAILURE(StartWizard());
    const std::string run = pause ? "refresh_person" : "refresh_quick";
    ChannelWindow list = OpenDeviceList(run);
    ASSERT_EQ(list.rows.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(second, "E2E0000002", "Room 2", "02:ab:cd:00:61:02"));
    const ChannelWindow refresh = Await(VisibleWithId("Button", 1039), "the refresh button");
    const ChannelWindow next = Await(VisibleButton("Next >"), "Next");
    Click(refresh);
    Pause(pause);
    ASSERT_NO_FATAL_FAILURE(CheckRow(list, 0, 17, 13));
    Pause(pause);
    Click(next);

    // The page stays until its search has shown both printers.
    list = AwaitRows(list, 2);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_FALSE(channel.WaitForWindow(VisibleWithId("Static", 1110), 0)) << "Next took the rows during the search";
    EXPECT_TRUE(RowShows(list.rows[1], {"Halvern LX-4200", hosts[1]->IPv4(), "Room 2", kE2eOldFirmware}));
    list = CheckEveryRow(list);
    Click(Await(EnabledButton("Next >"), "Next once the search has ended", 10000));
    ASSERT_NO_FATAL_FAILURE(UpdateEveryPrinter({hosts[0]->IPv4(), hosts[1]->IPv4()}, run));
    ExpectUpdated(first);
    ExpectUpdated(second);
}

// The listed printer checked, a second one switched on and added through
// "Add Printer"; Next clicked at once or after a person's pause. Before the
// added row shows (the new printer is asked for its state, power saving,
// firmware and location first) Next waits for it; then the new row checked
// too, Next: both printers updated. A click after the row showed takes the
// first printer alone: it alone is updated.
TEST_P(WizardNextDuringASearch, AddPrinterThenNext)
{
    const int pause = GetParam();
    ChildProcess first, second;
    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(first, "E2E0000001", "Room 1", "02:ab:cd:00:61:01"));
    ASSERT_NO_FATAL_FAILURE(StartWizard());
    const std::string run = pause ? "add_person" : "add_quick";
    ChannelWindow list = OpenDeviceList(run);
    ASSERT_EQ(list.rows.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(CheckRow(list, 0, 17, 13));
    const ChannelWindow next = Await(EnabledButton("Next >"), "Next once the row is checked", 10000);

    ASSERT_NO_FATAL_FAILURE(StartNetworkPrinter(second, "E2E0000002", "Room 2", "02:ab:cd:00:61:02"));
    Click(Await(EnabledButton("Add Printer"), "Add Printer"));
    const ChannelWindow dialog = Await(VisibleWindow("#32770", "Add Device"), "the search dialog");
    auto searchButton = [&](const ChannelWindow& w) {
        return w.visible && w.enabled && w.parent == dialog.handle && w.id == 1014 && w.text == "Search";
    };
    auto cancelEnabled = [&](const ChannelWindow& w) {
        return w.visible && w.enabled && w.parent == dialog.handle && w.id == 1012;
    };
    Await(cancelEnabled, "the end of the first search");
    Click(Await(searchButton, "Search"));
    Await([&](const ChannelWindow& w) { return w.parent == dialog.handle && w.id == 1014 && w.text == "Stop"; },
          "the search running", 10000);
    Await(cancelEnabled, "the end of the search");
    std::optional<ChannelWindow> found = channel.WaitForWindow(
        [&](const ChannelWindow& w) {
            return w.visible && w.parent == dialog.handle && w.id == 1111 && !w.rows.empty();
        },
        kE2eWaitMs);
    ASSERT_TRUE(found) << "the search dialog's list";
    ASSERT_EQ(found->rows.size(), 1u);
    EXPECT_TRUE(RowShows(found->rows[0], {"Halvern LX-4200", hosts[1]->IPv4(), "Room 2"}));
    ASSERT_NO_FATAL_FAILURE(CheckRow(*found, 0, 28, 14));
    const ChannelWindow add = Await(
        [&](const ChannelWindow& w) { return w.visible && w.enabled && w.parent == dialog.handle && w.text == "Add"; },
        "Add once the new printer's row is checked", 10000);
    Click(add);
    Pause(pause);
    Click(next);

    // A click that came after the added row showed takes the checked first
    // row alone; the added printer is left as it is.
    if (channel.WaitForWindow(VisibleWithId("Static", 1110), 2000)) {
        ASSERT_NO_FATAL_FAILURE(UpdateEveryPrinter({hosts[0]->IPv4()}, run));
        ExpectUpdated(first);
        return;
    }
    // One before it: the page stays until the added row shows; the first
    // row stays checked.
    list = AwaitRows(list, 2);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_FALSE(channel.WaitForWindow(VisibleWithId("Static", 1110), 0)) << "Next took the rows before the added one";
    EXPECT_TRUE(list.rows[0].checked);
    EXPECT_TRUE(RowShows(list.rows[1], {"Halvern LX-4200", hosts[1]->IPv4(), "Room 2", kE2eOldFirmware}));
    list = CheckEveryRow(list);
    Click(Await(EnabledButton("Next >"), "Next once the added row shows", 10000));
    ASSERT_NO_FATAL_FAILURE(UpdateEveryPrinter({hosts[0]->IPv4(), hosts[1]->IPv4()}, run));
    ExpectUpdated(first);
    ExpectUpdated(second);
}

INSTANTIATE_TEST_SUITE_P(Speed, WizardNextDuringASearch, ::testing::Values(kQuickPauseMs, kPersonsPauseMs),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "AtAPersonsSpeed" : "AtAQuickClicksSpeed");
                         });

// Two "TesselApp <target> /noui" in one session on a display: the second,
// started while the first updates its printer, shows the box that says the
// program runs already (no owner, the stop icon, OK); OK clicked on the X
// server ends it with 1, and its printer has heard nothing of it.
TEST_F(WizardEndToEnd, ASecondRunShowsTheAlreadyRunningBox)
{
    ChildProcess firstPrinter, secondPrinter;
    // The first printer installs for an hour: once it has the image, the
    // first run holds the lock until the test ends it or its update's time
    // limit does (20 minutes on its clock, 24 s here). The second printer
    // says what it is asked.
    ASSERT_NO_FATAL_FAILURE(
        StartNetworkPrinter(firstPrinter, "E2E0000001", "Room 1", "02:ab:cd:00:61:01", {"--install-seconds", "3600"}));
    ASSERT_NO_FATAL_FAILURE(
        StartNetworkPrinter(secondPrinter, "E2E0000002", "Room 2", "02:ab:cd:00:61:02", {"--snmp-trace"}));
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartProgram(first, {hosts[0]->IPv4(), "/noui"}, false, "first.log"));
    const std::string rom = std::string(TESSEL_PACKAGE) + "/" + PackageIniValue("FW_FilePath");
    ASSERT_TRUE(firstPrinter.WaitForLine("event 1 image verified " + std::to_string(fs::file_size(rom)), kE2eWaitMs))
        << "the first run never sent its image; its output:\n"
        << Log("first.log");

    ASSERT_NO_FATAL_FAILURE(StartProgram(app, {hosts[1]->IPv4(), "/noui"}, true, kAppLog));
    const ChannelWindow box = Await(
        [](const ChannelWindow& w) {
            return w.visible && w.parent == 0 && w.owner == 0 && w.className == "#32770" && w.text == kSheetTitle;
        },
        "the \"already running\" box");
    const std::vector<ChannelBox> boxes = channel.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Halvern Printer Firmware Update is already running in the system.");
    EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_ICONSTOP));
    EXPECT_TRUE(channel.Ask("idle 20000", nullptr, 30000)) << channel.LastError();
    const std::string picture = (snapshots / "second_instance_box.png").string();
    EXPECT_TRUE(channel.Ask("snapshot " + UiChannel::Quote(picture) + " " + std::to_string(box.handle)))
        << channel.LastError();
    Click(Await([&](const ChannelWindow& w) { return w.visible && w.parent == box.handle && w.text == "OK"; },
                "the box's OK button"));
    channel.Close();
    EXPECT_EQ(app.Wait(kE2eWaitMs), 1);
    ExpectNoSanitizerReport();
    std::string line;
    EXPECT_FALSE(secondPrinter.ReadLine(line, 1000)) << "the second printer heard: " << line;
}
