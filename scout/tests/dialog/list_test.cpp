// The device list on the tests' own dialog: its painting by mode (stripes,
// bands, check boxes, status marks, chosen and current rows), its click
// models, its check rule and its accessors.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scout/dialog/DialogResources.h"
#include "support/ListDialog.h"
#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "testing/image_compare.h"

using namespace tessel::platform;
using namespace scout_dialog_test;

namespace {

// The colours the painting tests look for, in the form ClientPixel and Shows compare them.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kStripe = 0xF5F5F5;
constexpr uint32_t kChosen = 0xD6E3EB;
constexpr uint32_t kBoxFrame = 0x969696;
constexpr uint32_t kTick = 0x205689;
constexpr uint32_t kRed = 0xCC3333;
constexpr uint32_t kAmber = 0xF2AA26;
constexpr uint32_t kGold = 0xD6A028;
constexpr uint32_t kBlue = 0x0000FF;

// The list's client point of a row's cell: x in the list, the row's middle.
POINT RowPoint(int row, int x)
{
    // Rows are 28 pixels high, so the +14 puts the point on the row's middle. Row 2, for example,
    // lies at kHeight + 56 + 14.
    return POINT{x, CCheckHeadCtrl::kHeight + CCheckListCtrl::kRowHeight * row + 14};
}

// Whether a colour shows in a rectangle of the window's client area.
bool Shows(HWND window, RECT area, uint32_t color)
{
    // The scan stops at the first matching pixel. An empty rectangle gives false.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (ClientPixel(window, x, y) == color)
                return true;
        }
    }
    return false;
}

// Checked, selected and chosen rows are three separate states. Clicks move them differently, so
// the tests compare all three.
std::set<int> CheckedRows(CCheckListCtrl& list)
{
    std::set<int> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.GetCheck(i))
            rows.insert(i);
    }
    return rows;
}

std::set<int> SelectedRows(CCheckListCtrl& list)
{
    std::set<int> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (list.IsItemSelected(i))
            rows.insert(i);
    }
    return rows;
}

std::set<int> ChosenRows(CCheckListCtrl& list)
{
    std::set<int> rows;
    // Only the keys of m_selectedRows count as chosen rows. The paired values are ignored.
    for (const auto& [row, same] : list.m_selectedRows)
        rows.insert(row);
    return rows;
}

class DeviceList : public ListDialogTest {
protected:
    // Each row gets Record's defaults for its index.
    static void Fill(CListDialog& dialog, int rows)
    {
        for (int i = 0; i < rows; ++i)
            dialog.AddRow(Record(i));
    }
    void Golden(HWND list, const char* name, int tolerance = 0, int mismatches = 0)
    {
        // With the defaults, tolerance 0 and no mismatches, the image must match the golden file
        // exactly.
        ExpectGolden(list, TESSEL_GOLDEN_DIR, name, RECT{0, 0, kListWidth - 2, kListHeight - 2}, tolerance, mismatches);
    }
};

}  // namespace

