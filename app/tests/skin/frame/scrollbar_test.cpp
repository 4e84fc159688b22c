// Skinned scroll bars: geometry and hit codes, the tracking loop (arrow and
// page repeat on the virtual clock, thumb drags, Shift+click), the
// scroll-bar control's messages, the schema's drawing of a bar and the
// replacements of the system's scroll-bar functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectScrollBar.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/frame/SKSkinObjectFrame.h"
#include "app/skin/frame/SKSkinScrollBarApi.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/scrollbar.h"
#include "win/thread.h"

namespace {

namespace tp = tessel::platform;

// Part p of the scroll bar in state s is the colour 0x60ppss.
constexpr uint32_t ScrollColour(int part, int state)
{
    // The part number lands in the middle byte and the state in the low byte. For example, part 3
    // in state 2 gives 0x600302. Every test recognises a piece and its frame by reading one pixel
    // back as this value.
    return 0x600000u + uint32_t(part) * 0x100u + uint32_t(state);
}

// Builds a skin from ten scroll-bar parts. Each part's image holds its frames stacked vertically,
// and each frame is flat, with frame k coloured ScrollColour(part, k). The drawn colour therefore
// tells which part and which frame the schema picked.
skintest::SyntheticSkin ScrollSkin()
{
    skintest::SyntheticSkin skin;
    // The 17-pixel metrics make every arrow 17 long on the tests' 17-wide bars. The BtnFace
    // numbers reappear as 0x0F0B0A in the plain size-box check.
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nScrollbarWidth = 17\nScrollbarHeight = 17\n";
    // trueSize parts are written with SizingType = TrueSize and get 4-by-4 frames. This matches
    // the 4 x 4 gripper the schema test looks for in the thumb's middle.
    struct Part {
        int part;
        const char* name;
        int count;
        bool trueSize;
    };
    // ArrowBtn has 20 frames, while the others have 4 (or 2 for the size box). The tests later
    // read arrow frames 1, 4, 5, 6, 8, 17 and 18.
    const Part parts[] = {{1, "ArrowBtn", 20, false},      {2, "ThumbBtnHorz", 4, false},
                          {3, "ThumbBtnVert", 4, false},   {4, "LowerTrackHorz", 4, false},
                          {5, "UpperTrackHorz", 4, false}, {6, "LowerTrackVert", 4, false},
                          {7, "UpperTrackVert", 4, false}, {8, "GripperHorz", 4, true},
                          {9, "GripperVert", 4, true},     {10, "SizeBox", 2, false}};
    for (const Part& p : parts) {
        std::vector<uint32_t> colours;
        // States count from 1, so a frame's state byte is its 1-based index in the image.
        for (int state = 1; state <= p.count; ++state)
            colours.push_back(ScrollColour(p.part, state));
        // The same upper-cased name goes into both the image list and the section's ImageFile
        // line, so the two always agree.
        std::string file = std::string(p.name) + ".PNG";
        for (char& ch : file)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        skin.images.push_back(skintest::FlatFrames(file, p.trueSize ? 4 : 8, p.trueSize ? 4 : 8, colours, false));
        // Each part gets its own [Scrollbar.<name>] section, which points at its image and gives
        // the frame count.
        skin.ini += std::string("[Scrollbar.") + p.name + "]\nImageFile = " + file +
                    "\nImageLayout = Vertical\nImageCount = " + std::to_string(p.count) + "\n" +
                    (p.trueSize ? "SizingType = TrueSize\n" : "");
    }
    return skin;
}

// This is the plain default procedure, handed to SKSkinRouteDefaultProc as the procedure below the
// skin.
LRESULT CALLBACK ScrollSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The colour at (x, y) of the window's whole picture, frame included.
COLORREF WindowPixel(HWND window, int x, int y)
{
    // Takes a snapshot of the whole window, frame included (true), and copies it into a Canvas the
    // size of the window rectangle. Coordinates are therefore relative to the window's top-left
    // corner, not its client area.
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    HBITMAP shot = tp::SnapshotWindow(window, true);
    Canvas canvas(windowRect.right - windowRect.left, windowRect.bottom - windowRect.top);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(canvas.dc(), 0, 0, canvas.width(), canvas.height(), memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(shot);
    // The mask drops the top byte, so the result compares directly against ScrollColour values.
    return canvas.at(x, y) & 0xFFFFFF;
}

// The scroll messages a window got: (code, position).
struct ScrollRecord {
    // Each entry is (LOWORD(wParam), HIWORD(wParam)), that is, the scroll code and the position it
    // carries.
    std::vector<std::pair<int, int>> messages;
    bool moves = false;  // SB_LINE and SB_PAGE codes move the window's bar
};
// This is a global because log.answer takes a plain function pointer with no context. SetUp points
// it at the fixture's record and TearDown clears it.
ScrollRecord* g_scrollRecord = nullptr;

// Returns a value to answer the message itself, or nullopt to leave the message to the window
// log's own handling.
std::optional<LRESULT> ScrollWindowAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Scroll messages are recorded only while a fixture has installed a record. Otherwise they
    // fall through to the routing below.
    if ((message == WM_VSCROLL || message == WM_HSCROLL) && g_scrollRecord) {
        g_scrollRecord->messages.emplace_back(LOWORD(wParam), HIWORD(wParam));
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        // A zero lParam means the message comes from the window's own bar; a scroll-bar control
        // sends its own handle there. Only the window's bar is moved.
        if (g_scrollRecord->moves && !lParam) {
            SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(window, bar, &info);
            // The array is indexed by code: SB_LINEUP 0, SB_LINEDOWN 1, SB_PAGEUP 2, SB_PAGEDOWN
            // 3. For example, SB_PAGEDOWN at pos 0 with page 20 moves the bar to 20.
            const int steps[] = {-1, 1, -int(info.nPage), int(info.nPage)};
            // Thumb, top, bottom and end codes leave the position alone. Only the four line and
            // page codes step it.
            if (LOWORD(wParam) <= SB_PAGEDOWN)
                SetScrollPos(window, bar, info.nPos + steps[LOWORD(wParam)], FALSE);
        }
        return 0;
    }
    LRESULT result = 0;
    // When the skin's routing reports that it handled the message, its result answers it. This is
    // how non-scroll messages reach the skinned frame.
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&ScrollSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return std::nullopt;
}

// The fixture loads the synthetic skin, hooks the window log's answers and installs a virtual
// clock. With that clock, repeat timers fire only when a test calls Advance.
class SkinScrollBars : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The skin is written into the fixture's temporary folder and loaded from there. Failure
        // stops the test before any window exists.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(ScrollSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        log.answer = &ScrollWindowAnswer;
        g_scrollRecord = &record_;
        // Installing the clock here means every timer started by the tracking loop is driven by
        // clock_.Advance.
        clock_.Install();
    }
    void TearDown() override
    {
        // The base teardown runs first. Then the record pointer is cleared, and empty names unload
        // the skin so the next test starts unskinned.
        WindowTest::TearDown();
        g_scrollRecord = nullptr;
        SKGetSkinManager()->LoadSkinFile(L"", L"");
    }
    // A window with a vertical bar of 0 to 99, page 20, at pos.
    HWND ScrollWindow(int pos = 40, UINT page = 20)
    {
        HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, RECT{20, 20, 320, 260});
        // The skin object is attached by hand only when the manager did not attach one on
        // creation.
        if (!SKGetSkinManager()->FindSkinObject(window))
            SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, page, pos, 0};
        SetScrollInfo(window, SB_VERT, &info, FALSE);
        // SWP_FRAMECHANGED makes the window recompute its non-client area, so the vertical bar
        // takes its place.
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        frame_ = SKAcquireFrameObject(window);
        // The reference taken by SKAcquireFrameObject is given back at once, so frame_ is used
        // only as a borrowed pointer.
        frame_->InternalRelease();
        // Brings pxUpArrowEnd, pxThumbStart and the other pixel fields up to date before the tests
        // read them.
        frame_->RefreshBarGeometry(&frame_->GetVertBar());
        return window;
    }
    // A point of the vertical bar at a distance along it, in screen coordinates.
    POINT BarPoint(HWND window, int along)
    {
        const SkinScrollBarInfo& bar = frame_->GetVertBar();
        RECT rect{};
        GetWindowRect(window, &rect);
        // The bar's rect is in window coordinates. x is the bar's middle column and y is "along"
        // pixels below the window's top, the same axis as the bar's px fields.
        return POINT{rect.left + (bar.rect.left + bar.rect.right) / 2, rect.top + along};
    }
    std::vector<int> Codes() const
    {
        // Keeps only the codes, dropping the positions, for tests that check the order of codes
        // alone.
        std::vector<int> codes;
        for (const auto& m : record_.messages)
            codes.push_back(m.first);
        return codes;
    }

    TempFolder folder_;
    ScrollRecord record_;
    tp::VirtualClock clock_;
    // Set by ScrollWindow. It refers to the most recently created window's frame.
    CSKSkinObjectFrame* frame_ = nullptr;
};

