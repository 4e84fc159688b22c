// Menus: items and their queries, templates (from the program's resources
// and built in memory), the system menu and its close state, the menu bar,
// and the pop-up menu driven by injected keys and clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// Reads up to 63 characters of an item's text. A count of zero or below from GetMenuStringW gives
// an empty string.
std::wstring StringOf(HMENU menu, UINT item, UINT flags)
{
    WCHAR text[64];
    int n = GetMenuStringW(menu, item, text, 64, flags);
    return std::wstring(text, static_cast<size_t>(std::max(n, 0)));
}

// The pop-up menu window that shows now, or null.
HWND PopupWindow()
{
    // Walks all top-level windows and keeps the last visible one of the pop-up menu class. The
    // lambda captures nothing, so it converts to a plain callback, and the result slot travels
    // through LPARAM.
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) {
            // Sixteen characters hold the menu class name. Longer names come back cut short and
            // simply fail to match.
            WCHAR cls[16];
            GetClassNameW(window, cls, 16);
            if (std::wstring(cls) == L"#32768" && IsWindowVisible(window))
                *reinterpret_cast<HWND*>(result) = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class Menus : public WindowTest {};

}  // namespace

TEST_F(Menus, ItemsAndTheirStates)
{
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 21, L"Sub &one"));
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, L"&Open\tCtrl+O"));
    ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 11, L"&Save"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_CHECKED, 12, L"&Wrap"));
    // For MF_POPUP, the id argument carries the submenu handle.
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"&More"));
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    // Position 4 holds the pop-up; a plain string item, such as position 0, has no submenu.
    EXPECT_EQ(GetSubMenu(menu, 4), sub);
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);

    struct State {
        UINT item;
        UINT flags;
        UINT state;
    } states[] = {
        {10, MF_BYCOMMAND, 0},
        {1, MF_BYPOSITION, MF_SEPARATOR},
        {11, MF_BYCOMMAND, MF_GRAYED},
        {12, MF_BYCOMMAND, MF_CHECKED},
        {4, MF_BYPOSITION, MF_POPUP | (1u << 8)},  // a pop-up's item count in the high byte
        {21, MF_BYCOMMAND, 0},                     // found inside the pop-up
        {99, MF_BYCOMMAND, static_cast<UINT>(-1)},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.item);
        EXPECT_EQ(GetMenuState(menu, s.item, s.flags), s.state);
    }
    EXPECT_EQ(StringOf(menu, 10, MF_BYCOMMAND), L"&Open\tCtrl+O");
    EXPECT_EQ(StringOf(menu, 4, MF_BYPOSITION), L"&More");
    // The length is 12, the characters of "&Open\tCtrl+O" with the tab counted as one.
    EXPECT_EQ(GetMenuStringW(menu, 10, nullptr, 0, MF_BYCOMMAND), 12) << "the length for a null buffer";
    WCHAR small[4];
    // A 4-character buffer takes 3 characters and the terminator, and the count returned is the 3
    // copied.
    EXPECT_EQ(GetMenuStringW(menu, 10, small, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, L"&Op");

    EXPECT_EQ(EnableMenuItem(menu, 11, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED) << "the previous state";
    EXPECT_EQ(EnableMenuItem(menu, 10, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 10, MF_BYCOMMAND), MF_DISABLED);
    // An unknown id gives -1 instead of a previous state.
    EXPECT_EQ(EnableMenuItem(menu, 98, MF_BYCOMMAND), -1);

    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
    EXPECT_TRUE(SetMenuDefaultItem(menu, 12, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 12u);
    // With TRUE the default item is returned by position, and id 12 sits at index 3.
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 3u);
    // Passing -1 clears the default.
    EXPECT_TRUE(SetMenuDefaultItem(menu, static_cast<UINT>(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));

    MENUITEMINFOW insert{};
    insert.cbSize = sizeof(insert);
    insert.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    insert.wID = 13;
    insert.fState = MFS_CHECKED;
    insert.dwItemData = 77;
    insert.dwTypeData = const_cast<LPWSTR>(L"&Print");
    // With FALSE the item argument is a command id, so the new item goes in before id 11 and takes
    // position 2.
    ASSERT_TRUE(InsertMenuItemW(menu, 11, FALSE, &insert)) << "before the item with id 11";
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_CHECKED);
    MENUITEMINFOW read{};
    read.cbSize = sizeof(read);
    read.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_FTYPE;
    EXPECT_TRUE(GetMenuItemInfoW(menu, 2, TRUE, &read));
    // With no buffer, cch comes back as the text length: 6 for "&Print".
    EXPECT_EQ(read.cch, 6u) << "the length without a buffer";
    WCHAR text[4];
    read.dwTypeData = text;
    read.cch = 4;
    EXPECT_TRUE(GetMenuItemInfoW(menu, 13, FALSE, &read));
    EXPECT_STREQ(text, L"&Pr");
    // Given a buffer of 4, cch returns the 3 characters copied, not the full length.
    EXPECT_EQ(read.cch, 3u);
    EXPECT_EQ(read.wID, 13u);
    EXPECT_EQ(read.dwItemData, 77u);
    // A cbSize of 8 is too small for the structure and is refused.
    read.cbSize = 8;
    SetLastError(0);
    EXPECT_FALSE(GetMenuItemInfoW(menu, 13, FALSE, &read));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE | MIM_MENUDATA;
    EXPECT_TRUE(GetMenuInfo(menu, &info));
    // SetMenuInfo sets only the fields its mask names.
    MENUINFO set{};
    set.cbSize = sizeof(set);
    set.fMask = MIM_STYLE;
    set.dwStyle = MNS_NOTIFYBYPOS;
    set.dwMenuData = 99;
    EXPECT_TRUE(SetMenuInfo(menu, &set));
    MENUINFO back{};
    back.cbSize = sizeof(back);
    back.fMask = MIM_STYLE | MIM_MENUDATA;
    EXPECT_TRUE(GetMenuInfo(menu, &back));
    EXPECT_EQ(back.dwStyle, MNS_NOTIFYBYPOS);
    EXPECT_EQ(back.dwMenuData, info.dwMenuData) << "not in the mask, not set";
    set.fMask = MIM_MENUDATA;
    EXPECT_TRUE(SetMenuInfo(menu, &set));
    EXPECT_TRUE(GetMenuInfo(menu, &back));
    EXPECT_EQ(back.dwMenuData, 99u);
    // A cbSize of 4 is refused in the same way by SetMenuInfo.
    set.cbSize = 4;
    SetLastError(0);
    EXPECT_FALSE(SetMenuInfo(menu, &set));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_TRUE(DestroyMenu(menu));
    set.cbSize = sizeof(set);
    SetLastError(0);
    EXPECT_FALSE(SetMenuInfo(menu, &set)) << "a destroyed menu";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    SetLastError(0);
    // Destroying the menu also destroys the pop-up attached to it, so the submenu's handle is dead
    // as well.
    EXPECT_EQ(GetMenuItemCount(sub), -1) << "a menu's pop-ups go with it";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    // Appending to a destroyed menu fails too.
    EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, L"x"));
}

