// The list view driven by the mouse and the keyboard: clicks, check boxes,
// keys, the scroll bar and the wheel, the header's clicks and the info tip.
#include "listview_fixture.h"

TEST_F(ListViews, ACheckBoxClickTogglesTheStateImageAndTellsOldAndNew)
{
    // Check boxes make every row 17 pixels high, so row 1 spans y 36 to 53. Each item starts with
    // state image 1, the unchecked box.
    HWND list = MakeList(3, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(State(list, 1) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    NotifyRecorder parentSide(log);
    // The point (12, 41) lies on row 1's check box, since the hit tests in listview_test.cpp place
    // the state icon at x 8 to 20. Clicking there changes the state image and does not select the
    // row.
    ClickAt(list, 12, kOrigin + kCheckRow + 5);
    std::vector<Notified> changes = parentSide.Of({LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK});
    ASSERT_EQ(changes.size(), 3u);
    // The changing and changed notifications both carry only the state-image bits: old image 1,
    // new image 2.
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(changes[k].code, k == 0 ? LVN_ITEMCHANGING : LVN_ITEMCHANGED);
        EXPECT_EQ(changes[k].item, 1);
        EXPECT_EQ(changes[k].changed, LVIF_STATE);
        EXPECT_EQ(changes[k].oldState, INDEXTOSTATEIMAGEMASK(1));
        EXPECT_EQ(changes[k].newState, INDEXTOSTATEIMAGEMASK(2));
    }
    EXPECT_EQ(changes[2].code, NM_CLICK);
    EXPECT_EQ(changes[2].item, 1);
    // The whole state equals image 2 with no LVIS_SELECTED or LVIS_FOCUSED bit, so the click only
    // checked the row.
    EXPECT_EQ(State(list, 1), INDEXTOSTATEIMAGEMASK(2)) << "checked, not selected";

    // Space toggles the focused item; a refused change stays undone.
    ClickAt(list, 100, kOrigin + 5);
    // Clearing here means the count at the end covers only the two Space presses, not the click on
    // row 0 at y 24.
    parentSide.seen.clear();
    Press(VK_SPACE);
    EXPECT_EQ(State(list, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    // Answering TRUE to LVN_ITEMCHANGING refuses the change. Every other notification gets nullopt
    // and keeps the recorder's default answer.
    parentSide.answer = [](NMHDR* nm) -> std::optional<LRESULT> {
        return nm->code == LVN_ITEMCHANGING ? std::optional<LRESULT>(TRUE) : std::nullopt;
    };
    Press(VK_SPACE);
    EXPECT_EQ(State(list, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    // Only the first Space produced an LVN_ITEMCHANGED. The refused press leaves row 0 checked and
    // sends no changed notification.
    EXPECT_EQ(parentSide.Codes({LVN_ITEMCHANGED}).size(), 1u);
}

TEST_F(ListViews, KeysMoveTheSelectionAndTellEachItemsOldAndNewState)
{
    // Each case lists, in order of arrival, the LVN_ITEMCHANGED notifications one key sends as
    // (item, old, new). The cases run in sequence on the same list, so each one starts where the
    // last ended. Page Down goes from row 0 to row 5 because all 6 rows fit on one page of 11. Up
    // after Shift+Down drops row 2 and keeps row 1 selected while it regains the focus.
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    using Change = std::tuple<int, UINT, UINT>;  // item, old, new
    struct Case {
        const char* name;
        BYTE key;
        BYTE modifier;
        std::vector<Change> changes;
    } steps[] = {
        {"down", VK_DOWN, 0, {{0, both, 0}, {1, 0, both}}},
        {"shift down extends", VK_DOWN, VK_SHIFT, {{1, both, LVIS_SELECTED}, {2, 0, both}}},
        {"up", VK_UP, 0, {{2, both, 0}, {1, LVIS_SELECTED, both}}},
        {"end", VK_END, 0, {{1, both, 0}, {5, 0, both}}},
        {"home", VK_HOME, 0, {{5, both, 0}, {0, 0, both}}},
        {"page down to the last row shown", VK_NEXT, 0, {{0, both, 0}, {5, 0, both}}},
        {"ctrl up moves the focus only", VK_UP, VK_CONTROL, {{5, both, LVIS_SELECTED}, {4, 0, LVIS_FOCUSED}}},
    };
    HWND list = MakeList(6);
    // The point (30, 22) is row 0's label, which leaves row 0 selected and focused before the
    // first key.
    ClickAt(list, 30, kOrigin + 3);
    ASSERT_EQ(State(list, 0), both);
    NotifyRecorder parentSide(log);
    for (const Case& c : steps) {
        SCOPED_TRACE(c.name);
        parentSide.seen.clear();
        Press(c.key, c.modifier);
        std::vector<Change> changes;
        for (const Notified& n : parentSide.Of({LVN_ITEMCHANGED}))
            changes.push_back({n.item, n.oldState, n.newState});
        EXPECT_EQ(changes, c.changes);
    }
    // After Ctrl+Up moves only the focus to row 4, row 5 is still the single selected row.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListViews, TheScrollBarTheWheelAndTheKeysScrollByRows)
{
    HWND list = MakeList(20);
    // With a 200-pixel client under a 19-pixel header, (200 - 19) / 16 gives 11 whole rows.
    const int perPage = (200 - kOrigin) / kRow;
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), perPage);
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    // Twenty rows give a scroll range of 0 to 19 with a page of 11, so the last page starts at row
    // 9.
    EXPECT_EQ(info.nMax, 19);
    EXPECT_EQ(info.nPage, static_cast<UINT>(perPage));
    auto top = [&] { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); };
    const int last = 20 - perPage;  // the top row of the last page
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(top(), 1);
    // Page Down from top 1 would reach 12, but it is held at 9 so the last page stays full.
    SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(top(), last) << "no further than the last page";
    SetFocus(list);
    // One WHEEL_DELTA notch upward scrolls three rows, from top 9 to 6.
    InjectMouseWheel(WHEEL_DELTA);
    ProcessPendingMessages();
    EXPECT_EQ(top(), last - 3);
    // LVM_SCROLL takes pixels. Here -32 is two 16-pixel rows up, so top goes from 6 to 4.
    SendMessageW(list, LVM_SCROLL, 0, -2 * kRow);
    EXPECT_EQ(top(), last - 5);
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
    EXPECT_EQ(top(), 0);
    // The click focuses row 0 and End then moves the focus to row 19, scrolling the view so the
    // last page shows.
    ClickAt(list, 30, kOrigin + 3);
    Press(VK_END);
    EXPECT_EQ(top(), 20 - perPage);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 19);
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nPos, 20 - perPage);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&r));
    // Row 19 is the eleventh row shown, so its top is 19 + 10 × 16 = 179.
    EXPECT_EQ(r.top, kOrigin + (perPage - 1) * kRow);
}

