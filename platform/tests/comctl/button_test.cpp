/*
 * Drives button controls through simulated input and button messages. It then checks BM_GETCHECK,
 * BM_GETSTATE, styles, dialog codes and the BN_CLICKED notifications recorded by the fixture's
 * log. Do turns each Act into injected input or a message, so the table-driven first test can list
 * the acts for each style along with the check expected after each one. Later tests cover images
 * and the default-button style, auto radio groups and owner drawing through WM_DRAWITEM caught by
 * log.answer. The last test covers a parent that destroys the button while handling its click.
 */
#include "testing/control_fixture.h"

#include "win/input.h"

using namespace tessel::platform;

namespace {

class Buttons : public ControlTest {};

// What is done to a button.
enum class Act { Click, Space, DragOff, BmClick, SetIndeterminate, SetChecked, Disable };

void Do(HWND button, Act act)
{
    // Only DragOff reads this point.
    POINT c = ControlTest::Center(button);
    switch (act) {
    case Act::Click:
        ControlTest::Click(button);
        break;
    case Act::Space:
        SetFocus(button);
        InjectKeyPress(VK_SPACE);
        ProcessPendingMessages();
        break;
    case Act::DragOff:
        InjectMouseMove(c.x, c.y);
        InjectMouseButton(MouseButton::Left, true);
        // Moves 200 right and 100 down from the centre, well past the 100 by 30 button the table
        // test makes, so the release lands off it and no BN_CLICKED follows.
        InjectMouseMove(c.x + 200, c.y + 100);
        InjectMouseButton(MouseButton::Left, false);
        ProcessPendingMessages();
        break;
    case Act::BmClick:
        // The push-button case counts BM_CLICK as one of its three clicks, next to the mouse click
        // and Space.
        SendMessageW(button, BM_CLICK, 0, 0);
        break;
    case Act::SetIndeterminate:
        SendMessageW(button, BM_SETCHECK, BST_INDETERMINATE, 0);
        break;
    case Act::SetChecked:
        SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        break;
    case Act::Disable:
        EnableWindow(button, FALSE);
        break;
    }
}

}  // namespace

TEST_F(Buttons, MessagesAndInputGiveTheirStateAndNotifications)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<Act> acts;
        std::vector<UINT> checks;  // BM_GETCHECK after each act
        size_t clicks;             // BN_CLICKED in all
    } cases[] = {
        {"push button", BS_PUSHBUTTON, {Act::Click, Act::Space, Act::BmClick}, {0, 0, 0}, 3},
        {"push button keeps no check", BS_PUSHBUTTON, {Act::SetChecked}, {0}, 0},
        {"check box without auto", BS_CHECKBOX, {Act::Click, Act::SetChecked}, {0, 1}, 1},
        {"auto check box", BS_AUTOCHECKBOX, {Act::Click, Act::Click, Act::Space}, {1, 0, 1}, 3},
        {"two states take indeterminate as checked", BS_AUTOCHECKBOX, {Act::SetIndeterminate}, {1}, 0},
        {"auto three states cycle", BS_AUTO3STATE, {Act::Click, Act::Click, Act::Click}, {1, 2, 0}, 3},
        {"three states without auto", BS_3STATE, {Act::SetIndeterminate, Act::Click}, {2, 2}, 1},
        {"a press dragged off clicks nothing", BS_AUTOCHECKBOX, {Act::DragOff}, {0}, 0},
        {"a disabled button takes no click", BS_AUTOCHECKBOX, {Act::Disable, Act::Click, Act::BmClick}, {0, 0, 0}, 0},
        {"push-like check box", BS_AUTOCHECKBOX | BS_PUSHLIKE, {Act::Click}, {1}, 1},
        {"owner-drawn button", BS_OWNERDRAW, {Act::Click}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh button, so one case's check state or disabled state never
        // reaches the next.
        HWND button = Make(WC_BUTTONW, L"&Go", c.style | WS_TABSTOP, RECT{10, 10, 110, 40});
        // Cleared after creation so that only the acts' notifications are counted at the end.
        log.Clear();
        for (size_t i = 0; i < c.acts.size(); ++i) {
            Do(button, c.acts[i]);
            // checks[i] is the state expected after acts[i]; the auto three-state case, for
            // example, reads 1, 2, 0 as each click moves it from unchecked to checked, to
            // indeterminate, and back to unchecked.
            EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.checks[i])) << "after act " << i;
        }
        // The total over all acts. The check box without auto counts one here for its click even
        // though its check stays 0, and BM_SETCHECK adds none.
        EXPECT_EQ(Count(button, BN_CLICKED), c.clicks);
        DestroyWindow(button);
    }
}

