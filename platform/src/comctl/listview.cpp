// The list view ("SysListView32") in report view: layout under the header,
// scrolling, image lists and check boxes, the header's and the tool tip's
// notifications, and the messages; its items are in listview_items.cpp, mouse
// and keyboard in listview_input.cpp, painting in listview_paint.cpp.
#include <algorithm>
#include <cmath>

#include "listview_internal.h"
#include "win/bitmap.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl::listview {

namespace {

// Rows a wheel notch scrolls.
constexpr int kWheelRows = 3;
// Pixels a line of the horizontal scroll bar scrolls.
constexpr int kLinePixels = 8;

}  // namespace

// ---------------------------------------------------------------------------
// Layout and scrolling

void UpdateScrollBars(State& s)
{
    // With LVS_NOSCROLL neither bar is set here, and s.top and s.scrollX are not clamped here
    // either; ScrollTo still clamps them.
    if (StyleOf(s.window) & LVS_NOSCROLL)
        return;
    RECT client;
    GetClientRect(s.window, &client);
    const int perPage = PerPage(s);
    // s.top is clamped so that the last page stays full. With 50 items and 20 per page, top stays
    // within 0..30; with fewer items than fit on a page, top is 0.
    s.top = std::clamp(s.top, 0, std::max(0, Count(s) - perPage));
    // The vertical bar counts rows: its range is 0..Count-1 and its page is PerPage, so its
    // position runs up to Count - perPage, the same limit s.top was just clamped to.
    SCROLLINFO vertical{sizeof(SCROLLINFO),
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        std::max(0, Count(s) - 1),
                        static_cast<UINT>(perPage),
                        s.top,
                        0};
    SetScrollInfo(s.window, SB_VERT, &vertical, TRUE);
    // The horizontal bar counts pixels against the client width. With columns 600 wide and a
    // client 400 wide, scrollX stays within 0..200; when the columns fit, it is 0.
    const int total = TotalWidth(s);
    const int width = std::max<int>(0, client.right);
    s.scrollX = std::clamp(s.scrollX, 0, std::max(0, total - width));
    SCROLLINFO horizontal{sizeof(SCROLLINFO),
                          SIF_RANGE | SIF_PAGE | SIF_POS,
                          0,
                          std::max(0, total - 1),
                          static_cast<UINT>(width),
                          s.scrollX,
                          0};
    SetScrollInfo(s.window, SB_HORZ, &horizontal, TRUE);
}

namespace {

// Asks the header, through HDM_LAYOUT, where it goes in the client area, then moves and shows it
// there; s.origin becomes the top of what the header leaves, where the rows start.
void PlaceHeader(State& s)
{
    RECT area;
    GetClientRect(s.window, &area);
    // The area starts scrollX pixels to the left, so the header scrolls with the cells: with
    // scrollX 120 the header begins at x = -120.
    area.left -= s.scrollX;
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    // A hidden header takes no room, so the rows start at the top of the client area.
    if (StyleOf(s.window) & LVS_NOCOLUMNHEADER) {
        ShowWindow(s.header, SW_HIDE);
        s.origin = 0;
        return;
    }
    // When the header refuses the layout, its place and s.origin stay as they were.
    if (!SendMessageW(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)))
        return;
    SetWindowPos(s.header, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags | SWP_SHOWWINDOW);
    // HDM_LAYOUT moves area.top down past the header's height, which makes it the first pixel
    // below the header.
    s.origin = std::max<int>(0, area.top);
}

// The header placed, the rows measured and the scroll bars set; a bar that
// shows or hides changes the client area, which lays out once more.
void Relayout(State& s)
{
    // A call made while a pass is running does no layout of its own; it only asks the running loop
    // for one more pass.
    if (s.layingOut) {
        s.sizedAgain = true;
        return;
    }
    s.layingOut = true;
    // At most three passes, so bars that keep showing and hiding each other cannot loop for ever.
    for (int pass = 0; pass < 3; ++pass) {
        s.sizedAgain = false;
        // Each pass measures the rows again, then places the header, then sets the bars from both.
        s.rowHeight = RowHeight(s);
        PlaceHeader(s);
        UpdateScrollBars(s);
        // Another pass runs only if a nested call happened during this one, and never once the
        // window has been destroyed.
        if (!s.sizedAgain || s.destroyed)
            break;
    }
    s.layingOut = false;
}

