/*
 * Tests how the controls paint. Painting into a caller's DC through WM_PAINT or WM_PRINTCLIENT
 * must match what the screen shows, and controls must take colours from their parent's WM_CTLCOLOR
 * answers and from comctl's imported GetSysColor. Text, captions, bitmaps, focus rectangles and
 * progress fills must land on exact pixels for the test font. ControlPainting's helpers turn a
 * control into a Canvas: Shown snapshots the screen after pending paints, PaintedInto has the
 * control paint onto a white canvas, and Ink bounds the pixels that differ from a background.
 * Expected positions are worked out from the font's metrics and each control's size.
 */
#include <climits>
#include <functional>
#include <memory>

#include "tessel/clock.h"
#include "testing/canvas.h"
#include "testing/control_fixture.h"
#include "testing/import_rewrite.h"
#include "win/input.h"
#include "win/module.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// The parent's white background as a canvas pixel, compared against the low 24 bits of each pixel.
constexpr uint32_t kPaperWhite = 0xFFFFFF;

// The parent's background is white (COLOR_WINDOW).
class ControlPainting : public ControlTest {
protected:
    // What the screen shows of the control's client area.
    static std::unique_ptr<Canvas> Shown(HWND control)
    {
        // Updating the top-level window first flushes pending paints, so the snapshot shows the
        // state after an InvalidateRect or EnableWindow.
        UpdateWindow(GetAncestor(control, GA_ROOT));
        HBITMAP shot = SnapshotWindow(control, false);
        BITMAP bm{};
        GetObjectW(shot, sizeof(bm), &bm);
        auto canvas = std::make_unique<Canvas>(bm.bmWidth, bm.bmHeight);
        HDC memory = CreateCompatibleDC(nullptr);
        // The snapshot is selected into a memory DC only for the copy; the previous object goes
        // back before the DC and bitmap are deleted, so the caller owns only the returned canvas.
        HGDIOBJ previous = SelectObject(memory, shot);
        BitBlt(canvas->dc(), 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(shot);
        return canvas;
    }

    // The control painted into a DC of ours: WM_PAINT with the DC, or WM_PRINTCLIENT.
    static std::unique_ptr<Canvas> PaintedInto(HWND control, UINT message)
    {
        RECT client;
        GetClientRect(control, &client);
        // The canvas starts white like the parent's background, so pixels the control leaves
        // unpainted compare as the screen's do.
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, kPaperWhite);
        SendMessageW(control, message, reinterpret_cast<WPARAM>(canvas->dc()),
                     message == WM_PRINTCLIENT ? PRF_CLIENT : 0);
        return canvas;
    }

    // The bounds of the pixels that differ from the background.
    static RECT Ink(const Canvas& canvas, uint32_t background = kPaperWhite)
    {
        // The rectangle starts inverted, with left and top at the far edges and right and bottom
        // at -1, so a canvas with no ink returns right < left, which callers read as nothing
        // drawn.
        RECT ink{canvas.width(), canvas.height(), -1, -1};
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if ((canvas.at(x, y) & 0xFFFFFF) == background)
                    continue;
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
        }
        return ink;
    }
};

// Holds user32's GetSysColor, so SkinSysColor, a plain function that can capture nothing, can pass
// on every index but the button face.
DWORD (*g_realSysColor)(int) = nullptr;

DWORD SkinSysColor(int index)
{
    return index == COLOR_BTNFACE ? RGB(0x12, 0x34, 0x56) : g_realSysColor(index);
}

}  // namespace

