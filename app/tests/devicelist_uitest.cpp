// The device-list page in the wizard sheet, run from the test's thread with
// TesselApp's own resources and the shipped English texts: its rows, the
// search behind the wait dialog, the check and selection coupling, the
// wizard buttons and the refresh, against simulated USB printers and
// printer-sim test hosts in a network of the test's own, and "Add Printer"
// with ScoutDlg's search dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/htmlview/Brisk2Image.h"
#include "app/program/AppSettings.h"
#include "app/program/ModuleDirectory.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/MyAppHandler.h"
#include "app/wizard/WizardUi.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TempRegistry.h"
#include "support/CStringPrinter.h"
#include "support/PrinterTestBed.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/gdi.h"
#include "tessel/modulefault.h"
#include "tessel/ui.h"
#include "testing/golden.h"
#include "testing/temp_folder.h"
#include "testing/text_fit.h"
#include "win/globalmem.h"
#include "win/listview.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

const char kListedPrinter[] = "MFG:Halvern;CMD:PJL;MDL:LX-4200 Series;FWV:1;";
const char kListedFirmware[] = "HLX4200_V1.00.01.10";
// sysLocation, which the rows show.
const char kLocationObject[] = "1.3.6.1.2.1.1.6.0";

// Runs the step when idle once the condition holds, or after at least a
// minute when it never does (the step's expectations then fail): long
// enough for a busy machine.
void WhenListed(std::function<bool()> condition, std::function<void()> step, int tries = 3000)
{
    tp::RunWhenIdle([condition = std::move(condition), step = std::move(step), tries]() mutable {
        if (condition() || tries <= 0) {
            step();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WhenListed(std::move(condition), std::move(step), tries - 1);
    });
}

std::wstring RowText(HWND list, int row, int column)
{
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::vector<std::wstring>> Rows(HWND list)
{
    std::vector<std::vector<std::wstring>> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        rows.push_back({RowText(list, row, 1), RowText(list, row, 2), RowText(list, row, 3), RowText(list, row, 4)});
    return rows;
}

UINT RowState(HWND list, int row)
{
    return static_cast<UINT>(
        SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_STATEIMAGEMASK));
}

bool RowChecked(HWND list, int row)
{
    return (RowState(list, row) & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

bool RowSelected(HWND list, int row)
{
    return (RowState(list, row) & LVIS_SELECTED) != 0;
}

// A change of the row's state as the user's click makes it.
void ChangeRow(HWND list, int row, UINT state, UINT mask)
{
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void CheckRow(HWND list, int row, bool checked)
{
    ChangeRow(list, row, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void SelectRow(HWND list, int row)
{
    ChangeRow(list, row, LVIS_SELECTED, LVIS_SELECTED);
}

bool NextEnabled(const CZELPropertySheet& sheet)
{
    return IsWindowEnabled(GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) != FALSE;
}

bool BackEnabled(const CZELPropertySheet& sheet)
{
    return IsWindowEnabled(GetDlgItem(sheet.m_hWnd, ID_WIZBACK)) != FALSE;
}

AppDeviceInfoRecord UsbRecord(const wchar_t* port, const wchar_t* version = L"HLX4200_V1.00.01.10",
                              const wchar_t* model = L"Halvern LX-4200 Series")
{
    AppDeviceInfoRecord record;
    record.connectionKind = 1;
    record.portName = port;
    record.modelName = model;
    record.firmwareVersion = version;
    return record;
}

AppDeviceInfoRecord NetworkRecord(const std::string& address, const wchar_t* version = L"HLX4200_V1.00.01.10")
{
    AppDeviceInfoRecord record;
    record.connectionKind = 0;
    record.ipAddress = tp::Utf8ToWide(address).c_str();
    record.portName = record.ipAddress;
    record.modelName = L"Halvern LX-4200 Series";
    record.firmwareVersion = version;
    return record;
}

// Whether the skin draws the window's frame as the active window's.
bool FrameDrawnActive(HWND window)
{
    auto* frame = dynamic_cast<CSKSkinObjectFrame*>(SKGetSkinManager()->FindSkinObject(window));
    return frame && frame->IsActive();
}

// Watches a wait dialog for the moment it hides: whether the sheet under it
// is enabled and drawn active again then (its loop has not returned yet, and
// whatever is drawn until it does shows that frame).
struct WaitHideWatch {
    static inline WNDPROC previous = nullptr;
    static inline HWND sheet = nullptr;
    static inline int hides = 0;
    static inline bool sheetEnabled = false;
    static inline bool sheetDrawnActive = false;

    static void Watch(HWND wait, HWND sheetWindow)
    {
        sheet = sheetWindow;
        hides = 0;
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(wait, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WaitHideWatch::Procedure)));
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
        if (message == WM_WINDOWPOSCHANGED && (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW) &&
            hides++ == 0) {
            sheetEnabled = IsWindowEnabled(sheet);
            sheetDrawnActive = FrameDrawnActive(sheet);
        }
        return result;
    }
};

// What the first sheet of the process opens for the rest of the run is open
// before the tests count their handles.
void OpenSheetOnce()
{
    static const bool opened = [] {
        CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
        sheet.deviceListPage.searchOnActivation = 0;
        sheet.SetWizardMode();
        tp::RunWhenIdle([&sheet] { sheet.EndDialog(IDCANCEL); });
        sheet.DoModal();
        return true;
    }();
    (void)opened;
}

// The page's test bed: simulated USB printers and printer-sim hosts in a
// network of the test's own, TesselApp.ini and the shipped English language
// file in the test's folder, the test font for every face on a headless
// screen, message boxes recorded and answered OK.
class DeviceListPage : public PrinterTestBed {
protected:
    void SetUp() override
    {
        wizard_.UseScreen();
        OpenSheetOnce();
        PrinterTestBed::SetUp();
        if (IsSkipped())
            return;
        WriteIni("ModelID=LX-4200\nModelCode=HLX4200\nFW_VERSION=V1.00.01.21\n");
        std::filesystem::copy_file(std::filesystem::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp_STR_EN.DAT",
                                   folder.Native() + "/TesselApp_STR_EN.DAT");
        wizard_.UseTexts(folder.Path(L"TesselApp_STR_EN.DAT"), folder.Path(L"TesselApp.ini"));
        wizard_.AnswerMessageBoxesOk();
    }
    void TearDown() override
    {
        wizard_.Leave();
        PrinterTestBed::TearDown();
    }

    WizardTestEnvironment wizard_;

    // A network printer of the package's model at a new test host, with a
    // MAC address of its own, answering SNMP over IPv4.
    std::string StartListedHost(const std::string& location, const std::vector<std::string>& more = {})
    {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:00:00:00:59:%02X", static_cast<unsigned>(sims.size() + 1));
        std::vector<std::string> options = {
            "--snmp",     "--snmp-listen", "udp:161", "--firmware", kListedFirmware, "--device-id", kListedPrinter,
            "--location", location,        "--mac",   mac};
        options.insert(options.end(), more.begin(), more.end());
        return StartHost(options);
    }

    // The sheet opened on the device-list page, the steps run in it; the
    // sheet is ended after the last.
    void RunOnPage(CZELPropertySheet& sheet, std::function<void(HWND list)> steps)
    {
        sheet.SetWizardMode();
        tp::RunWhenIdle([&sheet, steps = std::move(steps)] {
            HWND list = GetDlgItem(sheet.deviceListPage.m_hWnd, CDlgDeviceList::kListId);
            EXPECT_NE(list, nullptr);
            steps(list);
        });
        sheet.DoModal();
    }
};

}  // namespace

// One row per record: model, port (the port name of a USB printer, the
// address of a network printer), the location the printer reports now (none
// for USB; "Not Configured"/"Not Available" in any case and a printer that
// does not answer give an empty column; 64 characters are shown whole, 65
// not at all; a printer that refuses the request is asked four times) and
// the firmware version. A port already listed (in any case) or a record
// without model, port or version gives no row.
TEST_F(DeviceListPage, RowsOfTheShownRecords)
{
    const std::string sixtyFour(64, 'L');
    const struct {
        std::string location;  // empty: a USB record
        std::wstring shown;
    } locations[] = {
        {"Etage 2", L"Etage 2"}, {"Not Configured", L""},
        {"not available", L""},  {sixtyFour, tp::Utf8ToWide(sixtyFour)},
        {sixtyFour + "L", L""},  {"B\xC3\xBCro 3", L"B\u00FCro 3"},
    };
    std::vector<std::string> addresses;
    for (const auto& l : locations) {
        addresses.push_back(StartListedHost(l.location));
        ASSERT_FALSE(addresses.back().empty());
    }
    // A printer that refuses every location request (it has no such
    // object): asked four times, shown without a location.
    const std::string refusing = StartListedHost("Hidden", {"--snmp-drop", kLocationObject, "--snmp-trace"});
    ASSERT_FALSE(refusing.empty());

    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    RunOnPage(sheet, [&](HWND list) {
        page.ShownDevices.clear();
        auto show = [&](const AppDeviceInfoRecord& record) { page.ShownDevices.emplace_back(L"", record); };
        show(UsbRecord(L"USB001"));
        show(UsbRecord(L"usb001", L"HLX4200_V9.99"));             // the same port
        show(UsbRecord(L"USB002", L""));                          // no version
        show(UsbRecord(L"USB003", L"HLX4200_V1.00.01.10", L""));  // no model
        show(UsbRecord(L""));                                     // no port
        for (const std::string& address : addresses)
            show(NetworkRecord(address));
        show(NetworkRecord(refusing));
        page.FillDeviceRows();
        EXPECT_FALSE(page.ListIsEmpty());
        EXPECT_EQ(GetFocus(), list);

        WhenListed(
            [&] { return page.LocationReadsPending() == 0; },
            [&, list] {
                std::vector<std::vector<std::wstring>> expected = {
                    {L"Halvern LX-4200 Series", L"USB001", L"", L"HLX4200_V1.00.01.10"}};
                for (size_t i = 0; i < addresses.size(); ++i)
                    expected.push_back({L"Halvern LX-4200 Series", tp::Utf8ToWide(addresses[i]), locations[i].shown,
                                        L"HLX4200_V1.00.01.10"});
                expected.push_back({L"Halvern LX-4200 Series", tp::Utf8ToWide(refusing), L"", L"HLX4200_V1.00.01.10"});
                EXPECT_EQ(Rows(list), expected);
                int locationRequests = 0;
                for (std::string line; sims.back()->ReadLine(line, 200);)
                    locationRequests += line == std::string("snmp get ") + kLocationObject;
                EXPECT_EQ(locationRequests, 4);

                // Filling again adds no row for a port already listed.
                page.FillDeviceRows();
                EXPECT_EQ(Rows(list).size(), expected.size());

                SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
                page.ShownDevices.clear();
                page.FillDeviceRows();
                EXPECT_TRUE(page.ListIsEmpty());
                sheet.EndDialog(IDCANCEL);
            });
    });
}

// A network printer's location is asked beside the page: the rows show at
// once, their locations empty, and fill in as the printers answer. The
// printers are asked side by side: one listed after printers that never
// answer shows its location while those are still being asked (each for
// four seconds).
TEST_F(DeviceListPage, LocationsFillInAsThePrintersAnswer)
{
    // Test hosts where nothing answers: each question waits for its time-outs.
    std::vector<std::string> silent;
    for (int i = 0; i < 3; ++i) {
        std::string why;
        tessel::harness::TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        silent.push_back(host->IPv4());
    }
    const std::string answering = StartListedHost("Lab 7");
    ASSERT_FALSE(answering.empty());

    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    int pendingWhenAnswered = -1;
    RunOnPage(sheet, [&](HWND list) {
        page.ShownDevices.clear();
        for (const std::string& address : silent)
            page.ShownDevices.emplace_back(L"", NetworkRecord(address));
        page.ShownDevices.emplace_back(L"", NetworkRecord(answering));
        page.FillDeviceRows();
        // At once: every row, no location yet, every printer being asked.
        ASSERT_EQ(Rows(list).size(), 4u);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(RowText(list, row, 3), L"") << row;
        EXPECT_EQ(page.LocationReadsPending(), 4);
        WhenListed([&, list] { return RowText(list, 3, 3) == L"Lab 7"; },
                   [&, list] {
                       EXPECT_EQ(RowText(list, 3, 3), L"Lab 7");
                       pendingWhenAnswered = page.LocationReadsPending();
                       WhenListed([&] { return page.LocationReadsPending() == 0; },
                                  [&, list] {
                                      EXPECT_EQ(page.LocationReadsPending(), 0);
                                      for (int row = 0; row < 3; ++row)
                                          EXPECT_EQ(RowText(list, row, 3), L"") << row;
                                      sheet.EndDialog(IDCANCEL);
                                  });
                   });
    });
    EXPECT_EQ(pendingWhenAnswered, 3) << "the silent printers are still being asked when the last one answers";
}

// The first activation searches: the wait dialog opens on the first tick of
// the search timer and the tick that sees the search finished ends it; the
// rows are those of the USB and the network printer of the package's model
// (the network printer's location from the printer, none for USB), and the
// next activation does not search again.
TEST_F(DeviceListPage, FirstActivationSearchesBehindTheWaitDialog)
{
    const std::string address = StartListedHost("Lab 4");
    ASSERT_FALSE(address.empty());
    Plug("USB0000001", kListedPrinter, {0x01}, kListedFirmware);

    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    int waitsSeen = 0;
    bool watched = false;
    RunOnPage(sheet, [&](HWND list) {
        if (page.searchOnActivation != 0)
            EXPECT_FALSE(NextEnabled(sheet)) << "Next while the first search runs";
        // On a busy machine the search, and the wait dialog with it, may end
        // before the sheet's loop is first idle: then only the end is seen.
        WhenListed(
            [&] { return page.WaitDialogRuns() || (page.WaitDialogsShown() > 0 && page.searchOnActivation == 0); },
            [&, list] {
                waitsSeen = page.WaitDialogsShown();
                const HWND wait = GetActiveWindow();
                if (page.WaitDialogRuns() && wait && wait != sheet.m_hWnd && IsWindowVisible(wait)) {
                    WaitHideWatch::Watch(wait, sheet.m_hWnd);
                    watched = true;
                }
                WhenListed(
                    [&] {
                        return !page.WaitDialogRuns() && page.searchOnActivation == 0 &&
                               page.LocationReadsPending() == 0;
                    },
                    [&, list] {
                        const std::vector<std::vector<std::wstring>> expected = {
                            {L"LX-4200 Series", tp::Utf8ToWide(address), L"Lab 4", tp::Utf8ToWide(kListedFirmware)},
                            {L"Halvern LX-4200 Series", L"USB001", L"", L"HLX4200_V1.00.01.10"},
                        };
                        EXPECT_EQ(Rows(list), expected);
                        EXPECT_EQ(page.WaitDialogsShown(), 1);
                        EXPECT_FALSE(page.ListIsEmpty());
                        EXPECT_EQ(GetFocus(), list);
                        EXPECT_TRUE(FrameDrawnActive(sheet.m_hWnd)) << "the sheet active again";
                        if (watched) {
                            EXPECT_GE(WaitHideWatch::hides, 1);
                            EXPECT_TRUE(WaitHideWatch::sheetEnabled && WaitHideWatch::sheetDrawnActive)
                                << "the sheet enabled and drawn active as soon as the wait dialog hides";
                        }
                        EXPECT_TRUE(BackEnabled(sheet));
                        EXPECT_FALSE(NextEnabled(sheet)) << "no row checked";
                        CheckRow(list, 1, true);
                        EXPECT_TRUE(NextEnabled(sheet));
                        sheet.SetActivePage(kAgreementPage);
                        sheet.SetActivePage(kDeviceListPage);
                        EXPECT_EQ(SearchInProgress.load(), 0) << "no second search";
                        EXPECT_EQ(Rows(list).size(), 2u);
                        sheet.EndDialog(IDCANCEL);
                    });
            });
    });
    EXPECT_EQ(waitsSeen, 1);
}

// The page with a network and a USB row, the USB row checked and selected:
// in the test font (exact) and in the real font (within a tolerance).
TEST_F(DeviceListPage, Pictures)
{
    const std::string address = StartListedHost("Lab 4");
    ASSERT_FALSE(address.empty());
    for (const bool realFont : {false, true}) {
        SCOPED_TRACE(realFont ? "real font" : "test font");
        tp::UseTestFontForAllFaces(!realFont);
        CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
        CDlgDeviceList& page = sheet.deviceListPage;
        page.searchOnActivation = 0;
        RunOnPage(sheet, [&](HWND list) {
            page.ShownDevices = {{L"", NetworkRecord(address)}, {L"", UsbRecord(L"USB001")}};
            page.FillDeviceRows();
            CheckRow(list, 1, true);
            EXPECT_TRUE(RowSelected(list, 1));
            EXPECT_TRUE(NextEnabled(sheet));
            // The picture once the printer's location has come.
            WhenListed([&] { return page.LocationReadsPending() == 0; },
                       [&, list] {
                           UpdateWindow(sheet.m_hWnd);
                           if (realFont) {
                               EXPECT_TRUE(WindowLooksLike(sheet.m_hWnd, "device_list_real_font", 48, 1500));
                               EXPECT_TRUE(TextsFit(sheet.m_hWnd));
                               // Each row's model whole in its column, with
                               // the cell's padding (6 pixels a side).
                               HDC dc = CreateCompatibleDC(nullptr);
                               HGDIOBJ previous =
                                   SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
                               const int column = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
                               for (int row = 0; row < 2; ++row) {
                                   wchar_t model[128] = {};
                                   LVITEMW item{};
                                   item.iSubItem = 1;
                                   item.pszText = model;
                                   item.cchTextMax = 128;
                                   SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
                                   SIZE size{};
                                   GetTextExtentPoint32W(dc, model, static_cast<int>(wcslen(model)), &size);
                                   EXPECT_LE(size.cx + 12, column) << row;
                               }
                               SelectObject(dc, previous);
                               DeleteDC(dc);
                           } else {
                               EXPECT_TRUE(WindowLooksLike(sheet.m_hWnd, "device_list", 0, 0));
                           }
                           sheet.EndDialog(IDCANCEL);
                       });
        });
    }
}

namespace {

// A control's font as the control reports it.
LOGFONTW FontOf(HWND window)
{
    LOGFONTW font{};
    if (auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)))
        GetObjectW(handle, sizeof font, &font);
    return font;
}

std::wstring WindowTextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// The pixels of a bitmap, 32 bits each, top row first.
std::vector<DWORD> PixelsOf(HBITMAP bitmap, SIZE* size)
{
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    *size = SIZE{info.bmWidth, info.bmHeight};
    std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    for (DWORD& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// Whether the button shows the program's bitmap resource in its middle.
::testing::AssertionResult ShowsBitmap(HWND button, UINT id)
{
    HBITMAP shot = tp::SnapshotWindow(button, false);
    auto picture = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!shot || !picture) {
        DeleteObject(shot);
        DeleteObject(picture);
        return ::testing::AssertionFailure() << "no snapshot or no bitmap " << id;
    }
    SIZE shotSize{}, pictureSize{};
    const std::vector<DWORD> shown = PixelsOf(shot, &shotSize);
    const std::vector<DWORD> wanted = PixelsOf(picture, &pictureSize);
    DeleteObject(shot);
    DeleteObject(picture);
    const int left = (shotSize.cx - pictureSize.cx) / 2, top = (shotSize.cy - pictureSize.cy) / 2;
    int differing = 0, compared = 0;
    for (int y = 0; y < pictureSize.cy; ++y)
        for (int x = 0; x < pictureSize.cx; ++x) {
            if (x + left < 0 || y + top < 0 || x + left >= shotSize.cx || y + top >= shotSize.cy)
                continue;
            ++compared;
            differing += shown[static_cast<size_t>(y + top) * shotSize.cx + x + left] !=
                         wanted[static_cast<size_t>(y) * pictureSize.cx + x];
        }
    if (compared > 0 && differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << compared << " pixels differ from bitmap " << id;
}

}  // namespace

// The page's controls as the template and the language file make them
// (and the record lists its start empties): texts, "Segoe UI" fonts in the
// language's character set, the list's
// columns (widths 30, 110, 140, 90, 227 at 96 dpi) and styles, the white brush for every control, and the refresh
// button's four pictures (normal 193, hover 194, pressed 195, disabled 192).
TEST_F(DeviceListPage, ControlsAsTheTemplateAndTheLanguageFileMakeThem)
{
    // The Greek character set, as a Greek language file gives it.
    constexpr BYTE kGreekCharset = 161;
    gAppSettings.fontCharset = kGreekCharset;
    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    // Records left from before: the page's start empties the installed and
    // added printers' lists, not ScoutDlg's (the next search empties those).
    for (auto* records : {&page.InstalledUSBPrinters, &page.InstalledNetworkPrinters, &page.ScoutUSBPrinters,
                          &page.ScoutNetworkPrinters, &page.AddedPrinters})
        records->push_back(UsbRecord(L"USB009"));
    RunOnPage(sheet, [&](HWND list) {
        EXPECT_TRUE(page.InstalledUSBPrinters.empty());
        EXPECT_TRUE(page.InstalledNetworkPrinters.empty());
        EXPECT_TRUE(page.AddedPrinters.empty());
        EXPECT_EQ(page.ScoutUSBPrinters.size() + page.ScoutNetworkPrinters.size(), 2u);
        const struct {
            int id;
            const wchar_t* text;  // null: not compared
            LONG height;
            LONG weight;
        } controls[] = {
            {1106, L"Printer Selection", 16, FW_BOLD},
            {1107, L"Select the printers to update.", 12, FW_NORMAL},
            {1142, L"If your printer is not listed, click Add Printer.", 12, FW_NORMAL},
            {1143, L"Click Next to update the firmware of the selected printers.", 12, FW_NORMAL},
            {CDlgDeviceList::kAddPrinterButtonId, L"Add Printer", 15, FW_NORMAL},
            {CDlgDeviceList::kListId, nullptr, 15, FW_NORMAL},
        };
        for (const auto& c : controls) {
            SCOPED_TRACE(c.id);
            HWND control = GetDlgItem(page.m_hWnd, c.id);
            ASSERT_NE(control, nullptr);
            if (c.text)
                EXPECT_EQ(WindowTextOf(control), c.text);
            const LOGFONTW font = FontOf(control);
            EXPECT_EQ(std::wstring(font.lfFaceName), L"Segoe UI");
            EXPECT_EQ(font.lfHeight, c.height);
            EXPECT_EQ(font.lfWeight, c.weight);
            EXPECT_EQ(font.lfCharSet, kGreekCharset);
            EXPECT_EQ(font.lfOutPrecision, OUT_CHARACTER_PRECIS);
            EXPECT_EQ(font.lfClipPrecision, CLIP_CHARACTER_PRECIS);
            // The page's white brush for the control.
            HDC dc = GetDC(control);
            auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
                page.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
            ReleaseDC(control, dc);
            LOGBRUSH logBrush{};
            ASSERT_NE(brush, nullptr);
            GetObjectW(brush, sizeof logBrush, &logBrush);
            EXPECT_EQ(logBrush.lbColor, RGB(255, 255, 255));
        }

        const struct {
            const wchar_t* heading;
            int format;
            int width;
        } columns[] = {{L"", LVCFMT_LEFT, 30},  // asked right-aligned; a list's first column stays left
                       {L"Model Name", LVCFMT_LEFT, 110},
                       {L"Port", LVCFMT_LEFT, 140},
                       {L"Location", LVCFMT_LEFT, 90},
                       {L"Firmware Version", LVCFMT_LEFT, 227}};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            wchar_t heading[64] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
            column.pszText = heading;
            column.cchTextMax = 64;
            ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)));
            EXPECT_EQ(std::wstring(heading), columns[i].heading);
            EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, columns[i].format);
            EXPECT_EQ(column.cx, columns[i].width);
        }
        const auto extended = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        EXPECT_EQ(extended & (LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES),
                  static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES));
        EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL);

        HWND refresh = GetDlgItem(page.m_hWnd, CDlgDeviceList::kRefreshButtonId);
        ASSERT_NE(refresh, nullptr);
        RECT place{};
        GetWindowRect(refresh, &place);
        tp::InjectMouseMove(place.left - 40, place.bottom + 40);
        tp::ProcessPendingMessages();
        UpdateWindow(refresh);
        EXPECT_TRUE(ShowsBitmap(refresh, 193)) << "normal";
        EnableWindow(refresh, FALSE);
        UpdateWindow(refresh);
        EXPECT_TRUE(ShowsBitmap(refresh, 192)) << "disabled";
        EnableWindow(refresh, TRUE);
        tp::InjectMouseMove((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        tp::ProcessPendingMessages();
        UpdateWindow(refresh);
        EXPECT_TRUE(ShowsBitmap(refresh, 194)) << "hover";
        SendMessageW(refresh, BM_SETSTATE, TRUE, 0);
        UpdateWindow(refresh);
        EXPECT_TRUE(ShowsBitmap(refresh, 195)) << "pressed";
        SendMessageW(refresh, BM_SETSTATE, FALSE, 0);
        sheet.EndDialog(IDCANCEL);
    });
}

