// The application frame: the menu bar's layout in rows, its drawing in the
// skin's colours, hit testing and hot tracking, the refresh through the
// skinned DrawMenuBar, and the skinned system menu on a right click.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/menu/SKSkinMenuHooks.h"
#include "app/skin/menu/SKSkinObjectApplicationFrame.h"
#include "app/skin/menu/SKSkinPopupMenu.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/sysmetrics.h"

namespace {

// The skin's colours the menu bar uses: 15 face, 5 the bottom line, 13 and
// 14 a hot item, 7 text, 17 disabled text.
constexpr uint32_t kAppBarFace = 0x0F0B0A;
// Each constant is its ini entry's three numbers read as 0xRRGGBB, e.g. Highlight 13 32 64 gives
// 0x0D2040; the pixels are compared in this form after masking with 0xFFFFFF.
constexpr uint32_t kAppBarLine = 0x050B0A;
constexpr uint32_t kAppBarHot = 0x0D2040;
constexpr uint32_t kAppBarText = 0x070B0A;
constexpr uint32_t kAppBarHotText = 0x0E0B0A;
constexpr uint32_t kAppBarGreyText = 0x110B0A;

// SetUp installs the virtual clock, writes and loads a synthetic skin and turns on every apply
// flag. TearDown undoes these in reverse order.
class SkinApplicationFrame : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        clock_.Install();
        skintest::SyntheticSkin skin;
        // Only the six colours the menu bar draws with and a caption height are set.
        skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nWindow = 5 11 10\nHighlight = 13 32 64\n"
                   "HighlightText = 14 11 10\nMenuText = 7 11 10\nGrayText = 17 11 10\nCaptionBarHeight = 24\n";
        const std::wstring path = skin.WriteFolder(folder_);
        // Every test needs the skin loaded, so a failure here ends the test.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
    }
    void TearDown() override
    {
        // Tests switch flags off; restoring them here means the next test starts with every flag
        // set.
        SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
        WindowTest::TearDown();
        // Loading empty names drops the skin, and this happens only after the base class's
        // TearDown has run.
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        clock_.Uninstall();
    }
    // SWP_FRAMECHANGED makes the window recalculate its non-client area after SetMenu, so the skin
    // lays out the bar before the test reads it; this happens even when there is no menu.
    HWND Window(DWORD style, const RECT& rect, HMENU menu, HWND parent = nullptr)
    {
        HWND window = log.Create(style, rect, parent);
        if (menu)
            SetMenu(window, menu);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return window;
    }
    // Null when the window has no skin object or its object is of another class, which is why each
    // test asserts non-null before use.
    CSKSkinObjectApplicationFrame* Frame(HWND window)
    {
        CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(window);
        return object && object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectApplicationFrame))
                   ? static_cast<CSKSkinObjectApplicationFrame*>(object)
                   : nullptr;
    }
    // The items' rectangles (frame coordinates) of a frame's bar.
    static std::vector<RECT> ItemRects(CSKSkinObjectApplicationFrame* frame)
    {
        std::vector<RECT> rects;
        CSKSkinPopupMenu* bar = frame->GetMenuBarObject();
        for (int i = 0; i < bar->GetItemCount(); ++i)
            rects.push_back(bar->GetItem(i)->m_rect);
        return rects;
    }
    // Each text becomes a popup holding one "&Item", with ids counting up from 100; extraFlags are
    // added to each top-level entry.
    static HMENU BarMenu(const std::vector<std::wstring>& texts, UINT extraFlags = 0)
    {
        HMENU menu = CreateMenu();
        UINT id = 100;
        for (const std::wstring& text : texts) {
            HMENU popup = CreatePopupMenu();
            AppendMenuW(popup, MF_STRING, id++, L"&Item");
            AppendMenuW(menu, MF_POPUP | extraFlags, UINT_PTR(popup), text.c_str());
        }
        return menu;
    }
    // Item rectangles are relative to the window's top-left corner, while WM_NCHITTEST and the hot
    // tracking take screen points.
    POINT FrameToScreen(HWND window, POINT point)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return POINT{rect.left + point.x, rect.top + point.y};
    }
    // Integer halves, e.g. {10, 0, 31, 20} gives {20, 10}.
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    tessel::platform::VirtualClock clock_;
    TempFolder folder_;
};

