// The list view: items and columns, their geometry, painting and custom
// draw; its mouse and keyboard are in listview_input_test.cpp.
#include "listview_fixture.h"

TEST_F(ListViews, CustomDrawAsksForTheStagesTheParentWants)
{
    using Stages = std::vector<std::tuple<DWORD, int, int>>;
    // The sub-item stages combine the item stage bit with CDDS_SUBITEM, and the answer lambda
    // matches them that way.
    const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    const DWORD subPost = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
    struct Case {
        const char* name;
        LRESULT prepaint;
        LRESULT itemPrepaint;
        LRESULT subPrepaint;
        Stages stages;
    } cases[] = {
        {"nothing more", CDRF_DODEFAULT, 0, 0, {{CDDS_PREPAINT, 0, -1}}},
        {"items",
         CDRF_NOTIFYITEMDRAW,
         CDRF_DODEFAULT,
         0,
         {{CDDS_PREPAINT, 0, -1}, {CDDS_ITEMPREPAINT, 0, -1}, {CDDS_ITEMPREPAINT, 1, -1}}},
        {"items with post-paint",
         CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         CDRF_NOTIFYPOSTPAINT,
         0,
         {{CDDS_PREPAINT, 0, -1},
          {CDDS_ITEMPREPAINT, 0, -1},
          {CDDS_ITEMPOSTPAINT, 0, -1},
          {CDDS_ITEMPREPAINT, 1, -1},
          {CDDS_ITEMPOSTPAINT, 1, -1},
          {CDDS_POSTPAINT, 0, -1}}},
        {"sub-items",
         CDRF_NOTIFYITEMDRAW,
         CDRF_NOTIFYSUBITEMDRAW,
         CDRF_DODEFAULT,
         {{CDDS_PREPAINT, 0, -1},
          {CDDS_ITEMPREPAINT, 0, -1},
          {sub, 0, 0},
          {sub, 0, 1},
          {sub, 0, 2},
          {CDDS_ITEMPREPAINT, 1, -1},
          {sub, 1, 0},
          {sub, 1, 1},
          {sub, 1, 2}}},
        {"sub-items with post-paint",
         CDRF_NOTIFYITEMDRAW,
         CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         CDRF_NOTIFYPOSTPAINT,
         {{CDDS_PREPAINT, 0, -1},
          {CDDS_ITEMPREPAINT, 0, -1},
          {sub, 0, 0},
          {subPost, 0, 0},
          {sub, 0, 1},
          {subPost, 0, 1},
          {sub, 0, 2},
          {subPost, 0, 2},
          {CDDS_ITEMPOSTPAINT, 0, -1},
          {CDDS_ITEMPREPAINT, 1, -1},
          {sub, 1, 0},
          {subPost, 1, 0},
          {sub, 1, 1},
          {subPost, 1, 1},
          {sub, 1, 2},
          {subPost, 1, 2},
          {CDDS_ITEMPOSTPAINT, 1, -1}}},
        {"skipped items draw no sub-items",
         CDRF_NOTIFYITEMDRAW,
         CDRF_NOTIFYSUBITEMDRAW | CDRF_SKIPDEFAULT,
         0,
         {{CDDS_PREPAINT, 0, -1}, {CDDS_ITEMPREPAINT, 0, -1}, {CDDS_ITEMPREPAINT, 1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(2);
        UpdateWindow(parent);
        NotifyRecorder parentSide(log);
        parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
            if (nm->code != NM_CUSTOMDRAW || nm->hwndFrom != list)
                return std::nullopt;
            const DWORD stage = reinterpret_cast<NMCUSTOMDRAW*>(nm)->dwDrawStage;
            if (stage == CDDS_PREPAINT)
                return c.prepaint;
            if (stage == CDDS_ITEMPREPAINT)
                return c.itemPrepaint;
            if (stage == sub)
                return c.subPrepaint;
            // Stages not named in the case, such as the post-paint ones, are answered with 0, the
            // same value as CDRF_DODEFAULT.
            return 0;
        };
        Repaint(list);
        Stages stages;
        // Only notifications whose sender is the list are compared.
        for (const Notified& n : parentSide.Of({NM_CUSTOMDRAW})) {
            if (n.from == list)
                stages.push_back(Stage(n));
        }
        EXPECT_EQ(stages, c.stages);
        DestroyWindow(list);
    }
}

TEST_F(ListViews, ColoursWrittenBackAreDrawnAndSkippedCellsStayUndrawn)
{
    HWND list = MakeList(3);
    const COLORREF red = RGB(200, 0, 0);
    const COLORREF blue = RGB(0, 0, 200);
    const COLORREF green = RGB(0, 150, 0);
    NotifyRecorder parentSide(log);
    parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != NM_CUSTOMDRAW || nm->hwndFrom != list)
            return std::nullopt;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            // A text background set at row 2's item stage reaches every cell of the row, because
            // the row asks for no sub-item stage.
            if (row == 2)
                draw->clrTextBk = green;  // every cell of the row
            return row == 1 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            if (draw->iSubItem == 1) {
                draw->clrText = blue;
                draw->clrTextBk = red;
            }
            // Cell (1, 2) is skipped, so nothing is drawn over the erased background there.
            return draw->iSubItem == 2 ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
        default:
            return 0;
        }
    };
    Repaint(list);
    const RECT cell11 = SubRect(list, 1, 1, LVIR_BOUNDS);
    const RECT cell12 = SubRect(list, 1, 2, LVIR_BOUNDS);
    const RECT cell02 = SubRect(list, 0, 2, LVIR_BOUNDS);
    const RECT cell21 = SubRect(list, 2, 1, LVIR_BOUNDS);
    // ClientPixel gives 0xRRGGBB, so red RGB(200, 0, 0) reads as 0xC80000. The point near the
    // cell's right edge is past the text, where only the background shows.
    EXPECT_EQ(ClientPixel(list, cell11.right - 2, cell11.top + 1), 0xC80000u) << "the background written back";
    int blueInk = 0;
    // Counting pixels of exactly 0x0000C8, which is blue RGB(0, 0, 200), finds the cell's text
    // drawn in the colour written back.
    for (int y = cell11.top; y < cell11.bottom; ++y) {
        for (int x = cell11.left; x < cell11.right; ++x)
            blueInk += ClientPixel(list, x, y) == 0x0000C8u;
    }
    EXPECT_GT(blueInk, 0) << "the text colour written back";
    EXPECT_EQ(PixelsOtherThan(list, cell12, kWhite), 0) << "a skipped cell keeps the erased background";
    // Column 2 of row 0 was not skipped, so it has text ink, which shows the empty cell (1, 2) is
    // due to the skip.
    EXPECT_GT(PixelsOtherThan(list, cell02, kWhite), 0) << "the same column of another row has its text";
    // The pixel reading 0x009600 is green RGB(0, 150, 0) in cell (2, 1), which was never given a
    // sub-item stage.
    EXPECT_EQ(ClientPixel(list, cell21.right - 2, cell21.top + 1), 0x009600u) << "an item's colour in every cell";
}