TEST_F(SkinScrollBars, GeometryAndHitCodes)
{
    HWND window = ScrollWindow();
    struct Case {
        const char* what;
        int length, min, max;
        UINT page;
        int pos;
        int upArrowEnd, downArrowStart, thumbStart, thumbLength, travel;
    };
    // Case 2 traced: the track is 200 − 17 − 17 = 166, and the thumb is 166·20/100 = 33, leaving a
    // travel of 133. The start is 17 + 133·40/80 = 83.5, which the case expects as 84. With no
    // page the thumb takes the 17-pixel metric. A one-value page gives 1.66, which is raised to
    // half the metric, 8.
    const Case cases[] = {
        {"no page: the thumb as long as an arrow", 200, 0, 99, 0, 0, 17, 183, 17, 17, 149},
        {"a page of a fifth", 200, 0, 99, 20, 40, 17, 183, 84, 33, 133},
        {"a tiny page: half the metric at least", 200, 0, 99, 1, 0, 17, 183, 17, 8, 158},
        {"the page covers the range: one pixel before the track", 200, 0, 99, 100, 0, 17, 183, 16, 166, 0},
        {"shorter than two arrows: each takes half", 20, 0, 99, 20, 0, 10, 10, 10, 8, -8},
    };
    // Each case computes into a fresh record, so no field carries over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinScrollBarInfo record;
        record.vertical = 1;
        record.visible = 1;
        const SCROLLINFO info{sizeof(info), SIF_ALL, c.min, c.max, c.page, c.pos, 0};
        frame_->ComputeBarGeometry(RECT{0, 0, 17, c.length}, &record, info);
        EXPECT_EQ(record.pxUpArrowEnd, c.upArrowEnd);
        EXPECT_EQ(record.pxDownArrowStart, c.downArrowStart);
        EXPECT_EQ(record.pxThumbStart, c.thumbStart);
        EXPECT_EQ(record.thumbLength, c.thumbLength);
        EXPECT_EQ(record.thumbTravel, c.travel);
        // The thumb's end is always its start plus its length, including the negative-travel case.
        EXPECT_EQ(record.pxThumbEnd, c.thumbStart + c.thumbLength);
    }
    // Hit codes and positions of thumb starts on the page-of-a-fifth bar.
    SkinScrollBarInfo record;
    record.vertical = 1;
    record.visible = 1;
    const SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 20, 40, 0};
    frame_->ComputeBarGeometry(RECT{0, 0, 17, 200}, &record, info);
    // On this bar the thumb spans 84 to 116. The codes cover these pixels: 60 the up arrow (5–16),
    // 62 the track before the thumb (17–83), 64 the thumb (84–116), 63 the track after it
    // (117–182) and 61 the down arrow (183–199).
    const std::pair<int, int> hits[] = {{5, 60},   {16, 60},  {17, 62},  {83, 62},  {84, 64},
                                        {116, 64}, {117, 63}, {182, 63}, {183, 61}, {199, 61}};
    for (const auto& [y, hit] : hits)
        EXPECT_EQ(CSKSkinObjectFrame::HitTestBar(&record, POINT{8, y}), hit) << y;
    // x = 20 lies outside the 17-wide bar, so it gets no code even though the y lies on the track.
    EXPECT_EQ(CSKSkinObjectFrame::HitTestBar(&record, POINT{20, 50}), 0) << "beside the bar";
    record.visible = 0;
    EXPECT_EQ(CSKSkinObjectFrame::HitTestBar(&record, POINT{8, 50}), 0) << "an invisible bar";
    record.visible = 1;
    // Pixels map through (px − 17) · 80 / 133, where 80 = 99 − 20 + 1 is the last reachable
    // position. For example, 84 gives 40.3 → 40 and 149 gives 79.4 → 79. Pixels before the track
    // clamp to 0 and pixels past the travel clamp to 80.
    const std::pair<int, int> positions[] = {{0, 0}, {16, 0}, {17, 0}, {84, 40}, {149, 79}, {150, 80}, {300, 80}};
    for (const auto& [px, pos] : positions)
        EXPECT_EQ(CSKSkinObjectFrame::ThumbPosToScrollPos(&record, px), pos) << px;
    DestroyWindow(window);
}

