/*
 * Checks how the layer paints windows: the order and clipping of parents, children and siblings,
 * window regions, update regions and erasing, class brushes and system colour changes,
 * RedrawWindow's flags, the area repainted after resizing, drawing through DCs outside WM_PAINT,
 * snapshots and WM_PRINT, LockWindowUpdate and the screen DC. The Painting fixture answers
 * WM_PAINT and WM_PRINTCLIENT for windows registered through Make with one solid colour each, and
 * records the painting order and the last PAINTSTRUCT. Tests change a window's entry in colors to
 * see whether and when it repaints, and read the results through ClientPixel, ReadScreenPixel and
 * snapshots. Colours are held as 0x00RRGGBB, converted to COLORREF by RefOf and back by Rgb.
 */
#include <gtest/gtest.h>

#include <map>

#include "tessel/png.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/image_compare.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// Colours as 0x00RRGGBB, the form ClientPixel returns.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;

// RGB takes red, green and blue apart, so the 0x00RRGGBB value is split first: 0xFF0000 gives red
// 255, green 0, blue 0.
COLORREF RefOf(uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Windows that paint their client area in one colour, in WM_PAINT and in
// WM_PRINTCLIENT, and record the order in which they paint.
class Painting : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Windows missing from colors get the default handling. The brush is made for every
        // message of a coloured window and deleted on each path.
        log.answer = [this](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            auto color = colors.find(window);
            if (color == colors.end())
                return std::nullopt;
            RECT client;
            GetClientRect(window, &client);
            HBRUSH brush = CreateSolidBrush(RefOf(color->second));
            // BeginPaint validates the update region; the whole client is filled and the paint DC
            // limits it to what needs painting.
            if (message == WM_PAINT) {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(window, &paint);
                lastPaint = paint;
                FillRect(dc, &client, brush);
                EndPaint(window, &paint);
                painted.push_back(window);
            } else if (message == WM_PRINTCLIENT) {
                FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
            } else {
                DeleteObject(brush);
                return std::nullopt;
            }
            DeleteObject(brush);
            return 0;
        };
    }

    // Creates through log and registers the colour the fixture paints the window in; a window made
    // any other way gets only default painting.
    HWND Make(DWORD style, const RECT& rect, uint32_t color, HWND parent = nullptr)
    {
        HWND window = log.Create(style, rect, parent);
        colors[window] = color;
        return window;
    }

    // Keyed by window. painted is cleared by each test before a step it checks; lastPaint holds
    // the PAINTSTRUCT of the latest WM_PAINT.
    std::map<HWND, uint32_t> colors;
    std::vector<HWND> painted;
    PAINTSTRUCT lastPaint{};
};

}  // namespace

TEST_F(Painting, ParentsPaintBeforeChildrenAndClipChildrenAsAsked)
{
    for (bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "clip children" : "no clipping");
        HWND top = Make(WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), RECT{0, 0, 100, 100}, kRed);
        HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, kBlue, top);
        painted.clear();
        // Showing both windows leaves them invalid; the parent paints first.
        ProcessPendingMessages();
        EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
        // (10,10) lies only in top; (30,30) lies inside the child's 20..60 rectangle.
        EXPECT_EQ(ClientPixel(top, 10, 10), kRed);
        EXPECT_EQ(ClientPixel(top, 30, 30), kBlue);

        painted.clear();
        // With WS_CLIPCHILDREN the parent's fill skips the child, which then needs no repaint;
        // either way the child's blue remains.
        InvalidateRect(top, nullptr, TRUE);
        ProcessPendingMessages();
        // Without clipping the parent paints over the child, which paints again.
        EXPECT_EQ(painted, (clip ? std::vector<HWND>{top} : std::vector<HWND>{top, child}));
        EXPECT_EQ(ClientPixel(top, 30, 30), kBlue);
        // Also destroys child, so the second pass starts with new windows.
        DestroyWindow(top);
    }
}