TEST_F(ListViews, TheSelectionShowsInTheHighlightColoursWhileFocused)
{
    HWND list = MakeList(2, 0, LVS_EX_FULLROWSELECT);
    // The point (100, 39) is in row 1. With full-row select the click selects the row and focuses
    // the list.
    ClickAt(list, 100, kOrigin + kRow + 4);
    ASSERT_EQ(GetFocus(), list);
    UpdateWindow(list);
    const RECT cell = SubRect(list, 1, 2, LVIR_BOUNDS);
    const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t shown = ClientPixel(list, cell.right - 2, cell.top + 2);
    // GetSysColor returns 0x00BBGGRR. Swapping the red and blue bytes gives ClientPixel's 0xRRGGBB
    // layout.
    EXPECT_EQ(shown, ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF));
    // The same column one row up belongs to the unselected row 0 and stays white.
    EXPECT_EQ(ClientPixel(list, cell.right - 2, cell.top + 2 - kRow), kWhite);
}

TEST_F(ListViews, SubItemRectanglesAndHitTestsFollowTheColumns)
{
    struct Case {
        const char* name;
        DWORD exStyle;
        int item;
        int sub;
        int code;
        bool ok;
        RECT rect;
    } rects[] = {
        {"a sub-item", 0, 1, 1, LVIR_BOUNDS, true, {60, kOrigin + kRow, 160, kOrigin + 2 * kRow}},
        {"sub-item 0 is the whole row", 0, 1, 0, LVIR_BOUNDS, true, {0, kOrigin + kRow, 240, kOrigin + 2 * kRow}},
        {"the label", 0, 1, 0, LVIR_LABEL, true, {5, kOrigin + kRow, 60, kOrigin + 2 * kRow}},
        {"no icon", 0, 1, 0, LVIR_ICON, true, {5, kOrigin + kRow, 5, kOrigin + 2 * kRow}},
        {"a later label", 0, 0, 2, LVIR_LABEL, true, {160, kOrigin, 240, kOrigin + kRow}},
        {"after the check box",
         LVS_EX_CHECKBOXES,
         1,
         0,
         LVIR_LABEL,
         true,
         {22, kOrigin + kCheckRow, 60, kOrigin + 2 * kCheckRow}},
        {"no such sub-item", 0, 1, 3, LVIR_BOUNDS, false, {}},
        {"no such item", 0, 3, 0, LVIR_BOUNDS, false, {}},
        {"no item -1", 0, -1, 1, LVIR_BOUNDS, false, {}},
    };
    for (const Case& c : rects) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(3, 0, c.exStyle);
        bool ok = false;
        RECT r = SubRect(list, c.item, c.sub, c.code, &ok);
        EXPECT_EQ(ok, c.ok);
        // A failed call gives no rectangle, so the coordinates are compared only on success.
        if (c.ok) {
            EXPECT_EQ(r.left, c.rect.left);
            EXPECT_EQ(r.top, c.rect.top);
            EXPECT_EQ(r.right, c.rect.right);
            EXPECT_EQ(r.bottom, c.rect.bottom);
        }
        DestroyWindow(list);
    }

    struct Hit {
        const char* name;
        DWORD exStyle;
        POINT point;
        int item;
        int sub;
        UINT flags;
    } hits[] = {
        {"a label", 0, {30, kOrigin + kRow + 3}, 1, 0, LVHT_ONITEMLABEL},
        {"a sub-item", 0, {100, kOrigin + 2}, 0, 1, LVHT_ONITEMLABEL},
        {"the last column", 0, {239, kOrigin + 2 * kRow}, 2, 2, LVHT_ONITEMLABEL},
        {"right of the columns", 0, {250, kOrigin + kRow}, -1, -1, LVHT_NOWHERE},
        {"below the rows", 0, {30, kOrigin + 3 * kRow}, -1, -1, LVHT_NOWHERE},
        {"the header", 0, {30, 5}, -1, -1, LVHT_NOWHERE},
        {"the check box", LVS_EX_CHECKBOXES, {8, kOrigin + kCheckRow}, 1, 0, LVHT_ONITEMSTATEICON},
        {"the check box's far edge", LVS_EX_CHECKBOXES, {20, kOrigin + kCheckRow}, 1, 0, LVHT_ONITEMSTATEICON},
        {"beside the check box", LVS_EX_CHECKBOXES, {22, kOrigin + kCheckRow}, 1, 0, LVHT_ONITEMLABEL},
        {"outside the control", 0, {-3, kOrigin}, -1, -1, LVHT_TOLEFT},
    };
    for (const Hit& c : hits) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(3, 0, c.exStyle);
        LVHITTESTINFO info{};
        info.pt = c.point;
        // The message's return value must equal the iItem it writes, including -1 where nothing is
        // hit.
        EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item);
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.iSubItem, c.sub);
        EXPECT_EQ(info.flags, c.flags);
        DestroyWindow(list);
    }
}

