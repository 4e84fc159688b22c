// The skinned tab control: hot tracking only over items, the selected tab
// drawn last and larger, the edge parts, button-style tabs without a pane.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectTab.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/module.h"
#include "win/tabctrl.h"

namespace {

// Part p of "TAB" in state s is 0xB0ppss; the push button 0x7001ss.
constexpr uint32_t TabColour(int part, int state)
{
    // Worked example: TabColour(5, 3) = 0xB00000 + 0x500 + 3 = 0xB00503, the TopTabItem's third
    // frame, which the tests read as selected; frame 1 is normal and frame 2 is hot.
    return 0xB00000u + uint32_t(part) * 0x100u + uint32_t(state);
}
// TabButtonColour(3) = 0x700103, the push button's third frame, which the selected button-style
// tab is drawn with.
constexpr uint32_t TabButtonColour(int state)
{
    return 0x700100u + uint32_t(state);
}
// The fill of the parent's brush, RGB(0x22, 0x44, 0x66), as the canvas reads it back.
constexpr uint32_t kTabParentFill = 0x224466;

// The item, left-edge and right-edge parts have five vertical frames each and the pane has one; a
// push-button section gives the look of TCS_BUTTONS tabs.
skintest::SyntheticSkin TabSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\n";
    const struct {
        int part;
        const char* name;
        int count;
    } parts[] = {{5, "TopTabItem", 5}, {6, "TopTabItemLeftEdge", 5}, {7, "TopTabItemRightEdge", 5}, {9, "Pane", 1}};
    for (const auto& p : parts) {
        std::vector<uint32_t> colours;
        for (int state = 1; state <= p.count; ++state)
            colours.push_back(TabColour(p.part, p.count == 1 ? 0 : state));
        const std::string file = "TAB" + std::to_string(p.part) + ".PNG";
        skin.images.push_back(skintest::FlatFrames(file, 8, 8, colours, false));
        skin.ini += std::string("[Tab.") + p.name + "]\nImageFile = " + file +
                    "\nImageLayout = Vertical\nImageCount = " + std::to_string(p.count) + "\n";
    }
    std::vector<uint32_t> push;
    for (int state = 1; state <= 5; ++state)
        push.push_back(TabButtonColour(state));
    skin.images.push_back(skintest::FlatFrames("PUSH.PNG", 8, 8, push, false));
    skin.ini += "[Button.PushButton]\nImageFile = PUSH.PNG\nImageLayout = Vertical\nImageCount = 5\n";
    return skin;
}

// Held globally because TabParentAnswer is a plain function with no context of its own; it is
// created in SetUp and deleted in TearDown.
HBRUSH g_tabParentBrush = nullptr;

// The parent's answer to WM_CTLCOLORSTATIC gives the fill the tests find where button-style tabs
// leave no pane; every other message gets no answer from here.
std::optional<LRESULT> TabParentAnswer(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CTLCOLORSTATIC)
        return reinterpret_cast<LRESULT>(g_tabParentBrush);
    return std::nullopt;
}

