// TesselApp's wizard sheet and its first pages run from the test's thread
// (driven through idle steps and injected input), the start sequence
// included, with the program's own resources and the shipped English texts.
// The program's folder is this test's own: the test puts TesselApp.ini, the
// language file and, for the skinned runs, the default skin there. Pictures
// are compared with tests/goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/program/ModuleDirectory.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/wizard/CDlgError.h"
#include "app/wizard/CDlgLicense.h"
#include "app/wizard/CDlgMinVer.h"
#include "app/wizard/CDlgNetworkPrinterAuthentication.h"
#include "app/wizard/CDlgWait.h"
#include "app/wizard/CZELClientMainApp.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardResult.h"
#include "app/wizard/WizardUi.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "support/ProgramFolderTurn.h"
#include "support/SheetProgramFolder.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/clock.h"
#include "tessel/gdi.h"
#include "tessel/modulefault.h"
#include "tessel/registry.h"
#include "tessel/shell.h"
#include "tessel/ui.h"
#include "testing/dialog_driver.h"
#include "testing/golden.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/text_fit.h"
#include "testing/x11_screen.h"
#include "win/listview.h"
#include "win/mutex.h"
#include "win/path.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;
namespace fs = std::filesystem;

const std::wstring kSheetPackage = tp::Utf8ToWide(TESSEL_APP_PACKAGE_SOURCE);

const char kSheetIni[] =
    "[TesselApp]\nAllowSameVersionFlag=0\nModelID=ABC\nModelCode=ABC\nFW_VERSION=V1.00.01\nUtil_Version=1.0.0.1\n";

// What a person sees of a wizard button: shown, and whether it can be pressed.
struct ButtonLook {
    bool visible;
    bool enabled;
    bool operator==(const ButtonLook&) const = default;
};

ButtonLook LookOf(HWND sheet, int id)
{
    HWND button = GetDlgItem(sheet, id);
    return ButtonLook{IsWindowVisible(button) != FALSE, IsWindowEnabled(button) != FALSE};
}

// The shipped English texts, the test's TesselApp.ini, the test font for
// every face, a headless screen and a virtual clock; message boxes recorded
// and answered OK.
class WizardSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        turn_ = std::make_unique<ProgramFolderTurn>(SheetProgramFolder() / ".wizard-sheet-tests.lock");
        wizard_.UseScreen();
        tp::SetRegistryDatabase((registry_.Native() + "/registry.db").c_str());
        const char* data = getenv("XDG_DATA_HOME");
        savedDataHome_ = data ? data : "";
        setenv("XDG_DATA_HOME", (registry_.Native() + "/data").c_str(), 1);
        PrepareProgramFolder(true, kSheetIni);
        wizard_.UseTextsBesideProgram();
        wizard_.UseClock(clock);
        wizard_.AnswerMessageBoxesOk();
        wizard_.RecordShellOpens();
    }
    void TearDown() override
    {
        wizard_.Leave();
        ClearProgramFolder();
        tp::SetRegistryDatabase(nullptr);
        savedDataHome_.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
        turn_.reset();
    }

    std::unique_ptr<ProgramFolderTurn> turn_;
    tp::VirtualClock clock;
    WizardTestEnvironment wizard_;
    TempFolder registry_;  // the registry and the data folder
    std::string savedDataHome_;
};

}  // namespace

// UI mode: the start sequence builds the sheet, makes it the main window and
// runs it on the welcome page; the font check finds no "Segoe UI.ttf" in the
// system folder and no installer beside the program, so nothing is started.
// Cancel and OK in the question end the wizard, and the program with 1.
// (The first run of the start sequence in this process: it keeps its
// single-instance mutex, as the program does.)
TEST_F(WizardSheet, UiModeRunsTheWizardAndEndsWithOne)
{
    CZELClientMainApp app;
    std::wstring commandLine;
    app.m_lpCmdLine = commandLine.data();
    HWND shown = nullptr;
    int page = -1;
    QueueSteps({
        [&] {
            CWnd* main = AfxGetMainWnd();
            ASSERT_NE(main, nullptr);
            shown = main->m_hWnd;
            page = static_cast<CPropertySheet*>(main)->GetActiveIndex();
            ClickItem(shown, IDCANCEL);
        },
        [&] { ClickItem(GetActiveWindow(), kIdcMessageOk); },
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 1);
    // The main window's end asked the (never entered) message loop to quit.
    MSG msg{};
    bool quit = false;
    while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(page, kWelcomePage);
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(tp::ShellOpenLaunches().empty()) << "no font installer";
    EXPECT_FALSE(CheckDialogFont());
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(system, MAX_PATH), 0u);
    EXPECT_FALSE(fs::exists(fs::path(tp::NativePathUtf8(system)) / "Fonts" / "Segoe UI.ttf"));
}

// A second instance (the mutex is held) shows the table's message with a
// stop icon and no owner, read right to left for Arabic and Hebrew; nothing else runs
// and the exit code is 1.
TEST_F(WizardSheet, ASecondInstanceShowsTheMessageBox)
{
    HANDLE first = CreateMutexW(nullptr, TRUE, L"TESSELAPP");
    ASSERT_NE(first, nullptr);
    const struct {
        const char* locale;
        const wchar_t* message;
        const wchar_t* caption;
        UINT type;
    } cases[] = {
        {"de_DE.UTF-8",
         L"Das Programm für Firmware-Update für Drucker von Halvern wird bereits auf dem System ausgeführt.",
         L"Upgrade-Dienstprogramm für Firmware für Drucker von Halvern", 0x10},
        {"ar_EG.UTF-8", L"تحديث البرنامج الثابت لطابعة Halvern قيد التشغيل في النظام.",
         L"أداة ترقية البرنامج الثابت في طابعة Halvern", 0x100010},
        {"he_IL.UTF-8", L"עדכון קושחת מדפסת של Halvern פועל כבר במערכת.כבר פועלת במערכת",
         L"תכנית שירות לשדרוג קושחת מדפסת Halvern", 0x100010},
    };
    const char* previous = getenv("LANG");
    const std::string saved = previous ? previous : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LANG", c.locale, 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        tp::ClearMessageBoxes();
        CZELClientMainApp app;
        std::wstring commandLine = L"usb001 /noui";
        app.m_lpCmdLine = commandLine.data();
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.ExitInstance(), 1);
        const auto boxes = tp::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].type, c.type);
        EXPECT_FALSE(gAppSettings.noUi) << "the command line is not read";
    }
    saved.empty() ? unsetenv("LANG") : setenv("LANG", saved.c_str(), 1);
    CloseHandle(first);
}

namespace {

// Rows for list 1046 of the device-list page: checked and selected ones,
// one only selected and one only checked; each row's port text in column 2
// (lower case: the records' ports are upper case).
void PutRows(CDlgDeviceList& page, HWND list, int chosen, bool extras)
{
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LVS_SINGLESEL);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    if (SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0) == 0) {
        for (int column = 0; column < 3; ++column) {
            LVCOLUMNW record{};
            record.mask = LVCF_WIDTH;
            record.cx = 60;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&record));
        }
    }
    const int rows = chosen + (extras ? 2 : 0);
    for (int row = 0; row < rows; ++row) {
        std::wstring port = L"usb" + std::to_wstring(100 + row);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW text{};
        text.iSubItem = 2;
        text.pszText = port.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text));
        const bool checked = row < chosen || row == chosen + 1;
        const bool selected = row < chosen || row == chosen;
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
        state.state = (selected ? LVIS_SELECTED : 0) | INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
        // Set as the page sets them, not coupled as a user's change.
        page.SetRowStateQuietly(row, state.state, state.stateMask);
    }
}

void ShowUsbRecords(CDlgDeviceList& page, int count)
{
    page.ShownDevices.clear();
    for (int i = 0; i < count; ++i) {
        AppDeviceInfoRecord record;
        record.portName = (L"USB" + std::to_wstring(100 + i)).c_str();
        record.connectionKind = 1;
        page.ShownDevices.emplace_back(record.portName, record);
    }
}

}  // namespace

