/*
 * Drives the vertical scroll bar of a frameless popup through its SCROLLINFO calls, hit testing
 * and injected mouse input, and checks both the stored values and the WM_VSCROLL notifications.
 * The fixture creates the window with range 0..100, page 10 and position 50. It installs a hook on
 * the window log that records each WM_VSCROLL with its code, the position carried in the high
 * word, and the tracking position read back at that moment. Tests inject input, pump the queue
 * with ProcessPendingMessages and compare the recorded list. The hook never sets the position, so
 * the thumb stays at 50 unless a test moves it.
 */
#include <gtest/gtest.h>

#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// A window 120 x 200 without a frame: its vertical bar runs from x = 103 to
// 120, arrows 17 pixels high at both ends.
class ScrollBars : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = log.Create(WS_POPUP | WS_VSCROLL | WS_VISIBLE, RECT{0, 0, 120, 200});
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
        SetScrollInfo(window, SB_VERT, &info, TRUE);
        // Returning nullopt leaves the message to its default handling, so the hook only observes.
        // The track position is read inside the handler because by SB_ENDSCROLL it has fallen back
        // to the real position.
        log.answer = [this](HWND w, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (w == window && message == WM_VSCROLL) {
                SCROLLINFO track{sizeof(track), SIF_TRACKPOS, 0, 0, 0, 0, 0};
                GetScrollInfo(window, SB_VERT, &track);
                scrolls.push_back({LOWORD(wParam), static_cast<int>(HIWORD(wParam)), track.nTrackPos});
            }
            return std::nullopt;
        };
        // Flushes the messages queued by creation, so each test starts from an empty record.
        ProcessPendingMessages();
    }

    struct Scroll {
        int code, pos, trackPos;
        bool operator==(const Scroll& o) const { return code == o.code && pos == o.pos && trackPos == o.trackPos; }
    };
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Scroll& s : scrolls)
            codes.push_back(s.code);
        return codes;
    }

    HWND window = nullptr;
    std::vector<Scroll> scrolls;
};

}  // namespace

TEST_F(ScrollBars, SetScrollInfoKeepsTheValuesInBounds)
{
    // A page of 500 is cut to the range's size, 101. With page 0, a position in 20..40 may reach
    // 40. A reversed range 30..10 becomes 30..30.
    struct Case {
        UINT mask;
        int min, max;
        UINT page;
        int pos;
        int wantMin, wantMax;
        UINT wantPage;
        int wantPos;
    } cases[] = {
        {SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 95, 0, 100, 10, 91},
        {SIF_POS, 0, 0, 0, -5, 0, 100, 10, 0},
        {SIF_PAGE, 0, 0, 0, 0, 0, 100, 0, 0},
        {SIF_PAGE, 0, 0, 500, 0, 0, 100, 101, 0},
        {SIF_RANGE | SIF_PAGE | SIF_POS, 20, 40, 0, 100, 20, 40, 0, 40},
        {SIF_RANGE, 30, 10, 0, 0, 30, 30, 0, 30},
    };
    // Cases run in order on the same bar, so each starts from what the previous one left. The
    // SIF_POS case keeps range 0..100 and page 10. The first case's 95 is clamped to 100 - 10 + 1
    // = 91.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.min << ".." << c.max << " page " << c.page << " pos "
                                        << c.pos);
        SCROLLINFO in{sizeof(in), c.mask, c.min, c.max, c.page, c.pos, 0};
        EXPECT_EQ(SetScrollInfo(window, SB_VERT, &in, FALSE), c.wantPos);
        SCROLLINFO out{sizeof(out), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &out));
        EXPECT_EQ(out.nMin, c.wantMin);
        EXPECT_EQ(out.nMax, c.wantMax);
        EXPECT_EQ(out.nPage, c.wantPage);
        EXPECT_EQ(out.nPos, c.wantPos);
        EXPECT_EQ(out.nTrackPos, c.wantPos);
    }
    // A cbSize four bytes short makes both calls fail: SetScrollInfo returns 0 and GetScrollInfo
    // returns FALSE.
    SCROLLINFO bad{sizeof(SCROLLINFO) - 4, SIF_POS, 0, 0, 0, 0, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &bad, FALSE), 0);
    EXPECT_FALSE(GetScrollInfo(window, SB_VERT, &bad));
}

TEST_F(ScrollBars, TheBarShowsWhileItsRangeCanScroll)
{
    RECT client;
    GetClientRect(window, &client);
    // With the bar shown, the client area ends where the 17-pixel bar begins, at 103.
    EXPECT_EQ(client.right, 120 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO none{sizeof(none), SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    // Page 10 covers all ten positions of 0..9, so nothing can scroll. The bar is hidden,
    // WS_VSCROLL is cleared and the client area widens to 120.
    SetScrollInfo(window, SB_VERT, &none, TRUE);
    EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 120);
    none.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(window, SB_VERT, &none, TRUE);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) << "shown, disabled";
    EXPECT_FALSE(EnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH)) << "already disabled";
    SCROLLINFO some{sizeof(some), SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
    SetScrollInfo(window, SB_VERT, &some, TRUE);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL);
    // The range 0..9 had clamped the position to 0, which SetScrollPos returns as the old value.
    EXPECT_EQ(SetScrollPos(window, SB_VERT, 30, TRUE), 0);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 30);
    EXPECT_TRUE(ShowScrollBar(window, SB_VERT, FALSE));
    EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL);
    // Once the bar is hidden, x = 110 lies inside the client area instead of on the bar.
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(110, 100)), HTCLIENT);
}