TEST_F(DeviceList, ModeOnePaintsStripesBandsCheckBoxesAndTheErrorAndWarningMarks)
{
    struct Look {
        bool showStatusIcon;
        bool testFont;
        const char* golden;
    };
    // The three looks are: marks with the test font, compared exactly; no marks, where only the
    // pixel checks run; and marks with the real fonts, compared loosely.
    for (const Look& look :
         {Look{true, true, "list_mode1"}, Look{false, true, nullptr}, Look{true, false, "list_mode1_dejavu"}}) {
        const bool showStatusIcon = look.showStatusIcon;
        UseTestFontForAllFaces(look.testFont);
        CListDialog dialog(1, showStatusIcon);
        // The first step fills and invalidates the list. The second reads back what the list
        // painted.
        Run(dialog, {[&] {
                         dialog.AddRow(Record(0, L"Error"));
                         dialog.AddRow(Record(1, L"Warning"));
                         dialog.AddRow(Record(2, L"Ready", 1));
                         // Lower-case "error" gets no mark, as the 0 for row 3 in marks shows.
                         dialog.AddRow(Record(3, L"error"));  // compared in full, with case
                         dialog.AddRow(Record(4));
                         dialog.AddRow(Record(5, L"Warning"));
                         dialog.m_listCtrl.ShowHeaderCheckBox();
                         dialog.m_listCtrl.SetItemCheck(1, true);
                         dialog.m_listCtrl.SetItemCheck(4, true);
                         dialog.m_listCtrl.Invalidate();
                     },
                     [&] {
                         HWND list = dialog.m_listCtrl.m_hWnd;
                         // Stripes by row, the bands below the rows going on with them.
                         EXPECT_EQ(ClientPixel(list, 300, RowPoint(0, 0).y), kWhite);
                         EXPECT_EQ(ClientPixel(list, 300, RowPoint(1, 0).y), kStripe);
                         EXPECT_EQ(ClientPixel(list, 300, RowPoint(6, 0).y), kWhite);
                         EXPECT_EQ(ClientPixel(list, 300, RowPoint(5, 0).y), kStripe);
                         // Check boxes at (6, 7) of each row: frames, ticks on the checked rows.
                         for (int row = 0; row < 6; ++row) {
                             const int top = CCheckHeadCtrl::kHeight + 28 * row;
                             EXPECT_EQ(ClientPixel(list, 6, top + 7), kBoxFrame) << row;
                             EXPECT_EQ(ClientPixel(list, 19, top + 20), kBoxFrame) << row;
                             EXPECT_EQ(ClientPixel(list, 5, top + 7), row % 2 ? kStripe : kWhite) << row;
                             EXPECT_EQ(Shows(list, RECT{7, top + 8, 19, top + 20}, kTick), row == 1 || row == 4) << row;
                         }
                         // Marks at (w0 - 21, 7) of the rows whose status reads Error or Warning.
                         const uint32_t marks[] = {kRed, kAmber, 0, 0, 0, kAmber};
                         for (int row = 0; row < 6; ++row) {
                             const int top = CCheckHeadCtrl::kHeight + 28 * row;
                             const RECT mark{29, top + 7, 45, top + 23};
                             EXPECT_EQ(Shows(list, mark, kRed), showStatusIcon && marks[row] == kRed) << row;
                             EXPECT_EQ(Shows(list, mark, kAmber), showStatusIcon && marks[row] == kAmber) << row;
                         }
                         if (look.golden && look.testFont)
                             Golden(list, look.golden);
                         else if (look.golden)
                             Golden(list, look.golden, 48, (kListWidth - 2) * (kListHeight - 2) / 100);
                     }});
    }
    // Puts the test font back for the tests that follow.
    UseTestFontForAllFaces(true);
}

TEST_F(DeviceList, TheBandsFollowTheScrollPositionsParity)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     Fill(dialog, 9);
                     // One line down leaves scroll position 1. The loop checks position 1 first,
                     // then scrolls back up for position 0.
                     dialog.m_listCtrl.SendMessage(WM_VSCROLL, SB_LINEDOWN);
                 },
                 [&] {
                     for (int position : {1, 0}) {
                         ASSERT_EQ(dialog.m_listCtrl.GetScrollPos(SB_VERT), position);
                         // The first stage of a painting, on a canvas of the test's own.
                         Canvas canvas(200, 360, 0xFF000000);
                         NMLVCUSTOMDRAW draw{};
                         draw.nmcd.hdr.hwndFrom = dialog.m_listCtrl.m_hWnd;
                         draw.nmcd.hdr.idFrom = 1111;
                         draw.nmcd.hdr.code = NM_CUSTOMDRAW;
                         draw.nmcd.dwDrawStage = CDDS_PREPAINT;
                         draw.nmcd.hdc = canvas.dc();
                         draw.nmcd.rc = RECT{0, 0, 200, 360};
                         // The notification goes straight to the dialog with a hand-made prepaint
                         // stage, and the answer must ask for item-by-item drawing.
                         EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, 1111, reinterpret_cast<LPARAM>(&draw)),
                                   CDRF_NOTIFYITEMDRAW);
                         EXPECT_EQ(canvas.at(10, 10) & 0xFFFFFF, 0u) << "the header's place is left";
                         // The checks read the first and last pixel of each 28-pixel band, 18 and
                         // 45 for band 0. The parity shifts with the scroll position, so at
                         // position 1 band 0 is striped.
                         for (int band = 0; band < 12; ++band) {
                             const uint32_t expected = (band + position) % 2 ? kStripe : kWhite;
                             EXPECT_EQ(canvas.at(100, 18 + 28 * band) & 0xFFFFFF, expected) << band;
                             EXPECT_EQ(canvas.at(100, 45 + 28 * band) & 0xFFFFFF, expected) << band;
                         }
                         // Twelve bands end at 18 + 28 * 12 = 354, so y 354 must stay unpainted.
                         EXPECT_EQ(canvas.at(100, 354) & 0xFFFFFF, 0u) << "twelve bands";
                         dialog.m_listCtrl.SendMessage(WM_VSCROLL, SB_LINEUP);
                     }
                 }});
}