// The sheet's buttons on each page; Esc does nothing; Next on the device
// list takes the rows both selected and checked (1 to 10 go on to the update
// page, none or 11 stay with the list focused); on the update page
// everything is disabled and Alt+F4 shows the "can not be closed" box while
// the sheet stays.
TEST_F(WizardSheet, ButtonsAndNextFollowThePages)
{
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    // The rows are the test's own: the page does not search.
    sheet.deviceListPage.searchOnActivation = 0;
    HWND window = nullptr;
    const ButtonLook shownOff{true, false}, on{true, true};
    QueueSteps({
        [&] {
            window = sheet.m_hWnd;
            EXPECT_EQ(sheet.GetActiveIndex(), kWelcomePage);
            EXPECT_EQ(WindowText(window), L"Halvern Printer Firmware Update");
            EXPECT_FALSE(LookOf(window, ID_WIZBACK).visible);
            EXPECT_EQ(LookOf(window, ID_WIZNEXT), on);
            EXPECT_EQ(ItemText(window, ID_WIZNEXT), L"Next >");
            EXPECT_EQ(ItemText(window, ID_WIZBACK), L"< Back");
            EXPECT_EQ(ItemText(window, IDCANCEL), L"Cancel");
            EXPECT_EQ(gWelcomePageSeen, 1);
            SetFocus(GetDlgItem(window, ID_WIZNEXT));
            tp::InjectKeyPress(VK_ESCAPE);
        },
        [&] {
            EXPECT_TRUE(IsWindowVisible(window)) << "Esc does nothing";
            EXPECT_EQ(sheet.GetActiveIndex(), kWelcomePage);
            ClickItem(window, ID_WIZNEXT);
        },
        [&] {
            EXPECT_EQ(sheet.GetActiveIndex(), kAgreementPage);
            EXPECT_EQ(LookOf(window, ID_WIZBACK), on);
            EXPECT_EQ(LookOf(window, ID_WIZNEXT), on);
            EXPECT_EQ(gLicensePageSeen, 1);
            ClickItem(window, ID_WIZBACK);
        },
        [&] {
            EXPECT_EQ(sheet.GetActiveIndex(), kWelcomePage) << "Back";
            EXPECT_FALSE(LookOf(window, ID_WIZBACK).visible);
            EXPECT_EQ(LookOf(window, ID_WIZNEXT), on);
            ClickItem(window, ID_WIZNEXT);
        },
        [&] {
            EXPECT_EQ(sheet.GetActiveIndex(), kAgreementPage);
            ClickItem(window, ID_WIZNEXT);
        },
        [&] {
            ASSERT_EQ(sheet.GetActiveIndex(), kDeviceListPage);
            EXPECT_EQ(LookOf(window, ID_WIZBACK), on);
            EXPECT_EQ(LookOf(window, ID_WIZNEXT), shownOff) << "no row checked";
            HWND list = GetDlgItem(sheet.deviceListPage.m_hWnd, CDlgDeviceList::kListId);
            ASSERT_NE(list, nullptr);
            const struct {
                int chosen;
                bool extras;
                int page;
                size_t entries;
            } cases[] = {
                // Next takes every checked row, selected or not (the extras'
                // only checked one too), when there are 1 to 10 of them.
                {0, true, kUpdatePage, 1},      {1, true, kUpdatePage, 2},      {9, true, kUpdatePage, 10},
                {10, true, kDeviceListPage, 0}, {11, true, kDeviceListPage, 0}, {0, false, kDeviceListPage, 0},
                {10, false, kUpdatePage, 10},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(std::to_string(c.chosen) + (c.extras ? " with extras" : " alone"));
                ShowUsbRecords(sheet.deviceListPage, c.chosen + 2);
                PutRows(sheet.deviceListPage, list, c.chosen, c.extras);
                SendMessageW(window, WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, ID_WIZNEXT)));
                EXPECT_EQ(sheet.GetActiveIndex(), c.page);
                EXPECT_EQ(sheet.selection.size(), c.entries);
                for (const auto& [key, record] : sheet.selection) {
                    EXPECT_EQ(record->portName.CompareNoCase(key), 0) << "the row's record";
                    // The sheet's own copy: no search of the page rebuilds it.
                    for (const auto& [shownKey, shown] : sheet.deviceListPage.ShownDevices)
                        EXPECT_NE(record, &shown) << "a record of the page's list";
                }
                if (c.page == kDeviceListPage)
                    EXPECT_EQ(GetFocus(), list) << "the list gets the focus";
                else
                    sheet.SetActivePage(kDeviceListPage);
            }
            sheet.SetActivePage(kUpdatePage);
        },
        [&] {
            EXPECT_EQ(sheet.GetActiveIndex(), kUpdatePage);
            EXPECT_EQ(LookOf(window, ID_WIZNEXT), shownOff);
            EXPECT_FALSE(LookOf(window, ID_WIZBACK).enabled);
            EXPECT_FALSE(LookOf(window, ID_WIZFINISH).enabled);
            EXPECT_EQ(LookOf(window, IDCANCEL), shownOff) << "the update page disables Cancel";
            tp::ClearMessageBoxes();
            tp::InjectKey(VK_MENU, true);
            tp::InjectKeyPress(VK_F4);
            tp::InjectKey(VK_MENU, false);
        },
        [&] {
            EXPECT_TRUE(IsWindowVisible(window)) << "the sheet stays";
            const auto boxes = tp::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text,
                      L"Halvern Printer Firmware Update can not be closed while Firmware Update is in progress.");
            EXPECT_EQ(boxes[0].caption, L"Halvern Printer Firmware Update");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
            EXPECT_EQ(boxes[0].owner, window);
            tp::ClearMessageBoxes();
            tp::InjectKey(VK_MENU, true);
            tp::InjectKeyPress('X');
            tp::InjectKey(VK_MENU, false);
        },
        [&] {
            EXPECT_TRUE(tp::MessageBoxes().empty()) << "other Alt combinations do nothing";
            EXPECT_TRUE(IsWindowVisible(window));
            sheet.EndDialog(IDCANCEL);
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// Cancel on the welcome page asks with the message dialog's code 0: its
// No keeps the wizard; Alt+F4 asks the same, and Yes ends it with IDCANCEL.
TEST_F(WizardSheet, CancelAsksFirst)
{
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    HWND window = nullptr;
    QueueSteps({
        [&] {
            window = sheet.m_hWnd;
            ClickItem(window, IDCANCEL);
        },
        [&] {
            HWND question = GetActiveWindow();
            ASSERT_NE(question, window);
            EXPECT_EQ(ItemText(question, kIdcMessageText), L"\n\nDo you want to cancel the firmware update?");
            ClickItem(question, kIdcMessageCancel);
        },
        [&] {
            EXPECT_TRUE(IsWindowVisible(window)) << "No keeps the wizard";
            EXPECT_TRUE(sheet.IsClosing()) << "the closing flag stays set";
            // Alt+F4 away from the update page asks the same.
            tp::InjectKey(VK_MENU, true);
            tp::InjectKeyPress(VK_F4);
            tp::InjectKey(VK_MENU, false);
        },
        [&] {
            HWND question = GetActiveWindow();
            ASSERT_NE(question, window);
            EXPECT_EQ(ItemText(question, kIdcMessageText), L"\n\nDo you want to cancel the firmware update?");
            ClickItem(question, kIdcMessageOk);
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

namespace {

// Runs the sheet on the page and hands its windows to check, then ends it.
void OnPage(CZELPropertySheet& sheet, int page, const std::function<void(HWND sheetWindow, HWND pageWindow)>& check)
{
    sheet.SetWizardMode();
    QueueSteps({
        [&sheet, page] { sheet.SetActivePage(page); },
        [&sheet, check] {
            check(sheet.m_hWnd, sheet.GetActivePage()->m_hWnd);
            sheet.EndDialog(IDCANCEL);
        },
    });
    sheet.DoModal();
}

bool IsMirrored(HWND window)
{
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

}  // namespace

// The welcome page's lines from the language file and TesselApp.ini; the
// firmware block hidden with AllowSameVersionFlag 1; a key missing from the
// language file leaves its control empty.
TEST_F(WizardSheet, WelcomeLines)
{
    const struct {
        bool sameVersion;
        bool dropWelcome;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sameVersion ? "same version" : "") + (c.dropWelcome ? "no FWAPP_WELCOME" : ""));
        gAppSettings.allowSameVersionFlag = c.sameVersion;
        if (c.dropWelcome) {
            std::ifstream in(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp_STR_EN.DAT", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t at = text.find("FWAPP_WELCOME=");
            text.erase(at, text.find('\n', at) + 1 - at);
            WriteBesideProgram("TesselApp_STR_EN.DAT", text);
        }
        CZELPropertySheet sheet;
        OnPage(sheet, kWelcomePage, [&](HWND, HWND page) {
            EXPECT_EQ(ItemText(page, 1104), L"Halvern Printer Firmware Update");
            EXPECT_EQ(ItemText(page, 1101), c.dropWelcome ? L"" : L"Welcome to Halvern Printer Firmware Update");
            EXPECT_EQ(ItemText(page, 1128), L": ABC");
            EXPECT_EQ(ItemText(page, 1130), L": ABC_V1.00.01");
            EXPECT_EQ(ItemText(page, 1103), L"Firmware Update Information");
            EXPECT_EQ(ItemText(page, 1139), L"Click Next to continue, or Cancel to exit the update.");
            for (int id : {1103, 1127, 1128, 1129, 1130, 1138})
                EXPECT_EQ(IsWindowVisible(GetDlgItem(page, id)) != FALSE, !c.sameVersion) << id;
            for (int id : {1101, 1104, 1139})
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
        });
    }
}

// TesselApp.ini's model texts reach the welcome page's markup: hostile
// markup there (counts and sizes at the edges of int, wide borders) shows
// as text and paints, without a sanitizer report and in bounded time.
TEST_F(WizardSheet, HostileModelTextsOnTheWelcomePage)
{
    const std::string model = "<br=999999999>x<t=999999999>y<hr size=0x00ff00 width=99999999%>"
                              "<table border=5000 cellpadding=999999999><tr><td colspan=999999999>a</td></tr></table>";
    const std::string code = "<font size=999999999em>c</font><hr width=999999999in>";
    PrepareProgramFolder(true, "[TesselApp]\nAllowSameVersionFlag=0\nModelID=" + model + "\nModelCode=" + code +
                                   "\nFW_VERSION=V1.00.01\nUtil_Version=1.0.0.1\n");
    CZELPropertySheet sheet;
    OnPage(sheet, kWelcomePage, [&](HWND, HWND page) {
        EXPECT_EQ(ItemText(page, 1128), L": " + tp::Utf8ToWide(model));
        EXPECT_EQ(ItemText(page, 1130), L": " + tp::Utf8ToWide(code) + L"_V1.00.01");
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 1128)));
    });
}

// The agreement's notice: the agreement text, then the warning inside the
// red font tag; its pixels are red on the grey panel.
TEST_F(WizardSheet, AgreementWarningIsRed)
{
    EXPECT_EQ(CDlgLicense::NoticeText(),
              L"The firmware of the printers you select will be replaced with the version that this program "
              L"carries. Make sure that the printers are turned on and connected, and that they are not "
              L"printing.\r\n\n<font color=0x0000FF>Do not turn off "
              L"the printer or the computer until the update is complete.</font>\r\n");
    CZELPropertySheet sheet;
    OnPage(sheet, kAgreementPage, [&](HWND, HWND page) {
        EXPECT_EQ(ItemText(page, 1105), L"Firmware Update Notice");
        EXPECT_EQ(ItemText(page, 1141), L"Click Next to continue, or Cancel to exit the update.");
        HBITMAP shot = tp::SnapshotWindow(GetDlgItem(page, 1113), false);
        ASSERT_NE(shot, nullptr);
        BITMAP info{};
        GetObjectW(shot, sizeof info, &info);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, shot);
        int red = 0, panel = 0;
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) {
                const COLORREF pixel = GetPixel(dc, x, y);
                red += pixel == RGB(255, 0, 0);
                panel += pixel == RGB(0xF7, 0xF7, 0xF7);
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(shot);
        EXPECT_GT(red, 100) << "the warning's pixels";
        EXPECT_GT(panel, info.bmWidth * info.bmHeight / 2) << "the grey panel";
    });
}

// Right to left: the sheet, its buttons and the pages mirrored, Cancel at
// the left; the welcome page's model and firmware lines at their places.
TEST_F(WizardSheet, RightToLeftMirrorsSheetAndPages)
{
    gAppSettings.rightToLeft = true;
    CZELPropertySheet sheet;
    OnPage(sheet, kAgreementPage, [&](HWND window, HWND page) {
        EXPECT_TRUE(IsMirrored(window));
        for (int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL})
            EXPECT_TRUE(IsMirrored(GetDlgItem(window, id))) << id;
        RECT cancel{}, next{};
        GetWindowRect(GetDlgItem(window, IDCANCEL), &cancel);
        GetWindowRect(GetDlgItem(window, ID_WIZNEXT), &next);
        EXPECT_LT(cancel.right, next.left) << "Cancel at the left";
        EXPECT_TRUE(IsMirrored(page));
        HWND welcome = sheet.welcomePage.m_hWnd;
        EXPECT_TRUE(IsMirrored(welcome));
        RECT model{}, frame{};
        GetWindowRect(GetDlgItem(welcome, 1127), &model);
        EXPECT_EQ(model.right - model.left, 100);
        EXPECT_EQ(model.bottom - model.top, 20);
        GetClientRect(welcome, &frame);
        POINT origin{0, 0};
        ClientToScreen(welcome, &origin);
        EXPECT_EQ(model.top - origin.y, 255);
    });
}

