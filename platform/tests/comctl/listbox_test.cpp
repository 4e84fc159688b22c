/*
 * Tests list boxes and drop-down-list combo boxes made in the fixture's parent window. Items are
 * added by message and read back through LB_GETTEXTLEN and LB_GETTEXT. Keys, clicks and the wheel
 * are injected and processed before each check, and the tests check selection, notifications,
 * scrolling, sizes and colours. ComboBoxes extends ListBoxes with MakeCombo and DroppedList.
 * DroppedList finds the combo's pop-up list so list helpers such as ItemPoint work on it.
 */
#include <string>
#include <vector>

#include "testing/canvas.h"
#include "testing/control_fixture.h"
#include "win/input.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

class ListBoxes : public ControlTest {
protected:
    // The list is 140 wide and height tall at (10, 10). Texts go through LB_ADDSTRING, so with
    // LBS_SORT they end up in sorted order rather than the given one.
    HWND MakeList(DWORD style, std::vector<const wchar_t*> texts, int height = 100)
    {
        HWND list = Make(WC_LISTBOXW, L"", style, RECT{10, 10, 150, 10 + height});
        for (const wchar_t* text : texts)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        return list;
    }

    static std::wstring ItemText(HWND list, int index)
    {
        // The length is read first to size the buffer. LB_ERR (negative) for a bad index becomes
        // the "<error>" marker, which shows up in a failed comparison.
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length < 0)
            return L"<error>";
        // One extra character makes room for the terminator that LB_GETTEXT writes; resize then
        // drops it.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        return text;
    }

    static std::vector<std::wstring> Items(HWND list)
    {
        std::vector<std::wstring> items;
        // The count is asked again on each pass.
        for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i)
            items.push_back(ItemText(list, i));
        return items;
    }

    // The screen point of an item's middle.
    static POINT ItemPoint(HWND list, int index)
    {
        const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        // Client coordinates are turned to screen coordinates for the click. With item height 16,
        // top index 2 and index 5, y is 3 × 16 + 8 = 56. The item must be visible, since an index
        // above the top gives a negative y.
        POINT p{20, (index - top) * height + height / 2};
        ClientToScreen(list, &p);
        return p;
    }

    // The height of a line of the font.
    LRESULT LineOf(HFONT f) const
    {
        // The font is selected into the parent's DC only to read its metrics; the previous object
        // is put back before the DC is released.
        HDC dc = GetDC(parent);
        HGDIOBJ previous = SelectObject(dc, f);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(parent, dc);
        return metrics.tmHeight;
    }

    static void Key(BYTE key)
    {
        // Messages are processed after each press, so the control has handled the key before the
        // next step checks it.
        InjectKeyPress(key);
        ProcessPendingMessages();
    }
};

}  // namespace

TEST_F(ListBoxes, AddedTextsKeepTheirOrderOrAreSortedWithoutCase)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<const wchar_t*> added;
        std::vector<LRESULT> indexes;  // what LB_ADDSTRING answered
        std::vector<std::wstring> items;
    } cases[] = {
        {"unsorted", 0, {L"SHA", L"MD5", L"des"}, {0, 1, 2}, {L"SHA", L"MD5", L"des"}},
        {"sorted", LBS_SORT, {L"SHA", L"MD5", L"des"}, {0, 0, 0}, {L"des", L"MD5", L"SHA"}},
        {"sorted, equal texts after the first", LBS_SORT, {L"b", L"a", L"B"}, {0, 0, 2}, {L"a", L"b", L"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(c.style, {});
        std::vector<LRESULT> indexes;
        for (const wchar_t* text : c.added)
            indexes.push_back(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(Items(list), c.items);
        EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.items.size()));
        DestroyWindow(list);
    }
}

TEST_F(ListBoxes, MessagesCheckTheirIndexes)
{
    HWND list = MakeList(LBS_NOTIFY, {L"one", L"two", L"three"});
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "nothing selected at first";
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    // Item data is 0 until set, as index 0 shows.
    EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, 1, 0x1234), TRUE);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 0x1234);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 0, 0), 0);

    struct Case {
        UINT message;
        WPARAM index;
    } bad[] = {
        {LB_SETITEMDATA, 3},
        {LB_GETITEMDATA, 3},
        {LB_GETTEXTLEN, 3},
        {LB_GETTEXTLEN, static_cast<WPARAM>(-1)},
        {LB_GETITEMDATA, static_cast<WPARAM>(-5)},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.index);
        EXPECT_EQ(SendMessageW(list, c.message, c.index, 99), LB_ERR);
    }
    wchar_t buffer[8] = L"keep";
    // A failing LB_GETTEXT leaves the buffer untouched; a successful one answers the length
    // without the terminator.
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_STREQ(buffer, L"keep");
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, L"three");

    // An index past the end answers LB_ERR and also clears the selection.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "a bad index selects nothing";
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    // -1 removes the selection, and the call still answers LB_ERR.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_TRUE(Notifications(list).empty()) << "messages notify nothing";
}