TEST_F(Painting, OverlappingSiblingsClipAsTheirStylesSay)
{
    for (bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "clip siblings" : "no clipping");
        const DWORD style = WS_CHILD | WS_VISIBLE | (clip ? WS_CLIPSIBLINGS : 0);
        HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 100}, kRed);
        HWND lower = Make(style, RECT{10, 10, 50, 50}, kGreen, top);
        // Created after lower, upper lies above it where they overlap, 30..50 on each axis, hence
        // yellow at (40,40).
        HWND upper = Make(style, RECT{30, 30, 70, 70}, kYellow, top);
        ProcessPendingMessages();
        EXPECT_EQ(ClientPixel(top, 40, 40), kYellow);
        painted.clear();
        // Only lower repaints: with WS_CLIPSIBLINGS its fill stops at upper, without it the fill
        // covers the overlap.
        InvalidateRect(lower, nullptr, TRUE);
        ProcessPendingMessages();
        EXPECT_EQ(painted, std::vector<HWND>{lower});
        EXPECT_EQ(ClientPixel(top, 40, 40), clip ? kYellow : kGreen);
        EXPECT_EQ(ClientPixel(top, 20, 20), kGreen);
        (void)upper;
        DestroyWindow(top);
    }
}

TEST_F(Painting, AWindowRegionClipsPaintingAndHitTesting)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 100}, kRed);
    HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{20, 20, 80, 80}, kBlue, top);
    ProcessPendingMessages();
    // The region (window coordinates) becomes the window's.
    HRGN region = CreateRectRgn(0, 0, 30, 30);
    // The region keeps 0..30 of the child's window, which at (20,20) is 20..50 in the parent. Top
    // sits at the screen origin without a frame, so client, parent and screen points are the same
    // numbers.
    EXPECT_NE(SetWindowRgn(child, region, TRUE), 0);
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(top, 25, 25), kBlue);
    EXPECT_EQ(ClientPixel(top, 60, 60), kRed) << "the parent shows outside the region";
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), child);
    EXPECT_EQ(WindowFromPoint(POINT{60, 60}), top);
    // GetWindowRgn copies into an existing region, so an empty one is made to receive it.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(child, copy), SIMPLEREGION);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box.right, 30);
    DeleteObject(copy);
    // A top-level window's region clips what the screen shows of it.
    SetWindowRgn(top, CreateRectRgn(0, 0, 50, 100), TRUE);
    // Top now keeps only x 0..50, so at x 75 the desktop colour shows and no window is hit.
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(top, 75, 10), Rgb(GetSysColor(COLOR_DESKTOP)));
    EXPECT_EQ(WindowFromPoint(POINT{75, 10}), nullptr);
    // A null region removes the child's.
    EXPECT_NE(SetWindowRgn(child, nullptr, TRUE), 0);
    EXPECT_EQ(GetWindowRgn(child, region), ERROR) << "no region any more";
}

TEST_F(Painting, UpdateRegionsBeginPaintAndErasing)
{
    HWND top = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    ProcessPendingMessages();
    RECT update;
    // The first paint left nothing invalid.
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    RECT a{10, 10, 30, 20};
    RECT b{40, 40, 50, 50};
    InvalidateRect(top, &a, TRUE);
    // The two rectangles join one update region with bounding box 10,10 to 50,50; as they do not
    // touch, the region is complex, covering (45,45) but not (35,35) between them.
    InvalidateRect(top, &b, FALSE);
    ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.bottom, 50);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(top, region, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(region, 45, 45));
    EXPECT_FALSE(PtInRegion(region, 35, 35));
    DeleteObject(region);

    PAINTSTRUCT paint{};
    bool erased = false;
    // Answering WM_ERASEBKGND with 0 reports the background as not erased, so fErase stays true;
    // the first rectangle's erase request holds for the whole region though the second did not
    // ask.
    log.answer = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (window != top)
            return std::nullopt;
        if (message == WM_ERASEBKGND) {
            erased = true;
            return 0;  // leaves the erasing to the painting
        }
        if (message == WM_PAINT) {
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        return std::nullopt;
    };
    ProcessPendingMessages();
    EXPECT_TRUE(erased);
    EXPECT_TRUE(paint.fErase);
    EXPECT_EQ(paint.rcPaint.left, 10);
    EXPECT_EQ(paint.rcPaint.top, 10);
    EXPECT_EQ(paint.rcPaint.right, 50);
    EXPECT_EQ(paint.rcPaint.bottom, 50);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE)) << "painted";
    InvalidateRect(top, nullptr, FALSE);
    // A null rectangle validates the whole update region just made.
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));

    // While redrawing is off, nothing is invalidated.
    SendMessageW(top, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(top, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    SendMessageW(top, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(top, nullptr, TRUE);
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
}

TEST_F(Painting, TheClassBrushAndSystemColourChanges)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    // A system colour index plus one in place of a brush makes the class background follow that
    // colour.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"TesselFaceBrush";
    RegisterClassW(&wc);
    // Not in colors, so its default erase uses the class background.
    HWND window = CreateWindowExW(0, L"TesselFaceBrush", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(window, 25, 25), Rgb(GetSysColor(COLOR_BTNFACE)));
    INT index = COLOR_BTNFACE;
    COLORREF changed = RGB(1, 2, 3);
    log.Clear();
    // WM_SYSCOLORCHANGE reaches the window within SetSysColors, before any message is taken; the
    // repaint that follows shows RGB(1,2,3), read as 0x010203.
    ASSERT_TRUE(SetSysColors(1, &index, &changed));
    EXPECT_EQ(log.Only(window, {WM_SYSCOLORCHANGE}).size(), 1u);
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(window, 25, 25), 0x010203u);
}