namespace {

// The page as it shows, in its client area from the left on the screen
// (0x00RRGGBB, rows from the top).
struct PagePixels {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

PagePixels ShownPage(HWND page)
{
    PagePixels shown;
    HBITMAP shot = tp::SnapshotWindow(page, false);
    if (!shot)
        return shown;
    BITMAP info{};
    GetObjectW(shot, sizeof info, &info);
    shown.width = info.bmWidth;
    shown.height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            shown.pixels.push_back((uint32_t(GetRValue(pixel)) << 16) | (uint32_t(GetGValue(pixel)) << 8) |
                                   GetBValue(pixel));
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    return shown;
}

// A control's rectangle in its page's client area as it shows on the screen.
RECT ShownRect(HWND page, int id)
{
    RECT rect{}, client{};
    GetWindowRect(GetDlgItem(page, id), &rect);
    GetWindowRect(page, &client);
    OffsetRect(&rect, -client.left, -client.top);
    return rect;
}

}  // namespace

// The welcome page's monogram and printer picture stand at their markers
// 1121 and 1120 in both directions: mirrored, the page shows them at the
// markers' places on the other side, as the mirror image of the
// left-to-right page, clear of the model and firmware lines, which that
// page moves to its reading side, and of the closing line.
TEST_F(WizardSheet, WelcomePicturesSitAtTheirMarkersInBothDirections)
{
    PagePixels shown[2];
    RECT markers[2][2]{};
    for (const bool rightToLeft : {false, true}) {
        gAppSettings.rightToLeft = rightToLeft;
        CZELPropertySheet sheet;
        OnPage(sheet, kWelcomePage, [&](HWND, HWND page) {
            RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            shown[rightToLeft] = ShownPage(page);
            markers[rightToLeft][0] = ShownRect(page, 1121);
            markers[rightToLeft][1] = ShownRect(page, 1120);
            if (!rightToLeft)
                return;
            for (int id : {1127, 1128, 1129, 1130, 1139}) {
                for (const RECT& marker : markers[1]) {
                    const RECT text = ShownRect(page, id);
                    RECT common{};
                    EXPECT_FALSE(IntersectRect(&common, &text, &marker)) << id;
                }
            }
        });
    }
    ASSERT_EQ(shown[0].width, shown[1].width);
    ASSERT_EQ(shown[0].height, shown[1].height);
    const int width = shown[0].width;
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m ? "picture at 1120" : "monogram at 1121");
        const RECT& ltr = markers[0][m];
        EXPECT_EQ(markers[1][m].left, width - ltr.right);
        int coloured = 0, differing = 0;
        for (int y = ltr.top; y < ltr.bottom; ++y)
            for (int x = ltr.left; x < ltr.right; ++x) {
                const uint32_t left = shown[0].at(x, y);
                coloured += left != 0xFFFFFF;
                differing += left != shown[1].at(width - 1 - x, y);
            }
        EXPECT_GT(coloured, (ltr.right - ltr.left) * (ltr.bottom - ltr.top) / 4) << "the picture is there";
        EXPECT_EQ(differing, 0);
    }
}

