// The device list's header: its height, the check-all box, the column under
// the mouse, the hover and pressed looks, the sort arrow, and what it
// refuses (double clicks, column 0's divider).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/ListDialog.h"
#include "testing/canvas.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

constexpr uint32_t kBack = 0xFFFFFF;        // the top of the header's background strip
constexpr uint32_t kHotTop = 0xF6FAFE;      // the top of the hot column's strip
constexpr uint32_t kPressedTop = 0xD6E5F4;  // the top of the pressed column's strip
// Colour of the sort arrow's pixels. The arrow checks compare single pixels against it.
constexpr uint32_t kArrow = 0x205689;

class ListHeader : public ListDialogTest {
protected:
    // Reads the image index of header item 0. The check-all test expects 2 after checking every
    // row and 1 after clearing them.
    static int HeaderImage(CCheckHeadCtrl& header)
    {
        HDITEMW item{};
        item.mask = HDI_IMAGE;
        header.GetItem(0, &item);
        return item.iImage;
    }
    // The steps that hover the header at x: a move arms the tracking, the
    // hover time passes, a second move finds the column.
    std::vector<std::function<void()>> Hover(const HWND& header, int x)
    {
        // The handle is captured by reference because HoverPressedAndSortArrowLooks builds these
        // steps while its handle is still null and sets it in an earlier step. A copy would keep
        // the null.
        return {[this, &header, x] {
                    MoveTo(header, POINT{x, 9});
                },
                [this] { Wait(5); },
                [this, &header, x] {
                    MoveTo(header, POINT{x + 1, 9});
                }};
    }
};

}  // namespace

TEST_F(ListHeader, IsEighteenPixelsHighAndChecksAllRowsTwice)
{
    // Mode 1 shows the check-all box. In mode 5 the same click must check nothing.
    for (int mode : {1, 5}) {
        CListDialog dialog(mode, true);
        Run(dialog, {[&] {
                         for (int i = 0; i < 4; ++i)
                             dialog.AddRow(Record(i));
                         dialog.m_listCtrl.ShowHeaderCheckBox();
                         // Row 2 is checked beforehand, so the click must check the other three
                         // and keep that one checked.
                         dialog.m_listCtrl.SetItemCheck(2, true);
                     },
                     [&] {
                         CRect header;
                         dialog.m_listCtrl.m_header.GetWindowRect(&header);
                         // Both the header window and its m_nHeight must be 18, and the first row
                         // must start right under it at y 18.
                         EXPECT_EQ(header.Height(), 18);
                         EXPECT_EQ(dialog.m_listCtrl.m_header.m_nHeight, 18);
                         CRect row;
                         dialog.m_listCtrl.GetItemRect(0, &row, LVIR_BOUNDS);
                         EXPECT_EQ(row.top, 18);
                         // Point (12, 9) lies inside column 0, which holds the check-all box.
                         Click(dialog.m_listCtrl.m_header.m_hWnd, POINT{12, 9});
                     },
                     [&] {
                         CCheckListCtrl& list = dialog.m_listCtrl;
                         // Mode 5 stops after showing that row 0 stayed unchecked. The next step
                         // returns early for it too.
                         if (mode == 5) {
                             EXPECT_EQ(list.GetCheck(0), FALSE) << "no check-all box in mode 5";
                             return;
                         }
                         for (int i = 0; i < 4; ++i)
                             EXPECT_TRUE(list.GetCheck(i)) << i;
                         EXPECT_EQ(list.m_selectedRows.size(), 4u);
                         EXPECT_EQ(HeaderImage(list.m_header), 2);
                         // A second click on the box must clear every row and empty
                         // m_selectedRows, turning the image back to 1.
                         Click(list.m_header.m_hWnd, POINT{12, 9});
                     },
                     [&] {
                         CCheckListCtrl& list = dialog.m_listCtrl;
                         if (mode == 5)
                             return;
                         for (int i = 0; i < 4; ++i)
                             EXPECT_FALSE(list.GetCheck(i)) << i;
                         EXPECT_TRUE(list.m_selectedRows.empty());
                         EXPECT_EQ(HeaderImage(list.m_header), 1);
                     }});
    }
}