TEST_F(Painting, RedrawWindowFlags)
{
    HWND top = Make(WS_POPUP | WS_BORDER | WS_VISIBLE, RECT{0, 0, 100, 100}, kRed);
    HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 30, 30}, kBlue, top);
    ProcessPendingMessages();
    // topMessages lists, in order, the paint messages top got by the time RedrawWindow returned;
    // painted lists the windows the fixture painted.
    struct Case {
        const char* what;
        UINT flags;
        std::vector<HWND> painted;
        std::vector<UINT> topMessages;
    } cases[] = {
        {"update now", RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, {top, child}, {WM_ERASEBKGND, WM_PAINT}},
        {"no children", RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN, {top}, {WM_PAINT}},
        {"erase now", RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, {}, {WM_ERASEBKGND}},
        {"frame", RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN, {top}, {WM_NCPAINT, WM_PAINT}},
        {"internal paint", RDW_INTERNALPAINT | RDW_UPDATENOW, {top}, {WM_PAINT}},
        {"invalidated then validated", RDW_INVALIDATE | RDW_VALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        painted.clear();
        log.Clear();
        // Checked before the queue is touched, so these are what RedrawWindow did itself:
        // RDW_UPDATENOW paints at once, RDW_ERASENOW only erases, and invalidating then validating
        // leaves nothing.
        ASSERT_TRUE(RedrawWindow(top, nullptr, nullptr, c.flags));
        // Before anything is taken from the queue.
        EXPECT_EQ(painted, c.painted);
        EXPECT_EQ(log.Only(top, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}), c.topMessages);
        // Takes what the case left queued so it is not counted in the next case.
        ProcessPendingMessages();
    }
    RECT part{0, 0, 5, 5};
    painted.clear();
    // The part 0..5 misses the child at 10..30, and rcPaint is limited to it.
    RedrawWindow(top, &part, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(painted, std::vector<HWND>{top}) << "the child lies outside the part";
    EXPECT_EQ(lastPaint.rcPaint.right, 5);
}