// Ranges and pages near the int limits: the geometry is taken in 64 bits,
// the thumb follows the position from the track's start to its end, and a
// thumb position gives back a position within the range.
TEST_F(SkinScrollBars, RangesNearTheIntLimitsKeepTheThumbOnTheTrack)
{
    HWND window = ScrollWindow();
    struct Case {
        int min, max;
        UINT page;
    };
    const Case cases[] = {{INT_MIN, INT_MAX, 0},     {INT_MIN, INT_MAX, 100}, {0, INT_MAX, 0},
                          {INT_MIN, 0, 0x40000000u}, {-5, INT_MAX, 1},        {INT_MIN, INT_MIN + 10, 0},
                          {INT_MAX - 10, INT_MAX, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max << ", page " << c.page);
        // The page is clamped to INT_MAX, and everything is kept in 64 bits, so that a page such
        // as 0x40000000 and ranges spanning all ints do not overflow the test's own arithmetic.
        const int64_t page = std::min<int64_t>(c.page, INT_MAX);
        // This is the highest position the bar can reach: max − page + 1, or max itself without a
        // page. For {INT_MAX − 10, INT_MAX, 3} it is INT_MAX − 2.
        const int64_t last = page ? int64_t(c.max) - page + 1 : c.max;
        int previous = INT_MIN;
        SkinScrollBarInfo record;
        for (int step = 0; step <= 8; ++step) {
            // Nine positions are spread evenly from min to last. The product (last − min) · step
            // can reach about 2^35, so it stays in int64 until the final cast.
            const int pos = int(c.min + (last - c.min) * step / 8);
            // Reset for each step, so the record left after step 8 is the bar with the thumb at
            // its end. The pixel sweep below uses that record.
            record = SkinScrollBarInfo{};
            record.vertical = 1;
            record.visible = 1;
            const SCROLLINFO info{sizeof(info), SIF_ALL, c.min, c.max, c.page, pos, 0};
            frame_->ComputeBarGeometry(RECT{0, 0, 17, 200}, &record, info);
            EXPECT_EQ(record.pxUpArrowEnd, 17);
            EXPECT_EQ(record.pxDownArrowStart, 183);
            EXPECT_GE(record.thumbLength, 8);
            EXPECT_EQ(record.thumbTravel, 183 - 17 - record.thumbLength);
            // The thumb's start must never move back as the position grows, whatever rounding the
            // 64-bit geometry applies.
            EXPECT_GE(record.pxThumbStart, previous) << "step " << step;
            previous = record.pxThumbStart;
            if (step == 0)
                EXPECT_EQ(record.pxThumbStart, 17);
            if (step == 8)
                EXPECT_EQ(record.pxThumbStart, 17 + record.thumbTravel);
            EXPECT_EQ(record.pxThumbEnd, record.pxThumbStart + record.thumbLength);
        }
        int before = INT_MIN;
        // Sweeps the whole bar, arrows included, in 5-pixel steps. The mapped positions must rise
        // monotonically and stay within min..max.
        for (int px = 0; px <= 200; px += 5) {
            const int pos = CSKSkinObjectFrame::ThumbPosToScrollPos(&record, px);
            EXPECT_GE(pos, before) << px;
            EXPECT_GE(pos, c.min) << px;
            EXPECT_LE(pos, c.max) << px;
            before = pos;
        }
        EXPECT_EQ(CSKSkinObjectFrame::ThumbPosToScrollPos(&record, 0), c.min);
        // Pixel 200 is past the travel, so it clamps to the highest reachable position, not to
        // max.
        EXPECT_EQ(CSKSkinObjectFrame::ThumbPosToScrollPos(&record, 200), int(last));
    }
    DestroyWindow(window);
}