TEST_F(ListViews, RedrawItemsInvalidatesTheRowsThatExistBetweenItsBounds)
{
    struct Case {
        const char* name;
        int first;
        int last;
        bool any;
        int top;
        int bottom;
    } cases[] = {
        {"rows 1 and 2", 1, 2, true, kOrigin + kRow, kOrigin + 3 * kRow},
        {"from 0 to the row count", 0, 4, true, kOrigin, kOrigin + 4 * kRow},
        {"below the first row", -3, 0, true, kOrigin, kOrigin + kRow},
        {"beyond the last row", 4, 9, false, 0, 0},
        {"first after last", 2, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(4);
        UpdateWindow(list);
        // Validating after the paint empties the update region, so GetUpdateRect sees only what
        // LVM_REDRAWITEMS adds.
        ValidateRect(list, nullptr);
        EXPECT_TRUE(SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(c.first), c.last));
        RECT update{};
        EXPECT_EQ(GetUpdateRect(list, &update, FALSE) != 0, c.any);
        if (c.any) {
            EXPECT_EQ(update.left, 0);
            // The invalid area spans the 240 pixels of columns, not the list's full 300-pixel
            // width.
            EXPECT_EQ(update.right, 240);
            EXPECT_EQ(update.top, c.top);
            EXPECT_EQ(update.bottom, c.bottom);
        }
        DestroyWindow(list);
    }
}

