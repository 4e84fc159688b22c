/*
 * Drives list-view, header and tooltip controls through the class library's objects inside a popup
 * parent, using injected mouse input and, for the tooltip, a virtual clock. The derived controls
 * catch a notification at different levels: the parent's OnNotify, a hosting list's OnNotify, a
 * reflected handler, or the sending control's OnChildNotify, and the tests check which level
 * consumes it and which codes the parent still sees. MakeList builds the shared three-column,
 * four-row report list as a bare window that a test then subclasses with its own object, and Drag
 * turns two client points into a press, move and release.
 */
#include <string>
#include <vector>

#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"

using namespace tessel::platform;

namespace {

// A window that notes the notifications it gets, after its own object had
// the chance to reflect them.
class CNotedParent : public CWnd {
public:
    // Each WM_NOTIFY code this window receives, in arrival order; tests clear it before the input
    // they want to observe.
    std::vector<UINT> codes;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        // Logged before the base call, so a notification is recorded here whether or not the base
        // handling then consumes it.
        codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CWnd::OnNotify(wParam, lParam, result);
    }
};

// A header 18 pixels high whose clicks its object takes itself, as the
// search dialog's header does.
class CFixedHeader : public CHeaderCtrl {
public:
    // Item indices of the header clicks that reached this object through reflection, in order.
    std::vector<int> clicked;

protected:
    // The default layout runs first; its result is then overridden so the header is 18 pixels high
    // and the list's item area starts at 18, which the first row's top of 18 confirms.
    afx_msg LRESULT OnLayout(WPARAM, LPARAM lParam)
    {
        LRESULT result = Default();
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        layout->pwpos->cy = 18;
        layout->pwpos->flags = 0;
        layout->prc->top = 18;
        return result;
    }
    // Being an ON_NOTIFY_REFLECT handler, taking the click here keeps it from going on to the
    // header's parent, so neither HDN_ITEMCLICKW nor LVN_COLUMNCLICK reaches the logging window.
    afx_msg void OnItemClick(NMHDR* header, LRESULT* result)
    {
        clicked.push_back(reinterpret_cast<NMHEADERW*>(header)->iItem);
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFixedHeader, CHeaderCtrl)
ON_MESSAGE(HDM_LAYOUT, &CFixedHeader::OnLayout)
ON_NOTIFY_REFLECT(HDN_ITEMCLICKW, &CFixedHeader::OnItemClick)
END_MESSAGE_MAP()

// A list that hosts that header and keeps its first column's width.
class CHeadedList : public CListCtrl {
public:
    // The object that takes over the list's own header window while the list is subclassed, so
    // GetHeaderCtrl returns this member.
    CFixedHeader header;

protected:
    // The header is made a child of this list and subclassed before the base runs, so its
    // notifications come to this OnNotify and can be reflected back to the header object.
    void PreSubclassWindow() override
    {
        HWND own = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
        ::SetParent(own, m_hWnd);
        header.SubclassWindow(own);
        CListCtrl::PreSubclassWindow();
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* nm = reinterpret_cast<NMHEADERW*>(lParam);
        // A begin-track on column 0, in either character set, is answered TRUE, which refuses the
        // drag; every other notification goes to the base, which also gives the header's reflected
        // handlers their turn.
        if ((nm->hdr.code == HDN_BEGINTRACKW || nm->hdr.code == HDN_BEGINTRACKA) && nm->iItem == 0) {
            *result = TRUE;
            return TRUE;
        }
        return CListCtrl::OnNotify(wParam, lParam, result);
    }
};

// A header whose dividers stay where they are while it is locked.
class CLockedHeader : public CHeaderCtrl {
public:
    // Starts locked; a test clears it to let the next drag resize the column.
    BOOL locked = TRUE;

protected:
    // Reflected notifications arrive here at the sending header, so returning TRUE with a result
    // of TRUE refuses the track before any other handling. For messages other than WM_NOTIFY the
    // code stays 0 and lParam is never read as an NMHDR.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const UINT code = message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam)->code : 0;
        if (locked && (code == HDN_BEGINTRACKW || code == HDN_BEGINTRACKA)) {
            *result = TRUE;
            return TRUE;
        }
        return CHeaderCtrl::OnChildNotify(message, wParam, lParam, result);
    }
};

