/*
 * Checks the static control's mouse handling and its stored text and font. One test runs a click,
 * a click with a double click, and a disable and enable through each style, then compares the
 * notifications and the presses that reached the parent. The other stores a format-like caption
 * and clears the font.
 */
#include "testing/control_fixture.h"

#include "tessel/clock.h"

using namespace tessel::platform;

namespace {

class Statics : public ControlTest {};

}  // namespace

TEST_F(Statics, OnlyNotifyingStaticsTakeTheMouse)
{
    VirtualClock clock;
    clock.Install();
    struct Case {
        DWORD style;
        std::vector<UINT> codes;  // after a click, a double click, disabling and enabling
        size_t parentPresses;     // the clicks that went through to the parent
    } cases[] = {
        {SS_LEFT, {}, 3},
        {SS_LEFT | SS_NOTIFY, {STN_CLICKED, STN_CLICKED, STN_DBLCLK, STN_DISABLE, STN_ENABLE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND text = Make(WC_STATICW, L"Label", c.style, RECT{10, 10, 110, 40});
        log.Clear();
        Click(text);
        // Moving the virtual clock past the double-click time keeps the next click from pairing
        // with the first. The two clicks that follow then give one click and one double click.
        clock.Advance(GetDoubleClickTime() + 1);
        Click(text);
        Click(text);
        EnableWindow(text, FALSE);
        EnableWindow(text, TRUE);
        EXPECT_EQ(Notifications(text), c.codes);
        EXPECT_EQ(log.Entries(parent, WM_LBUTTONDOWN).size() + log.Entries(parent, WM_LBUTTONDBLCLK).size(),
                  c.parentPresses);
        EXPECT_EQ(SendMessageW(text, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
        DestroyWindow(text);
    }
}

TEST_F(Statics, TextAndFontAreTheControlsOwn)
{
    HWND text = Make(WC_STATICW, L"Label", SS_LEFT, RECT{10, 10, 110, 40});
    EXPECT_EQ(Text(text), L"Label");
    SetWindowTextW(text, L"%s%n and more");
    EXPECT_EQ(Text(text), L"%s%n and more") << "a text is never a format";
    EXPECT_EQ(SendMessageW(text, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    // A null font handle clears the control's font, so WM_GETFONT afterwards answers 0.
    SendMessageW(text, WM_SETFONT, 0, TRUE);
    EXPECT_EQ(SendMessageW(text, WM_GETFONT, 0, 0), 0);
}