TEST_F(ListBoxes, AnAddedItemAboveTheSelectionKeepsItSelected)
{
    HWND list = MakeList(LBS_SORT, {L"b", L"d"});
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a"));
    // The sorted "a" goes in at 0 and pushes "d" from 1 to 2, and the selection moves with "d".
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(ItemText(list, 2), L"d");
}

TEST_F(ListBoxes, KeysAndClicksSelectAndNotifyWithLbsNotify)
{
    std::vector<const wchar_t*> texts;
    std::vector<std::wstring> storage;
    // All strings are stored before any pointer is taken, because pushing into storage later could
    // move them and leave the pointers in texts dangling.
    for (int i = 0; i < 20; ++i)
        storage.push_back(L"item " + std::to_wstring(i));
    for (const std::wstring& s : storage)
        texts.push_back(s.c_str());
    for (DWORD notify : {0u, LBS_NOTIFY}) {
        SCOPED_TRACE(notify ? "LBS_NOTIFY" : "without LBS_NOTIFY");
        HWND list = MakeList(WS_VSCROLL | notify, texts);
        const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        RECT client;
        GetClientRect(list, &client);
        // Only whole rows count: a 96-pixel client area with 16-pixel items gives 6.
        const int rows = client.bottom / height;
        SetFocus(list);
        log.Clear();
        struct Step {
            BYTE key;
            LRESULT selection;
        } steps[] = {
            {VK_DOWN, 0}, {VK_DOWN, 1}, {VK_UP, 0},          {VK_UP, 0},
            {VK_END, 19}, {VK_HOME, 0}, {VK_NEXT, rows - 1}, {VK_PRIOR, 0},
        };
        size_t changes = 0;
        LRESULT previous = LB_ERR;
        for (const Step& s : steps) {
            Key(s.key);
            EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), s.selection) << "key " << int(s.key);
            // Counts the steps where the selection changed. The start is LB_ERR, so the repeated
            // Up at 0 is the only step that does not count, with rows above 1.
            changes += s.selection != previous;
            previous = s.selection;
        }
        EXPECT_EQ(Count(list, LBN_SELCHANGE), notify ? changes : 0u);

        // End scrolled the last item into view; a click picks the item under the pointer.
        Key(VK_END);
        // End brought item 19 into the bottom row, so the top index is 20 - rows.
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 20 - rows);
        POINT p = ItemPoint(list, 18);
        log.Clear();
        InjectClick(p.x, p.y);
        ProcessPendingMessages();
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 18);
        EXPECT_EQ(Count(list, LBN_SELCHANGE), notify ? 1u : 0u);

        // The wheel scrolls three lines a notch; the scroll bar follows.
        InjectMouseMove(p.x, p.y);
        InjectMouseWheel(WHEEL_DELTA);
        ProcessPendingMessages();
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 20 - rows - 3);
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(list, SB_VERT, &info);
        // The scroll range runs over the 20 items (0 to 19), the page is the visible rows, and the
        // position follows the top index.
        EXPECT_EQ(info.nMax, 19);
        EXPECT_EQ(info.nPage, static_cast<UINT>(rows));
        EXPECT_EQ(info.nPos, 20 - rows - 3);
        DestroyWindow(list);
    }
}

