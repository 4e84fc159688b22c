// Tracking a skinned menu: the replacements of TrackPopupMenu and
// TrackPopupMenuEx driven by injected keys and mouse on the virtual clock,
// the owner's notifications in order, commands and results, submenus that
// open and close after the show delay, mnemonics and WM_MENUCHAR; and the
// replacement of DrawMenuBar.
#include "menu_tracking_fixture.h"

namespace {

TEST_F(SkinMenuTracking, CommandsAndResults)
{
    // The cases show how `menu_` is laid out: id 10 first, then a separator, then 11, then a
    // greyed item, then the More submenu at position 4 (31 then default 32), and id 13 last.
    struct Case {
        const char* what;
        UINT flags;
        std::vector<BYTE> keys;
        // This is what `Track` returns. Under `TPM_RETURNCMD` it is the chosen id, or 0 when the
        // menu ends without a choice. Every case without that flag expects 1.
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
        // Clearing per case keeps one case's notifications out of the next case's checks.
        log.Clear();
        EXPECT_EQ(Track(c.flags, c.keys), c.result);
        std::vector<WPARAM> commands;
        for (const LoggedMessage& m : log.Entries(owner_, WM_COMMAND))
            commands.push_back(m.wParam);
        EXPECT_EQ(commands, c.commands);
        // `TrackerLevels` lists the skinned level windows still open. An empty list after the
        // return shows every level was torn down, submenu levels included.
        EXPECT_TRUE(TrackerLevels().empty()) << "no level window stays";
        EXPECT_EQ(GetCapture(), nullptr);
        // Only the system-menu case lands here. Its choice (id 10 after one Down) goes out as
        // `WM_SYSCOMMAND`, which is why its `commands` list is empty.
        if (c.flags & TPM_SYSTEMMENU) {
            const std::vector<LoggedMessage> sys = log.Entries(owner_, WM_SYSCOMMAND);
            ASSERT_EQ(sys.size(), 1u);
            EXPECT_EQ(sys[0].wParam, 10u);
            // Its levels say so in their notifications.
            const std::vector<LoggedMessage> selects = log.Entries(owner_, WM_MENUSELECT);
            ASSERT_FALSE(selects.empty());
            // Items of a system menu carry `MF_SYSMENU` in the high word of `WM_MENUSELECT`'s
            // wParam.
            EXPECT_EQ(HIWORD(selects[0].wParam), MF_SYSMENU);
            // The two notifications mark the system menu differently: `WM_INITMENUPOPUP` puts a
            // high word of 1 in lParam, while `WM_UNINITMENUPOPUP` puts `MF_SYSMENU` there.
            EXPECT_EQ(log.Entries(owner_, WM_INITMENUPOPUP).at(0).lParam, MAKELPARAM(0, 1));
            EXPECT_EQ(log.Entries(owner_, WM_UNINITMENUPOPUP).at(0).lParam, MAKELPARAM(0, MF_SYSMENU));
        }
    }

    // A menu that notifies by position sends WM_MENUCOMMAND with the
    // position and the menu.
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    // The style stays on `menu_` for the rest of this test.
    info.dwStyle = MNS_NOTIFYBYPOS;
    ASSERT_TRUE(SetMenuInfo(menu_, &info));
    log.Clear();
    // Down, Down skips the separator and lands on id 11 at position 2. The owner gets 2 in wParam,
    // and `Track` returns 1 because `TPM_RETURNCMD` is off.
    EXPECT_EQ(Track(0, {VK_DOWN, VK_DOWN, VK_RETURN}), 1);
    const std::vector<LoggedMessage> byPosition = log.Entries(owner_, WM_MENUCOMMAND);
    ASSERT_EQ(byPosition.size(), 1u);
    EXPECT_EQ(byPosition[0].wParam, 2u);
    EXPECT_EQ(byPosition[0].lParam, reinterpret_cast<LPARAM>(menu_));
    EXPECT_TRUE(log.Entries(owner_, WM_COMMAND).empty());

    // A menu without items is never shown.
    HMENU empty = CreatePopupMenu();
    log.Clear();
    // An empty popup gives 0 before any loop starts, so none of the loop's opening notifications
    // reach the owner.
    EXPECT_EQ(SKSkinTrackPopupMenu(empty, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
    EXPECT_TRUE(log.Only(owner_, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}).empty());
    // A null owner also gives 0, even though `menu_` has items.
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, nullptr, nullptr), 0) << "no owner";
    DestroyMenu(empty);
}