// Clamps like UpdateScrollBars and does nothing when neither position changes; the header moves
// only when the list scrolls sideways, and the whole client area is erased and repainted.
void ScrollTo(State& s, int top, int x)
{
    RECT client;
    GetClientRect(s.window, &client);
    top = std::clamp(top, 0, std::max(0, Count(s) - PerPage(s)));
    x = std::clamp(x, 0, std::max(0, TotalWidth(s) - static_cast<int>(client.right)));
    if (top == s.top && x == s.scrollX)
        return;
    // Taken before s.scrollX is overwritten, since the comparison needs the old value.
    const bool sideways = x != s.scrollX;
    s.top = top;
    s.scrollX = x;
    if (sideways)
        PlaceHeader(s);
    UpdateScrollBars(s);
    InvalidateRect(s.window, nullptr, TRUE);
}

}  // namespace

// Scrolls as little as it can: with top 10 and 5 rows per page, item 7 makes top 7, item 17 makes
// top 13 so that it is the last full row, and item 12 scrolls nothing. Returns false only for an
// item out of range.
bool EnsureVisible(State& s, int i, bool partialOk)
{
    if (!ValidItem(s, i))
        return false;
    RECT client;
    GetClientRect(s.window, &client);
    // At least one row, so a client area shorter than a row still brings the item to the top.
    const int perPage = std::max(1, PerPage(s));
    if (i < s.top) {
        ScrollTo(s, i, s.scrollX);
    } else if (i >= s.top + perPage) {
        // Only the row right below the last full one can start above the client bottom; with
        // partialOk, that partly shown row is left where it is.
        const bool partlyShown = RowTop(s, i) < client.bottom;
        if (!(partialOk && partlyShown))
            ScrollTo(s, i - perPage + 1, s.scrollX);
    }
    return true;
}

namespace {

// Moves the position that the scroll message asks for, then hands it to ScrollTo to clamp.
// Positions are rows on the vertical bar and pixels on the horizontal one.
void Scroll(State& s, int bar, WPARAM wParam)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(s.window, bar, &info);
    // A horizontal page is the bar's nPage, the client width set in UpdateScrollBars: with a
    // client 400 wide, SB_PAGEDOWN moves 400 pixels.
    const int page = bar == SB_VERT ? std::max(1, PerPage(s)) : std::max(1, static_cast<int>(info.nPage));
    const int line = bar == SB_VERT ? 1 : kLinePixels;
    int pos = bar == SB_VERT ? s.top : s.scrollX;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // SIF_ALL includes SIF_TRACKPOS, so nTrackPos holds where the thumb is being dragged.
        pos = info.nTrackPos;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        // These go past the end on purpose; ScrollTo clamps them to the last position there is.
        pos = bar == SB_VERT ? Count(s) : TotalWidth(s);
        break;
    // Any other code, such as SB_ENDSCROLL, leaves the list where it is.
    default:
        return;
    }
    if (bar == SB_VERT)
        ScrollTo(s, pos, s.scrollX);
    else
        ScrollTo(s, s.top, pos);
}

// ---------------------------------------------------------------------------
// Image lists and check boxes

// Two 16-pixel images, an unchecked and a checked box, transparent around them.
HIMAGELIST MakeCheckImages()
{
    // Both boxes are drawn side by side into one bitmap 2*size wide and filled with the key
    // colour; ImageList_AddMasked cuts it into two images of the list's width and turns the key
    // colour transparent. Image 0 is unchecked, image 1 checked.
    const int size = GetSystemMetrics(SM_CXSMICON);
    const int box = GetSystemMetrics(SM_CXMENUCHECK);
    const COLORREF key = RGB(255, 0, 255);
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 1);
    if (!list)
        return nullptr;
    BITMAPINFO info = TopDown32(2 * size, size);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    FillSolid(dc, RECT{0, 0, 2 * size, size}, key);
    for (int checked = 0; checked < 2; ++checked) {
        // Each box is centred in its square: with size 16 and box 13, the boxes start at x = 1 and
        // x = 17, y = 1.
        const int left = checked * size + (size - box) / 2;
        RECT mark{left, (size - box) / 2, left + box, (size - box) / 2 + box};
        DrawFrameControl(dc, &mark, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
    }
    // The bitmap comes out of the memory DC before the image list copies it, and is deleted
    // afterwards, since the list keeps its own copy.
    SelectObject(dc, previous);
    DeleteDC(dc);
    ImageList_AddMasked(list, bitmap, key);
    DeleteObject(bitmap);
    return list;
}

// Maps an LVSIL_ value to the State field that holds that image list; any other value gives
// nullptr, and callers then answer 0.
HIMAGELIST* ListSlot(State& s, WPARAM which)
{
    switch (which) {
    case LVSIL_NORMAL:
        return &s.normalImages;
    case LVSIL_SMALL:
        return &s.smallImages;
    case LVSIL_STATE:
        return &s.stateImages;
    default:
        return nullptr;
    }
}

