// The fixture of the skinned menus' tracking tests (menu_tracker_test.cpp,
// menu_bar_tracking_test.cpp): a synthetic skin in force, an owner window
// and a sample menu, on the virtual clock; and the helpers that find the
// menu levels on the screen.
#pragma once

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
    // Search carries the class name in and the matches out through the LPARAM, because the
    // callback must be a capture-less lambda to convert to the plain function pointer EnumWindows
    // takes.
    struct Search {
        const wchar_t* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM param) {
            auto* s = reinterpret_cast<Search*>(param);
            WCHAR cls[64];
            // A class name longer than 63 characters is cut off here and then never equals
            // className, so only exact, short names match.
            GetClassNameW(window, cls, 64);
            if (std::wstring(cls) == s->className && IsWindowVisible(window))
                s->found.push_back(window);
            // Returning TRUE keeps the enumeration going, so every top-level window is checked,
            // not just the first match.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Index 0 is the level with the smallest left edge; std::sort is not stable, so levels with
    // equal left edges come back in no fixed order.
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
    // Each level of a skinned menu is its own top-level window of this class, the name
    // SkinPopupMenu.TheLevelWindowAndItsClass checks.
    return TrackerWindowsOfClass(L"SKSkinManagerMenu");
}

// The screen centre of an item of a shown level.
POINT TrackerItemCentre(HWND levelWindow, int index)
{
    // FromHandlePermanent finds only a C++ object already attached to the handle, and the
    // dynamic_cast rejects any other class, so a foreign window gives null.
    auto* level = dynamic_cast<CSKSkinPopupMenu*>(CWnd::FromHandlePermanent(levelWindow));
    // {-1, -1} means no such level or item; GetItem returns null past the last item.
    if (!level || !level->GetItem(index))
        return POINT{-1, -1};
    const CRect r = level->GetItem(index)->GetScreenRect();
    // The integer midpoint, e.g. left 3 and right 104 give x 53.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Open(10), -, Wrap(11, checked), Gone(12, greyed), More > {Inner(31),
// Second(32)}, Properties(13, default).
HMENU TrackerSampleMenu(HMENU* submenu = nullptr)
{
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 31, L"&Inner");
    AppendMenuW(more, MF_STRING, 32, L"&Second");
    // TRUE makes 1 a position, so the default is "&Second", not the command 1.
    SetMenuDefaultItem(more, 1, TRUE);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, L"&Open\tCtrl+O");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 11, L"&Wrap");
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 12, L"&Gone");
    // With MF_POPUP the ID argument is the submenu's handle, and DestroyMenu on the parent also
    // destroys its submenus, so TearDown frees only menu_.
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
        // The clock goes in before any window exists and comes out only after the base TearDown,
        // so the windows live their whole life on the virtual clock.
        clock_.Install();
        skintest::SyntheticSkin skin;
        skin.ini = "[SysMetrics]\nMenu = 250 250 240\nMenuText = 10 10 10\nHighlight = 40 80 160\n";
        const std::wstring path = skin.WriteFolder(folder_);
        // A skin that fails to load ends the test here, before any window is made.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(path.c_str(), L"SYNTH.INI"));
        SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
        owner_ = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 700, 500});
        menu_ = TrackerSampleMenu(&submenu_);
        // Cleared last so beep counts in a test start from zero, after all set-up work.
        tessel::platform::ClearMessageBeeps();
    }
    void TearDown() override
    {
        DestroyMenu(menu_);
        // Set back to SK_APPLY_ALL so a test that narrowed the flags leaves nothing behind for the
        // next test.
        SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        WindowTest::TearDown();
        clock_.Uninstall();
    }
    int Track(UINT flags, const std::vector<BYTE>& keys)
    {
        // Each key press waits for the message loop to go idle, so they arrive in order once the
        // menu's own loop is running, not before the call below.
        for (BYTE key : keys)
            RunWhenIdle([key] { InjectKeyPress(key); });
        // Blocks until tracking ends, at screen point (100, 100) with owner_ as the owner.
        return SKSkinTrackPopupMenu(menu_, flags, 100, 100, 0, owner_, nullptr);
    }
    tessel::platform::VirtualClock clock_;
    TempFolder folder_;
    HWND owner_ = nullptr;
    HMENU menu_ = nullptr;
    HMENU submenu_ = nullptr;
};

}  // namespace
