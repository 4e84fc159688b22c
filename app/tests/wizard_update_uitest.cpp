// The wizard's update page in the sheet, run from the test's thread with the
// real engine (libTesselDLL.so, linked beside the program) against
// printer-sim: USB printers over its socket (TESSEL_USB_SIM), network
// printers in hosts of the test's own network. The clock runs sped up
// (TESSEL_TIME_SCALE for printer-sim, the same scale in this process), so
// the page's 1500 ms polls and its 20-minute limit pass in moments. The
// program's folder is this test's own: TesselApp.ini of the package's model,
// the shipped English texts, the engine and the firmware file; the engine
// input template lies in the test's current folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/program/ModuleDirectory.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CDlgFWUpdate.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/CZELClientMainApp.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardResult.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "support/ProgramFolderTurn.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/clock.h"
#include "tessel/debug.h"
#include "tessel/gdi.h"
#include "tessel/registry.h"
#include "tessel/ui.h"
#include "testing/dialog_driver.h"
#include "testing/golden.h"
#include "testing/temp_folder.h"
#include "win/imagelist.h"
#include "win/listview.h"
#include "win/menu.h"
#include "win/mutex.h"
#include "win/path.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;
namespace fs = std::filesystem;
using tessel::harness::ChildProcess;

const char kUpdateRom[] = "HLX4200_V1.00.01.21.rom";
const char kUpdatePackageVersion[] = "HLX4200_V1.00.01.21";
const char kUpdateOlderVersion[] = "HLX4200_V1.00.01.10";
const char kUpdateIni[] = "[TesselApp]\nAllowSameVersionFlag=0\nModelID=LX-4200\nModelCode=HLX4200\n"
                          "FW_VERSION=HLX4200_V1.00.01.21\nFW_FilePath=HLX4200_V1.00.01.21.rom\nFWUpdateTime=15\n"
                          "Timeout=20\n";
// printer-sim and this process run 50 times faster than the wall clock.
constexpr double kUpdateScale = 50;

fs::path UpdateProgramFolder()
{
    return fs::path(tp::NativePathUtf8(GetModuleDirectory().GetString()));
}

// The page's pictures of each run, for a person to look at.
void SaveUpdateSnapshot(HWND window, const std::string& name)
{
    const fs::path folder = (UpdateProgramFolder() / ".." / "ui-snapshots").lexically_normal();
    fs::create_directories(folder);
    tp::SaveWindowPng(window, tp::Utf8ToWide((folder / (name + ".png")).string()), true);
}

void LinkBesideProgram(const fs::path& target, const std::string& name)
{
    fs::remove(UpdateProgramFolder() / name);
    fs::create_symlink(target, UpdateProgramFolder() / name);
}

// What a person sees of one row of the page's list.
struct UpdateRow {
    std::wstring label;
    std::wstring caption;  // the progress cell's text
    COLORREF bar = 0;
    int position = 0;
    std::wstring percent;  // column 4
    int icon = -1;
};

std::wstring ListText(HWND list, int row, int column)
{
    wchar_t text[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<UpdateRow> RowsOf(CDlgFWUpdate& page)
{
    std::vector<UpdateRow> rows;
    COwnerListCtrl& list = page.List();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        UpdateRow shown;
        shown.label = ListText(list.m_hWnd, row, CDlgFWUpdate::kLabelColumn);
        if (const OwnerListCell* cell = list.GetCell(row, CDlgFWUpdate::kProgressColumn)) {
            shown.caption = cell->progressText.GetString();
            shown.bar = cell->bkColor;
            shown.position = cell->progressPos;
        }
        shown.percent = ListText(list.m_hWnd, row, CDlgFWUpdate::kPercentColumn);
        if (const OwnerListCell* cell = list.GetCell(row, CDlgFWUpdate::kIconColumn))
            shown.icon = cell->image;
        rows.push_back(shown);
    }
    return rows;
}

const UpdateRow* RowLabelled(const std::vector<UpdateRow>& rows, const std::wstring& label)
{
    for (const UpdateRow& row : rows)
        if (row.label == label)
            return &row;
    return nullptr;
}

const wchar_t kCompletedMessage[] = L"Firmware update is completed.\r\nPlease check below result for more details.";
const wchar_t kNotAllMessage[] = L"Firmware update is completed.\r\nPlease check below result for more details.\r\n"
                                 L"If there is any issue, please turn off/on printer, then try again.";

class UpdatePage : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        turn_ = std::make_unique<ProgramFolderTurn>(UpdateProgramFolder() / ".wizard-update-tests.lock");
        wizard_.UseScreen();
        WriteProgramFile("TesselApp.ini", kUpdateIni);
        LinkBesideProgram(fs::path(TESSEL_PACKAGE) / "libTesselDLL.so", "libTesselDLL.so");
        LinkBesideProgram(fs::path(TESSEL_APP_PACKAGE_SOURCE) / kUpdateRom, kUpdateRom);
        fs::copy_file(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp_STR_EN.DAT",
                      UpdateProgramFolder() / "TesselApp_STR_EN.DAT", fs::copy_options::overwrite_existing);
        fs::remove_all(UpdateProgramFolder() / "Application.hskin");
        fs::copy_file(TESSEL_TESTS_SKIN, UpdateProgramFolder() / "Application.hskin");
        wizard_.UseTextsBesideProgram();
        tp::SetRegistryDatabase((folder_.Native() + "/registry.db").c_str());
        usbSocket_ = folder_.Native() + "/usb.sock";
        setenv("TESSEL_USB_SIM", usbSocket_.c_str(), 1);
        // The engine input template is read from the current folder.
        savedFolder_ = fs::current_path();
        fs::create_directories(folder_.Native() + "/work");
        fs::copy_file(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "Tesselconfig.xml",
                      folder_.Native() + "/work/Tesselconfig.xml");
        fs::current_path(folder_.Native() + "/work");
        UseScale(kUpdateScale);
        wizard_.AnswerMessageBoxesOk();
    }
    void TearDown() override
    {
        if (!turn_)
            return;
        fs::current_path(savedFolder_);
        UseScale(1);
        unsetenv("TESSEL_USB_SIM");
        tp::SetRegistryDatabase(nullptr);
        wizard_.Leave();
        for (const char* name :
             {"TesselApp.ini", "TesselApp_STR_EN.DAT", "Application.hskin", "libTesselDLL.so", kUpdateRom})
            fs::remove_all(UpdateProgramFolder() / name);
        turn_.reset();
    }

    static void UseScale(double scale)
    {
        tp::SetTimeScale(scale);
        setenv("TESSEL_TIME_SCALE", std::to_string(static_cast<int>(scale)).c_str(), 1);
    }

    static void WriteProgramFile(const std::string& name, const std::string& text)
    {
        std::ofstream(UpdateProgramFolder() / name, std::ios::binary) << text;
    }

    // printer-sim options of a printer that takes the package's image.
    std::vector<std::string> UpdateOptions(const std::string& version, const std::vector<std::string>& more) const
    {
        std::vector<std::string> options = {"--firmware",
                                            version,
                                            "--rom",
                                            romPath_,
                                            "--new-firmware",
                                            kUpdatePackageVersion,
                                            "--install-seconds",
                                            "1",
                                            "--restart-seconds",
                                            "1",
                                            "--up-seconds",
                                            "3600"};
        options.insert(options.end(), more.begin(), more.end());
        return options;
    }

    // A network printer in a host of its own; its address ("" when it did not start).
    std::string StartNetworkPrinter(ChildProcess& printer, const std::string& version,
                                    const std::vector<std::string>& more = {})
    {
        tessel::harness::TestHost* host = AddHost();
        if (!host)
            return std::string();
        // Each printer its own serial number: equal ones are one printer twice.
        std::vector<std::string> options = {"--snmp",     "--probe", "--bind-any", "--http-port",        "80",
                                            "--raw-port", "9100",    "--serial",   "HLX-" + host->IPv4()};
        for (const std::string& option : UpdateOptions(version, more))
            options.push_back(option);
        // Its USB side would take the USB printers' socket.
        unsetenv("TESSEL_USB_SIM");
        const bool started = tessel::harness::StartPrinterSim(printer, options, host);
        setenv("TESSEL_USB_SIM", usbSocket_.c_str(), 1);
        return started ? host->IPv4() : std::string();
    }

    // count USB printers (USB001, USB002, ...) on the socket.
    bool StartUsbPrinters(ChildProcess& printer, int count, const std::string& version,
                          const std::vector<std::string>& more = {})
    {
        std::vector<std::string> options = {"--usb-socket",        usbSocket_, "--printers",
                                            std::to_string(count), "--serial", "HLX-USB"};
        for (const std::string& option : UpdateOptions(version, more))
            options.push_back(option);
        return tessel::harness::StartPrinterSim(printer, options);
    }

    // The printer's record as the wizard's detection makes it, on the real
    // clock: the detection only prepares the test, and its waits for the
    // printer's answers, sped up, are too short for a busy machine.
    static AppDeviceInfoRecord DetectedRecord(bool network, const std::string& port)
    {
        const double scale = tp::TimeScale();
        tp::SetTimeScale(1);
        AppDeviceInfoRecord record;
        CZELClientHelper helper;
        const bool found = network ? helper.FindNetworkDevice(tp::Utf8ToWide(port).c_str(), &record)
                                   : helper.FindUSBDevice(tp::Utf8ToWide(port).c_str(), &record);
        tp::SetTimeScale(scale);
        EXPECT_TRUE(found) << port;
        return record;
    }

    // Runs the sheet on the update page with the records chosen until the
    // page has finished (at most realLimit) and hands the sheet and its
    // page's rows to check; then ends the sheet.
    void RunUpdate(std::vector<AppDeviceInfoRecord>& records,
                   const std::function<void(CZELPropertySheet&, const std::vector<UpdateRow>&)>& check,
                   std::chrono::seconds realLimit = std::chrono::seconds(60))
    {
        CZELPropertySheet sheet;
        sheet.SetWizardMode();
        for (AppDeviceInfoRecord& record : records)
            sheet.selection[record.portName] = &record;
        const auto deadline = std::chrono::steady_clock::now() + realLimit;
        bool ended = false;
        std::function<void()> wait = [&] {
            if (sheet.firmwarePage.ShowsFinishedState()) {
                // The sheet takes the posted Finish request first.
                tp::RunWhenIdle([&] {
                    check(sheet, RowsOf(sheet.firmwarePage));
                    ended = true;
                    sheet.EndDialog(IDCANCEL);
                });
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the page did not finish in time";
                ended = true;
                sheet.EndDialog(IDCANCEL);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tp::RunWhenIdle(wait);
        };
        tp::RunWhenIdle([&] {
            sheet.SetActivePage(kUpdatePage);
            tp::RunWhenIdle(wait);
        });
        sheet.DoModal();
        EXPECT_TRUE(ended);
    }

    // A firmware file of megabytes instead of the package's, beside the
    // program and for the printers: its transfer takes a few polls.
    void UseLargeRom(int megabytes)
    {
        romPath_ = folder_.Native() + "/" + kUpdateRom;
        {
            std::ofstream rom(romPath_, std::ios::binary);
            const std::string block(1 << 20, '\x5A');
            for (int i = 0; i < megabytes; ++i)
                rom << block;
        }
        LinkBesideProgram(romPath_, kUpdateRom);
    }

    std::unique_ptr<ProgramFolderTurn> turn_;
    WizardTestEnvironment wizard_;
    TempFolder folder_;
    std::string usbSocket_;
    fs::path savedFolder_;
    std::string romPath_ = std::string(TESSEL_APP_PACKAGE_SOURCE) + "/" + kUpdateRom;
};

}  // namespace