TEST_F(ListViews, AnItemInsertedInTheMiddleMovesTheRowsBelowIt)
{
    HWND list = MakeList(3);
    // Row 2 gets both the selection mark and the selection, so the test can check that both move
    // with the row.
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 2);
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&selected));
    // Inserting at 1 pushes the old rows 1 and 2 down to 2 and 3.
    EXPECT_EQ(AddRow(list, 1, 9), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    const wchar_t* names[] = {L"item 0", L"item 9", L"item 1", L"item 2"};
    const wchar_t* ports[] = {L"port 0", L"port 9", L"port 1", L"port 2"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(list, i, 0), names[i]);
        EXPECT_EQ(Text(list, i, 1), ports[i]);
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // The old rows keep their lParam values of 1000 + n. Row i below the new row holds old row
        // i - 1, so it holds 1000 + i - 1.
        EXPECT_EQ(item.lParam, i == 1 ? 1009 : 1000 + (i > 1 ? i - 1 : i));
    }
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 3);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.top, kOrigin + 2 * kRow);
    // Beyond the end appends; an item cannot be inserted as a sub-item.
    EXPECT_EQ(AddRow(list, 99, 7), 4);
    LVITEMW bad{};
    bad.mask = LVIF_TEXT;
    bad.iSubItem = 1;
    // An item whose iSubItem is not 0 is rejected with -1.
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bad)), -1);
}

TEST_F(ListViews, AColumnInsertedAtZeroIsLeftAlignedAndStaysSo)
{
    // Columns inserted one by one at 0, right-aligned: each was column 0
    // when it came, so every one shows its texts on the left; a column
    // inserted further right keeps its alignment.
    HWND list = Make(WC_LISTVIEWW, L"", LVS_REPORT, RECT{10, 10, 310, 210});
    // Each column is inserted at index 0, so they end up in reverse order: third, second, first.
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH;
        column.fmt = c == 1 ? LVCFMT_CENTER : LVCFMT_RIGHT;
        column.cx = 60;
        // Each insertion at 0 becomes column 0 at that moment, and column 0 is always shown
        // left-aligned whatever fmt asks. The alignment is not restored when a later insertion
        // pushes the column right.
        ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    }
    LVCOLUMNW right{};
    right.mask = LVCF_FMT | LVCF_WIDTH;
    right.fmt = LVCFMT_RIGHT;
    right.cx = 60;
    // Inserted at 2, this column is never column 0, so it keeps LVCFMT_RIGHT, giving columns left,
    // left, right, left.
    ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 2, reinterpret_cast<LPARAM>(&right)), 2);
    const int expected[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT};
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT;
        ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, expected[c]);
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The header item's format must agree with the list's column format at every index.
        ASSERT_TRUE(SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, expected[c]);
    }
    DestroyWindow(list);
}

