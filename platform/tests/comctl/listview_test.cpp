#include <string>
#include <tuple>

#include "notify_recorder.h"
#include "support/canvas.h"
#include "tessel/clock.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// With the test font at 12 pixels a line is 15 pixels: the header is 19
// high (the line and its edges) and rows are 16 (the line and one).
constexpr int kOrigin = 19;
constexpr int kRow = 16;
// With check boxes the rows are as high as their 16-pixel images and one.
constexpr int kCheckRow = 17;

// A report list at (10, 10) of the parent, 300 × 200, with columns 60, 100
// and 80 wide ([0, 60), [60, 160), [160, 240)) and rows "item i", "port
// i", "loc i".
class ListViews : public ControlTest {
protected:
    HWND MakeList(int rows, DWORD style = 0, DWORD exStyle = 0)
    {
        HWND list = Make(WC_LISTVIEWW, L"", LVS_REPORT | style, RECT{10, 10, 310, 210});
        if (exStyle)
            SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle);
        const wchar_t* titles[] = {L"Name", L"Port", L"Location"};
        const int widths[] = {60, 100, 80};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<LPWSTR>(titles[c]);
            column.cx = widths[c];
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        for (int i = 0; i < rows; ++i)
            AddRow(list, i, i);
        return list;
    }

    static int AddRow(HWND list, int at, int n)
    {
        std::wstring name = L"item " + std::to_wstring(n);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = name.data();
        item.lParam = 1000 + n;
        const int i = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetText(list, i, 1, L"port " + std::to_wstring(n));
        SetText(list, i, 2, L"loc " + std::to_wstring(n));
        return i;
    }

    static BOOL SetText(HWND list, int i, int sub, const std::wstring& text)
    {
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = const_cast<LPWSTR>(text.c_str());
        return static_cast<BOOL>(
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)));
    }

    static std::wstring Text(HWND list, int i, int sub, int size = 64)
    {
        wchar_t buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = size;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    static UINT State(HWND list, int i)
    {
        return static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), ~0u));
    }

    static RECT SubRect(HWND list, int i, int sub, int code, bool* ok = nullptr)
    {
        RECT r{code, sub, 0, 0};
        const bool got = SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        if (ok)
            *ok = got;
        return r;
    }

    // A click at a client point of the list.
    static void ClickAt(HWND list, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(list, &p);
        InjectClick(p.x, p.y);
        ProcessPendingMessages();
    }

    static void Press(BYTE key, BYTE modifier = 0)
    {
        if (modifier)
            InjectKey(modifier, true);
        InjectKeyPress(key);
        if (modifier)
            InjectKey(modifier, false);
        ProcessPendingMessages();
    }

    static void Repaint(HWND list)
    {
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
    }

    // The pixels of a client rectangle of the list that are not the colour.
    static int PixelsOtherThan(HWND list, const RECT& r, uint32_t color)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x)
                n += ClientPixel(list, x, y) != color;
        }
        return n;
    }
};

constexpr uint32_t kWhite = 0xFFFFFF;

std::tuple<DWORD, int, int> Stage(const Notified& n)
{
    return {n.stage, n.item, n.subItem};
}

}  // namespace

TEST_F(ListViews, CustomDrawAsksForTheStagesTheParentWants)
{
    using Stages = std::vector<std::tuple<DWORD, int, int>>;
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
            return 0;
        };
        Repaint(list);
        Stages stages;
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
            if (row == 2)
                draw->clrTextBk = green;  // every cell of the row
            return row == 1 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            if (draw->iSubItem == 1) {
                draw->clrText = blue;
                draw->clrTextBk = red;
            }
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
    EXPECT_EQ(ClientPixel(list, cell11.right - 2, cell11.top + 1), 0xC80000u) << "the background written back";
    int blueInk = 0;
    for (int y = cell11.top; y < cell11.bottom; ++y) {
        for (int x = cell11.left; x < cell11.right; ++x)
            blueInk += ClientPixel(list, x, y) == 0x0000C8u;
    }
    EXPECT_GT(blueInk, 0) << "the text colour written back";
    EXPECT_EQ(PixelsOtherThan(list, cell12, kWhite), 0) << "a skipped cell keeps the erased background";
    EXPECT_GT(PixelsOtherThan(list, cell02, kWhite), 0) << "the same column of another row has its text";
    EXPECT_EQ(ClientPixel(list, cell21.right - 2, cell21.top + 1), 0x009600u) << "an item's colour in every cell";
}