// TRUE only for WM_INITDIALOG and FALSE for every other message, so the default handling runs for
// all of them.
INT_PTR CALLBACK AppFrameDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

TEST_F(SkinApplicationFrame, IsTheFactorysDefault)
{
    HWND window = Window(WS_OVERLAPPEDWINDOW, RECT{0, 0, 300, 200}, nullptr);
    EXPECT_NE(Frame(window), nullptr) << "a class without a skin object of its own";
    // The three zero WORDs after the header mean no menu, the default dialog class and an empty
    // title; with a zero item count the dialog has no controls.
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } dialogTemplate{};
    dialogTemplate.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    dialogTemplate.header.cx = 120;
    dialogTemplate.header.cy = 80;
    HWND dialog = CreateDialogIndirectParamW(nullptr, &dialogTemplate.header, nullptr, &AppFrameDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(Frame(dialog), nullptr) << "a dialog";
    DestroyWindow(dialog);
}

TEST_F(SkinApplicationFrame, TheBarTakesRowsOfTheMenuHeightFromTheClientArea)
{
    // One row is SM_CYMENUSIZE high; the bar adds one pixel below its last row for the bottom
    // line.
    const int row = GetSystemMetrics(SM_CYMENUSIZE);
    struct Case {
        const char* what;
        DWORD style;
        bool menu;
        bool empty;
        bool bar;
    } cases[] = {
        {"a top-level window with a menu", WS_OVERLAPPEDWINDOW, true, false, true},
        {"a vertical scroll bar lies below the bar, not beside it", WS_OVERLAPPEDWINDOW | WS_VSCROLL, true, false,
         true},
        {"a menu without items", WS_OVERLAPPEDWINDOW, true, true, false},
        {"no menu", WS_OVERLAPPEDWINDOW, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMENU menu = c.menu ? (c.empty ? CreateMenu() : BarMenu({L"&File", L"&Edit", L"&Help"})) : nullptr;
        HWND window = Window(c.style, RECT{0, 0, 400, 300}, menu);
        CSKSkinObjectApplicationFrame* frame = Frame(window);
        ASSERT_NE(frame, nullptr);
        const RECT borders = frame->GetBorders();
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        RECT windowRect{};
        GetWindowRect(window, &windowRect);
        // The client area's top, measured in frame coordinates from the window's top edge.
        const int clientTop = origin.y - windowRect.top;
        EXPECT_EQ(frame->HasMenuBar(), c.bar);
        if (!c.bar) {
            EXPECT_TRUE(IsRectEmpty(&frame->GetMenuBarRect()));
            EXPECT_EQ(clientTop, borders.top) << "the client area is not reduced";
            DestroyWindow(window);
            continue;
        }
        const RECT bar = frame->GetMenuBarRect();
        EXPECT_EQ(bar.left, borders.left);
        EXPECT_EQ(bar.top, borders.top);
        EXPECT_EQ(bar.right, (windowRect.right - windowRect.left) - borders.right) << "across the frame";
        // Example: with borders.top 30 and a row of 19, the bar ends at 50 and the client area
        // starts there.
        EXPECT_EQ(bar.bottom, borders.top + row + 1);
        EXPECT_EQ(clientTop, bar.bottom);
        const std::vector<RECT> items = ItemRects(frame);
        ASSERT_EQ(items.size(), 3u);
        int x = bar.left;
        for (const RECT& item : items) {
            EXPECT_EQ(item.left, x) << "side by side from the left";
            EXPECT_EQ(item.top, bar.top);
            EXPECT_EQ(item.bottom, bar.top + row);
            EXPECT_GT(item.right - item.left, 2);
            x = item.right;
        }
        DestroyWindow(window);
    }

    // A child window (its menu is its id) shows no bar.
    HWND parent = Window(WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr);
    HWND child = log.Create(WS_CHILD | WS_VISIBLE | WS_CAPTION, RECT{0, 0, 200, 100}, parent);
    SetWindowLongPtrW(child, GWLP_ID, 5);
    ASSERT_NE(Frame(child), nullptr);
    EXPECT_FALSE(Frame(child)->HasMenuBar());
    EXPECT_TRUE(IsRectEmpty(&Frame(child)->GetMenuBarRect()));
}

TEST_F(SkinApplicationFrame, ItemsWrapAndTheRightJustifiedOnesEndAtTheRightEdge)
{
    const int row = GetSystemMetrics(SM_CYMENUSIZE);
    // Eight items cannot share one row of a narrow window; an MDI child's
    // buttons end at the right edge of the last row, in their order.
    HMENU menu = BarMenu({L"&First", L"&Second", L"&Third", L"F&ourth", L"Fi&fth", L"Si&xth", L"Se&venth", L"&Eighth"});
    // Three system-command items with empty text follow the eight named ones, and they take
    // indexes 8 to 10.
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"");
    AppendMenuW(menu, MF_STRING, SC_RESTORE, L"");
    AppendMenuW(menu, MF_STRING, SC_CLOSE, L"");
    HWND window = Window(WS_OVERLAPPEDWINDOW, RECT{0, 0, 260, 300}, menu);
    CSKSkinObjectApplicationFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    RECT bar = frame->GetMenuBarRect();
    std::vector<RECT> items = ItemRects(frame);
    ASSERT_EQ(items.size(), 11u);
    int rows = 1;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(items[i].right, bar.right) << "no item passes the edge";
        EXPECT_EQ(items[i].bottom - items[i].top, row);
        // A row break shows as a top lower than the previous item's; the new row must sit exactly
        // one row lower and start at the bar's left edge.
        if (i > 0 && items[i].top > items[i - 1].top) {
            ++rows;
            EXPECT_EQ(items[i].top, items[i - 1].top + row);
            EXPECT_EQ(items[i].left, bar.left) << "a new row starts at the left";
        }
    }
    EXPECT_GE(rows, 2);
    // The bar ends one line below the last row.
    EXPECT_EQ(bar.bottom, items.back().top + row + 1);
    for (size_t i = 8; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].right - items[i].left, row) << "a row's height wide";
        EXPECT_EQ(items[i].top, items[10].top);
        // Index 10 ends at the bar's right edge, and each earlier button ends where the next one
        // begins.
        EXPECT_EQ(items[i].right, i == 10 ? bar.right : items[i + 1].left);
    }
    // The client area starts below the last row.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    EXPECT_EQ(origin.y - windowRect.top, bar.bottom);

    // Right-justified items at the end of a row move to its right edge;
    // the walk back stops at the first item that is not.
    HMENU other = BarMenu({L"&File", L"&Edit"});
    AppendMenuW(other, MF_STRING | MF_RIGHTJUSTIFY, 7, L"&Window");
    AppendMenuW(other, MF_STRING | MF_RIGHTJUSTIFY, 8, L"&Help");
    HWND wide = Window(WS_OVERLAPPEDWINDOW, RECT{0, 0, 500, 300}, other);
    frame = Frame(wide);
    ASSERT_NE(frame, nullptr);
    bar = frame->GetMenuBarRect();
    items = ItemRects(frame);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].left, bar.left);
    EXPECT_EQ(items[1].left, items[0].right);
    // The gap shows that items 2 and 3 moved right while items 0 and 1 stayed at the left.
    EXPECT_GT(items[2].left, items[1].right);
    EXPECT_EQ(items[2].right, items[3].left);
    EXPECT_EQ(items[3].right, bar.right);
    // Both right-justified items stay on the first row.
    EXPECT_EQ(items[3].top, items[0].top);
}