// The page holds a GDI+ start-up of its own for its banner, also while no
// other page lives.
TEST(DeviceListPageObject, HoldsGdiplusForItsBanner)
{
    CDlgDeviceList page;
    CBrisk2_Image banner(L"PNG", L"IDB_PNG_WELCOME_BG_LOGO");
    EXPECT_EQ(banner.GetLastStatus(), Gdiplus::Ok);
}

// The check and selection coupling, one notification after the other: a
// checked row takes the selection, a selected unchecked row is checked, an
// unchecked row gives the selection up, and selecting another row leaves
// the checks alone; Next is enabled while 1 to 10 rows are checked. The
// per-row state grows with the list (300 rows).
namespace {

// Counts the row states the list is asked for.
struct StateQueries {
    static inline WNDPROC previous = nullptr;
    static inline int count = 0;
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == LVM_GETITEMSTATE)
            ++count;
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
};

}  // namespace

// A step with the Down key costs the page as much with 300 rows as with 30:
// it keeps the count of checked rows (each step selects, and so checks, the
// next row) instead of asking every row again.
TEST_F(DeviceListPage, AStepDownAsksNoRowButTheOnesItChanges)
{
    std::vector<int> queries;
    for (int rows : {30, 300}) {
        CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
        CDlgDeviceList& page = sheet.deviceListPage;
        page.searchOnActivation = 0;
        RunOnPage(sheet, [&](HWND list) {
            page.ShownDevices.clear();
            for (int i = 0; i < rows; ++i)
                page.ShownDevices.emplace_back(L"", UsbRecord((L"USB" + std::to_wstring(100 + i)).c_str()));
            page.FillDeviceRows();
            ChangeRow(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            tp::ProcessPendingMessages();
            StateQueries::count = 0;
            StateQueries::previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StateQueries::Procedure)));
            for (int step = 0; step < 5; ++step) {
                tp::InjectKeyPress(VK_DOWN);
                tp::ProcessPendingMessages();
            }
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StateQueries::previous));
            queries.push_back(StateQueries::count);
            // Each row stepped on was selected and checked: six rows, Next on.
            EXPECT_TRUE(RowSelected(list, 5));
            int checked = 0;
            for (int row = 0; row < rows; ++row)
                checked += RowChecked(list, row) ? 1 : 0;
            EXPECT_EQ(checked, 6);
            EXPECT_TRUE(NextEnabled(sheet));
            sheet.EndDialog(IDCANCEL);
        });
    }
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[1], queries[0]);
}

