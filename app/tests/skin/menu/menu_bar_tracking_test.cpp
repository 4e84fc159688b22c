// Tracking a window's skinned menu bar: the keyboard walking the bar and
// over to the system menu, the mouse opening the bar's menus, a window
// without a menu bar borrowing the system menu, and the loop's end when the
// window goes or its procedure fails.
#include "menu_tracking_fixture.h"

namespace {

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