// A list whose object draws one cell itself and colours another.
class CPaintedList : public CListCtrl {
protected:
    // Asks for item and then sub-item stages; at the sub-item stage every cell gets a blue text
    // background, but sub-item 1 is skipped and keeps the list's white, while the other cells are
    // drawn by default with the blue.
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result)
    {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            return;
        case CDDS_ITEMPREPAINT:
            *result = CDRF_NOTIFYSUBITEMDRAW;
            return;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            draw->clrTextBk = RGB(0, 0, 255);
            *result = draw->iSubItem == 1 ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
            return;
        default:
            *result = 0;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedList, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CPaintedList::OnCustomDraw)
END_MESSAGE_MAP()

// A list that swallows right double clicks, as the search dialog's does.
class CRightClickList : public CListCtrl {
public:
    // Counts the right double clicks this object took; the handler never calls the default, so the
    // control's own handling does not run.
    int rightDoubleClicks = 0;

protected:
    afx_msg void OnRButtonDblClk(UINT, CPoint) { ++rightDoubleClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRightClickList, CListCtrl)
ON_WM_RBUTTONDBLCLK()
END_MESSAGE_MAP()

class ListControls : public WindowTest {
protected:
    // The parent is a visible popup at the screen origin, so its client coordinates match screen
    // ones; a failed creation ends the setup.
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }

    // A list made as a dialog makes its controls, with two columns and rows.
    HWND MakeList(DWORD exStyle = 0)
    {
        HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10, 300, 200,
                                    parent.m_hWnd, reinterpret_cast<HMENU>(1111), nullptr, nullptr);
        // A plain object is attached only to add the columns and rows and is detached again, so
        // the window returned has no object and a test's derived object can subclass it. The
        // widths 30, 110 and 100 put the header dividers at x 30, 140 and 240.
        CListCtrl columns;
        columns.Attach(list);
        columns.SetExtendedStyle(exStyle);
        columns.InsertColumn(0, L"", LVCFMT_LEFT, 30);
        columns.InsertColumn(1, L"Model", LVCFMT_LEFT, 110);
        columns.InsertColumn(2, L"Port", LVCFMT_LEFT, 100);
        for (int i = 0; i < 4; ++i) {
            columns.InsertItem(i, L"");
            columns.SetItemText(i, 1, (L"Model " + std::to_wstring(i)).c_str());
            columns.SetItemText(i, 2, (L"USB00" + std::to_wstring(i)).c_str());
        }
        columns.Detach();
        return list;
    }

    // Both points are converted to screen coordinates before injection, and pending messages are
    // handled before returning so the new widths can be read at once.
    static void Drag(HWND window, POINT from, POINT to)
    {
        ClientToScreen(window, &from);
        ClientToScreen(window, &to);
        InjectMouseMove(from.x, from.y);
        InjectMouseButton(MouseButton::Left, true);
        InjectMouseMove(to.x, to.y);
        InjectMouseButton(MouseButton::Left, false);
        ProcessPendingMessages();
    }

    // Created in SetUp; every control made by these tests is its child.
    CNotedParent parent;
};

}  // namespace