TEST_F(ListHeader, TheColumnUnderTheMouseFollowsItsRule)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
            // Widths 50, 190, 150, 126, 146: column 0 is 0 < x < 41, column k
            // between its start + 10 - 3 and its end + 10 - 18 (exclusive).
            struct Case {
                int x;
                int y;
                int column;
            };
            // Worked for column 1, from 50 to 240: 50 + 10 - 3 = 57 and 240 + 10 - 18 = 232, so x
            // 58 to 231 hit it, while 57 and 232 give -1. Vertically, y 27 still counts, 28 does
            // not, and -3 above the header does.
            const Case cases[] = {{0, 5, -1},  {1, 5, 0},    {40, 5, 0},   {41, 5, -1},   {57, 5, -1},
                                  {58, 5, 1},  {231, 5, 1},  {232, 5, -1}, {247, 5, -1},  {248, 5, 2},
                                  {381, 5, 2}, {382, 5, -1}, {398, 5, 3},  {507, 5, 3},   {524, 5, 4},
                                  {653, 5, 4}, {654, 5, -1}, {100, 27, 1}, {100, 28, -1}, {100, -3, 1}};
            CCheckHeadCtrl& header = dialog.m_listCtrl.m_header;
            for (const Case& c : cases) {
                // HitTestColumn takes no point; setting m_ptMouse directly tests each case without
                // moving the real pointer.
                header.m_ptMouse = CPoint(c.x, c.y);
                EXPECT_EQ(header.HitTestColumn(), c.column) << c.x << "," << c.y;
            }
        }});
}

TEST_F(ListHeader, HoverPressedAndSortArrowLooks)
{
    CListDialog dialog(1, true);
    // Null until the first step fills it in. Hover's steps read it through the reference they
    // captured.
    HWND header = nullptr;
    std::vector<std::function<void()>> steps{[&] {
        for (int i = 0; i < 3; ++i)
            dialog.AddRow(Record(i));
        header = dialog.m_listCtrl.m_header.m_hWnd;
    }};
    // x 300 lies in column 2, which spans 248 to 381 for hit testing.
    for (auto& step : Hover(header, 300))
        steps.push_back(step);
    steps.insert(steps.end(),
                 {[&] {
                      CCheckHeadCtrl& head = dialog.m_listCtrl.m_header;
                      EXPECT_EQ(head.m_bHot, 1);
                      EXPECT_EQ(head.m_nHoverColumn, 2);
                      // Only column 2 shows the hover strip and the blue-grey text.
                      EXPECT_EQ(ClientPixel(header, 300, 0), kHotTop);
                      EXPECT_EQ(ClientPixel(header, 100, 0), kBack);
                      EXPECT_EQ(ClientPixel(header, 450, 0), kBack);
                      // Pressing over the hot column must switch its strip to the pressed colour.
                      // The release in the next step completes the click that sorts.
                      InjectMouseButton(MouseButton::Left, true);
                  },
                  [&] {
                      EXPECT_EQ(dialog.m_listCtrl.m_header.m_nPressedColumn, 2);
                      EXPECT_EQ(ClientPixel(header, 300, 0), kPressedTop);
                      InjectMouseButton(MouseButton::Left, false);
                  },
                  [&] {
                      CCheckHeadCtrl& head = dialog.m_listCtrl.m_header;
                      EXPECT_EQ(head.m_nPressedColumn, -1);
                      // The click sorted by column 2, upwards.
                      EXPECT_EQ(head.m_nSortColumn, 2);
                      // Order 1 is ascending, 0 descending and -1 neither, as the arrow cases
                      // below show.
                      EXPECT_EQ(head.m_nSortOrder[2], 1);
                      // An arrow up for ascending, down for descending, at (right - 13, 4).
                      CRect item;
                      // Item 3's rect is read once. Changing its sort order only repaints it, so
                      // the rect stays valid for all three cases.
                      head.GetItemRect(3, &item);
                      struct Case {
                          int order;
                          bool up;
                          bool down;
                      };
                      // Up: (x, 7) and the corner (x + 3, 10) are inked. Down: (x, 7) and (x + 3,
                      // 7). Order -1 inks none of the three.
                      for (const Case& c : {Case{1, true, false}, Case{0, false, true}, Case{-1, false, false}}) {
                          head.m_nSortColumn = 3;
                          head.m_nSortOrder[3] = c.order;
                          head.RedrawWindow();
                          const int x = item.right - 13 + 3;
                          // The apex in the middle, the base three pixels to each side.
                          EXPECT_EQ(ClientPixel(header, x, 4 + 3) == kArrow, c.up || c.down) << c.order;
                          EXPECT_EQ(ClientPixel(header, x + 3, 4 + 6) == kArrow, c.up) << c.order;
                          EXPECT_EQ(ClientPixel(header, x + 3, 4 + 3) == kArrow, c.down) << c.order;
                      }
                      // Set back to ascending before the golden image of the header's 18 rows is
                      // compared.
                      head.m_nSortOrder[3] = 1;
                      head.RedrawWindow();
                      ExpectGolden(header, TESSEL_GOLDEN_DIR, "header_hot_sorted", RECT{0, 0, kListWidth - 2, 18});
                  }});
    Run(dialog, steps);
}