TEST_F(DeviceList, ModesTwoToFiveShowChosenRowsTheCurrentRowAndTheirMarks)
{
    struct Case {
        int mode;
        int loggedOutRow;  // -1: none
        int offlineRow;    // statuscode 2
    };
    // Mode 5 gives row 4 status code 2 to show the offline cable. Mode 2 gives the same row the
    // warning mark. Mode 3 logs row 4 out to show the padlock.
    const Case cases[] = {{5, -1, 4}, {2, -1, 4}, {3, 4, -1}};
    for (const Case& c : cases) {
        CListDialog dialog(c.mode, true);
        Run(dialog,
            {[&] {
                 for (int i = 0; i < 6; ++i)
                     dialog.AddRow(Record(i, L"Ready", i == c.offlineRow ? 2 : 0, i == c.loggedOutRow ? 0 : 1));
                 // Row 1 becomes the chosen row and row 3 the current row, so the two looks can be
                 // told apart.
                 dialog.m_listCtrl.SetSelectedItem(1);
                 dialog.m_listCtrl.SetCurSel(3);
                 dialog.m_listCtrl.Invalidate();
             },
             [&] {
                 HWND list = dialog.m_listCtrl.m_hWnd;
                 // Mode 5 has no check boxes, so its first column starts at 45 instead of 50.
                 // Every mark position below is taken from w0.
                 const int w0 = c.mode == 5 ? 45 : 50;
                 // The chosen row in its colours from the left edge, the others striped.
                 for (int x : {2, w0 - 30, 120, 400, 600})
                     EXPECT_EQ(ClientPixel(list, x, RowPoint(1, 0).y - 12), kChosen) << c.mode << " x " << x;
                 EXPECT_EQ(ClientPixel(list, 400, RowPoint(2, 0).y - 12), kWhite) << c.mode;
                 EXPECT_EQ(dialog.m_listCtrl.m_nCheckedCount, 1);
                 // The selection is read after the painting, which must leave row 1 selected.
                 EXPECT_TRUE(dialog.m_listCtrl.IsItemSelected(1)) << "the selection is back after the painting";
                 // The current row's texts in bold blue, no other row's.
                 EXPECT_TRUE(Shows(list, RECT{w0, RowPoint(3, 0).y - 8, w0 + 190, RowPoint(3, 0).y + 8}, kBlue));
                 EXPECT_FALSE(Shows(list, RECT{w0, RowPoint(2, 0).y - 8, w0 + 190, RowPoint(2, 0).y + 8}, kBlue));
                 // Marks: the offline cable in mode 5 at (w0 - 32, 3), the
                 // warning in mode 2, the padlock in mode 3.
                 for (int row = 0; row < 6; ++row) {
                     const int top = CCheckHeadCtrl::kHeight + 28 * row;
                     const RECT offline{w0 - 32, top + 3, w0 - 11, top + 24};
                     const RECT mark{w0 - 21, top + 7, w0 - 5, top + 23};
                     EXPECT_EQ(Shows(list, offline, kRed), c.mode == 5 && row == c.offlineRow) << row;
                     EXPECT_EQ(Shows(list, mark, kAmber), c.mode == 2 && row == c.offlineRow) << row;
                     EXPECT_EQ(Shows(list, mark, kGold), c.mode == 3 && row == c.loggedOutRow) << row;
                     // No check boxes in mode 5.
                     EXPECT_EQ(ClientPixel(list, 6, top + 7) == kBoxFrame, c.mode != 5) << row;
                 }
                 if (c.mode == 5)
                     Golden(list, "list_mode5");
             }});
    }
}