TEST_F(ListViews, RowsAreAsHighAsTheSmallImagesAndOneMore)
{
    HWND list = MakeList(3);
    // Small images 27 pixels high make each row 27 + 1 = 28 high, so row 1 starts at 19 + 28.
    HIMAGELIST images = ImageList_Create(16, 27, ILC_COLOR24 | ILC_MASK, 1, 1);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.top, kOrigin + 28);
    EXPECT_EQ(r.bottom - r.top, 28);
    // With TRUE the message asks about small-icon spacing, and its high word is the vertical
    // spacing, the 28-pixel row.
    EXPECT_EQ(HIWORD(SendMessageW(list, LVM_GETITEMSPACING, TRUE, 0)), 28);
    EXPECT_EQ(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(images));
    DestroyWindow(list);  // the list takes its image lists with it
    // Without LVS_SHAREIMAGELISTS the list destroyed the image list along with itself, so
    // destroying it again is expected to fail.
    EXPECT_FALSE(ImageList_Destroy(images));
}

namespace {

// This holds the header's window procedure before subclassing, so EighteenHigh can call it.
WNDPROC g_headerProc = nullptr;

// A header that lays itself out 18 pixels high, as a subclass may.
LRESULT CALLBACK EighteenHigh(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The original layout runs first, and its result is then overridden. The header becomes 18
    // high with no position flags, and the area left for rows starts at y 18.
    LRESULT result = CallWindowProcW(g_headerProc, window, message, wParam, lParam);
    if (message == HDM_LAYOUT) {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        layout->pwpos->cy = 18;
        layout->pwpos->flags = 0;
        layout->prc->top = 18;
    }
    return result;
}

}  // namespace

TEST_F(ListViews, ASubclassedHeaderThatLaysItselfOut18HighMovesTheFirstRowThere)
{
    HWND list = MakeList(3);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(GetParent(header), list);
    g_headerProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EighteenHigh)));
    SetParent(header, list);  // as a list control that hosts its own header does
    // Resizing the list makes it lay out its header again, which runs the subclassed HDM_LAYOUT.
    SetWindowPos(list, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    // Row 0 now starts at 18, right under the shorter header, instead of at 19.
    EXPECT_EQ(r.top, 18);
    RECT headerRect;
    GetWindowRect(header, &headerRect);
    EXPECT_EQ(headerRect.bottom - headerRect.top, 18);
    LVHITTESTINFO info{};
    info.pt = POINT{30, 18};
    // y 18 now lies in row 0, although it would be the header's last line at the usual height.
    EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0);
}

TEST_F(ListViews, IndexesOutOfRangeChangeNothingAndGettersStayInTheirBuffers)
{
    HWND list = MakeList(2);
    // A 4-character buffer takes "por" and its terminator. Text fills the buffer with '#', so text
    // past the limit or a missing terminator would show.
    EXPECT_EQ(Text(list, 0, 1, 4), L"por");
    // An absent row or column must still leave a terminator at the start of the buffer, giving the
    // empty string.
    EXPECT_EQ(Text(list, 5, 0), L"");
    EXPECT_EQ(Text(list, 0, 7), L"");
    EXPECT_FALSE(SetText(list, 2, 0, L"x"));
    EXPECT_FALSE(SetText(list, -1, 0, L"x"));
    EXPECT_FALSE(SetText(list, 0, 3, L"x"));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state)));
    // Row 2 does not exist in this 2-row list, so its state reads as 0.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, ~0u), 0);
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 2, 0));
    // An out-of-range selection mark is refused with -1.
    EXPECT_EQ(SendMessageW(list, LVM_SETSELECTIONMARK, 0, 5), -1);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&column)));
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 3, 10));
    // An absent column reads as width 0.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0), 0);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.iSubItem = 4;
    item.pszText = const_cast<LPWSTR>(L"x");
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // None of the refused calls added or changed anything, and row 0 keeps its text.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(list, 0, 0), L"item 0");

    // Column titles come back within their buffers too.
    wchar_t title[4];
    // The same column struct is reused, now asking for text along with the width.
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
    // "Location" is cut to its first 3 characters plus the terminator.
    EXPECT_STREQ(title, L"Loc");
    EXPECT_EQ(column.cx, 80);
}