TEST_F(ListViews, TheSelectionShowsInTheHighlightColoursWhileFocused)
{
    HWND list = MakeList(2, 0, LVS_EX_FULLROWSELECT);
    ClickAt(list, 100, kOrigin + kRow + 4);
    ASSERT_EQ(GetFocus(), list);
    UpdateWindow(list);
    const RECT cell = SubRect(list, 1, 2, LVIR_BOUNDS);
    const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
    const uint32_t shown = ClientPixel(list, cell.right - 2, cell.top + 2);
    EXPECT_EQ(shown, ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF));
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
        EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item);
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.iSubItem, c.sub);
        EXPECT_EQ(info.flags, c.flags);
        DestroyWindow(list);
    }
}

TEST_F(ListViews, AnItemInsertedInTheMiddleMovesTheRowsBelowIt)
{
    HWND list = MakeList(3);
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 2);
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&selected));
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
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bad)), -1);
}

TEST_F(ListViews, ACheckBoxClickTogglesTheStateImageAndTellsOldAndNew)
{
    HWND list = MakeList(3, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(State(list, 1) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    NotifyRecorder parentSide(log);
    ClickAt(list, 12, kOrigin + kCheckRow + 5);
    std::vector<Notified> changes = parentSide.Of({LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK});
    ASSERT_EQ(changes.size(), 3u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(changes[k].code, k == 0 ? LVN_ITEMCHANGING : LVN_ITEMCHANGED);
        EXPECT_EQ(changes[k].item, 1);
        EXPECT_EQ(changes[k].changed, LVIF_STATE);
        EXPECT_EQ(changes[k].oldState, INDEXTOSTATEIMAGEMASK(1));
        EXPECT_EQ(changes[k].newState, INDEXTOSTATEIMAGEMASK(2));
    }
    EXPECT_EQ(changes[2].code, NM_CLICK);
    EXPECT_EQ(changes[2].item, 1);
    EXPECT_EQ(State(list, 1), INDEXTOSTATEIMAGEMASK(2)) << "checked, not selected";

    // Space toggles the focused item; a refused change stays undone.
    ClickAt(list, 100, kOrigin + 5);
    parentSide.seen.clear();
    Press(VK_SPACE);
    EXPECT_EQ(State(list, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    parentSide.answer = [](NMHDR* nm) -> std::optional<LRESULT> {
        return nm->code == LVN_ITEMCHANGING ? std::optional<LRESULT>(TRUE) : std::nullopt;
    };
    Press(VK_SPACE);
    EXPECT_EQ(State(list, 0) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(parentSide.Codes({LVN_ITEMCHANGED}).size(), 1u);
}

TEST_F(ListViews, KeysMoveTheSelectionAndTellEachItemsOldAndNewState)
{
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
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListViews, RowsAreAsHighAsTheSmallImagesAndOneMore)
{
    HWND list = MakeList(3);
    HIMAGELIST images = ImageList_Create(16, 27, ILC_COLOR24 | ILC_MASK, 1, 1);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.top, kOrigin + 28);
    EXPECT_EQ(r.bottom - r.top, 28);
    EXPECT_EQ(HIWORD(SendMessageW(list, LVM_GETITEMSPACING, TRUE, 0)), 28);
    EXPECT_EQ(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(images));
    DestroyWindow(list);  // the list takes its image lists with it
    EXPECT_FALSE(ImageList_Destroy(images));
}

namespace {

WNDPROC g_headerProc = nullptr;

// A header that lays itself out 18 pixels high, as a subclass may.
LRESULT CALLBACK EighteenHigh(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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
    SetWindowPos(list, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.top, 18);
    RECT headerRect;
    GetWindowRect(header, &headerRect);
    EXPECT_EQ(headerRect.bottom - headerRect.top, 18);
    LVHITTESTINFO info{};
    info.pt = POINT{30, 18};
    EXPECT_EQ(SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), 0);
}

TEST_F(ListViews, TheScrollBarTheWheelAndTheKeysScrollByRows)
{
    HWND list = MakeList(20);
    const int perPage = (200 - kOrigin) / kRow;
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), perPage);
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, 19);
    EXPECT_EQ(info.nPage, static_cast<UINT>(perPage));
    auto top = [&] { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); };
    const int last = 20 - perPage;  // the top row of the last page
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(top(), 1);
    SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(top(), last) << "no further than the last page";
    SetFocus(list);
    InjectMouseWheel(WHEEL_DELTA);
    ProcessPendingMessages();
    EXPECT_EQ(top(), last - 3);
    SendMessageW(list, LVM_SCROLL, 0, -2 * kRow);
    EXPECT_EQ(top(), last - 5);
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
    EXPECT_EQ(top(), 0);
    ClickAt(list, 30, kOrigin + 3);
    Press(VK_END);
    EXPECT_EQ(top(), 20 - perPage);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 19);
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
    EXPECT_EQ(info.nPos, 20 - perPage);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&r));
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
    std::vector<Notified> clicks = parentSide.Of({LVN_COLUMNCLICK, HDN_ITEMCLICKW});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].code, HDN_ITEMCLICKW);
    EXPECT_EQ(clicks[0].from, header);
    EXPECT_EQ(clicks[1].code, LVN_COLUMNCLICK);
    EXPECT_EQ(clicks[1].from, list);
    EXPECT_EQ(clicks[1].subItem, 1);

    // Column 0's divider: refused by the list's parent, then allowed.
    for (LRESULT refuse : {TRUE, FALSE}) {
        parentSide.answer = [&](NMHDR* nm) -> std::optional<LRESULT> {
            if (nm->code == HDN_BEGINTRACKW && reinterpret_cast<NMHEADERW*>(nm)->iItem == 0)
                return refuse;
            return std::nullopt;
        };
        Drag(header, POINT{60, 8}, POINT{90, 8});
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), refuse ? 60 : 90);
    }
    EXPECT_EQ(SubRect(list, 0, 1, LVIR_BOUNDS).left, 90) << "the columns follow the header";
}