namespace {

// One click of a click model: a row (-1: below the rows), the x in the
// list, the keys held.
struct Press {
    int row;
    int x;
    std::vector<BYTE> keys;
    bool rightHeld;
};
Press On(int row, std::vector<BYTE> keys = {}, int x = 300)
{
    return Press{row, x, std::move(keys), false};
}

}  // namespace

TEST_F(DeviceList, ClickModelsByMode)
{
    // anchor is the expected m_nLastSelectedRow. toldParent is the expected number of button-up
    // messages that reached the dialog.
    struct Case {
        const char* what;
        int mode;
        std::vector<Press> presses;
        std::set<int> checked;
        std::set<int> selected;
        std::set<int> chosen;
        int anchor;
        size_t toldParent;
    };
    const BYTE ctrl = VK_CONTROL;
    const BYTE shift = VK_SHIFT;
    // In mode 1, each click on a row toggles its check, selection and choice together, except that
    // the standard handling leaves a row selected after it is toggled off. A click at x 12 hits
    // the check box and changes only the check, and the parent is not told. Ctrl+A+click checks
    // every row. Shift ranges from the anchor and needs one. In mode 5 a click replaces the
    // choice, Ctrl toggles rows, and a click with the right button held is ignored.
    const Case cases[] = {
        {"mode 1: a click toggles a row on", 1, {On(2)}, {2}, {2}, {2}, 2, 1},
        // The press's standard handling selects the row it took off again.
        {"mode 1: and off again", 1, {On(2), On(2)}, {}, {2}, {}, -1, 2},
        {"mode 1: the check box toggles alone", 1, {On(2, {}, 12)}, {2}, {}, {}, -1, 0},
        {"mode 1: Ctrl+A+click checks all",
         1,
         {On(3, {ctrl, 'A'})},
         {0, 1, 2, 3, 4, 5},
         {0, 1, 2, 3, 4, 5},
         {0, 1, 2, 3, 4, 5},
         -1,
         1},
        {"mode 1: Shift ranges from the anchor",
         1,
         {On(4), On(1, {shift})},
         {1, 2, 3, 4},
         {1, 2, 3, 4},
         {1, 2, 3, 4},
         4,
         2},
        {"mode 1: Shift without an anchor", 1, {On(1, {shift})}, {}, {}, {}, -1, 0},
        {"mode 1: no row", 1, {On(8)}, {}, {}, {}, -1, 0},
        {"mode 5: a click chooses one row", 5, {On(1), On(3)}, {3}, {3}, {3}, 3, 2},
        // The Ctrl-press's standard handling selects the row it took again.
        {"mode 5: Ctrl adds and takes rows",
         5,
         {On(1), On(3, {ctrl}), On(4, {ctrl}), On(1, {ctrl})},
         {3, 4},
         {1, 3, 4},
         {3, 4},
         4,
         4},
        {"mode 5: Shift ranges", 5, {On(1), On(4, {shift})}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, 1, 2},
        {"mode 5: the right button held", 5, {On(1), Press{3, 300, {}, true}}, {1}, {1}, {1}, 1, 1},
    };
    for (const Case& c : cases) {
        CListDialog dialog(c.mode, true);
        Run(dialog, {[&] { Fill(dialog, 6); },
                     [&] {
                         for (const Press& press : c.presses) {
                             // The right button is pressed before the click and released after it,
                             // so the list sees it held during the click.
                             if (press.rightHeld)
                                 InjectMouseButton(MouseButton::Right, true);
                             Click(dialog.m_listCtrl.m_hWnd, RowPoint(press.row, press.x), press.keys);
                             if (press.rightHeld)
                                 InjectMouseButton(MouseButton::Right, false);
                         }
                     },
                     [&] {
                         CCheckListCtrl& list = dialog.m_listCtrl;
                         EXPECT_EQ(CheckedRows(list), c.checked) << c.what;
                         EXPECT_EQ(SelectedRows(list), c.selected) << c.what;
                         EXPECT_EQ(ChosenRows(list), c.chosen) << c.what;
                         // The checked count must match the chosen rows, not the checked or
                         // selected ones.
                         EXPECT_EQ(list.m_nCheckedCount, static_cast<int>(c.chosen.size())) << c.what;
                         EXPECT_EQ(list.m_nLastSelectedRow, c.anchor) << c.what;
                         ASSERT_EQ(dialog.m_buttonUps.size(), c.toldParent) << c.what;
                         // When every press reached the parent, the last message carries the last
                         // press's client point packed by MAKELPARAM.
                         if (c.toldParent == c.presses.size() && c.toldParent) {
                             const POINT at = RowPoint(c.presses.back().row, c.presses.back().x);
                             EXPECT_EQ(dialog.m_buttonUps.back(), MAKELPARAM(at.x, at.y)) << c.what;
                         }
                         // With one chosen row in mode 5, the -1 accessors return that row's
                         // column 3 as the address and column 2 as the name.
                         if (c.mode == 5 && c.chosen.size() == 1) {
                             const int row = *c.chosen.begin();
                             EXPECT_EQ(list.GetSelectedIndex(), row);
                             EXPECT_EQ(list.GetSelectedAddress(-1), list.GetItemText(row, 3)) << c.what;
                             EXPECT_EQ(list.GetSelectedName(-1), list.GetItemText(row, 2)) << c.what;
                         }
                     }});
    }
}