TEST_F(DeviceListPage, ChecksAndSelectionGoTogether)
{
    enum Action { kCheck, kUncheck, kSelect };
    const struct {
        Action action;
        int row;
        std::vector<int> checked;
        int selected;  // -1: none
        bool next;
    } steps[] = {
        {kCheck, 0, {0}, 0, true},
        {kSelect, 1, {0, 1}, 1, true},
        {kSelect, 0, {0, 1}, 0, true},  // a checked row selected: nothing more
        {kUncheck, 0, {1}, -1, true},
        {kUncheck, 1, {}, -1, false},
        {kCheck, 299, {299}, 299, true},
        {kSelect, 298, {298, 299}, 298, true},
        {kCheck, 2, {2, 298, 299}, 2, true},
        {kCheck, 3, {2, 3, 298, 299}, 3, true},
        {kCheck, 4, {2, 3, 4, 298, 299}, 4, true},
        {kCheck, 5, {2, 3, 4, 5, 298, 299}, 5, true},
        {kCheck, 6, {2, 3, 4, 5, 6, 298, 299}, 6, true},
        {kCheck, 7, {2, 3, 4, 5, 6, 7, 298, 299}, 7, true},
        {kCheck, 8, {2, 3, 4, 5, 6, 7, 8, 298, 299}, 8, true},
        {kCheck, 9, {2, 3, 4, 5, 6, 7, 8, 9, 298, 299}, 9, true},
        {kCheck, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10, 298, 299}, 10, false},
        {kUncheck, 299, {2, 3, 4, 5, 6, 7, 8, 9, 10, 298}, 10, true},
    };
    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    RunOnPage(sheet, [&](HWND list) {
        page.ShownDevices.clear();
        for (int i = 0; i < 300; ++i)
            page.ShownDevices.emplace_back(L"", UsbRecord((L"USB" + std::to_wstring(100 + i)).c_str()));
        page.FillDeviceRows();
        ASSERT_EQ(Rows(list).size(), 300u);
        EXPECT_FALSE(NextEnabled(sheet));
        for (const auto& s : steps) {
            SCOPED_TRACE("row " + std::to_string(s.row) + " action " + std::to_string(s.action));
            const bool wasChecked = RowChecked(list, s.row);
            if (s.action == kSelect)
                SelectRow(list, s.row);
            else
                CheckRow(list, s.row, s.action == kCheck);
            std::vector<int> checked;
            int selected = -1, selectedCount = 0;
            for (int row = 0; row < 300; ++row) {
                if (RowChecked(list, row))
                    checked.push_back(row);
                if (RowSelected(list, row)) {
                    selected = row;
                    ++selectedCount;
                }
            }
            EXPECT_EQ(checked, s.checked);
            EXPECT_EQ(selected, s.selected);
            EXPECT_LE(selectedCount, 1) << "one selected row";
            // The page moves the selection mark to a row it selects.
            if (s.selected == s.row && !(s.action == kSelect && wasChecked))
                EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), s.selected);
            EXPECT_EQ(NextEnabled(sheet), s.next);
            EXPECT_TRUE(BackEnabled(sheet));
        }
        // The page-seen flags decide first: the welcome page's Next only,
        // the agreement page's Back and Next; but a change of the rows that
        // leaves none or more than ten checked gives Back only all the same.
        gWelcomePageSeen = 1;
        CheckRow(list, 11, true);
        EXPECT_FALSE(NextEnabled(sheet)) << "eleven checked";
        EXPECT_TRUE(BackEnabled(sheet));
        CheckRow(list, 11, false);
        EXPECT_TRUE(NextEnabled(sheet));
        EXPECT_FALSE(BackEnabled(sheet));
        gWelcomePageSeen = 0;
        gLicensePageSeen = 1;
        page.SetPageWizardButtons();
        EXPECT_TRUE(NextEnabled(sheet));
        EXPECT_TRUE(BackEnabled(sheet));
        gLicensePageSeen = 0;
        CheckRow(list, 11, true);
        page.SetPageWizardButtons();
        EXPECT_FALSE(NextEnabled(sheet)) << "eleven checked";
        sheet.EndDialog(IDCANCEL);
    });
}