// The sheet's banner meets the page's, in both directions and on each
// page: beside the page (the margin at its leading and trailing side) every
// row of the banner shows as in the page's own first and last column, the
// rule included, and above the page it reaches the sheet's far edge.
TEST_F(WizardSheet, TheBannersMeet)
{
    for (const bool rightToLeft : {false, true}) {
        gAppSettings.rightToLeft = rightToLeft;
        for (const int pageIndex : {kWelcomePage, kAgreementPage}) {
            SCOPED_TRACE(std::string(rightToLeft ? "right to left, page " : "left to right, page ") +
                         std::to_string(pageIndex));
            CZELPropertySheet sheet;
            OnPage(sheet, pageIndex, [&](HWND window, HWND page) {
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                const PagePixels shown = ShownPage(window);
                ASSERT_GT(shown.width, 0);
                RECT sheetRect{}, pageRect{}, client{};
                GetWindowRect(window, &sheetRect);
                GetWindowRect(page, &pageRect);
                GetClientRect(window, &client);
                // The frame's sides are alike: the client area's place on the
                // screen in both directions.
                const int clientLeft = sheetRect.left + (sheetRect.right - sheetRect.left - client.right) / 2;
                POINT corner{0, 0};
                ClientToScreen(window, &corner);
                const int pageLeft = pageRect.left - clientLeft, pageRight = pageRect.right - clientLeft;
                const int pageTop = pageRect.top - corner.y;
                ASSERT_GT(pageLeft, 0);
                ASSERT_LT(pageRight, shown.width);
                int rule = 0;
                for (int y = pageTop; y < pageTop + 49; ++y) {
                    EXPECT_EQ(shown.at(pageLeft - 1, y), shown.at(pageLeft, y)) << "leading margin, row " << y;
                    EXPECT_EQ(shown.at(pageRight, y), shown.at(pageRight - 1, y)) << "trailing margin, row " << y;
                    rule += shown.at(pageLeft - 1, y) == 0x2F6FB3;
                }
                EXPECT_GT(rule, 0) << "the rule beside the page";
                for (int y = 0; y < pageTop; ++y)
                    EXPECT_EQ(shown.at(shown.width - 1, y), shown.at(0, y)) << "above the page, row " << y;
            });
        }
    }
}

namespace {

// The box around the warning icons' yellow in the page's client area as it
// shows (x from the left on the screen); empty when there is none.
RECT WarningYellowBox(HWND page)
{
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    HBITMAP shot = tp::SnapshotWindow(page, false);
    if (!shot)
        return RECT{};
    BITMAP info{};
    GetObjectW(shot, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            if (GetRValue(pixel) > 220 && GetGValue(pixel) > 160 && GetGValue(pixel) < 215 && GetBValue(pixel) < 90) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    return box.left == INT_MAX ? RECT{} : box;
}

}  // namespace

// The warning icons sit at their markers, whole, in both directions: the
// agreement's small one at 1131 and the result page's large one (code 12)
// at 1124; mirrored, at the marker's place on the other side.
TEST_F(WizardSheet, WarningIconsSitAtTheirMarkers)
{
    for (const bool rightToLeft : {false, true}) {
        gAppSettings.rightToLeft = rightToLeft;
        const struct {
            const char* what;
            bool result;
            int marker;
            LONG size;
        } cases[] = {{"agreement", false, 1131, 32}, {"result page", true, 1124, 64}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (rightToLeft ? ", right to left" : ""));
            SetWizardResultCode(12);
            CZELPropertySheet sheet;
            if (c.result)
                sheet.AddPage(&sheet.resultPage);
            sheet.SetWizardMode();
            QueueSteps({
                [&] {
                    // After the sheet's start, which records 6 for a missing engine.
                    SetWizardResultCode(12);
                    if (c.result)
                        sheet.SetActivePage(&sheet.resultPage);
                    else
                        sheet.SetActivePage(kAgreementPage);
                },
                [&] {
                    HWND page = sheet.GetActivePage()->m_hWnd;
                    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                    const RECT box = WarningYellowBox(page);
                    RECT marker{}, client{};
                    GetWindowRect(GetDlgItem(page, c.marker), &marker);
                    GetWindowRect(page, &client);
                    OffsetRect(&marker, -client.left, -client.top);
                    EXPECT_GT(box.right - box.left, c.size / 2) << "the icon shows";
                    EXPECT_LE(box.right - box.left, c.size);
                    EXPECT_GE(box.left, 0);
                    // Its leading side at the marker's leading side.
                    if (rightToLeft)
                        EXPECT_NEAR(box.right, marker.right, c.size / 4);
                    else
                        EXPECT_NEAR(box.left, marker.left, c.size / 4);
                    EXPECT_NEAR(box.top, marker.top, c.size / 4);
                    sheet.EndDialog(IDCANCEL);
                },
            });
            sheet.DoModal();
        }
    }
}

// With the default skin beside the program the sheet, its pages and its
// buttons get skin objects and the skin is current; without it no skin is
// current (skin objects that a creation hook of an earlier skinned run
// attaches draw the standard look) and the wizard runs all the same.
TEST_F(WizardSheet, TheSkinBesideTheProgram)
{
    for (const bool skin : {true, false}) {
        SCOPED_TRACE(skin ? "skinned" : "no skin file");
        PrepareProgramFolder(skin, kSheetIni);
        CZELPropertySheet sheet;
        bool ran = false;
        OnPage(sheet, kAgreementPage, [&](HWND window, HWND page) {
            ran = true;
            CSKSkinManager* manager = SKGetSkinManager();
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(manager->IsEnabled() != FALSE, skin);
            EXPECT_EQ(manager->GetCurrentSchema() != nullptr, skin);
            if (skin) {
                EXPECT_EQ(manager->GetApplyFlags(), 7u);
                EXPECT_NE(manager->FindSkinObject(window), nullptr);
                EXPECT_NE(manager->FindSkinObject(page), nullptr);
                EXPECT_NE(manager->FindSkinObject(sheet.welcomePage.m_hWnd), nullptr);
                EXPECT_NE(manager->FindSkinObject(GetDlgItem(window, IDCANCEL)), nullptr);
            }
            EXPECT_TRUE(IsWindowVisible(page));
        });
        EXPECT_TRUE(ran);
    }
}

namespace {

// What the skin made of a window: its frame object, when it has one.
CSKSkinObjectFrame* SkinFrameOf(HWND window)
{
    return dynamic_cast<CSKSkinObjectFrame*>(SKGetSkinManager()->FindSkinObject(window));
}

}  // namespace

