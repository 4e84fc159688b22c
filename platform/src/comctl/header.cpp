// The header control ("SysHeader32"): column titles in display order,
// dividers dragged under capture, clicks on items.
#include <algorithm>
#include <string>
#include <vector>

#include "control.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

// A divider answers this far on either side of an item's right edge.
constexpr int kDividerReach = 4;

struct HeaderItem {
    // Width in pixels. Apply clamps it to 0 or more. A width of 0 hides the item, yet its divider
    // can still be dragged open from its right side.
    int width = 0;
    std::wstring text;
    // DrawItem reads these flags to choose owner drawing, text alignment, the image's side and the
    // sort arrow.
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    // An index into the control's image list. DrawItem draws it only when HDF_IMAGE is set and the
    // index lies within the list.
    int image = I_IMAGENONE;
};

struct HeaderState : ControlState {
    // Indexed by item index, in the order the items were inserted.
    std::vector<HeaderItem> items;
    // Each item index appears once. InsertItem shifts indices at or past an insertion point so
    // that every entry keeps naming the same item.
    std::vector<int> order;  // display position to item index
    HIMAGELIST images = nullptr;
    // While this is negative, Margin() falls back to three edge widths.
    int margin = -1;  // HDM_SETBITMAPMARGIN; -1 until set
    // A divider being dragged.
    int trackItem = -1;
    // The mouse x and the item's width when tracking began. MouseMove derives each new width from
    // the pointer's offset against these, so the width follows the pointer without drift.
    int trackStartX = 0;
    int trackStartWidth = 0;
    // An item pressed with HDS_BUTTONS; drawn pressed while the mouse is over it.
    int pressed = -1;
    // Cleared while the button is held but the mouse is off the pressed item, so the press
    // survives leaving and re-entering the item.
    bool pressedShown = false;
};

int Count(const HeaderState& state)
{
    return static_cast<int>(state.items.size());
}

bool Valid(const HeaderState& state, int index)
{
    return index >= 0 && index < Count(state);
}

int Margin(const HeaderState& state)
{
    // With an SM_CXEDGE of 2, an unset margin gives 6 pixels.
    return state.margin >= 0 ? state.margin : 3 * GetSystemMetrics(SM_CXEDGE);
}

// The item's rectangle: the widths of the items shown before it.
RECT ItemRect(const HeaderState& state, int index)
{
    RECT client;
    GetClientRect(state.window, &client);
    // Sums the widths of the items shown before this one. For example, order {2, 0, 1} with widths
    // {50, 60, 70} gives item 0 the span 130 to 190.
    int left = 0;
    for (int shown : state.order) {
        if (shown == index)
            break;
        left += state.items[static_cast<size_t>(shown)].width;
    }
    // Every item spans the full client height.
    return RECT{left, 0, left + state.items[static_cast<size_t>(index)].width, client.bottom};
}

HDHITTESTINFO HitTest(const HeaderState& state, POINT point)
{
    // If OutsideFlags reports the point as off the client area, iItem stays -1 and those flags are
    // returned unchanged.
    HDHITTESTINFO info{point, OutsideFlags(state.window, point, HHT_TOLEFT, HHT_TORIGHT, HHT_ABOVE, HHT_BELOW), -1};
    if (info.flags)
        return info;
    // The divider nearest the point wins; of two at the same edge the later
    // one. An item of width 0 has its divider right of its edge only, where
    // a drag opens it again.
    int best = -1;
    // Starting one past the reach means only a divider within kDividerReach of the point can win.
    int distance = kDividerReach + 1;
    for (int index : state.order) {
        RECT r = ItemRect(state, index);
        // A right edge at 100 answers x from 96 to 103. A zero-width item whose edge is at 100
        // answers only 100 to 103. So on a shared edge, x=98 picks the earlier item and x=101 ties
        // at distance 1, which goes to the later, hidden item.
        const int from = r.right > r.left ? r.right - kDividerReach : r.right;
        if (point.x < from || point.x >= r.right + kDividerReach)
            continue;
        const int d = std::abs(point.x - r.right);
        // The <= lets a later item at the same distance replace an earlier one.
        if (d <= distance) {
            best = index;
            distance = d;
        }
    }
    if (best >= 0) {
        info.iItem = best;
        // HHT_ONDIVOPEN marks the divider of a hidden item, which a drag would widen again.
        info.flags = state.items[static_cast<size_t>(best)].width > 0 ? HHT_ONDIVIDER : HHT_ONDIVOPEN;
        return info;
    }
    // With no divider near, the item whose span holds x wins. A point past the last item gets
    // HHT_NOWHERE.
    for (int index : state.order) {
        RECT r = ItemRect(state, index);
        if (point.x >= r.left && point.x < r.right) {
            info.iItem = index;
            info.flags = HHT_ONHEADER;
            return info;
        }
    }
    info.flags = HHT_NOWHERE;
    return info;
}