TEST_F(ControlPainting, PaintingIntoAGivenDcEqualsNormalPainting)
{
    struct Case {
        const wchar_t* className;
        const wchar_t* text;
        DWORD style;
    } cases[] = {
        {WC_STATICW, L"Static text that wraps", SS_LEFT},
        {WC_STATICW, L"Right", SS_RIGHT | SS_CENTERIMAGE},
        {WC_BUTTONW, L"&OK", BS_DEFPUSHBUTTON},
        {WC_BUTTONW, L"Check", BS_AUTOCHECKBOX},
        {WC_BUTTONW, L"Radio", BS_AUTORADIOBUTTON | BS_LEFTTEXT},
        {WC_BUTTONW, L"Group", BS_GROUPBOX},
        {WC_EDITW, L"Some text", WS_BORDER | ES_AUTOHSCROLL},
        {WC_EDITW, L"secret", ES_PASSWORD},
        {WC_SCROLLBARW, L"", SBS_HORZ},
        {WC_SCROLLBARW, L"", SBS_SIZEGRIP},
        {PROGRESS_CLASSW, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.style);
        HWND control = Make(c.className, c.text, c.style, RECT{10, 10, 130, 45});
        // Buttons other than the group box are checked, so check and radio boxes paint their mark.
        if (c.className == std::wstring(WC_BUTTONW) && (c.style & BS_TYPEMASK) != BS_GROUPBOX)
            SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
        // The edit, scroll-bar and progress messages go to every case: an edit shows a selection
        // from 2 to 5, a scroll bar a thumb at 30 of 0..100 with page 20, and a progress bar a
        // fill at 40.
        SendMessageW(control, EM_SETSEL, 2, 5);
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 100, 20, 30, 0};
        SendMessageW(control, SBM_SETSCROLLINFO, FALSE, reinterpret_cast<LPARAM>(&info));
        SendMessageW(control, PBM_SETPOS, 40, 0);
        std::unique_ptr<Canvas> shown = Shown(control);
        // Both ways of painting into a given DC must reproduce the screen pixel for pixel.
        EXPECT_EQ(PaintedInto(control, WM_PAINT)->Colors(), shown->Colors());
        EXPECT_EQ(PaintedInto(control, WM_PRINTCLIENT)->Colors(), shown->Colors());
        RECT ink = Ink(*shown);
        // Guards against a control that draws nothing, which would make a blank screen and a blank
        // white canvas compare equal.
        EXPECT_LT(ink.left, ink.right) << "something is drawn";
        DestroyWindow(control);
    }
}

TEST_F(ControlPainting, ARewrittenSysColorSlotOfComctlRecoloursTheButtonFace)
{
    HMODULE comctl = GetModuleHandleW(L"COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    // This is the address comctl's USER32 slot is bound to, as the module test checks;
    // RewriteImport is given it as the value to replace.
    g_realSysColor = reinterpret_cast<DWORD (*)(int)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "GetSysColor")));
    ASSERT_NE(g_realSysColor, nullptr);
    HWND button = Make(WC_BUTTONW, L"", BS_PUSHBUTTON, RECT{10, 10, 90, 40});
    // Invalidating first makes the button repaint with whatever GetSysColor now answers; (40, 15)
    // lies inside the 80 x 30 face, away from its edges.
    auto face = [&] {
        InvalidateRect(button, nullptr, TRUE);
        return Shown(button)->at(40, 15) & 0xFFFFFF;
    };
    EXPECT_EQ(face(), Rgb(GetSysColor(COLOR_BTNFACE)));
    // From here comctl's GetSysColor calls reach SkinSysColor, which answers RGB(0x12, 0x34, 0x56)
    // for the face; read back from the canvas this is 0x123456.
    ASSERT_TRUE(RewriteImport(comctl, "USER32.DLL", reinterpret_cast<void*>(g_realSysColor),
                              reinterpret_cast<void*>(&SkinSysColor)));
    EXPECT_EQ(face(), 0x123456u);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), g_realSysColor(COLOR_BTNFACE)) << "only comctl's calls are redirected";
    // Rewriting back, with the two addresses swapped, must restore the real face colour so later
    // tests paint normally.
    ASSERT_TRUE(RewriteImport(comctl, "USER32.DLL", reinterpret_cast<void*>(&SkinSysColor),
                              reinterpret_cast<void*>(g_realSysColor)));
    EXPECT_EQ(face(), Rgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(ControlPainting, ControlsAskTheirParentForTheirColours)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    std::vector<UINT> asked;
    // Every WM_CTLCOLOR message, from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, is answered with the
    // red brush and recorded; other messages fall through.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC)
            return std::nullopt;
        asked.push_back(message);
        return reinterpret_cast<LRESULT>(red);
    };
    // Each case names the message the control must ask last: read-only and disabled edits and
    // progress bars ask as statics, and a push button's point is -1, so only its message is
    // checked.
    struct Case {
        const wchar_t* className;
        DWORD style;
        bool disabled;
        UINT message;
        POINT background;  // a client point that shows the answer's brush
    } cases[] = {
        {WC_STATICW, SS_LEFT, false, WM_CTLCOLORSTATIC, {90, 20}},
        {WC_BUTTONW, BS_AUTOCHECKBOX, false, WM_CTLCOLORSTATIC, {90, 20}},
        {WC_BUTTONW, BS_PUSHBUTTON, false, WM_CTLCOLORBTN, {-1, -1}},
        {WC_EDITW, ES_AUTOHSCROLL, false, WM_CTLCOLOREDIT, {90, 20}},
        {WC_EDITW, ES_READONLY, false, WM_CTLCOLORSTATIC, {90, 20}},
        {WC_EDITW, ES_AUTOHSCROLL, true, WM_CTLCOLORSTATIC, {90, 20}},
        {WC_SCROLLBARW, SBS_HORZ, false, WM_CTLCOLORSCROLLBAR, {50, 10}},
        {PROGRESS_CLASSW, 0, false, WM_CTLCOLORSTATIC, {90, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.style);
        HWND control = Make(c.className, L"x", c.style, RECT{10, 10, 110, 40});
        // Disabling before the first paint decides which message the edit asks.
        EnableWindow(control, !c.disabled);
        // Cleared after creation, so only the messages of the paint inside Shown are counted.
        asked.clear();
        std::unique_ptr<Canvas> shown = Shown(control);
        ASSERT_FALSE(asked.empty());
        // Only the last message asked is compared; earlier ones in the same paint are not checked.
        EXPECT_EQ(asked.back(), c.message);
        if (c.background.x >= 0) {
            EXPECT_EQ(shown->at(c.background.x, c.background.y) & 0xFFFFFF, 0xFF0000u);
        }
        DestroyWindow(control);
    }
    log.answer = nullptr;
    DeleteObject(red);
}

