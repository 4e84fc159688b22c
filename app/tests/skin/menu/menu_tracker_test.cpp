// Tracking a skinned menu: the replacements of TrackPopupMenu and
// TrackPopupMenuEx driven by injected keys and mouse on the virtual clock,
// the owner's notifications in order, commands and results, submenus that
// open and close after the show delay, mnemonics and WM_MENUCHAR; and the
// replacement of DrawMenuBar.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/menu/SKSkinMenuHooks.h"
#include "app/skin/menu/SKSkinMenuTracker.h"
#include "app/skin/menu/SKSkinObjectApplicationFrame.h"
#include "support/SkinSynthetic.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/menu.h"
#include "win/sysmetrics.h"

using tessel::platform::InjectClick;
using tessel::platform::InjectKeyPress;
using tessel::platform::InjectMouseMove;
using tessel::platform::MouseButton;
using tessel::platform::ProcessPendingMessages;
using tessel::platform::RunWhenIdle;

namespace {

// The visible windows of a class, left to right.
std::vector<HWND> TrackerWindowsOfClass(const wchar_t* className)
{
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM param) {
            auto* s = reinterpret_cast<Search*>(param);
            WCHAR cls[64];
            GetClassNameW(window, cls, 64);
            if (std::wstring(cls) == s->className && IsWindowVisible(window))
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::sort(search.found.begin(), search.found.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    return search.found;
}

std::vector<HWND> TrackerLevels()
{
    return TrackerWindowsOfClass(L"SKSkinManagerMenu");
}

// The screen centre of an item of a shown level.
POINT TrackerItemCentre(HWND levelWindow, int index)
{
    auto* level = dynamic_cast<CSKSkinPopupMenu*>(CWnd::FromHandlePermanent(levelWindow));
    if (!level || !level->GetItem(index))
        return POINT{-1, -1};
    const CRect r = level->GetItem(index)->GetScreenRect();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Open(10), -, Wrap(11, checked), Gone(12, greyed), More > {Inner(31),
// Second(32)}, Properties(13, default).
HMENU TrackerSampleMenu(HMENU* submenu = nullptr)
{
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 31, L"&Inner");
    AppendMenuW(more, MF_STRING, 32, L"&Second");
    SetMenuDefaultItem(more, 1, TRUE);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, L"&Open\tCtrl+O");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 11, L"&Wrap");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, L"&Gone");
    AppendMenuW(menu, MF_POPUP, UINT_PTR(more), L"&More");
    AppendMenuW(menu, MF_STRING | MF_DEFAULT, 13, L"&Properties");
    if (submenu)
        *submenu = more;
    return menu;
}

class SkinMenuTracking : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        clock_.Install();
        skintest::SyntheticSkin skin;
        skin.ini = "[SysMetrics]\nMenu = 250 250 240\nMenuText = 10 10 10\nHighlight = 40 80 160\n";
        const std::wstring path = skin.WriteFolder(folder_);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
        owner_ = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 700, 500});
        menu_ = TrackerSampleMenu(&submenu_);
        tessel::platform::ClearMessageBeeps();
    }
    void TearDown() override
    {
        DestroyMenu(menu_);
        SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        WindowTest::TearDown();
        clock_.Uninstall();
    }
    int Track(UINT flags, const std::vector<BYTE>& keys)
    {
        for (BYTE key : keys)
            RunWhenIdle([key] { InjectKeyPress(key); });
        return SKSkinTrackPopupMenu(menu_, flags, 100, 100, 0, owner_, nullptr);
    }
    tessel::platform::VirtualClock clock_;
    TempFolder folder_;
    HWND owner_ = nullptr;
    HMENU menu_ = nullptr;
    HMENU submenu_ = nullptr;
};