TEST_F(Painting, ResizingRepaintsWhatItGainedUnlessTheClassAsksForAll)
{
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = LoggingProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"TesselRedrawWhole";
    // CS_HREDRAW and CS_VREDRAW make the whole client repaint after a size change.
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND top = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}, kRed);
    HWND plain = Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 50, 50}, kBlue, top);
    HWND whole = CreateWindowExW(0, L"TesselRedrawWhole", L"", WS_CHILD | WS_VISIBLE, 100, 10, 40, 40, top, nullptr,
                                 nullptr, nullptr);
    colors[whole] = kGreen;
    ProcessPendingMessages();
    struct Case {
        HWND window;
        SIZE size;
        RECT paint;
    } cases[] = {
        {plain, {60, 40}, {40, 0, 60, 40}},
        {plain, {60, 45}, {0, 40, 60, 45}},
        {whole, {60, 40}, {0, 0, 60, 40}},
        {top, {250, 200}, {200, 0, 250, 200}},
    };
    // The cases run in order on the same windows: plain goes from 40x40 to 60x40, gaining the
    // strip x 40..60, then to 60x45, gaining y 40..45 only; whole repaints all of 60x40; top gains
    // x 200..250.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " " << c.size.cx << "x" << c.size.cy);
        painted.clear();
        SetWindowPos(c.window, nullptr, 0, 0, c.size.cx, c.size.cy, SWP_NOMOVE | SWP_NOZORDER);
        ProcessPendingMessages();
        // Only the resized window paints, not its parent or siblings.
        ASSERT_EQ(painted, std::vector<HWND>{c.window});
        EXPECT_EQ(lastPaint.rcPaint.left, c.paint.left);
        EXPECT_EQ(lastPaint.rcPaint.top, c.paint.top);
        EXPECT_EQ(lastPaint.rcPaint.right, c.paint.right);
        EXPECT_EQ(lastPaint.rcPaint.bottom, c.paint.bottom);
    }
    // What the top-level window and its children showed stays.
    EXPECT_EQ(ClientPixel(top, 150, 150), kRed);
    EXPECT_EQ(ClientPixel(top, 20, 20), kBlue);
    // x 220 lies in the strip top gained.
    EXPECT_EQ(ClientPixel(top, 220, 150), kRed);
}

TEST_F(Painting, DrawingThroughWindowDcsOutsideWmPaint)
{
    HWND top = log.Create(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, RECT{10, 10, 210, 160});
    HWND child = log.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 20, 20}, top);
    ProcessPendingMessages();
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    RECT all{0, 0, 200, 200};
    HBRUSH red = CreateSolidBrush(RefOf(kRed));
    // The client DC clips to the client area and, with WS_CLIPCHILDREN, leaves out the child, so
    // the 200x200 fill paints only top's visible client.
    FillRect(dc, &all, red);
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    EXPECT_EQ(ClientPixel(top, 100, 50), kRed);
    // Nobody paints the child, so (5,5) keeps the window colour.
    EXPECT_EQ(ClientPixel(top, 5, 5), Rgb(GetSysColor(COLOR_WINDOW))) << "the child is clipped out";
    RECT window;
    GetWindowRect(top, &window);
    // ReadScreenPixel gives the COLORREF form, so it compares with GetSysColor directly.
    EXPECT_EQ(ReadScreenPixel(window.left, window.top + 5), GetSysColor(COLOR_3DLIGHT))
        << "the frame stays outside the client DC";

    // A window DC starts at the window's top-left corner.
    dc = GetWindowDC(top);
    // (0,0) of the window DC is the outer corner, the screen point window.left, window.top.
    SetPixel(dc, 0, 0, RefOf(kBlue));
    ReleaseDC(top, dc);
    EXPECT_EQ(ReadScreenPixel(window.left, window.top), RefOf(kBlue));

    // DCX_INTERSECTRGN clips to a region in screen coordinates.
    POINT origin{0, 0};
    // Built in screen coordinates from the client origin, the region covers client 50..60 on both
    // axes.
    ClientToScreen(top, &origin);
    HRGN region = CreateRectRgn(origin.x + 50, origin.y + 50, origin.x + 60, origin.y + 60);
    dc = GetDCEx(top, region, DCX_INTERSECTRGN);
    HBRUSH green = CreateSolidBrush(RefOf(kGreen));
    FillRect(dc, &all, green);
    ReleaseDC(top, dc);
    EXPECT_EQ(ClientPixel(top, 55, 55), kGreen);
    EXPECT_EQ(ClientPixel(top, 45, 55), kRed);
    DeleteObject(region);

    // A hidden window's DC draws nothing.
    ShowWindow(child, SW_HIDE);
    ProcessPendingMessages();
    // Read before drawing through the hidden child's DC.
    const uint32_t before = ClientPixel(top, 5, 5);
    dc = GetDC(child);
    FillRect(dc, &all, green);
    ReleaseDC(child, dc);
    EXPECT_EQ(ClientPixel(top, 5, 5), before);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(Painting, SnapshotsAndPrintingShowWhatTheWindowShows)
{
    HWND top =
        log.Create(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, RECT{30, 40, 330, 240}, nullptr, 0, L"Snapshot");
    colors[log.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, top)] = kBlue;
    ProcessPendingMessages();
    HBITMAP snapshot = SnapshotWindow(top);
    ASSERT_NE(snapshot, nullptr);

    // The PNG file holds the same pixels.
    TempFolder temp;
    ASSERT_TRUE(SaveWindowPng(top, temp.Path(L"window.png")));
    EXPECT_TRUE(MatchesPng(snapshot, temp.Native() + "/window.png", RECT{0, 0, 300, 200}, "window_snapshot"));

    // WM_PRINT draws the frame, background, client area and children into any DC.
    Canvas canvas(300, 200);
    // WM_PRINT with these flags must give the snapshot's pixels in a DC of the same size.
    SendMessageW(top, WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc()),
                 PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    std::string printed = temp.Native() + "/printed.png";
    ASSERT_TRUE(WritePng(canvas.bitmap(), Utf8ToWide(printed)));
    EXPECT_TRUE(MatchesPng(snapshot, printed, RECT{0, 0, 300, 200}, "window_print"));

    // Without its frame.
    HBITMAP client = SnapshotWindow(top, false);
    BITMAP size;
    GetObjectW(client, sizeof(size), &size);
    RECT inner;
    GetClientRect(top, &inner);
    EXPECT_EQ(size.bmWidth, inner.right);
    EXPECT_EQ(size.bmHeight, inner.bottom);
    DeleteObject(client);
    DeleteObject(snapshot);
}