// What each status shows in a row (the shipped texts): failures in red with
// the cross and their reason, "Not required" and "Ignored" in yellow with the
// dash, "Complete" in green with the tick, all final and full; a printer at
// work in blue with the download text below 20 % and the updating text from
// 20 % on, its percentage after a blank in column 4, changed only for a new
// percentage of at most 100; statuses above 27 change nothing.
TEST_F(UpdatePage, RowLookByStatus)
{
    const COLORREF red = RGB(237, 28, 36), yellow = RGB(255, 244, 0), blue = RGB(80, 186, 243);
    const std::wstring noResponse = L"Failed(No Response from printer)", invalid = L"Failed(Invalid Firmware)";
    const struct {
        int status;
        int progress;
        int last;
        const wchar_t* text;
        COLORREF bar;
        int position;
        const wchar_t* percent;
        int icon;
        bool final;
        bool changes;
    } cases[] = {
        {0, 0, 1000, noResponse.c_str(), red, 100, L"", 1, true, true},
        {5, 40, 1000, noResponse.c_str(), red, 100, L"", 1, true, true},
        {9, 0, 1000, noResponse.c_str(), red, 100, L"", 1, true, true},
        {24, 0, 1000, noResponse.c_str(), red, 100, L"", 1, true, true},
        {3, 0, 1000, invalid.c_str(), red, 100, L"", 1, true, true},
        {12, 0, 1000, invalid.c_str(), red, 100, L"", 1, true, true},
        {25, 0, 1000, invalid.c_str(), red, 100, L"", 1, true, true},
        {10, 0, 1000, L"Failed(Timeout in progress)", red, 100, L"", 1, true, true},
        {20, 0, 1000, L"Failed(Firmware Write Error)", red, 100, L"", 1, true, true},
        {22, 0, 1000, L"Failed(Firmware Write Error)", red, 100, L"", 1, true, true},
        {23, 0, 1000, L"Failed(Firmware Write Error)", red, 100, L"", 1, true, true},
        {26, 0, 1000, L"Failed(Authentication Failure)", red, 100, L"", 1, true, true},
        {6, 0, 1000, L"Not required", yellow, 100, L"", 2, true, true},
        {8, 0, 1000, L"Not required", yellow, 100, L"", 2, true, true},
        {27, 0, 1000, L"Ignored", RGB(255, 242, 0), 100, L"", 2, true, true},
        {18, 0, 1000, L"Complete", RGB(34, 177, 76), 100, L"", 0, true, true},
        {14, 15, 1000, L"Sending firmware...", blue, 15, L" 15%", -1, false, true},
        {19, 19, 15, L"Sending firmware...", blue, 19, L" 19%", -1, false, true},
        {16, 20, 15, L"Updating firmware...", blue, 20, L" 20%", -1, false, true},
        {7, 0, 1000, L"Sending firmware...", blue, 0, L" 0%", -1, false, true},
        {17, 100, 99, L"Updating firmware...", blue, 100, L" 100%", -1, false, true},
        {16, 20, 20, L"", 0, 0, L"", -1, false, false},
        {16, 101, 20, L"", 0, 0, L"", -1, false, false},
        {28, 10, 1000, L"", 0, 0, L"", -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " at " + std::to_string(c.progress));
        const CDlgFWUpdate::RowLook look = CDlgFWUpdate::LookOf(c.status, c.progress, c.last);
        EXPECT_EQ(look.changes, c.changes);
        EXPECT_EQ(look.final, c.final);
        if (!c.changes)
            continue;
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.bar, c.bar);
        EXPECT_EQ(look.position, c.position);
        EXPECT_EQ(look.percent, c.percent);
        if (c.final)
            EXPECT_EQ(look.icon, c.icon);
    }
}

