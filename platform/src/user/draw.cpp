// User's drawing calls: brush fills, frames, the classic edges and frame
// controls, and images drawn in a state.
#include <algorithm>

#include "icon_internal.h"
#include "win/bitmap.h"
#include "win/error.h"
#include "win/font.h"
#include "win/icon.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

// A brush value of 1 to 30 is a system colour index plus one.
HBRUSH RealBrush(HBRUSH brush)
{
    // For example, (HBRUSH)(COLOR_BTNFACE + 1) yields the button-face system brush.
    auto value = reinterpret_cast<uintptr_t>(brush);
    if (value >= 1 && value <= 30)
        return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

// Paints the rectangle with the brush without changing the DC's own brush.
bool Paint(HDC dc, const RECT& rect, HBRUSH brush, DWORD rop = PATCOPY)
{
    // An empty or inverted rectangle counts as success without drawing anything.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return true;
    HGDIOBJ previous = SelectObject(dc, brush);
    // If the brush cannot be selected, nothing is painted and false comes back.
    if (!previous)
        return false;
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, rop);
    SelectObject(dc, previous);
    return true;
}

void PaintColor(HDC dc, const RECT& rect, int colorIndex)
{
    // The result of Paint is ignored here.
    Paint(dc, rect, GetSysColorBrush(colorIndex));
}