namespace {

// Selects the bitmap into a memory DC to read one pixel, then selects the previous object back
// before deleting the DC so the bitmap is not left selected; Rgb turns the COLORREF into
// 0x00RRGGBB.
uint32_t SnapshotPixel(HBITMAP snapshot, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, snapshot);
    const COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return Rgb(color);
}

}  // namespace

TEST_F(Painting, LockWindowUpdateHoldsBackOneWindowsDrawingAtATime)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 100, 100}, kRed);
    HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{20, 20, 60, 60}, kBlue, top);
    HWND other = Make(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100}, kGreen);
    ProcessPendingMessages();

    // Unlocking with nothing locked fails, and so does any second lock, of another window or of
    // the same one.
    EXPECT_FALSE(LockWindowUpdate(nullptr)) << "nothing is locked";
    ASSERT_TRUE(LockWindowUpdate(top));
    EXPECT_FALSE(LockWindowUpdate(other)) << "one lock at a time";
    EXPECT_FALSE(LockWindowUpdate(top));

    // The locked window and its children draw nothing; a window outside the
    // lock draws, and so does a DC asked for with DCX_LOCKWINDOWUPDATE.
    RECT all{0, 0, 100, 100};
    HBRUSH yellow = CreateSolidBrush(RefOf(kYellow));
    // Plain DCs of top and child draw nothing while top is locked; other's fill shows.
    for (HWND window : {top, child, other}) {
        HDC dc = GetDC(window);
        FillRect(dc, &all, yellow);
        ReleaseDC(window, dc);
    }
    EXPECT_EQ(ClientPixel(top, 10, 10), kRed);
    EXPECT_EQ(ClientPixel(child, 10, 10), kBlue);
    EXPECT_EQ(ClientPixel(other, 10, 10), kYellow);
    // DCX_LOCKWINDOWUPDATE lets this DC draw through the lock.
    HDC dc = GetDCEx(top, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    const RECT corner{0, 0, 10, 10};
    FillRect(dc, &corner, yellow);
    ReleaseDC(top, dc);
    EXPECT_EQ(ClientPixel(top, 5, 5), kYellow);

    // What the child would have painted is painted when the lock ends.
    colors[child] = kGreen;
    // Invalidated during the lock with a new colour; the screen keeps blue until the lock ends.
    InvalidateRect(child, nullptr, TRUE);
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(child, 10, 10), kBlue);
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    ProcessPendingMessages();
    EXPECT_EQ(ClientPixel(child, 10, 10), kGreen);
    // The lock is already gone.
    EXPECT_FALSE(LockWindowUpdate(nullptr));

    // A locked window that goes ends the lock.
    ASSERT_TRUE(LockWindowUpdate(other));
    // Destroying the locked window releases the lock, so top can be locked.
    DestroyWindow(other);
    EXPECT_TRUE(LockWindowUpdate(top));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    DeleteObject(yellow);
    DestroyWindow(top);
}