// Which of the chosen printers are one printer twice: a USB and a network
// entry of one serial number leave the network one ignored; of two network
// entries the later one; empty serial numbers pair with nothing; case does
// not matter.
TEST_F(UpdatePage, DuplicateMarking)
{
    struct Entry {
        const wchar_t* port;
        const wchar_t* serial;
        int connectionKind;
        int expected;  // the status afterwards
    };
    const std::vector<std::vector<Entry>> cases = {
        {{L"10.77.0.2", L"SN1", 0, 27}, {L"USB001", L"sn1", 1, 28}},
        {{L"10.77.0.2", L"SN1", 0, 28}, {L"10.77.0.3", L"SN1", 0, 27}},
        {{L"10.77.0.2", L"", 0, 28}, {L"10.77.0.3", L"", 0, 28}, {L"USB001", L"", 1, 28}},
        {{L"10.77.0.2", L"SN1", 0, 27}, {L"10.77.0.3", L"SN1", 0, 27}, {L"USB001", L"SN1", 1, 28}},
        {{L"USB001", L"SN1", 1, 28}, {L"USB002", L"SN1", 1, 28}, {L"10.77.0.4", L"SN2", 0, 28}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<AppDeviceInfoRecord> records(cases[i].size());
        std::map<CString, AppDeviceInfoRecord*> selection;
        for (size_t j = 0; j < records.size(); ++j) {
            records[j].portName = cases[i][j].port;
            records[j].serialNumber = cases[i][j].serial;
            records[j].connectionKind = cases[i][j].connectionKind;
            selection[records[j].portName] = &records[j];
        }
        CDlgFWUpdate::MarkDuplicates(selection);
        for (size_t j = 0; j < records.size(); ++j)
            EXPECT_EQ(records[j].engineStatus, cases[i][j].expected) << tp::WideToUtf8(cases[i][j].port);
    }
}

// The outcomes of one run side by side: network printers updated, with
// newer firmware (and a location, shown in its row's label), with a record
// that names another model's code and with a flash error, and a silent USB
// printer. Every row ends
// final; the page finishes with the not-all message.
TEST_F(UpdatePage, OutcomesOfOneRun)
{
    enum Printer { kNetwork, kSilentUsb };
    const struct {
        Printer printer;
        const char* version;
        std::vector<std::string> options;
        const wchar_t* recordVersion;  // the detected version replaced
        const wchar_t* caption;
        COLORREF bar;
        int icon;
    } cases[] = {
        {kNetwork, kUpdateOlderVersion, {}, nullptr, L"Complete", RGB(34, 177, 76), 0},
        {kNetwork, "HLX4200_V1.00.01.30", {"--location", "Office 2"}, nullptr, L"Not required", RGB(255, 244, 0), 2},
        {kNetwork, kUpdateOlderVersion, {}, L"HLX9000_V1.00.01.10", L"Failed(Invalid Firmware)", RGB(237, 28, 36), 1},
        // A printer that reports its update state: installing ends in a flash error.
        {kNetwork,
         kUpdateOlderVersion,
         {"--fault", "flash-error", "--id-markers", "PIC;", "--install-seconds", "10", "--announce-seconds", "20"},
         nullptr,
         L"Failed(Firmware Write Error)",
         RGB(237, 28, 36),
         1},
        {kSilentUsb,
         kUpdateOlderVersion,
         {"--fault", "silence"},
         nullptr,
         L"Failed(No Response from printer)",
         RGB(237, 28, 36),
         1},
    };
    constexpr size_t kCount = sizeof cases / sizeof cases[0];
    ChildProcess printers[kCount];
    std::vector<AppDeviceInfoRecord> records;
    std::vector<std::wstring> labels;
    for (size_t i = 0; i < kCount; ++i) {
        AppDeviceInfoRecord record;
        if (cases[i].printer == kSilentUsb) {
            ASSERT_TRUE(StartUsbPrinters(printers[i], 1, cases[i].version, cases[i].options));
            // A silent printer is not detected: a record as the device list keeps one.
            record.portName = L"USB001";
            record.connectionKind = 1;
            record.serialNumber = L"SILENT";
            record.firmwareVersion = tp::Utf8ToWide(kUpdateOlderVersion).c_str();
        } else {
            const std::string address = StartNetworkPrinter(printers[i], cases[i].version, cases[i].options);
            ASSERT_FALSE(address.empty());
            record = DetectedRecord(true, address);
        }
        if (cases[i].recordVersion)
            record.firmwareVersion = cases[i].recordVersion;
        records.push_back(record);
        // A printer with a location shows it after its address.
        labels.push_back(record.portName.GetString() + std::wstring(i == 1 ? L"(Office 2)" : L""));
    }
    RunUpdate(records, [&](CZELPropertySheet& sheet, const std::vector<UpdateRow>& rows) {
        HWND page = sheet.firmwarePage.m_hWnd;
        SaveUpdateSnapshot(sheet.m_hWnd, "update_outcomes");
        ASSERT_EQ(rows.size(), kCount);
        for (size_t i = 0; i < kCount; ++i) {
            SCOPED_TRACE(tp::WideToUtf8(cases[i].caption));
            const UpdateRow* row = RowLabelled(rows, labels[i]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->caption, cases[i].caption);
            EXPECT_EQ(row->bar, cases[i].bar);
            EXPECT_EQ(row->position, 100);
            EXPECT_EQ(row->percent, L"");
            EXPECT_EQ(row->icon, cases[i].icon);
        }
        // Some printers failed: no claim of completion.
        EXPECT_EQ(ItemText(page, CDlgFWUpdate::kTitleId), L"Update Ended with Errors");
        EXPECT_EQ(ItemText(page, CDlgFWUpdate::kMessageId), kNotAllMessage);
    });
}

namespace {

// What the update page shows after each of its polls: every row and the
// waiting animation's frame, recorded from inside the page's own handling of
// its timer (the rows change only there), so that a busy machine, whose
// polls come one after the other without an idle moment between them, loses
// none of them.
struct PollRecord {
    std::vector<UpdateRow> rows;
    int frame = 0;
};

struct PollRecorder {
    static inline WNDPROC previous = nullptr;
    static inline CDlgFWUpdate* page = nullptr;
    static inline std::vector<PollRecord> records;

    // From the page's first look on; the page's window exists.
    static void Watch(CDlgFWUpdate& watched)
    {
        page = &watched;
        records.clear();
        Record();
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(watched.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PollRecorder::Procedure)));
    }
    static void Stop()
    {
        if (page && previous && page->m_hWnd)
            SetWindowLongPtrW(page->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        previous = nullptr;
        page = nullptr;
    }
    static void Record() { records.push_back(PollRecord{RowsOf(*page), page->AnimationFrame()}); }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        if (message == WM_TIMER)
            Record();
        return result;
    }
};

}  // namespace