// A search that finds nothing leaves Back only. The wait dialog opens on
// the first tick also when the search has ended before it, and the next
// tick ends it.
TEST_F(DeviceListPage, AnEmptyListLeavesBackOnly)
{
    tp::ModuleFault noScoutDlg("ScoutDlg.dll");
    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    RunOnPage(sheet, [&](HWND) {
        // Activated with a search while nothing else runs; the search ends
        // before the page's thread sees a tick.
        page.searchOnActivation = 1;
        page.OnSetActive();
        for (int i = 0; i < 3000 && SearchInProgress.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(SearchInProgress.load(), 0);
        EXPECT_EQ(page.WaitDialogsShown(), 0);
        WhenListed([&] { return page.searchOnActivation == 0 && !page.WaitDialogRuns(); },
                   [&] {
                       EXPECT_EQ(page.WaitDialogsShown(), 1);
                       EXPECT_TRUE(page.ListIsEmpty());
                       EXPECT_TRUE(BackEnabled(sheet));
                       EXPECT_FALSE(NextEnabled(sheet));
                       sheet.EndDialog(IDCANCEL);
                   });
    });
}

// Message 0x500 refreshes: rows whose printers are gone are removed, also
// several in a row (an unplugged USB printer and the two network printers
// listed after it, switched off), and the search that follows, behind the
// wait dialog, adds no row for a printer still listed.
TEST_F(DeviceListPage, RefreshDropsVanishedPrinters)
{
    const std::string first = StartListedHost("A");
    const std::string second = StartListedHost("B");
    ASSERT_FALSE(first.empty() || second.empty());
    Plug("USB0000001", kListedPrinter, {0x01}, kListedFirmware);
    Plug("USB0000002", kListedPrinter, {0x01}, kListedFirmware);

    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    RunOnPage(sheet, [&](HWND list) {
        page.ShownDevices = {{L"", UsbRecord(L"USB002")},
                             {L"", NetworkRecord(first)},
                             {L"", NetworkRecord(second)},
                             {L"", UsbRecord(L"USB001")}};
        page.FillDeviceRows();
        ASSERT_EQ(Rows(list).size(), 4u);
        CheckRow(list, 3, true);
        ASSERT_TRUE(bus->Unplug(nodes[1]));
        sims[0]->Stop();
        sims[1]->Stop();
        EXPECT_EQ(SendMessageW(page.m_hWnd, CDlgDeviceList::kRefreshMessage, 0, 0), 0);
        const std::vector<std::vector<std::wstring>> left = {
            {L"Halvern LX-4200 Series", L"USB001", L"", L"HLX4200_V1.00.01.10"}};
        EXPECT_EQ(Rows(list), left);
        EXPECT_TRUE(RowChecked(list, 0)) << "the remaining row keeps its check";
        EXPECT_EQ(SearchInProgress.load(), 1);
        EXPECT_FALSE(NextEnabled(sheet));
        EXPECT_FALSE(BackEnabled(sheet));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page.m_hWnd, CDlgDeviceList::kAddPrinterButtonId)));
        WhenListed([&] { return page.WaitDialogsShown() == 1 && !page.WaitDialogRuns() && !SearchInProgress.load(); },
                   [&, list] {
                       EXPECT_EQ(page.WaitDialogsShown(), 1);
                       const std::vector<std::vector<std::wstring>> after = {
                           {L"Halvern LX-4200 Series", L"USB001", L"", L"HLX4200_V1.00.01.10"}};
                       EXPECT_EQ(Rows(list), after);
                       EXPECT_TRUE(NextEnabled(sheet));
                       EXPECT_TRUE(BackEnabled(sheet));
                       EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page.m_hWnd, CDlgDeviceList::kAddPrinterButtonId)));
                       sheet.EndDialog(IDCANCEL);
                   });
    });
}

