/*
 * Tests the control wrapper classes on a popup parent that SetUp makes. An address control records
 * the field windows whose keys reach its PreTranslateMessage and whose colour requests reach its
 * handler. The other checks cover item state of combo box, list box, tab and address controls, and
 * the limit a scroll bar reports for several ranges and pages. Keys are injected and then pumped
 * through a CWinThread, so each one takes the library's PreTranslateMessage walk before it is
 * dispatched.
 */
#include <climits>
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"

using namespace tessel::platform;

namespace {

// An address control that takes no keys while its owner is busy and never
// the clipboard keys, and colours its fields: the search dialog's filter.
class CFilteredAddress : public CIPAddressCtrl {
public:
    // The busy flag is read through this pointer on each key, so a test can flip the int between
    // typing runs; the int must outlive the typing.
    explicit CFilteredAddress(int* enabled) : enabled_(enabled) {}

    // Every WM_KEYDOWN is recorded with its target window before any filtering, so swallowed keys
    // are in seen too; returning TRUE drops the key before the field gets it.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN) {
            seen.push_back(msg->hwnd);
            if (!*enabled_)
                return TRUE;
            // GetKeyState is negative while Ctrl is held, so Ctrl+V and Ctrl+C are dropped
            // whatever the busy flag says.
            if (GetKeyState(VK_CONTROL) < 0 && (msg->wParam == 'V' || msg->wParam == 'C'))
                return TRUE;
        }
        return CIPAddressCtrl::PreTranslateMessage(msg);
    }

    std::vector<HWND> seen;
    std::vector<HWND> colored;

protected:
    // Only CTLCOLOR_EDIT requests are recorded, with the window that asked; the base class's brush
    // is returned unchanged.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type)
    {
        HBRUSH brush = CIPAddressCtrl::OnCtlColor(dc, window, type);
        if (type == CTLCOLOR_EDIT)
            colored.push_back(window->m_hWnd);
        return brush;
    }
    DECLARE_MESSAGE_MAP()

private:
    int* enabled_;
};

BEGIN_MESSAGE_MAP(CFilteredAddress, CIPAddressCtrl)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class ChoiceControls : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }

    // Types each character and lets the thread's loop (with its
    // PreTranslateMessage walk) take the keys.
    static void TypeThroughTheLoop(const std::wstring& text)
    {
        // The queue is drained after each character, so one key is dispatched before the next is
        // injected; PM_NOREMOVE only checks for a message and PumpMessage takes it.
        CWinThread thread;
        for (wchar_t c : text) {
            InjectText(std::wstring(1, c));
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
                thread.PumpMessage();
        }
    }

    CWnd parent;
};

}  // namespace

TEST_F(ChoiceControls, AnAddressControlsFilterSeesItsFieldsKeys)
{
    int enabled = 1;
    CFilteredAddress address(&enabled);
    ASSERT_TRUE(address.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 170, 34), &parent, 9003));
    address.SetFocus();
    TypeThroughTheLoop(L"10.0");
    enabled = 0;
    TypeThroughTheLoop(L".5");
    enabled = 1;
    BYTE a = 9, b = 9, c = 9, d = 9;
    // "10.0" fills the first field and starts the second; ".5" is dropped while busy, so two
    // fields are filled and the address reads 10.0.0.0.
    EXPECT_EQ(address.GetAddress(a, b, c, d), 2) << "the keys typed while busy were swallowed";
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({10, 0, 0, 0}));
    ASSERT_FALSE(address.seen.empty());
    // Each recorded key came to a field, a child of the control, so the walk from the focused
    // field reached the control's object.
    for (HWND field : address.seen)
        EXPECT_EQ(::GetParent(field), address.m_hWnd) << "a field's key";

    // Painting makes the fields ask their parent, the address control, for colours, which the
    // message map sends to OnCtlColor.
    address.UpdateWindow();
    ASSERT_FALSE(address.colored.empty()) << "the fields' colour requests reach the control's object";
    for (HWND field : address.colored)
        EXPECT_EQ(::GetParent(field), address.m_hWnd);
}

TEST_F(ChoiceControls, TheObjectsGiveTheirControlsState)
{
    CComboBox combo;
    ASSERT_TRUE(
        combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 150, 100), &parent, 9023));
    // CBS_SORT puts "MD5" before "SHA", so both land at index 0 and "SHA" moves to 1; the item
    // data and selection below use the sorted indexes.
    EXPECT_EQ(combo.AddString(L"SHA"), 0);
    EXPECT_EQ(combo.AddString(L"MD5"), 0);
    combo.SetItemData(0, 0);
    combo.SetItemData(1, 1);
    combo.SetCurSel(1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetItemData(combo.GetCurSel()), 1u);
    EXPECT_FALSE(combo.GetDroppedState());

    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(10, 110, 150, 190), &parent, 100));
    list.AddString(L"first");
    CString text;
    list.GetText(0, text);
    EXPECT_EQ(text, L"first");
    list.GetText(1, text);
    EXPECT_EQ(text, L"") << "a bad index gives an empty text";

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(160, 10, 290, 190), &parent, 101));
    EXPECT_EQ(tabs.InsertItem(0, L"SNMP settings"), 0);
    EXPECT_EQ(tabs.InsertItem(1, L"Discovery"), 1);
    // The same TCITEMW first carries the new text to SetItem, then a 16-character buffer for
    // GetItem to fill.
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"Renamed");
    EXPECT_TRUE(tabs.SetItem(1, &item));
    wchar_t caption[16] = {};
    item.pszText = caption;
    item.cchTextMax = 16;
    EXPECT_TRUE(tabs.GetItem(1, &item));
    EXPECT_STREQ(caption, L"Renamed");
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetCurSel(), 0);

    CIPAddressCtrl address;
    ASSERT_TRUE(address.Create(WS_CHILD | WS_VISIBLE, CRect(10, 200, 170, 224), &parent, 9004));
    address.SetAddress(192, 168, 1, 2);
    DWORD value = 0;
    EXPECT_EQ(address.GetAddress(value), 4);
    // GetAddress packs the fields with the first in the highest byte: 192, 168, 1, 2 are 0xC0,
    // 0xA8, 0x01, 0x02. Its return is the count of filled fields, 0 after ClearAddress.
    EXPECT_EQ(value, 0xC0A80102u);
    address.ClearAddress();
    EXPECT_EQ(address.GetAddress(value), 0);
}

TEST_F(ChoiceControls, AScrollBarsLimitIsTheLastPositionItsThumbTakes)
{
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 210, 27), &parent, 102));
    struct Case {
        int min, max;
        UINT page;
        int limit;
    } cases[] = {
        {0, 100, 10, 91},
        {0, 100, 0, 100},
        {5, 5, 1, 5},
        {INT_MIN, INT_MAX, 0x80000000u, 0},
        {INT_MIN, INT_MAX, 0xFFFFFFFFu, INT_MIN + 1},
    };
    // Each expected limit is max - page + 1, or max when the page is 0: 100 - 10 + 1 = 91. For the
    // full int range, 2147483647 - 4294967295 + 1 gives INT_MIN + 1, which only comes out if the
    // sum is worked out wider than int.
    for (const Case& c : cases) {
        // Any failure is labelled with the case's page.
        SCOPED_TRACE(c.page);
        // The fields in order are size, mask, min, max, page, position and track position; only
        // range and page are set, and FALSE skips the redraw.
        SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, c.min, c.max, c.page, 0, 0};
        bar.SetScrollInfo(&info, FALSE);
        EXPECT_EQ(bar.GetScrollLimit(), c.limit);
    }
}
