#include <gtest/gtest.h>

#include <string>

#include "demo.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/image_compare.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/module.h"

using namespace tessel::platform;

namespace {

POINT ScreenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

void ClickAt(POINT p)
{
    InjectClick(p.x, p.y);
}

class Demo : public WindowTest {};

}  // namespace

// The demo dialog in this process with the test font, driven through the
// test interface as a user would: the progress bar fills on the clock, a
// click ticks row 3's box, the keys select row 5 and move on to the edit,
// text goes into it (the picture is taken then), a click shows the second
// tab and OK ends the dialog.
TEST_F(Demo, DrivenLikeAUserItGivesItsStateAndLooksAsItsPicture)
{
    VirtualClock clock;
    clock.Install();
    HWND dialog = nullptr;
    int settled = 0;
    HBITMAP shot = nullptr;
    auto item = [&](int id) { return GetDlgItem(dialog, id); };

    RunWhenIdle([&] { dialog = GetActiveWindow(); });
    for (int step = 0; step < gallery::kDemoSteps; ++step)
        RunWhenIdle([&] { clock.Advance(gallery::kDemoStepMs); });
    RunWhenIdle([&] {
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(item(gallery::kDemoList), LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
        ClickAt(ScreenPoint(item(gallery::kDemoList), row.left + 12, (row.top + row.bottom) / 2));
    });
    RunWhenIdle([&] {
        InjectKeyPress(VK_HOME);
        for (int i = 0; i < 5; ++i)
            InjectKeyPress(VK_DOWN);
        InjectKeyPress(VK_TAB);
    });
    RunWhenIdle([&] { InjectText(L"hello"); });
    RunWhenIdle([&] {
        UpdateWindow(dialog);
        shot = SnapshotWindow(dialog);
        RECT tab{};
        SendMessageW(item(gallery::kDemoTabs), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
        ClickAt(ScreenPoint(item(gallery::kDemoTabs), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    });
    RunWhenIdle([&] {
        RECT ok;
        GetClientRect(item(IDOK), &ok);
        ClickAt(ScreenPoint(item(IDOK), ok.right / 2, ok.bottom / 2));
    });

    gallery::DemoResult result = gallery::RunDemo(GetModuleHandleW(nullptr), [&](HWND d) {
        ++settled;
        EXPECT_EQ(d, dialog);
        EXPECT_EQ(SendMessageW(GetDlgItem(d, gallery::kDemoProgress), PBM_GETPOS, 0, 0), gallery::kDemoSteps);
    });
    clock.Uninstall();

    EXPECT_EQ(settled, 1);
    EXPECT_EQ(result.button, IDOK);
    EXPECT_EQ(result.checked, std::vector<int>{3});
    EXPECT_EQ(result.selected, 5);
    EXPECT_EQ(result.text, L"hello");
    EXPECT_EQ(result.tab, 1);
    EXPECT_EQ(gallery::Describe(result), "button 1 checked 3 selected 5 tab 1 text hello");
    ASSERT_NE(shot, nullptr);
    BITMAP size{};
    GetObjectW(shot, sizeof(size), &size);
    EXPECT_TRUE(MatchesPng(shot, std::string(TESSEL_GOLDEN_DIR) + "/demo_dialog.png",
                           RECT{0, 0, size.bmWidth, size.bmHeight}, "demo_dialog"));
    DeleteObject(shot);
}
