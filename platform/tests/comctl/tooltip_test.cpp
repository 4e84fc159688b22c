/*
 * Drives tooltip controls against a child tool window of the logging parent. A virtual clock lets
 * the show delay, which is the double-click time, and the hide timings be stepped exactly. MakeTip
 * creates a tip in the test font and registers the tool by its window handle; with the default
 * call-back text the tip asks the parent through TTN_NEEDTEXT. MoveTo injects real mouse moves
 * given in tool coordinates, and Wait advances the clock and then pumps messages, so timers and
 * input are handled in the order the test sets. Expected widths are worked from the font metrics
 * given above the class.
 */
#include <cstring>
#include <string>

#include "notify_recorder.h"
#include "tessel/clock.h"
#include "win/clock.h"
#include "win/region.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// A tool window at (50, 50) of the parent, 100 × 40, whose tip is asked of
// the parent; the tip draws in the test font at 12 pixels (a character 6
// pixels wide, a blank 3, a line 15 high) inside 4 pixels on either side
// and 2 above and below.
class ToolTips : public ControlTest {
protected:
    // Timers then run on the virtual clock. The tool is created through the log so its own
    // messages are recorded.
    void SetUp() override
    {
        ControlTest::SetUp();
        clock.Install();
        tool = log.Create(WS_CHILD | WS_VISIBLE, RECT{50, 50, 150, 90}, parent);
    }

    // TTF_IDISHWND makes uId the tool's window handle, and TTF_SUBCLASS lets the tip watch the
    // tool's mouse messages itself. The text defaults to the call-back value, so the parent is
    // asked for it.
    HWND MakeTip(DWORD style, UINT flags = TTF_IDISHWND | TTF_SUBCLASS, LPCWSTR text = LPSTR_TEXTCALLBACKW)
    {
        HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, 0, 0, 0, 0, parent, nullptr, nullptr,
                                   nullptr);
        SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.uFlags = flags;
        info.hwnd = parent;
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        info.lpszText = const_cast<LPWSTR>(text);
        EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
        return tip;
    }

    void MoveTo(int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(tool, &p);
        InjectMouseMove(p.x, p.y);
        ProcessPendingMessages();
    }

    // Pumps after advancing, so timers that fell due are handled before the caller checks
    // anything.
    void Wait(UINT milliseconds)
    {
        clock.Advance(milliseconds);
        ProcessPendingMessages();
    }

    static int Width(HWND window)
    {
        RECT r;
        GetWindowRect(window, &r);
        return r.right - r.left;
    }

    VirtualClock clock;
    HWND tool = nullptr;
};

}  // namespace