// Two USB printers updated side by side: each row goes through the download
// text below 20 % and the updating text from 20 % on, its column 4 reads a
// blank, its own bar's percentage and the percent sign, its percentage never
// goes back, and both complete; the waiting animation turns. All succeeded:
// the completed message only. Judged by what each poll left the page showing.
TEST_F(UpdatePage, TwoPrintersShowTheirOwnProgress)
{
    // The transfer of the large image is the machine's own work, which the
    // sped-up clock does not shorten: at 10 times faster the page's polls
    // (150 ms) still see it in several steps on a fast machine, and its
    // 20-minute limit (two minutes) leaves a loaded machine, whose transfer
    // took half a minute, ample room (at 50 times faster the limit ended the
    // update of a loaded machine before the transfer had).
    UseScale(10);
    UseLargeRom(16);
    ChildProcess printer;
    // The restart takes long enough for the engine's restart wait to see the printers gone.
    ASSERT_TRUE(StartUsbPrinters(printer, 2, kUpdateOlderVersion, {"--restart-seconds", "30"}));
    std::vector<AppDeviceInfoRecord> records = {DetectedRecord(false, "USB001"), DetectedRecord(false, "USB002")};
    const std::wstring labels[2] = {L"USB001", L"USB002"};
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    for (AppDeviceInfoRecord& record : records)
        sheet.selection[record.portName] = &record;
    // Past the page's own limit (two minutes here), which ends the update.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    bool finished = false;
    std::function<void()> wait = [&] {
        finished = sheet.firmwarePage.ShowsFinishedState();
        if (finished || std::chrono::steady_clock::now() > deadline) {
            EXPECT_EQ(ItemText(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kMessageId), kCompletedMessage);
            PollRecorder::Stop();
            sheet.EndDialog(IDCANCEL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        tp::RunWhenIdle(wait);
    };
    tp::RunWhenIdle([&] {
        sheet.SetActivePage(kUpdatePage);
        PollRecorder::Watch(sheet.firmwarePage);
        tp::RunWhenIdle(wait);
    });
    sheet.DoModal();
    PollRecorder::Stop();
    ASSERT_TRUE(finished) << "the page did not finish within 200 s";
    // Each row's changes, in the order the polls made them.
    std::vector<std::vector<UpdateRow>> seen(2);
    std::vector<int> frames;
    for (const PollRecord& record : PollRecorder::records) {
        for (int i = 0; i < 2; ++i)
            if (const UpdateRow* row = RowLabelled(record.rows, labels[i]);
                row &&
                (seen[i].empty() || seen[i].back().percent != row->percent || seen[i].back().caption != row->caption))
                seen[i].push_back(*row);
        frames.push_back(record.frame);
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(tp::WideToUtf8(labels[i]));
        ASSERT_FALSE(seen[i].empty());
        EXPECT_EQ(seen[i].back().caption, L"Complete");
        bool downloading = false, updating = false;
        int last = -1;
        for (const UpdateRow& row : seen[i]) {
            if (row.caption == L"Complete")
                continue;
            // The row as it was made, before the first poll that reached it.
            if (row.percent == L"0%" && row.position == 0 && row.caption == L"Sending firmware...")
                continue;
            EXPECT_EQ(row.percent, L" " + std::to_wstring(row.position) + L"%") << tp::WideToUtf8(row.caption);
            EXPECT_GE(row.position, last) << "its own percentage goes on";
            last = row.position;
            if (row.caption == L"Sending firmware...") {
                downloading = true;
                EXPECT_LT(row.position, 20);
            } else {
                EXPECT_EQ(row.caption, L"Updating firmware...");
                updating = true;
                EXPECT_GE(row.position, 20);
            }
        }
        EXPECT_TRUE(downloading);
        EXPECT_TRUE(updating);
    }
    // One frame further for each poll that got answers, however many printers answered.
    for (int frame = 1; frame <= 4; ++frame)
        EXPECT_NE(std::find(frames.begin(), frames.end(), frame), frames.end()) << "frame " << frame;
}

// A printer whose restart never ends, and an engine that would wait ten
// hours for it: the 20-minute limit marks the row "Timeout in progress", the
// engine is not asked about it again, and the page finishes. Times are read
// on the layer's clock, which runs 50 times faster here (20 minutes are 24 s;
// a faster clock would leave the system's one-second waits too short for a
// busy machine).
TEST_F(UpdatePage, TheLimitEndsAnEndlessRestart)
{
    UseScale(50);
    std::string ini = kUpdateIni;
    ini.replace(ini.find("Timeout=20"), 10, "Timeout=600");
    WriteProgramFile("TesselApp.ini", ini);
    ChildProcess printer;
    const std::string address = StartNetworkPrinter(printer, kUpdateOlderVersion, {"--fault", "endless-restart"});
    ASSERT_FALSE(address.empty());
    std::vector<AppDeviceInfoRecord> records = {DetectedRecord(true, address)};
    const ULONGLONG start = GetTickCount64();
    RunUpdate(records, [&](CZELPropertySheet& sheet, const std::vector<UpdateRow>& rows) {
        SaveUpdateSnapshot(sheet.m_hWnd, "update_time_limit");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].caption, L"Failed(Timeout in progress)");
        EXPECT_EQ(rows[0].icon, 1);
        EXPECT_EQ(records[0].engineStatus, 10) << "a later answer does not take the result back";
    });
    const ULONGLONG minutes = (GetTickCount64() - start) / 60000;
    EXPECT_GE(minutes, 20u) << "not before the limit";
    // The engine's own ten hours would end it much later.
    EXPECT_LT(minutes, 300u) << "the limit's result stays";
}

// Without "Tesselconfig.xml" in the current folder the worker writes no
// input file and starts nothing: every row fails and the page finishes,
// without waiting for the limit. The worker runs once for the page: an
// activation that asks for a start after it has ended starts no second one.
TEST_F(UpdatePage, WithoutTheTemplateEveryRowFails)
{
    fs::remove("Tesselconfig.xml");
    tp::DebugOutputCapture trace;
    std::vector<AppDeviceInfoRecord> records(3);
    const wchar_t* ports[] = {L"USB001", L"USB002", L"10.77.0.9"};
    for (int i = 0; i < 3; ++i) {
        records[i].portName = ports[i];
        records[i].connectionKind = i < 2 ? 1 : 0;
        records[i].location = L"Not Configured";
    }
    RunUpdate(records, [&](CZELPropertySheet& sheet, const std::vector<UpdateRow>& rows) {
        SaveUpdateSnapshot(sheet.m_hWnd, "update_no_template");
        ASSERT_EQ(rows.size(), 3u);
        // Their own failure, not the limit's "Timeout in progress".
        for (const UpdateRow& row : rows) {
            EXPECT_EQ(row.caption, L"Failed(No Response from printer)") << tp::WideToUtf8(row.label);
            EXPECT_EQ(row.icon, 1);
        }
        EXPECT_EQ(ItemText(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kMessageId), kNotAllMessage);
        sheet.firmwarePage.SetStartNeeded(true);
        sheet.firmwarePage.OnSetActive();
        EXPECT_FALSE(sheet.firmwarePage.StartNeeded());
        EXPECT_FALSE(sheet.firmwarePage.WorkerRunning());
    });
    const std::vector<std::wstring> messages = trace.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), L" TesselApp OnStartFirmwareUpgradeThread() -  Start\n"), 1);
}

