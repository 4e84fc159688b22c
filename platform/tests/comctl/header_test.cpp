/*
 * Tests header controls for their items' widths, order, text and hit areas, and for the
 * notifications they send while dividers are dragged, items clicked and the control painted. The
 * Headers fixture builds a four-item header and wraps HDM_INSERTITEMW and HDM_GETITEMW.
 * NotifyRecorder, built on the fixture's log, records the parent's WM_NOTIFY codes and can answer
 * them, which lets a test refuse a drag. The painting test answers WM_DRAWITEM and NM_CUSTOMDRAW
 * through log.answer, then compares the screen with the output of WM_PRINTCLIENT.
 */
#include <string>

#include "notify_recorder.h"
#include "testing/canvas.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// A header at (10, 10) of the parent, 300 × 20, with items 100, 80, 60 and
// 0 pixels wide: their right edges at 100, 180, 240 and 240.
class Headers : public ControlTest {
protected:
    // HDS_BUTTONS by default makes the items clickable; the four items are appended as indexes 0
    // to 3.
    HWND MakeHeader(DWORD style = HDS_BUTTONS)
    {
        HWND header = Make(WC_HEADERW, L"", style, RECT{10, 10, 310, 30});
        const wchar_t* titles[] = {L"Model", L"Port", L"Location", L"Hidden"};
        const int widths[] = {100, 80, 60, 0};
        for (int i = 0; i < 4; ++i)
            Insert(header, i, titles[i], widths[i]);
        return header;
    }

    // Returns the new item's index, or -1 when the insert is refused, as the -1 index in the
    // ordering test shows.
    static int Insert(HWND header, int at, const wchar_t* text, int width)
    {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = const_cast<LPWSTR>(text);
        item.cxy = width;
        return static_cast<int>(
            SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)));
    }

    static int Width(HWND header, int i)
    {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }

    // The buffer is filled with '#' first so truncation shows. size becomes cchTextMax, and a zero
    // return from HDM_GETITEMW gives "(failed)".
    static std::wstring Title(HWND header, int i, int size = 256)
    {
        wchar_t buffer[256];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = size;
        if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            return L"(failed)";
        return buffer;
    }
};

}  // namespace

TEST_F(Headers, ADividerDragChangesTheWidthUnlessBeginTrackRefusesIt)
{
    struct Case {
        const char* name;
        LRESULT beginAnswer;
        int widthAfter;
        std::vector<UINT> codes;
    } cases[] = {
        {"allowed", FALSE, 130, {HDN_BEGINTRACKW, HDN_TRACKW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW, HDN_ENDTRACKW}},
        {"refused", TRUE, 100, {HDN_BEGINTRACKW}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND header = MakeHeader();
        NotifyRecorder parentSide(log);
        // TRUE from HDN_BEGINTRACKW refuses the drag; FALSE lets it go on.
        parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
            if (nm->code == HDN_BEGINTRACKW)
                return c.beginAnswer;
            return std::nullopt;
        };
        // The press at x 101 is on item 0's divider at 100, and moving 30 to the right makes its
        // width 130 when the drag is allowed.
        Drag(header, POINT{101, 10}, POINT{131, 12});
        EXPECT_EQ(Width(header, 0), c.widthAfter);
        EXPECT_EQ(Width(header, 1), 80);
        // HDN_ITEMCLICKW is among the listed codes, so the check also shows that a divider drag
        // clicks nothing.
        EXPECT_EQ(parentSide.Codes({HDN_BEGINTRACKW, HDN_TRACKW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW, HDN_ENDTRACKW,
                                    HDN_ITEMCLICKW}),
                  c.codes);
        for (const Notified& n : parentSide.Of({HDN_BEGINTRACKW, HDN_TRACKW, HDN_ENDTRACKW})) {
            EXPECT_EQ(n.item, 0);
            // Begin reports the width before the drag, 100, while track and end report 130. The
            // refused case has only the begin notification.
            EXPECT_EQ(n.width, n.code == HDN_BEGINTRACKW ? 100 : 130);
        }
        // Capture must be released whether the drag ended normally or was refused.
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(header);
    }
}