TEST_F(ListViews, IndexesOutOfRangeChangeNothingAndGettersStayInTheirBuffers)
{
    HWND list = MakeList(2);
    EXPECT_EQ(Text(list, 0, 1, 4), L"por");
    EXPECT_EQ(Text(list, 5, 0), L"");
    EXPECT_EQ(Text(list, 0, 7), L"");
    EXPECT_FALSE(SetText(list, 2, 0, L"x"));
    EXPECT_FALSE(SetText(list, -1, 0, L"x"));
    EXPECT_FALSE(SetText(list, 0, 3, L"x"));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state)));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, ~0u), 0);
    EXPECT_FALSE(SendMessageW(list, LVM_DELETEITEM, 2, 0));
    EXPECT_EQ(SendMessageW(list, LVM_SETSELECTIONMARK, 0, 5), -1);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessageW(list, LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&column)));
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 3, 10));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0), 0);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.iSubItem = 4;
    item.pszText = const_cast<LPWSTR>(L"x");
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(list, 0, 0), L"item 0");

    // Column titles come back within their buffers too.
    wchar_t title[4];
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column)));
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
        EXPECT_TRUE(SendMessageW(list, c.set, 0, static_cast<LPARAM>(c.value)));
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list, c.get, 0, 0)), c.value);
    }
    EXPECT_EQ(SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES), 0);
    EXPECT_EQ(SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES | LVS_EX_INFOTIP),
              LVS_EX_GRIDLINES);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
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
        Canvas canvas(client.right, client.bottom, kWhite);
        SendMessageW(list, message, reinterpret_cast<WPARAM>(canvas.dc()),
                     message == WM_PRINTCLIENT ? PRF_CLIENT | PRF_ERASEBKGND : 0);
        int differing = 0;
        for (int y = kOrigin; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x)
                differing += (canvas.at(x, y) & 0xFFFFFF) != ClientPixel(list, x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

namespace {

// The visible tool tip of the thread, or null.
HWND ShownToolTip()
{
    HWND found = nullptr;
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
    VirtualClock clock;
    clock.Install();
    HWND list = MakeList(3, 0, LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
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
        asked.push_back({tip->iItem, tip->iSubItem, tip->dwFlag, tip->pszText});
        wcsncat(tip->pszText, L" (more)", static_cast<size_t>(tip->cchTextMax) - wcslen(tip->pszText) - 1);
        return 0;
    };
    auto hover = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(list, &p);
        InjectMouseMove(p.x, p.y);
        ProcessPendingMessages();
        clock.Advance(GetDoubleClickTime());
        ProcessPendingMessages();
    };
    hover(100, kOrigin + kRow + 3);
    EXPECT_NE(ShownToolTip(), nullptr);
    hover(100, kOrigin + 2 * kRow + 3);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].item, 1);
    EXPECT_EQ(asked[0].subItem, 1);
    EXPECT_EQ(asked[0].flag, LVGIT_UNFOLDED);
    EXPECT_EQ(asked[0].given, L"");
    EXPECT_EQ(asked[1].item, 2);
    EXPECT_EQ(asked[1].flag, 0u) << "a text cut short";
    EXPECT_EQ(asked[1].given, L"a port text far too long for its column");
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
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(ShownToolTip(), nullptr);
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
    EXPECT_EQ(prepaints, 3) << "one painting";
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(list, &pending, FALSE));
    EXPECT_EQ(State(list, 1), static_cast<UINT>(LVIS_SELECTED));
    const RECT row1 = SubRect(list, 1, 0, LVIR_LABEL);
    EXPECT_EQ(ClientPixel(list, row1.left - 2, row1.top + 1), 0xF5F5F5u) << "the stripe of the list's colour";
}