namespace {

bool UpdateMirrored(HWND window)
{
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

// The sheet on the update page with two USB printers that the worker does
// not reach (no engine input template): step runs once the page shows, on
// the sheet's thread; then the sheet ends.
void OnOpenUpdatePage(const std::function<void(CZELPropertySheet&, HWND page)>& step)
{
    std::vector<AppDeviceInfoRecord> records(2);
    records[0].portName = L"USB001";
    records[1].portName = L"USB002";
    for (AppDeviceInfoRecord& record : records)
        record.connectionKind = 1;
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    for (AppDeviceInfoRecord& record : records)
        sheet.selection[record.portName] = &record;
    tp::RunWhenIdle([&] {
        sheet.SetActivePage(kUpdatePage);
        // The polls are the test's own (it sends the poll's WM_TIMER): on a
        // busy machine the page's first poll could otherwise come before the
        // loop's next idle moment.
        KillTimer(sheet.firmwarePage.m_hWnd, CDlgFWUpdate::kPollTimer);
        tp::RunWhenIdle([&] {
            step(sheet, sheet.firmwarePage.m_hWnd);
            sheet.EndDialog(IDCANCEL);
        });
    });
    sheet.DoModal();
}

}  // namespace

// The page as it opens: its texts from the language file and TesselApp.ini
// (the warning inside the red font tag), the target-version block hidden
// when the same version may be sent again, the list disabled with its five
// columns, grid lines, info tips and three 16 x 16 icons, the rows' first
// look and the cell tooltips; Cancel and Next disabled and the system
// menu's Close greyed; right to left the page and its controls mirrored.
TEST_F(UpdatePage, PageAsItOpens)
{
    fs::remove("Tesselconfig.xml");  // the worker ends at once
    UseScale(1);                     // and no poll comes before the checks
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left, same version allowed" : "left to right");
        gAppSettings.rightToLeft = rightToLeft;
        gAppSettings.allowSameVersionFlag = rightToLeft;
        OnOpenUpdatePage([&](CZELPropertySheet& sheet, HWND page) {
            HWND window = sheet.m_hWnd;
            EXPECT_EQ(ItemText(page, CDlgFWUpdate::kTitleId), L"Updating Firmware");
            wchar_t caption[128] = {};
            GetWindowTextW(page, caption, 128);
            EXPECT_EQ(std::wstring(caption), L"Halvern Printer Firmware Update");
            EXPECT_EQ(ItemText(page, CDlgFWUpdate::kMessageId),
                      L"The firmware of the selected printers is being updated.\r\n<font color=0x0000FF>Do not "
                      L"turn off the printer or the computer until the update is complete.</font>");
            EXPECT_EQ(ItemText(page, 1115), L"Model Name");
            EXPECT_EQ(ItemText(page, 1116), L": Halvern LX-4200");
            EXPECT_EQ(ItemText(page, 1081), L"Firmware Version");
            EXPECT_EQ(ItemText(page, 1137), L": HLX4200_V1.00.01.21");
            for (int id : {1080, 1081, 1137})
                EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != FALSE, !rightToLeft) << id;
            HWND list = GetDlgItem(page, CDlgFWUpdate::kListId);
            EXPECT_FALSE(IsWindowEnabled(list));
            const int widths[] = {0, 193, 22, 318, 54};
            const wchar_t* headings[] = {L"", L"Printer", L"", L"Result", L""};
            for (int column = 0; column < 5; ++column) {
                EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), widths[column]) << column;
                wchar_t text[64] = {};
                LVCOLUMNW info{};
                info.mask = LVCF_TEXT;
                info.pszText = text;
                info.cchTextMax = 64;
                SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
                EXPECT_EQ(std::wstring(text), headings[column]) << column;
            }
            const DWORD extended = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
            EXPECT_EQ(extended & (LVS_EX_INFOTIP | LVS_EX_GRIDLINES), DWORD{LVS_EX_INFOTIP | LVS_EX_GRIDLINES});
            HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
            EXPECT_EQ(ImageList_GetImageCount(images), 3);
            int cx = 0, cy = 0;
            ImageList_GetIconSize(images, &cx, &cy);
            EXPECT_EQ(cx, 16);
            EXPECT_EQ(cy, 16);
            const std::vector<UpdateRow> rows = RowsOf(sheet.firmwarePage);
            ASSERT_EQ(rows.size(), 2u);
            for (const UpdateRow& row : rows) {
                EXPECT_EQ(row.caption, L"Sending firmware...");
                EXPECT_EQ(row.bar, RGB(80, 186, 243));
                EXPECT_EQ(row.position, 0);
                EXPECT_EQ(row.percent, L"0%");
                EXPECT_EQ(row.icon, -1);
            }
            EXPECT_EQ(rows[0].label, L"USB001");
            EXPECT_EQ(sheet.firmwarePage.List().GetCellToolTip(1, 0), L"This is 1,0");
            EXPECT_EQ(sheet.firmwarePage.List().GetCellToolTip(1, 1), L"This is 1,1");
            for (int id : {IDCANCEL, ID_WIZNEXT, ID_WIZBACK, ID_WIZFINISH})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id))) << id;
            HMENU menu = GetSystemMenu(window, FALSE);
            EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
            EXPECT_EQ(UpdateMirrored(page), rightToLeft);
            for (int id : {1086, 1080, 1081, 1145, 1144, 1110, 1115, 1116, 1122, 1137})
                EXPECT_EQ(UpdateMirrored(GetDlgItem(page, id)), rightToLeft) << id;
        });
    }
}

namespace {

std::vector<int> UpdateColumnWidths(HWND list)
{
    std::vector<int> widths;
    for (int column = 0; column < 5; ++column)
        widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));
    return widths;
}

}  // namespace