TEST_F(ListHeader, DoubleClicksAndColumnZerosDividerAreRefused)
{
    CListDialog dialog(1, true);
    HWND header = nullptr;
    Run(dialog, {[&] {
                     for (int i = 0; i < 3; ++i)
                         dialog.AddRow(Record(i));
                     header = dialog.m_listCtrl.m_header.m_hWnd;
                     // A double click on the divider after column 1.
                     POINT divider{240, 9};
                     ClientToScreen(header, &divider);
                     // Two injected clicks at the same point make a double click on the divider.
                     InjectClick(divider.x, divider.y);
                     InjectClick(divider.x, divider.y);
                 },
                 [&] {
                     // 190 is column 1's set-up width, so an unchanged value means the double
                     // click did nothing to it.
                     EXPECT_EQ(dialog.m_listCtrl.GetColumnWidth(1), 190);
                     // Column 0's divider: the arrow cursor, and no drag. (The
                     // cursor follows the mouse's last move before this one.)
                     MoveTo(header, POINT{49, 9});
                 },
                 [&] {
                     MoveTo(header, POINT{50, 9});
                 },
                 [&] {
                     EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
                     MoveTo(header, POINT{239, 9});
                 },
                 [&] {
                     MoveTo(header, POINT{240, 9});
                 },
                 [&] {
                     EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE)) << "other dividers resize";
                     Wait(1000);
                     POINT from{50, 9};
                     POINT to{90, 9};
                     ClientToScreen(header, &from);
                     ClientToScreen(header, &to);
                     // Dragging from column 0's divider at x 50 to 90 would widen column 0 by 40
                     // if allowed. Its width must stay 50.
                     InjectMouseMove(from.x, from.y);
                     InjectMouseButton(MouseButton::Left, true);
                     InjectMouseMove(to.x, to.y);
                     InjectMouseButton(MouseButton::Left, false);
                 },
                 [&] { EXPECT_EQ(dialog.m_listCtrl.GetColumnWidth(0), 50); }});
}