TEST_F(ListViews, ColoursAndExtendedStylesAreKept)
{
    HWND list = MakeList(1);
    struct Case {
        UINT set;
        UINT get;
        COLORREF value;
    } colours[] = {
        {LVM_SETBKCOLOR, LVM_GETBKCOLOR, RGB(1, 2, 3)},
        {LVM_SETTEXTCOLOR, LVM_GETTEXTCOLOR, RGB(4, 5, 6)},
        {LVM_SETTEXTBKCOLOR, LVM_GETTEXTBKCOLOR, CLR_NONE},
    };
    for (const Case& c : colours) {
        // Each colour must come back exactly as set, including CLR_NONE for the text background.
        EXPECT_TRUE(SendMessageW(list, c.set, 0, static_cast<LPARAM>(c.value)));
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list, c.get, 0, 0)), c.value);
    }
    // Setting an extended style returns the previous one, here none.
    EXPECT_EQ(SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES), 0);
    // wParam is a mask, so only LVS_EX_CHECKBOXES is taken from lParam and LVS_EX_INFOTIP is
    // ignored. The return value is the previous style, grid lines.
    EXPECT_EQ(SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES | LVS_EX_INFOTIP),
              LVS_EX_GRIDLINES);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    // Turning on check boxes gives the list a state image list, and existing items get image 1,
    // unchecked.
    EXPECT_NE(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0) << "the check boxes' images";
    EXPECT_EQ(State(list, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(ListViews, PaintingIntoAGivenDcEqualsNormalPainting)
{
    HWND list = MakeList(3, LVS_SHOWSELALWAYS, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    UpdateWindow(parent);
    RECT client;
    GetClientRect(list, &client);
    for (UINT message : {static_cast<UINT>(WM_PAINT), static_cast<UINT>(WM_PRINTCLIENT)}) {
        SCOPED_TRACE(message);
        // The canvas starts white and has the list's client size.
        Canvas canvas(client.right, client.bottom, kWhite);
        // Both WM_PAINT with a DC in wParam and WM_PRINTCLIENT draw into the canvas instead of the
        // window.
        SendMessageW(list, message, reinterpret_cast<WPARAM>(canvas.dc()),
                     message == WM_PRINTCLIENT ? PRF_CLIENT | PRF_ERASEBKGND : 0);
        int differing = 0;
        // Comparison starts at kOrigin because the header is a separate child window that neither
        // message draws into the canvas. The canvas pixel is masked to its 24 colour bits before
        // it is compared.
        for (int y = kOrigin; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x)
                differing += (canvas.at(x, y) & 0xFFFFFF) != ClientPixel(list, x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ListViews, AParentThatChangesTheListWhileItDrawsDoesNotKeepItPainting)
{
    HWND list = MakeList(3, LVS_SHOWSELALWAYS, LVS_EX_FULLROWSELECT);
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    UpdateWindow(parent);
    // Stripes through the list's own background colour, and the selection
    // taken away for the drawing and given back after it.
    int prepaints = 0;
    NotifyRecorder parentSide(log);
    parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != NM_CUSTOMDRAW || nm->hwndFrom != list)
            return std::nullopt;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            ++prepaints;
            // The parent changes the list while the list is painting: it sets the background
            // colour per row, clears the row's selection and, after row 1 is drawn, selects it
            // again. The list must not treat these changes as new invalidations that keep it
            // painting.
            SendMessageW(list, LVM_SETBKCOLOR, 0, row % 2 ? RGB(245, 245, 245) : RGB(255, 255, 255));
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
            return CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPOSTPAINT:
            if (row == 1) {
                state.state = LVIS_SELECTED;
                SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
            }
            return 0;
        default:
            return 0;
        }
    };
    Repaint(list);
    ProcessPendingMessages();
    // Three item prepaints for three rows means the list was painted once.
    EXPECT_EQ(prepaints, 3) << "one painting";
    RECT pending{};
    // Nothing is left to paint after the changes made during drawing.
    EXPECT_FALSE(GetUpdateRect(list, &pending, FALSE));
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED));
    const RECT row1 = SubRect(list, 1, 0, LVIR_LABEL);
    // 0xF5F5F5 is RGB(245, 245, 245), the colour set for odd rows. It is read just left of row 1's
    // label, which is inside the row but outside the label.
    EXPECT_EQ(ClientPixel(list, row1.left - 2, row1.top + 1), 0xF5F5F5u) << "the stripe of the list's colour";
}

