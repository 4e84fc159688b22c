/*
 * Skins a tab control by drawing its background, pane and tabs through the schema instead of
 * letting the control paint them. WM_ERASEBKGND paints the background and pane over the whole
 * client area, while DrawClient and WM_PRINTCLIENT redraw the tab strip, widened by two pixels
 * towards the pane. DrawTabControl draws each item with DrawTabItem, then draws the selected one
 * again on top. Each item gets its background, image, caption and focus rectangle in that order.
 * The hot item tracked from mouse messages and the current selection choose each tab's state.
 */
#include "app/skin/controls/SKSkinObjectTab.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "app/skin/schema/SKThemeButton.h"
#include "app/skin/schema/SKThemeTab.h"
#include "win/codepage.h"
#include "win/gdi.h"
#include "win/imagelist.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/tabctrl.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// Captions are read into a buffer of this many characters with the end.
constexpr int kTabTextMax = 256;

}  // namespace

IMPLEMENT_DYNCREATE(CSKSkinObjectTab, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectTab, CSKSkinObjectFrame)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectTab::OnTabEraseBkgnd)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectTab::OnTabPrintClient)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectTab::OnTabMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectTab::OnTabMouseLeave)
END_MESSAGE_MAP()

CSKSkinObjectTab::CSKSkinObjectTab()
{
    m_themeClassName = L"TAB";
}

CSKSkinObjectTab::~CSKSkinObjectTab() = default;

RECT CSKSkinObjectTab::GetTabStripRect()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    RECT selected{};
    const int current = int(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0));
    ::SendMessageW(m_hWnd, TCM_GETITEMRECT, current, reinterpret_cast<LPARAM>(&selected));
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    CSKSkinManagerMetrics* metrics = GetMetrics();
    const int cyEdge = metrics ? metrics->m_cyEdge : 2;
    RECT strip = client;
    // The strip runs from the selected tab's outer edge to the client edge on the tab side. For
    // top tabs it is computed instead as rows times (item height plus client.top) plus cyEdge.
    // Example: 2 rows of 20-pixel items with cyEdge 2 end at 42.
    if (IsBottom(style)) {
        strip.top = selected.top;
    } else if (IsLeft(style)) {
        strip.right = selected.right;
    } else if (IsRight(style)) {
        strip.left = selected.left;
    } else {
        const int rows = int(::SendMessageW(m_hWnd, TCM_GETROWCOUNT, 0, 0));
        strip.bottom = rows * (selected.bottom - selected.top + client.top) + cyEdge;
    }
    return strip;
}

void CSKSkinObjectTab::DrawTabBackground(CDC* dc, const RECT& rect)
{
    // The parent's static-control background comes first. Button-style controls have no pane, so
    // nothing more is drawn for them.
    FillBackground(dc, &rect, WM_CTLCOLORSTATIC);
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    if (style & TCS_BUTTONS)
        return;
    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    if (!schema || !skinClass)
        return;
    const RECT strip = GetTabStripRect();
    // The pane is the given rectangle minus the strip side, painted with the pane part in state 0.
    RECT pane = rect;
    if (IsBottom(style))
        pane.bottom = strip.top;
    else if (IsLeft(style))
        pane.left = strip.right;
    else if (IsRight(style))
        pane.right = strip.left;
    else
        pane.top = strip.bottom;
    schema->PaintBackground(dc->GetSafeHdc(), skinClass, kSKTabPartPane, 0, &pane);
}

LRESULT CSKSkinObjectTab::OnTabEraseBkgnd(WPARAM wParam, LPARAM)
{
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    // TRUE is returned even without a DC, so the erase always counts as done.
    if (!dc || !dc->GetSafeHdc())
        return TRUE;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    CSKBufferDC buffer(dc->GetSafeHdc(), client);
    DrawTabBackground(&buffer, client);
    return TRUE;
}

void CSKSkinObjectTab::DrawClient(CDC* dc)
{
    const auto* paint = dynamic_cast<const CSKSkinObjectPaintDC*>(dc);
    if (paint && paint->IsGiven()) {
        // No BeginPaint, so no erase: the background first.
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        CSKBufferDC buffer(dc->GetSafeHdc(), client);
        DrawTabBackground(&buffer, client);
    }
    DrawTabControl(dc);
}