LRESULT NotifyHeader(HeaderState& state, UINT code, int item, HDITEMW* changed)
{
    NMHEADERW nm{};
    nm.iItem = item;
    nm.iButton = 0;
    // The item pointer may be null, as it is for HDN_ITEMCLICKW. Callers that check the parent's
    // answer treat nonzero as refusal.
    nm.pitem = changed;
    return SendNotify(state.window, code, &nm.hdr);
}

// Moves the item to the display position.
void MoveToOrder(HeaderState& state, int index, int position)
{
    // The item is removed first, so the position counts only the other items and moving to the
    // last position works whatever the item's old place.
    auto at = std::find(state.order.begin(), state.order.end(), index);
    if (at != state.order.end())
        state.order.erase(at);
    // Out-of-range positions go to the nearest end: with three other items, -3 puts it first and
    // 99 puts it last.
    position = std::clamp(position, 0, static_cast<int>(state.order.size()));
    state.order.insert(state.order.begin() + position, index);
}

void Apply(HeaderState& state, int index, const HDITEMW& item)
{
    HeaderItem& target = state.items[static_cast<size_t>(index)];
    if (item.mask & HDI_WIDTH)
        target.width = std::max(0, item.cxy);
    if (item.mask & HDI_TEXT)
        target.text = TextArgument(item.pszText);
    if (item.mask & HDI_FORMAT)
        target.fmt = item.fmt;
    if (item.mask & HDI_LPARAM)
        target.lParam = item.lParam;
    if (item.mask & HDI_IMAGE)
        target.image = item.iImage;
    if (item.mask & HDI_ORDER)
        MoveToOrder(state, index, item.iOrder);
}

int InsertItem(HeaderState& state, int index, const HDITEMW* item)
{
    // A null item or a negative index fails with -1. An index past the end appends.
    if (!item || index < 0)
        return -1;
    index = std::min(index, Count(state));
    state.items.insert(state.items.begin() + index, HeaderItem{});
    // Entries for items at or after the insertion point now name the item one further on.
    for (int& shown : state.order) {
        if (shown >= index)
            ++shown;
    }
    // The new item takes the display position equal to its index, unless HDI_ORDER in Apply moves
    // it.
    state.order.insert(state.order.begin() + index, index);
    Apply(state, index, *item);
    InvalidateRect(state.window, nullptr, TRUE);
    return index;
}

// HDM_SETITEMW, and the width a dragged divider gives: the parent may
// refuse the change in HDN_ITEMCHANGINGW.
BOOL SetItem(HeaderState& state, int index, const HDITEMW* item)
{
    if (!item || !Valid(state, index))
        return FALSE;
    // The parent is handed a copy, so it cannot write into the caller's structure.
    HDITEMW changing = *item;
    // While handling the notification the parent may destroy the control or remove items, so both
    // are checked again before the state is touched.
    if (NotifyHeader(state, HDN_ITEMCHANGINGW, index, &changing) || state.destroyed || !Valid(state, index))
        return FALSE;
    Apply(state, index, *item);
    InvalidateRect(state.window, nullptr, TRUE);
    HDITEMW changed = *item;
    // The answer to HDN_ITEMCHANGEDW is ignored, because the change has already been made.
    NotifyHeader(state, HDN_ITEMCHANGEDW, index, &changed);
    return TRUE;
}