TEST_F(ListViews, TheHeaderResizesColumnsAndItsClicksReachTheParent)
{
    HWND list = MakeList(2);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    NotifyRecorder parentSide(log);
    // A click on column 1's title.
    POINT title{100, 5};
    ClientToScreen(header, &title);
    InjectClick(title.x, title.y);
    ProcessPendingMessages();
    // The header's own HDN_ITEMCLICKW is expected first, then the list's LVN_COLUMNCLICK naming
    // sub-item 1.
    std::vector<Notified> clicks = parentSide.Of({LVN_COLUMNCLICK, HDN_ITEMCLICKW});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].code, HDN_ITEMCLICKW);
    EXPECT_EQ(clicks[0].from, header);
    EXPECT_EQ(clicks[1].code, LVN_COLUMNCLICK);
    EXPECT_EQ(clicks[1].from, list);
    EXPECT_EQ(clicks[1].subItem, 1);

    // Column 0's divider: refused by the list's parent, then allowed.
    for (LRESULT refuse : {TRUE, FALSE}) {
        // The lambda captures refuse by reference, so each pass of the loop answers with that
        // pass's value. TRUE blocks the divider drag of column 0.
        parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
            if (nm->code == HDN_BEGINTRACKW && reinterpret_cast<NMHEADERW*>(nm)->iItem == 0)
                return refuse;
            return std::nullopt;
        };
        // Dragging column 0's divider from x 60 to x 90 leaves the width at 60 when refused and
        // makes it 90 when allowed.
        Drag(header, POINT{60, 8}, POINT{90, 8});
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), refuse ? 60 : 90);
    }
    // After the allowed drag, column 1 starts where column 0 now ends, at 90.
    EXPECT_EQ(SubRect(list, 0, 1, LVIR_BOUNDS).left, 90) << "the columns follow the header";
}