// A right-to-left window's bars are where a person sees them: the vertical
// bar on the left, the horizontal bar at the bottom with its start (and the
// thumb of a bar at its start) on the right, the size box bottom left.
TEST_F(SkinScrollBars, ARightToLeftWindowShowsItsBarsMirrored)
{
    const struct {
        const char* what;
        DWORD exStyle;
    } cases[] = {{"left to right", 0}, {"right to left", WS_EX_LAYOUTRTL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each window is checked by reading its picture and by hit tests. The right-to-left case
        // mirrors only the x coordinates.
        const bool rtl = c.exStyle & WS_EX_LAYOUTRTL;
        HWND window = log.Create(WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE, RECT{20, 20, 320, 260},
                                 nullptr, c.exStyle);
        if (!SKGetSkinManager()->FindSkinObject(window))
            SKGetSkinManager()->AttachSkinObject(window, WindowLog::kClass, nullptr, FALSE);
        const SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 0, 0};
        SetScrollInfo(window, SB_VERT, &info, FALSE);
        SetScrollInfo(window, SB_HORZ, &info, FALSE);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        // The client area where a person sees it, in the window's picture.
        RECT windowRect{};
        GetWindowRect(window, &windowRect);
        RECT client{};
        GetClientRect(window, &client);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        // In a WS_EX_LAYOUTRTL window the client origin maps to its rightmost pixel. Adding 1 and
        // subtracting the client width therefore gives the leftmost column as seen on screen.
        const int left = (rtl ? origin.x + 1 - client.right : origin.x) - windowRect.left;
        const int right = left + client.right;
        const int top = origin.y - windowRect.top;
        const int bottom = top + client.bottom;
        // The middle column of the 17-wide vertical bar: 9 pixels left of the client area when
        // mirrored, or 8 pixels right of its edge otherwise.
        const int vertX = rtl ? left - 9 : right + 8;
        const int horzY = bottom + 8;
        const int horzStart = rtl ? right - 1 : left;  // the first pixel of the bar's axis
        const int step = rtl ? -1 : 1;
        // With pos 0 the thumb starts right after the 17-pixel up arrow, so y = top + 20 is inside
        // it. The down arrow is drawn with frame 5.
        EXPECT_EQ(WindowPixel(window, vertX, top + 8), ScrollColour(1, 1)) << "the vertical bar's up arrow";
        EXPECT_EQ(WindowPixel(window, vertX, top + 20), ScrollColour(3, 1)) << "its thumb at the top";
        EXPECT_EQ(WindowPixel(window, vertX, bottom - 8), ScrollColour(1, 5)) << "its down arrow";
        const COLORREF startArrow = WindowPixel(window, horzStart + step * 8, horzY);
        const COLORREF endArrow = WindowPixel(window, horzStart + step * (client.right - 9), horzY);
        // Only the part byte is compared, because the horizontal arrows use frames other than the
        // vertical ones. The inequality that follows shows the start and end arrows are different
        // frames.
        EXPECT_EQ(startArrow & 0xFFFF00u, ScrollColour(1, 0)) << "an arrow at the horizontal bar's start";
        EXPECT_EQ(endArrow & 0xFFFF00u, ScrollColour(1, 0)) << "an arrow at its end";
        EXPECT_NE(startArrow, endArrow);
        // 18 pixels from the start is the first thumb pixel after the arrow. Seven pixels above
        // the middle row is still inside the 17-high bar.
        EXPECT_EQ(WindowPixel(window, horzStart + step * 18, horzY - 7), ScrollColour(2, 1))
            << "the thumb at the start";
        // At pos 0 the region before the thumb is empty, so near the far end the bar shows part 5,
        // the track after the thumb.
        EXPECT_EQ(WindowPixel(window, horzStart + step * (client.right - 20), horzY), ScrollColour(5, 1))
            << "the track after the thumb";
        // The size box fills the corner where the vertical bar's column meets the horizontal bar's
        // row, on the left when mirrored.
        EXPECT_EQ(WindowPixel(window, vertX, horzY), ScrollColour(10, 1)) << "the size box in the corner";
        // The mouse finds the bars where they are painted.
        const auto hit = [&](int x, int y) {
            // WM_NCHITTEST takes screen coordinates, so the picture's offsets are added back to
            // the window's origin.
            return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(windowRect.left + x, windowRect.top + y));
        };
        EXPECT_EQ(hit(vertX, top + 40), HTVSCROLL);
        EXPECT_EQ(hit(horzStart + step * 40, horzY), HTHSCROLL);
        DestroyWindow(window);
    }
}