namespace {

// Rows whose column 2 holds texts that differ in case only and whose column
// 3 (the address column) holds addresses and one text that is none.
PrinterInfo SortRecord(const wchar_t* name, const wchar_t* address)
{
    // Starts from Record(0) and overwrites the name and address in both their column and device
    // fields, so shown text and device data agree. Column 5 is emptied.
    PrinterInfo record = Record(0);
    record.column2 = record.devicename = name;
    record.column3 = record.ipaddress = address;
    record.column5.Empty();
    return record;
}

void AddSortRows(CListDialog& dialog)
{
    // Added in the order b, abc, A, ABC. USB001 on abc is the one address text that is not an
    // address.
    dialog.AddRow(SortRecord(L"b", L"192.168.0.10"));
    dialog.AddRow(SortRecord(L"abc", L"USB001"));
    dialog.AddRow(SortRecord(L"A", L"192.168.1.1"));
    dialog.AddRow(SortRecord(L"ABC", L"192.168.0.9"));
}

// Reads what the list control shows. RecordTexts reads m_rows, so comparing both checks that the
// records moved with their rows.
std::vector<std::wstring> ColumnTexts(CCheckListCtrl& list, int column)
{
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.emplace_back(list.GetItemText(row, column).GetString());
    return texts;
}

std::vector<std::wstring> RecordTexts(CCheckListCtrl& list, int column)
{
    std::vector<std::wstring> texts;
    for (const PrinterInfo& record : list.m_rows)
        texts.emplace_back((column == 2 ? record.column2 : record.column3).GetString());
    return texts;
}

// A click in the middle of a column's header item.
POINT ItemMiddle(CCheckHeadCtrl& header, int item)
{
    CRect rect;
    header.GetItemRect(item, &rect);
    // y 9 is the middle of the 18-pixel header.
    return POINT{rect.CenterPoint().x, 9};
}

}  // namespace

TEST_F(ListHeader, ClicksSortByTextOrAddressStablyAndTurnTheOrderOnTheSameColumn)
{
    using Texts = std::vector<std::wstring>;
    struct Case {
        const char* name;
        std::vector<int> clicks;
        int column;  // the column compared
        int order;
        Texts texts;
    };
    // abc was added before ABC and stays ahead of it in both directions, so the order ignores case
    // and keeps equal texts in insertion order.
    const Texts up2{L"A", L"abc", L"ABC", L"b"};
    const Texts down2{L"b", L"abc", L"ABC", L"A"};
    const Case cases[] = {
        {"first click ascending", {2}, 2, 1, up2},
        {"second click descending", {2, 2}, 2, 0, down2},
        {"third click ascending again", {2, 2, 2}, 2, 1, up2},
        {"another column starts ascending", {2, 3, 2}, 2, 1, up2},
        {"addresses by value, a text first", {3}, 3, 1, {L"USB001", L"192.168.0.9", L"192.168.0.10", L"192.168.1.1"}},
        {"addresses descending, a text last",
         {3, 3},
         3,
         0,
         {L"192.168.1.1", L"192.168.0.10", L"192.168.0.9", L"USB001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListDialog dialog(1, true);
        std::vector<std::function<void()>> steps{[&] { AddSortRows(dialog); }};
        for (int column : c.clicks) {
            // column is captured by value because the loop variable is gone by the time Run calls
            // the step.
            steps.push_back([&, column] {
                Click(dialog.m_listCtrl.m_header.m_hWnd, ItemMiddle(dialog.m_listCtrl.m_header, column));
            });
        }
        steps.push_back([&] {
            CCheckListCtrl& list = dialog.m_listCtrl;
            EXPECT_EQ(list.m_header.m_nSortColumn, c.column);
            EXPECT_EQ(list.m_header.m_nSortOrder[c.column], c.order);
            EXPECT_EQ(ColumnTexts(list, c.column), c.texts);
            // Shown texts and m_rows must agree after the clicks, so display and records were
            // reordered together.
            EXPECT_EQ(RecordTexts(list, c.column), c.texts);
        });
        Run(dialog, steps);
    }
}

TEST_F(ListHeader, CheckSelectionAndTheCurrentRowTravelWithTheirDevice)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     AddSortRows(dialog);
                     CCheckListCtrl& list = dialog.m_listCtrl;
                     // "ABC" (row 3) is checked, selected and current; row 0 was current before.
                     list.SetItemCheck(3, true);
                     list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                     list.SetCurSel(3);
                     // "A" (row 2) is checked without being selected.
                     list.SetItemCheck(2, true);
                     // m_selectedRows holds rows 2 and 3, A and ABC, before the sort.
                     list.m_selectedRows = {{2, 2}, {3, 3}};
                     // The fifth texts stay with the rows: the records have none.
                     for (int row = 0; row < 4; ++row)
                         list.m_rows[static_cast<size_t>(row)].column5.Empty();
                     // Ascending by column 2 moves A from row 2 to 0, keeps abc on 1, moves ABC
                     // from 3 to 2 and b from 0 to 3.
                     Click(list.m_header.m_hWnd, ItemMiddle(list.m_header, 2));
                 },
                 [&] {
                     CCheckListCtrl& list = dialog.m_listCtrl;
                     ASSERT_EQ(ColumnTexts(list, 2), (std::vector<std::wstring>{L"A", L"abc", L"ABC", L"b"}));
                     for (int row = 0; row < 4; ++row) {
                         SCOPED_TRACE(row);
                         // Checks follow A and ABC to rows 0 and 2. Selection follows only ABC, to
                         // row 2.
                         EXPECT_EQ(list.GetCheck(row) != FALSE, row == 0 || row == 2);
                         EXPECT_EQ(list.IsItemSelected(row), row == 2);
                     }
                     EXPECT_EQ(list.GetCurSel(), 2);
                     // The current row and m_nLastSelectedRow follow ABC from 3 to 2.
                     EXPECT_EQ(list.m_nLastSelectedRow, 2);
                     // The chosen rows are those of "A" and "ABC" still.
                     EXPECT_EQ(list.m_selectedRows, (std::map<int, int>{{0, 0}, {2, 2}}));
                 }});
}

