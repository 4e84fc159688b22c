// The list view's geometry and painting: rows under the header, custom draw
// per item and per sub-item, selection colours, check boxes, images, grid
// lines.
#include <algorithm>

#include "listview_internal.h"
#include "tessel/shown.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl::listview {

namespace {

// Images in column 0 start this far into the column; its label's text this
// far into the label.
constexpr int kImageLead = 5;
constexpr int kLabelInset = 1;

// Returns {0, 0} for a null list or one whose icon size cannot be read.
SIZE ImageSize(HIMAGELIST list)
{
    int cx = 0;
    int cy = 0;
    if (!list || !ImageList_GetIconSize(list, &cx, &cy))
        return SIZE{0, 0};
    return SIZE{cx, cy};
}

}  // namespace

// Columns come back in display order. HDM_ORDERTOINDEX maps each header position to a column
// index, and the rectangles are shifted by scrollX into client coordinates. A column the header
// cannot place is left out.
std::vector<ColumnPlace> Columns(const State& s)
{
    std::vector<ColumnPlace> places;
    const int count = static_cast<int>(s.columns.size());
    for (int position = 0; position < count; ++position) {
        int index = static_cast<int>(SendMessageW(s.header, HDM_ORDERTOINDEX, static_cast<WPARAM>(position), 0));
        RECT r{};
        if (index < 0 || index >= count ||
            !SendMessageW(s.header, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
            continue;
        places.push_back(
            ColumnPlace{index, static_cast<int>(r.left) - s.scrollX, static_cast<int>(r.right) - s.scrollX});
    }
    return places;
}

// The rightmost column edge in unscrolled coordinates, since scrollX is added back, or 0 when
// there are no columns.
int TotalWidth(const State& s)
{
    int right = 0;
    for (const ColumnPlace& c : Columns(s))
        right = std::max(right, c.right + s.scrollX);
    return right;
}

// The tallest of the font's line and the two image sizes, plus one pixel. With 16-pixel text and
// 16-pixel images that gives 17. DrawGridLines uses a row's last pixel for its line.
int RowHeight(const State& s)
{
    int height = LineHeight(s.window, s.font);
    height = std::max<int>(height, ImageSize(s.smallImages).cy);
    height = std::max<int>(height, ImageSize(s.stateImages).cy);
    return height + 1;
}

// origin is where rows begin below the header, and top is the first row shown. With origin 20, top
// 5 and height 17, row 7 starts at 54. Rows above top get positions above origin.
int RowTop(const State& s, int i)
{
    return s.origin + (i - s.top) * s.rowHeight;
}

int PerPage(const State& s)
{
    RECT client;
    GetClientRect(s.window, &client);
    // Counts only whole rows below origin; a partly visible last row is not counted.
    return std::max(0, static_cast<int>(client.bottom - s.origin) / s.rowHeight);
}

RECT ItemBounds(const State& s, int i)
{
    const int top = RowTop(s, i);
    // Spans all columns, from the scrolled start to TotalWidth, whatever the client width.
    return RECT{-s.scrollX, top, TotalWidth(s) - s.scrollX, top + s.rowHeight};
}

// Column 0 is found wherever the header displays it. If it has no place, the cell collapses to
// zero width at -scrollX.
Parts ColumnZeroParts(const State& s, int i)
{
    Parts parts{};
    const int top = RowTop(s, i);
    const int bottom = top + s.rowHeight;
    int left = -s.scrollX;
    int right = left;
    for (const ColumnPlace& c : Columns(s)) {
        if (c.index == 0) {
            left = c.left;
            right = c.right;
        }
    }
    parts.cell = RECT{left, top, right, bottom};
    // The cell splits into lead, state image, a one-pixel gap, icon, a gap, then the label. For a
    // column at 0..100 with 16-pixel images: state 5..21, icon 22..38, label 39..100. A missing
    // list leaves its part zero-width.
    int x = left + kImageLead;
    parts.stateImage = RECT{x, top, x, bottom};
    if (s.stateImages) {
        parts.stateImage.right = x + ImageSize(s.stateImages).cx;
        x = parts.stateImage.right + 1;
    }
    parts.icon = RECT{x, top, x, bottom};
    if (s.smallImages) {
        parts.icon.right = x + ImageSize(s.smallImages).cx;
        x = parts.icon.right + 1;
    }
    // The label never starts past the cell's right edge, even when the images overflow a narrow
    // column.
    parts.label = RECT{std::min(x, right), top, right, bottom};
    return parts;
}

bool SubItemRect(const State& s, int i, int sub, int code, RECT* rect)
{
    if (!rect || !ValidItem(s, i) || !ValidSubItem(s, sub))
        return false;
    if (sub == 0) {
        Parts parts = ColumnZeroParts(s, i);
        RECT bounds = ItemBounds(s, i);
        switch (code) {
        case LVIR_BOUNDS:
            *rect = bounds;
            return true;
        case LVIR_ICON:
            *rect = parts.icon;
            return true;
        case LVIR_LABEL:
            *rect = parts.label;
            return true;
        case LVIR_SELECTBOUNDS:
            *rect = RECT{parts.icon.left, bounds.top,
                         (s.exStyle & LVS_EX_FULLROWSELECT) ? bounds.right : parts.label.right, bounds.bottom};
            return true;
        default:
            return false;
        }
    }
    for (const ColumnPlace& c : Columns(s)) {
        if (c.index != sub)
            continue;
        const int top = RowTop(s, i);
        *rect = RECT{c.left, top, code == LVIR_ICON ? c.left : c.right, top + s.rowHeight};
        return code >= LVIR_BOUNDS && code <= LVIR_SELECTBOUNDS;
    }
    return false;
}

LVHITTESTINFO HitTest(const State& s, POINT point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    hit.iItem = -1;
    hit.iSubItem = -1;
    hit.flags = OutsideFlags(s.window, point, LVHT_TOLEFT, LVHT_TORIGHT, LVHT_ABOVE, LVHT_BELOW);
    if (hit.flags)
        return hit;
    hit.flags = LVHT_NOWHERE;
    // Points in the header strip above origin hit no item.
    if (point.y < s.origin)
        return hit;
    // For example, with origin 20, height 17 and top 5, y 60 gives row 5 + 40/17 = 7.
    const int row = s.top + (point.y - s.origin) / s.rowHeight;
    if (row >= Count(s))
        return hit;
    // x must fall inside a displayed column. Space between or past the columns is LVHT_NOWHERE
    // with iItem -1.
    for (const ColumnPlace& c : Columns(s)) {
        if (point.x < c.left || point.x >= c.right)
            continue;
        hit.iItem = row;
        hit.iSubItem = c.index;
        hit.flags = LVHT_ONITEMLABEL;
        if (c.index == 0) {
            Parts parts = ColumnZeroParts(s, row);
            // Only in column 0 are the state image and icon zones told apart from the label.
            if (point.x >= parts.stateImage.left && point.x < parts.stateImage.right)
                hit.flags = LVHT_ONITEMSTATEICON;
            else if (point.x >= parts.icon.left && point.x < parts.icon.right)
                hit.flags = LVHT_ONITEMICON;
        }
        return hit;
    }
    return hit;
}

namespace {

// One painting of the control: the DC, the list's font and what the parent
// asked for.
struct Painting {
    // The painting's state is shared across stages. font is the DC's font right after the list's
    // font was selected, and asked is the parent's answer at CDDS_PREPAINT. draw is reused, so
    // fields from an earlier stage stay unless overwritten.
    State& s;
    HDC dc;
    HGDIOBJ font;
    LRESULT asked;
    NMLVCUSTOMDRAW draw{};
};

// NM_CUSTOMDRAW at a stage; the answer (0 when the parent destroyed the control).
LRESULT Ask(Painting& p, DWORD stage)
{
    p.draw.nmcd.dwDrawStage = stage;
    p.draw.nmcd.hdc = p.dc;
    LRESULT answer = SendNotify(p.s.window, NM_CUSTOMDRAW, &p.draw.nmcd.hdr);
    return p.s.destroyed ? 0 : answer;
}

// CLR_DEFAULT from custom draw falls back to the list's own colour.
COLORREF Resolve(COLORREF color, COLORREF fallback)
{
    return color == CLR_DEFAULT ? fallback : color;
}

// The colours a cell is drawn in: its own, or the selection's.
struct CellColors {
    COLORREF text;
    COLORREF back;  // CLR_NONE: not filled
};

CellColors ColorsOf(const State& s, const NMLVCUSTOMDRAW& draw, UINT itemState, bool highlighted)
{
    // Highlighted cells use the system highlight colours while the control has focus or the item
    // is drop-highlighted, and button colours otherwise. Unhighlighted cells take the parent's
    // custom-draw colours.
    if (highlighted) {
        if (s.focus || (itemState & LVIS_DROPHILITED))
            return CellColors{GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT)};
        return CellColors{GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)};
    }
    return CellColors{Resolve(draw.clrText, s.text), Resolve(draw.clrTextBk, s.textBk)};
}

// Whether the row shows as selected, after the parent had its say in uItemState.
bool ShowsSelected(const State& s, UINT drawState, UINT itemState)
{
    // Drop-highlighting always shows. Selection shows only with focus or LVS_SHOWSELALWAYS, and
    // the parent can hide it by clearing CDIS_SELECTED.
    if (itemState & LVIS_DROPHILITED)
        return true;
    return (drawState & CDIS_SELECTED) && (s.focus || (StyleOf(s.window) & LVS_SHOWSELALWAYS));
}

void DrawImage(HIMAGELIST list, int index, HDC dc, const RECT& place)
{
    int cx = 0;
    int cy = 0;
    if (!list || index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetIconSize(list, &cx, &cy))
        return;
    // The image is centred vertically: a place from 10 to 27 with 16-pixel icons draws at (37 -
    // 16) / 2 = 10.
    ImageList_Draw(list, index, dc, place.left, (place.top + place.bottom - cy) / 2, ILD_NORMAL);
}

void DrawCell(Painting& p, int i, const ColumnPlace& column, const CellColors& colors, bool highlighted)
{
    State& s = p.s;
    const Item& item = s.items[static_cast<size_t>(i)];
    const int top = RowTop(s, i);
    RECT cell{column.left, top, column.right, top + s.rowHeight};
    int saved = SaveDC(p.dc);
    // The clip keeps long text and images inside the cell; SaveDC/RestoreDC undo it afterwards.
    IntersectClipRect(p.dc, cell.left, cell.top, cell.right, cell.bottom);
    RECT label = cell;
    if (column.index == 0) {
        Parts parts = ColumnZeroParts(s, i);
        label = parts.label;
        // The lead and image part of column 0 gets the list background, so images never sit on the
        // highlight.
        if (s.bk != CLR_NONE)
            FillSolid(p.dc, RECT{cell.left, cell.top, label.left, cell.bottom}, s.bk);
        // The state image index is 1-based in the state bits. Index 0, meaning none, becomes -1,
        // which DrawImage skips.
        const int stateIndex = static_cast<int>((item.state & LVIS_STATEIMAGEMASK) >> 12) - 1;
        DrawImage(s.stateImages, stateIndex, p.dc, parts.stateImage);
        DrawImage(s.smallImages, item.image, p.dc, parts.icon);
    }
    const COLORREF back = highlighted || colors.back != CLR_NONE ? colors.back : CLR_NONE;
    if (back != CLR_NONE)
        FillSolid(p.dc, label, back);
    const size_t sub = static_cast<size_t>(column.index);
    if (sub < item.texts.size() && !item.texts[sub].empty()) {
        const std::wstring& text = item.texts[sub];
        const int inset = column.index == 0 ? kLabelInset : kTextInset;
        RECT area{label.left + inset, label.top, label.right - inset, label.bottom};
        const int fmt = s.columns[sub].fmt & LVCFMT_JUSTIFYMASK;
        // Column 0 is always drawn left-aligned; other columns follow their LVCFMT justification.
        const UINT align = column.index == 0      ? DT_LEFT
                           : fmt == LVCFMT_RIGHT  ? DT_RIGHT
                           : fmt == LVCFMT_CENTER ? DT_CENTER
                                                  : DT_LEFT;
        SetTextColor(p.dc, colors.text);
        SetBkMode(p.dc, TRANSPARENT);
        DrawTextW(p.dc, text.c_str(), static_cast<int>(text.size()), &area,
                  align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    RestoreDC(p.dc, saved);
}

// The row's drawing; false when the parent took the item or the control away.
bool DrawRow(Painting& p, int i, const std::vector<ColumnPlace>& columns)
{
    State& s = p.s;
    const Item& before = s.items[static_cast<size_t>(i)];
    // The state is taken before asking the parent, and selection, focus and colours are judged
    // from it even if the parent changes the item.
    const UINT itemState = before.state;
    NMLVCUSTOMDRAW& d = p.draw;
    d.nmcd.rc = ItemBounds(s, i);
    d.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
    // CDIS_FOCUS is offered only while the control itself has focus.
    d.nmcd.uItemState =
        ((itemState & LVIS_SELECTED) ? CDIS_SELECTED : 0u) | ((itemState & LVIS_FOCUSED) && s.focus ? CDIS_FOCUS : 0u);
    d.nmcd.lItemlParam = before.lParam;
    d.clrText = s.text;
    d.clrTextBk = s.textBk;
    d.iSubItem = 0;
    LRESULT answer = 0;
    if (p.asked & CDRF_NOTIFYITEMDRAW) {
        answer = Ask(p, CDDS_ITEMPREPAINT);
        if (s.destroyed || !ValidItem(s, i))
            return false;
    }
    // A snapshot after the parent's item-stage changes. Each cell starts from it, so one
    // sub-item's changes never carry into the next.
    const NMLVCUSTOMDRAW itemDraw = d;
    const bool selected = ShowsSelected(s, itemDraw.nmcd.uItemState, itemState);
    const bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
    if (!(answer & CDRF_SKIPDEFAULT)) {
        // Unless the parent chose its own font with CDRF_NEWFONT, the list's font goes back.
        // itemFont is what each cell returns to.
        if (!(answer & CDRF_NEWFONT))
            SelectObject(p.dc, p.font);
        HGDIOBJ itemFont = GetCurrentObject(p.dc, OBJ_FONT);
        for (const ColumnPlace& column : columns) {
            d = itemDraw;
            LRESULT cellAnswer = 0;
            if (answer & CDRF_NOTIFYSUBITEMDRAW) {
                d.iSubItem = column.index;
                d.nmcd.rc = RECT{column.left, itemDraw.nmcd.rc.top, column.right, itemDraw.nmcd.rc.bottom};
                cellAnswer = Ask(p, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
                if (s.destroyed || !ValidItem(s, i))
                    return false;
                if (!(cellAnswer & CDRF_NEWFONT))
                    SelectObject(p.dc, itemFont);
            }
            const bool cellSelected =
                answer & CDRF_NOTIFYSUBITEMDRAW ? ShowsSelected(s, d.nmcd.uItemState, itemState) : selected;
            // Without full-row select only column 0 is highlighted.
            const bool highlighted = cellSelected && (fullRow || column.index == 0);
            if (!(cellAnswer & CDRF_SKIPDEFAULT))
                DrawCell(p, i, column, ColorsOf(s, d, itemState, highlighted), highlighted);
            if (cellAnswer & CDRF_NOTIFYPOSTPAINT) {
                Ask(p, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
                if (s.destroyed || !ValidItem(s, i))
                    return false;
            }
        }
        // The focus rectangle covers the label, and with full-row select it runs to the row's
        // right edge.
        if ((itemState & LVIS_FOCUSED) && s.focus && !HidesFocus(s.window)) {
            Parts parts = ColumnZeroParts(s, i);
            RECT focus = parts.label;
            if (fullRow)
                focus.right = itemDraw.nmcd.rc.right;
            if (focus.right > focus.left)
                DrawFocusRect(p.dc, &focus);
        }
    }
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        d = itemDraw;
        d.iSubItem = 0;
        Ask(p, CDDS_ITEMPOSTPAINT);
        if (s.destroyed || !ValidItem(s, i))
            return false;
    }
    // The list's font goes back so the next row starts from it.
    SelectObject(p.dc, p.font);
    return true;
}

void DrawGridLines(Painting& p, const std::vector<ColumnPlace>& columns, const RECT& client)
{
    State& s = p.s;
    const COLORREF color = GetSysColor(COLOR_BTNFACE);
    int right = -s.scrollX;
    for (const ColumnPlace& c : columns) {
        right = std::max(right, c.right);
        // Each vertical line is the last pixel of a column, drawn from the top of the rows to the
        // client bottom.
        FillSolid(p.dc, RECT{c.right - 1, s.origin, c.right, client.bottom}, color);
    }
    right = std::min<int>(right, client.right);
    // Horizontal lines fall on every row's last pixel down the whole client area, also below the
    // last item, and reach to the rightmost column edge.
    for (int y = s.origin + s.rowHeight - 1; y < client.bottom; y += s.rowHeight)
        FillSolid(p.dc, RECT{0, y, right, y + 1}, color);
}

}  // namespace

namespace {

void PaintRows(State& s, HDC dc)
{
    RECT client;
    GetClientRect(s.window, &client);
    // The background first, as an erase would give it, so that what the
    // parent draws from the first stage on stays.
    if (s.bk != CLR_NONE)
        FillSolid(dc, client, s.bk);
    if (s.font)
        SelectObject(dc, s.font);
    // The painting's font is whatever the DC holds after the list's font was selected, which is
    // the DC's own when the list has none.
    Painting p{s, dc, GetCurrentObject(dc, OBJ_FONT), 0};
    p.draw.nmcd.rc = client;
    p.draw.clrText = s.text;
    p.draw.clrTextBk = s.textBk;
    p.asked = Ask(p, CDDS_PREPAINT);
    // A destroyed control, or CDRF_SKIPDEFAULT at the prepaint stage, ends the painting before any
    // row is drawn.
    if (s.destroyed || (p.asked & CDRF_SKIPDEFAULT))
        return;
    SelectObject(dc, p.font);
    int saved = SaveDC(dc);
    // Clipping to below origin keeps rows out of the header strip.
    IntersectClipRect(dc, client.left, s.origin, client.right, client.bottom);
    const std::vector<ColumnPlace> columns = Columns(s);
    // Rows are drawn from the first shown one until one starts below the client area.
    for (int i = std::max(0, s.top); i < Count(s) && RowTop(s, i) < client.bottom; ++i) {
        if (!DrawRow(p, i, columns))
            return;
    }
    if (s.exStyle & LVS_EX_GRIDLINES)
        DrawGridLines(p, columns, client);
    RestoreDC(dc, saved);
    if (p.asked & CDRF_NOTIFYPOSTPAINT) {
        // The post-paint stage gets a fresh structure, with no item fields left from the last row.
        p.draw = NMLVCUSTOMDRAW{};
        p.draw.nmcd.rc = client;
        p.draw.clrText = s.text;
        p.draw.clrTextBk = s.textBk;
        Ask(p, CDDS_POSTPAINT);
    }
}

}  // namespace

void Paint(State& s, HDC dc)
{
    // The previous flag is restored rather than cleared, so a nested Paint does not end the outer
    // one's painting state.
    const bool nested = s.painting;
    s.painting = true;
    PaintRows(s, dc);
    s.painting = nested;
    // The rows as painted, for the test interface.
    std::vector<ShownRow> rows;
    rows.reserve(s.items.size());
    for (const Item& item : s.items) {
        ShownRow row{item.texts, false, (item.state & LVIS_SELECTED) != 0};
        // A row counts as checked only under LVS_EX_CHECKBOXES with state image index 2.
        row.checked = (s.exStyle & LVS_EX_CHECKBOXES) && ((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2;
        rows.push_back(std::move(row));
    }
    if (!s.destroyed)
        PublishShownRows(s.window, std::move(rows));
}

}  // namespace tessel::platform::comctl::listview