// With the skin in force the wizard's modal dialogs take it as they are
// made: the login dialog, the message dialog (code 0), the wait box and the
// "can not be closed" message box (a real one: no responder). Each one's
// frame is the skin's (a frame object with the sheet's borders, the client
// area inside them) and a button of it has a skin object too.
TEST_F(WizardSheet, ModalDialogsTakeTheSkin)
{
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    // Looks at the active window (the dialog) from its first idle moment,
    // then ends it with its command (Cancel) or by its owner's end.
    const auto lookThenEnd = [&](const char* name, int button, int command, std::function<void()> end = {}) {
        tp::RunWhenIdle([&sheet, name, button, command, end] {
            SCOPED_TRACE(name);
            HWND dialog = GetActiveWindow();
            EXPECT_NE(dialog, sheet.m_hWnd) << "the dialog is up";
            CSKSkinObjectFrame* frame = SkinFrameOf(dialog);
            CSKSkinObjectFrame* sheetFrame = SkinFrameOf(sheet.m_hWnd);
            ASSERT_NE(sheetFrame, nullptr);
            EXPECT_NE(frame, nullptr) << "a skin object for the dialog";
            if (frame) {
                const RECT borders = frame->GetBorders();
                const RECT sheetBorders = sheetFrame->GetBorders();
                EXPECT_TRUE(EqualRect(&borders, &sheetBorders)) << "the skin's frame";
                RECT window{}, client{};
                GetWindowRect(dialog, &window);
                GetClientRect(dialog, &client);
                EXPECT_EQ(client.right, window.right - window.left - borders.left - borders.right);
                EXPECT_EQ(client.bottom, window.bottom - window.top - borders.top - borders.bottom);
            }
            ASSERT_NE(GetDlgItem(dialog, button), nullptr);
            EXPECT_NE(SKGetSkinManager()->FindSkinObject(GetDlgItem(dialog, button)), nullptr) << "its button";
            if (end)
                end();
            else
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, command)));
        });
    };
    bool ran = false;
    QueueSteps({
        [&] {
            {
                lookThenEnd("login dialog", 1087, 1088);
                CDlgNetworkPrinterAuthentication login(L"10.77.0.2", &sheet);
                EXPECT_EQ(login.DoModal(), IDCANCEL);
            }
            {
                lookThenEnd("message dialog", kIdcMessageOk, kIdcMessageCancel);
                int code = 0;
                CDlgMinVer question(&code, &sheet);
                question.DoModal();
            }
            {
                CDlgWait wait(0, &sheet);
                lookThenEnd("wait box", kIdcWaitProgress, 0, [&wait] { wait.EndDialog(0); });
                wait.DoModal();
            }
            // The box refusing to close while the update page runs.
            sheet.SetActivePage(kUpdatePage);
            ::EnableWindow(GetDlgItem(sheet.m_hWnd, ID_WIZFINISH), FALSE);
            tp::SetMessageBoxResponder({});
            tp::ClearMessageBoxes();
            lookThenEnd("message box", IDOK, IDOK);
            SendMessageW(sheet.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_EQ(tp::MessageBoxes().size(), 1u);
            EXPECT_TRUE(IsWindowVisible(sheet.m_hWnd));
            ran = true;
            sheet.EndDialog(IDCANCEL);
        },
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
}

// Without the engine beside the program the sheet records the result code 6
// (installation error) and shows nothing of it: the wizard opens on the
// welcome page, no box, the result page never made. With the engine the
// code stays 0.
TEST_F(WizardSheet, AMissingEngineIsRecordedNotShown)
{
    for (const bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "engine beside the program" : "no engine");
        // Hidden rather than removed: a library once loaded may stay in the
        // process after it is freed, and the search goes on past the
        // program's folder.
        std::optional<tp::ModuleFault> noEngine;
        if (!engine)
            noEngine.emplace("TesselDLL.dll");
        SetWizardResultCode(0);
        tp::ClearMessageBoxes();
        CZELPropertySheet sheet;
        OnPage(sheet, kWelcomePage, [&](HWND window, HWND page) {
            EXPECT_EQ(GetWizardResultCode(), engine ? 0 : 6);
            EXPECT_EQ(page, sheet.welcomePage.m_hWnd);
            EXPECT_EQ(GetActiveWindow(), window);
            EXPECT_EQ(sheet.resultPage.m_hWnd, nullptr);
        });
        EXPECT_TRUE(tp::MessageBoxes().empty());
    }
}

// The result page's messages by code, from language-file keys that name
// themselves; a code outside the table changes nothing.
TEST_F(WizardSheet, ResultPageMessages)
{
    WriteBesideProgram("TesselApp_STR_EN.DAT", "[UISTRINGS]\nFWAPP_SUCCESSHEADING=S\nFWAPP_WARNINGHEADING=W\n"
                                               "FWAPP_ERRORHEADING=E\nFWAPP_ERR_UPGRADED_SUCCESSFULLY=ok\n"
                                               "FWAPP_ERR_INSTALLATION=inst\nFWAPP_ERR_REINSTALL=again\n"
                                               "FWAPP_FW_UPGRADE_FAILED=failed\nFWAPP_ERR_COMMON_REASON=why\n"
                                               "FWAPP_ERR_CONTACT_SUPPORT=call\nFWAPP_ERR_UPGRADE_NOT_REQUIRED=same\n"
                                               "FWAPP_ERR_UPGRADE_NOT_REQUIRED2=same2\n"
                                               "FWAPP_FW_UPGRADE_FAILED_TIMEOUT=late\n");
    const struct {
        int code;
        const wchar_t* heading;
        const wchar_t* message;
        int icon;
    } cases[] = {
        {5, L"S", L"ok\r\n", 0},
        {6, L"E", L"inst\r\nagain", 2},
        {10, L"E", L"failed\r\n\ncall", 2},
        {12, L"W", L"same\r\nsame2\r\n\ncall", 1},
        {14, L"S", L"ok\r\n", 0},
        {19, L"E", L"failed\r\nwhy\r\n\nlate\r\n\ncall", 2},
        {23, L"E", L"failed\r\nwhy\r\n\n\r\n\ncall", 2},
        {7, L"E", L"failed\r\nwhy\r\n\n\r\n\ncall", 2},  // not in the table: the last one stays
    };
    CDlgError page;
    EXPECT_EQ(page.IconKindShown(), CDlgError::kNoIcon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetWizardResultCode(c.code);
        page.SetErrorMessage();
        EXPECT_EQ(page.Heading(), c.heading);
        EXPECT_EQ(page.Message(), c.message);
        EXPECT_EQ(page.IconKindShown(), c.icon);
    }
}

namespace {

// The result page's timer asks for 1 ms; timers tick at 10 ms at the least.
constexpr ULONGLONG kResultTickMs = 10;

// Runs then at the first idle moment at which ready holds, looking at most
// the given number of idle moments (a timer's tick may come an idle moment
// after the clock is advanced); after the last look it runs all the same.
void WhenSheetReady(std::function<bool()> ready, std::function<void()> then, int looks = 10)
{
    tp::RunWhenIdle([ready = std::move(ready), then = std::move(then), looks]() mutable {
        if (looks <= 1 || ready())
            then();
        else
            WhenSheetReady(std::move(ready), std::move(then), looks - 1);
    });
}

}  // namespace

// The result page shown in a sheet (the wizard itself never adds it) with
// code 6: its texts, Finish only, Cancel disabled, no question on closing.
// On the result page Finish takes Next's place in both directions, clear of
// Cancel (which it would cover where it stands unmoved) and at least as
// large as its pictures, which are drawn centred at their own size.
TEST_F(WizardSheet, ResultPageFinishStandsClearOfCancel)
{
    HBITMAP picture = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(160));
    ASSERT_NE(picture, nullptr);
    BITMAP pictureInfo{};
    GetObjectW(picture, sizeof pictureInfo, &pictureInfo);
    DeleteObject(picture);
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        gAppSettings.rightToLeft = rightToLeft;
        CZELPropertySheet sheet;
        sheet.AddPage(&sheet.resultPage);
        sheet.SetWizardMode();
        QueueSteps({
            [&] {
                SetWizardResultCode(12);
                sheet.SetActivePage(&sheet.resultPage);
            },
            [&] {
                HWND window = sheet.m_hWnd;
                RECT finish{}, cancel{}, next{}, client{};
                GetWindowRect(GetDlgItem(window, ID_WIZFINISH), &finish);
                GetWindowRect(GetDlgItem(window, IDCANCEL), &cancel);
                GetWindowRect(GetDlgItem(window, ID_WIZNEXT), &next);
                GetClientRect(window, &client);
                MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
                if (client.left > client.right)
                    std::swap(client.left, client.right);
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, ID_WIZFINISH)));
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDCANCEL)));
                EXPECT_GE(finish.right - finish.left, pictureInfo.bmWidth);
                EXPECT_GE(finish.bottom - finish.top, pictureInfo.bmHeight);
                EXPECT_EQ(finish.top, next.top);
                // Its edge towards Cancel where Next's is.
                EXPECT_EQ(rightToLeft ? finish.left : finish.right, rightToLeft ? next.left : next.right);
                RECT common{};
                EXPECT_FALSE(IntersectRect(&common, &finish, &cancel)) << "clear of Cancel";
                IntersectRect(&common, &finish, &client);
                EXPECT_TRUE(EqualRect(&common, &finish)) << "within the sheet";
                sheet.EndDialog(IDCANCEL);
            },
        });
        sheet.DoModal();
    }
}

