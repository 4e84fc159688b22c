// Controls that paint themselves and take only the skin's colours or
// settings, over the tests' stand-ins: the tree view's colours while
// skinned and its defaults after, the status bar told to read its font and
// height again, the month calendar's six colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectMDIClient.h"
#include "app/skin/controls/SKSkinObjectTreeView.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/imagelist.h"
#include "win/input.h"

namespace {

using skintest::FakeMessage;

// The "no date" box of state s is 0x7003ss.
constexpr uint32_t ViewsCheckColour(int state)
{
    // State 5, for example, gives 0x700305.
    return 0x700300u + uint32_t(state);
}

// The sys-metric colours end up as the tree, calendar and date-time colours, and the ComboBox
// BorderColor 160 0 16 (0xA00010) becomes the date-time border.
skintest::SyntheticSkin ViewsSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nWindow = 5 11 10\nWindowText = 7 11 10\nGrayText = 17 11 10\n"
               "ActiveCaption = 2 11 10\nCaptionText = 9 11 10\nBtnFace = 15 11 10\n"
               "[ComboBox]\nBgType = BorderFill\nBorderColor = 160 0 16\n";
    std::vector<uint32_t> boxes;
    for (int state = 1; state <= 12; ++state)
        boxes.push_back(ViewsCheckColour(state));
    // There are twelve 13 x 13 frames, one per check box state, stacked vertically.
    skin.images.push_back(skintest::FlatFrames("CHECK.PNG", 13, 13, boxes, false));
    skin.ini += "[Button.CheckBox]\nImageFile = CHECK.PNG\nImageCount = 12\nImageLayout = Vertical\n"
                "SizingType = TrueSize\n";
    return skin;
}

class SkinViews : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The skin is loaded before the parent is made, so every control made in a test is created
        // while skinned.
        LoadSkin();
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // The skin is unloaded only after the base teardown has run.
        SKGetSkinManager()->LoadSkinFile(L"", L"");
    }
    void LoadSkin()
    {
        // Each load writes into a new folder; the deque keeps every folder alive until the fixture
        // ends.
        ASSERT_TRUE(
            SKGetSkinManager()->LoadSkinFile(ViewsSkin().WriteFolder(folders_.emplace_back()).c_str(), L"SYNTH.INI"));
    }
    HWND Fake(const wchar_t* className, DWORD style = 0, const skintest::FakeControl& fixture = {})
    {
        // The fixture is copied into the deque, whose elements do not move, so the pointer stays
        // valid for the control's life.
        skintest::FakeControl* data = &fakes_.emplace_back(fixture);
        // Every fake is 190 x 24; the date-time tests use that width for their canvas and for the
        // button strip at x 187.
        HWND window = skintest::CreateFakeControl(className, data, style, RECT{10, 10, 200, 34}, parent_);
        EXPECT_NE(window, nullptr);
        return window;
    }
    skintest::FakeControl& Data(HWND window)
    {
        return *reinterpret_cast<skintest::FakeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

    std::deque<skintest::FakeControl> fakes_;
    std::deque<TempFolder> folders_;
    HWND parent_ = nullptr;
};

TEST_F(SkinViews, TreeViewColoursAndTheirDefaults)
{
    HWND tree = Fake(WC_TREEVIEWW);
    ASSERT_NE(dynamic_cast<CSKSkinObjectTreeView*>(SKGetSkinManager()->FindSkinObject(tree)), nullptr);
    skintest::FakeControl& data = Data(tree);
    // At creation the skin sets the Window colour (5 11 10) as the background.
    EXPECT_EQ(data.Told(TVM_SETBKCOLOR), (std::vector<FakeMessage>{{TVM_SETBKCOLOR, 0, LPARAM(RGB(5, 11, 10))}}))
        << "at creation";
    EXPECT_EQ(data.Told(TVM_SETTEXTCOLOR), (std::vector<FakeMessage>{{TVM_SETTEXTCOLOR, 0, LPARAM(RGB(7, 11, 10))}}));
    // The log is cleared so that only the unload's messages are counted.
    data.told.clear();
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    // After unloading, -1 and CLR_DEFAULT give the control its own colours again.
    EXPECT_EQ(data.Told(TVM_SETBKCOLOR), (std::vector<FakeMessage>{{TVM_SETBKCOLOR, 0, LPARAM(-1)}}));
    EXPECT_EQ(data.Told(TVM_SETTEXTCOLOR), (std::vector<FakeMessage>{{TVM_SETTEXTCOLOR, 0, LPARAM(-1)}}));
    EXPECT_EQ(data.Told(TVM_SETLINECOLOR), (std::vector<FakeMessage>{{TVM_SETLINECOLOR, 0, LPARAM(CLR_DEFAULT)}}));
    data.told.clear();
    LoadSkin();
    // Reloading sets the line colour from GrayText (17 11 10).
    EXPECT_EQ(data.Told(TVM_SETLINECOLOR), (std::vector<FakeMessage>{{TVM_SETLINECOLOR, 0, LPARAM(RGB(17, 11, 10))}}));
}