TEST_F(SkinApplicationFrame, DrawnInTheSkinsColoursAndHotUnderTheCursor)
{
    HMENU menu = BarMenu({L"&File", L"&Edit"});
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 9, L"&Gone");
    HWND window = Window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, menu);
    CSKSkinObjectApplicationFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    const RECT bar = frame->GetMenuBarRect();
    const std::vector<RECT> items = ItemRects(frame);
    ASSERT_EQ(items.size(), 3u);

    // The hot item follows the cursor over the bar, HTMENU there.
    const POINT edit = FrameToScreen(window, Centre(items[1]));
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(edit.x, edit.y)), HTMENU);
    const POINT caption = FrameToScreen(window, POINT{bar.left + 2, bar.top - 4});
    EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTMENU);
    const POINT topRow = FrameToScreen(window, POINT{Centre(items[1]).x, bar.top});
    EXPECT_NE(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(topRow.x, topRow.y)), HTMENU)
        << "the bar's first pixel row is not the bar's";
    // TRUE because the hot item changed from none to item 1.
    EXPECT_TRUE(frame->TrackHotElement(edit.x, edit.y));
    EXPECT_EQ(frame->GetMenuBarObject()->m_selected, 1);
    EXPECT_EQ(frame->MenuBarItemFromPoint(Centre(items[0]).x, Centre(items[0]).y), 0);
    // Bar space to the right of the last item belongs to no item.
    EXPECT_EQ(frame->MenuBarItemFromPoint(bar.right - 2, Centre(items[0]).y), -1) << "on no item";

    Canvas canvas(400, 300);
    // The canvas is the window's size, so frame coordinates index it directly.
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_NONCLIENT);
    const int y = (items[0].top + items[0].bottom) / 2;
    // The top byte is masked off before every comparison.
    EXPECT_EQ(canvas.at(items[0].left + 1, y) & 0xFFFFFF, kAppBarFace);
    EXPECT_EQ(canvas.at(bar.right - 2, y) & 0xFFFFFF, kAppBarFace);
    EXPECT_EQ(canvas.at(bar.left + 1, bar.bottom - 1) & 0xFFFFFF, kAppBarLine) << "the bottom line";
    EXPECT_EQ(canvas.at(items[1].left + 1, y) & 0xFFFFFF, kAppBarHot) << "the hot item";
    // The texts' colours: normal, hot, disabled.
    auto colours = [&](const RECT& r) {
        std::vector<uint32_t> found;
        for (int py = r.top; py < r.bottom; ++py)
            for (int px = r.left; px < r.right; ++px)
                found.push_back(canvas.at(px, py) & 0xFFFFFF);
        return found;
    };
    auto has = [](const std::vector<uint32_t>& v, uint32_t c) { return std::find(v.begin(), v.end(), c) != v.end(); };
    EXPECT_TRUE(has(colours(items[0]), kAppBarText));
    EXPECT_TRUE(has(colours(items[1]), kAppBarHotText));
    EXPECT_TRUE(has(colours(items[2]), kAppBarGreyText));
    // A greyed item draws only the grey text, never the normal text colour.
    EXPECT_FALSE(has(colours(items[2]), kAppBarText));

    // Leaving the bar clears the hot item.
    EXPECT_TRUE(frame->TrackHotElement(-1, -1));
    EXPECT_EQ(frame->GetMenuBarObject()->m_selected, -1);
    // FALSE on the second call because the hot item was already cleared.
    EXPECT_FALSE(frame->TrackHotElement(-1, -1)) << "nothing changed";
}