TEST_F(DeviceList, ARowNotLoggedInNeverStaysCheckedAndTheHeaderBoxFollowsTheRows)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     // Row 2 is logged out (flag 0), so clicking it leaves it unchecked while rows
                     // 0, 1 and 3 stay checked.
                     for (int i = 0; i < 4; ++i)
                         dialog.AddRow(Record(i, L"Ready", 0, i == 2 ? 0 : 1));
                     dialog.m_listCtrl.ShowHeaderCheckBox();
                 },
                 [&] {
                     for (int row : {0, 1, 2, 3})
                         Click(dialog.m_listCtrl.m_hWnd, RowPoint(row, 300));
                 },
                 [&] {
                     EXPECT_EQ(CheckedRows(dialog.m_listCtrl), (std::set<int>{0, 1, 3}));
                     HDITEMW item{};
                     item.mask = HDI_IMAGE;
                     dialog.m_listCtrl.m_header.GetItem(0, &item);
                     // Header image 1 means some rows are unchecked, and image 2 means all are
                     // checked. Once row 2 is logged in and clicked, every row is checked.
                     EXPECT_EQ(item.iImage, 1) << "one row unchecked";
                     dialog.m_listCtrl.m_rows[2].loggedin = 1;
                     Click(dialog.m_listCtrl.m_hWnd, RowPoint(2, 300));
                 },
                 [&] {
                     HDITEMW item{};
                     item.mask = HDI_IMAGE;
                     dialog.m_listCtrl.m_header.GetItem(0, &item);
                     EXPECT_EQ(item.iImage, 2) << "every row checked";
                     // While a search fills the list the rule is off.
                     dialog.m_listCtrl.SetSearching(1);
                     dialog.m_listCtrl.m_rows[3].loggedin = 0;
                     dialog.m_listCtrl.SetItemCheck(3, true);
                     EXPECT_TRUE(dialog.m_listCtrl.GetCheck(3));
                     dialog.m_listCtrl.SetSearching(0);
                     dialog.m_listCtrl.SelectItem(3, true);
                     EXPECT_FALSE(dialog.m_listCtrl.GetCheck(3));
                 }});
}