namespace {

// ScoutDlg's dialog: the top-level window that holds its device list 1111.
HWND FindSearchDialog()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            if (!GetDlgItem(window, 1111))
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int ListCount(HWND list)
{
    return list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

void SaveSnapshot(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::path(tp::WideToUtf8(std::wstring(GetModuleDirectory().GetString()))) / "ui-snapshots";
    std::filesystem::create_directories(folder);
    tp::SaveScreenPng(tp::Utf8ToWide((folder / (name + ".png")).string()));
}

}  // namespace

namespace {

// One step of a road through modal windows: run once its condition holds
// (or after about twenty seconds, when its expectations then fail).
struct RoadStep {
    std::function<bool()> ready;
    std::function<void()> act;
};

// The steps in order. The next step waits before a step acts, so a step
// that opens a modal window finds the next one waiting inside its loop.
void RunRoad(std::shared_ptr<std::vector<RoadStep>> road, size_t index = 0)
{
    if (index >= road->size())
        return;
    WhenListed((*road)[index].ready,
               [road, index] {
                   RunRoad(road, index + 1);
                   (*road)[index].act();
               },
               1000);
}

void Click(HWND window, int id)
{
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// A click on one of the search dialog's three mode tabs (0: Search Now, 1:
// by address, 2: by range), as the mouse makes it.
void ClickSearchTab(HWND dialog, int tab)
{
    POINT point{24 + 106 + 224 * tab, 24 + 70};
    ClientToScreen(dialog, &point);
    // The dialog takes a press on the tab the mouse hovers.
    tp::InjectMouseMove(point.x, point.y);
    tp::ProcessPendingMessages();
    tp::InjectClick(point.x, point.y);
    tp::ProcessPendingMessages();
}

// The search dialog once its first search (Search Now, as it opens) is over.
// The search dialog with a row, its search ended: the address tab enabled
// again and Search Now reading "Search" (it reads "Stop" while it runs).
bool SearchDialogIdle()
{
    HWND dialog = FindSearchDialog();
    return dialog && ListCount(GetDlgItem(dialog, 1111)) >= 1 && IsWindowEnabled(GetDlgItem(dialog, 1062)) &&
           IsWindowEnabled(GetDlgItem(dialog, 1014)) && WindowTextOf(GetDlgItem(dialog, 1014)) == L"Search";
}

// A message box owned by the window.
HWND OwnedBox(HWND owner)
{
    struct Search {
        HWND owner;
        HWND box;
    } search{owner, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (GetWindow(window, GW_OWNER) != s->owner || std::wstring(name) != L"#32770")
                return TRUE;
            s->box = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.box;
}

bool ScoutDlgLoaded()
{
    return GetModuleHandleW(L"ScoutDlg.dll") != nullptr;
}

}  // namespace

// "Add Printer" on the road a user takes, with a picture of each window in
// ui-snapshots: the page searches behind the wait dialog and lists one
// network printer; a second one is started. ScoutDlg's search dialog
// (skinned like the sheet) searches as it opens and offers only the new
// printer (the handler refuses the listed one); opened in a right-to-left
// language, it is laid out so; cancelled, it adds nothing.
// Opened again: an empty address search shows TesselApp's own box and none
// of the dialog's; Add closes the dialog without asking, and the next tick
// of timer 1011 shows the new row. Every time the dialog has closed,
// ScoutDlg is unloaded and the search flag is down.
TEST_F(DeviceListPage, AddPrinterFindsThePrinterTheSearchMissed)
{
    setenv("XDG_RUNTIME_DIR", folder.Native().c_str(), 1);
    const std::string listed = StartListedHost("A");
    ASSERT_FALSE(listed.empty());
    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    std::string added;
    int dialogsSeen = 0;
    auto road = std::make_shared<std::vector<RoadStep>>();
    HWND list = nullptr;
    const auto pageRow = [&](const std::string& address, const char* location) {
        return std::vector<std::wstring>{L"LX-4200 Series", tp::Utf8ToWide(address), tp::Utf8ToWide(location),
                                         tp::Utf8ToWide(kListedFirmware)};
    };
    const auto dialogClosed = [&] {
        EXPECT_EQ(FindSearchDialog(), nullptr);
        EXPECT_FALSE(ScoutDlgLoaded()) << "ScoutDlg unloaded";
        EXPECT_EQ(SearchInProgress.load(), 0);
        EXPECT_EQ(GetFocus(), list);
    };
    *road = {
        {[&] { return page.WaitDialogRuns() || page.searchOnActivation == 0; },
         [&] {
             if (page.WaitDialogRuns())
                 SaveSnapshot("add_printer_1_searching");
         }},
        {[&] { return page.searchOnActivation == 0 && !page.WaitDialogRuns() && page.LocationReadsPending() == 0; },
         [&] {
             EXPECT_EQ(Rows(list), std::vector<std::vector<std::wstring>>{pageRow(listed, "A")});
             EXPECT_FALSE(ScoutDlgLoaded()) << "the search unloads ScoutDlg";
             EXPECT_EQ(GetActiveWindow(), sheet.m_hWnd) << "active again after the wait dialog";
             EXPECT_TRUE(FrameDrawnActive(sheet.m_hWnd));
             added = StartListedHost("B");
             EXPECT_FALSE(added.empty());
             // The sheet in the screen's corner, so that it shows beside the
             // dialog, which opens in the screen's middle.
             SetWindowPos(sheet.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             tp::ProcessPendingMessages();
             UpdateWindow(sheet.m_hWnd);
             SaveSnapshot("add_printer_2_page");
             // The first dialog in a right-to-left language: the code reaches it.
             gAppSettings.languageCode = L"HB";
             Click(page.m_hWnd, CDlgDeviceList::kAddPrinterButtonId);
         }},
        {SearchDialogIdle,
         [&] {
             ++dialogsSeen;
             HWND dialog = FindSearchDialog();
             EXPECT_TRUE(ScoutDlgLoaded());
             EXPECT_NE(SKGetSkinManager()->FindSkinObject(dialog), nullptr) << "the dialog is skinned";
             EXPECT_NE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "laid out for \"HB\"";
             HWND found = GetDlgItem(dialog, 1111);
             EXPECT_EQ(ListCount(found), 1) << "the listed printer is not offered";
             EXPECT_EQ(RowText(found, 0, 3), tp::Utf8ToWide(added)) << "the new printer only";
             CheckRow(found, 0, true);
             Click(dialog, 1012);
         }},
        {[&] { return FindSearchDialog() == nullptr; },
         [&] {
             dialogClosed();
             EXPECT_EQ(Rows(list).size(), 1u) << "cancelled: nothing added";
             EXPECT_TRUE(page.AddedPrinters.empty());
             gAppSettings.languageCode = L"EN";
             Click(page.m_hWnd, CDlgDeviceList::kAddPrinterButtonId);
         }},
        {SearchDialogIdle,
         [&] {
             ++dialogsSeen;
             HWND dialog = FindSearchDialog();
             HWND found = GetDlgItem(dialog, 1111);
             EXPECT_EQ(ListCount(found), 1);
             EXPECT_EQ(RowText(found, 0, 3), tp::Utf8ToWide(added));
             tp::FlushPresenter();
             SaveSnapshot("add_printer_3_search_now");
             EXPECT_TRUE(WindowLooksLike(nullptr, "add_printer_search", 0, 0));
             ClickSearchTab(dialog, 1);
         }},
        {[] { return IsWindowVisible(GetDlgItem(FindSearchDialog(), 1011)) != FALSE; },
         [&] {
             HWND dialog = FindSearchDialog();
             HWND found = GetDlgItem(dialog, 1111);
             EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1011))) << "the address panel";
             // An empty address: TesselApp's own box (shown, pictured and
             // answered), none of the dialog's.
             tp::SetMessageBoxResponder({});
             tp::ClearMessageBoxes();
             WhenListed([dialog] { return OwnedBox(dialog) != nullptr; },
                        [dialog] {
                            HWND box = OwnedBox(dialog);
                            EXPECT_NE(box, nullptr) << "a box owned by the dialog";
                            tp::FlushPresenter();
                            SaveSnapshot("add_printer_4_empty_address");
                            // Whatever box runs is answered, so that the road goes on.
                            if (!box && GetActiveWindow() != dialog)
                                box = GetActiveWindow();
                            if (box)
                                SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        },
                        250);
             Click(dialog, 1011);
             tp::SetMessageBoxResponder([](const tp::MessageBoxRecord&) { return IDOK; });
             const auto boxes = tp::MessageBoxes();
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].caption, L"Halvern Printer Firmware Update");
             EXPECT_EQ(boxes[0].text, L"Please enter a valid ip address.");
             EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
             EXPECT_EQ(boxes[0].owner, dialog);
             // The found printer checked, then Add: no question.
             tp::ClearMessageBoxes();
             ClickSearchTab(dialog, 0);
             RECT row{LVIR_BOUNDS, 0, 0, 0};
             SendMessageW(found, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
             POINT box{row.left + 14, (row.top + row.bottom) / 2};
             ClientToScreen(found, &box);
             tp::InjectClick(box.x, box.y);
         }},
        {[] { return IsWindowEnabled(GetDlgItem(FindSearchDialog(), 1007)) != FALSE; },
         [&] {
             // The checked row has enabled Add.
             HWND dialog = FindSearchDialog();
             EXPECT_NE(RowState(GetDlgItem(dialog, 1111), 0) & LVIS_STATEIMAGEMASK, 0u);
             RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
             tp::FlushPresenter();
             SaveSnapshot("add_printer_5_checked");
             Click(dialog, 1007);
             EXPECT_TRUE(tp::MessageBoxes().empty()) << "Add asks nothing";
         }},
        {[&] { return FindSearchDialog() == nullptr && Rows(list).size() == 2 && page.LocationReadsPending() == 0; },
         [&] {
             dialogClosed();
             EXPECT_EQ(Rows(list), (std::vector<std::vector<std::wstring>>{pageRow(listed, "A"), pageRow(added, "B")}));
             EXPECT_EQ(page.AddedPrinters.size(), 1u);
             tp::FlushPresenter();
             SaveSnapshot("add_printer_6_added");
             sheet.EndDialog(IDCANCEL);
         }},
    };
    RunOnPage(sheet, [&](HWND pageList) {
        list = pageList;
        RunRoad(road);
    });
    EXPECT_EQ(dialogsSeen, 2);
    EXPECT_EQ(SearchInProgress.load(), 0);
    EXPECT_FALSE(ScoutDlgLoaded());
    unsetenv("XDG_RUNTIME_DIR");
}