TEST_F(SkinMenuTracking, CommandsAndResults)
{
    struct Case {
        const char* what;
        UINT flags;
        std::vector<BYTE> keys;
        int result;
        std::vector<WPARAM> commands;  // WM_COMMAND ids the owner got before the return
    } cases[] = {
        {"TPM_RETURNCMD returns the id and sends nothing", TPM_RETURNCMD, {VK_DOWN, VK_RETURN}, 10, {}},
        {"without it, 1 and WM_COMMAND", 0, {VK_DOWN, VK_RETURN}, 1, {10}},
        {"separators are passed over", TPM_RETURNCMD, {VK_DOWN, VK_DOWN, VK_RETURN}, 11, {}},
        {"Up wraps", TPM_RETURNCMD, {VK_UP, VK_RETURN}, 13, {}},
        {"Enter on a greyed item ends the menu", TPM_RETURNCMD, {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 0, {}},
        {"Right opens a submenu on its first item",
         TPM_RETURNCMD,
         {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN},
         32,
         {}},
        {"Left closes it again", TPM_RETURNCMD, {VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 13, {}},
        {"Escape in a submenu closes one level", TPM_RETURNCMD, {VK_UP, VK_UP, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0, {}},
        {"Escape at the root", 0, {VK_ESCAPE}, 1, {}},
        {"Alt ends the menu", TPM_RETURNCMD, {VK_DOWN, VK_MENU}, 0, {}},
        {"a system menu sends WM_SYSCOMMAND", TPM_SYSTEMMENU, {VK_DOWN, VK_RETURN}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EXPECT_EQ(Track(c.flags, c.keys), c.result);
        std::vector<WPARAM> commands;
        for (const LoggedMessage& m : log.Entries(owner_, WM_COMMAND))
            commands.push_back(m.wParam);
        EXPECT_EQ(commands, c.commands);
        EXPECT_TRUE(TrackerLevels().empty()) << "no level window stays";
        EXPECT_EQ(GetCapture(), nullptr);
        if (c.flags & TPM_SYSTEMMENU) {
            const std::vector<LoggedMessage> sys = log.Entries(owner_, WM_SYSCOMMAND);
            ASSERT_EQ(sys.size(), 1u);
            EXPECT_EQ(sys[0].wParam, 10u);
            // Its levels say so in their notifications.
            const std::vector<LoggedMessage> selects = log.Entries(owner_, WM_MENUSELECT);
            ASSERT_FALSE(selects.empty());
            EXPECT_EQ(HIWORD(selects[0].wParam), MF_SYSMENU);
            EXPECT_EQ(log.Entries(owner_, WM_INITMENUPOPUP).at(0).lParam, MAKELPARAM(0, 1));
            EXPECT_EQ(log.Entries(owner_, WM_UNINITMENUPOPUP).at(0).lParam, MAKELPARAM(0, MF_SYSMENU));
        }
    }

    // A menu that notifies by position sends WM_MENUCOMMAND with the
    // position and the menu.
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_NOTIFYBYPOS;
    ASSERT_TRUE(SetMenuInfo(menu_, &info));
    log.Clear();
    EXPECT_EQ(Track(0, {VK_DOWN, VK_DOWN, VK_RETURN}), 1);
    const std::vector<LoggedMessage> byPosition = log.Entries(owner_, WM_MENUCOMMAND);
    ASSERT_EQ(byPosition.size(), 1u);
    EXPECT_EQ(byPosition[0].wParam, 2u);
    EXPECT_EQ(byPosition[0].lParam, reinterpret_cast<LPARAM>(menu_));
    EXPECT_TRUE(log.Entries(owner_, WM_COMMAND).empty());

    // A menu without items is never shown.
    HMENU empty = CreatePopupMenu();
    log.Clear();
    EXPECT_EQ(SKSkinTrackPopupMenu(empty, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
    EXPECT_TRUE(log.Only(owner_, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}).empty());
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, nullptr, nullptr), 0) << "no owner";
    DestroyMenu(empty);
}

TEST_F(SkinMenuTracking, TheOwnerIsToldInOrder)
{
    const std::vector<UINT> kinds = {WM_ENTERMENULOOP,   WM_INITMENU,     WM_INITMENUPOPUP, WM_MENUSELECT,
                                     WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND};
    struct Note {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const WPARAM root = reinterpret_cast<WPARAM>(menu_);
    const WPARAM sub = reinterpret_cast<WPARAM>(submenu_);
    const std::vector<Note> expected = {
        {WM_ENTERMENULOOP, 0, 0},
        {WM_INITMENU, root, 0},
        {WM_INITMENUPOPUP, root, MAKELPARAM(0, 0)},
        {WM_MENUSELECT, MAKEWPARAM(13, MF_DEFAULT), LPARAM(root)},  // Up: Properties
        {WM_MENUSELECT, MAKEWPARAM(4, MF_POPUP), LPARAM(root)},     // Up: More, by position
        {WM_INITMENUPOPUP, sub, MAKELPARAM(4, 0)},                  // Right
        {WM_MENUSELECT, MAKEWPARAM(31, 0), LPARAM(sub)},            // its first item
        {WM_MENUSELECT, MAKEWPARAM(32, MF_DEFAULT), LPARAM(sub)},   // Down
        {WM_UNINITMENUPOPUP, sub, 0},                               // Enter: the submenu closes
        {WM_MENUSELECT, MAKEWPARAM(4, MF_POPUP), LPARAM(root)},     // its parent's selection again
        {WM_EXITMENULOOP, 0, 0},
        {WM_COMMAND, 32, 0},
        {WM_UNINITMENUPOPUP, root, 0},
    };
    log.Clear();
    EXPECT_EQ(Track(0, {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}), 1);
    std::vector<Note> got;
    for (const LoggedMessage& m : log.entries) {
        if (m.window == owner_ && std::find(kinds.begin(), kinds.end(), m.message) != kinds.end())
            got.push_back({m.message, m.wParam, m.lParam});
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].message, expected[i].message);
        EXPECT_EQ(got[i].wParam, expected[i].wParam);
        EXPECT_EQ(got[i].lParam, expected[i].lParam);
    }
    EXPECT_FALSE(log.Entries(owner_, WM_ENTERIDLE).empty());
    EXPECT_EQ(log.Entries(owner_, WM_ENTERIDLE)[0].wParam, WPARAM(MSGF_MENU));

    // TPM_NONOTIFY: only the selections and the command.
    log.Clear();
    EXPECT_EQ(Track(TPM_NONOTIFY, {VK_DOWN, VK_DOWN, VK_RETURN}), 1);
    EXPECT_EQ(log.Only(owner_, kinds), (std::vector<UINT>{WM_MENUSELECT, WM_MENUSELECT, WM_COMMAND}));
    EXPECT_TRUE(log.Entries(owner_, WM_ENTERIDLE).empty());
}

TEST_F(SkinMenuTracking, TheMouseChoosesAndAClickOutsideReachesTheWindowThere)
{
    // A click on an item chooses it.
    RunWhenIdle([] {
        std::vector<HWND> levels = TrackerLevels();
        ASSERT_EQ(levels.size(), 1u);
        const POINT p = TrackerItemCentre(levels[0], 2);
        InjectClick(p.x, p.y);
    });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 11);

    // A click outside ends the menu and stays for the window under it.
    log.Clear();
    RunWhenIdle([] { InjectClick(600, 400); });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    ProcessPendingMessages();
    const std::vector<LoggedMessage> downs = log.Entries(owner_, WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    POINT client{600, 400};
    ScreenToClient(owner_, &client);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(client.x, client.y));

    // On another window's client area, that window gets it in its own
    // terms; on its caption nobody does. The owner gets nothing.
    HWND other = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{720, 300, 900, 480});
    struct Outside {
        const char* what;
        POINT at;
        UINT message;
    } outside[] = {{"client area", {800, 420}, WM_LBUTTONDOWN}, {"caption", {800, 308}, 0}};
    for (const Outside& o : outside) {
        SCOPED_TRACE(o.what);
        log.Clear();
        const POINT at = o.at;
        RunWhenIdle([at] { InjectClick(at.x, at.y); });
        EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
        ProcessPendingMessages();
        EXPECT_TRUE(log.Entries(owner_, WM_LBUTTONDOWN).empty());
        EXPECT_TRUE(log.Entries(other, WM_NCLBUTTONDOWN).empty());
        const std::vector<LoggedMessage> got = log.Entries(other, WM_LBUTTONDOWN);
        ASSERT_EQ(got.size(), o.message ? 1u : 0u);
        if (o.message) {
            POINT inOther = at;
            ScreenToClient(other, &inOther);
            EXPECT_EQ(got[0].lParam, MAKELPARAM(inOther.x, inOther.y));
        }
    }
    DestroyWindow(other);

    // With TPM_RIGHTBUTTON a right press runs an item as a double click
    // would: a submenu's default item, or the item itself.
    struct Case {
        int item;
        int result;
    } cases[] = {{4, 32}, {0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const int item = c.item;
        RunWhenIdle([item] {
            const POINT p = TrackerItemCentre(TrackerLevels().at(0), item);
            InjectClick(p.x, p.y, MouseButton::Right);
        });
        EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, 0, owner_, nullptr), c.result);
        ProcessPendingMessages();
    }
    // Without it a right press inside changes nothing.
    RunWhenIdle([] {
        const POINT p = TrackerItemCentre(TrackerLevels().at(0), 0);
        InjectClick(p.x, p.y, MouseButton::Right);
    });
    RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
}