TEST_F(ControlPainting, StaticTextIsLaidOutAsItsStyleSays)
{
    // The test font at 12 pixels: a character advances 6 pixels and draws a
    // box 5 wide from 3 to 12 below the line's top; a line is 15 high.
    struct Case {
        const wchar_t* text;
        DWORD style;
        RECT ink;
    } cases[] = {
        {L"ab", SS_LEFT, {0, 3, 11, 12}},
        {L"ab", SS_RIGHT, {88, 3, 99, 12}},
        {L"ab", SS_CENTER, {44, 3, 55, 12}},
        {L"ab", SS_LEFT | SS_CENTERIMAGE, {0, 15, 11, 24}},
        {L"aaaaaaaaaaa bbbbbbbb", SS_LEFT, {0, 3, 65, 27}},
        {L"aaaaaaaaaaa bbbbbbbb", SS_LEFTNOWORDWRAP, {0, 3, 100, 12}},
        {L"a&b", SS_LEFT, {0, 3, 12, 14}},  // the underline spans the advance
        {L"a&b", SS_LEFT | SS_NOPREFIX, {0, 3, 17, 12}},
    };
    // Worked from the font: "ab" advances 12 and its ink ends at 6 + 5 = 11; right-aligned in 100
    // it starts at 88 and ends at 99; centred it starts at (100 - 12) / 2 = 44. A 15-high line
    // centred in 40 sits at 12, ink 15..24. The wrapped text's first line of eleven a's inks to 10
    // * 6 + 5 = 65, and its second line ends at 15 + 12 = 27. Without prefixes, "a&b" is three
    // characters, inking to 17.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style);
        HWND text = Make(WC_STATICW, c.text, c.style, RECT{10, 10, 110, 50});
        // The static fills with the button-face colour, so ink is measured against that rather
        // than white.
        RECT ink = Ink(*Shown(text), Rgb(GetSysColor(COLOR_BTNFACE)));
        EXPECT_EQ(ink.left, c.ink.left);
        EXPECT_EQ(ink.top, c.ink.top);
        EXPECT_EQ(ink.right, c.ink.right);
        EXPECT_EQ(ink.bottom, c.ink.bottom);
        DestroyWindow(text);
    }
}