LRESULT CSKSkinObjectTab::OnTabPrintClient(WPARAM wParam, LPARAM)
{
    DrawTabControl(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

void CSKSkinObjectTab::TrackHotItem(int x, int y)
{
    int hot = -1;
    const int count = int(::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
    // The first item whose rectangle holds the point becomes hot. -1 means no item, so the (-1,
    // -1) of a mouse leave clears the hot item.
    for (int i = 0; i < count && hot < 0; ++i) {
        RECT rect{};
        if (::SendMessageW(m_hWnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect)) &&
            ::PtInRect(&rect, POINT{x, y}))
            hot = i;
    }
    // When the hot item is unchanged nothing is done. Otherwise ChangeHotElement gets -1 as its
    // no-item value and the strip rectangle.
    if (hot == m_hotItem)
        return;
    const RECT strip = GetTabStripRect();
    ChangeHotElement(m_hotItem, hot, -1, &strip);
}

LRESULT CSKSkinObjectTab::OnTabMouseMove(WPARAM, LPARAM lParam)
{
    TrackHotItem(short(LOWORD(lParam)), short(HIWORD(lParam)));
    return 0;
}

LRESULT CSKSkinObjectTab::OnTabMouseLeave(WPARAM, LPARAM)
{
    TrackHotItem(-1, -1);
    return 0;
}

void CSKSkinObjectTab::DrawTabControl(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    RECT strip = GetTabStripRect();
    // The strip grows 2 pixels towards the pane because DrawTabItem inflates the selected tab by 2
    // on each side. That keeps the tab's overhang inside the redrawn band.
    if (IsBottom(style))
        strip.top -= 2;
    else if (IsLeft(style))
        strip.right += 2;
    else if (IsRight(style))
        strip.left -= 2;
    else
        strip.bottom += 2;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The buffer spans the widened strip only. The background call still gets the whole client
    // rectangle, the same one the erase pass uses, so the pane comes out the same in both passes.
    CSKBufferDC buffer(dc->GetSafeHdc(), strip);
    DrawTabBackground(&buffer, client);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? ::SelectObject(buffer.GetSafeHdc(), font) : nullptr;
    ::SetBkMode(buffer.GetSafeHdc(), TRANSPARENT);
    const int count = int(::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        DrawTabItem(&buffer, i);
    // The selected tab is drawn a second time, last, so its enlarged rectangle covers the edges of
    // its neighbours.
    const int selected = int(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0));
    if (selected >= 0 && selected < count)
        DrawTabItem(&buffer, selected);
    if (previous)
        ::SelectObject(buffer.GetSafeHdc(), previous);
}

void CSKSkinObjectTab::GetItemPartAndState(int item, int* part, int* state)
{
    const int count = int(::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
    const BOOL selected = item == int(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0));
    // Item 0 always takes the left-edge part, even when selected; the last item takes the
    // right-edge part only when not selected. Example: with 3 items and item 2 selected, the parts
    // are left edge, item, item. For the state, selected wins over hot, and hot over normal.
    if (item == 0)
        *part = kSKTabPartItemLeftEdge;
    else if (item == count - 1 && !selected)
        *part = kSKTabPartItemRightEdge;
    else
        *part = kSKTabPartItem;
    *state = selected ? kSKTabItemSelected : item == m_hotItem ? kSKTabItemHot : kSKTabItemNormal;
}

void CSKSkinObjectTab::DrawTabItem(CDC* dc, int item)
{
    RECT rect{};
    if (!::SendMessageW(m_hWnd, TCM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rect)))
        return;
    RECT client{};
    RECT overlap{};
    ::GetClientRect(m_hWnd, &client);
    // Tabs wholly outside the client area are skipped.
    if (!::IntersectRect(&overlap, &rect, &client))
        return;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const BOOL selected = item == int(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0));
    CSKSkinManagerSchema* schema = GetSchema();
    HDC hdc = dc->GetSafeHdc();
    if (style & TCS_BUTTONS) {
        CSKSkinManagerClass* button = m_manager ? m_manager->LookupSkinClass(this, L"BUTTON") : nullptr;
        if (schema && button)
            schema->PaintBackground(hdc, button, kSKButtonPartPush, selected ? kSKPushPressed : kSKPushNormal, &rect);
    } else {
        // The selected tab is drawn 2 pixels larger on every side, over the strip's edge.
        if (selected)
            ::InflateRect(&rect, 2, 2);
        int part = 0;
        int state = 0;
        GetItemPartAndState(item, &part, &state);
        if (schema && GetSkinClass())
            schema->PaintBackground(hdc, GetSkinClass(), part, state, &rect);
    }
    // DrawTabItemImage moves the content's leading edge past the image, and the caption is laid
    // out in what remains.
    RECT content = rect;
    DrawTabItemImage(dc, content, item);
    DrawTabItemText(dc, content, item);
    // The focus rectangle goes only on the selected tab, only while the control has focus and its
    // UI state does not hide focus cues. It sits half an edge inside the tab: 1 pixel with the
    // default edge of 2.
    if (selected && ::GetFocus() == m_hWnd && !(::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        CSKSkinManagerMetrics* metrics = GetMetrics();
        RECT focus = rect;
        ::InflateRect(&focus, -(metrics ? metrics->m_cxEdge : 2) / 2, -(metrics ? metrics->m_cyEdge : 2) / 2);
        ::DrawFocusRect(hdc, &focus);
    }
}

void CSKSkinObjectTab::DrawTabItemImage(CDC* dc, RECT& rect, int item)
{
    TCITEMW data{};
    data.mask = TCIF_IMAGE;
    // The wide message is tried first; if it fails, the ANSI one supplies the image index.
    if (!::SendMessageW(m_hWnd, TCM_GETITEMW, item, reinterpret_cast<LPARAM>(&data))) {
        TCITEMA narrow{};
        narrow.mask = TCIF_IMAGE;
        if (!::SendMessageW(m_hWnd, TCM_GETITEMA, item, reinterpret_cast<LPARAM>(&narrow)))
            return;
        data.iImage = narrow.iImage;
    }
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, TCM_GETIMAGELIST, 0, 0));
    if (!images || data.iImage < 0)
        return;
    CSKSkinManagerMetrics* metrics = GetMetrics();
    const int cxEdge = metrics ? metrics->m_cxEdge : 2;
    const int cyEdge = metrics ? metrics->m_cyEdge : 2;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    POINT origin{rect.left, rect.top};
    // The image is inset from the tab's corner according to orientation. For top tabs with both
    // edges 2, it lands at (left + 4, top + 2).
    if (IsTop(style)) {
        origin.x += 2 * cxEdge;
        origin.y += cyEdge;
    } else if (IsBottom(style)) {
        origin.x += 2 * cxEdge;
        origin.y += 1;
    } else if (IsLeft(style)) {
        origin.x += cxEdge;
        origin.y += 2 * cyEdge;
    } else {
        origin.x += 1;
        origin.y += 2 * cyEdge;
    }
    ImageList_Draw(images, data.iImage, dc->GetSafeHdc(), origin.x, origin.y, ILD_TRANSPARENT);
    int cx = 0;
    int cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    // Horizontal tabs give up the icon width plus cxEdge on the left; vertical tabs give up the
    // icon height plus cyEdge at the top. Example: 16-pixel icons with cxEdge 2 move the left edge
    // by 18.
    if (IsHorizontal(style))
        rect.left += cx + cxEdge;
    else
        rect.top += cy + cyEdge;
}