class SkinTabs : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        comctl_ = LoadLibraryW(L"COMCTL32.DLL");
        ASSERT_NE(comctl_, nullptr);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(TabSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        g_tabParentBrush = CreateSolidBrush(RGB(0x22, 0x44, 0x66));
        // Set before the parent is created, so the parent answers from the start.
        log.answer = &TabParentAnswer;
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        DeleteObject(g_tabParentBrush);
        g_tabParentBrush = nullptr;
        if (comctl_)
            FreeLibrary(comctl_);
    }
    // A 240 x 120 tab control at (10, 10) with count items, named in turn from four names (i % 4);
    // the selected item is made current after all items are inserted.
    HWND Tabs(DWORD style, int count, int selected)
    {
        HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, 240, 120, parent_,
                                    nullptr, nullptr, nullptr);
        EXPECT_NE(tabs, nullptr);
        // The skin object is attached only when the manager has not already made one for the new
        // window, so no second object is attached.
        if (tabs && !SKGetSkinManager()->FindSkinObject(tabs))
            SKGetSkinManager()->AttachSkinObject(tabs, WC_TABCONTROLW, nullptr, FALSE);
        const wchar_t* names[] = {L"One", L"Two", L"Three", L"Four"};
        for (int i = 0; i < count; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t*>(names[i % 4]);
            SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        SendMessageW(tabs, TCM_SETCURSEL, selected, 0);
        return tabs;
    }
    CSKSkinObjectTab* Object(HWND tabs)
    {
        return dynamic_cast<CSKSkinObjectTab*>(SKGetSkinManager()->FindSkinObject(tabs));
    }
    static RECT ItemRect(HWND tabs, int item)
    {
        RECT rect{};
        SendMessageW(tabs, TCM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    // The canvas matches the control's 240 x 120; erasing comes first, so whatever the background
    // message paints lies under what the print then draws.
    static std::unique_ptr<Canvas> Print(HWND tabs)
    {
        auto canvas = std::make_unique<Canvas>(240, 120, 0x5A5A5A);
        SendMessageW(tabs, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas->dc()), 0);
        SendMessageW(tabs, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }

    TempFolder folder_;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
};

TEST_F(SkinTabs, HotOnlyOverItems)
{
    HWND tabs = Tabs(0, 3, 0);
    CSKSkinObjectTab* object = Object(tabs);
    ASSERT_NE(object, nullptr);
    const RECT second = ItemRect(tabs, 1);
    SendMessageW(tabs, WM_MOUSEMOVE, 0, MAKELPARAM(100, 80));
    EXPECT_EQ(object->GetHotItem(), -1) << "the pane is no item";
    SendMessageW(tabs, WM_MOUSEMOVE, 0, MAKELPARAM(second.left + 3, second.top + 3));
    EXPECT_EQ(object->GetHotItem(), 1);
    // Item 1 of three is a middle item, so it uses the plain item part, in frame 2, the hot one.
    EXPECT_EQ(Print(tabs)->at(second.left + 3, second.top + 3) & 0xFFFFFF, TabColour(5, 2));
    SendMessageW(tabs, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(object->GetHotItem(), -1);
}

// Parts and states by position; the selected tab last and 2 pixels larger.
TEST_F(SkinTabs, ItemPartsAndTheSelectedTabOnTop)
{
    struct Case {
        const char* name;
        int count, selected, item;
        uint32_t expected;
    };
    // The first item uses the left-edge part and the last item uses the right-edge part unless it
    // is selected, in which case it takes the plain item part; a lone item is both first and
    // selected, and it keeps the left edge in the selected frame.
    const Case cases[] = {
        {"first item: left edge", 3, 1, 0, TabColour(6, 1)},
        {"middle item selected", 3, 1, 1, TabColour(5, 3)},
        {"last item: right edge", 3, 1, 2, TabColour(7, 1)},
        {"last item selected: plain item", 3, 2, 2, TabColour(5, 3)},
        {"single item, selected: left edge", 1, 0, 0, TabColour(6, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND tabs = Tabs(0, c.count, c.selected);
        const RECT rect = ItemRect(tabs, c.item);
        auto canvas = Print(tabs);
        // Sampling 3 pixels in from the corner keeps the sample past the 2 pixels that a grown
        // selected neighbour covers.
        EXPECT_EQ(canvas->at(rect.left + 3, rect.top + 3) & 0xFFFFFF, c.expected);
        DestroyWindow(tabs);
    }
    HWND tabs = Tabs(0, 3, 1);
    const RECT selected = ItemRect(tabs, 1);
    auto canvas = Print(tabs);
    // The selected tab reaches 2 pixels past its left side and through right + 1 (right is
    // exclusive), covering its neighbours; right + 2 already shows the last item's right-edge part
    // in frame 1.
    EXPECT_EQ(canvas->at(selected.left - 2, selected.top + 5) & 0xFFFFFF, TabColour(5, 3)) << "over the neighbour";
    EXPECT_EQ(canvas->at(selected.right + 1, selected.top + 5) & 0xFFFFFF, TabColour(5, 3));
    EXPECT_EQ(canvas->at(selected.right + 2, selected.top + 5) & 0xFFFFFF, TabColour(7, 1));
    EXPECT_EQ(canvas->at(120, 100) & 0xFFFFFF, TabColour(9, 0)) << "the pane";
}

TEST_F(SkinTabs, ButtonsHaveNoPane)
{
    // TCS_BUTTONS with the second of three selected: the buttons use the push-button part, frame 1
    // for normal and frame 3 for selected, and the area below them shows the parent's brush
    // instead of a pane.
    HWND tabs = Tabs(TCS_BUTTONS, 3, 1);
    auto canvas = Print(tabs);
    EXPECT_EQ(canvas->at(120, 100) & 0xFFFFFF, kTabParentFill);
    const RECT first = ItemRect(tabs, 0);
    const RECT second = ItemRect(tabs, 1);
    EXPECT_EQ(canvas->at(first.left + 2, first.top + 2) & 0xFFFFFF, TabButtonColour(1));
    EXPECT_EQ(canvas->at(second.left + 2, second.top + 2) & 0xFFFFFF, TabButtonColour(3));
}

}  // namespace

namespace {

// A skinned window with a skinned tab control, a static on the tab's pane
// and one beside it; what the window answers each static's colour request.
TEST_F(SkinTabs, ControlsOnThePaneTakeThePanesBrush)
{
    log.answer = nullptr;  // the skin answers for the window
    // A second popup, separate from parent_, with the skin's window object attached under
    // WindowLog's class name.
    HWND window = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
    // Made before the tab control; at (40, 80), its 60 x 16 lies wholly inside the tab control's
    // 10 to 250 by 10 to 130.
    HWND onPane =
        CreateWindowExW(0, L"Static", L"on", WS_CHILD | WS_VISIBLE, 40, 80, 60, 16, window, nullptr, nullptr, nullptr);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 240, 120, window, nullptr,
                                nullptr, nullptr);
    // Starting at x = 280, it lies right of the tab control's right edge at 250.
    HWND beside = CreateWindowExW(0, L"Static", L"off", WS_CHILD | WS_VISIBLE, 280, 80, 60, 16, window, nullptr,
                                  nullptr, nullptr);
    // Running from x = 200 to 280, it straddles the tab control's right edge at 250.
    HWND overEdge = CreateWindowExW(0, L"Static", L"edge", WS_CHILD | WS_VISIBLE, 200, 80, 80, 16, window, nullptr,
                                    nullptr, nullptr);
    if (!SKGetSkinManager()->FindSkinObject(tabs))
        SKGetSkinManager()->AttachSkinObject(tabs, WC_TABCONTROLW, nullptr, FALSE);
    // Each item is appended at the current item count.
    for (const wchar_t* name : {L"One", L"Two"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(name);
        SendMessageW(tabs, TCM_INSERTITEMW, int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                     reinterpret_cast<LPARAM>(&item));
    }
    // This compares colours, not handles: the returned brush fills an 8 x 8 canvas, and its centre
    // pixel is read back.
    auto answer = [&](HWND control) {
        Canvas canvas(8, 8, 0x5A5A5A);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
            window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(control)));
        RECT whole{0, 0, 8, 8};
        FillRect(canvas.dc(), &whole, brush);
        return canvas.at(4, 4) & 0xFFFFFF;
    };
    EXPECT_EQ(answer(onPane), TabColour(9, 0)) << "on the pane";
    const uint32_t face = answer(beside);
    EXPECT_NE(face, TabColour(9, 0)) << "beside the tab control";
    // A control that lies only partly over the pane gets the same answer as one that lies wholly
    // beside the tab control.
    EXPECT_EQ(answer(overEdge), face) << "only partly on the pane";
}

}  // namespace