TEST_F(ListBoxes, TheSelectedRowShowsInTheHighlightOverTheParentsBrush)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    // Only WM_CTLCOLORLISTBOX gets the green brush; every other message keeps its normal handling.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CTLCOLORLISTBOX)
            return reinterpret_cast<LRESULT>(green);
        return std::nullopt;
    };
    HWND list = MakeList(0, {L"one", L"two", L"three"});
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    UpdateWindow(parent);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    // x 120 lies inside the 140-wide list. Row 0 is unselected, row 1 is the selected "two", and 3
    // × height + 2 lies below the third and last item.
    EXPECT_EQ(ClientPixel(list, 120, height / 2), 0x00C800u) << "an unselected row";
    EXPECT_EQ(ClientPixel(list, 120, height + height / 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(ClientPixel(list, 120, 3 * height + 2), 0x00C800u) << "below the items";
    log.answer = nullptr;
    DestroyWindow(list);
    DeleteObject(green);
}

namespace {

class ComboBoxes : public ListBoxes {
protected:
    HWND MakeCombo(DWORD style, std::vector<const wchar_t*> texts)
    {
        // The 150-pixel height asked for here is not kept; the window shrinks to one field high,
        // as the next test checks.
        HWND combo = Make(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | style, RECT{10, 10, 150, 160});
        for (const wchar_t* text : texts)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        return combo;
    }

    // The combo box's list: the thread's visible "ComboLBox" pop-up.
    static HWND DroppedList()
    {
        HWND found = nullptr;
        // Top-level windows are listed; the callback returns TRUE so the walk never stops early.
        // The last visible "ComboLBox" found wins, and nullptr means no list is dropped.
        EnumWindows(
            [](HWND window, LPARAM result) {
                wchar_t name[32] = {};
                GetClassNameW(window, name, 32);
                if (std::wstring(name) == L"ComboLBox" && IsWindowVisible(window))
                    *reinterpret_cast<HWND*>(result) = window;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
};

}  // namespace

TEST_F(ComboBoxes, TheWindowIsOneFieldHighAndTheRestIsTheList)
{
    HWND combo = MakeCombo(0, {L"MD5", L"SHA"});
    const LRESULT line = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    // With wParam 0 the list's item height is one line of the fixture's font.
    EXPECT_EQ(line, LineOf(font));
    // -1 asks for the selection field, which is two pixels taller than an item.
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), line + 2);
    RECT rect;
    GetWindowRect(combo, &rect);
    // Window height = field + two edges + 2: with a 16-pixel line and 2-pixel edges, 18 + 4 + 2 =
    // 24.
    EXPECT_EQ(rect.bottom - rect.top, line + 2 + 2 * GetSystemMetrics(SM_CYEDGE) + 2);
    EXPECT_EQ(rect.right - rect.left, 140);
}

TEST_F(ComboBoxes, MessagesGiveTheirStateSortedAndChecked)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<LRESULT> indexes;
        const wchar_t* first;
    } cases[] = {
        {"as added", 0, {0, 1}, L"SHA"},
        {"sorted", CBS_SORT, {0, 0}, L"MD5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND combo = MakeCombo(c.style, {});
        std::vector<LRESULT> indexes;
        for (const wchar_t* text : {L"SHA", L"MD5"})
            indexes.push_back(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(Text(combo), L"");
        // Selecting an item puts its text in the field; the bad index later clears both.
        EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 0, 0), 0);
        EXPECT_EQ(Text(combo), c.first);
        EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 1, 1), TRUE);
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 1);
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 0);
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 2, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 2, 5), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), CB_ERR);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "a bad index selects nothing";
        EXPECT_EQ(Text(combo), L"");
        EXPECT_TRUE(Notifications(combo).empty());
        DestroyWindow(combo);
    }
}