TEST_F(ScrollBars, ArrowAndPageClicks)
{
    struct Case {
        int y;
        std::vector<int> codes;
    } cases[] = {
        {190, {SB_LINEDOWN, SB_ENDSCROLL}},
        {5, {SB_LINEUP, SB_ENDSCROLL}},
        {150, {SB_PAGEDOWN, SB_ENDSCROLL}},
        {50, {SB_PAGEUP, SB_ENDSCROLL}},
    };
    // At x = 110, y = 5 and y = 190 hit the up and down arrows. y = 50 and y = 150 fall above and
    // below the thumb at 99..115, which stays there because the hook leaves the position at 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        scrolls.clear();
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(110, c.y)), HTVSCROLL);
        InjectClick(110, c.y);
        ProcessPendingMessages();
        EXPECT_EQ(Codes(), c.codes);
    }
    // Disabled arrows do nothing.
    EXPECT_TRUE(EnableScrollBar(window, SB_VERT, ESB_DISABLE_DOWN));
    scrolls.clear();
    InjectClick(110, 190);
    ProcessPendingMessages();
    EXPECT_EQ(Codes(), std::vector<int>{});
    // A click on a disabled arrow must not leave the mouse captured.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, AHeldArrowRepeatsAfterItsDelay)
{
    VirtualClock clock;
    clock.Install();
    // The first repeat delay and the repeat interval both derive from the double-click time, so
    // the test follows whatever value it has.
    const UINT delay = GetDoubleClickTime() * 4 / 5;
    const UINT rate = GetDoubleClickTime() / 10;
    std::vector<size_t> counts;
    auto count = [&] { counts.push_back(scrolls.size()); };
    // Each callback runs at a later idle point of the loop that ProcessPendingMessages drives, in
    // the order queued, and records the notification count before acting.
    RunWhenIdle([&] {
        count();
        clock.Advance(delay - 1);
    });
    RunWhenIdle([&] {
        count();
        clock.Advance(1);
    });
    RunWhenIdle([&] {
        count();
        clock.Advance(rate);
    });
    RunWhenIdle([&] {
        count();
        InjectMouseMove(110, 100);  // off the arrow: the repeat pauses
    });
    RunWhenIdle([&] {
        count();
        clock.Advance(rate * 3);
    });
    RunWhenIdle([&] {
        count();
        InjectMouseMove(110, 8);  // back over it: once at once, then at the fast rate
    });
    RunWhenIdle([&] {
        count();
        clock.Advance(rate);
    });
    RunWhenIdle([&] {
        count();
        InjectMouseButton(MouseButton::Left, false);
    });
    InjectMouseMove(110, 5);
    InjectMouseButton(MouseButton::Left, true);
    ProcessPendingMessages();
    // The press sends one SB_LINEUP, and one millisecond short of the delay sends nothing.
    // Reaching the delay sends the second, and one interval later the third. Off the arrow, three
    // intervals send nothing. Coming back sends the fourth at once, and one interval later the
    // fifth.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 3, 3, 3, 4, 5}));
    EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, DraggingTheThumbTracksAndSetsThePosition)
{
    // Range 0..100, page 10, position 50: the thumb spans y = 99 to 115.
    RunWhenIdle([] { InjectMouseMove(110, 125); });
    RunWhenIdle([] { InjectMouseMove(600, 125); });  // far to the side: the thumb goes back
    RunWhenIdle([] { InjectMouseMove(110, 125); });
    RunWhenIdle([] { InjectMouseButton(MouseButton::Left, false); });
    // Pressing at y = 105 grabs the thumb, which sends SB_THUMBTRACK at the current 50.
    InjectMouseMove(110, 105);
    InjectMouseButton(MouseButton::Left, true);
    ProcessPendingMessages();
    // Moving 20 pixels down reaches 62. On release, SB_THUMBPOSITION carries 62. By SB_ENDSCROLL,
    // whose high word is 0, the tracking position reads back as the unchanged 50.
    EXPECT_EQ(scrolls, (std::vector<Scroll>{{SB_THUMBTRACK, 50, 50},
                                            {SB_THUMBTRACK, 62, 62},
                                            {SB_THUMBTRACK, 50, 50},
                                            {SB_THUMBTRACK, 62, 62},
                                            {SB_THUMBPOSITION, 62, 62},
                                            {SB_ENDSCROLL, 0, 50}}));
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 50) << "the window sets the position itself";
}