TEST_F(ListHeader, AnEmptyFifthTextKeepsTheRowsAndModeFiveRewritesTheChosenTexts)
{
    CListDialog dialog(3, true);
    CListDialog update(5, true);
    Run(dialog, {[&] {
            AddSortRows(dialog);
            CCheckListCtrl& list = dialog.m_listCtrl;
            // Record 0 is b. Only it gets its own fifth text. The others keep theirs empty, while
            // the list shows row0 to row3 in column 5.
            list.m_rows[0].column5 = L"own";
            for (int row = 0; row < 4; ++row)
                list.SetItemText(row, 5, CString(L"row") + CString(std::to_wstring(row).c_str()));
            list.m_header.m_nSortColumn = 2;
            list.m_header.m_nSortOrder[2] = 1;
            // ApplySort is called directly with the column and order set by hand, without a click.
            list.m_header.ApplySort();
            // "b" (with its own text) moved from row 0 to row 3.
            EXPECT_EQ(ColumnTexts(list, 5), (std::vector<std::wstring>{L"row0", L"row1", L"row2", L"own"}));
        }});
    Run(update, {[&] {
            AddSortRows(update);
            CCheckListCtrl& list = update.m_listCtrl;
            list.m_header.m_nSortColumn = 3;
            list.m_header.m_nSortOrder[3] = 0;
            list.m_header.ApplySort();
            EXPECT_EQ(list.GetSelectedAddress(0), L"192.168.1.1");
            EXPECT_EQ(list.GetSelectedName(0), L"A");
            EXPECT_EQ(list.GetSelectedAddress(3), L"USB001");
            EXPECT_EQ(list.GetSelectedName(3), L"abc");
        }});
}