TEST_F(SkinMenuTracking, SubmenusOpenAndCloseAfterTheShowDelay)
{
    UINT delay = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0));
    ASSERT_EQ(delay, 400u);
    auto levels = [] { return TrackerLevels().size(); };
    auto moveTo = [](size_t level, int item) {
        const POINT p = TrackerItemCentre(TrackerLevels().at(level), item);
        InjectMouseMove(p.x, p.y);
    };
    tessel::platform::VirtualClock& clock = clock_;
    RunWhenIdle([&] { moveTo(0, 4); });  // over More
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 1u);
        clock.Advance(399);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 1u) << "not before the delay";
        clock.Advance(1);
    });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 2u) << "open after 400 ms";
        moveTo(1, 0);  // onto its first item
    });
    RunWhenIdle([&] { moveTo(0, 5); });  // elsewhere: the close is armed
    RunWhenIdle([&] { clock.Advance(399); });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 2u);
        moveTo(1, 0);  // back onto the same item of the submenu: the close is cancelled
    });
    RunWhenIdle([&] { clock.Advance(1000); });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 2u) << "a return cancels the close";
        moveTo(0, 0);
    });
    RunWhenIdle([&] { clock.Advance(400); });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 1u) << "closed after 400 ms";
        InjectKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
    EXPECT_TRUE(TrackerLevels().empty());
}

