/*
 * Tests of COwnerListCtrl that paint a real list and read back its client or screen pixels, or
 * drive it with injected mouse and key input. The fixture creates a 400 x 260 popup parent that
 * counts NM_CLICK from control id 100, and Make builds the three-column report list inside it with
 * that id. SetUp must run before Make because it installs the virtual clock and creates the
 * parent. Paint repaints at once, so pixel checks can follow it directly. A tool-tip subclass
 * records which text format each notification used and what text it carried.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/htmlview/OwnerListCtrl.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/sysmetrics.h"
#include "win/tooltip.h"

namespace {

// Records the NM_CLICK notifications it gets from the list.
class CListParent : public CWnd {
public:
    // Raised once per NM_CLICK from control 100; the check-box test expects two, from the two left
    // clicks on an enabled row.
    int clicks = 0;

protected:
    afx_msg void OnListClick(NMHDR*, LRESULT* result)
    {
        ++clicks;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

// Only notifications from id 100 are routed here, the id Make passes to Create.
BEGIN_MESSAGE_MAP(CListParent, CWnd)
ON_NOTIFY(NM_CLICK, 100, &CListParent::OnListClick)
END_MESSAGE_MAP()

// Keeps what its tool-tip handler handed on; answers the notification
// format the test asks for.
class CTipList : public COwnerListCtrl {
public:
    // Picks the answer to WM_NOTIFYFORMAT, and with it whether the tip asks with TTN_NEEDTEXTA or
    // TTN_NEEDTEXTW.
    bool ansi = false;
    std::vector<UINT> codes;
    std::wstring wide;
    std::string narrow;

    // Runs the base handler first so szText already holds the text it wrote, then copies that
    // buffer as narrow or wide by the header's code.
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result) override
    {
        const BOOL handled = COwnerListCtrl::OnToolTipText(id, header, result);
        codes.push_back(header->code);
        if (header->code == TTN_NEEDTEXTA)
            narrow = reinterpret_cast<NMTTDISPINFOA*>(header)->szText;
        else
            wide = reinterpret_cast<NMTTDISPINFOW*>(header)->szText;
        return handled;
    }

protected:
    afx_msg LRESULT OnNotifyFormat(WPARAM, LPARAM) { return ansi ? NFR_ANSI : NFR_UNICODE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipList, COwnerListCtrl)
ON_MESSAGE(WM_NOTIFYFORMAT, &CTipList::OnNotifyFormat)
END_MESSAGE_MAP()

// A list at (10, 10) of its parent, 360 x 200, with columns "Name" (100),
// "Progress" (150) and "Done" (60), and the rows asked for.
class OwnerList : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        clock.Install();
        // The list's rectangle (10, 10, 370, 210) lies inside this 400 x 260 client area.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 260), nullptr, 0));
    }

    void Make(COwnerListCtrl& list, int rows, DWORD style = 0)
    {
        // Id 100 ties the list to CListParent's NM_CLICK entry.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, CRect(10, 10, 370, 210), &parent, 100));
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, L"Progress", LVCFMT_LEFT, 150);
        list.InsertColumn(2, L"Done", LVCFMT_LEFT, 60);
        // Each row's index must equal its insertion position; rows read "printer 0", "printer 1"
        // and so on.
        for (int row = 0; row < rows; ++row)
            ASSERT_EQ(list.InsertItem(row, (L"printer " + std::to_wstring(row)).c_str()), row);
    }

    static void Paint(CWnd& window)
    {
        // Invalidating and then updating sends WM_PAINT at once, so pixels can be read straight
        // after the call.
        window.Invalidate();
        window.UpdateWindow();
    }

    // The pixels of a rectangle of the list that have the colour.
    static int Count(HWND window, const RECT& rect, COLORREF color)
    {
        int n = 0;
        // Scans left and top inclusive, right and bottom exclusive, like RECT.
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                n += ClientPixel(window, x, y) == Rgb(color);
        return n;
    }

    // Peeks without removing so PumpMessage takes and dispatches each message itself; stops once
    // the queue is empty.
    void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            thread.PumpMessage();
    }

    static void ClickAt(HWND window, POINT point, tessel::platform::MouseButton button)
    {
        // Injected clicks take screen coordinates, so the client point is converted first.
        ClientToScreen(window, &point);
        tessel::platform::InjectClick(point.x, point.y, button);
        tessel::platform::ProcessPendingMessages();
    }

    tessel::platform::VirtualClock clock;
    CListParent parent;
    CWinThread thread;
};

// The bar colour every progress call in these tests passes as 80, 186, 243.
const COLORREF kBar = RGB(80, 186, 243);

}  // namespace

TEST_F(OwnerList, ProgressBarsEndWhereTheirPositionSays)
{
    COwnerListCtrl list;
    Make(list, 5);
    // -1 is drawn as 0 and 150 as 100, as the clamp at the check below expects.
    const int positions[] = {0, 45, 100, -1, 150};
    for (int row = 0; row < 5; ++row) {
        ASSERT_TRUE(list.SetCellProgress(row, 1, 0, L"", 80, 186, 243));
        ASSERT_TRUE(list.SetCellProgressPos(row, 1, positions[row], 80, 186, 243));
    }
    Paint(list);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(positions[row]);
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, 1, cell));
        // The grey field is the cell less its left column and bottom row;
        // the bar's area is the field less one pixel left, top and bottom.
        const int y = cell.top + 2;
        const int left = cell.left + 2, width = cell.right - left;
        EXPECT_EQ(ClientPixel(list, cell.left + 1, y), Rgb(RGB(200, 200, 200)));
        EXPECT_EQ(ClientPixel(list, cell.left + 1, cell.top), Rgb(RGB(200, 200, 200)));
        EXPECT_NE(ClientPixel(list, cell.left + 1, cell.bottom - 1), Rgb(RGB(200, 200, 200))) << "the bottom row";
        const int shown = positions[row] < 0 ? 0 : std::min(positions[row], 100);
        // Say the cell spans x 100 to 250: left is 102 and width 148, so 45 gives 101 + 148 * 45 /
        // 100 = 101 + 66 = 167, that is 65 bar pixels. Position 0 gives barEnd 101, the field's
        // first grey column. Position 100 gives cell.right - 1, the field's last column.
        const int barEnd = left - 1 + width * shown / 100;  // the first pixel after the bar
        // Counts only the one scan line at top + 2, across the whole cell.
        const int bar = Count(list, RECT{cell.left, y, cell.right, y + 1}, kBar);
        EXPECT_EQ(bar, std::max(barEnd - left, 0));
        if (bar > 0) {
            EXPECT_EQ(ClientPixel(list, left, y), Rgb(kBar));
            EXPECT_EQ(ClientPixel(list, barEnd - 1, y), Rgb(kBar));
        }
        EXPECT_EQ(ClientPixel(list, barEnd, y), Rgb(RGB(200, 200, 200))) << "never past the cell";
        // cell.right is the first pixel of column 2, which must keep the window colour.
        EXPECT_EQ(ClientPixel(list, cell.right, y), Rgb(GetSysColor(COLOR_WINDOW))) << "the next cell is untouched";
    }
    CRect header;
    list.GetHeaderCtrl()->GetItemRect(0, &header);
    // x 110 to 260 covers column 1's span for every row under the header.
    EXPECT_EQ(Count(list, RECT{110, header.bottom, 260, 200}, RGB(0, 0, 0)), 0) << "no caption without the flag";
}

TEST_F(OwnerList, CaptionsReplaceOnlyThePositionAndThePercentSign)
{
    // ProgressCaption turns an empty caption into the position plus "%", unclamped (150 gives
    // "150%"). Otherwise it replaces "%d" with the position and "%%" with "%", and keeps any other
    // "%" sequence, including a lone trailing one, as written.
    struct Case {
        const wchar_t* caption;
        int position;
        const wchar_t* shown;
    } cases[] = {
        {L"", 45, L"45%"},
        {L"", 150, L"150%"},
        {L"Complete", 100, L"Complete"},
        {L"%d%%", 45, L"45%"},
        {L"50%s done %n%d", 45, L"50%s done %n45"},
        {L"%", 7, L"%"},
        {L"%x%d%", 7, L"%x7%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COwnerListCtrl::ProgressCaption(c.caption, c.position), CString(c.shown)) << c.caption;

    // The caption is drawn in black over the bar and the field, only with a
    // non-zero show flag.
    COwnerListCtrl list;
    Make(list, 4);
    // Any non-zero show flag draws the caption (7 as well as 1), and a null caption draws like an
    // empty one.
    const struct {
        int show;
        const wchar_t* caption;
        bool black;
    } rows[] = {{0, L"", false}, {1, L"", true}, {7, L"50%s done %n%d", true}, {1, nullptr, true}};
    for (int row = 0; row < 4; ++row) {
        ASSERT_TRUE(list.SetCellProgress(row, 1, rows[row].show, rows[row].caption, 80, 186, 243));
        ASSERT_TRUE(list.SetCellProgressPos(row, 1, 45, 80, 186, 243));
    }
    Paint(list);
    for (int row = 0; row < 4; ++row) {
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, 1, cell));
        EXPECT_EQ(Count(list, cell, RGB(0, 0, 0)) > 0, rows[row].black) << "row " << row;
        EXPECT_EQ(list.GetCell(row, 1)->progressShowText, rows[row].show != 0);
    }
    // Bad indexes.
    EXPECT_FALSE(list.SetCellProgress(4, 1, 1, L"", 1, 2, 3));
    // Row 4 is one past the last of four rows.
    EXPECT_FALSE(list.SetCellProgress(-1, 1, 1, L"", 1, 2, 3));
    // Column 3 is past the three columns.
    EXPECT_FALSE(list.SetCellProgress(0, 3, 1, L"", 1, 2, 3));
    EXPECT_FALSE(list.SetCellProgressPos(0, -1, 5, 1, 2, 3));

    // After DeleteProgress the cell keeps the last bar colour as background.
    ASSERT_TRUE(list.SetCellProgressPos(0, 1, 100, 34, 177, 76));
    // DeleteProgress keeps the last bar colour (34, 177, 76) as the cell's background.
    ASSERT_TRUE(list.DeleteProgress(0, 1));
    COLORREF text = 0, bk = 0;
    ASSERT_TRUE(list.GetItemColors(0, 1, text, bk));
    EXPECT_EQ(bk, RGB(34, 177, 76));
    CRect cell;
    list.GetSubItemRect(0, 1, cell);
    EXPECT_EQ(ClientPixel(list, cell.right - 3, cell.top + 3), Rgb(RGB(34, 177, 76)));
}

// A caption starts inside the bar's area, two pixels in from its leading
// edge, in both directions: "45%" shows all three of its glyphs (the test
// font draws each as a box 5 pixels wide), none cut by the clip at the
// bar's start; in a mirrored list the leading edge is the cell's right one.
TEST_F(OwnerList, ProgressCaptionsStartInsideTheBar)
{
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "right to left" : "left to right");
        COwnerListCtrl list;
        Make(list, 1);
        if (mirrored)
            list.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        ASSERT_TRUE(list.SetCellProgress(0, 1, 1, L"", 80, 186, 243));
        ASSERT_TRUE(list.SetCellProgressPos(0, 1, 45, 80, 186, 243));
        Paint(list);
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(0, 1, cell));
        // The cell on the screen: a mirrored list counts x from its right.
        POINT corners[2] = {{cell.left, cell.top}, {cell.right - 1, cell.bottom - 1}};
        for (POINT& corner : corners)
            ClientToScreen(list.m_hWnd, &corner);
        const int left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x) + 1;
        std::vector<int> inked, bar;
        const int middle = (corners[0].y + corners[1].y) / 2;
        for (int x = left; x < right; ++x) {
            // Compares only the low 24 bits, so the top byte of the screen value cannot break the
            // match.
            if ((tessel::platform::ReadScreenPixel(x, middle) & 0xFFFFFF) == (kBar & 0xFFFFFF))
                bar.push_back(x);
            for (int y = corners[0].y; y <= corners[1].y; ++y)
                if ((tessel::platform::ReadScreenPixel(x, y) & 0xFFFFFF) == 0) {
                    inked.push_back(x);
                    break;
                }
        }
        ASSERT_FALSE(inked.empty());
        ASSERT_FALSE(bar.empty());
        // Three glyphs of 5 pixels each give 15 inked columns.
        EXPECT_EQ(inked.size(), 15u) << "three whole glyphs";
        // At least the padding between the bar's leading edge and the
        // caption's ink (mirrored, a glyph's blank column lies on that side).
        if (mirrored)
            EXPECT_EQ(bar.back() - inked.back(), 3);
        else
            EXPECT_EQ(inked.front() - bar.front(), 2);
    }
}

TEST_F(OwnerList, CheckBoxesTicksAndDisabledRows)
{
    COwnerListCtrl list;
    Make(list, 4);
    for (int row = 0; row < 4; ++row)
        ASSERT_TRUE(list.SetCheckbox(row, 2, 1));
    // Row 1 is disabled and row 3 is unchecked, so rows 0 and 1 show a tick: green when enabled,
    // grey when disabled.
    ASSERT_TRUE(list.SetRowEnabled(1, FALSE));
    ASSERT_TRUE(list.SetCheckbox(3, 2, 0));
    Paint(list);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        CRect cell;
        ASSERT_TRUE(list.GetSubItemRect(row, 2, cell));
        const int side = cell.Height() - 1;
        // The box is square with side height - 1. For a 60-wide cell 17 high, side is 16 and left
        // is cell.left + 30 - 8 - 1 = cell.left + 21.
        const int left = cell.left + cell.Width() / 2 - side / 2 - 1;  // no text: centred
        EXPECT_EQ(ClientPixel(list, left, cell.top + 2), Rgb(RGB(51, 102, 153))) << "the frame";
        EXPECT_EQ(ClientPixel(list, left + 1, cell.top + 1), Rgb(GetSysColor(COLOR_WINDOW)));
        const COLORREF tick = row == 0 ? RGB(51, 153, 51) : GetSysColor(COLOR_GRAYTEXT);
        // Seven strokes of three from (left + 9, top + 3): four down-left, three up-left.
        const POINT tops[] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 5}, {4, 4}, {3, 3}};
        for (const POINT& p : tops) {
            for (int dy = 0; dy < 3; ++dy)
                EXPECT_EQ(ClientPixel(list, left + p.x, cell.top + p.y + dy), Rgb(tick)) << p.x << "," << p.y + dy;
        }
        // 7 strokes of 3 make 21 pixels; an exact count means no other tick-coloured pixel lies in
        // the box.
        EXPECT_EQ(Count(list, RECT{left, cell.top, left + side, cell.top + side}, tick), 21);
    }
    // The disabled row's text is grey.
    CRect name;
    list.GetSubItemRect(1, 0, name);
    EXPECT_GT(Count(list, name, GetSysColor(COLOR_GRAYTEXT)), 0);
    EXPECT_EQ(Count(list, name, GetSysColor(COLOR_WINDOWTEXT)), 0);

    // Clicks flip an enabled row's box and mark it; a disabled row ignores
    // left and right clicks.
    CRect box;
    list.GetSubItemRect(3, 2, box);
    ClickAt(list, box.CenterPoint(), tessel::platform::MouseButton::Left);
    EXPECT_EQ(list.GetCheckbox(3, 2), 1);
    EXPECT_TRUE(list.GetModified(3, 2));
    // Rows 0, 1 and 2 were checked and row 3 is now checked too, so 4, disabled row 1 included.
    EXPECT_EQ(list.CountCheckedItems(2), 4);
    list.GetSubItemRect(1, 2, box);
    ClickAt(list, box.CenterPoint(), tessel::platform::MouseButton::Left);
    EXPECT_EQ(list.GetCheckbox(1, 2), 1);
    // Row 1 keeps its earlier 1 and is not marked modified.
    EXPECT_FALSE(list.GetModified(1, 2));
    list.GetSubItemRect(3, 0, box);
    ClickAt(list, box.CenterPoint(), tessel::platform::MouseButton::Left);
    EXPECT_EQ(list.GetCurSel(), 3);
    list.GetSubItemRect(1, 0, box);
    ClickAt(list, box.CenterPoint(), tessel::platform::MouseButton::Left);
    EXPECT_EQ(list.GetCurSel(), 3) << "the disabled row is not selected";
    ClickAt(list, box.CenterPoint(), tessel::platform::MouseButton::Right);
    EXPECT_EQ(list.GetCurSel(), 3) << "nor the right button";
    // The two left clicks on row 3, on its box and its name, give 2; row 1's clicks add none.
    EXPECT_EQ(parent.clicks, 2) << "NM_CLICK of the enabled rows' clicks reaches the parent too";
}

// A disabled row may still be the starting selection, as in the case that starts on disabled row
// 3.
TEST_F(OwnerList, TheArrowKeysPassOverDisabledRows)
{
    struct Case {
        const char* name;
        std::vector<int> disabled;
        int from;
        BYTE key;
        int to;
    } cases[] = {
        {"down over one", {1}, 0, VK_DOWN, 2},
        {"up over one", {1}, 2, VK_UP, 0},
        {"down over two", {1, 2}, 0, VK_DOWN, 3},
        {"down at the bottom turns round", {3}, 2, VK_DOWN, 2},
        {"up to the only enabled row above", {1, 2, 3}, 3, VK_UP, 0},
        {"up with none above: the selection stays", {0, 1}, 2, VK_UP, 2},
        {"page down onto a disabled last row", {3}, 0, VK_NEXT, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COwnerListCtrl list;
        Make(list, 4);
        for (int row : c.disabled)
            list.SetRowEnabled(row, FALSE);
        // Focus lets the injected key reach the list.
        list.SetFocus();
        list.SetCurSel(c.from);
        tessel::platform::InjectKeyPress(c.key);
        tessel::platform::ProcessPendingMessages();
        EXPECT_EQ(list.GetCurSel(), c.to);
        // Movement never leaves a second row selected.
        EXPECT_EQ(list.GetSelectedCount(), 1u);
        // The window is destroyed inside the loop, so each case starts on a fresh list with id
        // 100.
        list.DestroyWindow();
    }
}

TEST_F(OwnerList, EmptyListsHiddenColumnsAndLateColumns)
{
    COwnerListCtrl list;
    Make(list, 0);
    Paint(list);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    CRect header;
    list.GetHeaderCtrl()->GetItemRect(0, &header);
    // The empty-list message is expected from 10 pixels below the header; nothing is drawn between
    // the header and there.
    const int below = header.Height() + 10;
    EXPECT_GT(Count(list, RECT{0, below, 360, below + 30}, text), 0) << "the message";
    EXPECT_EQ(Count(list, RECT{0, header.Height(), 360, below}, text), 0);

    // Column 0 is as wide as column 0 when column 1 has no width.
    ASSERT_EQ(list.InsertItem(0, L"one"), 0);
    // Column 0's rectangle stays 100 wide whether column 1 is 0 or 150 wide.
    list.SetColumnWidth(1, 0);
    CRect first;
    ASSERT_TRUE(list.GetSubItemRect(0, 0, first));
    EXPECT_EQ(first.Width(), 100);
    list.SetColumnWidth(1, 150);
    ASSERT_TRUE(list.GetSubItemRect(0, 0, first));
    EXPECT_EQ(first.Width(), 100);

    // A column inserted after the row: the row has no record for it.
    list.InsertColumn(3, L"Late", LVCFMT_LEFT, 40);
    EXPECT_EQ(list.GetColumns(), 4);
    EXPECT_FALSE(list.SetItemText(0, 3, L"x", RGB(1, 2, 3), RGB(4, 5, 6)));
    EXPECT_FALSE(list.SetCheckbox(0, 3, 1));
    EXPECT_EQ(list.GetCheckbox(0, 3), -1);
    EXPECT_FALSE(list.SetCellProgress(0, 3, 1, L"", 1, 2, 3));
    EXPECT_FALSE(list.SetBold(0, 3, TRUE));
    EXPECT_FALSE(list.SetCellToolTip(0, 3, L"tip"));
    EXPECT_EQ(list.GetCellToolTip(0, 3), CString());
    EXPECT_EQ(list.CountCheckedItems(3), 0);
    // The plain two-argument SetItemText goes to the list's own text, not the missing record.
    EXPECT_TRUE(list.SetItemText(0, 3, L"late text")) << "the list's own text still takes it";
    Paint(list);
    EXPECT_EQ(list.DeleteItem(0), TRUE);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(OwnerList, RowsKeepTheirRecordsAndData)
{
    COwnerListCtrl list;
    Make(list, 3);
    // A negative position is refused with -1.
    EXPECT_EQ(list.InsertItem(-1, L"x"), -1);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = 1;
    item.pszText = const_cast<LPWSTR>(L"inserted");
    item.iImage = 2;
    item.lParam = 77;
    // The record keeps lParam and iImage. Rows are now printer 0, inserted, printer 1 and printer
    // 2, so the next insert at 4 appends.
    ASSERT_EQ(list.InsertItem(&item), 1);
    EXPECT_EQ(list.GetItemData(1), 77u);
    EXPECT_EQ(list.GetCell(1, 0)->image, 2);
    EXPECT_EQ(list.FindRowByItemData(77), 1);
    EXPECT_EQ(list.FindRowByItemData(78), -1);
    ASSERT_EQ(list.InsertItem(4, L"coloured", RGB(1, 2, 3), RGB(4, 5, 6)), 4);
    COLORREF text = 0, bk = 0;
    EXPECT_TRUE(list.GetItemColors(4, 0, text, bk));
    EXPECT_EQ(text, RGB(1, 2, 3));
    EXPECT_EQ(bk, RGB(4, 5, 6));
    // On failure the output colours are left untouched, so text is still 0 from before.
    EXPECT_FALSE(list.GetItemColors(5, 0, text, bk));
    EXPECT_EQ(text, 0u);

    // SetItem stores the image of its sub-item.
    LVITEMW image{};
    image.mask = LVIF_IMAGE;
    image.iItem = 0;
    image.iSubItem = 2;
    image.iImage = 1;
    EXPECT_EQ(list.SetItem(&image), 1);
    EXPECT_EQ(list.GetCell(0, 2)->image, 1);
    image.iItem = -1;
    // A negative row makes SetItem return -1, against 1 on success.
    EXPECT_EQ(list.SetItem(&image), -1);

    // Choices: sorted without case when asked, a bad initial choice is 0.
    std::vector<CString> choices{L"beta", L"Alpha", L"gamma"};
    // With sorting on, the caller's vector is sorted in place without case. The out-of-range
    // initial choice falls back to index 0, "Alpha".
    EXPECT_TRUE(list.SetComboBox(0, 1, TRUE, &choices, 5, 9, TRUE));
    EXPECT_EQ(choices, (std::vector<CString>{L"Alpha", L"beta", L"gamma"}));
    EXPECT_EQ(list.GetComboText(0, 1), CString(L"Alpha"));
    EXPECT_FALSE(list.SetComboBox(0, 1, TRUE, nullptr, 5, 0, FALSE));
    std::vector<CString> order{L"b", L"C", L"a"};
    // Case-sensitive ascending order puts "C" before "a" and "b".
    COwnerListCtrl::SortChoices(order, kChoiceAscending);
    EXPECT_EQ(order, (std::vector<CString>{L"C", L"a", L"b"}));
    COwnerListCtrl::SortChoices(order, kChoiceDescendingNoCase);
    EXPECT_EQ(order, (std::vector<CString>{L"C", L"b", L"a"}));
    COwnerListCtrl::SortChoices(order, kChoiceDescending);
    EXPECT_EQ(order, (std::vector<CString>{L"b", L"a", L"C"}));

    EXPECT_TRUE(list.SetCellToolTip(2, 1, L"tip"));
    list.DeleteAllToolTips();
    EXPECT_EQ(list.GetCellToolTip(2, 1), CString());
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    // The list still accepts rows after DeleteAllItems.
    ASSERT_EQ(list.InsertItem(0, L"again"), 0);  // freed again with the window
}

// szText holds 80 characters, so a tip keeps at most 79 plus the terminator. A narrow cut drops a
// two-byte letter rather than splitting it.
TEST_F(OwnerList, ToolTipsAreCutToTheBufferInBothForms)
{
    struct Case {
        const char* name;
        bool ansi;
        std::wstring tip;
        std::wstring wide;
        std::string narrow;
    } cases[] = {
        {"a wide tip", false, std::wstring(100, L'w'), std::wstring(79, L'w'), ""},
        {"a narrow tip", true, std::wstring(100, L'n'), L"", std::string(79, 'n')},
        // The 79th byte would be the first half of the last letter.
        {"a narrow tip cut before a letter of two bytes", true, std::wstring(78, L'n') + L"\u00e9\u00e9", L"",
         std::string(78, 'n')},
        {"a short tip", true, L"Port 9100", L"", "Port 9100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTipList list;
        list.ansi = c.ansi;
        Make(list, 2);
        // Tips must be enabled before any TTN_NEEDTEXT arrives.
        ASSERT_TRUE(list.EnableToolTips());
        ASSERT_TRUE(list.SetCellToolTip(1, 1, c.tip.c_str()));
        CRect cell;
        list.GetSubItemRect(1, 1, cell);
        POINT p = cell.CenterPoint();
        list.ClientToScreen(&p);
        tessel::platform::InjectMouseMove(p.x, p.y);
        Pump();
        // Advancing the virtual clock by the double-click time, the tool tip's default initial
        // delay, lets the tip ask for its text without a real wait.
        clock.Advance(GetDoubleClickTime());
        Pump();
        // Exactly one request, in the format OnNotifyFormat chose.
        ASSERT_EQ(list.codes, (std::vector<UINT>{c.ansi ? TTN_NEEDTEXTA : TTN_NEEDTEXTW}));
        EXPECT_EQ(list.wide, c.wide);
        EXPECT_EQ(list.narrow, c.narrow);
        list.DestroyWindow();
        // Moving the pointer off the list after destroying it, then pumping, clears the hover so
        // the next case's move starts fresh.
        tessel::platform::InjectMouseMove(0, 300);
        Pump();
    }
}
