// The classic window frame: its sizes, drawing, hit testing, the caption
// buttons and moving a window by its caption.
#include <algorithm>
#include <utility>
#include <vector>

#include "frame.h"
#include "menu_internal.h"
#include "win/font.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::user {

namespace {

bool Captioned(DWORD style)
{
    // WS_CAPTION is two style bits, the border and the dialog frame, and both must be set.
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The width of the border drawn around the window (without edges).
int BorderWidth(DWORD style, DWORD exStyle)
{
    // The first matching style wins: a sizing frame over a dialog frame over a thin border.
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

void Inset(RECT& r, int n)
{
    r.left += n;
    r.top += n;
    r.right -= n;
    r.bottom -= n;
}

void Fill(HDC dc, const RECT& r, int color)
{
    FillRect(dc, &r, GetSysColorBrush(color));
}

// A band of the given width along the inside of the rectangle.
void FillBand(HDC dc, const RECT& r, int width, int color)
{
    if (width <= 0)
        return;
    // Top and bottom strips span the full width and the side strips fill only the height between
    // them, so no corner is painted twice.
    Fill(dc, RECT{r.left, r.top, r.right, r.top + width}, color);
    Fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, color);
    Fill(dc, RECT{r.left, r.top + width, r.left + width, r.bottom - width}, color);
    Fill(dc, RECT{r.right - width, r.top + width, r.right, r.bottom - width}, color);
}

// Where the menu bar lies: below the caption's line, across the frame.
RECT MenuBarRect(const FrameState& state, const FrameLayout& layout)
{
    // Without a menu the empty rectangle contains no point, so hit testing passes over it.
    if (!state.menu)
        return RECT{};
    // The one-pixel line under the caption is left above the bar.
    int top = IsRectEmpty(&layout.caption) ? layout.border.top : layout.caption.bottom + 1;
    return RECT{layout.border.left, top, layout.border.right, top + GetSystemMetrics(SM_CYMENU)};
}

// The menu bar: its items' texts from the left, greyed ones in the grey text colour.
void DrawMenuBarItems(HDC dc, const RECT& bar, HMENU menu)
{
    Fill(dc, bar, COLOR_MENUBAR);
    std::vector<MenuItemData> items;
    if (!MenuItemsOf(menu, &items))
        return;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // The font is made for this call and deleted only after the DC's previous object is selected
    // back.
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    int x = bar.left;
    for (const MenuItemData& item : items) {
        // Separators, bitmap items and owner-drawn items take no room on the bar.
        if (item.Separator() || (item.type & (MFT_BITMAP | MFT_OWNERDRAW)))
            continue;
        RECT measure{0, 0, 0, 0};
        // DT_CALCRECT on a zero rectangle returns the text's size in right and bottom; 12 pixels
        // of padding are added, half on each side since the text is centred in the cell.
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
        RECT cell{x, bar.top, x + measure.right + 12, bar.bottom};
        SetTextColor(dc, GetSysColor(item.Enabled() ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &cell,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        // Each cell starts where the previous one ended.
        x = cell.right;
    }
    SelectObject(dc, previous);
    DeleteObject(font);
}

}  // namespace

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    // The sum of border, edges, caption and menu bar; with a border of 4 and a client edge of 2
    // every side is 6, and the top also gains the caption and menu heights.
    int n = BorderWidth(style, exStyle);
    if (exStyle & WS_EX_CLIENTEDGE)
        n += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        n += GetSystemMetrics(SM_CXBORDER);
    RECT inset{n, n, n, n};
    if (Captioned(style))
        inset.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (menu)
        inset.top += GetSystemMetrics(SM_CYMENU);
    return inset;
}

FrameLayout LayoutFrame(DWORD style, DWORD exStyle, UINT classStyle, int width, int height)
{
    FrameLayout layout;
    RECT r{0, 0, width, height};
    Inset(r, BorderWidth(style, exStyle));
    layout.border = r;
    if (!Captioned(style))
        return layout;
    // Tool windows use the small caption and button sizes and get no minimize, maximize or help
    // button and no icon.
    const bool tool = exStyle & WS_EX_TOOLWINDOW;
    const int captionHeight = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
    // The caption's last row is a line of the face colour below it.
    layout.caption = RECT{r.left, r.top, r.right, r.top + captionHeight - 1};
    // Buttons are 2 pixels narrower and 4 lower than the metric and centred in the caption above
    // its line; with a caption of 19 and buttons of 14 they start 2 pixels below its top.
    const int buttonWidth = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
    const int buttonHeight = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
    const int top = layout.caption.top + (captionHeight - 1 - buttonHeight) / 2;
    // Buttons are placed right to left from 2 pixels inside the caption's edge, each add moving
    // right one button width leftwards.
    int right = layout.caption.right - 2;
    auto add = [&](int hit, UINT kind, bool enabled) {
        layout.buttons.push_back(
            CaptionButton{hit, kind, RECT{right - buttonWidth, top, right, top + buttonHeight}, enabled});
        right -= buttonWidth;
    };
    if (style & WS_SYSMENU) {
        add(HTCLOSE, DFCS_CAPTIONCLOSE, !(classStyle & CS_NOCLOSE));
        // A two-pixel gap separates Close from the next button; maximize and minimize abut.
        right -= 2;
        if (!tool && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
            // Both boxes appear whenever either style is set, the missing one drawn disabled; a
            // maximized or minimized window shows Restore in that slot.
            add(HTMAXBUTTON, (style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, style & WS_MAXIMIZEBOX);
            add(HTMINBUTTON, (style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN, style & WS_MINIMIZEBOX);
        } else if (!tool && (exStyle & WS_EX_CONTEXTHELP)) {
            // Help appears only when there is neither a minimize nor a maximize box.
            add(HTHELP, DFCS_CAPTIONHELP, true);
        }
        if (!tool) {
            const int icon = GetSystemMetrics(SM_CXSMICON);
            const int iconTop = layout.caption.top + (captionHeight - 1 - icon) / 2;
            // The small icon sits 2 pixels inside the caption's left edge, centred vertically like
            // the buttons.
            layout.icon = RECT{layout.caption.left + 2, iconTop, layout.caption.left + 2 + icon, iconTop + icon};
        }
    }
    // The caption's text ends 2 pixels left of the leftmost button, or 4 inside the caption when
    // there are no buttons.
    layout.textRight = right - 2;
    return layout;
}

void DrawFrameParts(HDC dc, const FrameState& state)
{
    const DWORD style = state.style;
    const DWORD exStyle = state.exStyle;
    RECT r{0, 0, state.width, state.height};
    if (style & WS_THICKFRAME) {
        // BF_ADJUST shrinks r by the raised edge's 2 pixels, and the band fills the rest of the
        // frame width.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FillBand(dc, r, GetSystemMetrics(SM_CXFRAME) - 2, state.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FillBand(dc, r, GetSystemMetrics(SM_CXDLGFRAME) - 2, COLOR_BTNFACE);
    } else if (style & WS_BORDER) {
        // A thin border is a single line and r is not shrunk.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    FrameLayout layout = LayoutFrame(style, exStyle, state.classStyle, state.width, state.height);
    if (!IsRectEmpty(&layout.caption)) {
        const RECT& cap = layout.caption;
        // The row under the caption, which layout.caption leaves out, is painted in the face
        // colour.
        Fill(dc, RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, COLOR_BTNFACE);
        COLORREF from = GetSysColor(state.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        COLORREF to = GetSysColor(state.active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
        // TRIVERTEX channels are 16 bits, so each 8-bit channel goes into the high byte; the
        // gradient runs left to right across the caption.
        TRIVERTEX ends[2] = {
            {cap.left, cap.top, static_cast<COLOR16>(GetRValue(from) << 8), static_cast<COLOR16>(GetGValue(from) << 8),
             static_cast<COLOR16>(GetBValue(from) << 8), 0},
            {cap.right, cap.bottom, static_cast<COLOR16>(GetRValue(to) << 8), static_cast<COLOR16>(GetGValue(to) << 8),
             static_cast<COLOR16>(GetBValue(to) << 8), 0},
        };
        GRADIENT_RECT mesh{0, 1};
        GradientFill(dc, ends, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
        int textLeft = cap.left + 4;
        if (!IsRectEmpty(&layout.icon)) {
            if (state.icon)
                DrawIconEx(dc, layout.icon.left, layout.icon.top, state.icon, layout.icon.right - layout.icon.left,
                           layout.icon.bottom - layout.icon.top, 0, nullptr, DI_NORMAL);
            // The text starts after the icon's slot even when state.icon is null.
            textLeft = layout.icon.right + 2;
        }
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        HFONT font =
            CreateFontIndirectW((exStyle & WS_EX_TOOLWINDOW) ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont);
        HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(state.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text{textLeft, cap.top, layout.textRight, cap.bottom};
        // No text is drawn when the buttons leave no room for it.
        if (text.right > text.left)
            DrawTextW(dc, state.text.c_str(), static_cast<int>(state.text.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, previous);
        DeleteObject(font);
        for (const CaptionButton& button : layout.buttons) {
            RECT br = button.rect;
            UINT flags = button.kind;
            // A disabled button never shows as pressed.
            if (!button.enabled)
                flags |= DFCS_INACTIVE;
            else if (state.pressedButton == button.hit)
                flags |= DFCS_PUSHED;
            DrawFrameControl(dc, &br, DFC_CAPTION, flags);
        }
        // From here r.top marks what lies below the caption and menu, where the client edge is
        // drawn.
        r.top = cap.bottom + 1;
    }
    if (state.menu) {
        RECT bar = MenuBarRect(state, layout);
        DrawMenuBarItems(dc, bar, state.menu);
        r.top = bar.bottom;
    }
    // Clamped to the inside of the border, because for a sizing frame r so far was shrunk only by
    // the edge and not by the band.
    r.left = std::max(r.left, layout.border.left);
    r.right = std::min(r.right, layout.border.right);
    r.bottom = std::min(r.bottom, layout.border.bottom);
    if (exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

LRESULT HitTestFrame(const FrameState& state, const RECT& client, POINT p)
{
    if (p.x < 0 || p.y < 0 || p.x >= state.width || p.y >= state.height)
        return HTNOWHERE;
    // The client rectangle is tested first, so no point in it is reported as frame.
    if (PtInRect(&client, p))
        return HTCLIENT;
    // The layout is recomputed from the same state, so hit testing matches what DrawFrameParts
    // draws.
    FrameLayout layout = LayoutFrame(state.style, state.exStyle, state.classStyle, state.width, state.height);
    for (const CaptionButton& button : layout.buttons) {
        if (PtInRect(&button.rect, p))
            return button.hit;
    }
    if (PtInRect(&layout.icon, p))
        return HTSYSMENU;
    RECT bar = MenuBarRect(state, layout);
    if (PtInRect(&bar, p))
        return HTMENU;
    RECT caption = layout.caption;
    // The line below the caption still counts as caption for dragging.
    caption.bottom += 1;
    if (PtInRect(&caption, p))
        return HTCAPTION;
    if (!PtInRect(&layout.border, p)) {
        // Frames that cannot be resized, and windows maximized or minimized, report a plain
        // border.
        if (!(state.style & WS_THICKFRAME) || (state.style & (WS_MAXIMIZE | WS_MINIMIZE)))
            return HTBORDER;
        // Along a sizing frame; near a corner the corner's code.
        const int corner = GetSystemMetrics(SM_CXSIZE);
        // Corners reach SM_CXSIZE pixels in from the window's outer edges, so a point in the top
        // band that close to the left edge gives HTTOPLEFT.
        const bool left = p.x < corner;
        const bool right = p.x >= state.width - corner;
        const bool top = p.y < corner;
        const bool bottom = p.y >= state.height - corner;
        if (p.y < layout.border.top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (p.y >= layout.border.bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (p.x < layout.border.left)
            return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    return HTBORDER;  // the client edge
}

}  // namespace tessel::platform::user