TEST_F(SkinViews, StatusBarReadsItsSettingsAgain)
{
    HWND status = Fake(L"msctls_statusbar32");
    skintest::FakeControl& data = Data(status);
    // WM_WININICHANGE makes the status bar read its font and height again.
    EXPECT_EQ(data.Told(WM_WININICHANGE).size(), 1u) << "sent at creation";
    data.told.clear();
    SKGetSkinManager()->RefreshSkin();
    // The message is posted on refresh, so it only arrives once pending messages are processed.
    tessel::platform::ProcessPendingMessages();
    EXPECT_GE(data.Told(WM_WININICHANGE).size(), 1u) << "posted when the skin's metrics change";
}

TEST_F(SkinViews, MonthCalendarTakesTheSkinsColours)
{
    HWND calendar = Fake(MONTHCAL_CLASSW);
    skintest::FakeControl& data = Data(calendar);
    data.told.clear();
    // The refresh sends the calendar's colours again; earlier messages may come before them, so
    // only the last six are compared.
    SKGetSkinManager()->RefreshSkin();
    const std::vector<FakeMessage> expected{
        {MCM_SETCOLOR, MCSC_BACKGROUND, LPARAM(RGB(5, 11, 10))},
        {MCM_SETCOLOR, MCSC_MONTHBK, LPARAM(RGB(5, 11, 10))},
        {MCM_SETCOLOR, MCSC_TEXT, LPARAM(RGB(7, 11, 10))},
        {MCM_SETCOLOR, MCSC_TITLEBK, LPARAM(RGB(2, 11, 10))},
        {MCM_SETCOLOR, MCSC_TITLETEXT, LPARAM(RGB(9, 11, 10))},
        {MCM_SETCOLOR, MCSC_TRAILINGTEXT, LPARAM(RGB(17, 11, 10))},
    };
    const std::vector<FakeMessage> told = data.Told(MCM_SETCOLOR);
    ASSERT_GE(told.size(), expected.size());
    EXPECT_EQ(std::vector<FakeMessage>(told.end() - 6, told.end()), expected);
}

// The "no date" box by the control's answer and state; the skin's border
// (the control draws its own button from common controls 6.10 on).
TEST_F(SkinViews, DateTimeBoxAndBorder)
{
    struct Case {
        const char* name;
        int systemTime;
        bool enabled;
        uint32_t box;
    };
    // Without a date the box is in state 1, or 4 when disabled; with a date it is in state 5, or 8
    // when disabled.
    const Case cases[] = {
        {"no date", GDT_NONE, true, ViewsCheckColour(1)},
        {"a date", GDT_VALID, true, ViewsCheckColour(5)},
        {"no date, disabled", GDT_NONE, false, ViewsCheckColour(4)},
        {"a date, disabled", GDT_VALID, false, ViewsCheckColour(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skintest::FakeControl fixture;
        fixture.systemTime = c.systemTime;
        HWND picker = Fake(DATETIMEPICK_CLASSW, DTS_SHOWNONE, fixture);
        EnableWindow(picker, c.enabled);
        // The canvas matches the 190 x 24 client.
        Canvas canvas(190, 24, 0x5A5A5A);
        SendMessageW(picker, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        EXPECT_EQ(canvas.at(12, 12) & 0xFFFFFF, c.box);
        // Column 0 holds the ComboBox border, 160 0 16, which is 0xA00010.
        EXPECT_EQ(canvas.at(0, 12) & 0xFFFFFF, 0xA00010u);
        // Column 1 is the fill inside the border: Window (5 11 10) when enabled, BtnFace (15 11
        // 10) when disabled.
        EXPECT_EQ(canvas.at(1, 12) & 0xFFFFFF, c.enabled ? 0x050B0Au : 0x0F0B0Au) << "the window or face colour";
        DestroyWindow(picker);
    }
}

// A click on the button strip opens the calendar as Alt+Down would; not
// with an up-down, not elsewhere.
TEST_F(SkinViews, DateTimeButtonStripOpensTheCalendar)
{
    struct Case {
        const char* name;
        DWORD style;
        int x;
        bool opens;
    };
    // x = 187 is three pixels inside the right edge of the 190-wide picker, where the strip lies;
    // x = 40 is in the text; the up-down style has no strip.
    const Case cases[] = {
        {"button strip", 0, 190 - 3, true},
        {"the text", 0, 40, false},
        {"up-down style", DTS_UPDOWN, 190 - 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND picker = Fake(DATETIMEPICK_CLASSW, c.style);
        skintest::FakeControl& data = Data(picker);
        data.told.clear();
        // A click is enough; the skin answers it with a WM_SYSKEYDOWN of VK_DOWN and focuses the
        // picker.
        SendMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 12));
        const std::vector<FakeMessage> keys = data.Told(WM_SYSKEYDOWN);
        EXPECT_EQ(keys.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(keys[0].wParam, WPARAM(VK_DOWN));
            EXPECT_EQ(GetFocus(), picker);
        }
        DestroyWindow(picker);
    }
}

TEST_F(SkinViews, DateTimeCalendarColours)
{
    HWND picker = Fake(DATETIMEPICK_CLASSW);
    skintest::FakeControl& data = Data(picker);
    data.told.clear();
    SKGetSkinManager()->RefreshSkin();
    // The six colours go through DTM_SETMCCOLOR; the first of the last six is the background and
    // the last is the trailing text.
    const std::vector<FakeMessage> told = data.Told(DTM_SETMCCOLOR);
    ASSERT_GE(told.size(), 6u);
    EXPECT_EQ(told.back(), (FakeMessage{DTM_SETMCCOLOR, MCSC_TRAILINGTEXT, LPARAM(RGB(17, 11, 10))}));
    EXPECT_EQ(told[told.size() - 6], (FakeMessage{DTM_SETMCCOLOR, MCSC_BACKGROUND, LPARAM(RGB(5, 11, 10))}));
}

LRESULT CALLBACK ViewsSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is the system procedure that the router falls back to.
    return DefWindowProcW(window, message, wParam, lParam);
}

// MDI children with an application procedure: their frames through the
// routing of the default procedure.
std::optional<LRESULT> ViewsRoutedDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Only when the router handles the message is its result returned; otherwise nullopt.
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&ViewsSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return std::nullopt;
}