// The list's columns keep the widths the page gives them: a width set on
// the list or on its header is refused, and the first column stays hidden.
TEST_F(UpdatePage, ListColumnsKeepTheirWidths)
{
    fs::remove("Tesselconfig.xml");
    UseScale(1);
    OnOpenUpdatePage([](CZELPropertySheet&, HWND page) {
        HWND list = GetDlgItem(page, CDlgFWUpdate::kListId);
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        ASSERT_NE(header, nullptr);
        const std::vector<int> widths = {0, 193, 22, 318, 54};
        ASSERT_EQ(UpdateColumnWidths(list), widths);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 80);
        SendMessageW(list, LVM_SETCOLUMNWIDTH, CDlgFWUpdate::kProgressColumn, 100);
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = 120;
        EXPECT_FALSE(SendMessageW(header, HDM_SETITEMW, CDlgFWUpdate::kLabelColumn, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(UpdateColumnWidths(list), widths);
    });
}

namespace {

// The update page's markers in its template (dialog units): the waiting
// animation's and the result picture's.
constexpr RECT kWaitingMarkerUnits = {15, 32, 15 + 14, 32 + 14};
constexpr RECT kResultMarkerUnits = {31, 32, 31 + 14, 32 + 14};

// Where a marker lies in the page's client coordinates at a screen scale:
// a 120-dpi screen lays the template out 1.25 times as large.
RECT ScaledMarker(HWND page, RECT units, double scale)
{
    MapDialogRect(page, &units);
    auto at = [scale](LONG value) { return static_cast<LONG>(value * scale + 0.5); };
    return RECT{at(units.left), at(units.top), at(units.right), at(units.bottom)};
}

// The box of the pixels that pass the test inside area of a snapshot (x
// from the left as the page shows); empty when none does.
RECT InkBox(HBITMAP shot, RECT area, bool (*ink)(COLORREF))
{
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    BITMAP info{};
    GetObjectW(shot, sizeof info, &info);
    const RECT whole{0, 0, info.bmWidth, info.bmHeight};
    IntersectRect(&area, &area, &whole);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (ink(GetPixel(dc, x, y))) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    SelectObject(dc, old);
    DeleteDC(dc);
    return box.left == INT_MAX ? RECT{} : box;
}

// The pictures' telling colours: the warning's amber, the waiting dots'
// blues and greys, the finish icon's green.
bool WarningInk(COLORREF c)
{
    return GetRValue(c) > 170 && GetGValue(c) > 100 && GetBValue(c) < 110 && GetRValue(c) - GetBValue(c) > 100;
}
bool WaitingInk(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return b > r + 50 || (r == g && g == b && r >= 200 && r <= 235);
}
bool BlueInk(COLORREF c)
{
    return GetBValue(c) > GetRValue(c) + 50;
}
bool FinishInk(COLORREF c)
{
    return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 30;
}
// The warning's amber, told from the error icon's red edges blended into white.
bool AmberInk(COLORREF c)
{
    return WarningInk(c) && GetGValue(c) > GetBValue(c) + 40;
}
// The error icon's red.
bool ErrorInk(COLORREF c)
{
    return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110 && GetRValue(c) - GetGValue(c) > 90;
}

std::string BoxText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

}  // namespace

// The page's pictures sit at their markers, drawn to the markers' size, at
// screen scales 1 and 1.25 (the template laid out 1.25 times as large, as a
// 120-dpi screen does) and in both directions (right to left at the
// marker's mirrored place): while printers work the warning at the result
// marker and the waiting frame at the animation's; once every printer has
// its result the small finish icon at the result marker and the blank at the
// animation's.
TEST_F(UpdatePage, PicturesAtTheirMarkers)
{
    fs::remove("Tesselconfig.xml");
    UseScale(1);
    const struct {
        double scale;
        bool rightToLeft;
    } cases[] = {{1.0, false}, {1.0, true}, {1.25, false}, {1.25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rightToLeft ? "right to left" : "left to right") + " at " + std::to_string(c.scale));
        gAppSettings.rightToLeft = c.rightToLeft;
        OnOpenUpdatePage([&](CZELPropertySheet& sheet, HWND page) {
            RECT client{};
            GetClientRect(page, &client);
            // The page's controls laid out at the scale; each marker where
            // the template puts it at this scale, and where it shows:
            // mirrored, from the page's right edge.
            for (HWND child = GetWindow(page, GW_CHILD); child && c.scale != 1.0;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                RECT place{};
                GetWindowRect(child, &place);
                MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
                auto at = [&](LONG value) { return static_cast<int>(value * c.scale + 0.5); };
                MoveWindow(child, at(place.left), at(place.top), at(place.right) - at(place.left),
                           at(place.bottom) - at(place.top), FALSE);
            }
            RECT shown[2]{};
            const RECT units[2] = {kWaitingMarkerUnits, kResultMarkerUnits};
            const int ids[2] = {CDlgFWUpdate::kWaitingMarkerId, CDlgFWUpdate::kResultMarkerId};
            for (int i = 0; i < 2; ++i) {
                const RECT place = ScaledMarker(page, units[i], c.scale);
                MoveWindow(GetDlgItem(page, ids[i]), place.left, place.top, place.right - place.left,
                           place.bottom - place.top, FALSE);
                shown[i] = c.rightToLeft
                               ? RECT{client.right - place.right, place.top, client.right - place.left, place.bottom}
                               : place;
            }
            const LONG size = shown[0].right - shown[0].left;
            ASSERT_GT(size, 16);
            auto near = [&](const RECT& marker) {
                RECT area = marker;
                InflateRect(&area, size, size / 2);
                return area;
            };
            // Where the picture's ink lies against its marker: inside it
            // (a pixel of give for the scaling) and filling most of it.
            auto expectAt = [&](const RECT& box, const RECT& marker, const char* what) {
                SCOPED_TRACE(std::string(what) + " at " + BoxText(box) + ", marker " + BoxText(marker));
                EXPECT_GE(box.left, marker.left - 1);
                EXPECT_GE(box.top, marker.top - 1);
                EXPECT_LE(box.right, marker.right + 1);
                EXPECT_LE(box.bottom, marker.bottom + 1);
                EXPECT_GE(box.right - box.left, size * 3 / 4);
                EXPECT_GE(box.bottom - box.top, size * 3 / 4);
            };
            sheet.firmwarePage.ApplyAnswer(L"USB001", 14, 12);  // the first frame
            RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            const std::string snapshotName =
                std::string("update_markers_") + (c.rightToLeft ? "rtl_" : "ltr_") + (c.scale == 1.0 ? "100" : "125");
            SaveUpdateSnapshot(page, snapshotName + "_working");
            HBITMAP shot = tp::SnapshotWindow(page, false);
            ASSERT_NE(shot, nullptr);
            expectAt(InkBox(shot, near(shown[0]), WaitingInk), shown[0], "the waiting frame");
            expectAt(InkBox(shot, near(shown[1]), WarningInk), shown[1], "the warning");
            DeleteObject(shot);

            sheet.firmwarePage.ApplyAnswer(L"USB001", 18, 100);
            sheet.firmwarePage.ApplyAnswer(L"USB002", 6, 0);
            UseScale(kUpdateScale);  // the first tick's wait
            SendMessageW(page, WM_TIMER, CDlgFWUpdate::kPollTimer, 0);
            UseScale(1);
            ASSERT_TRUE(sheet.firmwarePage.ShowsFinishedState());
            RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            SaveUpdateSnapshot(page, snapshotName + "_finished");
            shot = tp::SnapshotWindow(page, false);
            ASSERT_NE(shot, nullptr);
            expectAt(InkBox(shot, near(shown[1]), FinishInk), shown[1], "the finish icon");
            EXPECT_EQ(BoxText(InkBox(shot, shown[1], WarningInk)), BoxText(RECT{})) << "the warning covered";
            EXPECT_EQ(BoxText(InkBox(shot, shown[0], BlueInk)), BoxText(RECT{})) << "the blank frame";
            DeleteObject(shot);
        });
    }
}

// The finished page says how the update ended: with no printer failed the
// tick and "Update Complete" (a printer that needed no update is no
// failure); with some failed the warning stays and the heading says the
// update ended with errors; with every one failed the error icon under that
// heading. Judged by the heading's text and the picture at the result
// marker.
TEST_F(UpdatePage, TheFinishedPageFollowsTheOutcome)
{
    fs::remove("Tesselconfig.xml");
    UseScale(1);
    const struct {
        const char* outcome;
        int first, second;  // the two printers' final statuses
        const wchar_t* heading;
        bool (*ink)(COLORREF);
    } cases[] = {
        {"all succeeded or not required", 18, 6, L"Update Complete", FinishInk},
        {"one failed", 18, 22, L"Update Ended with Errors", AmberInk},
        {"every one failed", 20, 9, L"Update Ended with Errors", ErrorInk},
    };
    bool (*const inks[])(COLORREF) = {FinishInk, AmberInk, ErrorInk};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        OnOpenUpdatePage([&](CZELPropertySheet& sheet, HWND page) {
            sheet.firmwarePage.ApplyAnswer(L"USB001", c.first, 100);
            sheet.firmwarePage.ApplyAnswer(L"USB002", c.second, 0);
            UseScale(kUpdateScale);  // the first tick's wait
            SendMessageW(page, WM_TIMER, CDlgFWUpdate::kPollTimer, 0);
            UseScale(1);
            ASSERT_TRUE(sheet.firmwarePage.ShowsFinishedState());
            EXPECT_EQ(ItemText(page, CDlgFWUpdate::kTitleId), c.heading);
            RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            SaveUpdateSnapshot(page, std::string("update_outcome_") + std::to_string(c.first) + "_" +
                                         std::to_string(c.second));
            HBITMAP shot = tp::SnapshotWindow(page, false);
            ASSERT_NE(shot, nullptr);
            const RECT marker = ScaledMarker(page, kResultMarkerUnits, 1.0);
            for (bool (*ink)(COLORREF) : inks) {
                const RECT box = InkBox(shot, marker, ink);
                if (ink == c.ink) {
                    // The outcome's icon fills most of the marker.
                    EXPECT_GE(box.right - box.left, (marker.right - marker.left) * 3 / 4) << BoxText(box);
                    EXPECT_GE(box.bottom - box.top, (marker.bottom - marker.top) * 3 / 4) << BoxText(box);
                } else {
                    EXPECT_EQ(BoxText(box), BoxText(RECT{})) << "another outcome's colour at the marker";
                }
            }
            DeleteObject(shot);
        });
    }
}