// With a wait pending its timer's first tick (virtual clock) puts up
// the quiet wait box (no caption, no message; skinned like the sheet), the
// next tick ends it and stops the timer: a wait pending again then shows
// nothing. Without a pending wait the timer is not running and no box comes.
TEST_F(WizardSheet, ResultPageRunsItsQuietWaitOnTheTimer)
{
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "wait pending" : "no wait pending");
        SetWizardResultCode(6);
        CZELPropertySheet sheet;
        CDlgError& page = sheet.resultPage;
        sheet.AddPage(&page);
        sheet.SetWizardMode();
        page.SetPendingWait(pending);
        HWND window = nullptr, wait = nullptr;
        // The end: no box (any longer), and a wait pending again shows none.
        std::function<void()> noBoxAgain = [&] {
            EXPECT_EQ(page.WaitShown(), nullptr);
            if (pending)
                EXPECT_FALSE(IsWindow(wait)) << "the second tick ends it";
            page.SetPendingWait(true);
            clock.Advance(1000);
            WhenSheetReady([&] { return page.WaitShown() != nullptr; },
                           [&] {
                               EXPECT_EQ(page.WaitShown(), nullptr) << "the timer is stopped";
                               if (page.WaitShown())
                                   page.WaitShown()->EndDialog(0);
                               ClickItem(window, ID_WIZFINISH);
                           },
                           5);
        };
        std::function<void()> boxUp = [&] {
            ASSERT_NE(page.WaitShown(), nullptr);
            wait = page.WaitShown()->GetSafeHwnd();
            EXPECT_TRUE(IsWindowVisible(wait));
            EXPECT_EQ(GetActiveWindow(), wait);
            EXPECT_EQ(WindowText(wait), L"");
            EXPECT_EQ(ItemText(wait, kIdcWaitText), L"");
            EXPECT_FALSE(page.PendingWait());
            EXPECT_NE(SKGetSkinManager()->FindSkinObject(wait), nullptr);
            clock.Advance(kResultTickMs);
            WhenSheetReady([&] { return page.WaitShown() == nullptr; }, noBoxAgain);
        };
        std::function<void()> shown = [&] {
            ASSERT_EQ(sheet.GetActivePage(), &page);
            EXPECT_EQ(ItemText(page.m_hWnd, 1112), L"Error");
            EXPECT_EQ(ItemText(page.m_hWnd, 1016),
                      L"The installation is incomplete.\r\nPlease install Halvern Printer Firmware Update again.");
            EXPECT_EQ(page.IconKindShown(), CDlgError::kErrorIcon);
            EXPECT_EQ(LookOf(window, ID_WIZFINISH), (ButtonLook{true, true}));
            EXPECT_FALSE(LookOf(window, ID_WIZNEXT).visible);
            EXPECT_FALSE(LookOf(window, IDCANCEL).enabled);
            EXPECT_TRUE(sheet.NoConfirmation());
            EXPECT_EQ(page.WaitShown(), nullptr) << "not before the first tick";
            clock.Advance(kResultTickMs);
            if (pending)
                WhenSheetReady([&] { return page.WaitShown() != nullptr; }, boxUp);
            else
                WhenSheetReady([&] { return page.WaitShown() != nullptr; }, noBoxAgain, 5);
        };
        tp::RunWhenIdle([&] {
            window = sheet.m_hWnd;
            sheet.SetActivePage(&page);
            tp::RunWhenIdle(shown);
        });
        EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
        EXPECT_EQ(page.WaitShown(), nullptr);
    }
}