TEST_F(ListHeader, WhileSortingIsOffClicksOnlyRedrawAndNewRowsTakeTheLastOrder)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     AddSortRows(dialog);
                     // This first click sorts ascending by column 2 while sorting is still on.
                     Click(dialog.m_listCtrl.m_header.m_hWnd, ItemMiddle(dialog.m_listCtrl.m_header, 2));
                 },
                 [&] {
                     // After EnableHeaderCheck(false), the click on column 3 must leave the sort
                     // on column 2 and the rows as they were.
                     dialog.m_listCtrl.EnableHeaderCheck(false);
                     Click(dialog.m_listCtrl.m_header.m_hWnd, ItemMiddle(dialog.m_listCtrl.m_header, 3));
                 },
                 [&] {
                     CCheckListCtrl& list = dialog.m_listCtrl;
                     EXPECT_EQ(list.m_header.m_nSortColumn, 2);
                     EXPECT_EQ(ColumnTexts(list, 2), (std::vector<std::wstring>{L"A", L"abc", L"ABC", L"b"}));
                     // A device arriving during the search falls into place.
                     dialog.AddRow(SortRecord(L"aa", L"192.168.0.20"));
                     // aa, added last, lands between A and abc under the order kept from the last
                     // sort.
                     list.m_header.ApplySort();
                     EXPECT_EQ(ColumnTexts(list, 2), (std::vector<std::wstring>{L"A", L"aa", L"abc", L"ABC", L"b"}));
                 }});
}

// The header paints through a memory DC. Over a mirrored target what it
// draws reaches the target mirrored in place only: a text reads as in a
// left-to-right target ("Rb" in DejaVu has no mirror symmetry).
TEST(ListHeaderMemoryDc, OverAMirroredTargetTextsKeepTheirGlyphs)
{
    constexpr int kWidth = 60, kHeight = 20, kLeft = 7, kTop = 3;
    const COLORREF white = RGB(255, 255, 255);
    CFont font;
    // A negative height asks GDI for a character height of 14 pixels.
    ASSERT_TRUE(font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    const CString text(L"Rb");
    // Fills the whole area white and draws the text in black with a transparent background at
    // (kLeft, kTop). It restores the old font and returns the text's width.
    auto draw = [&](CDC& dc) {
        dc.FillSolidRect(0, 0, kWidth, kHeight, white);
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.TextOut(kLeft, kTop, text);
        const int width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        return width;
    };
    Canvas ltr(kWidth, kHeight);
    CDC ltrDc;
    ltrDc.Attach(ltr.dc());
    // The reference: the same text drawn straight onto a left-to-right canvas.
    const int textWidth = draw(ltrDc);
    ltrDc.Detach();
    ASSERT_GT(textWidth, 4);

    Canvas rtl(kWidth, kHeight);
    // LAYOUT_RTL mirrors the target, so x 0 of the drawing is the canvas's right edge.
    SetLayout(rtl.dc(), LAYOUT_RTL);
    CDC rtlDc;
    rtlDc.Attach(rtl.dc());
    {
        // The braces end the CMemDC before any pixel is read. Its destructor is when it copies its
        // drawing onto the target.
        CMemDC memory(&rtlDc, CRect(0, 0, kWidth, kHeight));
        draw(memory);
    }
    rtlDc.Detach();
    // Where the text's box lands once mirrored. For example, with a text 16 pixels wide: 60 - 7 -
    // 16 = 37, so the box covers x 37 to 52.
    const int mirroredLeft = kWidth - kLeft - textWidth;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inBox = x >= mirroredLeft && x < mirroredLeft + textWidth;
            // Inside the box each pixel must match the reference at the same offset from kLeft:
            // the box moves but the glyphs are not flipped. Everything outside stays white.
            const uint32_t expected = inBox ? ltr.at(x - mirroredLeft + kLeft, y) : 0xFFFFFFu;
            // Only the low 24 bits are compared, so the top byte of either capture plays no part.
            differing += (rtl.at(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF);
        }
    EXPECT_EQ(differing, 0);
}