TEST_F(ToolTips, ATipShowsAfterItsDelayWithTheTextTheToolsWindowGives)
{
    NotifyRecorder parentSide(log);
    UINT_PTR askedFor = 0;
    parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != TTN_NEEDTEXTW)
            return std::nullopt;
        askedFor = nm->idFrom;
        wcscpy(reinterpret_cast<NMTTDISPINFOW*>(nm)->szText, L"Hint text");
        return 0;
    };
    HWND tip = MakeTip(TTS_ALWAYSTIP | TTS_NOPREFIX);
    MoveTo(10, 10);
    // One millisecond short of the delay the tip is still hidden, and the next millisecond shows
    // it, so the delay is exactly the double-click time.
    Wait(GetDoubleClickTime() - 1);
    EXPECT_FALSE(IsWindowVisible(tip));
    Wait(1);
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(askedFor, reinterpret_cast<UINT_PTR>(tool));
    // "Hint text" is 8 letters × 6, plus one blank of 3, plus 4 on each side: 59.
    EXPECT_EQ(Width(tip), 8 * 6 + 3 + 2 * 4);
    EXPECT_TRUE(GetWindowLongW(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(tip, &r);
    POINT cursor{10, 10};
    ClientToScreen(tool, &cursor);
    EXPECT_EQ(r.left, cursor.x);
    EXPECT_GT(r.top, cursor.y) << "below the cursor";
}

TEST_F(ToolTips, TheTextIsReadOnlyWithinThe80CharacterBuffer)
{
    struct Case {
        const char* name;
        bool ansi;
        std::string written;  // filled into szText without a terminator when 80 long
        int width;
        size_t from = 0;  // lpszText points this far into szText
    } cases[] = {
        {"a wide text", false, "Port", 4 * 6 + 8},
        {"a wide buffer filled to its end", false, std::string(80, 'x'), 80 * 6 + 8},
        {"a narrow text", true, "Port", 4 * 6 + 8},
        {"a narrow buffer filled to its end", true, std::string(80, 'x'), 80 * 6 + 8},
        {"a wide text from inside the buffer", false, std::string(80, 'x'), 70 * 6 + 8, 10},
        {"a narrow text from inside the buffer", true, std::string(80, 'x'), 70 * 6 + 8, 10},
    };
    // Expected widths: "Port" is 4 × 6 + 8 = 32, the full 80 characters give 488, and starting 10
    // in leaves 70, giving 428. The 80-long cases copy no terminator, so the tip must stop at the
    // end of szText.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UINT> codes;
        log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // The answer to WM_NOTIFYFORMAT picks whether the tip sends TTN_NEEDTEXTA or
            // TTN_NEEDTEXTW, which the recorded codes confirm.
            if (message == WM_NOTIFYFORMAT)
                return c.ansi ? NFR_ANSI : NFR_UNICODE;
            if (message != WM_NOTIFY)
                return std::nullopt;
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            codes.push_back(nm->code);
            // What follows the buffer reads as more text if it is read.
            if (nm->code == TTN_NEEDTEXTA) {
                auto* info = reinterpret_cast<NMTTDISPINFOA*>(nm);
                // Copies the terminator too when it fits: 5 bytes for "Port", but only 80 for the
                // 80-character text.
                std::memcpy(info->szText, c.written.data(), std::min<size_t>(c.written.size() + 1, 80));
                info->lpszText = info->szText + c.from;
                info->hinst = reinterpret_cast<HINSTANCE>(0x7878787878787878);
            } else if (nm->code == TTN_NEEDTEXTW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(nm);
                for (size_t i = 0; i < std::min<size_t>(c.written.size() + 1, 80); ++i)
                    info->szText[i] = static_cast<unsigned char>(c.written.c_str()[i]);
                info->lpszText = info->szText + c.from;
                info->hinst = reinterpret_cast<HINSTANCE>(0x0000007800000078);
            }
            return 0;
        };
        HWND tip = MakeTip(TTS_ALWAYSTIP | TTS_NOPREFIX);
        MoveTo(20, 20);
        Wait(GetDoubleClickTime());
        ASSERT_TRUE(IsWindowVisible(tip));
        EXPECT_EQ(codes, std::vector<UINT>{c.ansi ? TTN_NEEDTEXTA : TTN_NEEDTEXTW});
        EXPECT_EQ(Width(tip), c.width);
        log.answer = nullptr;
        // Each case gets a fresh tip, and the mouse leaves the tool so that the next tip's wait
        // starts from a new move in.
        DestroyWindow(tip);
        MoveTo(-40, -40);
    }
}

TEST_F(ToolTips, TheTipHidesAndStaysHiddenAsTheMouseAndTheOwnerSay)
{
    enum class Act { MoveIn, Nudge, Wait, WaitLong, Leave, Click, Deactivate };
    struct Case {
        const char* name;
        std::vector<Act> acts;
        std::vector<bool> shown;  // after each act
    } cases[] = {
        {"shown, then gone when the mouse leaves", {Act::MoveIn, Act::Wait, Act::Leave}, {false, true, false}},
        {"a click hides it for good", {Act::MoveIn, Act::Wait, Act::Click, Act::Wait}, {false, true, false, false}},
        {"a move starts the wait again", {Act::MoveIn, Act::Nudge, Act::Wait}, {false, false, true}},
        {"ten waits and it goes", {Act::MoveIn, Act::Wait, Act::WaitLong}, {false, true, false}},
        {"deactivated tips never show", {Act::Deactivate, Act::MoveIn, Act::Wait}, {false, false, false}},
    };
    // Leave waits a fifth of this delay and WaitLong ten times it.
    const UINT delay = GetDoubleClickTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND tip = MakeTip(TTS_ALWAYSTIP, TTF_IDISHWND | TTF_SUBCLASS, L"Fixed text");
        for (size_t i = 0; i < c.acts.size(); ++i) {
            switch (c.acts[i]) {
            case Act::MoveIn:
                MoveTo(30, 20);
                break;
            // Two half delays with a one-pixel move between them add up to a full delay, yet the
            // tip stays hidden because the move restarts the wait.
            case Act::Nudge:
                Wait(delay / 2);
                MoveTo(31, 20);
                Wait(delay / 2);
                break;
            case Act::Wait:
                Wait(delay);
                break;
            case Act::WaitLong:
                Wait(delay * 10);
                break;
            case Act::Leave:
                // x = 200 lies past the tool's 100-pixel width.
                MoveTo(200, 20);
                Wait(delay / 5);
                break;
            // A real click inside the tool; the Wait after it shows the tip does not come back.
            case Act::Click: {
                POINT p{30, 20};
                ClientToScreen(tool, &p);
                InjectClick(p.x, p.y);
                ProcessPendingMessages();
                break;
            }
            case Act::Deactivate:
                // Deactivating before the mouse arrives keeps the tip from ever showing.
                SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
                break;
            }
            EXPECT_EQ(IsWindowVisible(tip) != FALSE, c.shown[i]) << "after act " << i;
        }
        // Destroying, leaving and then waiting a full delay keeps any pending timer or mouse
        // position from carrying into the next case.
        DestroyWindow(tip);
        MoveTo(-40, -40);
        Wait(delay);
    }
}