TEST_F(SkinApplicationFrame, DrawMenuBarLaysTheBarOutAgain)
{
    HMENU menu = BarMenu({L"&File"});
    HWND window = Window(WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, menu);
    CSKSkinObjectApplicationFrame* frame = Frame(window);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ItemRects(frame).size(), 1u);
    AppendMenuW(menu, MF_STRING, 7, L"&View");
    struct Case {
        DWORD flags;
        bool laidOut;
    } cases[] = {{SK_APPLY_ALL & ~SK_APPLY_FRAME, false}, {SK_APPLY_ALL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SKGetSkinManager()->SetApplyFlags(c.flags);
        EXPECT_TRUE(SKSkinDrawMenuBar(window));
        const std::vector<RECT> items = ItemRects(frame);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(!IsRectEmpty(&items[1]) && items[1].left == items[0].right, c.laidOut);
    }
    // Items that need a second row take it from the client area.
    auto clientTop = [window] {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        RECT rect{};
        GetWindowRect(window, &rect);
        return origin.y - rect.top;
    };
    const int oneRow = clientTop();
    // Twelve more items are more than a 400-wide window can fit in one row, so the layout must
    // take a second row.
    for (int i = 0; i < 12; ++i)
        AppendMenuW(menu, MF_STRING, 20 + i, L"&Another");
    EXPECT_TRUE(SKSkinDrawMenuBar(window));
    EXPECT_GT(frame->GetMenuBarRect().bottom, oneRow);
    EXPECT_EQ(clientTop(), frame->GetMenuBarRect().bottom);
    // A menu taken away gives the client area its rows back.
    SetMenu(window, nullptr);
    EXPECT_TRUE(SKSkinDrawMenuBar(window));
    EXPECT_TRUE(IsRectEmpty(&frame->GetMenuBarRect()));
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    EXPECT_EQ(origin.y - windowRect.top, frame->GetBorders().top);
    DestroyMenu(menu);
}