TEST_F(SkinScrollBars, HoldingAnArrowRepeatsAfterFourFifthsThenEveryTenth)
{
    HWND window = ScrollWindow();
    const SkinScrollBarInfo& bar = frame_->GetVertBar();
    // Five pixels before the bar's end lies inside the down arrow.
    const POINT arrow = BarPoint(window, bar.pxEnd - 5);
    // A point in the track between the thumb and the down arrow, used to move the cursor off the
    // held arrow.
    const POINT off = BarPoint(window, (bar.pxThumbEnd + bar.pxDownArrowStart) / 2);
    std::vector<size_t> counts;
    // Records how many scroll messages had arrived at that moment.
    auto count = [this, &counts] { counts.push_back(record_.messages.size()); };
    // These idle callbacks run one after another inside the tracking loop started by the press
    // below. Each either samples the count or advances the virtual clock or the mouse.
    tp::RunWhenIdle([&] { count(), clock_.Advance(399); });
    tp::RunWhenIdle([&] { count(), clock_.Advance(1); });
    tp::RunWhenIdle([&] { count(), clock_.Advance(50); });
    tp::RunWhenIdle([&] { count(), tp::InjectMouseMove(off.x, off.y); });
    // While the cursor is off the arrow, 200 ms pass and the sample that follows must still show
    // 3.
    tp::RunWhenIdle([&] { clock_.Advance(200); });
    tp::RunWhenIdle([&] { count(), tp::InjectMouseMove(arrow.x, arrow.y); });
    tp::RunWhenIdle([&] { count(), clock_.Advance(50); });
    // The release ends the loop. It is what produces the final SB_ENDSCROLL.
    tp::RunWhenIdle([&] { count(), tp::InjectMouseButton(tp::MouseButton::Left, false); });
    tp::InjectMouseMove(arrow.x, arrow.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    // The press enters the tracking loop, and this call returns only after the loop has ended.
    tp::ProcessPendingMessages();
    // At once; 399 ms later still one; at 400 the second; 50 later the
    // third; off the arrow nothing for 200 ms; back on one at once, then
    // the fast rate.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 3, 3, 4, 5}));
    std::vector<int> expected(5, SB_LINEDOWN);
    expected.push_back(SB_ENDSCROLL);
    EXPECT_EQ(Codes(), expected);
    // After release, capture, the frame's tracking state and the bar's highlight are all cleared.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(frame_->GetTracking(), nullptr);
    EXPECT_EQ(frame_->GetVertBar().highlight, 0);
}

TEST_F(SkinScrollBars, PageRepeatStopsWhereTheThumbReachesTheCursor)
{
    // With moves set, each SB_PAGEDOWN actually advances the bar by a page, so the thumb
    // approaches the cursor.
    record_.moves = true;
    HWND window = ScrollWindow(0);
    const SkinScrollBarInfo& bar = frame_->GetVertBar();
    // 30 pixels above the down arrow, below the thumb, which starts at the top because pos is 0.
    const POINT target = BarPoint(window, bar.pxDownArrowStart - 30);
    // Twelve 400 ms ticks are more than enough for the thumb to reach the target. The check below
    // shows the repeats stopped before all of them had run.
    for (int i = 0; i < 12; ++i)
        tp::RunWhenIdle([&] { clock_.Advance(400); });
    tp::RunWhenIdle([&] { tp::InjectMouseButton(tp::MouseButton::Left, false); });
    tp::InjectMouseMove(target.x, target.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    tp::ProcessPendingMessages();
    const std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
    // Every code except the final SB_ENDSCROLL counts as a page step.
    const size_t pages = codes.size() - 1;
    EXPECT_LT(pages, 12u) << "stopped before the timer ran out";
    // The thumb now covers the cursor.
    frame_->RefreshBarGeometry(&frame_->GetVertBar());
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_LE(bar.pxThumbStart, target.y - rect.top);
    EXPECT_GT(bar.pxThumbEnd, target.y - rect.top - int(bar.thumbLength));
}

TEST_F(SkinScrollBars, ThumbDragsJumpBackFarAwayAndEndWithThePosition)
{
    HWND window = ScrollWindow();
    const SkinScrollBarInfo& bar = frame_->GetVertBar();
    const POINT thumb = BarPoint(window, (bar.pxThumbStart + bar.pxThumbEnd) / 2);
    const POINT lower{thumb.x, thumb.y + 30};
    // Nine bar widths to the left, far enough that the drag falls back to the starting position
    // (40).
    const POINT farAway{thumb.x - 17 * 9, thumb.y + 30};
    // The position the thumb takes when its start is 30 pixels lower, matching the 30-pixel move
    // to "lower".
    const int moved = CSKSkinObjectFrame::ThumbPosToScrollPos(&bar, bar.pxThumbStart + 30);
    std::vector<int> trackDuring;
    tp::RunWhenIdle([&] { tp::InjectMouseMove(lower.x, lower.y); });
    tp::RunWhenIdle([&] {
        // The tracked position through the replacement and the plain call.
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        // Asked in the middle of the drag, the tracked position must already be the dragged one,
        // not the stored 40.
        SKSkinGetScrollInfo(window, SB_VERT, &info);
        trackDuring.push_back(info.nTrackPos);
        tp::InjectMouseMove(farAway.x, farAway.y);
    });
    tp::RunWhenIdle([&] { tp::InjectMouseMove(lower.x, lower.y); });
    tp::RunWhenIdle([&] { tp::InjectMouseButton(tp::MouseButton::Left, false); });
    tp::InjectMouseMove(thumb.x, thumb.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    tp::ProcessPendingMessages();
    ASSERT_GE(record_.messages.size(), 5u);
    // The press reports 40, the move reports "moved", the far point reports 40 again, and the
    // return reports "moved". The release then reports the thumb position and the end.
    const std::vector<std::pair<int, int>> expected = {
        {SB_THUMBTRACK, 40},    {SB_THUMBTRACK, moved},    {SB_THUMBTRACK, 40},
        {SB_THUMBTRACK, moved}, {SB_THUMBPOSITION, moved}, {SB_ENDSCROLL, 0},
    };
    EXPECT_EQ(record_.messages, expected);
    EXPECT_EQ(trackDuring, std::vector<int>{moved});
}

TEST_F(SkinScrollBars, ShiftClickCentresTheThumbAndAFullThumbTracksNothing)
{
    HWND window = ScrollWindow(0);
    const SkinScrollBarInfo& bar = frame_->GetVertBar();
    // A track point 40 pixels above the down arrow. With Shift held, a press there centres the
    // thumb on it rather than paging.
    const int along = bar.pxDownArrowStart - 40;
    const POINT page = BarPoint(window, along);
    tp::RunWhenIdle([&] { tp::InjectMouseButton(tp::MouseButton::Left, false); });
    tp::InjectKey(VK_SHIFT, true);
    tp::InjectMouseMove(page.x, page.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    tp::ProcessPendingMessages();
    tp::InjectKey(VK_SHIFT, false);
    tp::ProcessPendingMessages();
    // Centring puts the thumb's start half a thumb length above the click, and that start is
    // converted to a position.
    const int centred = CSKSkinObjectFrame::ThumbPosToScrollPos(&bar, along - bar.thumbLength / 2);
    const std::vector<std::pair<int, int>> expected = {
        {SB_THUMBTRACK, 0}, {SB_THUMBTRACK, centred}, {SB_THUMBPOSITION, centred}, {SB_ENDSCROLL, 0}};
    EXPECT_EQ(record_.messages, expected);
    DestroyWindow(window);

    // A thumb as long as the track: a press on it starts nothing.
    record_.messages.clear();
    // A page of 100 covers the whole 0..99 range, so the thumb fills the track and has no travel.
    window = ScrollWindow(0, 100);
    const POINT middle =
        BarPoint(window, (frame_->GetVertBar().pxUpArrowEnd + frame_->GetVertBar().pxDownArrowStart) / 2);
    tp::InjectMouseMove(middle.x, middle.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    // Press and release are both queued before processing, so nothing is left pressed if no loop
    // starts.
    tp::InjectMouseButton(tp::MouseButton::Left, false);
    tp::ProcessPendingMessages();
    EXPECT_TRUE(record_.messages.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinScrollBars, TheSchemaDrawsEachPieceInItsState)
{
    HWND window = ScrollWindow();
    CSKSkinManagerSchema* schema = SKGetSkinManager()->GetCurrentSchema();
    struct Case {
        const char* what;
        int thumbLength;  // by the page
        int highlight;
        bool disabled;
        uint32_t upArrow, downArrow, beforeThumb, thumbMiddle, gripper, afterThumb;
    };
    // Bar of 17 x 200: arrows 17 long; the gripper (4 x 4, true size) in the
    // thumb's middle.
    const Case cases[] = {
        {"normal, thumb of 12: no gripper", 12, 0, false, ScrollColour(1, 1), ScrollColour(1, 5), ScrollColour(6, 1),
         ScrollColour(3, 1), ScrollColour(3, 1), ScrollColour(7, 1)},
        {"thumb of 14: gripper", 14, 0, false, ScrollColour(1, 1), ScrollColour(1, 5), ScrollColour(6, 1),
         ScrollColour(3, 1), ScrollColour(9, 1), ScrollColour(7, 1)},
        {"hover over the track: hover arrows", 14, 62, false, ScrollColour(1, 17), ScrollColour(1, 18),
         ScrollColour(6, 2), ScrollColour(3, 1), ScrollColour(9, 1), ScrollColour(7, 1)},
        {"hot thumb", 14, 64, false, ScrollColour(1, 17), ScrollColour(1, 18), ScrollColour(6, 1), ScrollColour(3, 2),
         ScrollColour(9, 2), ScrollColour(7, 1)},
        {"hot down arrow", 14, 61, false, ScrollColour(1, 17), ScrollColour(1, 6), ScrollColour(6, 1),
         ScrollColour(3, 1), ScrollColour(9, 1), ScrollColour(7, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinScrollBarInfo record;
        record.vertical = 1;
        record.visible = 1;
        record.barKind = SB_VERT;
        // A page that gives the thumb length wanted over a 166-pixel track.
        const SCROLLINFO info{sizeof(info), SIF_ALL, 0, 165, UINT(c.thumbLength), 50, 0};
        frame_->ComputeBarGeometry(RECT{0, 0, 17, 200}, &record, info);
        ASSERT_EQ(record.thumbLength, c.thumbLength);
        // The highlight values are the hit codes from GeometryAndHitCodes: 62 the track before the
        // thumb, 64 the thumb, 61 the down arrow.
        record.highlight = c.highlight;
        Canvas canvas(17, 200);
        schema->PaintScrollBar(canvas.dc(), frame_->GetDrawState(), &record);
        EXPECT_EQ(canvas.at(8, 8) & 0xFFFFFF, c.upArrow);
        EXPECT_EQ(canvas.at(8, 191) & 0xFFFFFF, c.downArrow);
        // The samples are 3 pixels outside the thumb on each side. The thumb sample is taken at x
        // = 1, away from the centred gripper, while the gripper sample is at the thumb's centre.
        EXPECT_EQ(canvas.at(8, record.pxThumbStart - 3) & 0xFFFFFF, c.beforeThumb);
        EXPECT_EQ(canvas.at(1, record.pxThumbStart + 1) & 0xFFFFFF, c.thumbMiddle);
        EXPECT_EQ(canvas.at(8, (record.pxThumbStart + record.pxThumbEnd) / 2) & 0xFFFFFF, c.gripper);
        EXPECT_EQ(canvas.at(8, record.pxThumbEnd + 3) & 0xFFFFFF, c.afterThumb);
    }
    // A disabled control bar: every piece in state 4, no thumb.
    HWND control = CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_VERT, 10, 10, 17,
                                   200, window, nullptr, nullptr, nullptr);
    // The control must have been given the scroll-bar skin object on creation, without a manual
    // attach.
    CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(control);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectScrollBar)));
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 20, 40, 0};
    SetScrollInfo(control, SB_CTL, &info, FALSE);
    Canvas canvas(17, 200);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    // The disabled control uses frame 4 for the up arrow and frame 8 for the down arrow. Every
    // 11th pixel of the track shows part 7 in state 4, so no thumb is drawn anywhere.
    EXPECT_EQ(canvas.at(8, 8) & 0xFFFFFF, ScrollColour(1, 4));
    EXPECT_EQ(canvas.at(8, 191) & 0xFFFFFF, ScrollColour(1, 8));
    for (int y = 17; y < 183; y += 11)
        EXPECT_EQ(canvas.at(8, y) & 0xFFFFFF, ScrollColour(7, 4)) << y;

    // Size boxes: the parent's static brush, and the skin's size box for a grip.
    for (const DWORD style : {DWORD(SBS_SIZEBOX), DWORD(SBS_SIZEGRIP)}) {
        HWND box = CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | style, 40, 10, 17, 17, window, nullptr,
                                   nullptr, nullptr);
        Canvas boxCanvas(17, 17);
        SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(boxCanvas.dc()), PRF_CLIENT);
        // A plain size box shows only the background colour from the BtnFace metric, while a size
        // grip draws the skin's size box.
        EXPECT_EQ(boxCanvas.at(8, 8) & 0xFFFFFF, style == SBS_SIZEGRIP ? ScrollColour(10, 1) : 0x0F0B0Au) << style;
        DestroyWindow(box);
    }
}

TEST_F(SkinScrollBars, TheControlsMessagesAndTheReplacedFunctions)
{
    HWND window = ScrollWindow();
    HWND control = CreateWindowExW(0, L"ScrollBar", L"", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 200, window,
                                   nullptr, nullptr, nullptr);
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 99, 20, 0, 0};
    SetScrollInfo(control, SB_CTL, &info, FALSE);
    UpdateWindow(control);
    // Reads the control's client picture at x = 1. The result is true when that row shows the
    // thumb in its normal state.
    auto thumbShown = [&](int y) {
        HBITMAP shot = tp::SnapshotWindow(control, false);
        Canvas canvas(17, 200);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, shot);
        BitBlt(canvas.dc(), 0, 0, 17, 200, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(shot);
        return (canvas.at(1, y) & 0xFFFFFF) == ScrollColour(3, 1);
    };
    ASSERT_TRUE(thumbShown(20));
    // Without redraw nothing is painted; with it, at once.
    SendMessageW(control, SBM_SETPOS, 80, FALSE);
    EXPECT_TRUE(thumbShown(20));
    SendMessageW(control, SBM_SETPOS, 80, TRUE);
    EXPECT_FALSE(thumbShown(20));
    // Position 80 with a page of 20 is the last reachable position, so the thumb sits at the
    // bottom.
    EXPECT_TRUE(thumbShown(180));
    info.fMask = SIF_POS;
    info.nPos = 0;
    SendMessageW(control, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    EXPECT_TRUE(thumbShown(20));

    // The tracked position during a drag of the control's thumb.
    RECT rect{};
    GetWindowRect(control, &rect);
    // With pos 0 the thumb spans 17 to 50, so 25 pixels down is on the thumb.
    const POINT thumb{rect.left + 8, rect.top + 25};
    std::vector<int> tracked;
    tp::RunWhenIdle([&] { tp::InjectMouseMove(thumb.x, thumb.y + 50); });
    tp::RunWhenIdle([&] {
        // Asked in the middle of the drag, and before the release, which is queued in the same
        // callback.
        SCROLLINFO asked{sizeof(asked), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(control, SB_CTL, &asked);
        tracked.push_back(asked.nTrackPos);
        tp::InjectMouseButton(tp::MouseButton::Left, false);
    });
    tp::InjectMouseMove(thumb.x, thumb.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    tp::ProcessPendingMessages();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_GT(tracked[0], 0);
    // The parent hears the drag: track, track, position, end.
    ASSERT_EQ(record_.messages.size(), 4u);
    EXPECT_EQ(record_.messages[0], std::make_pair(int(SB_THUMBTRACK), 0));
    // The second track message and the final position both carry the value the control reported
    // mid-drag.
    EXPECT_EQ(record_.messages[1], std::make_pair(int(SB_THUMBTRACK), tracked[0]));
    EXPECT_EQ(record_.messages[2], std::make_pair(int(SB_THUMBPOSITION), tracked[0]));
    EXPECT_EQ(record_.messages[3], std::make_pair(int(SB_ENDSCROLL), 0));

    // The replacements: a window's bar is redrawn by the skin.
    const SkinScrollBarInfo& vertical = frame_->GetVertBar();
    auto windowPixel = [&](int x, int y) { return WindowPixel(window, x, y); };
    const int x = (vertical.rect.left + vertical.rect.right) / 2;
    // The replacement is called directly, and redraw makes the skin repaint the window's bar at
    // once.
    SKSkinSetScrollPos(window, SB_VERT, 0, TRUE);
    EXPECT_EQ(windowPixel(x, vertical.pxUpArrowEnd + 2), ScrollColour(3, 1)) << "the skin's thumb at the top";
    SKSkinSetScrollPos(window, SB_VERT, 80, TRUE);
    // At 80 the thumb is at the bottom, so just below the up arrow shows the track before the
    // thumb.
    EXPECT_EQ(windowPixel(x, vertical.pxUpArrowEnd + 2), ScrollColour(6, 1)) << "the skin's track";
    SKSkinEnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH);
    // Disabling both arrows leaves that point showing the same track frame.
    EXPECT_EQ(windowPixel(x, vertical.pxUpArrowEnd + 2), ScrollColour(6, 1));
}

}  // namespace

namespace {

// The program's own calls of the four scroll-bar functions reach the
// replacements while the frame bit is applied: a bar moved or disabled with
// redraw shows the skin's bar, where the system's function paints its
// classic one over it. Without the bit, and after removal, the names are
// the system's again.
TEST_F(SkinScrollBars, TheProgramsCallsReachTheReplacementsUnderTheFrameBit)
{
    HWND window = ScrollWindow();
    const SkinScrollBarInfo& vertical = frame_->GetVertBar();
    const int x = (vertical.rect.left + vertical.rect.right) / 2;
    const int y = vertical.pxUpArrowEnd + 2;
    auto shown = [&] { return WindowPixel(window, x, y); };
    // The four hook slots, in the same order as the functions listed by names().
    const int slots[] = {kSKApiSetScrollInfo, kSKApiSetScrollPos, kSKApiGetScrollInfo, kSKApiEnableScrollBar};
    auto names = [] {
        // The addresses the program sees for these names. While hooked, they equal the
        // replacements.
        return std::vector<void*>{reinterpret_cast<void*>(SetScrollInfo), reinterpret_cast<void*>(SetScrollPos),
                                  reinterpret_cast<void*>(GetScrollInfo), reinterpret_cast<void*>(EnableScrollBar)};
    };
    CSKSkinManagerApiHook* hook = SKSkinApiHook();
    // Replaced means each name points at its replacement and the hook holds a function. Otherwise
    // each name points at the system entry and the hook holds none.
    auto expectNames = [&](bool replaced) {
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(slots[i]);
            EXPECT_EQ(names()[i], replaced ? SKSkinApiReplacement(slots[i]) : hook->GetSystemEntry(slots[i]));
            EXPECT_EQ(hook->GetFunction(slots[i]) != nullptr, replaced);
        }
    };
    // The skin was loaded with every apply flag set, so the names start out replaced.
    expectNames(true);

    struct Case {
        const char* what;
        std::function<void()> call;
        uint32_t colour;
    };
    const Case cases[] = {
        {"SetScrollPos to the top", [&] { SetScrollPos(window, SB_VERT, 0, TRUE); }, ScrollColour(3, 1)},
        {"SetScrollPos lower", [&] { SetScrollPos(window, SB_VERT, 80, TRUE); }, ScrollColour(6, 1)},
        {"SetScrollInfo to the top",
         [&] {
             SCROLLINFO info{sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
             SetScrollInfo(window, SB_VERT, &info, TRUE);
         },
         ScrollColour(3, 1)},
        {"EnableScrollBar", [&] { EnableScrollBar(window, SB_VERT, ESB_DISABLE_BOTH); }, ScrollColour(3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(shown(), c.colour);
    }
    // The system's own function paints its classic bar there.
    auto systemSetPos = reinterpret_cast<int(WINAPI*)(HWND, int, int, BOOL)>(hook->GetSystemEntry(kSKApiSetScrollPos));
    ASSERT_NE(systemSetPos, nullptr);
    systemSetPos(window, SB_VERT, 80, TRUE);
    EXPECT_NE(shown(), ScrollColour(6, 1));

    // Clearing only SK_APPLY_FRAME gives the names back to the system, and setting it again
    // replaces them once more.
    SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL & ~SK_APPLY_FRAME);
    expectNames(false);
    SKGetSkinManager()->SetApplyFlags(SK_APPLY_ALL);
    expectNames(true);
    // RemoveAll restores the system names even though every apply flag is still set.
    hook->RemoveAll();
    expectNames(false);
}

TEST_F(SkinScrollBars, AWindowDestroyedWhileTrackingEndsTheLoop)
{
    HWND window = ScrollWindow();
    const SkinScrollBarInfo& bar = frame_->GetVertBar();
    const POINT arrow = BarPoint(window, bar.pxEnd - 5);
    // The window is destroyed from inside the tracking loop while the arrow is held.
    tp::RunWhenIdle([window] { DestroyWindow(window); });
    // A thread message after the destroy gives the loop one more message to wake on.
    tp::RunWhenIdle([] { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); });
    tp::InjectMouseMove(arrow.x, arrow.y);
    tp::InjectMouseButton(tp::MouseButton::Left, true);
    tp::ProcessPendingMessages();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetCapture(), nullptr);
    // Only the first line step arrives. No SB_ENDSCROLL follows, because the window is gone.
    EXPECT_EQ(Codes(), std::vector<int>{SB_LINEDOWN});
    // The button is released so the next test does not start with it held.
    tp::InjectMouseButton(tp::MouseButton::Left, false);
    tp::ProcessPendingMessages();
}

}  // namespace