TEST_F(ControlPainting, DisabledControlsGreyTheirText)
{
    // Each button kind must show COLOR_BTNTEXT while enabled and COLOR_GRAYTEXT once disabled;
    // only the colour's presence is checked, not where it is.
    for (DWORD style : {static_cast<DWORD>(BS_PUSHBUTTON), static_cast<DWORD>(BS_AUTOCHECKBOX)}) {
        SCOPED_TRACE(style);
        HWND button = Make(WC_BUTTONW, L"xx", style, RECT{10, 10, 110, 40});
        auto colors = [&] { return Shown(button)->Colors(); };
        auto has = [](const std::vector<uint32_t>& pixels, uint32_t color) {
            return std::find(pixels.begin(), pixels.end(), color) != pixels.end();
        };
        EXPECT_TRUE(has(colors(), Rgb(GetSysColor(COLOR_BTNTEXT))));
        EnableWindow(button, FALSE);
        std::vector<uint32_t> disabled = colors();
        EXPECT_TRUE(has(disabled, Rgb(GetSysColor(COLOR_GRAYTEXT))));
        DestroyWindow(button);
    }
    HWND text = Make(WC_STATICW, L"xx", SS_LEFT, RECT{10, 10, 110, 40});
    EnableWindow(text, FALSE);
    // (2, 8) lies inside the first character's ink, which spans x 0..4 and y 3..11.
    EXPECT_EQ(Shown(text)->at(2, 8) & 0xFFFFFF, Rgb(GetSysColor(COLOR_GRAYTEXT)));
}

