/*
 * Drives the tab control through its messages and through injected input. Helpers insert a tab
 * with a caption and an lParam, read captions back through a 64-character buffer, and click a tab
 * at the centre of its item rectangle. The tests cover where inserts land, how the selection
 * follows inserts and deletes, how getters bound the caller's buffer and reject bad indices, where
 * tabs and the display area lie, how the parent can veto a change through TCN_SELCHANGING, and the
 * pixels around the selected tab. Replies from the parent come from the log's answer hook, which
 * each test clears before its captures go out of scope.
 */
#include <string>
#include <vector>

#include "testing/canvas.h"
#include "testing/control_fixture.h"
#include "win/input.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

class Tabs : public ControlTest {
protected:
    // Inserts each caption at index 1000, beyond any count used here, which the control treats as
    // an append, so captions keep their listed order.
    HWND MakeTabs(std::vector<const wchar_t*> captions, DWORD style = 0)
    {
        HWND tabs = Make(WC_TABCONTROLW, L"", style, RECT{10, 10, 310, 210});
        for (const wchar_t* caption : captions)
            Insert(tabs, 1000, caption);
        return tabs;
    }

    // Returns the control's reply to TCM_INSERTITEMW: the index the tab landed at, or -1 when the
    // insert is refused. The position is passed on unchanged, so tests can probe out-of-range
    // values.
    static LRESULT Insert(HWND tabs, WPARAM at, const wchar_t* caption, LPARAM param = 0)
    {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<wchar_t*>(caption);
        item.lParam = param;
        return SendMessageW(tabs, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item));
    }

    static std::wstring Caption(HWND tabs, int index)
    {
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        if (!SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
            return L"<none>";
        return text;
    }

    static std::vector<std::wstring> Captions(HWND tabs)
    {
        std::vector<std::wstring> captions;
        for (int i = 0; i < SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0); ++i)
            captions.push_back(Caption(tabs, i));
        return captions;
    }

    static RECT ItemRect(HWND tabs, int index)
    {
        RECT rect{};
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return rect;
    }

    // Clicks the centre of the tab's item rectangle, mapped from the control's client coordinates
    // to the screen. It pumps messages so every notification has reached the parent before it
    // returns.
    void ClickTab(HWND tabs, int index)
    {
        RECT r = ItemRect(tabs, index);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(tabs, &p);
        InjectClick(p.x, p.y);
        ProcessPendingMessages();
    }
};

}  // namespace

TEST_F(Tabs, InsertedTabsTakeTheirPlacesAndTheFirstIsSelected)
{
    HWND tabs = MakeTabs({});
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    struct Case {
        WPARAM at;
        const wchar_t* caption;
        LRESULT index;
    } inserts[] = {
        {0, L"B", 0}, {0, L"A", 0}, {2, L"D", 2}, {2, L"C", 2}, {99, L"E", 4}, {static_cast<WPARAM>(-1), L"X", -1},
    };
    // Traced: B at 0 gives [B]; A at 0 gives [A, B]; D at 2 gives [A, B, D]; C at 2 gives [A, B,
    // C, D]. 99 lies past the end, so E is appended at 4, and -1 is refused with -1.
    for (const Case& c : inserts)
        EXPECT_EQ(Insert(tabs, c.at, c.caption), c.index) << c.caption;
    EXPECT_EQ(Captions(tabs), (std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"E"}));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1) << "the first tab inserted, moved along";
    // TCM_SETCURSEL returns the previous selection, here 1.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 3, 0), 1);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 3);
    // Deleting A shifts every later tab down by one, so the selected D moves from 3 to 2; deleting
    // index 2 next removes D itself.
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2) << "the selection moves with its tab";
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 2, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1) << "the selected tab went";
    EXPECT_EQ(Captions(tabs), (std::vector<std::wstring>{L"B", L"C", L"E"}));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    EXPECT_TRUE(log.Entries(parent, WM_NOTIFY).empty()) << "messages notify nothing";
}