TEST_F(Headers, AClickOnAnItemReportsItWithButtonsOnly)
{
    struct Case {
        const char* name;
        DWORD style;
        POINT press;
        POINT release;
        std::vector<int> clicked;
    } cases[] = {
        {"a click on item 1", HDS_BUTTONS, {140, 10}, {141, 11}, {1}},
        {"released over another item", HDS_BUTTONS, {140, 10}, {200, 10}, {}},
        {"no buttons", 0, {140, 10}, {140, 10}, {}},
        {"a press on a divider drags", HDS_BUTTONS, {180, 10}, {180, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND header = MakeHeader(c.style);
        NotifyRecorder parentSide(log);
        // x 140 lies in item 1 (100 to 180). A release at 200 lands in item 2, and x 180 is item
        // 1's divider, so only the first case clicks.
        Drag(header, c.press, c.release);
        std::vector<int> clicked;
        for (const Notified& n : parentSide.Of({HDN_ITEMCLICKW}))
            clicked.push_back(n.item);
        EXPECT_EQ(clicked, c.clicked);
        DestroyWindow(header);
    }
}

TEST_F(Headers, HitTestsNameTheItemAndThePart)
{
    HWND header = MakeHeader();
    // Points are in header client coordinates. The divider zone reaches from 96 to 103 around the
    // edge at 100, and 104 already belongs to item 1. x 241, just past the zero-width item 3, is
    // HHT_ONDIVOPEN. y 20 and x 300 lie just outside the 300 by 20 header.
    struct Case {
        POINT point;
        UINT flags;
        int item;
    } cases[] = {
        {{50, 5}, HHT_ONHEADER, 0},   {{96, 5}, HHT_ONDIVIDER, 0},   {{103, 5}, HHT_ONDIVIDER, 0},
        {{104, 5}, HHT_ONHEADER, 1},  {{177, 19}, HHT_ONDIVIDER, 1}, {{238, 5}, HHT_ONDIVIDER, 2},
        {{241, 5}, HHT_ONDIVOPEN, 3}, {{250, 5}, HHT_NOWHERE, -1},   {{-5, 5}, HHT_TOLEFT, -1},
        {{50, 20}, HHT_BELOW, -1},    {{50, -1}, HHT_ABOVE, -1},     {{300, 5}, HHT_TORIGHT, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // iItem starts at 99, so a -1 result shows that the control wrote it.
        HDHITTESTINFO info{c.point, 0, 99};
        EXPECT_EQ(SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item);
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.iItem, c.item);
    }
}

TEST_F(Headers, TheCursorOverADividerIsTheSizingOne)
{
    HWND header = MakeHeader();
    // 100 is item 0's right edge, inside the divider zone; 50 lies within item 0.
    POINT divider{100, 10};
    POINT item{50, 10};
    ClientToScreen(header, &divider);
    ClientToScreen(header, &item);
    InjectMouseMove(divider.x, divider.y);
    ProcessPendingMessages();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
    InjectMouseMove(item.x, item.y);
    ProcessPendingMessages();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(Headers, ItemsAreInsertedOrderedAndReadBackWithinTheirBuffers)
{
    HWND header = Make(WC_HEADERW, L"", HDS_BUTTONS, RECT{10, 10, 310, 30});
    EXPECT_EQ(Insert(header, 0, L"A", 10), 0);
    EXPECT_EQ(Insert(header, 5, L"B", 20), 1);  // beyond the end: appended
    // Inserting C at 0 after A and B gives the order C, A, B with widths 30, 10, 20, so A's
    // rectangle spans 30 to 40.
    EXPECT_EQ(Insert(header, 0, L"C", 30), 0);
    // A negative index is refused with -1 and adds nothing, leaving 3 items.
    EXPECT_EQ(Insert(header, -1, L"D", 30), -1);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Title(header, 0), L"C");
    EXPECT_EQ(Title(header, 1), L"A");
    EXPECT_EQ(Title(header, 2), L"B");
    RECT r{};
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 40);

    // B shown first.
    HDITEMW order{};
    order.mask = HDI_ORDER;
    order.iOrder = 0;
    // Giving B (index 2) order 0 shows B, C, A: position 0 maps to index 2 and position 1 to index
    // 0, and C now starts after B's 20 pixels.
    ASSERT_TRUE(SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&order)));
    EXPECT_EQ(SendMessageW(header, HDM_ORDERTOINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessageW(header, HDM_ORDERTOINDEX, 1, 0), 0);
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.left, 20);

    // Getters truncate and terminate; indexes out of range fail.
    HDITEMW text{};
    text.mask = HDI_TEXT;
    text.pszText = const_cast<LPWSTR>(L"Firmware version");
    ASSERT_TRUE(SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&text)));
    // A cchTextMax of 5 holds four characters and a terminator; 1 holds only the terminator.
    EXPECT_EQ(Title(header, 1, 5), L"Firm");
    EXPECT_EQ(Title(header, 1, 1), L"");
    char narrow[6];
    std::fill(std::begin(narrow), std::end(narrow), '#');
    HDITEMA itemA{};
    itemA.mask = HDI_TEXT;
    itemA.pszText = narrow;
    itemA.cchTextMax = 5;
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&itemA)));
    EXPECT_STREQ(narrow, "Firm");
    // The ANSI getter writes "Firm" and its terminator into the first 5 bytes and leaves the sixth
    // untouched.
    EXPECT_EQ(narrow[5], '#');
    // Index 3 is past the last of the three items.
    EXPECT_EQ(Title(header, 3), L"(failed)");
    EXPECT_FALSE(SendMessageW(header, HDM_SETITEMW, 7, reinterpret_cast<LPARAM>(&text)));
    EXPECT_FALSE(SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(SendMessageW(header, HDM_ORDERTOINDEX, 9, 0), -1);
}

