// The objects of the header, the list view and the tool tip.
#include "win/classlib/listctrl.h"
#include "win/classlib/tooltipctrl.h"

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_HEADERW, nullptr, style, rect, parent, id);
}

CImageList* CHeaderCtrl::GetImageList() const
{
    const auto held = reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST));
    // The stored object is returned only while the header still holds its handle; if the list was
    // replaced another way, say by a direct HDM_SETIMAGELIST, the answer is nullptr.
    return imageList_ && held && imageList_->m_hImageList == held ? imageList_ : nullptr;
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list)
{
    // The previous list is read before the new one is sent, under the same matching rule, so it
    // can be nullptr even when a list had been set.
    CImageList* previous = GetImageList();
    SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
    imageList_ = list;
    return previous;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id);
}

CImageList* CListCtrl::GetImageList(int which) const
{
    // which indexes imageLists_, so values outside LVSIL_NORMAL to LVSIL_STATE are refused before
    // the array is touched.
    if (which < LVSIL_NORMAL || which > LVSIL_STATE)
        return nullptr;
    CImageList* list = imageLists_[which];
    const auto held = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
    return list && held && list->m_hImageList == held ? list : nullptr;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    if (which < LVSIL_NORMAL || which > LVSIL_STATE)
        return nullptr;
    CImageList* previous = GetImageList(which);
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
    imageLists_[which] = list;
    return previous;
}

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width, int subItem)
{
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_FMT;
    info.pszText = const_cast<LPWSTR>(heading);
    info.fmt = format;
    // Passing -1 for width or subItem leaves that field out of the mask, so the control uses its
    // own value for it.
    if (width != -1) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return InsertColumn(column, &info);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    // A header subclassed as a CHeaderCtrl is returned as itself; any other header is lent through
    // the member header_, so every such call returns that same object, pointed at the current
    // handle.
    if (CHeaderCtrl* subclassed = DYNAMIC_DOWNCAST(CHeaderCtrl, CWnd::FromHandlePermanent(header)))
        return subclassed;
    header_.m_hWnd = header;
    return &header_;
}

int CListCtrl::InsertItem(int index, LPCWSTR text)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, LPCWSTR text, int image)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask,
                        LPARAM lParam)
{
    LVITEMW item{};
    item.mask = mask;
    item.iItem = index;
    item.iSubItem = subItem;
    item.pszText = const_cast<LPWSTR>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

int CListCtrl::GetItemText(int index, int subItem, LPWSTR text, int size) const
{
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = text;
    item.cchTextMax = size;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // The buffer grows until the text no longer fills it.
    CString text;
    // LVM_GETITEMTEXTW returns the units copied without the terminator, so a result of size - 1
    // may be cut off. For 300 units: 256 gives 255, the retry with 512 gives 300, which is less
    // than 511, and the text is returned.
    for (int size = 256;; size *= 2) {
        const int copied = GetItemText(index, subItem, text.GetBuffer(size), size);
        text.ReleaseBuffer(copied);
        if (copied < size - 1)
            return text;
    }
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCWSTR text)
{
    LVITEMW item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    // Only LVIF_PARAM is in the mask, so the text, image and state arguments are ignored.
    return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return SetItemState(index, &item);
}

BOOL CListCtrl::GetCheck(int index) const
{
    // The state image index sits in bits 12 to 15; index 1 reads as unchecked and index 2 as
    // checked, since (2 - 1) > 0.
    return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) > 0;
}

BOOL CListCtrl::SetCheck(int index, BOOL check)
{
    // Checked and unchecked are state images 2 and 1, the pair GetCheck tells apart.
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// A position is the selected item's index plus one, so the first item is
// not the null position.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // GetNextItem returns -1 when nothing is selected, which becomes the null position.
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    // The position holds the index of the item to return, and the next selected item after it is
    // stored for the following call. With items 2 and 5 selected the first position is 3, the
    // calls return 2 and then 5, and the position ends as 0 once GetNextItem finds no more.
    const int index = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
    const int next = GetNextItem(index, LVNI_SELECTED);
    position = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
    return index;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // LVM_GETITEMRECT takes the rectangle code in left and overwrites the whole rectangle with the
    // result.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect) const
{
    // LVM_GETSUBITEMRECT reads the code from left and the subitem from top before filling in the
    // rectangle.
    rect.left = code;
    rect.top = subItem;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect))));
}

BOOL CListCtrl::GetItemSpacing(BOOL small, int* horizontal, int* vertical) const
{
    // The low word is the horizontal spacing and the high word the vertical; the message has no
    // failure result, so TRUE is always returned.
    const DWORD spacing = static_cast<DWORD>(SendMessage(LVM_GETITEMSPACING, small));
    if (horizontal)
        *horizontal = LOWORD(spacing);
    if (vertical)
        *vertical = HIWORD(spacing);
    return TRUE;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // Tool tips are popups, so WS_POPUP is always added; position and size are left to the system.
    return CWnd::CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

TOOLINFOW CToolTipCtrl::ToolOf(CWnd* window, LPCRECT rect, UINT_PTR id)
{
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    // With no window only cbSize is filled; every caller shown returns before this point when
    // window is null.
    if (!window)
        return info;
    // A rectangle together with a nonzero id makes the tool an area of the window, named by id;
    // otherwise the tool is the window itself, named by its handle under its parent, with
    // TTF_IDISHWND.
    if (rect && id) {
        info.hwnd = window->GetSafeHwnd();
        info.uId = id;
        info.rect = *rect;
        info.uFlags = TTF_SUBCLASS;
    } else {
        info.hwnd = ::GetParent(window->GetSafeHwnd());
        info.uId = reinterpret_cast<UINT_PTR>(window->GetSafeHwnd());
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    }
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCWSTR text, LPCRECT rect, UINT_PTR id)
{
    if (!window)
        return FALSE;
    TOOLINFOW info = ToolOf(window, rect, id);
    info.lpszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id)
{
    if (!window)
        return;
    RECT none{};
    // The empty rectangle only chooses the id form in ToolOf; deleting a tool goes by hwnd and
    // uId.
    TOOLINFOW info = ToolOf(window, id ? &none : nullptr, id);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* window, UINT_PTR id)
{
    if (!window)
        return;
    RECT none{};
    // The same choice of form as in DelTool, so a tool added with an id is found by that id.
    TOOLINFOW info = ToolOf(window, id ? &none : nullptr, id);
    info.lpszText = const_cast<LPWSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR id, LPCRECT rect)
{
    // Both a window and the new rectangle are needed; when either is missing nothing is sent.
    if (!window || !rect)
        return;
    TOOLINFOW info = ToolOf(window, rect, id);
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}