BOOL GetItem(const HeaderState& state, int index, HDITEMW* item)
{
    if (!item || !Valid(state, index))
        return FALSE;
    const HeaderItem& source = state.items[static_cast<size_t>(index)];
    if (item->mask & HDI_WIDTH)
        item->cxy = source.width;
    if (item->mask & HDI_TEXT)
        CopyText(source.text, item->pszText, item->cchTextMax);
    if (item->mask & HDI_FORMAT)
        item->fmt = source.fmt;
    if (item->mask & HDI_LPARAM)
        item->lParam = source.lParam;
    if (item->mask & HDI_IMAGE)
        item->iImage = source.image;
    if (item->mask & HDI_ORDER) {
        auto at = std::find(state.order.begin(), state.order.end(), index);
        item->iOrder = static_cast<int>(at - state.order.begin());
    }
    return TRUE;
}

// The narrow form.
BOOL GetItemA(const HeaderState& state, int index, HDITEMA* item)
{
    if (!item)
        return FALSE;
    HDITEMW wide{};
    // Text is left out of the wide request so that GetItem never writes through the unset pszText
    // of the wide structure. The narrow text is copied below.
    wide.mask = item->mask & ~HDI_TEXT;
    // GetItem validates the index, which keeps the items lookup below in range.
    if (!GetItem(state, index, &wide))
        return FALSE;
    item->cxy = wide.cxy;
    item->fmt = wide.fmt;
    item->lParam = wide.lParam;
    item->iImage = wide.iImage;
    item->iOrder = wide.iOrder;
    if (item->mask & HDI_TEXT)
        CopyTextA(state.items[static_cast<size_t>(index)].text, item->pszText, item->cchTextMax);
    return TRUE;
}

BOOL Layout(HeaderState& state, HDLAYOUT* layout)
{
    if (!layout || !layout->prc || !layout->pwpos)
        return FALSE;
    RECT& area = *layout->prc;
    // A hidden header takes no room. Otherwise it is one line of the control's font plus an edge
    // above and below.
    const int height = (StyleOf(state.window) & HDS_HIDDEN)
                           ? 0
                           : LineHeight(state.window, state.font) + 2 * GetSystemMetrics(SM_CYEDGE);
    WINDOWPOS& pos = *layout->pwpos;
    // Reset first so that every field not set here is zero.
    pos = WINDOWPOS{};
    pos.hwnd = state.window;
    pos.x = area.left;
    pos.y = area.top;
    pos.cx = area.right - area.left;
    pos.cy = height;
    pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // Moves the area's top below the header so the caller lays out the rest of its window there.
    area.top += height;
    return TRUE;
}

// A triangle 7 pixels wide and 4 high, its point up or down.
void DrawSortArrow(HDC dc, int x, int top, bool up)
{
    const COLORREF color = GetSysColor(COLOR_BTNSHADOW);
    for (int row = 0; row < 4; ++row) {
        // Pointing up, rows 0 to 3 get halves 0 to 3, so the rows are 1, 3, 5 and 7 pixels wide,
        // centred on x + 3. Pointing down reverses the rows.
        const int half = up ? row : 3 - row;
        RECT line{x + 3 - half, top + row, x + 4 + half, top + row + 1};
        FillSolid(dc, line, color);
    }
}