TEST_F(DeviceList, KeysDoubleClicksAndRightClicksDoNothing)
{
    CListDialog dialog(1, true);
    Run(dialog, {[&] {
                     Fill(dialog, 6);
                     // Row 2 is focused and selected, and the list takes keyboard focus, so the
                     // arrow keys would move it if the list handled them.
                     dialog.m_listCtrl.SetItemState(2, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
                     dialog.m_listCtrl.SetFocus();
                 },
                 [&] {
                     InjectKeyPress(VK_DOWN);
                     InjectKeyPress(VK_UP);
                     // A right click on row 4 must leave the checks and selection as they were.
                     Click(dialog.m_listCtrl.m_hWnd, RowPoint(4, 300), {}, MouseButton::Right);
                 },
                 [&] {
                     EXPECT_EQ(SelectedRows(dialog.m_listCtrl), std::set<int>{2});
                     EXPECT_EQ(dialog.m_listCtrl.GetNextItem(-1, LVNI_FOCUSED), 2);
                     // A double click is the first click's toggle and no more.
                     POINT point = RowPoint(4, 300);
                     dialog.m_listCtrl.ClientToScreen(&point);
                     InjectClick(point.x, point.y);
                     // The two clicks come fast enough to form a double click, yet only the first
                     // one toggles row 4 and reaches the parent.
                     InjectClick(point.x, point.y);
                 },
                 [&] {
                     EXPECT_EQ(CheckedRows(dialog.m_listCtrl), std::set<int>{4});
                     EXPECT_EQ(dialog.m_buttonUps.size(), 1u);
                 }});
}

TEST_F(DeviceList, AccessorsKeepOneTextPerRowAndNeverReachPastTheirEnd)
{
    CListDialog dialog(5, true);
    Run(dialog, {[&] {
            Fill(dialog, 4);
            CCheckListCtrl& list = dialog.m_listCtrl;
            // The address and name lists are cut back to two entries, so the following reads can
            // show what happens past the end.
            list.m_selectedAddresses.resize(2);
            list.m_selectedNames.resize(2);
            struct Read {
                int index;
                const wchar_t* address;
            };
            list.SetSelectedAddress(L"current", -1);
            // After the write at -1, index 2 reads "current" as well. Index 3 and every negative
            // index other than -1 read empty rather than reaching past the list, and so does 99.
            for (const Read& r : {Read{-1, L"current"}, Read{0, L"192.0.2.1"}, Read{1, L"192.0.2.2"}, Read{3, L""},
                                  Read{2, L"current"}, Read{-2, L""}, Read{99, L""}}) {
                EXPECT_EQ(list.GetSelectedAddress(r.index), r.address) << r.index;
            }
            // Setting an index past the end appends; removing needs the same text.
            list.SetSelectedName(L"late", 7);
            EXPECT_EQ(list.m_selectedNames.size(), 3u);
            EXPECT_EQ(list.GetSelectedName(2), L"late");
            list.RemoveSelectedName(L"other", 2);
            EXPECT_EQ(list.m_selectedNames.size(), 3u);
            list.RemoveSelectedName(L"late", 2);
            EXPECT_EQ(list.m_selectedNames.size(), 2u);
            list.RemoveSelectedName(L"late", -1);
            EXPECT_EQ(list.m_selectedNames.size(), 2u);

            // A row beyond the stored texts grows them with empty entries first.
            list.m_selectedAddresses.resize(1);
            // The list holds one address, so it is padded with empty entries up to row 3. Row 3's
            // own address and name then fill index 3.
            list.SetSelectedItem(3);
            ASSERT_EQ(list.m_selectedAddresses.size(), 4u);
            EXPECT_EQ(list.GetSelectedAddress(1), L"");
            EXPECT_EQ(list.GetSelectedAddress(3), L"192.0.2.4");
            EXPECT_EQ(list.GetSelectedName(3), L"Printer 4");
            EXPECT_EQ(list.GetSelectedIndex(), 3);
            EXPECT_EQ(list.m_nLastSelectedRow, 3);
            EXPECT_EQ(list.m_nCheckedCount, 1);
            // Rows 4 and -1 do not exist, so these calls leave row 3 as the selected index.
            list.SetSelectedItem(4);  // no such row
            list.SetSelectedItem(-1);
            EXPECT_EQ(list.GetSelectedIndex(), 3);
            list.SetStatusRequested(true);
            // Moving the focus also moves the selected index and the anchor. The next
            // SetSelectedItem clears the status-requested flag.
            list.SetFocusItem(1);
            EXPECT_EQ(list.GetSelectedIndex(), 1);
            EXPECT_EQ(list.m_nLastSelectedRow, 1);
            list.SetSelectedItem(0);
            EXPECT_FALSE(list.GetStatusRequested());
            std::vector<int> selected;
            EXPECT_TRUE(list.GetSelectedItems(selected));
            // The result lists rows 0 and 3, without row 1, the focused row.
            EXPECT_EQ(selected, (std::vector<int>{0, 3}));
            list.SetCurSel(2);
            EXPECT_EQ(list.GetCurSel(), 2);
        }});
}

TEST_F(DeviceList, AnUpdatedDeviceGetsItsOfflineMarkAgain)
{
    struct Case {
        int mode;
        int statuscode;
        bool drawn;
    };
    // Only mode 5 draws the cable, and only for status codes 1 and 2.
    const Case cases[] = {{5, 1, true}, {5, 2, true}, {5, 4, false}, {5, 5, false}, {1, 1, false}};
    for (const Case& c : cases) {
        CListDialog dialog(c.mode, true);
        Run(dialog,
            {[&] { Fill(dialog, 3); },
             [&] {
                 CCheckListCtrl& list = dialog.m_listCtrl;
                 // Searching keeps the painting from drawing marks, so any red found below comes
                 // from UpdatePrinterInfo.
                 list.SetSearching(1);  // no marks from the painting
                 list.RedrawWindow();
                 list.m_rows[1].statuscode = c.statuscode;
                 PrinterInfo same = Record(1);
                 // The address changes while the record is otherwise the same as row 1's, so the
                 // update must find row 1 anyway.
                 same.ipaddress = L"198.51.100.9";  // the same device by its MAC address
                 list.UpdatePrinterInfo(same);
                 EXPECT_EQ(list.m_updatedInfo.ipaddress, L"198.51.100.9");
                 const int w0 = c.mode == 5 ? 45 : 50;
                 for (int row = 0; row < 3; ++row) {
                     const int top = CCheckHeadCtrl::kHeight + 28 * row;
                     EXPECT_EQ(Shows(list.m_hWnd, RECT{w0 - 32, top + 3, w0 - 11, top + 24}, kRed), c.drawn && row == 1)
                         << c.mode << " " << c.statuscode << " row " << row;
                 }
             }});
    }
}

namespace {

// Counts the row rectangles the list is asked for.
struct RectQueries {
    // The members are static so the plain window procedure can reach them.
    static inline WNDPROC previous = nullptr;
    static inline int count = 0;
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == LVM_GETITEMRECT)
            ++count;
        // Every message goes on to the list's own procedure, so counting changes nothing about the
        // painting.
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
};

}  // namespace