TEST_F(ToolTips, RelayedToolsTheirRectanglesTextsAndRemoval)
{
    // Created by hand to add a tool without TTF_IDISHWND or TTF_SUBCLASS. Tool 7 covers only the
    // left half, (0, 0) to (50, 40), of the tool window, and the tip hears of the mouse only
    // through TTM_RELAYEVENT.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent, nullptr,
                               nullptr, nullptr);
    SendMessageW(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = tool;
    info.uId = 7;
    info.rect = RECT{0, 0, 50, 40};
    info.lpszText = const_cast<LPWSTR>(L"Left");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // Relays a WM_MOUSEMOVE in tool coordinates, then moves the real cursor there as well.
    auto relay = [&](int x, int y) {
        MSG msg{tool, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, POINT{}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        POINT p{x, y};
        ClientToScreen(tool, &p);
        InjectMouseMove(p.x, p.y);  // where the tip checks the mouse stays
    };
    // (60, 10) lies right of the tool's rectangle, so no wait starts.
    relay(60, 10);
    Wait(GetDoubleClickTime());
    EXPECT_FALSE(IsWindowVisible(tip)) << "outside the tool's rectangle";
    relay(10, 10);
    Wait(GetDoubleClickTime());
    ASSERT_TRUE(IsWindowVisible(tip));
    // "Left" is 4 × 6 + 8 = 32.
    EXPECT_EQ(Width(tip), 4 * 6 + 8);

    info.lpszText = const_cast<LPWSTR>(L"Left half");
    // "Left half" is 8 × 6 + one blank of 3 + 8 = 59, measured while the tip stays up.
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(Width(tip), 8 * 6 + 3 + 8) << "a new text shows at once";

    // The rectangle moves to the right half, so (10, 10) no longer lies in any tool.
    info.rect = RECT{50, 0, 100, 40};
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
    relay(10, 10);
    Wait(GetDoubleClickTime() / 5);
    EXPECT_FALSE(IsWindowVisible(tip)) << "the old rectangle is no tool any more";

    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    TOOLINFOW bad{};
    // A cbSize too small for TOOLINFOW is refused.
    bad.cbSize = 3;
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(ToolTips, ASubclassingToolGivesItsWindowBackWhenRemoved)
{
    // Kept to compare with once the tool is removed.
    const LONG_PTR original = GetWindowLongPtrW(tool, GWLP_WNDPROC);
    HWND tip = MakeTip(TTS_ALWAYSTIP, TTF_IDISHWND | TTF_SUBCLASS, L"Tip");
    EXPECT_NE(GetWindowLongPtrW(tool, GWLP_WNDPROC), original);
    log.Clear();
    MoveTo(5, 5);
    EXPECT_FALSE(log.Entries(tool, WM_MOUSEMOVE).empty()) << "the tool's window still gets its messages";
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    // The tool is found by the same hwnd and uId it was added with.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(GetWindowLongPtrW(tool, GWLP_WNDPROC), original);
    DestroyWindow(tip);
}

TEST_F(ToolTips, ABalloonIsShapedAroundItsStem)
{
    // Balloon style, with a text that holds a double blank and a trailing blank.
    HWND tip = MakeTip(TTS_ALWAYSTIP | TTS_BALLOON, TTF_IDISHWND | TTF_SUBCLASS, L"User Name  cannot be empty. ");
    MoveTo(40, 20);
    Wait(GetDoubleClickTime());
    ASSERT_TRUE(IsWindowVisible(tip));
    RECT r;
    GetWindowRect(tip, &r);
    POINT cursor{40, 20};
    ClientToScreen(tool, &cursor);
    EXPECT_EQ(r.top, cursor.y) << "the stem points at the cursor";
    // An empty region that GetWindowRgn fills with a copy of the window's shape.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(tip, shape), ERROR);
    EXPECT_FALSE(PtInRegion(shape, 0, 0)) << "the corner above the body is cut away";
    EXPECT_TRUE(PtInRegion(shape, cursor.x - r.left, 0)) << "the stem's point";
    EXPECT_TRUE(PtInRegion(shape, (r.right - r.left) / 2, (r.bottom - r.top) / 2));
    DeleteObject(shape);
    UpdateWindow(tip);
    const COLORREF info = GetSysColor(COLOR_INFOBK);
    // COLORREF keeps red in the low byte; swapping red and blue gives the 0xRRGGBB order the pixel
    // is compared in.
    const uint32_t infoRgb = ((info & 0xFF) << 16) | (info & 0xFF00) | ((info >> 16) & 0xFF);
    // A point 20 in from the left and 4 up from the bottom, inside the body, must carry the info
    // background colour.
    EXPECT_EQ(ClientPixel(tip, 20, (r.bottom - r.top) - 4), infoRgb);
}