TEST_F(SkinMenuTracking, MnemonicsAndTheOwnersAnswerToOtherCharacters)
{
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 1, L"&Cut");
    AppendMenuW(edit, MF_STRING, 2, L"&Copy");
    AppendMenuW(edit, MF_STRING | MF_GRAYED, 3, L"&Paste");
    AppendMenuW(edit, MF_STRING, 4, L"Delete");
    struct Case {
        const char* what;
        HMENU menu;
        std::vector<BYTE> keys;
        std::optional<LRESULT> answer;  // to WM_MENUCHAR
        int result;
        size_t beeps;
    } cases[] = {
        {"a unique mnemonic executes", menu_, {'W'}, std::nullopt, 11, 0},
        {"it opens a submenu", menu_, {'M', 'S'}, std::nullopt, 32, 0},
        {"a shared one selects", edit, {'C', VK_RETURN}, std::nullopt, 1, 0},
        {"again: the next", edit, {'C', 'C', VK_RETURN}, std::nullopt, 2, 0},
        {"a first letter", edit, {'D'}, std::nullopt, 4, 0},
        {"only a disabled match ends the menu", edit, {'P'}, std::nullopt, 0, 0},
        {"MNC_EXECUTE in range", menu_, {'Z'}, MAKELRESULT(5, MNC_EXECUTE), 13, 0},
        {"MNC_EXECUTE out of range is ignored", menu_, {'Z', VK_ESCAPE}, MAKELRESULT(6, MNC_EXECUTE), 0, 0},
        {"MNC_SELECT", menu_, {'Z', VK_RETURN}, MAKELRESULT(2, MNC_SELECT), 11, 0},
        {"MNC_IGNORE beeps", menu_, {'Z', VK_ESCAPE}, MAKELRESULT(0, MNC_IGNORE), 0, 1},
        {"MNC_CLOSE", menu_, {'Z'}, MAKELRESULT(0, MNC_CLOSE), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tessel::platform::ClearMessageBeeps();
        std::vector<LoggedMessage> menuChars;
        const std::optional<LRESULT> answer = c.answer;
        log.answer = [&menuChars, answer](HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_MENUCHAR)
                return std::nullopt;
            menuChars.push_back({window, message, wParam, lParam});
            return answer ? *answer : 0;
        };
        for (BYTE key : c.keys)
            RunWhenIdle([key] { InjectKeyPress(key); });
        EXPECT_EQ(SKSkinTrackPopupMenu(c.menu, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), c.result);
        EXPECT_EQ(tessel::platform::MessageBeeps().size(), c.beeps);
        if (c.answer) {
            ASSERT_EQ(menuChars.size(), 1u);
            EXPECT_EQ(menuChars[0].wParam, MAKEWPARAM('z', MF_POPUP));
            EXPECT_EQ(menuChars[0].lParam, reinterpret_cast<LPARAM>(c.menu));
        } else {
            EXPECT_TRUE(menuChars.empty());
        }
        log.answer = nullptr;
    }
    DestroyMenu(edit);
}

TEST_F(SkinMenuTracking, WithoutTheMenuFlagTheLayersPlainMenuRuns)
{
    struct Case {
        DWORD flags;
        const wchar_t* className;
    } cases[] = {
        {SK_APPLY_METRICS | SK_APPLY_FRAME | SK_APPLY_COLORS, L"#32768"},
        {SK_APPLY_ALL, L"SKSkinManagerMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SKGetSkinManager()->SetApplyFlags(c.flags);
        const wchar_t* className = c.className;
        RunWhenIdle([className] {
            EXPECT_EQ(TrackerWindowsOfClass(className).size(), 1u);
            InjectKeyPress(VK_DOWN);
            InjectKeyPress(VK_RETURN);
        });
        EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 10);
        RunWhenIdle([className] {
            EXPECT_EQ(TrackerWindowsOfClass(className).size(), 1u);
            InjectKeyPress(VK_ESCAPE);
        });
        TPMPARAMS params{sizeof(TPMPARAMS), RECT{90, 90, 110, 110}};
        EXPECT_EQ(SKSkinTrackPopupMenuEx(menu_, TPM_RETURNCMD, 100, 100, owner_, &params), 0);
    }
}

// The skin redirects the program's own imports: its plain TrackPopupMenu
// runs the skinned menus, which fall back on the system's entry points.
TEST_F(SkinMenuTracking, TheProgramsOwnCallsReachTheSkinnedMenus)
{
    ASSERT_EQ(reinterpret_cast<void*>(TrackPopupMenu), SKSkinApiReplacement(kSKApiTrackPopupMenu));
    for (DWORD flags : {DWORD(SK_APPLY_ALL), DWORD(SK_APPLY_METRICS | SK_APPLY_FRAME | SK_APPLY_COLORS)}) {
        SCOPED_TRACE(flags);
        SKGetSkinManager()->SetApplyFlags(flags);
        size_t skinned = 0, plain = 0;
        RunWhenIdle([&] {
            skinned = TrackerLevels().size();
            plain = TrackerWindowsOfClass(L"#32768").size();
            InjectKeyPress(VK_DOWN);
            InjectKeyPress(VK_RETURN);
        });
        EXPECT_EQ(TrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 10);
        EXPECT_EQ(skinned, flags & SK_APPLY_MENUS ? 1u : 0u);
        EXPECT_EQ(plain, flags & SK_APPLY_MENUS ? 0u : 1u);
    }
}