// Without ScoutDlg (or without its dialog export) "Add Printer" does
// nothing: no window, no box, the rows and the search flag as they were.
TEST_F(DeviceListPage, AddPrinterWithoutScoutDlgDoesNothing)
{
    const struct {
        const char* library;
        const char* missingExport;
    } cases[] = {{"ScoutDlg.dll", ""}, {"", "GetDeviceList_LCode"}, {"", "FreeDeviceList"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.library) + c.missingExport);
        tp::ModuleFault missing(c.library, c.missingExport);
        CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
        CDlgDeviceList& page = sheet.deviceListPage;
        page.searchOnActivation = 0;
        RunOnPage(sheet, [&](HWND list) {
            page.ShownDevices = {{L"", UsbRecord(L"USB001")}};
            page.FillDeviceRows();
            tp::ClearMessageBoxes();
            // A dialog that ran after all is closed again (no hang).
            auto clicking = std::make_shared<bool>(true);
            tp::RunWhenIdle([clicking] {
                if (!*clicking)
                    return;
                ADD_FAILURE() << "a dialog ran";
                if (HWND dialog = FindSearchDialog())
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
            });
            SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgDeviceList::kAddPrinterButtonId, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(page.m_hWnd, CDlgDeviceList::kAddPrinterButtonId)));
            *clicking = false;
            EXPECT_TRUE(tp::MessageBoxes().empty());
            EXPECT_EQ(Rows(list).size(), 1u);
            EXPECT_EQ(SearchInProgress.load(), 0);
            EXPECT_EQ(GetFocus(), list);
            sheet.EndDialog(IDCANCEL);
        });
    }
}

// In a right-to-left language the page and its list, refresh and "Add
// Printer" buttons, heading and title are mirrored; the hints are not.
TEST_F(DeviceListPage, RightToLeftMirrorsThePage)
{
    gAppSettings.rightToLeft = true;
    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    RunOnPage(sheet, [&](HWND) {
        auto mirrored = [](HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; };
        EXPECT_TRUE(mirrored(page.m_hWnd));
        for (int id : {CDlgDeviceList::kListId, CDlgDeviceList::kRefreshButtonId, CDlgDeviceList::kAddPrinterButtonId,
                       1107, 1106})
            EXPECT_TRUE(mirrored(GetDlgItem(page.m_hWnd, id))) << id;
        for (int id : {1142, 1143})
            EXPECT_FALSE(mirrored(GetDlgItem(page.m_hWnd, id))) << id;
        sheet.EndDialog(IDCANCEL);
    });
}