TEST_F(ListViews, ScrollingSidewaysMovesTheColumnsAndTheHeaderByPixels)
{
    HWND list = MakeList(2);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, 300);  // 460 pixels of columns in 300
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 459);
    SendMessageW(list, WM_HSCROLL, SB_LINEDOWN, 0);
    SendMessageW(list, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SubRect(list, 0, 1, LVIR_BOUNDS).left, 60 - 16);
    RECT r;
    GetWindowRect(header, &r);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    EXPECT_EQ(r.left - origin.x, -16);
    SendMessageW(list, LVM_SCROLL, 1000, 0);
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
    EXPECT_EQ(info.nPos, 460 - static_cast<int>(info.nPage)) << "no further than the last column's end";
}

TEST_F(ListViews, ClicksWithShiftAndCtrlExtendAndToggleTheSelection)
{
    auto selected = [](HWND list) {
        std::vector<int> rows;
        for (int i = -1;
             (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
            rows.push_back(i);
        return rows;
    };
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
        DestroyWindow(list);
    }
}

TEST_F(ListViews, TheParentsFontAndItemStateAnswersAreDrawn)
{
    HWND list = MakeList(2, 0, LVS_EX_FULLROWSELECT);
    ClickAt(list, 100, kOrigin + 3);  // row 0 selected, the list focused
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
            draw->nmcd.uItemState &= ~CDIS_SELECTED;  // drawn as not selected
            return 0;
        }
        SelectObject(draw->nmcd.hdc, big);
        return CDRF_NEWFONT;
    };
    Repaint(list);
    const RECT cell0 = SubRect(list, 0, 2, LVIR_BOUNDS);
    EXPECT_EQ(ClientPixel(list, cell0.right - 2, cell0.top + 1), kWhite) << "no highlight";
    // "loc 1" in the 24-pixel font is twice as wide as "loc 0" in the list's.
    auto inkWidth = [&](int row) {
        const RECT cell = SubRect(list, row, 2, LVIR_BOUNDS);
        int right = cell.left;
        for (int y = cell.top + 1; y < cell.bottom - 1; ++y) {  // inside row 0's focus rectangle
            for (int x = cell.left; x < cell.right - 1; ++x) {
                if (ClientPixel(list, x, y) != kWhite)
                    right = std::max(right, x + 1);
            }
        }
        return right - (cell.left + 6);
    };
    EXPECT_EQ(inkWidth(0), 4 * 6 + 3 - 1);
    EXPECT_EQ(inkWidth(1), 4 * 12 + 6 - 1);
    DestroyWindow(list);
    DeleteObject(big);
}