TEST_F(SkinMenuTracking, AnOwnerDestroyedWhileTrackingEndsTheLoop)
{
    HWND owner = owner_;
    RunWhenIdle([] { InjectKeyPress(VK_UP); });
    RunWhenIdle([] { InjectKeyPress(VK_UP); });
    RunWhenIdle([] { InjectKeyPress(VK_RIGHT); });  // a submenu open
    RunWhenIdle([owner] {
        ASSERT_EQ(TrackerLevels().size(), 2u);
        DestroyWindow(owner);
    });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
    EXPECT_TRUE(TrackerLevels().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

// A standard exception and a class-library one (deleted by the tracker, or
// the leak check fails) thrown by the owner's window procedure.
TEST_F(SkinMenuTracking, AFaultInsideTheLoopEndsTheMenu)
{
    for (bool classLibrary : {false, true}) {
        SCOPED_TRACE(classLibrary ? "class-library exception" : "standard exception");
        bool thrown = false;
        log.answer = [&thrown, classLibrary](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_ENTERIDLE && !thrown) {
                thrown = true;
                if (classLibrary)
                    AfxThrowUserException();
                throw std::runtime_error("owner fault");
            }
            return std::nullopt;
        };
        RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });  // not reached while the fault ends the menu
        EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
        EXPECT_TRUE(thrown);
        EXPECT_TRUE(TrackerLevels().empty());
        EXPECT_EQ(GetCapture(), nullptr);
        log.answer = nullptr;
        WaitMessage();  // the Escape step runs here, on an owner without a menu
        ProcessPendingMessages();
    }
}

TEST_F(SkinMenuTracking, FittingToTheScreen)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    SkinMenuTracker tracker(owner_);
    CSKSkinPopupMenu level;
    struct Case {
        const char* what;
        POINT wanted;
        UINT flags;
        POINT placed;
        BOOL opensLeft;
    } cases[] = {
        {"inside", {100, 100}, 0, {100, 100}, FALSE},
        {"past the right edge: flips to the left of the point", {cx - 50, 100}, 0, {cx - 250, 100}, TRUE},
        {"centred: against the right edge", {cx - 50, 100}, TPM_CENTERALIGN, {cx - 200, 100}, FALSE},
        {"past the bottom: above the point", {100, cy - 20}, 0, {100, cy - 120}, FALSE},
        {"left of the screen", {-50, 100}, 0, {150, 100}, FALSE},
        {"left of the screen, centred", {-50, 100}, TPM_CENTERALIGN, {0, 100}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.m_opensLeft = FALSE;
        POINT p = c.wanted;
        tracker.FitPopup(&level, p, 200, 100, c.flags, nullptr);
        EXPECT_EQ(p.x, c.placed.x);
        EXPECT_EQ(p.y, c.placed.y);
        EXPECT_EQ(level.m_opensLeft, c.opensLeft);
    }
    // A submenu beside its item, overlapping by 3; to the left when the
    // right side has no room; bottom-aligned with the item near the bottom.
    CSKSkinPopupMenu parent;
    CSKSkinPopupMenu child;
    struct Place {
        const char* what;
        RECT item;
        POINT placed;
        BOOL opensLeft;
    } places[] = {
        {"to the right", {100, 100, 200, 120}, {197, 97}, FALSE},
        {"to the left", {cx - 150, 100, cx - 50, 120}, {cx - 150 + 3 - 200, 97}, TRUE},
        {"near the bottom", {100, cy - 30, 200, cy - 10}, {197, cy - 10 - 100 + 3}, FALSE},
    };
    for (const Place& c : places) {
        SCOPED_TRACE(c.what);
        child.m_opensLeft = FALSE;
        POINT p{0, 0};
        tracker.PlaceSubMenu(&child, &parent, c.item, SIZE{200, 100}, p);
        EXPECT_EQ(p.x, c.placed.x);
        EXPECT_EQ(p.y, c.placed.y);
        EXPECT_EQ(child.m_opensLeft, c.opensLeft);
    }
}

// A frame that records its refreshes.
std::vector<CSKSkinObject*>& RefreshedFrames()
{
    static std::vector<CSKSkinObject*> frames;
    return frames;
}

TEST_F(SkinMenuTracking, DrawMenuBarRefreshesASkinnedFrame)
{
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, L"&File");
    SetMenu(owner_, bar);
    SKSetFrameRefresher([](CSKSkinObject* object) { RefreshedFrames().push_back(object); });
    RefreshedFrames().clear();
    SKGetSkinManager()->DetachSkinObject(owner_, FALSE);
    ASSERT_EQ(SKGetSkinManager()->FindSkinObject(owner_), nullptr);
    EXPECT_TRUE(SKSkinDrawMenuBar(owner_)) << "no skin object: the system's";
    EXPECT_TRUE(RefreshedFrames().empty());
    CSKSkinObject* object = SKGetSkinManager()->AttachSkinObject(owner_, L"MenuTrackerFrame", nullptr, FALSE);
    ASSERT_NE(object, nullptr);
    struct Case {
        DWORD flags;
        size_t refreshes;
    } cases[] = {{SK_APPLY_ALL, 1}, {SK_APPLY_ALL & ~SK_APPLY_FRAME, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SKGetSkinManager()->SetApplyFlags(c.flags);
        RefreshedFrames().clear();
        EXPECT_TRUE(SKSkinDrawMenuBar(owner_));
        EXPECT_EQ(RefreshedFrames().size(), c.refreshes);
        if (c.refreshes)
            EXPECT_EQ(RefreshedFrames()[0], object);
    }
    SKSetFrameRefresher(nullptr);
    SKGetSkinManager()->DetachSkinObject(owner_, FALSE);
}