namespace {

// The visible tool tip of the thread, or null.
HWND ShownToolTip()
{
    HWND found = nullptr;
    // EnumWindows walks the top-level windows. The lambda has no capture so it converts to the
    // callback type, and it hands its result back through the LPARAM pointer. It returns TRUE to
    // keep going, so the last visible tool-tip window enumerated is the one kept.
    EnumWindows(
        [](HWND window, LPARAM result) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == TOOLTIPS_CLASSW && IsWindowVisible(window))
                *reinterpret_cast<HWND*>(result) = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

TEST_F(ListViews, AnInfoTipShowsWhatTheParentGivesForTheItemUnderTheMouse)
{
    // The installed virtual clock lets the hover delay pass through Advance instead of by waiting.
    VirtualClock clock;
    clock.Install();
    HWND list = MakeList(3, 0, LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
    // Row 2's column-1 text is too long for the column's 100 pixels, so the list shows it cut
    // short.
    SetText(list, 2, 1, L"a port text far too long for its column");
    struct Asked {
        int item;
        int subItem;
        DWORD flag;
        std::wstring given;
    };
    std::vector<Asked> asked;
    NotifyRecorder parentSide(log);
    parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != LVN_GETINFOTIPW)
            return std::nullopt;
        auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(nm);
        // Each request is recorded with the text the list had already put into pszText before the
        // parent appends anything.
        asked.push_back({tip->iItem, tip->iSubItem, tip->dwFlag, tip->pszText});
        // The count leaves room for the terminator. For example, with cchTextMax 10 and 3
        // characters already there, at most 6 more are appended.
        wcsncat(tip->pszText, L" (more)", static_cast<size_t>(tip->cchTextMax) - wcslen(tip->pszText) - 1);
        return 0;
    };
    auto hover = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(list, &p);
        InjectMouseMove(p.x, p.y);
        ProcessPendingMessages();
        // Advancing by the double-click time covers the tool tip's initial delay, and the second
        // ProcessPendingMessages delivers the timer that shows the tip.
        clock.Advance(GetDoubleClickTime());
        ProcessPendingMessages();
    };
    // The point (100, 38) is row 1's "port 1", which fits its column. The list asks with
    // LVGIT_UNFOLDED and an empty text.
    hover(100, kOrigin + kRow + 3);
    EXPECT_NE(ShownToolTip(), nullptr);
    hover(100, kOrigin + 2 * kRow + 3);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].item, 1);
    EXPECT_EQ(asked[0].subItem, 1);
    EXPECT_EQ(asked[0].flag, LVGIT_UNFOLDED);
    EXPECT_EQ(asked[0].given, L"");
    EXPECT_EQ(asked[1].item, 2);
    // For the text cut short, the flag is 0 and the list offers the full text for the tip.
    EXPECT_EQ(asked[1].flag, 0u) << "a text cut short";
    EXPECT_EQ(asked[1].given, L"a port text far too long for its column");
    // y 99 is row 5, but the list has only rows 0 to 2, so no item is under the mouse.
    hover(100, kOrigin + 5 * kRow);
    EXPECT_EQ(ShownToolTip(), nullptr) << "no item, no tip";
}

TEST_F(ListViews, AParentThatDestroysTheListForItsInfoTipEndsCleanly)
{
    VirtualClock clock;
    clock.Install();
    HWND list = MakeList(3, 0, LVS_EX_INFOTIP);
    int asked = 0;
    NotifyRecorder parentSide(log);
    parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
        // The hwndFrom check keeps the answer to the list's own requests, so it destroys the list
        // only once.
        if (nm->code == LVN_GETINFOTIPW && nm->hwndFrom == list) {
            ++asked;
            wcscpy(reinterpret_cast<NMLVGETINFOTIPW*>(nm)->pszText, L"gone with the list");
            DestroyWindow(list);
        }
        return std::nullopt;
    };
    POINT p{30, kOrigin + kRow + 3};
    ClientToScreen(list, &p);
    InjectMouseMove(p.x, p.y);
    ProcessPendingMessages();
    clock.Advance(GetDoubleClickTime());
    ProcessPendingMessages();
    // The list asked exactly once, is gone afterwards, and left no tip showing.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(ShownToolTip(), nullptr);
}

TEST_F(ListViews, ClicksWithShiftAndCtrlExtendAndToggleTheSelection)
{
    // LVM_GETNEXTITEM from -1 returns the selected rows in ascending order and stops at -1.
    auto selected = [](HWND list) {
        std::vector<int> rows;
        for (int i = -1;
             (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            rows.push_back(i);
        return rows;
    };
    // The modifier is held only around the click. The extra ProcessPendingMessages delivers its
    // release.
    auto clickRow = [&](HWND list, int row, BYTE modifier) {
        if (modifier)
            InjectKey(modifier, true);
        ClickAt(list, 100, kOrigin + row * kRow + 3);
        if (modifier)
            InjectKey(modifier, false);
        ProcessPendingMessages();
    };
    struct Case {
        const char* name;
        DWORD style;
        std::vector<std::pair<int, BYTE>> clicks;
        std::vector<int> rows;
        int focused;
    } cases[] = {
        {"shift extends from the mark", 0, {{1, 0}, {3, VK_SHIFT}}, {1, 2, 3}, 3},
        {"ctrl toggles one row", 0, {{1, 0}, {3, VK_SHIFT}, {2, VK_CONTROL}}, {1, 3}, 2},
        {"a plain click keeps one row", 0, {{1, 0}, {3, VK_SHIFT}, {0, 0}}, {0}, 0},
        {"one row only", LVS_SINGLESEL, {{1, 0}, {3, VK_SHIFT}}, {3}, 3},
        {"a click below the rows clears the selection", 0, {{1, 0}, {4, 0}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(4, c.style, LVS_EX_FULLROWSELECT);
        for (const auto& [row, modifier] : c.clicks)
            clickRow(list, row, modifier);
        EXPECT_EQ(selected(list), c.rows);
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), c.focused);
        // Each case's list is destroyed so that the next case's list, made at the same place, is
        // the only one under the clicks.
        DestroyWindow(list);
    }
}