TEST_F(ListViews, ScrollingSidewaysMovesTheColumnsAndTheHeaderByPixels)
{
    HWND list = MakeList(2);
    // Widening column 2 to 300 gives 60 + 100 + 300 = 460 pixels of columns, so the scroll range
    // is 0 to 459.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, 300);  // 460 pixels of columns in 300
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 459);
    SendMessageW(list, WM_HSCROLL, SB_LINEDOWN, 0);
    SendMessageW(list, WM_HSCROLL, SB_LINEDOWN, 0);
    // Two line-downs move the columns 16 pixels left, so column 1 starts at 60 - 16.
    EXPECT_EQ(SubRect(list, 0, 1, LVIR_BOUNDS).left, 60 - 16);
    RECT r;
    GetWindowRect(header, &r);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    // The header moves with the columns, 16 pixels left of the list's client origin.
    EXPECT_EQ(r.left - origin.x, -16);
    SendMessageW(list, LVM_SCROLL, 1000, 0);
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
    // Scrolling 1000 pixels stops where the page's right edge meets the end of the columns at 460.
    EXPECT_EQ(info.nPos, 460 - static_cast<int>(info.nPage)) << "no further than the last column's end";
}

TEST_F(ListViews, TheParentsFontAndItemStateAnswersAreDrawn)
{
    HWND list = MakeList(2, 0, LVS_EX_FULLROWSELECT);
    ClickAt(list, 100, kOrigin + 3);  // row 0 selected, the list focused
    // The negative height asks for a 24-pixel character height.
    HFONT big = CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
    NotifyRecorder parentSide(log);
    parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != NM_CUSTOMDRAW || nm->hwndFrom != list)
            return std::nullopt;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
            return 0;
        if (draw->nmcd.dwItemSpec == 0) {
            EXPECT_TRUE(draw->nmcd.uItemState & CDIS_SELECTED);
            EXPECT_TRUE(draw->nmcd.uItemState & CDIS_FOCUS);
            // Clearing CDIS_SELECTED before returning makes the list draw row 0 without the
            // highlight, though it stays selected and focused.
            draw->nmcd.uItemState &= ~CDIS_SELECTED;  // drawn as not selected
            return 0;
        }
        SelectObject(draw->nmcd.hdc, big);
        // CDRF_NEWFONT tells the list to draw row 1 with the font the parent selected into the DC.
        return CDRF_NEWFONT;
    };
    Repaint(list);
    const RECT cell0 = SubRect(list, 0, 2, LVIR_BOUNDS);
    EXPECT_EQ(ClientPixel(list, cell0.right - 2, cell0.top + 1), kWhite) << "no highlight";
    // "loc 1" in the 24-pixel font is twice as wide as "loc 0" in the list's.
    auto inkWidth = [&](int row) {
        const RECT cell = SubRect(list, row, 2, LVIR_BOUNDS);
        int right = cell.left;
        // The top and bottom lines are skipped because the cell edges can carry non-white pixels
        // that are not text.
        for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {  // inside row 0's focus rectangle
            for (int x = cell.left; x < cell.right - 1; ++x) {
                if (ClientPixel(list, x, y) != kWhite)
                    right = std::max(right, x + 1);
            }
        }
        // The ink width is measured from cell.left + 6, where the text is taken to start, to the
        // rightmost non-white pixel.
        return right - (cell.left + 6);
    };
    // The 24-pixel expectation doubles each term of the 12-pixel one: 4 × 6 + 3 becomes 4 × 12 +
    // 6, and the -1 is kept.
    EXPECT_EQ(inkWidth(0), 4 * 6 + 3 - 1);
    EXPECT_EQ(inkWidth(1), 4 * 12 + 6 - 1);
    DestroyWindow(list);
    // The font is deleted only after the list that drew with it has been destroyed.
    DeleteObject(big);
}