// A window with a menu bar: File {Open 201, Exit 202}, Edit {Copy 301},
// Help {About 401}; its skin object is the application frame.
class SkinMenuBarTracking : public SkinMenuTracking {
protected:
    void SetUp() override
    {
        SkinMenuTracking::SetUp();
        file_ = CreatePopupMenu();
        AppendMenuW(file_, MF_STRING, 201, L"&Open");
        AppendMenuW(file_, MF_STRING, 202, L"E&xit");
        edit_ = CreatePopupMenu();
        AppendMenuW(edit_, MF_STRING, 301, L"&Copy");
        HMENU help = CreatePopupMenu();
        AppendMenuW(help, MF_STRING, 401, L"&About");
        bar_ = CreateMenu();
        AppendMenuW(bar_, MF_POPUP, UINT_PTR(file_), L"&File");
        AppendMenuW(bar_, MF_POPUP, UINT_PTR(edit_), L"&Edit");
        AppendMenuW(bar_, MF_POPUP, UINT_PTR(help), L"&Help");
        SetMenu(owner_, bar_);
        SetWindowPos(owner_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetActiveWindow(owner_);
        SetFocus(owner_);
        CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(owner_);
        ASSERT_TRUE(object && object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectApplicationFrame)));
        frame_ = static_cast<CSKSkinObjectApplicationFrame*>(object);
        ASSERT_EQ(frame_->GetMenuBarObject()->GetItemCount(), 3);
    }
    // The first input, then each step at a moment the thread waits; every
    // step must have run when the menus are over.
    void Run(const std::function<void()>& first, const std::vector<std::function<void()>>& steps)
    {
        auto ran = std::make_shared<size_t>(0);
        first();
        for (const std::function<void()>& step : steps)
            RunWhenIdle([step, ran] {
                ++*ran;
                step();
            });
        ProcessPendingMessages();
        EXPECT_EQ(*ran, steps.size());
        EXPECT_TRUE(TrackerLevels().empty());
        EXPECT_EQ(GetCapture(), nullptr);
    }
    static std::function<void()> Key(BYTE key)
    {
        return [key] { InjectKeyPress(key); };
    }
    static std::function<void()> AltWith(BYTE key)
    {
        return [key] {
            tessel::platform::InjectKey(VK_MENU, true);
            InjectKeyPress(key);
            tessel::platform::InjectKey(VK_MENU, false);
        };
    }
    // The screen centre of a menu bar item.
    POINT BarItemCentre(int index)
    {
        const CRect r = frame_->GetMenuBarObject()->GetItem(index)->GetScreenRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The commands the owner got (the menu's own system commands left out).
    std::vector<WPARAM> Commands(UINT message)
    {
        std::vector<WPARAM> found;
        for (const LoggedMessage& m : log.Entries(owner_, message))
            if (message != WM_SYSCOMMAND || ((m.wParam & 0xFFF0) != SC_KEYMENU && (m.wParam & 0xFFF0) != SC_MOUSEMENU))
                found.push_back(m.wParam);
        return found;
    }
    // The menu of the last selection the owner was told of.
    LPARAM LastSelectedMenu()
    {
        const std::vector<LoggedMessage> selects = log.Entries(owner_, WM_MENUSELECT);
        return selects.empty() ? 0 : selects.back().lParam;
    }

    HMENU bar_ = nullptr;
    HMENU file_ = nullptr;
    HMENU edit_ = nullptr;
    CSKSkinObjectApplicationFrame* frame_ = nullptr;
};

TEST_F(SkinMenuBarTracking, TheKeyboardWalksTheBarAndOverToTheSystemMenu)
{
    HMENU system = GetSystemMenu(owner_, FALSE);
    ASSERT_NE(system, nullptr);
    const LPARAM systemMenu = reinterpret_cast<LPARAM>(system);
    LPARAM selectedMenu = 0;
    size_t levels = 0;
    auto look = [&] {
        selectedMenu = LastSelectedMenu();
        levels = TrackerLevels().size();
    };
    struct Case {
        const char* what;
        std::function<void()> first;
        std::vector<std::function<void()>> steps;
        std::vector<WPARAM> commands;
        LPARAM selected;  // the menu of the last selection seen by look (0: not looked)
        size_t levels;
    } cases[] = {
        {"Alt, Right, Down, Enter: Edit's first item",
         Key(VK_MENU),
         {Key(VK_RIGHT), Key(VK_DOWN), look, Key(VK_RETURN)},
         {301},
         reinterpret_cast<LPARAM>(edit_),
         1},
        {"Alt, then Right past the last item: the system menu",
         Key(VK_MENU),
         {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RIGHT), look, Key(VK_ESCAPE)},
         {},
         systemMenu,
         0},
        {"Alt, Left: the system menu", Key(VK_MENU), {Key(VK_LEFT), look, Key(VK_ESCAPE)}, {}, systemMenu, 0},
        {"Alt, Left, Right: back on File",
         Key(VK_MENU),
         {Key(VK_LEFT), Key(VK_RIGHT), look, Key(VK_ESCAPE)},
         {},
         reinterpret_cast<LPARAM>(bar_),
         0},
        {"Alt, Right into the system menu, Down opens it",
         Key(VK_MENU),
         {Key(VK_LEFT), Key(VK_DOWN), look, Key(VK_ESCAPE), Key(VK_ESCAPE)},
         {},
         systemMenu,
         1},
        {"Alt+F, O", AltWith('F'), {look, Key('O')}, {201}, reinterpret_cast<LPARAM>(file_), 1},
        {"Alt, F, X", Key(VK_MENU), {Key('F'), Key('X')}, {202}, 0, 0},
        {"Alt+Space opens the skinned system menu",
         AltWith(VK_SPACE),
         {look, Key(VK_ESCAPE), Key(VK_ESCAPE)},
         {},
         systemMenu,
         1},
        {"an open popup follows Right to the next item",
         AltWith('F'),
         {Key(VK_RIGHT), look, Key(VK_ESCAPE), Key(VK_ESCAPE)},
         {},
         reinterpret_cast<LPARAM>(edit_),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        selectedMenu = 0;
        levels = 0;
        Run(c.first, c.steps);
        EXPECT_EQ(Commands(WM_COMMAND), c.commands);
        EXPECT_TRUE(Commands(WM_SYSCOMMAND).empty());
        if (c.selected) {
            EXPECT_EQ(selectedMenu, c.selected);
            EXPECT_EQ(levels, c.levels);
        }
        EXPECT_EQ(log.Only(owner_, {WM_ENTERMENULOOP, WM_EXITMENULOOP}),
                  (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP}));
        EXPECT_EQ(frame_->GetMenuBarObject()->m_selected, -1) << "no item stays hot";
    }

    // A character no item has goes to the owner; its MNC_IGNORE beeps and
    // ends a menu bar's menu.
    log.Clear();
    Run(Key(VK_MENU), {Key('Q')});
    const std::vector<LoggedMessage> menuChars = log.Entries(owner_, WM_MENUCHAR);
    ASSERT_EQ(menuChars.size(), 1u);
    EXPECT_EQ(LOWORD(menuChars[0].wParam), L'q');
    EXPECT_EQ(HIWORD(menuChars[0].wParam), 0u) << "a menu bar: neither MF_POPUP nor MF_SYSMENU";
    EXPECT_EQ(menuChars[0].lParam, reinterpret_cast<LPARAM>(bar_));
    EXPECT_EQ(tessel::platform::MessageBeeps(), std::vector<UINT>{MB_OK});

    // A system command chosen on the system menu.
    log.Clear();
    Run(AltWith(VK_SPACE), {Key(VK_UP), Key(VK_RETURN)});
    ASSERT_EQ(Commands(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(Commands(WM_SYSCOMMAND)[0], WPARAM(SC_CLOSE)) << "the last item";
    EXPECT_TRUE(Commands(WM_COMMAND).empty());
}

TEST_F(SkinMenuBarTracking, TheMouseOpensTheBarsMenus)
{
    // A click on Edit opens it; a click on its item chooses it.
    log.Clear();
    Run([this] { tessel::platform::InjectClick(BarItemCentre(1).x, BarItemCentre(1).y); }, {[] {
            const std::vector<HWND> levels = TrackerLevels();
            ASSERT_EQ(levels.size(), 1u);
            const POINT p = TrackerItemCentre(levels[0], 0);
            tessel::platform::InjectClick(p.x, p.y);
        }});
    EXPECT_EQ(Commands(WM_COMMAND), std::vector<WPARAM>{301});
    EXPECT_EQ(log.Only(owner_, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP,
                                WM_COMMAND}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP,
                                 WM_COMMAND}));
    EXPECT_EQ(log.Entries(owner_, WM_INITMENU).at(0).wParam, reinterpret_cast<WPARAM>(bar_));
    EXPECT_EQ(log.Entries(owner_, WM_INITMENUPOPUP).at(0).wParam, reinterpret_cast<WPARAM>(edit_));
    EXPECT_EQ(log.Entries(owner_, WM_INITMENUPOPUP).at(0).lParam, MAKELPARAM(1, 0));
    EXPECT_NE(log.Entries(owner_, WM_MENUSELECT).at(0).wParam & MAKEWPARAM(0, MF_MOUSESELECT), 0u);

    // With File open, the pointer on Edit opens Edit instead; a second
    // click on the open item closes the menu.
    log.Clear();
    LPARAM opened = 0;
    Run([this] { tessel::platform::InjectClick(BarItemCentre(0).x, BarItemCentre(0).y); },
        {[this] { InjectMouseMove(BarItemCentre(1).x, BarItemCentre(1).y); },
         [&opened, this] {
             opened = log.Entries(owner_, WM_INITMENUPOPUP).back().wParam;
             tessel::platform::InjectClick(BarItemCentre(1).x, BarItemCentre(1).y);
         }});
    EXPECT_EQ(opened, reinterpret_cast<LPARAM>(edit_));
    EXPECT_TRUE(Commands(WM_COMMAND).empty());

    // A click on the bar but on no item opens nothing and ends at once.
    const RECT barRect = frame_->GetMenuBarRect();
    RECT window{};
    GetWindowRect(owner_, &window);
    const POINT empty{window.left + barRect.right - 3, window.top + (barRect.top + barRect.bottom) / 2};
    log.Clear();
    Run([empty] { tessel::platform::InjectClick(empty.x, empty.y); }, {});
    EXPECT_EQ(log.Only(owner_, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP}));
}