TEST_F(ListControls, AListHostsItsOwnHeaderWithItsHeightItsClicksAndAFixedFirstColumn)
{
    CHeadedList list;
    ASSERT_TRUE(list.SubclassWindow(MakeList()));
    EXPECT_EQ(list.GetHeaderCtrl(), &list.header);
    list.SetWindowPos(nullptr, 0, 0, 300, 210, SWP_NOMOVE | SWP_NOZORDER);
    CRect row;
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.top, 18);

    parent.codes.clear();
    // x 60 lies in column 1, which spans 30 to 140, so the click is expected with index 1.
    POINT title{60, 8};
    ClientToScreen(list.header.m_hWnd, &title);
    InjectClick(title.x, title.y);
    ProcessPendingMessages();
    EXPECT_EQ(list.header.clicked, std::vector<int>{1});
    for (UINT code : parent.codes) {
        EXPECT_NE(code, HDN_ITEMCLICKW) << "the header's object took the click";
        EXPECT_NE(code, LVN_COLUMNCLICK);
    }

    // x 30 is column 0's divider, refused by the list's OnNotify.
    Drag(list.header.m_hWnd, POINT{30, 8}, POINT{60, 8});
    EXPECT_EQ(list.GetColumnWidth(0), 30) << "column 0 keeps its width";
    // x 140 is column 1's divider; moving it 10 to the right takes the width from 110 to 120.
    Drag(list.header.m_hWnd, POINT{140, 8}, POINT{150, 8});
    EXPECT_EQ(list.GetColumnWidth(1), 120);
}

TEST_F(ListControls, AHeaderLockedThroughTheChildNotificationKeepsItsDividers)
{
    CListCtrl list;
    ASSERT_TRUE(list.Attach(MakeList()));
    CLockedHeader header;
    ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
    // Dragging column 1's divider from 140 to 170 would make it 140 wide, but the locked header
    // keeps 110.
    Drag(header.m_hWnd, POINT{140, 8}, POINT{170, 8});
    EXPECT_EQ(list.GetColumnWidth(1), 110);
    header.locked = FALSE;
    Drag(header.m_hWnd, POINT{140, 8}, POINT{170, 8});
    EXPECT_EQ(list.GetColumnWidth(1), 140);
    // Undone in reverse order: the header object lets go of its window before the list object
    // does.
    header.UnsubclassWindow();
    list.Detach();
}

TEST_F(ListControls, TheListsObjectReadsAndWritesItsItems)
{
    CListCtrl list;
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 310, 210), &parent, 1046));
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.InsertColumn(0, L"", LVCFMT_RIGHT, 30), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Model name", LVCFMT_LEFT, 110), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(list.InsertItem(0, L""), 0);
    EXPECT_EQ(list.InsertItem(1, L""), 1);
    EXPECT_TRUE(list.SetItemText(1, 1, L"Halvern P500"));
    EXPECT_EQ(list.GetItemText(1, 1), CString(L"Halvern P500"));
    const std::wstring longText(600, L'w');
    EXPECT_TRUE(list.SetItemText(0, 1, longText.c_str()));
    EXPECT_EQ(list.GetItemText(0, 1).GetLength(), 600) << "the whole text, however long";
    // Row 5 does not exist; an empty string is expected rather than a failure.
    EXPECT_EQ(list.GetItemText(5, 1), CString(L""));

    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.SetCheck(1));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(list.SetItemData(1, 77));
    EXPECT_EQ(list.GetItemData(1), 77u);
    EXPECT_EQ(list.GetItemData(9), 0u);

    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The return value is the previous mark, -1 since none had been set.
    EXPECT_EQ(list.SetSelectionMark(1), -1);
    POSITION position = list.GetFirstSelectedItemPosition();
    ASSERT_NE(position, nullptr);
    // GetNextSelectedItem returns the index and moves the position on; with a single-selection
    // list that one item ends the walk, leaving the position null.
    EXPECT_EQ(list.GetNextSelectedItem(position), 1);
    EXPECT_EQ(position, nullptr);

    CImageList images;
    // Small images 27 pixels high set the row height, expected at 28 both in the item spacing and
    // in the cell's height.
    ASSERT_TRUE(images.Create(16, 27, ILC_COLOR24 | ILC_MASK, 1, 1));
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    int horizontal = 0;
    int vertical = 0;
    list.GetItemSpacing(TRUE, &horizontal, &vertical);
    EXPECT_EQ(vertical, 28);
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell));
    // The cell of sub-item 1 starts where column 0, 30 wide, ends.
    EXPECT_EQ(cell.left, 30);
    EXPECT_EQ(cell.Height(), 28);
    list.DestroyWindow();  // before the image list's object goes
}