TEST_F(Menus, TemplatesFromResourcesAndMemory)
{
    // Menu template 200 comes from the test program's own resources.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200));
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(StringOf(menu, 0, MF_BYPOSITION), L"&File");
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    // A command-id lookup searches the nested pop-ups, so items inside the submenus are found from
    // the top menu.
    EXPECT_EQ(GetMenuState(menu, 101, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 300, MF_BYCOMMAND), MF_CHECKED);
    DestroyMenu(menu);

    // The five records of the XML resource manager's example: a pop-up with
    // 100, a separator and 101, then 200.
    std::vector<WORD> words = {0, 0, 0x10, 'F', 0, 0, 100, 'A', 0, 0x800, 0, 0, 0x80, 101, 'B', 0, 0x80, 200, 'C', 0};
    // The words are copied into a fixed global block, whose handle is also its address, and
    // LoadMenuIndirectW reads that block as a template.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, words.size() * 2);
    std::memcpy(block, words.data(), words.size() * 2);
    HMENU built = LoadMenuIndirectW(block);
    ASSERT_TRUE(built);
    EXPECT_EQ(GetMenuItemCount(built), 2);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(built, 0)), 3);
    // The second top-level item is not a separator.
    EXPECT_EQ(GetMenuState(built, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(GetMenuState(GetSubMenu(built, 0), 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(StringOf(built, 200, MF_BYCOMMAND), L"C");
    DestroyMenu(built);
    GlobalFree(block);

    // Cut short: the last item's text loses its terminator.
    HGLOBAL cut = GlobalAlloc(GMEM_FIXED, (words.size() - 1) * 2);
    std::memcpy(cut, words.data(), (words.size() - 1) * 2);
    SetLastError(0);
    // The block one word short makes the load fail with ERROR_INVALID_DATA.
    EXPECT_FALSE(LoadMenuIndirectW(cut));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    GlobalFree(cut);
}

TEST_F(Menus, SystemMenuAndItsCloseState)
{
    HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 350, 250});
    HMENU system = GetSystemMenu(window, FALSE);
    ASSERT_TRUE(system);
    // Asking again without reverting returns the same handle.
    EXPECT_EQ(GetSystemMenu(window, FALSE), system) << "the window's one copy";
    struct Item {
        UINT id;
        UINT state;
    } items[] = {{SC_RESTORE, MF_GRAYED}, {SC_MOVE, 0},     {SC_SIZE, 0},
                 {SC_MINIMIZE, 0},        {SC_MAXIMIZE, 0}, {SC_CLOSE, MF_DEFAULT}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        EXPECT_EQ(GetMenuState(system, item.id, MF_BYCOMMAND), item.state);
    }
    // Position 5 is the separator between Maximize and Close.
    EXPECT_EQ(GetMenuState(system, 5, MF_BYPOSITION), MF_SEPARATOR);

    // Greying close greys the close box; the close command is then ignored.
    RECT r;
    GetWindowRect(window, &r);
    // Twelve pixels in from the top-right corner lands in the close box, which the hit test
    // confirms before the pixel is sampled.
    const POINT closeBox{r.right - 12, r.top + 12};
    ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(closeBox.x, closeBox.y)), HTCLOSE);
    const COLORREF enabled = ReadScreenPixel(closeBox.x, closeBox.y);
    EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    ProcessPendingMessages();
    // With Close greyed, a direct SC_CLOSE command leaves the window in place.
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window));
    InjectClick(closeBox.x, closeBox.y);
    ProcessPendingMessages();
    EXPECT_TRUE(IsWindow(window)) << "the greyed close box does nothing";
    int changed = 0;
    // Counts the pixels in a 13 by 11 box around the sample point that differ from the enabled
    // drawing.
    for (int dx = -6; dx <= 6; ++dx) {
        for (int dy = -5; dy <= 5; ++dy) {
            if (ReadScreenPixel(closeBox.x + dx, closeBox.y + dy) != enabled)
                ++changed;
        }
    }
    EXPECT_GT(changed, 0) << "the close box is drawn greyed";
    // TRUE reverts to the default system menu and returns null.
    EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window)) << "the reverted menu closes again";
    SetLastError(0);
    EXPECT_EQ(GetMenuItemCount(system), -1) << "the copy went with the revert";

    // A class without close has it greyed from the start; a child has no system menu.
    WNDCLASSW wc{};
    wc.style = CS_NOCLOSE;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"TesselNoClose";
    RegisterClassW(&wc);
    HWND noClose = CreateWindowExW(0, L"TesselNoClose", L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100,
                                   nullptr, nullptr, nullptr, nullptr);
    // CS_NOCLOSE in the class greys Close in a new window's system menu.
    EXPECT_EQ(GetMenuState(GetSystemMenu(noClose, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    HWND child = log.Create(WS_CHILD, RECT{0, 0, 10, 10}, noClose);
    EXPECT_EQ(GetSystemMenu(child, FALSE), nullptr);
}

TEST_F(Menus, MenuBarTakesItsRowAndGoesWithTheWindow)
{
    HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 350, 250});
    RECT before, after;
    GetClientRect(window, &before);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, L"&File");
    AppendMenuW(bar, MF_STRING | MF_GRAYED, 2, L"&Edit");
    ASSERT_TRUE(SetMenu(window, bar));
    EXPECT_EQ(GetMenu(window), bar);
    GetClientRect(window, &after);
    // The client area starts at 0, so the bar's SM_CYMENU rows come off the bottom.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    RECT w;
    GetWindowRect(window, &w);
    // Below the frame and caption, 5 pixels into the bar's row.
    POINT inBar{w.left + 20, w.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 5};
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(inBar.x, inBar.y)), HTMENU);
    EXPECT_TRUE(DrawMenuBar(window));
    HWND child = log.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, window);
    // A child window cannot have a menu bar.
    EXPECT_FALSE(SetMenu(child, bar));
    DestroyWindow(window);
    EXPECT_EQ(GetMenuItemCount(bar), -1) << "destroyed with its window";
}