TEST_F(SkinMenuBarTracking, WithoutAMenuBarTheSystemMenuIsBorrowed)
{
    SetMenu(owner_, nullptr);
    SetWindowPos(owner_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_FALSE(frame_->HasMenuBar());
    const LPARAM systemMenu = reinterpret_cast<LPARAM>(GetSystemMenu(owner_, FALSE));
    LPARAM selected = 0;
    size_t levels = 0;
    log.Clear();
    Run(AltWith(VK_SPACE), {[&] {
                                selected = LastSelectedMenu();
                                levels = TrackerLevels().size();
                            },
                            Key(VK_ESCAPE), Key(VK_ESCAPE)});
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(selected, systemMenu);
    EXPECT_EQ(log.Entries(owner_, WM_INITMENU).at(0).wParam, WPARAM(systemMenu));
    // Given back: the bar object holds no menu afterwards.
    CSKSkinPopupMenu* bar = frame_->GetMenuBarObject();
    EXPECT_EQ(bar->m_menu, nullptr);
    EXPECT_FALSE(bar->m_systemMenu);

    // Alt alone selects the system menu's one item; Down opens it.
    log.Clear();
    Run(Key(VK_MENU), {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)});
    EXPECT_EQ(Commands(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(bar->m_menu, nullptr);

    // A frame change while the borrowed menu is open (here the owner's own,
    // as its menu opens) leaves the menu to the tracker: closed with Escape,
    // Down opens it again.
    log.answer = [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_INITMENUPOPUP)
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return std::nullopt;
    };
    size_t reopened = 0;
    log.Clear();
    Run(AltWith(VK_SPACE), {Key(VK_ESCAPE), Key(VK_DOWN), [&reopened] { reopened = TrackerLevels().size(); },
                            Key(VK_ESCAPE), Key(VK_ESCAPE)});
    log.answer = nullptr;
    EXPECT_EQ(reopened, 1u);
    EXPECT_EQ(log.Entries(owner_, WM_INITMENUPOPUP).size(), 2u);
    EXPECT_EQ(bar->m_menu, nullptr);

    // Without the menu flag the frame leaves the keys to the system.
    SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL & ~SK_APPLY_MENUS);
    log.Clear();
    AltWith(VK_SPACE)();
    Key(VK_MENU)();
    ProcessPendingMessages();
    EXPECT_TRUE(log.Entries(owner_, WM_INITMENU).empty());
    EXPECT_FALSE(log.Entries(owner_, WM_SYSCOMMAND).empty());
}