// A maximised skinned child keeps its borders just outside the client when
// the client is resized; a nested arrange goes straight to the client.
TEST_F(SkinViews, MDIClientKeepsItsChildrenInOrder)
{
    // The routed default has to be in place before the child is created.
    log.answer = &ViewsRoutedDefault;
    skintest::FakeControl fixture;
    HWND client = Fake(L"MDIClient", 0, fixture);
    auto* object = dynamic_cast<CSKSkinObjectMDIClient*>(SKGetSkinManager()->FindSkinObject(client));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsSubclassed()) << "always subclassed";
    HWND child = log.Create(WS_CHILD | WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, RECT{0, 0, 100, 60}, client);
    // The child is attached by hand only when the manager has not already skinned it.
    if (!SKGetSkinManager()->FindSkinObject(child))
        SKGetSkinManager()->AttachSkinObject(child, WindowLog::kClass, nullptr, FALSE);
    CSKSkinObjectFrame* frame = SKAcquireFrameObject(child);
    ASSERT_NE(frame, nullptr);
    frame->InternalRelease();
    const RECT borders = frame->GetBorders();
    // Non-zero borders are needed, or the placement checks below would pass without any
    // adjustment.
    ASSERT_GT(borders.top, 0);
    // The fake's active child must be this one for the resize to reach it.
    Data(client).active = child;
    Data(client).told.clear();

    // For the 150 x 80 client the child is placed with its client covering it: e.g. borders of 4
    // put its left edge 4 pixels to the left and make it 158 wide.
    SetWindowPos(client, nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER);
    RECT placed{};
    GetWindowRect(child, &placed);
    RECT origin{};
    GetWindowRect(client, &origin);
    EXPECT_EQ(placed.left - origin.left, -borders.left);
    EXPECT_EQ(placed.top - origin.top, -borders.top);
    EXPECT_EQ(placed.right - placed.left, 150 + borders.left + borders.right);
    EXPECT_EQ(placed.bottom - placed.top, 80 + borders.top + borders.bottom);
    // The skin handles the resize itself and does not pass WM_SIZE to the client procedure.
    EXPECT_TRUE(Data(client).Told(WM_SIZE).empty()) << "not passed on";

    // With nestArrange the fake client issues a second arrange while it handles the first.
    Data(client).nestArrange = true;
    log.Clear();
    SendMessageW(client, WM_MDITILE, 0, 0);
    EXPECT_EQ(Data(client).Told(WM_MDITILE).size(), 2u) << "both reach the client";
    // The children are recalculated only once, for the outer arrange, and the arranging flag is
    // clear again afterwards.
    EXPECT_EQ(log.Only(child, {WM_NCCALCSIZE}).size(), 1u) << "the children once, for the outer arrange";
    EXPECT_FALSE(object->IsArranging());
}

}  // namespace