// Stores the new list and returns the one it replaces; the layout is redone, since each Relayout
// pass measures the row height again.
LRESULT SetImageList(State& s, WPARAM which, HIMAGELIST list)
{
    HIMAGELIST* slot = ListSlot(s, which);
    if (!slot)
        return 0;
    HIMAGELIST previous = *slot;
    *slot = list;
    if (previous && previous == s.checkImages)
        s.checkImages = nullptr;  // handed to the caller with the answer
    Relayout(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

// With mask 0 the whole style is replaced; otherwise only the masked bits change. Previous 0x21,
// mask 0x01 and style 0 give 0x20. Returns the previous style.
DWORD SetExtendedStyle(State& s, DWORD mask, DWORD style)
{
    const DWORD previous = s.exStyle;
    s.exStyle = mask ? (previous & ~mask) | (style & mask) : style;
    const bool checks = s.exStyle & LVS_EX_CHECKBOXES;
    // Turning check boxes on makes the check images once, puts them in the state slot, and gives
    // state image 1 to every item that has no state image yet.
    if (checks && !(previous & LVS_EX_CHECKBOXES)) {
        if (!s.checkImages)
            s.checkImages = MakeCheckImages();
        s.stateImages = s.checkImages;
        for (Item& item : s.items) {
            if (!(item.state & LVIS_STATEIMAGEMASK))
                item.state |= INDEXTOSTATEIMAGEMASK(1);
        }
    } else if (!checks && (previous & LVS_EX_CHECKBOXES)) {
        // Turning them off destroys the check images, but clears the state slot only if it still
        // holds them, so a list the caller set meanwhile stays in place; the items keep their
        // state image bits.
        if (s.stateImages == s.checkImages)
            s.stateImages = nullptr;
        ImageList_Destroy(s.checkImages);
        s.checkImages = nullptr;
    }
    Relayout(s);
    InvalidateRect(s.window, nullptr, TRUE);
    return previous;
}

// ---------------------------------------------------------------------------
// Notifications of the header and the tool tip

LRESULT ChildNotify(State& s, NMHDR* header)
{
    HWND parent = GetParent(s.window);
    // The tool tip's notifications are answered here and are never passed on to the parent.
    if (s.tip && header->hwndFrom == s.tip) {
        if (header->code == TTN_NEEDTEXTW)
            InfoTipText(s, reinterpret_cast<NMTTDISPINFOW*>(header));
        return 0;
    }
    // Notifications from any other child are dropped with 0.
    if (header->hwndFrom != s.header)
        return 0;
    // The parent hears of everything the header says.
    const LRESULT answer =
        parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
    // The parent's handler may have destroyed the list; then no state is touched and only its
    // answer is returned.
    if (s.destroyed)
        return answer;
    switch (header->code) {
    case HDN_ITEMCHANGEDW:
    case HDN_ENDTRACKW:
        // A column width that changed changes TotalWidth, so the horizontal range is set again and
        // the cells repainted.
        UpdateScrollBars(s);
        InvalidateRect(s.window, nullptr, TRUE);
        break;
    case HDN_ITEMCLICKW: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        // The parent gets LVN_COLUMNCLICK after it has already had the header's own
        // HDN_ITEMCLICKW; iSubItem is the header item that was clicked, and iItem is -1.
        nm.iSubItem = reinterpret_cast<NMHEADERW*>(header)->iItem;
        SendNotify(s.window, LVN_COLUMNCLICK, &nm.hdr);
        break;
    }
    default:
        break;
    }
    return answer;
}

// ---------------------------------------------------------------------------
// Creation and destruction

bool Create(State& s)
{
    HWND window = s.window;
    // The colours start as the system's window colours; LVM_SET*COLOR changes them later.
    s.bk = GetSysColor(COLOR_WINDOW);
    s.text = GetSysColor(COLOR_WINDOWTEXT);
    s.textBk = GetSysColor(COLOR_WINDOW);
    const DWORD style = StyleOf(window);
    DWORD headerStyle = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    // Header items act as buttons unless LVS_NOSORTHEADER is set, and the header starts hidden
    // under LVS_NOCOLUMNHEADER.
    if (!(style & LVS_NOSORTHEADER))
        headerStyle |= HDS_BUTTONS;
    if (!(style & LVS_NOCOLUMNHEADER))
        headerStyle |= WS_VISIBLE;
    s.header = CreateWindowExW(0, WC_HEADERW, nullptr, headerStyle, 0, 0, 0, 0, window, nullptr, Instance(), nullptr);
    // Returning false makes WM_CREATE answer -1, so the window is not created.
    if (!s.header)
        return false;
    // The first layout sets the row height, places the header and sets the scroll bars.
    Relayout(s);
    return true;
}

// Destroys the tip and the image lists. Lists in the three slots are destroyed only without
// LVS_SHAREIMAGELISTS; the check images are destroyed in every case, but only once, because the
// loop skips a slot that holds them.
void Destroy(State& s)
{
    if (s.tip) {
        DestroyWindow(s.tip);
        s.tip = nullptr;
    }
    if (!(StyleOf(s.window) & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST* slot : {&s.normalImages, &s.smallImages, &s.stateImages}) {
            if (*slot && *slot != s.checkImages)
                ImageList_Destroy(*slot);
            *slot = nullptr;
        }
    }
    if (s.checkImages) {
        ImageList_Destroy(s.checkImages);
        s.checkImages = nullptr;
    }
}

bool IsMouseMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
           message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
           message == WM_MBUTTONUP || message == WM_LBUTTONDBLCLK;
}