// The welcome and agreement pages in the sheet with the shipped texts, in
// the test font (exact) and in DejaVu Sans (within a tolerance).
TEST_F(WizardSheet, Pictures)
{
    const struct {
        int page;
        bool realFont;
        const char* golden;
    } cases[] = {
        // The first sheet of the process, as in the program; the gallery's
        // page test shows the other pages and fonts, a process each. (A sheet
        // made while a skin is already in force keeps the system's outer
        // size: its frame object comes as the window is created.)
        {kWelcomePage, false, "wizard_welcome"},
    };
    // The shipped TesselApp.ini, as ui-gallery's page wizard-sheet shows it.
    std::ifstream iniFile(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp.ini", std::ios::binary);
    PrepareProgramFolder(true,
                         std::string((std::istreambuf_iterator<char>(iniFile)), std::istreambuf_iterator<char>()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        tp::UseTestFontForAllFaces(!c.realFont);
        CZELPropertySheet sheet;
        OnPage(sheet, c.page, [&](HWND window, HWND) {
            if (c.realFont)
                EXPECT_TRUE(WindowLooksLike(window, c.golden, 48, 1500));
            else
                EXPECT_TRUE(WindowLooksLike(window, c.golden));
        });
    }
}

// The welcome and agreement pages with the shipped texts and TesselApp.ini
// and the fonts the layer chooses: every text fits its box on the sheet, and
// the welcome page names the package's firmware once.
TEST_F(WizardSheet, PageTextsFitWithTheChosenFonts)
{
    std::ifstream iniFile(fs::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp.ini", std::ios::binary);
    PrepareProgramFolder(true,
                         std::string((std::istreambuf_iterator<char>(iniFile)), std::istreambuf_iterator<char>()));
    tp::UseTestFontForAllFaces(false);
    for (int index : {kWelcomePage, kAgreementPage}) {
        SCOPED_TRACE(index);
        CZELPropertySheet sheet;
        OnPage(sheet, index, [&](HWND window, HWND page) {
            EXPECT_TRUE(TextsFit(window));
            // The package's firmware said once: its model code, then its version.
            if (index == kWelcomePage)
                EXPECT_EQ(ItemText(page, 1130), L": HLX4200_V1.00.01.21");
            // The model and firmware lines hold a whole line of the markup
            // font they draw in (12 points, a 16-pixel cell): its descent
            // and the version's underscore with it.
            if (index == kWelcomePage) {
                HDC dc = CreateCompatibleDC(nullptr);
                HFONT font = CreateFontW(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
                HGDIOBJ previous = SelectObject(dc, font);
                TEXTMETRICW metrics{};
                GetTextMetricsW(dc, &metrics);
                SelectObject(dc, previous);
                DeleteObject(font);
                DeleteDC(dc);
                for (int id : {1127, 1128, 1129, 1130}) {
                    RECT box{};
                    GetClientRect(GetDlgItem(page, id), &box);
                    EXPECT_GE(box.bottom, metrics.tmHeight) << id;
                }
            }
        });
    }
}

// Back, Next and Cancel show their texts in one font on every page: the
// agreement page gives Next the sheet's font, and the others have it too.
TEST_F(WizardSheet, TheButtonsShareOneFont)
{
    tp::UseTestFontForAllFaces(false);
    for (int index : {kWelcomePage, kAgreementPage}) {
        SCOPED_TRACE(index);
        CZELPropertySheet sheet;
        OnPage(sheet, index, [&](HWND window, HWND) {
            auto height = [&](int id) {
                LOGFONTW font{};
                GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(window, id, WM_GETFONT, 0, 0)), sizeof font,
                           &font);
                return font.lfHeight;
            };
            EXPECT_EQ(height(ID_WIZNEXT), height(IDCANCEL));
            EXPECT_EQ(height(ID_WIZBACK), height(IDCANCEL));
        });
    }
}

// "/nowelcome" alone: the wizard opens on the device list with Back hidden.
TEST_F(WizardSheet, NoWelcomeOpensOnTheDeviceList)
{
    gAppSettings.skipWelcome = true;
    CZELPropertySheet sheet;
    sheet.SetWizardMode();
    sheet.deviceListPage.searchOnActivation = 0;
    QueueSteps({[&] {
        EXPECT_EQ(sheet.GetActiveIndex(), kDeviceListPage);
        EXPECT_FALSE(LookOf(sheet.m_hWnd, ID_WIZBACK).visible);
        // Next waits for a checked row.
        EXPECT_TRUE(LookOf(sheet.m_hWnd, ID_WIZNEXT).visible);
        EXPECT_FALSE(LookOf(sheet.m_hWnd, ID_WIZNEXT).enabled);
        sheet.EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// The packaged TesselApp on a private X server shows the welcome page: its X
// window equals the page as this process draws it headless with the same
// files (the package's TesselApp.ini and English texts, the default skin),
// within the tolerance of DejaVu Sans. The test ends the program.
TEST_F(WizardSheet, PackagedProgramShowsTheWelcomePageOnX11)
{
    tp::UseTestFontForAllFaces(false);
    std::ifstream iniFile(fs::path(TESSEL_PACKAGE) / "TesselApp.ini", std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(iniFile)), std::istreambuf_iterator<char>());
    PrepareProgramFolder(true, ini);
    const std::string headlessPath = registry_.Native() + "/welcome_headless.png";
    SIZE size{};
    {
        CZELPropertySheet sheet;
        OnPage(sheet, kWelcomePage, [&](HWND window, HWND) {
            ASSERT_TRUE(tp::SaveWindowPng(window, tp::Utf8ToWide(headlessPath), true));
            RECT frame{};
            GetWindowRect(window, &frame);
            size = SIZE{frame.right - frame.left, frame.bottom - frame.top};
        });
    }
    ASSERT_GT(size.cx, 0);

    PrivateXServer x;
    ASSERT_TRUE(x.Started()) << "Xvfb gives no display";
    std::vector<std::string> environment = x.Environment();
    for (const std::string& entry :
         {"XDG_RUNTIME_DIR=" + registry_.Native(), "TESSEL_REGISTRY=" + registry_.Native() + "/program.db",
          "XDG_DATA_HOME=" + registry_.Native() + "/data", std::string("LANG=C.UTF-8"), std::string("LANGUAGE="),
          std::string("LC_ALL="), std::string("LC_MESSAGES=")})
        environment.push_back(entry);
    tessel::harness::ChildProcess program;
    ASSERT_TRUE(program.Start({std::string(TESSEL_PACKAGE) + "/TesselApp"}, environment));
    PrivateXServer::Window window = 0;
    // Real time: the fixture's clock is virtual. As long as a busy machine needs.
    for (int attempt = 0; attempt < 1200 && !window && program.Running(); ++attempt) {
        window = x.FindWindow("Halvern Printer Firmware Update");
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(window, 0u) << "no X window of the wizard";
    // The skin sizes the sheet once it is shown: its X window follows.
    RECT place{};
    bool sized = false;
    for (int attempt = 0; attempt < 300 && !sized; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sized = x.Place(window, &place) && place.right - place.left == size.cx && place.bottom - place.top == size.cy;
    }
    ASSERT_TRUE(sized) << "the X window is " << place.right - place.left << " x " << place.bottom - place.top
                       << ", the page " << size.cx << " x " << size.cy;
    // The page may still be drawing: a few looks until it is the same.
    ::testing::AssertionResult same = ::testing::AssertionFailure() << "not captured";
    for (int attempt = 0; attempt < 300 && !same; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        HBITMAP onX = x.Capture(window, RECT{0, 0, size.cx, size.cy});
        if (!onX)
            continue;
        same = MatchesPng(onX, headlessPath, RECT{0, 0, size.cx, size.cy}, "wizard_welcome_x11", 48, 1500);
        DeleteObject(onX);
    }
    EXPECT_TRUE(same);
    program.Stop();
}

namespace {

// The wizard buttons' rectangles in the sheet's client area.
std::vector<RECT> WizardButtonRects(HWND sheet)
{
    std::vector<RECT> rects;
    for (int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL}) {
        RECT rect{};
        GetWindowRect(GetDlgItem(sheet, id), &rect);
        MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&rect), 2);
        rects.push_back(rect);
    }
    return rects;
}

}  // namespace

// Against a plain wizard of the same pages: Back, Next and Cancel moved 85,
// 45 and 10 pixels left and grown 10 left and 5 up, Next (and Finish) 10
// wider again by the welcome page; Next and Finish drawn from the bitmaps;
// the program's icon on the sheet.
TEST_F(WizardSheet, ButtonsMovedAndSkinned)
{
    std::vector<RECT> plainRects;
    {
        CPropertySheet plain(L"plain");
        CPropertyPage pages[] = {CPropertyPage(kIddWelcome), CPropertyPage(kIddAgreement),
                                 CPropertyPage(kIddDeviceList), CPropertyPage(kIddUpdate)};
        for (CPropertyPage& page : pages)
            plain.AddPage(&page);
        plain.SetWizardMode();
        QueueSteps({[&] {
            plainRects = WizardButtonRects(plain.m_hWnd);
            plain.EndDialog(IDCANCEL);
        }});
        plain.DoModal();
    }
    ASSERT_EQ(plainRects.size(), 3u);
    CZELPropertySheet sheet;
    OnPage(sheet, kWelcomePage, [&](HWND window, HWND) {
        const std::vector<RECT> rects = WizardButtonRects(window);
        const int shifts[] = {85, 45, 10};
        const int widened[] = {0, 10, 0};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rects[i].left, plainRects[i].left - shifts[i] - 10);
            EXPECT_EQ(rects[i].right, plainRects[i].right - shifts[i] + widened[i]);
            EXPECT_EQ(rects[i].top, plainRects[i].top - 5);
            EXPECT_EQ(rects[i].bottom, plainRects[i].bottom);
        }
        for (int id : {ID_WIZNEXT, ID_WIZFINISH})
            EXPECT_EQ(GetWindowLongW(GetDlgItem(window, id), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW) << id;
        EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    });
}

namespace {

SIZE ItemSize(HWND window, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(window, id), &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

// The pages' art fits its places in the program's font (DejaVu Sans for
// "Segoe UI"): the Next and Finish bitmaps as large as Next once the sheet
// and the welcome page have grown it; the banner and the lower strip as wide
// as a page; the monogram and the printer picture as large as their markers
// 1121 and 1120; the small warning 32 pixels and the result icons 64.
TEST_F(WizardSheet, ArtFitsItsPlaces)
{
    tp::UseTestFontForAllFaces(false);
    CZELPropertySheet sheet;
    OnPage(sheet, kWelcomePage, [&](HWND window, HWND page) {
        const SIZE next = ItemSize(window, ID_WIZNEXT);
        for (UINT id = 160; id <= 163; ++id) {
            SCOPED_TRACE(id);
            HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
            ASSERT_NE(bitmap, nullptr);
            BITMAP info{};
            GetObjectW(bitmap, sizeof info, &info);
            EXPECT_EQ(info.bmWidth, next.cx);
            EXPECT_EQ(info.bmHeight, next.cy);
            DeleteObject(bitmap);
        }
        RECT pageRect{};
        GetWindowRect(page, &pageRect);
        const SIZE monogram = ItemSize(page, 1121), picture = ItemSize(page, 1120);
        const struct {
            const wchar_t* name;
            LONG width, height;  // 0: not checked
        } pictures[] = {
            {L"IDB_PNG_WELCOME_BG_LOGO", pageRect.right - pageRect.left, 0},
            {L"IDB_PNG_BIG_LOWER_FRAME", pageRect.right - pageRect.left, 0},
            {L"IDB_PNG_WELCOME_HALVERN_LOGO", monogram.cx, monogram.cy},
            {L"IDB_PNG_WELCOME_IMAGE", picture.cx, picture.cy},
            {L"IDB_PNG_WARNING_S_ICON", 32, 32},
            {L"IDB_PNG_FINISH_ICON", 64, 64},
            {L"IDB_PNG_WARNING_L_ICON", 64, 64},
            {L"IDB_PNG_ERROR_ICON", 64, 64},
        };
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP canvas = CreateCompatibleBitmap(screen, 800, 100);
        HGDIOBJ old = SelectObject(memory, canvas);
        for (const auto& p : pictures) {
            SCOPED_TRACE(tp::WideToUtf8(p.name));
            const SIZE own = DrawWizardPng(memory, p.name, 0, 0);
            EXPECT_EQ(own.cx, p.width);
            if (p.height)
                EXPECT_EQ(own.cy, p.height);
            else
                EXPECT_TRUE(own.cy >= 10 && own.cy <= 70) << own.cy;
        }
        SelectObject(memory, old);
        DeleteObject(canvas);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    });
}

// The login dialog: Esc does nothing; OK without the engine does nothing;
// right to left it is 420 x 390 pixels in the middle of the desktop,
// mirrored, its controls at their places; Cancel ends it with IDCANCEL.
TEST_F(WizardSheet, LoginDialogKeysAndRightToLeft)
{
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        gAppSettings.rightToLeft = rightToLeft;
        CZELPropertySheet sheet;  // no engine loaded
        CDlgNetworkPrinterAuthentication dialog(L"10.77.0.2", &sheet);
        HWND window = nullptr;
        QueueSteps({
            [&] {
                window = dialog.GetSafeHwnd();
                EXPECT_EQ(SendDlgItemMessageW(window, 1094, EM_GETLIMITTEXT, 0, 0), 18);
                EXPECT_EQ(SendDlgItemMessageW(window, 1093, EM_GETLIMITTEXT, 0, 0), 18);
                EXPECT_EQ(WindowText(window), L"Printer Login");
                EXPECT_EQ(ItemText(window, 1135), L": 10.77.0.2");
                EXPECT_EQ(IsMirrored(window), rightToLeft);
                if (rightToLeft) {
                    RECT frame{};
                    GetWindowRect(window, &frame);
                    EXPECT_EQ(frame.left, 1024 / 2 - 210);
                    EXPECT_EQ(frame.top, 768 / 2 - 195);
                    EXPECT_EQ(frame.right - frame.left, 420);
                    EXPECT_EQ(frame.bottom - frame.top, 390);
                    RECT edit{};
                    GetWindowRect(GetDlgItem(window, 1093), &edit);
                    EXPECT_EQ(edit.right - edit.left, 230);
                    EXPECT_EQ(edit.bottom - edit.top, 25);
                    EXPECT_TRUE(IsMirrored(GetDlgItem(window, 1093)));
                }
                SetFocus(GetDlgItem(window, 1094));
                tp::InjectKeyPress(VK_ESCAPE);
            },
            [&] {
                EXPECT_TRUE(IsWindowVisible(window)) << "Esc does nothing";
                ClickItem(window, 1087);
            },
            [&] {
                EXPECT_TRUE(IsWindowVisible(window)) << "OK without the engine does nothing";
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 1090)));
                ClickItem(window, 1088);
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

namespace {

// The screen point of a window's close box, found as the frame's hit test
// reports it; false when the window has none.
bool CloseBoxOf(HWND window, POINT* point)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    for (int y = frame.top; y < frame.top + 40 && y < frame.bottom; ++y)
        for (int x = frame.right - 1; x > frame.right - 80 && x > frame.left; --x)
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                *point = POINT{x - 3, y + 3};
                return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(point->x, point->y)) == HTCLOSE;
            }
    return false;
}

}  // namespace

// The login dialog's close box and Alt+F4 end it as Cancel does: DoModal
// gives IDCANCEL (the sheet then takes no login). Esc still does nothing.
TEST_F(WizardSheet, LoginDialogEndsByItsCloseBoxAndAltF4)
{
    const struct {
        const char* way;
        std::function<void(HWND)> close;
    } ways[] = {
        {"Alt+F4",
         [](HWND) {
             tp::InjectKey(VK_MENU, true);
             tp::InjectKeyPress(VK_F4);
             tp::InjectKey(VK_MENU, false);
         }},
        {"the close box",
         [](HWND window) {
             POINT box{};
             ASSERT_TRUE(CloseBoxOf(window, &box)) << "the dialog shows no close box";
             tp::InjectClick(box.x, box.y);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        CZELPropertySheet sheet;  // no engine loaded
        CDlgNetworkPrinterAuthentication dialog(L"10.77.0.2", &sheet);
        // The dialog while it runs; a step left in the queue after its end finds null.
        auto shown = std::make_shared<HWND>(nullptr);
        QueueSteps({
            [&, shown] {
                *shown = dialog.GetSafeHwnd();
                SetFocus(GetDlgItem(*shown, 1094));
                tp::InjectKeyPress(VK_ESCAPE);
            },
            [&, shown] {
                if (!*shown)
                    return;
                EXPECT_TRUE(IsWindowVisible(*shown)) << "Esc does nothing";
                way.close(*shown);
            },
            [shown] {
                if (!*shown || !IsWindowVisible(*shown))
                    return;
                ADD_FAILURE() << "the dialog stays";
                ClickItem(*shown, 1088);
            },
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        *shown = nullptr;
    }
}

// The sheet's pages. Without the engine a chosen network printer's login check answers true
// with an empty login (its update then fails on its own); a USB printer or a
// key that is not chosen answers false. A login handed to the sheet is
// remembered, and written into the chosen record only when its address is
// the key.
TEST_F(WizardSheet, LoginCheckWithoutTheEngineAndStoredLogins)
{
    CZELPropertySheet sheet;  // the engine is never loaded: no window
    // The four pages in order; the result page is never added.
    ASSERT_EQ(sheet.GetPageCount(), 4);
    EXPECT_EQ(sheet.GetPage(kWelcomePage), &sheet.welcomePage);
    EXPECT_EQ(sheet.GetPage(kAgreementPage), &sheet.agreementPage);
    EXPECT_EQ(sheet.GetPage(kDeviceListPage), &sheet.deviceListPage);
    EXPECT_EQ(sheet.GetPage(kUpdatePage), &sheet.firmwarePage);
    EXPECT_EQ(sheet.GetPageIndex(&sheet.resultPage), -1);
    EXPECT_EQ(sheet.m_psh.dwFlags & PSH_HASHELP, 0u);
    AppDeviceInfoRecord network, usb, moved;
    network.ipAddress = network.portName = L"10.77.0.2";
    network.login.userName = L"old";
    network.login.password = L"b2xk";
    usb.portName = L"USB001";
    usb.connectionKind = 1;
    moved.ipAddress = L"10.77.0.9";
    moved.portName = L"10.77.0.3";
    sheet.selection = {{network.portName, &network}, {usb.portName, &usb}, {moved.portName, &moved}};
    EXPECT_TRUE(sheet.NetworkLoginCheck(L"10.77.0.2"));
    EXPECT_EQ(network.login.userName, L"");
    EXPECT_EQ(network.login.password, L"");
    EXPECT_FALSE(sheet.NetworkLoginCheck(L"USB001"));
    EXPECT_FALSE(sheet.NetworkLoginCheck(L"10.77.0.4"));

    sheet.StoreNetworkCredentials(L"10.77.0.3", L"admin", L"secret");
    EXPECT_EQ(sheet.RememberedUser(), L"admin");
    EXPECT_EQ(sheet.RememberedPassword(), L"secret");
    EXPECT_EQ(moved.login.userName, L"") << "its address is not the key";
    sheet.StoreNetworkCredentials(L"10.77.0.2", L"admin", L"secret");
    EXPECT_EQ(network.login.userName, L"admin");
    EXPECT_EQ(network.login.password, L"") << "no engine to encrypt it";
}