TEST_F(ListControls, AListsObjectDrawsThroughTheReflectedCustomDraw)
{
    CPaintedList list;
    ASSERT_TRUE(list.SubclassWindow(MakeList()));
    // RDW_UPDATENOW paints before the call returns, so the pixels can be read straight after.
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect drawn;
    CRect skipped;
    list.GetSubItemRect(2, 2, LVIR_BOUNDS, drawn);
    list.GetSubItemRect(2, 1, LVIR_BOUNDS, skipped);
    // The pixels are read just inside each cell's top right corner, clear of its edges.
    EXPECT_EQ(ClientPixel(list.m_hWnd, drawn.right - 2, drawn.top + 1), 0x0000FFu);
    EXPECT_EQ(ClientPixel(list.m_hWnd, skipped.right - 2, skipped.top + 1), 0xFFFFFFu);
}

TEST_F(ListControls, AToolTipsObjectShowsAHintForAnEdit)
{
    VirtualClock clock;
    clock.Install();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(20, 20, 180, 44), &parent, 9020));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent, TTS_ALWAYSTIP | TTS_BALLOON | TTS_NOPREFIX));
    EXPECT_TRUE(tip.AddTool(&edit, L"User Name  cannot be empty. "));
    tip.Activate(TRUE);
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(::GetWindow(tip.m_hWnd, GW_OWNER), parent.m_hWnd);
    // The parent's client area sits at the screen origin, so (60, 30) lies inside the edit at (20,
    // 20)-(180, 44).
    InjectMouseMove(60, 30);
    ProcessPendingMessages();
    // Moving the virtual clock by the double-click time covers the tooltip's default initial
    // delay.
    clock.Advance(GetDoubleClickTime());
    ProcessPendingMessages();
    EXPECT_TRUE(tip.IsWindowVisible());
    CRect before;
    tip.GetWindowRect(&before);
    // The text is changed while the tip shows; the shorter text is expected to narrow the window.
    tip.UpdateTipText(L"Short", &edit);
    CRect after;
    tip.GetWindowRect(&after);
    EXPECT_LT(after.Width(), before.Width());
    tip.DelTool(&edit);
    EXPECT_EQ(tip.GetToolCount(), 0);
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST_F(ListControls, AHeadersObjectKeepsItsImageListAndAListMapsRightDoubleClicks)
{
    CRightClickList list;
    ASSERT_TRUE(list.SubclassWindow(MakeList()));
    CHeaderCtrl* header = list.GetHeaderCtrl();
    CImageList first;
    CImageList second;
    ASSERT_TRUE(first.Create(14, 14, ILC_COLOR24 | ILC_MASK, 4, 1));
    ASSERT_TRUE(second.Create(14, 14, ILC_COLOR24 | ILC_MASK, 4, 1));
    // SetImageList returns the list the object held before: none at first, then the first list.
    EXPECT_EQ(header->SetImageList(&first), nullptr);
    EXPECT_EQ(header->GetImageList(), &first);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(header->SendMessage(HDM_GETIMAGELIST)), first.m_hImageList);
    EXPECT_EQ(header->SetImageList(&second), &first);
    // A list given past the object is not the object's.
    header->SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(first.m_hImageList));
    EXPECT_EQ(header->GetImageList(), nullptr);
    EXPECT_EQ(header->SetImageList(nullptr), nullptr);

    POINT row{60, 30};
    list.ClientToScreen(&row);
    // Two right clicks at one point in quick succession make a right double click, which the list
    // is expected to count once.
    InjectClick(row.x, row.y, MouseButton::Right);
    InjectClick(row.x, row.y, MouseButton::Right);
    ProcessPendingMessages();
    EXPECT_EQ(list.rightDoubleClicks, 1);
}