LRESULT Handle(State& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = s.window;
    // Every WM_MOUSEMOVE reaches TrackInfoTip, which may create the tip; the other mouse messages
    // reach it only once a tip exists. This happens before the message's own handling below.
    if (IsMouseMessage(message) && (s.tip || message == WM_MOUSEMOVE))
        TrackInfoTip(s, MSG{window, message, wParam, lParam, 0, POINT{}});
    switch (message) {
    case WM_CREATE:
        return Create(s) ? 0 : -1;
    case WM_DESTROY:
        Destroy(s);
        return 0;
    case WM_SETFONT:  // kept already, and the redraw asked for
        SendMessageW(s.header, WM_SETFONT, wParam, lParam);
        Relayout(s);
        return 0;
    case WM_SIZE:
        Relayout(s);
        return 0;
    case WM_STYLECHANGED:
        // Only GWL_STYLE changes matter. The header's HDS_BUTTONS follows LVS_NOSORTHEADER; the
        // header is shown here, while hiding it under LVS_NOCOLUMNHEADER is left to PlaceHeader
        // during Relayout.
        if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
            const DWORD style = StyleOf(window);
            DWORD headerStyle = StyleOf(s.header);
            headerStyle = (style & LVS_NOSORTHEADER) ? headerStyle & ~HDS_BUTTONS : headerStyle | HDS_BUTTONS;
            SetWindowLongW(s.header, GWL_STYLE, static_cast<LONG>(headerStyle));
            if (!(style & LVS_NOCOLUMNHEADER))
                ShowWindow(s.header, SW_SHOWNA);
            Relayout(s);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s.focus = message == WM_SETFOCUS;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // In a dialog, arrow keys and characters come to the list instead of moving between
        // controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NOTIFYFORMAT:
        // Children are asked for Unicode notifications, which matches the W codes that ChildNotify
        // handles.
        return NFR_UNICODE;
    case WM_NOTIFY:
        return lParam ? ChildNotify(s, reinterpret_cast<NMHDR*>(lParam)) : 0;
    case WM_DRAWITEM: {
        // The header's owner-drawn items are drawn by the list's parent.
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HWND parent = GetParent(window);
        if (draw && draw->CtlType == ODT_HEADER && parent)
            return SendMessageW(parent, WM_DRAWITEM, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ButtonDown(s, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(s);
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken by another window ends the press, so the release that follows sends no
        // NM_CLICK.
        if (reinterpret_cast<HWND>(lParam) != window)
            s.pressed = false;
        return 0;
    case WM_KEYDOWN:
        // Keys that KeyDown does not use go on to DefWindowProcW.
        return KeyDown(s, wParam) ? 0 : DefWindowProcW(window, message, wParam, lParam);
    case WM_VSCROLL:
        Scroll(s, SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        Scroll(s, SB_HORZ, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // Deltas add up, so small steps of a fine wheel scroll once they reach WHEEL_DELTA; each
        // whole notch is kRows rows up for a positive delta. A delta of -130 scrolls 3 rows down
        // and keeps -10, because division and remainder round toward zero.
        s.wheel += GET_WHEEL_DELTA_WPARAM(wParam);
        const int rows = s.wheel / WHEEL_DELTA * kWheelRows;
        s.wheel %= WHEEL_DELTA;
        if (rows)
            ScrollTo(s, s.top - rows, s.scrollX);
        return 0;
    }
    case LVM_GETBKCOLOR:
        return s.bk;
    // The colours show at the next painting: parents set them while the
    // control paints.
    case LVM_SETBKCOLOR:
        s.bk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s.text;
    case LVM_SETTEXTCOLOR:
        s.text = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s.textBk;
    case LVM_SETTEXTBKCOLOR:
        s.textBk = static_cast<COLORREF>(lParam);
        return TRUE;
    case LVM_GETIMAGELIST: {
        HIMAGELIST* slot = ListSlot(s, wParam);
        // 0 for an unknown image list slot.
        return slot ? reinterpret_cast<LRESULT>(*slot) : 0;
    }
    case LVM_SETIMAGELIST:
        return SetImageList(s, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return SetExtendedStyle(s, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s.exStyle;
    case LVM_GETITEMCOUNT:
        return Count(s);
    case LVM_INSERTITEMW:
        return InsertItem(s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(s, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        DeleteAllItems(s);
        return TRUE;
    case LVM_SETITEMW:
        return SetItem(s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
        return GetItem(s, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // TRUE only when an item is given and SetText succeeds.
        return item && SetText(s, static_cast<int>(wParam), item->iSubItem, item->pszText);
    }
    case LVM_GETITEMTEXTW:
        return GetItemText(s, static_cast<int>(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!item)
            return FALSE;
        // An index of -1 means every item. Count(s) is read again on each turn and the loop stops
        // on destruction, because the parent's notifications may delete items or the list; the
        // answer is TRUE either way.
        if (i != -1)
            return SetItemState(s, i, item->state, item->stateMask);
        for (int j = 0; j < Count(s) && !s.destroyed; ++j)
            SetItemState(s, j, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        const int i = static_cast<int>(wParam);
        // The state masked by lParam, or 0 for an item out of range.
        return ValidItem(s, i) ? s.items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam) : 0;
    }
    case LVM_GETNEXTITEM:
        // Only the low word of the flags is used.
        return NextItem(s, static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s.items.begin(), s.items.end(),
                             [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return s.mark;
    case LVM_SETSELECTIONMARK: {
        const int mark = static_cast<int>(lParam);
        // -1 clears the mark; an item out of range is refused with -1, and the mark stays.
        // Otherwise the previous mark is returned.
        if (mark != -1 && !ValidItem(s, mark))
            return -1;
        const int previous = s.mark;
        s.mark = mark;
        return previous;
    }
    case LVM_INSERTCOLUMNW:
        return InsertColumn(s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
        return GetColumn(s, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(s, static_cast<int>(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The low word is read as a signed 16-bit value, so a negative width stays negative:
        // 0xFFFF becomes -1.
        return SetColumnWidth(s, static_cast<int>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s.header);
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // rect->left carries the LVIR_ code in, and the rectangle is for column 0.
        return rect && SubItemRect(s, static_cast<int>(wParam), 0, rect->left, rect);
    }
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // rect->top carries the sub-item in, and rect->left the LVIR_ code.
        return rect && SubItemRect(s, static_cast<int>(wParam), rect->top, rect->left, rect);
    }
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        *info = HitTest(s, info->pt);
        // The whole structure is overwritten by HitTest, and the item it found is returned.
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(s, static_cast<int>(wParam), lParam != 0);
    case LVM_SCROLL: {
        const int dy = static_cast<int>(lParam);
        // dy pixels are rounded to whole rows, while dx pixels are used as they are: with rows 17
        // high, dy 40 scrolls 2 rows.
        const int rows = static_cast<int>(std::lround(static_cast<double>(dy) / s.rowHeight));
        ScrollTo(s, s.top + rows, s.scrollX + static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_REDRAWITEMS: {
        // Only rows that exist; their whole width, erased at the next painting.
        const int first = std::max(0, static_cast<int>(wParam));
        const int last = std::min(Count(s) - 1, static_cast<int>(lParam));
        for (int row = first; row <= last; ++row) {
            RECT rect{};
            if (SubItemRect(s, row, 0, LVIR_BOUNDS, &rect))
                InvalidateRect(window, &rect, TRUE);
        }
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return s.top;
    case LVM_GETCOUNTPERPAGE:
        return PerPage(s);
    case LVM_GETITEMSPACING:
        // The total column width goes in the low word and the row height in the high word.
        return MAKELONG(TotalWidth(s), s.rowHeight);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

}  // namespace tessel::platform::comctl::listview

namespace tessel::platform::comctl {

// The window procedure: ControlProc gets every message, with the list's State, Paint and Handle.
LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<listview::State, listview::Paint, listview::Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