TEST_F(Tabs, GettersCheckTheIndexAndTruncateTheCaption)
{
    HWND tabs = MakeTabs({});
    // One tab with lParam 77. Index 1 stays out of range until the call-back tab is inserted at
    // the end.
    Insert(tabs, 0, L"SNMP settings", 77);
    TCITEMW set{};
    set.mask = TCIF_IMAGE;
    set.iImage = 3;
    EXPECT_TRUE(SendMessageW(tabs, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&set)));
    EXPECT_FALSE(SendMessageW(tabs, TCM_SETITEMW, 1, reinterpret_cast<LPARAM>(&set)));

    wchar_t text[8];
    // Filling with '#' shows afterwards exactly which characters the control wrote.
    std::fill(std::begin(text), std::end(text), L'#');
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = text;
    // Five characters hold "SNMP" and its terminator; the caption is cut there rather than
    // refused.
    item.cchTextMax = 5;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(text, 5), std::wstring(L"SNMP\0", 5));
    EXPECT_EQ(text[5], L'#') << "nothing written past the caller's size";
    EXPECT_EQ(item.iImage, 3);
    EXPECT_EQ(item.lParam, 77);

    char ansi[8];
    std::fill(std::begin(ansi), std::end(ansi), '#');
    TCITEMA itemA{};
    itemA.mask = TCIF_TEXT;
    itemA.pszText = ansi;
    // Six bytes hold "SNMP " and a terminator, so the narrow getter converts and truncates by the
    // same rule, counted in bytes.
    itemA.cchTextMax = 6;
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&itemA)));
    EXPECT_STREQ(ansi, "SNMP ");
    EXPECT_EQ(ansi[6], '#');

    // Both 1, past the only tab, and -1 must fail for every message that takes an index. They must
    // also leave the caller's structures alone, which the preset lParam 5 and rect.left 1 check.
    for (WPARAM bad : {WPARAM{1}, static_cast<WPARAM>(-1)}) {
        item.lParam = 5;
        EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMW, bad, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMA, bad, reinterpret_cast<LPARAM>(&itemA)));
        EXPECT_EQ(item.lParam, 5);
        RECT rect{1, 2, 3, 4};
        EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMRECT, bad, reinterpret_cast<LPARAM>(&rect)));
        EXPECT_EQ(rect.left, 1);
        // TCM_SETCURSEL reports a bad index with -1 rather than FALSE.
        EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, bad, 0), -1);
        EXPECT_FALSE(SendMessageW(tabs, TCM_DELETEITEM, bad, 0));
    }
    // None of the rejected calls moved the selection off the only tab.
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);

    // A call-back caption is not called back for: it stays empty.
    EXPECT_EQ(Insert(tabs, 1, LPSTR_TEXTCALLBACKW), 1);
    EXPECT_EQ(Caption(tabs, 1), L"");
    TCITEMW callback{};
    callback.mask = TCIF_TEXT;
    callback.pszText = LPSTR_TEXTCALLBACKW;
    EXPECT_TRUE(SendMessageW(tabs, TCM_SETITEMW, 0, reinterpret_cast<LPARAM>(&callback)));
    EXPECT_EQ(Caption(tabs, 0), L"");
    // Paints with call-back captions in place; nothing is checked beyond the paint running to its
    // end.
    UpdateWindow(parent);
}

TEST_F(Tabs, TabsLieSideBySideAboveTheDisplayArea)
{
    HWND tabs = MakeTabs({L"One", L"Two", L"Three"});
    RECT first = ItemRect(tabs, 0), second = ItemRect(tabs, 1), third = ItemRect(tabs, 2);
    EXPECT_EQ(first.left, 2);
    EXPECT_EQ(first.top, 2);
    EXPECT_EQ(second.left, first.right);
    EXPECT_EQ(third.left, second.right);
    EXPECT_EQ(second.top, first.top);
    EXPECT_EQ(second.bottom, first.bottom);
    EXPECT_GT(third.right - third.left, first.right - first.left) << "a longer caption, a wider tab";
    // Two tab characters and two blanks after the same word must give tabs of equal width.
    Insert(tabs, 3, L"SNMP\t\t");
    Insert(tabs, 4, L"SNMP  ");
    RECT tabbed = ItemRect(tabs, 3), blanks = ItemRect(tabs, 4);
    EXPECT_EQ(tabbed.right - tabbed.left, blanks.right - blanks.left) << "tab characters show as blanks";

    RECT rect{0, 0, 300, 200};
    // FALSE turns the window rectangle into the display area: 4 pixels in at the left, right and
    // bottom, and 4 below the tab row. So (0, 0, 300, 200) becomes (4, first.bottom + 4, 296,
    // 196).
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.left, 4);
    EXPECT_EQ(rect.top, first.bottom + 4);
    EXPECT_EQ(rect.right, 296);
    EXPECT_EQ(rect.bottom, 196);
    // TRUE is the inverse and must give back exactly the original 300 × 200 rectangle.
    SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 200);
}