// Once every printer has its result Finish takes Cancel's place in both
// directions, 10 pixels wider towards the page's middle, and at least as
// large as its pictures, which are drawn centred at their own size (it grows
// towards the middle too, never past the sheet's edge): mirrored it stands
// at the left, where Cancel stands, not where it stood unmoved.
TEST_F(UpdatePage, FinishTakesCancelsPlaceInBothDirections)
{
    fs::remove("Tesselconfig.xml");
    UseScale(1);
    HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(160));
    ASSERT_NE(picture, nullptr);
    BITMAP pictureInfo{};
    GetObjectW(picture, sizeof pictureInfo, &pictureInfo);
    DeleteObject(picture);
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        gAppSettings.rightToLeft = rightToLeft;
        OnOpenUpdatePage([&](CZELPropertySheet& sheet, HWND page) {
            HWND window = sheet.m_hWnd;
            RECT cancel{}, client{}, before{};
            GetWindowRect(GetDlgItem(window, IDCANCEL), &cancel);
            GetWindowRect(GetDlgItem(window, ID_WIZFINISH), &before);
            const LONG own = before.right - before.left;
            GetClientRect(window, &client);
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
            if (client.left > client.right)
                std::swap(client.left, client.right);
            sheet.firmwarePage.ApplyAnswer(L"USB001", 18, 100);
            sheet.firmwarePage.ApplyAnswer(L"USB002", 6, 0);
            UseScale(kUpdateScale);  // the first tick's wait
            SendMessageW(page, WM_TIMER, CDlgFWUpdate::kPollTimer, 0);
            UseScale(1);
            ASSERT_TRUE(sheet.firmwarePage.ShowsFinishedState());
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);  // the posted wizard buttons
            HWND finish = GetDlgItem(window, ID_WIZFINISH);
            EXPECT_TRUE(IsWindowVisible(finish));
            RECT place{};
            GetWindowRect(finish, &place);
            EXPECT_EQ(place.right - place.left, std::max<LONG>(own + 10, pictureInfo.bmWidth));
            EXPECT_GE(place.bottom - place.top, pictureInfo.bmHeight);
            EXPECT_EQ(place.top, cancel.top);
            // Its outer edge where Cancel's left edge and its own width put it.
            if (rightToLeft)
                EXPECT_EQ(place.left, cancel.right - own);
            else
                EXPECT_EQ(place.right, cancel.left + own);
            RECT inside{};
            IntersectRect(&inside, &place, &client);
            EXPECT_TRUE(EqualRect(&inside, &place)) << "within the sheet";
        });
    }
    gAppSettings.rightToLeft = false;
}

namespace {

// The wizard's sheet: the top-level window with Finish and Cancel.
HWND FindWizardSheet()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            if (!GetDlgItem(window, ID_WIZFINISH) || !GetDlgItem(window, IDCANCEL))
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

// The start sequence with "usb001 /nowelcome" and the printer there: the
// update completes; Finish stands alone at Cancel's place with its text
// (Back, Next and Cancel hidden) and ends the wizard; the program's exit
// code is 1. Cancel's place and Finish's own size are read as the screen
// shows the sheet at work: from a thread of the test's own, as a person
// looks, while the printer is held in its restart (stopped), so that the
// update cannot end before the look (the sheet's own thread may have no idle
// moment from its start to the finish on a busy machine).
TEST_F(UpdatePage, FinishEndsTheWizardWithOne)
{
    HANDLE probe = CreateMutexW(nullptr, FALSE, L"TESSELAPP");
    const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    if (taken)
        GTEST_SKIP() << "the start sequence runs once a process (ctest runs each test alone)";
    ChildProcess printer;
    ASSERT_TRUE(StartUsbPrinters(printer, 1, kUpdateOlderVersion, {"--restart-seconds", "30"}));
    RECT cancel{}, finishBefore{};
    std::atomic<bool> looked{false}, ended{false};
    std::string lookFailure;
    std::thread look([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto waiting = [&] { return !ended.load() && std::chrono::steady_clock::now() < until; };
        std::string line;
        bool restarting = false;
        while (!restarting && waiting())
            restarting = printer.ReadLine(line, 200) && line.find(" restarting") != std::string::npos;
        if (!restarting) {
            lookFailure = "the printer did not restart";
            return;
        }
        kill(printer.Pid(), SIGSTOP);
        for (; waiting(); std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            HWND sheet = FindWizardSheet();
            if (!sheet || !IsWindowVisible(sheet) || !IsWindowVisible(GetDlgItem(sheet, IDCANCEL)))
                continue;
            GetWindowRect(GetDlgItem(sheet, IDCANCEL), &cancel);
            GetWindowRect(GetDlgItem(sheet, ID_WIZFINISH), &finishBefore);
            looked = true;
            break;
        }
        if (!looked)
            lookFailure = "the sheet did not show the update at work";
        kill(printer.Pid(), SIGCONT);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool finished = false;
    std::function<void()> wait = [&] {
        auto* sheet = dynamic_cast<CZELPropertySheet*>(AfxGetMainWnd());
        if (!sheet || !sheet->firmwarePage.ShowsFinishedState()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no finished state within two minutes";
                if (sheet)
                    sheet->EndDialog(IDCANCEL);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tp::RunWhenIdle(wait);
            return;
        }
        tp::RunWhenIdle([&, sheet] {
            HWND window = sheet->m_hWnd;
            finished = true;
            // The checks first; Finish is clicked whatever they found.
            [&] {
                const std::vector<UpdateRow> rows = RowsOf(sheet->firmwarePage);
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(rows[0].label, L"USB001");
                EXPECT_EQ(rows[0].caption, L"Complete");
                EXPECT_EQ(ItemText(sheet->firmwarePage.m_hWnd, CDlgFWUpdate::kMessageId), kCompletedMessage);
                for (int id : {IDCANCEL, ID_WIZNEXT, ID_WIZBACK})
                    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, id))) << id;
                HWND finish = GetDlgItem(window, ID_WIZFINISH);
                EXPECT_TRUE(IsWindowVisible(finish));
                EXPECT_TRUE(IsWindowEnabled(finish));
                EXPECT_EQ(ItemText(window, ID_WIZFINISH), L"Finish");
                // Where the look found Cancel and Finish while the printer restarted.
                if (!looked.load())
                    return;
                RECT place{};
                GetWindowRect(finish, &place);
                EXPECT_EQ(place.right, cancel.left + finishBefore.right - finishBefore.left);
                EXPECT_EQ(place.top, cancel.top);
                // 10 wider and 5 taller, but no smaller than its pictures: without
                // the welcome page, which widens it, it would cut them.
                HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(160));
                BITMAP pictureInfo{};
                GetObjectW(picture, sizeof pictureInfo, &pictureInfo);
                DeleteObject(picture);
                EXPECT_EQ(place.right - place.left,
                          std::max<LONG>(finishBefore.right - finishBefore.left + 10, pictureInfo.bmWidth));
                EXPECT_EQ(place.bottom - place.top,
                          std::max<LONG>(finishBefore.bottom - finishBefore.top + 5, pictureInfo.bmHeight));
                SaveUpdateSnapshot(window, "update_finish");
            }();
            ClickItem(window, ID_WIZFINISH);
        });
    };
    tp::RunWhenIdle(wait);
    CZELClientMainApp app;
    std::wstring commandLine = L"usb001 /nowelcome";
    app.m_lpCmdLine = commandLine.data();
    EXPECT_FALSE(app.InitInstance());
    ended = true;
    look.join();
    EXPECT_TRUE(looked.load()) << lookFailure;
    EXPECT_TRUE(finished);
    EXPECT_EQ(app.ExitInstance(), 1);
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
    }
}