// Draws a symbol of the layer's "Marlett" face, one em square, in the box.
void Symbol(HDC dc, const RECT& box, wchar_t symbol, int colorIndex, int dx = 0, int dy = 0)
{
    // The em is the shorter side of the box; a box with no area draws nothing.
    int em = std::min(box.right - box.left, box.bottom - box.top);
    if (em <= 0)
        return;
    // A negative height asks for a character height of em rather than a cell height.
    HFONT font = CreateFontW(-em, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett");
    HGDIOBJ previousFont = SelectObject(dc, font);
    COLORREF previousColor = SetTextColor(dc, GetSysColor(colorIndex));
    int previousMode = SetBkMode(dc, TRANSPARENT);
    UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    // For example, a box of 20 by 16 gives em 16, x offset 2 and y offset 0. dx and dy shift the
    // glyph for pushed or embossed looks.
    int x = box.left + (box.right - box.left - em) / 2 + dx;
    int y = box.top + (box.bottom - box.top - em) / 2 + dy;
    TextOutW(dc, x, y, &symbol, 1);
    // Every changed DC setting is restored in reverse order, and the font is deleted only after it
    // has been deselected.
    SetTextAlign(dc, previousAlign);
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColor);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

// The colours of one pass of an edge (table of the classic look).
struct EdgeColors {
    int topLeft;
    int bottomRight;
};

bool PassColors(UINT bits, bool outer, UINT flags, EdgeColors* colors)
{
    // BF_MONO and BF_FLAT override the 3D colours for both passes, whatever the edge bits are.
    if (flags & BF_MONO) {
        *colors = outer ? EdgeColors{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME} : EdgeColors{COLOR_WINDOW, COLOR_WINDOW};
        return true;
    }
    if (flags & BF_FLAT) {
        *colors = outer ? EdgeColors{COLOR_BTNSHADOW, COLOR_BTNSHADOW} : EdgeColors{COLOR_BTNFACE, COLOR_BTNFACE};
        return true;
    }
    // BF_SOFT swaps only the top-left colour for its alternative; the bottom-right colour stays
    // the same.
    bool soft = flags & BF_SOFT;
    switch (bits) {
    case BDR_RAISEDOUTER:
        *colors = {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
        return true;
    case BDR_SUNKENOUTER:
        *colors = {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
        return true;
    case BDR_RAISEDINNER:
        *colors = {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
        return true;
    case BDR_SUNKENINNER:
        *colors = {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
        return true;
    default:
        return false;  // raised and sunken at once
    }
}

// One diagonal pass: blocks along the working rectangle, which then loses
// one block on the side the flags name.
void Diagonal(HDC dc, RECT& r, UINT flags, int color)
{
    // Blocks are measured in border-width units from the system metrics.
    int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return;
    int blockW, blockH, stepX, stepY;
    // The longer side advances by whole ratios. For example, w 4, h 12, cx and cy 1 give blocks 1
    // wide and 3 tall that step 1 right and 3 down, so four blocks are drawn.
    if (h >= w) {
        blockW = cx;
        blockH = (h / w) * cy;
        stepX = cx;
        stepY = h / w;
    } else {
        blockW = (w / h) * cy;
        blockH = cy;
        stepX = w / h;
        stepY = cy;
    }
    UINT end = flags & (BF_TOP | BF_LEFT | BF_BOTTOM | BF_RIGHT);
    // Top-left and bottom-right runs go down from the top-left corner; any other combination goes
    // up from the bottom-left corner.
    bool downwards = end == (BF_TOP | BF_LEFT) || end == (BF_BOTTOM | BF_RIGHT);
    int x = r.left;
    int y = downwards ? r.top : r.bottom - blockH;
    while (x <= r.right - blockW && (downwards ? y <= r.bottom - blockH : y >= r.top)) {
        PaintColor(dc, RECT{x, y, x + blockW, y + blockH}, color);
        x += stepX;
        y += downwards ? stepY : -stepY;
    }
    // The rectangle shrinks by one block so that the inner pass draws inside the outer one.
    if (flags & BF_TOP)
        r.left += blockW;
    else
        r.right -= blockW;
    if (flags & BF_RIGHT)
        r.top += blockH;
    else
        r.bottom -= blockH;
}

// A push button's raised (or pushed) face; the rectangle becomes its inside.
void ButtonFace(HDC dc, RECT& r, UINT state)
{
    // A checked button is drawn sunken, the same as a pushed one.
    bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
    // BF_ADJUST makes DrawEdge shrink r to the face's inside.
    UINT flags = BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0);
    DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, flags);
}

// A square of side min(width, height) centred in the rectangle.
RECT Square(const RECT& r)
{
    // For example, a rectangle of 30 by 10 gives a 10 by 10 square with its left edge 10 in from
    // the left.
    int side = std::min(r.right - r.left, r.bottom - r.top);
    int x = r.left + (r.right - r.left - side) / 2, y = r.top + (r.bottom - r.top - side) / 2;
    return RECT{x, y, x + side, y + side};
}

BOOL DrawButton(HDC dc, LPRECT rect, UINT state)
{
    if (state & DFCS_BUTTONPUSH) {
        RECT inside = *rect;
        ButtonFace(dc, inside, state);
        // The caller's rectangle changes only when DFCS_ADJUSTRECT asks for it.
        if (state & DFCS_ADJUSTRECT)
            *rect = inside;
        return TRUE;
    }
    RECT box = Square(*rect);
    bool inactive = state & DFCS_INACTIVE;
    // Radio buttons are built from glyphs layered in the same box, each in its own system colour.
    if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        // The mask variant paints every glyph in window text on the window colour.
        if (state & DFCS_BUTTONRADIOMASK) {
            PaintColor(dc, box, COLOR_WINDOW);
            Symbol(dc, box, L'n', COLOR_WINDOWTEXT);
            Symbol(dc, box, L'j', COLOR_WINDOWTEXT);
            Symbol(dc, box, L'k', COLOR_WINDOWTEXT);
            Symbol(dc, box, L'l', COLOR_WINDOWTEXT);
            Symbol(dc, box, L'm', COLOR_WINDOWTEXT);
            return TRUE;
        }
        Symbol(dc, box, L'j', COLOR_BTNSHADOW);
        Symbol(dc, box, L'k', COLOR_BTNHIGHLIGHT);
        Symbol(dc, box, L'l', COLOR_3DDKSHADOW);
        Symbol(dc, box, L'm', COLOR_3DLIGHT);
        Symbol(dc, box, L'n', (state & DFCS_PUSHED) || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
        if (state & DFCS_CHECKED)
            Symbol(dc, box, L'i', inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        return TRUE;
    }
    // A check box: a sunken square, the mark inside it.
    bool grey = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
    // BF_ADJUST shrinks the box to the inside of the edge before the face is painted.
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    PaintColor(dc, box, (state & DFCS_PUSHED) || inactive || grey ? COLOR_BTNFACE : COLOR_WINDOW);
    if (state & DFCS_CHECKED)
        Symbol(dc, box, L'a', inactive || grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    return TRUE;
}

// A button with a symbol: caption buttons and scroll arrows.
BOOL SymbolButton(HDC dc, LPRECT rect, UINT state, wchar_t symbol)
{
    RECT inside = *rect;
    ButtonFace(dc, inside, state);
    // A pushed button's glyph moves one pixel right and down.
    int shift = (state & DFCS_PUSHED) ? 1 : 0;
    RECT glyph = Square(inside);
    // The glyph is inset by an eighth on each side; for example, a 16-pixel square becomes 12.
    InflateRect(&glyph, -std::max(0, (glyph.right - glyph.left) / 8), -std::max(0, (glyph.bottom - glyph.top) / 8));
    // An inactive glyph is drawn twice, first in highlight offset by 1,1, then in grey at the
    // normal place on top.
    if (state & DFCS_INACTIVE) {
        Symbol(dc, glyph, symbol, COLOR_BTNHIGHLIGHT, 1, 1);
        Symbol(dc, glyph, symbol, COLOR_GRAYTEXT);
    } else {
        Symbol(dc, glyph, symbol, COLOR_BTNTEXT, shift, shift);
    }
    if (state & DFCS_ADJUSTRECT)
        *rect = inside;
    return TRUE;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A failed brush selection gives 0; an empty rectangle gives 1.
    return Paint(dc, *rect, RealBrush(brush)) ? 1 : 0;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const RECT& r = *rect;
    // An empty rectangle returns 1 without drawing.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    brush = RealBrush(brush);
    // Four strips 1 pixel wide are painted; the && stops at the first one that fails. The corners
    // are painted twice, which PATCOPY leaves unchanged.
    bool done = Paint(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush) &&
                Paint(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush) &&
                Paint(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, brush) &&
                Paint(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, brush);
    return done ? 1 : 0;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every other pixel inverted: a colour pattern, so the DC's colours do not matter.
    static const HBRUSH dots = [] {
        uint32_t pixels[8 * 8];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels[y * 8 + x] = (x + y) % 2 ? 0 : 0x00FFFFFF;
        HBITMAP pattern = CreateBitmap(8, 8, 1, 32, pixels);
        HBRUSH brush = CreatePatternBrush(pattern);
        DeleteObject(pattern);
        return brush;
    }();
    const RECT& r = *rect;
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    // Each pixel is inverted once only. A rectangle 1 high gets just the top strip, one 2 high
    // gets top and bottom, and the side strips run from top+1 to bottom-1 so the corners are not
    // inverted again.
    Paint(dc, RECT{r.left, r.top, r.right, r.top + 1}, dots, PATINVERT);
    if (r.bottom - r.top > 1)
        Paint(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dots, PATINVERT);
    if (r.bottom - r.top > 2) {
        Paint(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, dots, PATINVERT);
        // With a width of 1 the right strip would be the left one again, which would undo it.
        if (r.right - r.left > 1)
            Paint(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, dots, PATINVERT);
    }
    return TRUE;
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // BF_MONO implies BF_FLAT.
    if (flags & BF_MONO)
        flags |= BF_FLAT;
    RECT r = *rect;
    const int cx = GetSystemMetrics(SM_CXBORDER), cy = GetSystemMetrics(SM_CYBORDER);
    // The outer pass runs first and the inner pass draws inside the rectangle it leaves.
    for (bool outer : {true, false}) {
        UINT bits = edge & (outer ? BDR_OUTER : BDR_INNER);
        if (!bits)
            continue;
        EdgeColors colors;
        // Raised and sunken bits in the same pass return FALSE, leaving the caller's rectangle
        // unchanged.
        if (!PassColors(bits, outer, flags, &colors))
            return FALSE;
        if (flags & BF_DIAGONAL) {
            // A diagonal pass uses a single colour, chosen by BF_BOTTOM.
            Diagonal(dc, r, flags, (flags & BF_BOTTOM) ? colors.bottomRight : colors.topLeft);
            continue;
        }
        // Right and bottom are painted first at full length, so the top-right and bottom-left
        // corner pixels take the bottom-right colour.
        if (flags & BF_RIGHT) {
            PaintColor(dc, RECT{r.right - cx, r.top, r.right, r.bottom}, colors.bottomRight);
            r.right -= cx;
        }
        if (flags & BF_BOTTOM) {
            PaintColor(dc, RECT{r.left, r.bottom - cy, r.right, r.bottom}, colors.bottomRight);
            r.bottom -= cy;
        }
        if (flags & BF_LEFT) {
            PaintColor(dc, RECT{r.left, r.top, r.left + cx, r.bottom}, colors.topLeft);
            r.left += cx;
        }
        if (flags & BF_TOP) {
            PaintColor(dc, RECT{r.left, r.top, r.right, r.top + cy}, colors.topLeft);
            r.top += cy;
        }
    }
    if (flags & BF_MIDDLE) {
        // A diagonal with BF_MIDDLE returns FALSE after its edges have already been drawn.
        if (flags & BF_DIAGONAL)
            return FALSE;
        PaintColor(dc, r, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    // With BF_ADJUST the caller gets the rectangle inside both passes.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (type) {
    case DFC_BUTTON:
        return DrawButton(dc, rect, state);
    case DFC_CAPTION: {
        static const wchar_t symbols[] = {L'r', L'0', L'1', L'2', L's'};
        // The low byte of state picks the part; the remaining bits are DFCS_ flags.
        UINT part = state & 0xFF;
        // Any part of 5 or above returns FALSE.
        return part < 5 ? SymbolButton(dc, rect, state, symbols[part]) : FALSE;
    }
    case DFC_SCROLL: {
        UINT part = state & 0xFF;
        if (part == DFCS_SCROLLSIZEGRIP || part == DFCS_SCROLLSIZEGRIPRIGHT) {
            if (!(state & DFCS_TRANSPARENT))
                PaintColor(dc, *rect, COLOR_BTNFACE);
            RECT box = *rect;
            // The grip is drawn in the bottom-right square of the rectangle.
            int side = std::min(box.right - box.left, box.bottom - box.top);
            box = RECT{box.right - side, box.bottom - side, box.right, box.bottom};
            Symbol(dc, box, L'o', COLOR_BTNHIGHLIGHT);
            Symbol(dc, box, L'p', COLOR_BTNSHADOW);
            return TRUE;
        }
        static const wchar_t arrows[] = {L'5', L'6', L'3', L'4', 0, L'6'};
        // A mirrored DC shows the mirror image of what is drawn in it, but a
        // symbol is a glyph, which keeps its shape: a left arrow there is
        // drawn pointing right, so that it points left once mirrored.
        if ((part == DFCS_SCROLLLEFT || part == DFCS_SCROLLRIGHT) &&
            (GetLayout(dc) & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED)) == LAYOUT_RTL)
            part ^= DFCS_SCROLLLEFT ^ DFCS_SCROLLRIGHT;
        // An entry of 0 in the table, or a part of 6 or above, returns FALSE.
        return part < 6 && arrows[part] ? SymbolButton(dc, rect, state, arrows[part]) : FALSE;
    }
    case DFC_MENU: {
        // Menu marks are masks: black on white.
        static const wchar_t marks[] = {L'8', L'a', L'h', 0, L'3'};
        UINT part = state & 0xFF;
        // A zero entry marks a part that is not drawn.
        if (part >= 5 || !marks[part])
            return FALSE;
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // The whole rectangle is painted white first, then the glyph goes on top in black.
        Paint(dc, *rect, white);
        HFONT font = CreateFontW(-std::min(rect->right - rect->left, rect->bottom - rect->top), 0, 0, 0, FW_NORMAL, 0,
                                 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, L"Marlett");
        HGDIOBJ previousFont = SelectObject(dc, font);
        COLORREF previousColor = SetTextColor(dc, RGB(0, 0, 0));
        int previousMode = SetBkMode(dc, TRANSPARENT);
        RECT box = Square(*rect);
        // The font's em equals the square's side, so the glyph starts at the square's corner with
        // no further centring.
        TextOutW(dc, box.left, box.top, &marks[part], 1);
        SetBkMode(dc, previousMode);
        SetTextColor(dc, previousColor);
        SelectObject(dc, previousFont);
        DeleteObject(font);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL DrawStateW(HDC dc, HBRUSH brush, DRAWSTATEPROC, LPARAM data, WPARAM, int x, int y, int cx, int cy, UINT flags)
{
    // Only the low 4 bits pick the kind. The DRAWSTATEPROC and wParam arguments are not used.
    UINT kind = flags & 0x000F;
    if (kind != DST_BITMAP && kind != DST_ICON) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The image's own size when none is given.
    if (cx == 0 || cy == 0) {
        SIZE size{0, 0};
        if (kind == DST_BITMAP) {
            BITMAP bm;
            if (!GetObjectW(reinterpret_cast<HGDIOBJ>(data), sizeof(bm), &bm))
                return FALSE;
            size = SIZE{bm.bmWidth, bm.bmHeight};
        } else if (!tessel::platform::user::IconSize(reinterpret_cast<HICON>(data), &size)) {
            return FALSE;
        }
        // Only the dimension that is zero is replaced by the image's own.
        cx = cx ? cx : size.cx;
        cy = cy ? cy : size.cy;
    }
    HDC memory = CreateCompatibleDC(dc);
    bool plain = !(flags & (DSS_MONO | DSS_DISABLED));
    // Without DSS_MONO or DSS_DISABLED the image is drawn as it is and the brush is not used.
    if (plain) {
        BOOL done;
        if (kind == DST_ICON) {
            done = DrawIconEx(dc, x, y, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
        } else {
            HGDIOBJ previous = SelectObject(memory, reinterpret_cast<HGDIOBJ>(data));
            done = previous && BitBlt(dc, x, y, cx, cy, memory, 0, 0, SRCCOPY);
            if (previous)
                SelectObject(memory, previous);
        }
        // The memory DC is freed on this path as well.
        DeleteDC(memory);
        return done;
    }
    // The image's shape as a monochrome mask: 0 where it shows, 1 where it is clear.
    HBITMAP mask = CreateBitmap(cx, cy, 1, 1, nullptr);
    HGDIOBJ previousMask = SelectObject(memory, mask);
    BOOL shaped;
    if (kind == DST_ICON) {
        shaped = tessel::platform::user::DrawIconMask(memory, reinterpret_cast<HICON>(data), cx, cy);
    } else {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, reinterpret_cast<HGDIOBJ>(data));
        // When colour is copied into a monochrome bitmap, pixels that match the source's
        // background colour become 1. Here those are the white pixels, which are marked as clear.
        SetBkColor(source, RGB(255, 255, 255));
        // Because the source and destination have the same size, StretchBlt copies the bitmap's
        // top-left area of cx by cy without scaling.
        shaped = previous && StretchBlt(memory, 0, 0, cx, cy, source, 0, 0, cx, cy, SRCCOPY);
        if (previous)
            SelectObject(source, previous);
        DeleteDC(source);
    }
    // If the mask could not be made, nothing is drawn and FALSE comes back.
    if (shaped) {
        // Where the mask is 0 the brush paints, elsewhere the destination stays (0x00B8074A).
        COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
        COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
        auto stamp = [&](HBRUSH paint, int dx, int dy) {
            HGDIOBJ previous = SelectObject(dc, paint);
            BitBlt(dc, x + dx, y + dy, cx, cy, memory, 0, 0, 0x00B8074A);
            SelectObject(dc, previous);
        };
        if (flags & DSS_DISABLED) {
            // A disabled image is drawn as a highlight copy offset by 1,1, with a shadow copy on
            // top of it.
            stamp(GetSysColorBrush(COLOR_3DHILIGHT), 1, 1);
            stamp(GetSysColorBrush(COLOR_3DSHADOW), 0, 0);
        } else {
            // The brush may be a system colour index plus one, and window text is used when no
            // brush is given.
            stamp(brush ? RealBrush(brush) : GetSysColorBrush(COLOR_WINDOWTEXT), 0, 0);
        }
        SetBkColor(dc, back);
        SetTextColor(dc, text);
    }
    // The mask is deselected before it is deleted, and the memory DC is freed last.
    SelectObject(memory, previousMask);
    DeleteObject(mask);
    DeleteDC(memory);
    return shaped;
}