TEST_F(Menus, PopupMenuByKeysAndMouse)
{
    HWND owner = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 450, 350});
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 31, L"Thirty-&one");
    AppendMenuW(more, MF_STRING, 32, L"Thirty-&two");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, L"&Ten");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 11, L"&Eleven");
    AppendMenuW(menu, MF_STRING, 12, L"T&welve");
    // The positions are Ten, a separator, greyed Eleven, Twelve, then the More pop-up. The key
    // cases below move through them in this order.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"&More");

    struct Case {
        const char* what;
        std::vector<BYTE> keys;
        BOOL result;
    } cases[] = {
        {"Down and Enter", {VK_DOWN, VK_RETURN}, 10},
        {"separators are passed over", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 12},
        {"a greyed item is not chosen", {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},
        {"Up wraps to the pop-up, Right opens it", {VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, 32},
        {"Left closes a level", {VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 12},
        {"Esc", {VK_ESCAPE}, 0},
        {"a mnemonic", {'W'}, 12},
        {"a mnemonic opens the pop-up", {'M', 'O'}, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TrackPopupMenu blocks until the menu closes, so the keys are queued with RunWhenIdle to
        // be injected while its loop runs.
        for (BYTE key : c.keys)
            RunWhenIdle([key] { InjectKeyPress(key); });
        // With TPM_RETURNCMD the result is the chosen id, or 0 when nothing is chosen.
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), c.result);
        EXPECT_FALSE(PopupWindow()) << "no menu window stays";
    }

    // The mouse: a click on an item chooses it, one elsewhere leaves.
    log.Clear();
    RunWhenIdle([] {
        RECT r;
        GetWindowRect(PopupWindow(), &r);
        InjectClick(r.left + 20, r.top + 10);  // on "Ten"
    });
    // Without TPM_RETURNCMD the call returns nonzero and the choice arrives as a posted
    // WM_COMMAND. The pump after it delivers that message before the log is read.
    EXPECT_TRUE(TrackPopupMenuEx(menu, 0, 100, 100, owner, nullptr));
    ProcessPendingMessages();
    std::vector<LoggedMessage> commands = log.Entries(owner, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u) << "posted to the owner";
    EXPECT_EQ(LOWORD(commands[0].wParam), 10);
    EXPECT_EQ(log.Only(owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
    // A click far outside the menu closes it with no choice.
    RunWhenIdle([] { InjectClick(600, 600); });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // Closing the menu leaves no window holding the capture.
    EXPECT_TRUE(GetCapture() == nullptr);
    DestroyMenu(menu);
}