TEST_F(Headers, LayoutGivesTheHeightOfTheFontUnlessHidden)
{
    for (DWORD style : {0u, static_cast<unsigned>(HDS_HIDDEN)}) {
        HWND header = Make(WC_HEADERW, L"", style, RECT{0, 0, 10, 10});
        RECT area{5, 7, 305, 200};
        WINDOWPOS pos{};
        HDLAYOUT layout{&area, &pos};
        ASSERT_TRUE(SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
        const int height = style ? 0 : 15 + 4;  // the test font's 15-pixel line and the edges
        EXPECT_EQ(pos.x, 5);
        EXPECT_EQ(pos.y, 7);
        EXPECT_EQ(pos.cx, 300);
        EXPECT_EQ(pos.cy, height);
        // The layout takes the header's height off the top of the given area, so area.top moves
        // down by it, or by 0 when the header is hidden.
        EXPECT_EQ(area.top, 7 + height);
        DestroyWindow(header);
    }
}

TEST_F(Headers, PaintingAsksTheParentAndPaintsTheSameIntoAGivenDc)
{
    HWND header = MakeHeader();
    HDITEMW owner{};
    owner.mask = HDI_FORMAT | HDI_LPARAM;
    owner.fmt = HDF_OWNERDRAW;
    owner.lParam = 42;
    SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&owner));
    HDITEMW sorted{};
    sorted.mask = HDI_FORMAT;
    sorted.fmt = HDF_STRING | HDF_SORTUP;
    SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&sorted));
    // Finishes the first paint before the handlers are installed, so only the repaint below is
    // recorded.
    UpdateWindow(parent);
    struct Drawn {
        UINT type;
        UINT item;
        ULONG_PTR data;
    };
    std::vector<Drawn> drawn;
    std::vector<std::pair<DWORD, int>> stages;
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_DRAWITEM) {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawn.push_back({item->CtlType, item->itemID, item->itemData});
            return TRUE;
        }
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
            auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
            stages.push_back(
                {draw->dwDrawStage, draw->dwDrawStage & CDDS_ITEM ? static_cast<int>(draw->dwItemSpec) : -1});
            // CDRF_NOTIFYITEMDRAW at the pre-paint stage asks for one item stage per item. Item 0
            // then gets CDRF_SKIPDEFAULT, and the others get default drawing.
            if (draw->dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            return draw->dwItemSpec == 0 ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
        }
        return std::nullopt;
    };
    InvalidateRect(header, nullptr, TRUE);
    UpdateWindow(header);
    // Only item 1 is owner-drawn, and its lParam of 42 arrives as itemData.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, static_cast<UINT>(ODT_HEADER));
    EXPECT_EQ(drawn[0].item, 1u);
    EXPECT_EQ(drawn[0].data, 42u);
    const std::vector<std::pair<DWORD, int>> expected = {{CDDS_PREPAINT, -1},
                                                         {CDDS_ITEMPREPAINT, 0},
                                                         {CDDS_ITEMPREPAINT, 1},
                                                         {CDDS_ITEMPREPAINT, 2},
                                                         {CDDS_ITEMPREPAINT, 3}};
    EXPECT_EQ(stages, expected);
    // Item 0 was left to the parent: only the header's face shows there.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in the low byte; swapping the red and blue bytes lets the face colour
    // be compared with ClientPixel.
    const uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    int other = 0;
    // x 0 to 99 covers item 0, which is 100 pixels wide.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x)
            other += ClientPixel(header, x, y) != faceRgb;
    }
    EXPECT_EQ(other, 0);

    // With no answers the header paints normally. The canvas pixels are masked to 24 bits before
    // being compared with the screen.
    log.answer = nullptr;
    InvalidateRect(header, nullptr, TRUE);
    UpdateWindow(header);
    Canvas canvas(300, 20, 0xFFFFFF);
    SendMessageW(header, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    int differing = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 300; ++x)
            differing += (canvas.at(x, y) & 0xFFFFFF) != ClientPixel(header, x, y);
    }
    EXPECT_EQ(differing, 0);
}
