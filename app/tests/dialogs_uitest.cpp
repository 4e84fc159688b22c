// TesselApp's message and wait dialogs run modally from the test's thread
// (driven through idle steps and injected input) with the program's own
// resources and the shipped English language file; the browser window; the
// resources themselves. Pictures are compared with tests/goldens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CDlgMinVer.h"
#include "app/wizard/CDlgWait.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardResult.h"
#include "hfdll/Logger/SLogger.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/NetnsTest.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/UsbPrinters.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/clock.h"
#include "tessel/gdi.h"
#include "tessel/shell.h"
#include "tessel/ui.h"
#include "testing/dialog_driver.h"
#include "testing/golden.h"
#include "win/com.h"
#include "win/exdisp.h"
#include "win/icon.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

const std::wstring kPackage = tp::Utf8ToWide(TESSEL_APP_PACKAGE_SOURCE);

// The shipped English texts and TesselApp.ini, the test font for every face
// (exact pictures) on a headless screen.
void UseShippedTexts(WizardTestEnvironment& wizard)
{
    wizard.UseScreen();
    wizard.UseTexts(kPackage + L"/TesselApp_STR_EN.DAT", kPackage + L"/TesselApp.ini");
}

// A control's rectangle in its dialog's client coordinates (unmirrored:
// x from the client area's left edge on the screen).
RECT ScreenRectInClient(HWND dialog, int id)
{
    RECT item{}, client{};
    GetWindowRect(GetDlgItem(dialog, id), &item);
    GetClientRect(dialog, &client);
    RECT window{};
    GetWindowRect(dialog, &window);
    // The client area sits inside the frame: find its screen origin from
    // the frame's sizes.
    const int frameX = ((window.right - window.left) - client.right) / 2;
    const int frameBottom = frameX;
    const int top = window.bottom - frameBottom - client.bottom;
    const int left = window.left + frameX;
    return RECT{item.left - left, item.top - top, item.right - left, item.bottom - top};
}

class DialogsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseShippedTexts(wizard);
        wizard.UseClock(clock);
        wizard.RecordShellOpens();
    }
    void TearDown() override { wizard.Leave(); }

    tp::VirtualClock clock;
    WizardTestEnvironment wizard;
};

class DialogsMinVer : public DialogsFixture {};

}  // namespace