void CSKSkinObjectTab::DrawTabItemText(CDC* dc, RECT rect, int item)
{
    wchar_t text[kTabTextMax] = {};
    TCITEMW data{};
    data.mask = TCIF_TEXT;
    data.pszText = text;
    data.cchTextMax = kTabTextMax;
    // An ANSI caption is converted with the ANSI code page. Both buffers are terminated in their
    // last slot, so even a full one ends.
    if (!::SendMessageW(m_hWnd, TCM_GETITEMW, item, reinterpret_cast<LPARAM>(&data))) {
        char narrow[kTabTextMax] = {};
        TCITEMA dataA{};
        dataA.mask = TCIF_TEXT;
        dataA.pszText = narrow;
        dataA.cchTextMax = kTabTextMax;
        if (!::SendMessageW(m_hWnd, TCM_GETITEMA, item, reinterpret_cast<LPARAM>(&dataA)))
            return;
        narrow[kTabTextMax - 1] = 0;
        ::MultiByteToWideChar(CP_ACP, 0, narrow, -1, text, kTabTextMax);
    }
    text[kTabTextMax - 1] = 0;
    // Empty captions draw nothing.
    if (!text[0])
        return;
    HDC hdc = dc->GetSafeHdc();
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const BOOL selected = item == int(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0));
    UINT format = 0;
    if (!IsHorizontal(style)) {
        SIZE extent{0, 0};
        ::GetTextExtentPoint32W(hdc, text, int(wcslen(text)), &extent);
        // Vertical tabs place the text with its extents swapped and draw it unclipped on one line.
        // Example: a 20 by 80 rectangle and a 40 by 14 extent give left = right − 3 and top = top
        // + 20.
        rect.left = rect.right - (rect.right - rect.left - extent.cy + 1) / 2;
        rect.top = rect.top + (rect.bottom - rect.top - extent.cx + 1) / 2;
        format = DT_SINGLELINE | DT_NOCLIP;
    } else {
        format = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
        // Accelerator prefixes are hidden when the control's UI state says so.
        if (::SendMessageW(m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL)
            format |= DT_HIDEPREFIX;
        if (style & TCS_BUTTONS) {
            // Unselected buttons move their caption 1 pixel up. On tabs, the selected caption
            // moves 2 pixels up to follow its inflated rectangle, the others move 1 pixel down,
            // and the first tab loses 3 pixels on the right.
            if (!selected)
                ::OffsetRect(&rect, 0, -1);
        } else {
            rect.top += selected ? -2 : 1;
            if (item == 0)
                rect.right -= 3;
        }
    }
    ::SetTextColor(hdc, GetColor(COLOR_BTNTEXT));
    int part = 0;
    int state = 0;
    GetItemPartAndState(item, &part, &state);
    // The caption uses the same part and state as the tab's background. Without a skin class it
    // falls back to plain DrawTextW.
    if (CSKSkinManagerClass* skinClass = GetSkinClass())
        skinClass->DrawThemeText(hdc, part, state, text, format, &rect);
    else
        ::DrawTextW(hdc, text, -1, &rect, format);
}
