/*
 * Tests the scroll bar control. Messages must keep range and position in bounds, clicks must
 * notify the parent, the thumb must drag, an arrow must repeat as the virtual clock advances, the
 * parent may destroy the bar mid-scroll, and ranges may span the whole int range. The fixture
 * makes one vertical bar. log.answer records each WM_VSCROLL the parent gets from that bar as
 * (code, position) in codes, then returns nullopt so the message is handled as usual. The mouse
 * tests inject clicks at points At gives, then pump messages until the bar's notifications have
 * arrived.
 */
#include <climits>

#include "testing/control_fixture.h"

#include "tessel/clock.h"
#include "win/input.h"

using namespace tessel::platform;

namespace {

// A vertical bar control 17 x 200 at (50, 20) of the parent: arrows of 17
// at both ends, range 0..100, page 10, position 50.
class ScrollBarControls : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Arrows of 17 pixels at both ends leave a track from 17 to 183 in the bar's client
        // coordinates.
        bar = Make(WC_SCROLLBARW, L"", SBS_VERT, RECT{50, 20, 67, 220});
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
        // SBM_SETSCROLLINFO returns the new position, 50.
        EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)), 50);
        log.answer = [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_VSCROLL && lParam == reinterpret_cast<LPARAM>(bar))
                codes.push_back({LOWORD(wParam), HIWORD(wParam)});
            return std::nullopt;
        };
    }

    // x = 8 is the middle of the 17-pixel-wide bar. The point is converted to screen coordinates
    // because the input is injected there.
    POINT At(int y) const
    {
        POINT p{8, y};
        ClientToScreen(bar, &p);
        return p;
    }

    HWND bar = nullptr;
    // The position half is 0 for the line and page codes.
    std::vector<std::pair<int, int>> codes;  // code, position
};

}  // namespace

// Traced through the table. SETPOS 200 returns the old 50 and keeps 91, which is max - page + 1 =
// 100 - 10 + 1. SETPOS -5 returns 91 and keeps 0. SETRANGE 10..20 moves the position up to 10. A
// reversed range of 30..5 reads back as 30..30. Disabling the up arrow a second time returns
// FALSE.
TEST_F(ScrollBarControls, MessagesKeepTheValuesInBounds)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        int min, max, pos;
    } cases[] = {
        {SBM_SETPOS, 200, TRUE, 50, 0, 100, 91},
        {SBM_SETPOS, static_cast<WPARAM>(-5), FALSE, 91, 0, 100, 0},
        {SBM_SETRANGE, 10, 20, 0, 10, 20, 10},
        {SBM_SETRANGEREDRAW, 30, 5, 10, 30, 30, 30},
        {SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0, TRUE, 30, 30, 30},
        {SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0, FALSE, 30, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(SendMessageW(bar, c.message, c.wParam, c.lParam), c.result);
        int min = 0, max = 0;
        SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), c.pos);
    }
    // Returns the previous position, which was already 30.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 30, TRUE), 30);
    SCROLLINFO out{sizeof(out), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &out));
    // After the range 30..30, the page reads back as 1.
    EXPECT_EQ(out.nPage, 1u);
    // A cbSize 4 bytes short is refused.
    SCROLLINFO bad{sizeof(bad) - 4, SIF_POS, 0, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&bad)));
}