TEST_F(Buttons, StateStyleImageAndDialogCode)
{
    HWND button = Make(WC_BUTTONW, L"OK", BS_PUSHBUTTON, RECT{10, 10, 110, 40});
    // A plain push button answers as an undefined push button until BM_SETSTYLE makes it the
    // default one.
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The mask keeps only WS_CHILD and the type bits, showing that the type became
    // BS_DEFPUSHBUTTON while the child bit stayed.
    EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & (WS_CHILD | BS_TYPEMASK),
              static_cast<LONG>(WS_CHILD | BS_DEFPUSHBUTTON));
    EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

    // Pushed and focused are separate bits of BM_GETSTATE, so releasing with FALSE clears only
    // BST_PUSHED.
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    SetFocus(button);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    SendMessageW(button, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_FOCUS);

    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    // BM_SETIMAGE returns the previous image: 0 the first time, and the bitmap when a later call
    // replaces it with 0.
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    // Deleted only after the button has given it up at the call above.
    DeleteObject(bitmap);

    EXPECT_EQ(SendMessageW(button, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    HWND group = Make(WC_BUTTONW, L"Group", BS_GROUPBOX, RECT{10, 50, 200, 150});
    EXPECT_EQ(SendMessageW(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, MAKELPARAM(50, 100)), HTTRANSPARENT)
        << "the mouse goes through a group box";
}

TEST_F(Buttons, AnAutoRadioButtonUnchecksTheOthersOfItsGroup)
{
    // Two groups; the controls are made bottom first, so that the first made
    // is the first in the tab order.
    std::vector<HWND> radios;
    // Built from i = 4 down to 0, each inserted at the front, so radios[i] is the one at 10 + 30 *
    // i down the parent. WS_GROUP on 0 and 3 makes the groups {0, 1, 2} and {3, 4}.
    for (int i = 4; i >= 0; --i) {
        DWORD style = BS_AUTORADIOBUTTON | ((i == 0 || i == 3) ? WS_GROUP : 0);
        radios.insert(radios.begin(), Make(WC_BUTTONW, L"R", style, RECT{10, 10 + 30 * i, 110, 35 + 30 * i}));
    }
    // Confirms the window order follows the vector before the group behaviour is tested.
    ASSERT_EQ(GetWindow(radios[0], GW_HWNDNEXT), radios[1]);
    // Radio 3 starts checked so the clicks can show that the other group is left alone.
    SendMessageW(radios[3], BM_SETCHECK, BST_CHECKED, 0);
    auto checks = [&] {
        std::vector<LRESULT> states;
        for (HWND r : radios)
            states.push_back(SendMessageW(r, BM_GETCHECK, 0, 0));
        return states;
    };
    Click(radios[1]);
    // Radio 3 stays checked because it belongs to the second group.
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 1, 0}));
    Click(radios[2]);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1, 0}));
    // Clicking 4 unchecks its group partner 3 and leaves 2 alone.
    Click(radios[4]);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 0, 1}));
    // The checked radio button is its group's tab stop.
    EXPECT_FALSE(GetWindowLongW(radios[1], GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(radios[2], GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(SendMessageW(radios[0], WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(Buttons, OwnerDrawnButtonsAskTheirParentToDraw)
{
    std::vector<DRAWITEMSTRUCT> draws;
    // lParam points to a struct valid only during the message, so it is copied. TRUE answers
    // WM_DRAWITEM.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_DRAWITEM)
            return std::nullopt;
        draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    };
    // 321 is the control ID, which the parent later reads back in CtlID.
    HWND button = Make(WC_BUTTONW, L"", BS_OWNERDRAW, RECT{10, 10, 60, 40}, 321);
    // Forces the first paint now so the asserts read the entire-draw request.
    UpdateWindow(parent);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(draws.back().CtlID, 321u);
    EXPECT_EQ(draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(draws.back().hwndItem, button);
    // rcItem is client-relative: the button spans 10 to 60, so its right edge is 50.
    EXPECT_EQ(draws.back().rcItem.right, 50);

    // Each step clears the list so that exactly one focus draw or select draw is counted.
    draws.clear();
    SetFocus(button);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].itemAction, static_cast<UINT>(ODA_FOCUS));
    EXPECT_TRUE(draws[0].itemState & ODS_FOCUS);
    draws.clear();
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].itemAction, static_cast<UINT>(ODA_SELECT));
    EXPECT_EQ(draws[0].itemState & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    draws.clear();
    EnableWindow(button, FALSE);
    // Disabling invalidates the button, and UpdateWindow makes the repaint happen now.
    UpdateWindow(parent);
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(draws.back().itemState & ODS_DISABLED);
    SendMessageW(button, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    // Cleared after WM_CHANGEUISTATE so that only the forced redraw is checked for
    // ODS_NOFOCUSRECT.
    draws.clear();
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(draws.back().itemState & ODS_NOFOCUSRECT);
}

TEST_F(Buttons, AParentThatDestroysTheButtonInItsNotificationEndsCleanly)
{
    HWND button = Make(WC_BUTTONW, L"Close", BS_AUTOCHECKBOX, RECT{10, 10, 110, 40});
    // Captures button by reference, so the handler destroys whatever window button holds at the
    // time of the click.
    log.answer = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            DestroyWindow(button);
        return std::nullopt;
    };
    Click(button);
    EXPECT_FALSE(IsWindow(button));
    HWND other = Make(WC_BUTTONW, L"Close", BS_PUSHBUTTON, RECT{10, 10, 110, 40});
    // Retargets the handler to the second button, so the Space press on it must also lead to its
    // destruction.
    button = other;
    SetFocus(other);
    InjectKeyPress(VK_SPACE);
    ProcessPendingMessages();
    EXPECT_FALSE(IsWindow(other));
}