TEST_F(Tabs, ClicksAndArrowsSelectUnlessTheParentRefuses)
{
    HWND tabs = MakeTabs({L"One", L"Two", L"Three"});
    // Shared by reference with the answer hook; each case sets both before it acts.
    bool refuse = false;
    LRESULT start = 0;
    std::vector<UINT> notifications;
    // Answers the parent's WM_NOTIFY. For TCN_SELCHANGING, returning true refuses the change, and
    // other codes get the default reply. Every code is recorded so the sequence can be compared.
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NOTIFY)
            return std::nullopt;
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        EXPECT_EQ(header->hwndFrom, tabs);
        notifications.push_back(header->code);
        if (header->code == TCN_SELCHANGING) {
            EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), start) << "asked before the change";
            return refuse;
        }
        return std::nullopt;
    };
    // Builds an action that presses one key and pumps messages, so key cases fit the same table as
    // clicks.
    auto key = [](BYTE k) {
        return [k] {
            InjectKeyPress(k);
            ProcessPendingMessages();
        };
    };
    struct Case {
        const char* name;
        bool refuse;
        LRESULT start;
        std::function<void()> act;
        LRESULT selection;
        std::vector<UINT> notifications;
    } cases[] = {
        {"a refused click", true, 0, [&] { ClickTab(tabs, 2); }, 0, {TCN_SELCHANGING}},
        {"a click", false, 0, [&] { ClickTab(tabs, 2); }, 2, {TCN_SELCHANGING, TCN_SELCHANGE}},
        {"a click on the selected tab", false, 2, [&] { ClickTab(tabs, 2); }, 2, {}},
        {"Left", false, 2, key(VK_LEFT), 1, {TCN_SELCHANGING, TCN_SELCHANGE}},
        {"a refused Left", true, 2, key(VK_LEFT), 2, {TCN_SELCHANGING}},
        {"Right past the last", false, 2, key(VK_RIGHT), 2, {}},
    };
    // The cases run in order on one control, and each resets the selection first. The key cases
    // rely on the focus that the earlier clicks gave the control.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refuse = c.refuse;
        start = c.start;
        // TCM_SETCURSEL sends no notification, so setting the starting selection cannot add to the
        // recorded codes.
        SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(c.start), 0);
        notifications.clear();
        c.act();
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), c.selection);
        EXPECT_EQ(notifications, c.notifications);
    }
    EXPECT_EQ(GetFocus(), tabs) << "a click takes the focus";
    // Cleared before the locals the hook captures go out of scope.
    log.answer = nullptr;
}

TEST_F(Tabs, TheSelectedTabStandsOutOverThePane)
{
    // The parent hands this brush back for WM_CTLCOLORSTATIC, and the control fills the area
    // outside its tabs with it.
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CTLCOLORSTATIC)
            return reinterpret_cast<LRESULT>(green);
        return std::nullopt;
    };
    HWND tabs = MakeTabs({L"One", L"Two"});
    SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
    UpdateWindow(parent);
    RECT first = ItemRect(tabs, 0), second = ItemRect(tabs, 1);
    const uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    // 0x00C800 is RGB(0, 200, 0) in 0xRRGGBB order. Row 1 lies above the unselected tab, whose top
    // is lower.
    EXPECT_EQ(ClientPixel(tabs, first.left + 5, 1), 0x00C800u) << "above an unselected tab: the parent's brush";
    EXPECT_EQ(ClientPixel(tabs, second.left + 5, 0), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)))
        << "the selected tab's top edge, two pixels up";
    // The selected tab reaches down over the pane's top edge, so that row shows the face colour
    // under it but not under the first tab.
    EXPECT_EQ(ClientPixel(tabs, second.left + 5, second.bottom), face) << "it covers the pane's edge";
    EXPECT_NE(ClientPixel(tabs, first.left + 5, first.bottom), face) << "the pane's edge under the others";
    EXPECT_EQ(ClientPixel(tabs, 150, 120), face) << "the pane";
    log.answer = nullptr;
    // Deleted only after the hook has stopped handing it out.
    DeleteObject(green);
}