TEST_F(SkinMenuBarTracking, AWindowDestroyedWhileItsMenuIsOpenEndsTheLoop)
{
    HWND owner = owner_;
    Run(AltWith('F'), {[owner] {
            ASSERT_EQ(TrackerLevels().size(), 1u);
            DestroyWindow(owner);
        }});
    EXPECT_FALSE(IsWindow(owner));
}

// A standard exception and a class-library one thrown by the owner's
// window procedure while its menu bar is tracked: the menu ends as the
// popup path's does, nothing left open or hot, the mouse released and the
// tracker gone (the leak check counts it).
TEST_F(SkinMenuBarTracking, AFaultInsideTheBarsLoopEndsTheMenu)
{
    for (bool classLibrary : {false, true}) {
        SCOPED_TRACE(classLibrary ? "class-library exception" : "standard exception");
        bool thrown = false;
        log.answer = [&thrown, classLibrary](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_ENTERIDLE && !thrown) {
                thrown = true;
                if (classLibrary)
                    AfxThrowUserException();
                throw std::runtime_error("owner fault");
            }
            return std::nullopt;
        };
        Run(AltWith('F'), {});
        EXPECT_TRUE(thrown);
        EXPECT_EQ(frame_->GetMenuBarObject()->m_selected, -1) << "no item stays hot";
        EXPECT_EQ(frame_->GetMenuBarObject()->m_tracker, nullptr);
        log.answer = nullptr;
    }
    // The bar still works afterwards.
    log.Clear();
    Run(AltWith('F'), {Key('O')});
    EXPECT_EQ(Commands(WM_COMMAND), std::vector<WPARAM>{201});
}

}  // namespace