TEST_F(ControlPainting, TheFocusRectangleFollowsTheUiState)
{
    HWND button = Make(WC_BUTTONW, L"OK", BS_PUSHBUTTON, RECT{10, 10, 110, 40});
    std::vector<uint32_t> unfocused = Shown(button)->Colors();
    SetFocus(button);
    std::vector<uint32_t> focused = Shown(button)->Colors();
    EXPECT_NE(focused, unfocused);
    // UISF_HIDEFOCUS hides the focus cue while the button keeps focus, so after a repaint it must
    // match the unfocused image.
    SendMessageW(button, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    InvalidateRect(button, nullptr, TRUE);
    EXPECT_EQ(Shown(button)->Colors(), unfocused);
}

TEST_F(ControlPainting, AProgressBarFillsInProportion)
{
    // 102 x 12: the inside is 100 x 10, one pixel in.
    HWND smooth = Make(PROGRESS_CLASSW, L"", PBS_SMOOTH, RECT{10, 10, 112, 22});
    HWND chunks = Make(PROGRESS_CLASSW, L"", 0, RECT{10, 30, 112, 42});
    // With range 0..10, each step of pos fills 10 of the 100 inside pixels.
    for (HWND bar : {smooth, chunks})
        SendMessageW(bar, PBM_SETRANGE32, 0, 10);
    const uint32_t highlight = Rgb(GetSysColor(COLOR_HIGHLIGHT));
    auto filled = [&](HWND bar) {
        // Row 5 crosses the inside, which spans rows 1 to 10.
        std::vector<uint32_t> row = Shown(bar)->Row(5);
        return std::count(row.begin(), row.end(), highlight);
    };
    for (int pos = 0; pos <= 10; ++pos) {
        SCOPED_TRACE(pos);
        // PBM_SETPOS answers the previous position: the last round's pos - 1, or the initial 0 on
        // the first round.
        EXPECT_EQ(SendMessageW(smooth, PBM_SETPOS, pos, 0), pos == 0 ? 0 : pos - 1);
        SendMessageW(chunks, PBM_SETPOS, pos, 0);
        EXPECT_EQ(filled(smooth), pos * 10);
        // Chunks of 6 with gaps of 2 (two thirds of the height), the last one cut by the end.
        int chunked = 0;
        // Sums the chunks that start before the filled length; e.g. pos 10 gives starts 0, 8, ...,
        // 96, twelve chunks of 6 and a last one cut to 100 - 96 = 4, so 76 pixels; pos 3 gives
        // starts 0, 8, 16, 24 and so 24.
        for (int c = 0; c < pos * 10; c += 8)
            chunked += std::min(6, 100 - c);
        EXPECT_EQ(filled(chunks), chunked);
    }
    // Setting 15 answers the old 10, and the position is held at 10.
    EXPECT_EQ(SendMessageW(smooth, PBM_SETPOS, 15, 0), 10);
    EXPECT_EQ(SendMessageW(smooth, PBM_GETPOS, 0, 0), 10) << "kept in the range";
    PBRANGE range{};
    // With TRUE the message answers the low end, 0, and fills both ends into range.
    EXPECT_EQ(SendMessageW(smooth, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 10);
    SendMessageW(smooth, PBM_SETSTEP, 4, 0);
    SendMessageW(smooth, PBM_SETPOS, 8, 0);
    // STEPIT answers the old 8; 8 + 4 = 12 passes the high end by 2, so the bar restarts at low +
    // 2 = 2.
    EXPECT_EQ(SendMessageW(smooth, PBM_STEPIT, 0, 0), 8);
    EXPECT_EQ(SendMessageW(smooth, PBM_GETPOS, 0, 0), 2) << "past the end it starts again";
    // A static edge is the frame's: the bar keeps its inside within the client area.
    HWND edged = CreateWindowExW(WS_EX_STATICEDGE, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 10, 50,
                                 104, 14, parent, nullptr, nullptr, nullptr);
    RECT client;
    GetClientRect(edged, &client);
    EXPECT_EQ(client.right, 102);
    EXPECT_EQ(client.bottom, 12);
    // The default range is 0..100, so 50 fills half of the 100 inside pixels of the 102-wide
    // client.
    SendMessageW(edged, PBM_SETPOS, 50, 0);
    std::vector<uint32_t> half = Shown(edged)->Row(5);
    EXPECT_EQ(std::count(half.begin(), half.end(), highlight), 50);
    HWND vertical = Make(PROGRESS_CLASSW, L"", PBS_SMOOTH | PBS_VERTICAL, RECT{150, 10, 162, 112});
    SendMessageW(vertical, PBM_SETPOS, 30, 0);
    // Column 5 runs through inside rows 1..100; 30 of the default 100 fills 30 of them, and row
    // 100 is the bottom inside row.
    std::vector<uint32_t> column = Shown(vertical)->Column(5);
    EXPECT_EQ(std::count(column.begin(), column.end(), highlight), 30);
    EXPECT_EQ(column[100], highlight) << "from the bottom up";
}

TEST_F(ControlPainting, AProgressBarOverEveryIntFillsStepsAndWraps)
{
    HWND bar = Make(PROGRESS_CLASSW, L"", PBS_SMOOTH, RECT{10, 10, 112, 22});
    // The widest range, INT_MIN..INT_MAX, tests fills and steps at the very ends of int.
    SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(INT_MIN), INT_MAX);
    const uint32_t highlight = Rgb(GetSysColor(COLOR_HIGHLIGHT));
    auto filled = [&] {
        std::vector<uint32_t> row = Shown(bar)->Row(5);
        return std::count(row.begin(), row.end(), highlight);
    };
    struct Case {
        UINT message;
        int wParam;
        int pos;
        long filled;
    } cases[] = {
        {PBM_SETPOS, 0, 0, 50},
        {PBM_DELTAPOS, INT_MAX, INT_MAX, 100},
        {PBM_DELTAPOS, INT_MAX, INT_MAX, 100},  // kept at the end
        {PBM_SETPOS, INT_MAX - 1, INT_MAX - 1, 100},
        {PBM_STEPIT, 0, INT_MIN + 2, 0},  // step 3: past the end it starts again
        {PBM_SETPOS, INT_MIN + 1, INT_MIN + 1, 0},
    };
    // 0 lies about halfway through this range, so it fills 50 of 100; the step of 3 is used by the
    // STEPIT case.
    SendMessageW(bar, PBM_SETSTEP, 3, 0);
    // Traced: DELTAPOS adds INT_MAX to 0 and then to INT_MAX, and both times the bar holds at
    // INT_MAX; STEPIT from INT_MAX - 1 by 3 passes the end by 2 and restarts at INT_MIN + 2, as 8
    // + 4 restarted at 2 on 0..10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        SendMessageW(bar, c.message, static_cast<WPARAM>(c.wParam), 0);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.pos);
        EXPECT_EQ(filled(), c.filled);
    }
    // A step of -3 from INT_MIN + 1 falls 2 below the start, so the bar restarts 2 before the end,
    // at INT_MAX - 2.
    SendMessageW(bar, PBM_SETSTEP, static_cast<WPARAM>(-3), 0);
    SendMessageW(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), INT_MAX - 2) << "and before the start from the end";
}

