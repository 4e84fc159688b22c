// Controls that paint themselves and take only the skin's colours or
// settings, over the tests' stand-ins: the tree view's colours while
// skinned and its defaults after, the status bar told to read its font and
// height again, the month calendar's six colours.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectTreeView.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinFakeControls.h"
#include "support/SkinSynthetic.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/commctrl.h"
#include "win/imagelist.h"

namespace {

using skintest::FakeMessage;

skintest::SyntheticSkin ViewsSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nWindow = 5 11 10\nWindowText = 7 11 10\nGrayText = 17 11 10\n"
               "ActiveCaption = 2 11 10\nCaptionText = 9 11 10\n";
    return skin;
}

class SkinViews : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        LoadSkin();
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
    }
    void LoadSkin()
    {
        ASSERT_TRUE(
            SKGetSkinManager()->LoadSkinFile(ViewsSkin().WriteFolder(folders_.emplace_back()).c_str(), L"SYNTH.INI"));
    }
    HWND Fake(const wchar_t* className)
    {
        skintest::FakeControl* data = &fakes_.emplace_back();
        HWND window = skintest::CreateFakeControl(className, data, 0, RECT{10, 10, 200, 100}, parent_);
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
    EXPECT_EQ(data.Told(TVM_SETBKCOLOR), (std::vector<FakeMessage>{{TVM_SETBKCOLOR, 0, LPARAM(RGB(5, 11, 10))}}))
        << "at creation";
    EXPECT_EQ(data.Told(TVM_SETTEXTCOLOR), (std::vector<FakeMessage>{{TVM_SETTEXTCOLOR, 0, LPARAM(RGB(7, 11, 10))}}));
    data.told.clear();
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    EXPECT_EQ(data.Told(TVM_SETBKCOLOR), (std::vector<FakeMessage>{{TVM_SETBKCOLOR, 0, LPARAM(-1)}}));
    EXPECT_EQ(data.Told(TVM_SETTEXTCOLOR), (std::vector<FakeMessage>{{TVM_SETTEXTCOLOR, 0, LPARAM(-1)}}));
    EXPECT_EQ(data.Told(TVM_SETLINECOLOR), (std::vector<FakeMessage>{{TVM_SETLINECOLOR, 0, LPARAM(CLR_DEFAULT)}}));
    data.told.clear();
    LoadSkin();
    EXPECT_EQ(data.Told(TVM_SETLINECOLOR), (std::vector<FakeMessage>{{TVM_SETLINECOLOR, 0, LPARAM(RGB(17, 11, 10))}}));
}

TEST_F(SkinViews, StatusBarReadsItsSettingsAgain)
{
    HWND status = Fake(L"msctls_statusbar32");
    skintest::FakeControl& data = Data(status);
    EXPECT_EQ(data.Told(WM_WININICHANGE).size(), 1u) << "sent at creation";
    data.told.clear();
    SKGetSkinManager()->RefreshSkin();
    tessel::platform::ProcessPendingMessages();
    EXPECT_GE(data.Told(WM_WININICHANGE).size(), 1u) << "posted when the skin's metrics change";
}

TEST_F(SkinViews, MonthCalendarTakesTheSkinsColours)
{
    HWND calendar = Fake(MONTHCAL_CLASSW);
    skintest::FakeControl& data = Data(calendar);
    data.told.clear();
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

}  // namespace