void DrawItem(HeaderState& state, HDC dc, int index, const RECT& rect, bool pressed)
{
    HWND window = state.window;
    const HeaderItem& item = state.items[static_cast<size_t>(index)];
    // An owner-drawn item gets WM_DRAWITEM with its lParam as itemData, and nothing is drawn here.
    if (item.fmt & HDF_OWNERDRAW) {
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_HEADER;
        draw.CtlID = ControlId(window);
        draw.itemID = static_cast<UINT>(index);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = pressed ? ODS_SELECTED : 0;
        draw.hwndItem = window;
        draw.hDC = dc;
        draw.rcItem = rect;
        draw.itemData = static_cast<ULONG_PTR>(item.lParam);
        if (HWND parent = GetParent(window))
            SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
        return;
    }
    RECT face = rect;
    FillSolid(dc, face, GetSysColor(COLOR_BTNFACE));
    // Pressed items get a flat shadow frame. Others get a soft raised edge.
    if (pressed)
        FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
    else
        DrawEdge(dc, &face, EDGE_RAISED, BF_RECT | BF_SOFT);
    const int margin = Margin(state);
    const int edge = GetSystemMetrics(SM_CYEDGE);
    // Content sits one margin in from each side and one edge height in from top and bottom. When
    // pressed, it moves one pixel right and down.
    RECT content{rect.left + margin, rect.top + edge, rect.right - margin, rect.bottom - edge};
    if (pressed)
        OffsetRect(&content, 1, 1);
    // Clipping inside the one-pixel border keeps image, text and arrow within the item. Restoring
    // the DC keeps that clip from reaching the next item.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    int imageWidth = 0;
    int imageHeight = 0;
    // The image is drawn only if HDF_IMAGE is set, a list is attached, the index is within it, and
    // its icon size can be read. That last call also fills imageWidth and imageHeight.
    const bool hasImage = (item.fmt & HDF_IMAGE) && state.images && item.image >= 0 &&
                          item.image < ImageList_GetImageCount(state.images) &&
                          ImageList_GetIconSize(state.images, &imageWidth, &imageHeight);
    if (hasImage && !(item.fmt & HDF_BITMAP_ON_RIGHT)) {
        ImageList_Draw(state.images, item.image, dc, content.left, (content.top + content.bottom - imageHeight) / 2,
                       ILD_NORMAL);
        // A left image pushes the text one margin past it.
        content.left += imageWidth + margin;
    }
    const bool arrow = (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
    SIZE extent{0, 0};
    if (!item.text.empty())
        GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
    // The text rectangle leaves room on the right for a right-side image and for the 7-pixel
    // arrow, each followed by a margin.
    RECT text = content;
    if (hasImage && (item.fmt & HDF_BITMAP_ON_RIGHT))
        text.right -= imageWidth + margin;
    if (arrow)
        text.right -= 7 + margin;
    // Keeps the text rectangle from inverting when the item is too narrow for its extras.
    text.right = std::max(text.left, text.right);
    // The width the text actually takes. For example, 120-pixel text in 80 pixels of room counts
    // as 80 and is drawn with an ellipsis.
    const int shownText = std::min<int>(extent.cx, text.right - text.left);
    if (!item.text.empty()) {
        const UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                           : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                        : DT_LEFT;
        SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // The right image and the arrow follow the text's width counted from the left. std::min keeps
    // each one inside the content's right edge.
    int after = text.left + shownText + margin;
    if (hasImage && (item.fmt & HDF_BITMAP_ON_RIGHT)) {
        ImageList_Draw(state.images, item.image, dc, std::min(after, content.right - imageWidth),
                       (content.top + content.bottom - imageHeight) / 2, ILD_NORMAL);
        after += imageWidth + margin;
    }
    if (arrow)
        DrawSortArrow(dc, std::min(after, content.right - 7), (content.top + content.bottom - 4) / 2,
                      (item.fmt & HDF_SORTUP) != 0);
    RestoreDC(dc, saved);
}

LRESULT CustomDraw(HeaderState& state, HDC dc, DWORD stage, const RECT& rect, int index)
{
    NMCUSTOMDRAW draw{};
    draw.dwDrawStage = stage;
    draw.hdc = dc;
    draw.rc = rect;
    if (index >= 0) {
        draw.dwItemSpec = static_cast<DWORD_PTR>(index);
        // CDIS_SELECTED is set only while the press is drawn.
        draw.uItemState = state.pressedShown && state.pressed == index ? CDIS_SELECTED : 0;
        draw.lItemlParam = state.items[static_cast<size_t>(index)].lParam;
    }
    return SendNotify(state.window, NM_CUSTOMDRAW, &draw.hdr);
}

void Paint(HeaderState& state, HDC dc)
{
    RECT client;
    GetClientRect(state.window, &client);
    if (state.font)
        SelectObject(dc, state.font);
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    // The whole-control stage, sent with index -1. Its answer decides whether items are notified
    // and whether default drawing happens at all.
    const LRESULT asked = CustomDraw(state, dc, CDDS_PREPAINT, client, -1);
    if (state.destroyed || (asked & CDRF_SKIPDEFAULT))
        return;
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    int end = 0;
    const std::vector<int> order = state.order;  // the parent may change the items while it draws
    for (int index : order) {
        // Skips an item removed during an earlier notification.
        if (!Valid(state, index))
            continue;
        RECT rect = ItemRect(state, index);
        // end ends up as the right edge of the rightmost item.
        end = std::max<int>(end, rect.right);
        LRESULT answer = 0;
        if (asked & CDRF_NOTIFYITEMDRAW) {
            answer = CustomDraw(state, dc, CDDS_ITEMPREPAINT, rect, index);
            // Stops at once if the parent destroyed the control or removed this item.
            if (state.destroyed || !Valid(state, index))
                return;
        }
        if (!(answer & CDRF_SKIPDEFAULT))
            DrawItem(state, dc, index, rect, state.pressedShown && state.pressed == index);
        if (answer & CDRF_NOTIFYPOSTPAINT) {
            CustomDraw(state, dc, CDDS_ITEMPOSTPAINT, rect, index);
            if (state.destroyed)
                return;
        }
        // Puts back the font that was current before the items, in case the parent or its drawing
        // selected another.
        SelectObject(dc, font);
    }
    // Space to the right of the last item is drawn as an empty raised section.
    if (end < client.right) {
        RECT rest{end, client.top, client.right, client.bottom};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (asked & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(state, dc, CDDS_POSTPAINT, client, -1);
}

POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Goes through SetItem, so the parent can refuse each width in HDN_ITEMCHANGINGW.
void SetWidth(HeaderState& state, int index, int width)
{
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    SetItem(state, index, &item);
}

void EndTrack(HeaderState& state, bool notify)
{
    const int index = state.trackItem;
    // Cleared before ReleaseCapture. Releasing capture sends WM_CAPTURECHANGED, whose handler
    // would end a track still marked active and send HDN_ENDTRACKW a second time.
    state.trackItem = -1;
    if (GetCapture() == state.window)
        ReleaseCapture();
    // The notification reports the width the item ended with.
    if (notify && !state.destroyed && Valid(state, index)) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = state.items[static_cast<size_t>(index)].width;
        NotifyHeader(state, HDN_ENDTRACKW, index, &item);
    }
}

void ButtonDown(HeaderState& state, POINT point)
{
    HWND window = state.window;
    HDHITTESTINFO hit = HitTest(state, point);
    if (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = state.items[static_cast<size_t>(hit.iItem)].width;
        // A nonzero answer to HDN_BEGINTRACKW refuses the drag. Destruction of the control or
        // removal of the item during the call also cancels it.
        if (NotifyHeader(state, HDN_BEGINTRACKW, hit.iItem, &item) || state.destroyed || !Valid(state, hit.iItem))
            return;  // the parent keeps the width
        state.trackItem = hit.iItem;
        state.trackStartX = point.x;
        state.trackStartWidth = state.items[static_cast<size_t>(hit.iItem)].width;
        // Capture keeps mouse moves and the release arriving even after the pointer leaves the
        // control.
        SetCapture(window);
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return;
    }
    // A press away from any divider marks the item only with HDS_BUTTONS.
    if ((hit.flags & HHT_ONHEADER) && (StyleOf(window) & HDS_BUTTONS)) {
        state.pressed = hit.iItem;
        state.pressedShown = true;
        SetCapture(window);
        InvalidateRect(window, nullptr, FALSE);
    }
}

void MouseMove(HeaderState& state, POINT point)
{
    if (state.trackItem >= 0) {
        const int index = state.trackItem;
        // For example, with a start width of 80 at x=200, the width is 30 at x=150 and stays 0 at
        // x=100.
        const int width = std::max(0, state.trackStartWidth + point.x - state.trackStartX);
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        // A nonzero answer to HDN_TRACKW stops the drag at the current width.
        if (NotifyHeader(state, HDN_TRACKW, index, &item)) {
            EndTrack(state, true);
            return;
        }
        // The notification may have ended the track or destroyed the control, so both are checked
        // again. An unchanged width sends no change notifications.
        if (!state.destroyed && state.trackItem == index && state.items[static_cast<size_t>(index)].width != width)
            SetWidth(state, index, width);
        return;
    }
    if (state.pressed >= 0) {
        HDHITTESTINFO hit = HitTest(state, point);
        // The item is drawn pressed only over its own body, not over its dividers.
        const bool over = (hit.flags & HHT_ONHEADER) && hit.iItem == state.pressed;
        if (over != state.pressedShown) {
            state.pressedShown = over;
            InvalidateRect(state.window, nullptr, FALSE);
        }
    }
}

void ButtonUp(HeaderState& state, POINT point)
{
    if (state.trackItem >= 0) {
        EndTrack(state, true);
        return;
    }
    if (state.pressed < 0)
        return;
    const int index = state.pressed;
    // The hit test runs before the press is cleared. The press is cleared before ReleaseCapture,
    // so WM_CAPTURECHANGED finds nothing to cancel.
    HDHITTESTINFO hit = HitTest(state, point);
    state.pressed = -1;
    state.pressedShown = false;
    if (GetCapture() == state.window)
        ReleaseCapture();
    InvalidateRect(state.window, nullptr, FALSE);
    // HDN_ITEMCLICKW is sent only when the button is released over the same item that was pressed.
    if (!state.destroyed && (hit.flags & HHT_ONHEADER) && hit.iItem == index)
        NotifyHeader(state, HDN_ITEMCLICKW, index, nullptr);
}

bool OverDivider(HeaderState& state)
{
    POINT point;
    // WM_SETCURSOR carries no point, so the cursor position is read and converted to client
    // coordinates.
    GetCursorPos(&point);
    ScreenToClient(state.window, &point);
    return (HitTest(state, point).flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0;
}

LRESULT Handle(HeaderState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_SETCURSOR:
        // The sizing cursor appears only over a divider in the client area. Returning TRUE keeps
        // default handling from setting another cursor.
        if (LOWORD(lParam) == HTCLIENT && OverDivider(state)) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        ButtonDown(state, PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(state, PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(state, PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining capture. Losing capture to any other window ends a drag
        // with HDN_ENDTRACKW and drops a press without a click.
        if (reinterpret_cast<HWND>(lParam) != window) {
            if (state.trackItem >= 0)
                EndTrack(state, true);
            if (state.pressed >= 0) {
                state.pressed = -1;
                state.pressedShown = false;
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return 0;
    case WM_ENABLE:
        // The text colour depends on whether the window is enabled, so the items are repainted.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case HDM_GETITEMCOUNT:
        return Count(state);
    case HDM_INSERTITEMW:
        return InsertItem(state, static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_GETITEMW:
        return GetItem(state, static_cast<int>(wParam), reinterpret_cast<HDITEMW*>(lParam));
    case HDM_GETITEMA:
        return GetItemA(state, static_cast<int>(wParam), reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMW:
        return SetItem(state, static_cast<int>(wParam), reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_LAYOUT:
        return Layout(state, reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        // A null structure gives -1.
        if (!info)
            return -1;
        *info = HitTest(state, info->pt);
        // -1 when the point is on no item.
        return info->iItem;
    }
    case HDM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        const int index = static_cast<int>(wParam);
        if (!rect || !Valid(state, index))
            return FALSE;
        *rect = ItemRect(state, index);
        return TRUE;
    }
    case HDM_ORDERTOINDEX: {
        const int position = static_cast<int>(wParam);
        // A position out of range gives -1.
        return position >= 0 && position < static_cast<int>(state.order.size())
                   ? state.order[static_cast<size_t>(position)]
                   : -1;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST previous = state.images;
        // The handle is stored as given, and the previous one is returned.
        state.images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(window, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state.images);
    case HDM_SETBITMAPMARGIN: {
        // Returns the margin in effect before the call, the default if none was ever set. A
        // negative value is stored as 0.
        const int previous = Margin(state);
        state.margin = std::max(0, static_cast<int>(wParam));
        InvalidateRect(window, nullptr, FALSE);
        return previous;
    }
    case HDM_GETBITMAPMARGIN:
        return Margin(state);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<HeaderState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