// The visible skinned menu levels.
std::vector<HWND> AppFrameMenuLevels()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM param) {
            WCHAR cls[64];
            GetClassNameW(window, cls, 64);
            if (std::wstring(cls) == L"SKSkinManagerMenu" && IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(SkinApplicationFrame, ARightClickOnTheCaptionOpensTheSkinnedSystemMenu)
{
    struct Case {
        const char* what;
        DWORD flags;
        DWORD style;
        UINT defaultItem;  // 0: no skinned menu
    } cases[] = {
        {"a maximised window: Restore", SK_APPLY_ALL, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE, SC_RESTORE},
        {"a normal window: Maximize", SK_APPLY_ALL, WS_OVERLAPPEDWINDOW | WS_VISIBLE, SC_MAXIMIZE},
        {"without the menu flag: the default handling", SK_APPLY_ALL & ~SK_APPLY_MENUS,
         WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SKGetSkinManager()->SetApplyFlags(c.flags);
        HWND window = Window(c.style, RECT{20, 20, 420, 320}, nullptr);
        CSKSkinObjectApplicationFrame* frame = Frame(window);
        ASSERT_NE(frame, nullptr);
        RECT rect{};
        GetWindowRect(window, &rect);
        // The middle of the window horizontally and halfway down its top border, which must hit
        // test as HTCAPTION before the click is sent.
        const POINT point{(rect.left + rect.right) / 2, rect.top + frame->GetBorders().top / 2};
        ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)), HTCAPTION);
        size_t levels = 0;
        UINT defaultItem = 0;
        if (c.defaultItem)
            tessel::platform::RunWhenIdle([&] {
                levels = AppFrameMenuLevels().size();
                defaultItem = GetMenuDefaultItem(GetSystemMenu(window, FALSE), FALSE, 0);
                PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
            });
        // Cleared so that only messages caused by the click are counted.
        log.Clear();
        tessel::platform::InjectClick(point.x, point.y, tessel::platform::MouseButton::Right);
        tessel::platform::ProcessPendingMessages();
        EXPECT_EQ(log.Entries(window, WM_CONTEXTMENU).size(), 1u);
        if (c.defaultItem) {
            EXPECT_EQ(levels, 1u);
            EXPECT_EQ(defaultItem, c.defaultItem);
            // WM_INITMENUPOPUP's high word of lParam is TRUE for the system menu, and index 0 is
            // in the low word.
            EXPECT_EQ(log.Entries(window, WM_INITMENUPOPUP).at(0).lParam, MAKELPARAM(0, 1)) << "a system menu";
        } else {
            EXPECT_TRUE(log.Entries(window, WM_INITMENUPOPUP).empty());
        }
        // After every case, no skinned menu stays visible and the mouse capture has been released.
        EXPECT_TRUE(AppFrameMenuLevels().empty());
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(window);
    }
}

}  // namespace