TEST_F(Painting, TheScreenDcDrawsOverTheComposedScreen)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, RECT{40, 40, 140, 140}, kRed);
    ProcessPendingMessages();
    const RECT bar{20, 80, 100, 90};  // half over the window, half over the desktop
    const uint32_t desktop = Rgb(GetSysColor(COLOR_DESKTOP));
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    struct Case {
        const char* name;
        DWORD rop;
        bool desktopWindow;  // GetDCEx of the desktop window, which is locked
    } cases[] = {{"DSTINVERT through GetDC(NULL)", DSTINVERT, false},
                 {"PATINVERT through the locked desktop's DC", PATINVERT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DSTINVERT flips the screen and PATINVERT XORs it with the white brush, so both give each
        // colour's complement, e.g. red 0xFF0000 becomes 0x00FFFF.
        auto invert = [&] {
            HDC dc = c.desktopWindow
                         ? GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE)
                         : GetDC(nullptr);
            ASSERT_NE(dc, nullptr);
            HGDIOBJ previous = SelectObject(dc, white);
            PatBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, c.rop);
            SelectObject(dc, previous);
            ReleaseDC(nullptr, dc);
        };
        // The desktop's DCX_LOCKWINDOWUPDATE DC is used with the desktop locked; the lock ends
        // after the case.
        if (c.desktopWindow)
            ASSERT_TRUE(LockWindowUpdate(GetDesktopWindow()));
        HBITMAP before = SnapshotScreen();
        invert();
        HBITMAP once = SnapshotScreen();
        // (60,85) is over the window at 40..140, (30,85) over the desktop, (60,95) below the bar's
        // 80..90.
        EXPECT_EQ(SnapshotPixel(once, 60, 85), kRed ^ 0xFFFFFF) << "over the window";
        EXPECT_EQ(SnapshotPixel(once, 30, 85), desktop ^ 0xFFFFFF) << "over the desktop";
        EXPECT_EQ(SnapshotPixel(once, 60, 95), kRed);
        EXPECT_EQ(Rgb(ReadScreenPixel(60, 85)), kRed ^ 0xFFFFFF);
        // Client (20,45) of top at (40,40) is screen (60,85), so ClientPixel shows the inversion
        // too.
        EXPECT_EQ(ClientPixel(top, 20, 45), kRed ^ 0xFFFFFF);
        invert();
        HBITMAP twice = SnapshotScreen();
        // Inverting twice restores the original, also at the bar's first pixel (20,80) and last
        // (99,89): a width of 80 from 20 ends at 99.
        for (POINT p : {POINT{60, 85}, POINT{30, 85}, POINT{99, 89}, POINT{20, 80}})
            EXPECT_EQ(SnapshotPixel(twice, p.x, p.y), SnapshotPixel(before, p.x, p.y)) << p.x << "," << p.y;
        if (c.desktopWindow)
            EXPECT_TRUE(LockWindowUpdate(nullptr));
        DeleteObject(before);
        DeleteObject(once);
        DeleteObject(twice);
    }

    // The drawing stays until the window below paints there again.
    HDC dc = GetDC(nullptr);
    // Pumping messages alone does not repaint over this drawing.
    PatBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, DSTINVERT);
    ReleaseDC(nullptr, dc);
    ProcessPendingMessages();
    EXPECT_EQ(Rgb(ReadScreenPixel(60, 85)), kRed ^ 0xFFFFFF);
    // Repainting top restores its part of the bar; the desktop part stays inverted.
    InvalidateRect(top, nullptr, TRUE);
    ProcessPendingMessages();
    EXPECT_EQ(Rgb(ReadScreenPixel(60, 85)), kRed);
    EXPECT_EQ(Rgb(ReadScreenPixel(30, 85)), desktop ^ 0xFFFFFF) << "the desktop does not paint";
    DestroyWindow(top);
    EXPECT_EQ(Rgb(ReadScreenPixel(30, 85)), desktop) << "a changed top-level window shows the screen again";
    DeleteObject(white);
}