TEST_F(ControlPainting, AMarqueeMovesOnTheClock)
{
    VirtualClock clock;
    // With a virtual clock, the marquee moves follow clock.Advance rather than real time, so each
    // move is exact.
    clock.Install();
    HWND bar = Make(PROGRESS_CLASSW, L"", PBS_MARQUEE, RECT{10, 10, 112, 22});
    const uint32_t highlight = Rgb(GetSysColor(COLOR_HIGHLIGHT));
    auto start = [&] {
        std::vector<uint32_t> row = Shown(bar)->Row(5);
        // The first highlight pixel in row 5 marks where the moving block starts.
        return std::find(row.begin(), row.end(), highlight) - row.begin();
    };
    // Runs the marquee with a 50 ms interval, the amount each Advance below moves the clock.
    EXPECT_TRUE(SendMessageW(bar, PBM_SETMARQUEE, TRUE, 50));
    const auto first = start();
    clock.Advance(50);
    // Delivers what the advanced clock made due, so the bar repaints before start() looks.
    ProcessPendingMessages();
    EXPECT_EQ(start(), first + 8) << "one chunk and its gap further";
    clock.Advance(50);
    ProcessPendingMessages();
    EXPECT_EQ(start(), first + 16);
    SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    // After stopping, a long wait must leave the block where it was.
    clock.Advance(500);
    ProcessPendingMessages();
    EXPECT_EQ(start(), first + 16) << "stopped";
    HWND plain = Make(PROGRESS_CLASSW, L"", 0, RECT{10, 30, 112, 42});
    EXPECT_FALSE(SendMessageW(plain, PBM_SETMARQUEE, TRUE, 50)) << "only a marquee bar runs one";
}