// A paint of the list does the work of the rows it shows: each painted row
// draws its own status mark, whatever the number of rows behind it.
TEST_F(DeviceList, APaintDoesTheWorkOfTheRowsItShows)
{
    std::vector<int> queries;
    // The counts for 12 and 240 rows must be equal, so the work follows the rows in view, not the
    // rows held.
    for (int rows : {12, 240}) {
        CListDialog dialog(2, true);
        Run(dialog, {[&] {
                for (int i = 0; i < rows; ++i)
                    dialog.AddRow(Record(i, L"Ready", 1 + i % 2));
                HWND list = dialog.m_listCtrl.m_hWnd;
                // Flushing the pending paint first means the count covers only the forced repaint.
                dialog.m_listCtrl.UpdateWindow();
                RectQueries::count = 0;
                RectQueries::previous = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RectQueries::Procedure)));
                dialog.m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                // The list's own procedure is restored before the dialog closes.
                SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RectQueries::previous));
                queries.push_back(RectQueries::count);
                // Every shown row has its mark: error, warning, error, ...
                for (int row = 0; row < 6; ++row) {
                    const int top = CCheckHeadCtrl::kHeight + 28 * row;
                    EXPECT_TRUE(Shows(list, RECT{29, top + 7, 45, top + 23}, row % 2 ? kAmber : kRed)) << row;
                }
            }});
    }
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_GT(queries[0], 0);
    EXPECT_EQ(queries[1], queries[0]) << "as many rows shown, as much work";
}