TEST_F(SkinMenuTracking, TheOwnerIsToldInOrder)
{
    // These are the kinds whose order is compared. `WM_ENTERIDLE` arrives an unpredictable number
    // of times, so it is checked on its own below.
    const std::vector<UINT> kinds = {WM_ENTERMENULOOP,   WM_INITMENU,     WM_INITMENUPOPUP, WM_MENUSELECT,
                                     WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND};
    struct Note {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The handles are cast once, so they compare directly with logged wParam and lParam values.
    const WPARAM root = reinterpret_cast<WPARAM>(menu_);
    const WPARAM sub = reinterpret_cast<WPARAM>(submenu_);
    // The command goes out after `WM_EXITMENULOOP`, and the root's `WM_UNINITMENUPOPUP` comes last
    // of all, after the command. More is reported by position with `MF_POPUP`, while the other
    // items are reported by id.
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
    // The flags are 0, so the choice reaches the owner as `WM_COMMAND` 32 and `Track` returns 1.
    EXPECT_EQ(Track(0, {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}), 1);
    std::vector<Note> got;
    // Only the owner's messages of the listed kinds are kept, in logged order, so traffic to the
    // tracker's own windows does not disturb the comparison.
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
    // The loop reports idling with `MSGF_MENU` in wParam.
    EXPECT_FALSE(log.Entries(owner_, WM_ENTERIDLE).empty());
    EXPECT_EQ(log.Entries(owner_, WM_ENTERIDLE)[0].wParam, WPARAM(MSGF_MENU));

    // TPM_NONOTIFY: only the selections and the command.
    log.Clear();
    // Down, Down chooses 11. Besides the enter, init and exit notifications, `WM_ENTERIDLE` is
    // also held back.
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
    // The point (600, 400) lies outside the menu opened at (100, 100). The press ends the menu
    // with 0 but is not swallowed.
    RunWhenIdle([] { InjectClick(600, 400); });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // Pumping lets the press that ended the menu reach the window under the point before the log
    // is read. The owner gets it once, in client coordinates.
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
        // The client-area case expects exactly one `WM_LBUTTONDOWN` in the other window's
        // coordinates. The caption case expects none, and no `WM_NCLBUTTONDOWN` either.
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
        // Pumping between cases keeps anything left by one right press out of the next menu.
        ProcessPendingMessages();
    }
    // Without it a right press inside changes nothing.
    RunWhenIdle([] {
        const POINT p = TrackerItemCentre(TrackerLevels().at(0), 0);
        InjectClick(p.x, p.y, MouseButton::Right);
    });
    // Only this queued Escape ends the menu. The result 0 shows the right press chose nothing.
    RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });
    EXPECT_EQ(SKSkinTrackPopupMenu(menu_, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), 0);
}

TEST_F(SkinMenuTracking, SubmenusOpenAndCloseAfterTheShowDelay)
{
    UINT delay = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0));
    // Every timing below assumes the 400 ms show delay.
    ASSERT_EQ(delay, 400u);
    auto levels = [] { return TrackerLevels().size(); };
    auto moveTo = [](size_t level, int item) {
        const POINT p = TrackerItemCentre(TrackerLevels().at(level), item);
        InjectMouseMove(p.x, p.y);
    };
    // The virtual clock moves only when advanced, so the delays are exact: 399 ms leaves the
    // submenu shut, and one more opens it.
    tessel::platform::VirtualClock& clock = clock_;
    // The steps run one per idle moment, in the order they were queued.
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
    // Moving onto the root's item 5 arms the submenu's close rather than closing it at once.
    RunWhenIdle([&] { moveTo(0, 5); });  // elsewhere: the close is armed
    RunWhenIdle([&] { clock.Advance(399); });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 2u);
        moveTo(1, 0);  // back onto the same item of the submenu: the close is cancelled
    });
    // Advancing 1000 ms, far past the delay, shows the close was cancelled, not just postponed.
    RunWhenIdle([&] { clock.Advance(1000); });
    RunWhenIdle([&] {
        EXPECT_EQ(levels(), 2u) << "a return cancels the close";
        moveTo(0, 0);
    });
    // Back on the root's first item, exactly 400 ms closes the submenu.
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
    // In this menu, C is shared by Cut and Copy, P belongs only to a greyed item, and Delete has
    // no mnemonic, so D falls back on its first letter.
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
        // The hook records each `WM_MENUCHAR` and answers with the case's value, or 0 when the
        // case has none. Every other message goes on to normal handling.
        log.answer = [&menuChars, answer](HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_MENUCHAR)
                return std::nullopt;
            menuChars.push_back({window, message, wParam, lParam});
            return answer ? *answer : 0;
        };
        for (BYTE key : c.keys)
            RunWhenIdle([key] { InjectKeyPress(key); });
        // `MNC_EXECUTE` and `MNC_SELECT` carry a position in the low word. 5 runs id 13, 2 selects
        // id 11, and 6 is past the last position, so it is ignored and Escape ends the menu.
        EXPECT_EQ(SKSkinTrackPopupMenu(c.menu, TPM_RETURNCMD, 100, 100, 0, owner_, nullptr), c.result);
        EXPECT_EQ(tessel::platform::MessageBeeps().size(), c.beeps);
        if (c.answer) {
            ASSERT_EQ(menuChars.size(), 1u);
            // Only 'Z' matches no item in the answered cases. The owner gets it lower-cased with
            // `MF_POPUP`, plus the tracked menu in lParam.
            EXPECT_EQ(menuChars[0].wParam, MAKEWPARAM('z', MF_POPUP));
            EXPECT_EQ(menuChars[0].lParam, reinterpret_cast<LPARAM>(c.menu));
        } else {
            EXPECT_TRUE(menuChars.empty());
        }
        // This is reset so the hook answers nothing after the case.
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
    // Without `SK_APPLY_MENUS` the level window has the system's class "#32768", and with it the
    // skin's class. This holds for both the `TrackPopupMenu` and the `TrackPopupMenuEx`
    // replacements.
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
        // A small rectangle around the point is given as the area to avoid. The menu still opens
        // and ends on Escape with 0.
        TPMPARAMS params{sizeof(TPMPARAMS), RECT{90, 90, 110, 110}};
        EXPECT_EQ(SKSkinTrackPopupMenuEx(menu_, TPM_RETURNCMD, 100, 100, owner_, &params), 0);
    }
}