TEST_F(ControlPainting, ButtonContentIsPlacedAsItsStyleSays)
{
    // 100 x 30 buttons; the test font's "ab" is 12 pixels wide, its ink from 3 below the line's top.
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    const uint32_t text = Rgb(GetSysColor(COLOR_BTNTEXT));
    // Like Ink, but it bounds the pixels of one colour, so the button's edges and face are
    // ignored.
    auto inkOf = [&](const Canvas& canvas, uint32_t color) {
        RECT ink{canvas.width(), canvas.height(), -1, -1};
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if ((canvas.at(x, y) & 0xFFFFFF) != color)
                    continue;
                ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                           std::max<LONG>(ink.bottom, y + 1)};
            }
        }
        return ink;
    };
    struct Case {
        DWORD style;
        LONG left, top;  // of the caption's ink
    } cases[] = {
        {BS_PUSHBUTTON, 44, 10},  // centred in the face less its edges: 4..96 by 4..26
        {BS_PUSHBUTTON | BS_LEFT, 4, 10},
        {BS_PUSHBUTTON | BS_RIGHT | BS_TOP, 84, 7},
        {BS_AUTOCHECKBOX, 17, 10},  // after the 13-pixel box and a gap of 4
        {BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, 10},
        {BS_AUTOCHECKBOX | BS_RIGHT, 88, 10},
    };
    // Traced for 100 x 30: a centred "ab" starts at 4 + (92 - 12) / 2 = 44, and its 15-high line
    // at 4 + (22 - 15) / 2 = 7, ink at 10; BS_RIGHT puts it at 96 - 12 = 84, and BS_TOP its line
    // at 4, ink at 7; a right-aligned check-box caption ends at the client edge, 100 - 12 = 88.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND button = Make(WC_BUTTONW, L"ab", c.style, RECT{10, 10, 110, 40});
        RECT ink = inkOf(*Shown(button), text);
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.top, c.top);
        DestroyWindow(button);
    }
    // A multi-line caption breaks at blanks.
    HWND lines = Make(WC_BUTTONW, L"aaa bbb", BS_PUSHBUTTON | BS_MULTILINE, RECT{10, 10, 40, 50});
    RECT twoLines = inkOf(*Shown(lines), text);
    EXPECT_EQ(twoLines.bottom - twoLines.top, 15 + 9) << "two lines of 15, the second's ink 9 high";
    DestroyWindow(lines);

    // The box of a check box is on the side away from its text.
    HWND left = Make(WC_BUTTONW, L"ab", BS_AUTOCHECKBOX | BS_LEFTTEXT, RECT{10, 10, 110, 40});
    std::unique_ptr<Canvas> shown = Shown(left);
    // (93, 15) falls on the box, which BS_LEFTTEXT moves to the right of the caption.
    EXPECT_NE(shown->at(93, 15) & 0xFFFFFF, face) << "the box at the right";
    DestroyWindow(left);

    // A bitmap button shows its bitmap centred, embossed while disabled.
    Canvas art(8, 8, 0xFF0000);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 8, 8, art.dc(), 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    HWND image = Make(WC_BUTTONW, L"unused", BS_BITMAP, RECT{10, 10, 110, 40});
    SendMessageW(image, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    // Centred in 100 x 30: (100 - 8) / 2 = 46 across and (30 - 8) / 2 = 11 down.
    RECT red = inkOf(*Shown(image), 0xFF0000);
    EXPECT_EQ(red.left, 46);
    EXPECT_EQ(red.top, 11);
    EXPECT_EQ(red.right - red.left, 8);
    EnableWindow(image, FALSE);
    // inkOf returns an inverted rectangle when no pixel has the colour.
    RECT gone = inkOf(*Shown(image), 0xFF0000);
    EXPECT_LT(gone.right, gone.left) << "no red while disabled";
    DestroyWindow(image);
    DeleteObject(bitmap);
}

// A skin paints these controls through WM_PAINT with its own DC or
// WM_PRINTCLIENT: either gives what the screen shows.
TEST_F(ControlPainting, ListBoxComboBoxAndTabsPaintIntoAGivenDcAsOnTheScreen)
{
    struct Case {
        const wchar_t* className;
        DWORD style;
        std::function<void(HWND)> fill;
    } cases[] = {
        {WC_LISTBOXW, WS_VSCROLL,
         [](HWND c) {
             for (const wchar_t* t : {L"one", L"two", L"three"})
                 SendMessageW(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
             SendMessageW(c, LB_SETCURSEL, 1, 0);
         }},
        {WC_COMBOBOXW, CBS_DROPDOWNLIST,
         [](HWND c) {
             SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"MD5"));
             SendMessageW(c, CB_SETCURSEL, 0, 0);
             // Focus gives the combo box its focused look, which both paint paths must reproduce.
             SetFocus(c);
         }},
        {WC_TABCONTROLW, 0,
         [](HWND c) {
             TCITEMW item{};
             item.mask = TCIF_TEXT;
             for (const wchar_t* t : {L"General", L"Advanced"}) {
                 item.pszText = const_cast<wchar_t*>(t);
                 // Index 9 lies past the end both times, so each tab goes after the last: General,
                 // then Advanced.
                 SendMessageW(c, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
             }
             // The second tab is selected and focused, so the image includes the selected tab and
             // the focus cue.
             SendMessageW(c, TCM_SETCURSEL, 1, 0);
             SetFocus(c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.className)));
        HWND control = Make(c.className, L"", c.style, RECT{10, 10, 200, 110});
        c.fill(control);
        std::unique_ptr<Canvas> shown = Shown(control);
        // These classes too must give the screen's pixels through both messages.
        EXPECT_EQ(PaintedInto(control, WM_PAINT)->Colors(), shown->Colors());
        EXPECT_EQ(PaintedInto(control, WM_PRINTCLIENT)->Colors(), shown->Colors());
        DestroyWindow(control);
    }
}