// The page's pictures in DejaVu Sans: two printers at work (as their polls
// leave them: 12 % sending, 45 % updating, each row its own percentage) and
// the finished page with one printer updated and one that needs no update.
TEST_F(UpdatePage, Pictures)
{
    tp::UseTestFontForAllFaces(false);
    // The package's TesselApp.ini names the version alone, as the gallery's
    // page shows it.
    std::string ini = kUpdateIni;
    ini.replace(ini.find("FW_VERSION=HLX4200_"), 19, "FW_VERSION=");
    WriteProgramFile("TesselApp.ini", ini);
    {
        SCOPED_TRACE("in progress");
        fs::remove("Tesselconfig.xml");
        UseScale(1);
        std::vector<AppDeviceInfoRecord> records(2);
        records[0].portName = L"USB001";
        records[1].portName = L"USB002";
        for (AppDeviceInfoRecord& record : records)
            record.connectionKind = 1;
        CZELPropertySheet sheet;
        sheet.SetWizardMode();
        for (AppDeviceInfoRecord& record : records)
            sheet.selection[record.portName] = &record;
        tp::RunWhenIdle([&] {
            sheet.SetActivePage(kUpdatePage);
            sheet.firmwarePage.ApplyAnswer(L"USB001", 14, 12);
            sheet.firmwarePage.ApplyAnswer(L"USB002", 16, 45);
            RedrawWindow(sheet.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            const std::vector<UpdateRow> rows = RowsOf(sheet.firmwarePage);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].percent, L" 12%");
            EXPECT_EQ(rows[0].caption, L"Sending firmware...");
            EXPECT_EQ(rows[1].percent, L" 45%");
            EXPECT_EQ(rows[1].caption, L"Updating firmware...");
            SaveUpdateSnapshot(sheet.m_hWnd, "update_progress");
            EXPECT_TRUE(WindowLooksLike(sheet.m_hWnd, TESSEL_GOLDEN_DIR, "update_progress", 48, 1500));
            // A poll that gets no answer for either printer leaves each row
            // with its own percentage, not the one asked last.
            UseScale(kUpdateScale);
            SendMessageW(sheet.firmwarePage.m_hWnd, WM_TIMER, CDlgFWUpdate::kPollTimer, 0);
            const std::vector<UpdateRow> after = RowsOf(sheet.firmwarePage);
            ASSERT_EQ(after.size(), 2u);
            EXPECT_EQ(after[0].percent, L" 12%");
            EXPECT_EQ(after[1].percent, L" 45%");
            sheet.EndDialog(IDCANCEL);
        });
        sheet.DoModal();
    }
    {
        SCOPED_TRACE("finished");
        fs::copy_file(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "Tesselconfig.xml", "Tesselconfig.xml");
        UseScale(kUpdateScale);
        ChildProcess usb, network;
        ASSERT_TRUE(StartUsbPrinters(usb, 1, kUpdateOlderVersion, {"--restart-seconds", "30"}));
        const std::string address = StartNetworkPrinter(network, kUpdatePackageVersion);
        ASSERT_FALSE(address.empty());
        std::vector<AppDeviceInfoRecord> records = {DetectedRecord(false, "USB001"), DetectedRecord(true, address)};
        RunUpdate(records, [&](CZELPropertySheet& sheet, const std::vector<UpdateRow>& rows) {
            ASSERT_EQ(rows.size(), 2u);
            RedrawWindow(sheet.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            SaveUpdateSnapshot(sheet.m_hWnd, "update_finished");
            EXPECT_TRUE(WindowLooksLike(sheet.m_hWnd, TESSEL_GOLDEN_DIR, "update_finished", 48, 1500));
        });
    }
}

// A network printer behind a web login, chosen on the device-list page: Next
// asks for the login, the dialog takes the right password, the update page
// updates the printer with it (printer-sim takes an upload only with the
// login) and the row reads "Complete".
TEST_F(UpdatePage, WebLoginPrinterChosenOnTheDeviceList)
{
    ChildProcess printer;
    const std::string address =
        StartNetworkPrinter(printer, kUpdateOlderVersion, {"--web-user", "admin", "--web-password", "secret"});
    ASSERT_FALSE(address.empty());
    const AppDeviceInfoRecord detected = DetectedRecord(true, address);
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    sheet.deviceListPage.searchOnActivation = 0;  // the row is the test's own
    bool loggedIn = false;
    std::vector<UpdateRow> rows;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::function<void()> wait = [&] {
        if (!sheet.firmwarePage.ShowsFinishedState() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            tp::RunWhenIdle(wait);
            return;
        }
        rows = RowsOf(sheet.firmwarePage);
        sheet.EndDialog(IDCANCEL);
    };
    std::function<void()> login = [&] {
        HWND dialog = GetActiveWindow();
        if (!dialog || !GetDlgItem(dialog, 1093)) {
            if (std::chrono::steady_clock::now() < deadline)
                tp::RunWhenIdle(login);
            return;
        }
        loggedIn = true;
        SetDlgItemTextW(dialog, 1094, L"admin");
        SetDlgItemTextW(dialog, 1093, L"secret");
        ClickItem(dialog, 1087);
    };
    tp::RunWhenIdle([&] {
        sheet.SetActivePage(kDeviceListPage);
        CDlgDeviceList& page = sheet.deviceListPage;
        page.ShownDevices.clear();
        page.ShownDevices.emplace_back(detected.portName, detected);
        HWND list = GetDlgItem(page.m_hWnd, CDlgDeviceList::kListId);
        ASSERT_NE(list, nullptr);
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
        while (SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0) == 0) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 60;
            SendMessageW(list, LVM_INSERTCOLUMNW, 3, reinterpret_cast<LPARAM>(&column));
        }
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        std::wstring port = detected.portName.GetString();
        LVITEMW text{};
        text.iSubItem = 2;
        text.pszText = port.data();
        SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&text));
        page.SetRowStateQuietly(0, LVIS_SELECTED | INDEXTOSTATEIMAGEMASK(2), LVIS_SELECTED | LVIS_STATEIMAGEMASK);
        tp::RunWhenIdle(login);
        SendMessageW(sheet.m_hWnd, WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)));
        EXPECT_EQ(sheet.GetActiveIndex(), kUpdatePage);
        ASSERT_EQ(sheet.selection.size(), 1u);
        const AppDeviceInfoRecord& chosen = *sheet.selection.begin()->second;
        EXPECT_EQ(chosen.login.userName, L"admin");
        EXPECT_EQ(chosen.login.password, L"c2VjcmV0");
        tp::RunWhenIdle(wait);
    });
    sheet.DoModal();
    EXPECT_TRUE(loggedIn) << "the login dialog showed";
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].caption, L"Complete");
    std::string line;
    bool verified = false;
    while (!verified && printer.ReadLine(line, 500))
        verified = line.rfind("event 1 image verified", 0) == 0;
    EXPECT_TRUE(verified) << "the printer took the image with the login";
}