// The skin redirects the program's own imports: its plain TrackPopupMenu
// runs the skinned menus, which fall back on the system's entry points.
TEST_F(SkinMenuTracking, TheProgramsOwnCallsReachTheSkinnedMenus)
{
    // The program's own `TrackPopupMenu` import already resolves to the skin's replacement, so the
    // plain call below goes through the skin.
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
        // Either way the result is 10. Only the window kind differs: a skinned level with the menu
        // flag, the system's #32768 window without it.
        EXPECT_EQ(skinned, flags & SK_APPLY_MENUS ? 1u : 0u);
        EXPECT_EQ(plain, flags & SK_APPLY_MENUS ? 0u : 1u);
    }
}

TEST_F(SkinMenuTracking, AnOwnerDestroyedWhileTrackingEndsTheLoop)
{
    // The handle is copied for the step's capture. The window is destroyed with a submenu open.
    HWND owner = owner_;
    RunWhenIdle([] { InjectKeyPress(VK_UP); });
    RunWhenIdle([] { InjectKeyPress(VK_UP); });
    RunWhenIdle([] { InjectKeyPress(VK_RIGHT); });  // a submenu open
    RunWhenIdle([owner] {
        ASSERT_EQ(TrackerLevels().size(), 2u);
        DestroyWindow(owner);
    });
    // The loop ends with 0, and both levels and the capture are gone.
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
            // The throw happens only at the first `WM_ENTERIDLE`, so later idle notifications pass
            // through untouched.
            if (message == WM_ENTERIDLE && !thrown) {
                thrown = true;
                if (classLibrary)
                    AfxThrowUserException();
                throw std::runtime_error("owner fault");
            }
            return std::nullopt;
        };
        RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });  // not reached while the fault ends the menu
        // The exception does not escape the call: it returns 0 with every level closed and the
        // capture released.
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
    // The tracker and level are built directly, so `FitPopup` and `PlaceSubMenu` can be checked
    // without opening a menu.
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
        // Each case starts from FALSE, so a flip left over from the previous case cannot pass.
        level.m_opensLeft = FALSE;
        POINT p = c.wanted;
        // The popup is 200 by 100. From cx-50 it would end at cx+150, so it moves to cx-50-200 =
        // cx-250 and opens left. Centred, it starts at cx-150 and is pushed back to cx-200. From
        // -50, x becomes 150, and centred, -150 is clamped to 0.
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
        // The submenu is 200 by 100. Item {100,100,200,120} gives x = 200-3 = 197 and y = 100-3 =
        // 97. With no room on the right, x is the item's left plus 3 minus 200. Near the bottom, y
        // is cy-10-100+3.
        tracker.PlaceSubMenu(&child, &parent, c.item, SIZE{200, 100}, p);
        EXPECT_EQ(p.x, c.placed.x);
        EXPECT_EQ(p.y, c.placed.y);
        EXPECT_EQ(child.m_opensLeft, c.opensLeft);
    }
}

// A frame that records its refreshes.
std::vector<CSKSkinObject*>& RefreshedFrames()
{
    // The list is reached through this function rather than a capture, so the refresher lambda
    // stays captureless.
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
    // With no skin object attached, the call passes to the system and refreshes no frame.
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
    // The refresher and the skin object are removed, so later tests start without them.
    SKSetFrameRefresher(nullptr);
    SKGetSkinManager()->DetachSkinObject(owner_, FALSE);
}

}  // namespace