TEST_F(ComboBoxes, GetTextTruncatesToTheCallersBuffer)
{
    HWND combo = MakeCombo(0, {L"Broadcast"});
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    wchar_t buffer[6] = L"xxxxx";
    // With room for 4 characters, 3 are copied plus the terminator. WM_GETTEXT answers 3 while the
    // full length stays 9.
    EXPECT_EQ(SendMessageW(combo, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_STREQ(buffer, L"Bro");
    EXPECT_EQ(SendMessageW(combo, WM_GETTEXTLENGTH, 0, 0), 9);
}

TEST_F(ComboBoxes, TheMouseDropsTheListAndPicksAnItem)
{
    HWND combo = MakeCombo(0, {L"one", L"two", L"three"});
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    log.Clear();
    // The fixture's Click both focuses the box and drops its list.
    Click(combo);
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = DroppedList();
    ASSERT_NE(list, nullptr);
    RECT field, dropped;
    GetWindowRect(combo, &field);
    GetWindowRect(list, &dropped);
    EXPECT_EQ(dropped.top, field.bottom);
    EXPECT_EQ(dropped.left, field.left);
    EXPECT_EQ(dropped.right, field.right);
    // The list sits right under the field, as wide as it, with room for its three items and two
    // pixels of border.
    EXPECT_EQ(dropped.bottom - dropped.top, 3 * SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0) + 2)
        << "as high as its items";

    // The pop-up answers list-box messages, so ItemPoint works on it.
    POINT p = ItemPoint(list, 2);
    InjectClick(p.x, p.y);
    ProcessPendingMessages();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(combo), L"three");
    EXPECT_EQ(Notifications(combo), std::vector<UINT>{CBN_SELCHANGE});
    // Closing the list released the mouse capture.
    EXPECT_EQ(GetCapture(), nullptr);

    // A press outside the dropped list closes it unchanged.
    log.Clear();
    Click(combo);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The pointer rests on item 0 before the press elsewhere, so the case checks that the item
    // under the pointer is not taken.
    InjectMouseMove(ItemPoint(list, 0).x, ItemPoint(list, 0).y);
    InjectClick(390, 290);
    ProcessPendingMessages();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Notifications(combo).empty());

    // A second click on the field closes it too.
    Click(combo);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    Click(combo);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxes, KeysSelectAtOnceOrThroughTheDroppedList)
{
    struct Case {
        const char* name;
        std::vector<std::pair<BYTE, bool>> keys;  // key, with Alt
        LRESULT selection;
        // Each case starts with "b" (index 1) selected among four items, and changes counts
        // CBN_SELCHANGE.
        size_t changes;
        bool dropped;
    } cases[] = {
        {"down on the closed box", {{VK_DOWN, false}, {VK_DOWN, false}}, 3, 2, false},
        {"up stops at the first", {{VK_UP, false}, {VK_UP, false}}, 0, 1, false},
        {"end", {{VK_END, false}}, 3, 1, false},
        {"F4 drops", {{VK_F4, false}}, 1, 0, true},
        {"Alt+Down drops", {{VK_DOWN, true}}, 1, 0, true},
        {"down in the list then Enter",
         {{VK_F4, false}, {VK_DOWN, false}, {VK_DOWN, false}, {VK_RETURN, false}},
         3,
         1,
         false},
        {"Esc leaves it unchanged", {{VK_F4, false}, {VK_DOWN, false}, {VK_ESCAPE, false}}, 1, 0, false},
        {"F4 again takes the item", {{VK_F4, false}, {VK_UP, false}, {VK_F4, false}}, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND combo = MakeCombo(0, {L"a", L"b", L"c", L"d"});
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        SetFocus(combo);
        log.Clear();
        for (auto [key, alt] : c.keys) {
            // Alt is held by pressing VK_MENU around the key and letting it go afterwards.
            if (alt)
                InjectKey(VK_MENU, true);
            Key(key);
            if (alt)
                InjectKey(VK_MENU, false);
            ProcessPendingMessages();
        }
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection);
        EXPECT_EQ(Count(combo, CBN_SELCHANGE), c.changes);
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropped);
        DestroyWindow(combo);
        // Destroying the box also takes its pop-up list away.
        EXPECT_EQ(DroppedList(), nullptr) << "the list goes with the box";
    }
}

TEST_F(ComboBoxes, TheFieldAndTheListTakeTheParentsColours)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    std::vector<HWND> askedFor;
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_CTLCOLORLISTBOX)
            return std::nullopt;
        // lParam names the control the colour is for, so the list records which control asked.
        askedFor.push_back(reinterpret_cast<HWND>(lParam));
        return reinterpret_cast<LRESULT>(green);
    };
    HWND combo = MakeCombo(0, {L"one", L"two"});
    UpdateWindow(parent);
    EXPECT_EQ(ClientPixel(combo, 5, 5), 0x00C800u);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    // F4 is sent straight to the box instead of injected, so the list drops at once without
    // message processing.
    SendMessageW(combo, WM_KEYDOWN, VK_F4, 0);
    HWND list = DroppedList();
    ASSERT_NE(list, nullptr);
    UpdateWindow(list);
    const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(ClientPixel(list, 60, height / 2), 0x00C800u);
    // Row 0 shows the parent's green; row 1, the selected "two", shows the highlight.
    EXPECT_EQ(ClientPixel(list, 60, height + height / 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    for (HWND asked : askedFor)
        EXPECT_EQ(asked, combo) << "the parent hears of the box, not of its list";
    log.answer = nullptr;
    DestroyWindow(combo);
    DeleteObject(green);
}