// Each code with each button: the result, the answer, the texts, which
// buttons show and where OK stands. Esc, Alt+F4 and the dialog manager's
// cancel come first each time and change nothing.
TEST_F(DialogsMinVer, CodesButtonsAndAnswers)
{
    const std::wstring heading = L"Halvern Printer Firmware Update";
    const std::wstring retry = L"\r\nDo you want to try again?";
    const struct Case {
        int code;
        int button;
        INT_PTR result;
        BYTE answer;
        std::wstring caption;
        std::wstring message;
        std::wstring okText;
        std::wstring cancelText;  // empty: hidden
        bool okCentred;
    } cases[] = {
        {0, kIdcMessageOk, IDOK, 1, heading, L"\n\nDo you want to cancel the firmware update?", L"Yes", L"No", false},
        {0, kIdcMessageCancel, IDCANCEL, 0, heading, L"\n\nDo you want to cancel the firmware update?", L"Yes", L"No",
         false},
        {3, kIdcMessageOk, IDOK, 0, L"", L"Static", L"OK", L"", true},
        {4, kIdcMessageOk, IDOK, 0, heading, L"The printer cannot be reached over USB." + retry, L"Yes", L"No", false},
        {4, kIdcMessageCancel, IDCANCEL, 1, heading, L"The printer cannot be reached over USB." + retry, L"Yes", L"No",
         false},
        {5, kIdcMessageOk, IDOK, 0, heading, L"The printer cannot be reached over the network." + retry, L"Yes", L"No",
         false},
        {5, kIdcMessageCancel, IDCANCEL, 1, heading, L"The printer cannot be reached over the network." + retry, L"Yes",
         L"No", false},
        {9, kIdcMessageOk, IDOK, 1, heading, L"\r\n\r\n\t\tVersion 1.0.0.1\r\n\r\n\t\tCopyright Halvern", L"OK", L"",
         true},
        {7, kIdcMessageOk, IDOK, 1, heading, L"Static", L"OK", L"Cancel", false},
        {7, kIdcMessageCancel, IDCANCEL, 1, heading, L"Static", L"OK", L"Cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", button " + std::to_string(c.button));
        int code = c.code;
        CDlgMinVer dialog(&code);
        HWND seen = nullptr;
        QueueSteps({
            [&] {
                seen = dialog.GetSafeHwnd();
                ASSERT_NE(seen, nullptr);
                EXPECT_EQ(WindowText(seen), c.caption);
                EXPECT_EQ(ItemText(seen, kIdcMessageText), c.message);
                EXPECT_EQ(ItemText(seen, kIdcMessageOk), c.okText);
                HWND cancel = GetDlgItem(seen, kIdcMessageCancel);
                EXPECT_EQ(IsWindowVisible(cancel) != FALSE, !c.cancelText.empty());
                if (!c.cancelText.empty()) {
                    EXPECT_EQ(ItemText(seen, kIdcMessageCancel), c.cancelText);
                }
                if (c.okCentred) {
                    RECT client{}, ok = ScreenRectInClient(seen, kIdcMessageOk);
                    GetClientRect(seen, &client);
                    EXPECT_EQ(ok.left, (client.right - (ok.right - ok.left)) / 2);
                    EXPECT_EQ(ok.bottom, client.bottom - 10);
                }
                SetFocus(GetDlgItem(seen, kIdcMessageOk));
                tp::InjectKeyPress(VK_ESCAPE);
            },
            [&] {
                tp::InjectKey(VK_MENU, true);
                tp::InjectKeyPress(VK_F4);
                tp::InjectKey(VK_MENU, false);
            },
            [&] { SendMessageW(seen, WM_COMMAND, IDCANCEL, 0); },
            [&] {
                EXPECT_TRUE(IsWindowVisible(seen)) << "Esc, Alt+F4 and IDCANCEL leave it open";
                EXPECT_EQ(dialog.GetAnswer(), 1);
                ClickItem(seen, c.button);
            },
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetAnswer(), c.answer);
    }
    EXPECT_TRUE(tp::ShellOpenLaunches().empty());
}

// Codes 1 and 2: OK hands the download address (the fifth version text) to
// the browser object, which hands it to the shell's open; Cancel opens nothing.
TEST_F(DialogsMinVer, DownloadCodesOpenTheAddress)
{
    VersionRecord version;
    version.currentVersion = L"1.0.0.1";
    version.homeUrl = L"https://home.invalid/";
    version.downloadUrl = L"https://download.invalid/tessel";
    const struct {
        int code;
        int button;
        BYTE answer;
        bool opens;
    } cases[] = {
        {1, kIdcMessageOk, 1, true},
        {1, kIdcMessageCancel, 1, false},
        {2, kIdcMessageOk, 1, true},
        {2, kIdcMessageCancel, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", button " + std::to_string(c.button));
        tp::ClearShellOpenLaunches();
        int code = c.code;
        CDlgMinVer dialog(version, &code);
        QueueSteps({[&] { ClickItem(dialog.GetSafeHwnd(), c.button); }});
        dialog.DoModal();
        EXPECT_EQ(dialog.GetAnswer(), c.answer);
        std::vector<std::vector<std::string>> expected;
        if (c.opens)
            expected.push_back({"/bin/true", "https://download.invalid/tessel"});
        EXPECT_EQ(tp::ShellOpenLaunches(), expected);
    }
}

// Right-to-left: 476 x 171 pixels in the middle of the desktop, mirrored,
// the buttons 100 x 25 at 250 and 360 pixels from the client area's right.
TEST_F(DialogsMinVer, RightToLeftPlacesTheDialogAndItsButtons)
{
    gAppSettings.rightToLeft = true;
    int code = 4;
    CDlgMinVer dialog(&code);
    QueueSteps({[&] {
        HWND window = dialog.GetSafeHwnd();
        RECT frame{};
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, 1024 / 2 - 238);
        EXPECT_EQ(frame.top, 768 / 2 - 85);
        EXPECT_EQ(frame.right - frame.left, 476);
        EXPECT_EQ(frame.bottom - frame.top, 171);
        EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        RECT client{};
        GetClientRect(window, &client);
        for (const auto& [id, x] : {std::pair{kIdcMessageOk, 250}, std::pair{kIdcMessageCancel, 360}}) {
            const RECT button = ScreenRectInClient(window, id);
            EXPECT_EQ(client.right - button.right, x) << id;
            EXPECT_EQ(button.top, 90) << id;
            EXPECT_EQ(button.right - button.left, 100) << id;
            EXPECT_EQ(button.bottom - button.top, 25) << id;
            EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(window, id), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << id;
        }
        ClickItem(window, kIdcMessageCancel);
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetAnswer(), 1);
}

// The pictures: codes 0, 4 and 9 in the test font, left to right and
// mirrored ("AB"); code 0 in the real font, within a tolerance.
TEST_F(DialogsMinVer, Pictures)
{
    const struct {
        int code;
        bool rightToLeft;
        bool realFont;
        const char* golden;
    } cases[] = {
        {0, false, false, "minver_code0"},          {4, false, false, "minver_code4"},
        {9, false, false, "minver_code9"},          {0, true, false, "minver_code0_rtl"},
        {4, true, false, "minver_code4_rtl"},       {9, true, false, "minver_code9_rtl"},
        {0, false, true, "minver_code0_real_font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        tp::UseTestFontForAllFaces(!c.realFont);
        gAppSettings.rightToLeft = c.rightToLeft;
        int code = c.code;
        CDlgMinVer dialog(&code);
        QueueSteps({[&] {
            if (c.realFont)
                EXPECT_TRUE(WindowLooksLike(dialog.GetSafeHwnd(), c.golden, 48, 400));
            else
                EXPECT_TRUE(WindowLooksLike(dialog.GetSafeHwnd(), c.golden));
            ClickItem(dialog.GetSafeHwnd(), kIdcMessageOk);
        }});
        dialog.DoModal();
    }
}

namespace {

class DialogsWait : public DialogsFixture {
protected:
    // Advances the clock a second at a time, once per idle moment, and
    // reads the bar after each second; then ends the dialog.
    std::vector<int> RunSeconds(CDlgWait& dialog, int seconds)
    {
        std::vector<int> positions;
        std::vector<std::function<void()>> steps;
        steps.push_back([&] {
            positions.push_back(
                static_cast<int>(SendDlgItemMessageW(dialog.GetSafeHwnd(), kIdcWaitProgress, PBM_GETPOS, 0, 0)));
            clock.Advance(1000);
        });
        for (int second = 1; second < seconds; ++second)
            steps.push_back(steps.front());
        steps.push_back([&] {
            positions.push_back(
                static_cast<int>(SendDlgItemMessageW(dialog.GetSafeHwnd(), kIdcWaitProgress, PBM_GETPOS, 0, 0)));
            dialog.EndDialog(0);
        });
        QueueSteps(std::move(steps));
        EXPECT_EQ(dialog.DoModal(), 0);
        return positions;
    }
};

}  // namespace

// The bar shows 1 at the start, moves once a second to 10, then 0, then 1
// again after 12 seconds; the texts come from the language file; the range
// is 0 to 10.
TEST_F(DialogsWait, TheBarGoesRoundOnceASecond)
{
    CDlgWait dialog(0);
    std::wstring caption, message;
    int low = -1, high = -1;
    tp::RunWhenIdle([&] {
        caption = WindowText(dialog.GetSafeHwnd());
        message = ItemText(dialog.GetSafeHwnd(), kIdcWaitText);
        low = static_cast<int>(SendDlgItemMessageW(dialog.GetSafeHwnd(), kIdcWaitProgress, PBM_GETRANGE, TRUE, 0));
        high = static_cast<int>(SendDlgItemMessageW(dialog.GetSafeHwnd(), kIdcWaitProgress, PBM_GETRANGE, FALSE, 0));
    });
    EXPECT_EQ(RunSeconds(dialog, 12), (std::vector<int>{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
    EXPECT_EQ(caption, L"Searching");
    EXPECT_EQ(message, L"Searching for printers. Please wait.");
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 10);
}

// Quiet: no caption and no message, the bar still moves.
TEST_F(DialogsWait, QuietShowsNoTextsButMoves)
{
    CDlgWait dialog(1);
    std::wstring caption = L"?", message = L"?";
    tp::RunWhenIdle([&] {
        caption = WindowText(dialog.GetSafeHwnd());
        message = ItemText(dialog.GetSafeHwnd(), kIdcWaitText);
    });
    EXPECT_EQ(RunSeconds(dialog, 3), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(caption, L"");
    EXPECT_EQ(message, L"");
}

// Esc does nothing; a quit message posted from an idle moment while it
// runs is met by the modal loop, which ends and leaves it for the loop
// outside.
TEST_F(DialogsWait, EscIsSwallowedAndAQuitReachesTheOuterLoop)
{
    CDlgWait dialog(0);
    HWND seen = nullptr;
    QueueSteps({
        [&] {
            seen = dialog.GetSafeHwnd();
            tp::InjectKeyPress(VK_ESCAPE);
        },
        [&] {
            EXPECT_TRUE(IsWindowVisible(seen)) << "Esc does not end it";
            PostQuitMessage(0);
            clock.Advance(1000);
        },
    });
    dialog.DoModal();
    MSG msg{};
    bool quit = false;
    while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = msg.message == WM_QUIT;
    EXPECT_TRUE(quit) << "the outer loop gets the quit message";
    EXPECT_EQ(msg.wParam, 0u);
}

// Alt+F4 and the dialog manager's cancel do not end it: only its owner
// does, with the result it passes.
TEST_F(DialogsWait, OnlyItsOwnerEndsIt)
{
    CDlgWait dialog(0);
    auto shown = std::make_shared<HWND>(nullptr);
    QueueSteps({
        [&, shown] {
            *shown = dialog.GetSafeHwnd();
            tp::InjectKey(VK_MENU, true);
            tp::InjectKeyPress(VK_F4);
            tp::InjectKey(VK_MENU, false);
        },
        [shown] {
            if (*shown)
                SendMessageW(*shown, WM_COMMAND, IDCANCEL, 0);
        },
        [&, shown] {
            if (!*shown)
                return;
            EXPECT_TRUE(IsWindowVisible(*shown)) << "Alt+F4 and IDCANCEL leave it open";
            dialog.EndDialog(7);
        },
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    *shown = nullptr;
}

namespace {

int gWaitQuitTicks = 0;

// An owner's timer whose work ends the program.
void CALLBACK QuitPostingOwnerTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ++gWaitQuitTicks;
    PostQuitMessage(0);
}

// Ends the dialog at an idle moment unless the test has already seen it end
// (the step may outlive the test in the thread's queue).
void EndWaitIfStillUp(std::shared_ptr<CDlgWait*> dialog)
{
    tp::RunWhenIdle([dialog] {
        if (*dialog)
            (*dialog)->EndDialog(0);
    });
}

}  // namespace

// A quit message that the dialog's own pump meets, not the modal loop: one
// waiting when it starts (its first pump), and one posted by an owner's
// timer that its step timer's pump dispatches (the owner's timer is due a
// millisecond after the step timer, so the modal loop takes the step timer
// first). The pump posts it again (with code 0): the modal loop ends with -1
// and the loop outside gets the quit message.
TEST_F(DialogsWait, AQuitMetByItsOwnPumpIsPostedAgain)
{
    for (const bool waitingAtStart : {true, false}) {
        SCOPED_TRACE(waitingAtStart ? "waiting at the start" : "posted by an owner's timer");
        CDlgWait dialog(0);
        auto running = std::make_shared<CDlgWait*>(&dialog);
        gWaitQuitTicks = 0;
        UINT_PTR ownerTimer = 0;
        if (waitingAtStart) {
            PostQuitMessage(0);
        } else {
            tp::RunWhenIdle([&] {
                clock.Advance(1);
                ownerTimer = SetTimer(nullptr, 0, 1000, QuitPostingOwnerTimer);
                clock.Advance(1000);
            });
        }
        EndWaitIfStillUp(running);
        EXPECT_EQ(dialog.DoModal(), -1) << "ended by the quit message";
        *running = nullptr;
        if (ownerTimer) {
            KillTimer(nullptr, ownerTimer);
            EXPECT_EQ(gWaitQuitTicks, 1);
        }
        MSG msg{};
        bool quit = false;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            quit = msg.message == WM_QUIT;
        EXPECT_TRUE(quit) << "the outer loop gets the quit message";
        EXPECT_EQ(msg.wParam, 0u);
    }
}

namespace {

CDlgWait* gWaitToEnd = nullptr;
int gOwnerTicks = 0;

void CALLBACK OwnerTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (++gOwnerTicks == 3 && gWaitToEnd)
        gWaitToEnd->EndDialog(0);
}

// Advances the clock by the owner's period at each idle moment until the
// test says stop (the last step outlives the test in the thread's queue).
void AdvanceOwnerClock(std::shared_ptr<bool> ticking, tp::VirtualClock* clock)
{
    tp::RunWhenIdle([ticking, clock] {
        if (!*ticking)
            return;
        clock->Advance(400);
        AdvanceOwnerClock(ticking, clock);
    });
}

}  // namespace

// The owner's timer keeps firing while the dialog is up and ends it.
TEST_F(DialogsWait, AnOwnerTimerEndsIt)
{
    CDlgWait dialog(0);
    gWaitToEnd = &dialog;
    gOwnerTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 400, OwnerTimer);
    auto ticking = std::make_shared<bool>(true);
    AdvanceOwnerClock(ticking, &clock);
    EXPECT_EQ(dialog.DoModal(), 0);
    *ticking = false;
    KillTimer(nullptr, timer);
    gWaitToEnd = nullptr;
    EXPECT_EQ(gOwnerTicks, 3);
}

// The bar at 5 in the test font.
TEST_F(DialogsWait, Picture)
{
    CDlgWait dialog(0);
    std::vector<std::function<void()>> steps;
    for (int second = 0; second < 5; ++second)
        steps.push_back([&] { clock.Advance(1000); });
    steps.push_back([&] {
        EXPECT_EQ(SendDlgItemMessageW(dialog.GetSafeHwnd(), kIdcWaitProgress, PBM_GETPOS, 0, 0), 5);
        EXPECT_TRUE(WindowLooksLike(dialog.GetSafeHwnd(), "wait_bar5"));
        dialog.EndDialog(0);
    });
    QueueSteps(std::move(steps));
    dialog.DoModal();
}

// Without a skin the bar stands on its track, in both directions: a light
// inside that holds the steps, in a frame one pixel wide; the white of the
// dialog shows round it, not in it.
TEST_F(DialogsWait, TheBarHasItsTrack)
{
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        gAppSettings.rightToLeft = rightToLeft;
        CDlgWait dialog(0);
        // The colour a client point of a window shows on the screen (0x00RRGGBB).
        auto ClientPixel = [](HWND window, int x, int y) {
            POINT p{x, y};
            ClientToScreen(window, &p);
            const COLORREF c = tp::ReadScreenPixel(p.x, p.y);
            return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        };
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const uint32_t step =
            (uint32_t(GetRValue(highlight)) << 16) | (uint32_t(GetGValue(highlight)) << 8) | GetBValue(highlight);
        QueueSteps({[&] {
            HWND bar = GetDlgItem(dialog.GetSafeHwnd(), kIdcWaitProgress);
            ASSERT_NE(bar, nullptr);
            RECT client{};
            GetClientRect(bar, &client);
            const int w = client.right, h = client.bottom;
            const uint32_t frame = 0xADADAD, track = 0xE6E6E6;
            for (const POINT p : {POINT{-1, -1}, POINT{w, -1}, POINT{-1, h}, POINT{w, h}, POINT{w / 2, -1},
                                  POINT{w / 2, h}, POINT{-1, h / 2}, POINT{w, h / 2}})
                EXPECT_EQ(ClientPixel(bar, p.x, p.y), frame) << p.x << ", " << p.y;
            for (const POINT p : {POINT{0, 0}, POINT{w - 1, h - 1}, POINT{w - 3, h / 2}, POINT{w / 2, 0}})
                EXPECT_EQ(ClientPixel(bar, p.x, p.y), track) << p.x << ", " << p.y;
            // At the first step the bar's near end holds the step.
            EXPECT_EQ(ClientPixel(bar, 2, h / 2), step);
            EXPECT_EQ(ClientPixel(bar, -3, h / 2), 0xFFFFFFu);
            EXPECT_EQ(ClientPixel(bar, w + 2, h / 2), 0xFFFFFFu);
            dialog.EndDialog(0);
        }});
        dialog.DoModal();
    }
    gAppSettings.rightToLeft = false;
}

// The browser window: web addresses reach the shell's open, anything else
// does not; COM is started for the call and balanced.
TEST(DialogsBrowser, OpensOnlyWebAddresses)
{
    tp::SetShellOpenProgram("/bin/true");
    const struct {
        const wchar_t* url;
        bool opens;
    } cases[] = {
        {L"http://download.invalid/a", true},
        {L"HTTPS://download.invalid/b?x=1", true},
        {L"/usr/bin/xterm", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"http:relative", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tp::WideToUtf8(c.url));
        tp::ClearShellOpenLaunches();
        CZELClientHelper helper;
        EXPECT_TRUE(helper.OpenBrowserWindow(c.url)) << "true once the object is made";
        std::vector<std::vector<std::string>> expected;
        if (c.opens)
            expected.push_back({"/bin/true", tp::WideToUtf8(c.url)});
        EXPECT_EQ(tp::ShellOpenLaunches(), expected);
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_ALL, IID_IWebBrowser2, &object),
                  CO_E_NOTINITIALIZED)
            << "COM is left as it was";
    }
    // Started by the caller: still started afterwards.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CZELClientHelper helper;
    EXPECT_TRUE(helper.OpenBrowserWindow(L"http://download.invalid/c"));
    IUnknown* object = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
        S_OK);
    if (object)
        object->Release();
    CoUninitialize();
    tp::SetShellOpenProgram(std::string());
}

// Every template loads through the dialog manager with its controls; the
// icon has both sizes; the sheet's caption; every language key the wizard
// looks up has an English text.
TEST(DialogsResources, TemplatesIconStringsAndTexts)
{
    tp::UseHeadlessScreen();
    HINSTANCE module = GetModuleHandleW(nullptr);
    const struct {
        unsigned id;
        std::vector<std::pair<int, std::wstring>> controls;
    } templates[] = {
        {kIddWelcome,
         {{1104, L"Static"},
          {1101, L"Static"},
          {1138, L"Static"},
          {1103, L"Static"},
          {1127, L"Static"},
          {1128, L"Static"},
          {1129, L"Static"},
          {1130, L"Static"},
          {1139, L"Static"},
          {1120, L"Static"},
          {1121, L"Static"}}},
        {kIddAgreement,
         {{1105, L"Static"},
          {1140, L"Static"},
          {1114, L"Button"},
          {1131, L"Static"},
          {1113, L"Static"},
          {1141, L"Static"}}},
        {kIddDeviceList,
         {{1046, L"SysListView32"},
          {1106, L"Static"},
          {1107, L"Static"},
          {1039, L"Button"},
          {1142, L"Static"},
          {1017, L"Button"},
          {1143, L"Static"}}},
        {kIddMessage, {{1032, L"Button"}, {1033, L"Button"}, {1037, L"Static"}}},
        {kIddLogin,
         {{1089, L"Button"},
          {1091, L"Static"},
          {1094, L"Edit"},
          {1092, L"Static"},
          {1093, L"Edit"},
          {1090, L"Static"},
          {1087, L"Button"},
          {1088, L"Button"},
          {1102, L"Static"},
          {1132, L"Static"},
          {1133, L"Static"},
          {1134, L"Static"},
          {1135, L"Static"},
          {1136, L"Static"}}},
        {kIddWait, {{1027, L"msctls_progress32"}, {1030, L"Static"}}},
        {kIddUpdate,
         {{1110, L"Static"},
          {1145, L"Static"},
          {1122, L"Static"},
          {1086, L"Static"},
          {1080, L"Button"},
          {1115, L"Static"},
          {1116, L"Static"},
          {1081, L"Static"},
          {1137, L"Static"},
          {1144, L"SysListView32"}}},
        {kIddResult, {{1112, L"Static"}, {1124, L"Static"}, {1016, L"Static"}}},
    };
    for (const auto& t : templates) {
        SCOPED_TRACE("template " + std::to_string(t.id));
        HWND dialog = CreateDialogParamW(
            module, MAKEINTRESOURCEW(t.id), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(dialog, nullptr);
        int count = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            ++count;
        EXPECT_EQ(count, static_cast<int>(t.controls.size()));
        for (const auto& [id, kind] : t.controls) {
            HWND control = GetDlgItem(dialog, id);
            ASSERT_NE(control, nullptr) << id;
            wchar_t name[64] = {};
            GetClassNameW(control, name, 64);
            EXPECT_EQ(std::wstring(name), kind) << id;
        }
        DestroyWindow(dialog);
    }
    // The markers are hidden.
    HWND update = CreateDialogParamW(
        module, MAKEINTRESOURCEW(kIddUpdate), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    EXPECT_FALSE(GetWindowLongPtrW(GetDlgItem(update, 1122), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongPtrW(GetDlgItem(update, 1145), GWL_STYLE) & WS_VISIBLE);
    DestroyWindow(update);

    for (int size : {16, 32}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kIdiProgram), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    wchar_t caption[64] = {};
    EXPECT_GT(LoadStringW(module, kIdsSheetCaption, caption, 64), 0);
    EXPECT_EQ(std::wstring(caption), L"Halvern Browser");

    WizardTestEnvironment wizard;
    UseShippedTexts(wizard);
    const wchar_t* keys[] = {
        L"BTN_BACK",
        L"BTN_NEXT",
        L"BTN_CANCEL",
        L"BTN_FINISH",
        L"FWAPP_MAINHEADING",
        L"FWAPP_MAINHEADING ",
        L"FWAPP_WARNING2_CANCEL",
        L"FWAPP_FW_UPGRADE_TITLE",
        L"FWAPP_FW_UPGRADE_HEADING",
        L"FWAPP_FW_UPGRADE_DEV_INFO",
        L"FWAPP_FW_UPGRADE_DEV_UPGRADING",
        L"FWAPP_FW_UPGRADE_SUB_PROG_DOWNLOAD",
        L"FWAPP_FW_UPGRADE_SUB_PROG_UPGRADING",
        L"FWAPP_FW_UPGRADE_WARNING",
        L"FWAPP_FWUPDATEPROGRESS",
        L"FWAPP_ERR_UPGRADED_SUCCESSFULLY",
        L"FWAPP_GENERALMSG2",
        L"FWAPP_GENERALMSG3",
        L"FWAPP_SUCCESSHEADING",
        L"FWAPP_FAILED",
        L"FWAPP_NORESPONSE",
        L"FWAPP_INVALIDFW",
        L"FWAPP_TIMEOUT",
        L"FWAPP_FWWRITEERR",
        L"FWAPP_AUTHFAIL",
        L"FWAPP_NOTREQUIRED",
        L"FWAPP_IGNORED",
        L"FWAPP_COMPLETE",
        L"FWAPP_WARNINGHEADING",
        L"FWAPP_ERRORHEADING",
        L"FWAPP_ERR_INSTALLATION",
        L"FWAPP_ERR_REINSTALL",
        L"FWAPP_ERR_CONFIGFILES",
        L"FWAPP_ERR_CONTACT_SUPPORT",
        L"FWAPP_ERR_COMMON_REASON",
        L"FWAPP_ERR_UPGRADE_INVALID_FW",
        L"FWAPP_ERR_UPGRADE_NOT_REQUIRED",
        L"FWAPP_ERR_UPGRADE_NOT_REQUIRED2",
        L"FWAPP_ERR_UPGRADE_INVALIDVERSION",
        L"FWAPP_ERR_UPGRADE_INVALIDVERSION2",
        L"FWAPP_FW_UPGRADE_FAILED",
        L"FWAPP_FW_UPGRADE_FAILED_INVALIDXML",
        L"FWAPP_FW_UPGRADE_FAILED_INVALIDMODEL",
        L"FWAPP_FW_UPGRADE_FAILED_DEVICENORESPONSE",
        L"FWAPP_FW_UPGRADE_FAILED_TIMEOUT",
        L"FWAPP_FW_UPGRADE_FAILED_FLASHWRITEERROR",
        L"FWAPP_FW_UPGRADE_FAILED_RECOVERYMODE",
        L"FWAPP_FW_UPGRADE_FAILED_FWFILENOTEXISTS",
        L"FWAPP_FW_UPGRADE_FAILED_INVALIDNWCREDENTIALS",
        L"FWAPP_DL_HEADING_MODEL_NAME",
        L"FWAPP_DL_HEADING_FW_VERSION",
        L"FWAPP_DL_HEADING_PORT",
        L"FWAPP_DL_HEADING_LOCATION",
        L"FWAPP_DL_HEADING",
        L"FWAPP_DL_TITLE",
        L"FWAPP_DL_NEXTMSG",
        L"FWAPP_DL_ADDPRINTERMSG",
        L"FWAPP_DL_DEVICESEARCH_BTN_TEXT",
        L"FWAPP_VALIDIPADDRESS",
        L"FWAPP_WELCOME",
        L"FWAPP_WELCOME1",
        L"FWAPP_WELCOME2",
        L"FWAPP_WELCOME3",
        L"FWAPP_UA_TITLE",
        L"FWAPP_UA_MSG",
        L"FWAgreementMsg",
        L"FWAPP_ABOUT_VERSION",
        L"FWAPP_ABOUT_COPYRIGHT",
        L"FWAPP_NW_COM_MSG1",
        L"FWAPP_USB_COM_MSG1",
        L"FWAPP_RETRY_MSG",
        L"FWAPP_WARNING_CANCEL",
        L"FWAPP_YES",
        L"FWAPP_YES ",
        L"FWAPP_NO",
        L"FWAPP_No",
        L"FWAPP_SEARCH_TITLE",
        L"FWAPP_SEARCH_HEADING",
        L"FWAPP_NW_AUTH_TITLE",
        L"FWAPP_NW_AUTH_INFO",
        L"FWAPP_NW_AUTH_USERGUIDESTR",
        L"FWAPP_NW_AUTH_USERNAME",
        L"FWAPP_NW_AUTH_PASSWORD",
        L"FWAPP_NW_AUTH_Ok",
        L"FWAPP_NW_AUTH_ERROR_LOGIN_FAILED",
    };
    for (const wchar_t* key : keys)
        EXPECT_FALSE(LoadUiString(key).IsEmpty()) << tp::WideToUtf8(key);
    wizard.Leave();
}