// y 195 hits the lower arrow, y 5 the upper arrow, y 170 the track below the thumb (99..115) and y
// 30 the track above it.
TEST_F(ScrollBarControls, PressesTellTheParentAsWindowBarsTellTheirWindow)
{
    struct Case {
        int y;
        std::vector<std::pair<int, int>> codes;
    } cases[] = {
        {195, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {5, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {170, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {30, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        codes.clear();
        POINT p = At(c.y);
        InjectClick(p.x, p.y);
        ProcessPendingMessages();
        EXPECT_EQ(codes, c.codes);
    }
    // Each click only notifies; the parent answers nothing, so the position stays at 50.
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 50) << "the parent moves the bar, not the control";
}

TEST_F(ScrollBarControls, TheThumbIsDraggedAndAnArrowRepeatsOnTheClock)
{
    VirtualClock clock;
    clock.Install();
    // The thumb: 166 pixels of track, 16 long (page 10 of 101), at 17 + 150 * 50 / 91 = 99.
    POINT thumb = At(105);
    POINT arrow = At(195);
    // Runs after the press below: drags the thumb 30 pixels down, then, in the next step, releases
    // it.
    RunWhenIdle([&] { InjectMouseMove(thumb.x, thumb.y + 30); });
    RunWhenIdle([&] {
        SCROLLINFO track{sizeof(track), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&track));
        // While dragging, the track position matches the last THUMBTRACK the parent got.
        EXPECT_EQ(track.nTrackPos, codes.back().second);
        InjectMouseButton(MouseButton::Left, false);
    });
    InjectMouseMove(thumb.x, thumb.y);
    InjectMouseButton(MouseButton::Left, true);
    ProcessPendingMessages();
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], std::make_pair(static_cast<int>(SB_THUMBTRACK), 50));
    EXPECT_EQ(codes[1].first, SB_THUMBTRACK);
    // 30 pixels of the 150 the thumb can travel cover 30 * 91 / 150 = 18 positions, so the
    // position goes from 50 to 68.
    EXPECT_EQ(codes[1].second, 50 + 30 * 91 / 150);
    EXPECT_EQ(codes[2], std::make_pair(static_cast<int>(SB_THUMBPOSITION), codes[1].second));
    EXPECT_EQ(codes[3].first, SB_ENDSCROLL);

    codes.clear();
    // Holding the arrow through 4/5 and then another 1/10 of the double-click time gives two
    // repeats after the first LINEDOWN, then release ends with SB_ENDSCROLL.
    RunWhenIdle([&] { clock.Advance(GetDoubleClickTime() * 4 / 5); });
    RunWhenIdle([&] { clock.Advance(GetDoubleClickTime() / 10); });
    RunWhenIdle([&] { InjectMouseButton(MouseButton::Left, false); });
    InjectMouseMove(arrow.x, arrow.y);
    InjectMouseButton(MouseButton::Left, true);
    ProcessPendingMessages();
    std::vector<int> got;
    for (auto& c : codes)
        got.push_back(c.first);
    EXPECT_EQ(got, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBarControls, AParentThatDestroysTheBarWhileItScrollsEndsCleanly)
{
    // Destroying the bar from its own WM_VSCROLL must still end the press without leaving the
    // mouse captured.
    log.answer = [this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_VSCROLL)
            DestroyWindow(bar);
        return std::nullopt;
    };
    POINT p = At(195);
    InjectClick(p.x, p.y);
    ProcessPendingMessages();
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarControls, RangesAsWideAsAnIntKeepTheirBoundsDrawAndTrack)
{
    // The range, page and position given, the position kept, and the last
    // position a drag of the thumb past the bar's end reaches.
    struct Case {
        int min, max;
        UINT page;
        int pos;
        int kept;
        int last;
    } cases[] = {
        {INT_MIN, INT_MAX, 0, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX, 0x40000000u, INT_MAX, INT_MAX - 0x3FFFFFFF, INT_MAX - 0x3FFFFFFF},
        {-5, INT_MAX, 10, INT_MIN, -5, INT_MAX - 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)), c.kept);
        // Moving to min puts the thumb at the top of the track, so the point 2 pixels below the
        // upper arrow grabs it.
        SendMessageW(bar, SBM_SETPOS, static_cast<WPARAM>(c.min), FALSE);
        // Forces a paint with the extreme range, so drawing runs with these values before the
        // drag.
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        int tracked = 0;
        POINT thumb = At(17 + 2);
        // 215 is past the end of the track at 183 and of the bar at 200, so the drag runs to the
        // last position.
        POINT past = At(215);
        RunWhenIdle([&] { InjectMouseMove(past.x, past.y); });
        RunWhenIdle([&] {
            SCROLLINFO track{sizeof(track), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&track));
            tracked = track.nTrackPos;
            InjectMouseButton(MouseButton::Left, false);
        });
        InjectMouseMove(thumb.x, thumb.y);
        InjectMouseButton(MouseButton::Left, true);
        ProcessPendingMessages();
        EXPECT_EQ(tracked, c.last);
    }
}
