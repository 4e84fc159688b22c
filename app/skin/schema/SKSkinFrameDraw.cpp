// The schema's frame drawing: a skinned window's borders, caption, caption
// buttons, client edge and scroll bars, and the window region derived from
// the transparent pixels of the frame images.
#include <algorithm>
#include <vector>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKMonitorLayout.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/schema/SKFrameDrawState.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "app/skin/schema/SKThemeScrollBar.h"
#include "app/skin/schema/SKThemeWindow.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/icon.h"
#include "win/muldiv.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// Fills rect with a colour through an opaque text draw of no characters, which needs no brush; the
// context's previous background colour is put back.
void FrameDrawFill(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// A one-pixel rectangle inside rect.
void FrameDrawOutline(HDC dc, const RECT& rect, COLORREF color)
{
    FrameDrawFill(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, color);
    FrameDrawFill(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    FrameDrawFill(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    FrameDrawFill(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

// Four bands of the given width just inside rect, each filled with the brush; the corners are
// covered twice, which is harmless for a solid fill.
void FrameDrawBrushOutline(HDC dc, const RECT& rect, HBRUSH brush, int width)
{
    const RECT bands[] = {
        {rect.left, rect.top, rect.right, rect.top + width},
        {rect.left, rect.bottom - width, rect.right, rect.bottom},
        {rect.left, rect.top, rect.left + width, rect.bottom},
        {rect.right - width, rect.top, rect.right, rect.bottom},
    };
    for (const RECT& band : bands)
        FillRect(dc, &band, brush);
}

// A part rendered for the scan: 32-bit pixels, top row first, and the
// colour that counts as transparent (as a pixel value 0x00RRGGBB).
struct FrameScanImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    DWORD transparent = 0xFF00FF;
    RECT margins{};

    // pixels holds width * height values, row-major; the mask drops the top byte so alpha left by
    // the image drawing does not change the test.
    bool Clear(int x, int y) const { return (pixels[size_t(y) * width + x] & 0xFFFFFF) == transparent; }
};

// Renders the first frame of a part's image into a scan image: vertical parts take size as width
// and the frame's height, horizontal parts the image's width and size as height. False when the
// class, image name, image or frame height is missing or the bitmap cannot be made.
bool FrameRenderPart(CSKSkinManagerClass* skinClass, int part, BOOL vertical, int size, FrameScanImage* out)
{
    if (!skinClass || size <= 0)
        return false;
    const CString name = skinClass->GetThemeString(part, 1, kSKPropImageFile);
    if (name.IsEmpty())
        return false;
    CSKSkinImage* image = skinClass->GetImage(name);
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    const int count = skinClass->GetThemeInt(part, 1, kSKPropImageCount, 1);
    if (count < 1)
        return false;
    const RECT src{0, 0, image->GetWidth(),
                   image->GetHeight() / skinbounds::ClampImageCount(count, image->GetHeight())};
    const int frameHeight = src.bottom;
    if (frameHeight <= 0)
        return false;
    out->width = vertical ? size : image->GetWidth();
    out->height = vertical ? frameHeight : size;
    // Magenta counts as transparent unless the part declares its own colour; the image is told to
    // skip a colour only when it has no alpha and the part sets its transparent flag.
    COLORREF transparent = RGB(255, 0, 255);
    COLORREF drawTransparent = COLORREF(-1);
    if (!image->IsAlpha() && skinClass->GetThemeBool(part, 1, kSKPropTransparent, FALSE)) {
        transparent = skinClass->GetThemeColor(part, 1, kSKPropTransparentColor, RGB(255, 0, 255));
        drawTransparent = transparent;
    }
    out->transparent =
        (DWORD(GetRValue(transparent)) << 16) | (DWORD(GetGValue(transparent)) << 8) | DWORD(GetBValue(transparent));
    // The scan walks the margins' pixels: each lies within the rendering.
    RECT margins =
        skinbounds::ClampMargins(skinClass->GetThemeRect(part, 1, kSKPropSizingMargins), out->width, out->height);
    // Overlapping margins are settled by the bottom giving way: top 10 and bottom 15 in a height
    // of 20 leave bottom at 10.
    if (margins.top + margins.bottom > out->height)
        margins.bottom = std::max<LONG>(0, out->height - margins.top);
    out->margins = margins;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out->width;
    // A negative height makes the DIB top-down, so row 0 of pixels is the top row, as Clear
    // expects.
    info.bmiHeader.biHeight = -out->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return false;
    }
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT whole{0, 0, out->width, out->height};
    // Prefilled with the transparent colour so every pixel the image leaves undrawn counts as
    // clear in the scan.
    FrameDrawFill(memory, whole, transparent);
    image->DrawImage(memory, whole, src, margins, drawTransparent, 1, FALSE);
    const auto* pixels = static_cast<const DWORD*>(bits);
    // Copied out before the bitmap is deleted, because bits belongs to the DIB section.
    out->pixels.assign(pixels, pixels + size_t(out->width) * out->height);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return true;
}

void FrameAddCut(HRGN* region, int left, int top, int right, int bottom)
{
    // Empty rectangles add nothing; the first piece becomes the region itself and later pieces are
    // merged into it with OR.
    if (right <= left || bottom <= top)
        return;
    HRGN piece = CreateRectRgn(left, top, right, bottom);
    if (!*region) {
        *region = piece;
        return;
    }
    CombineRgn(*region, *region, piece, RGN_OR);
    DeleteObject(piece);
}

// Scans a rendering into an edge record. Rows for the caption and the
// bottom (lines counted from the top or the bottom), columns for the side
// borders (from the left or the right).
void FrameScanEdge(const FrameScanImage& image, int scanWidth, const RECT& margins, bool rows, bool fromFar,
                   CSKSkinManagerSchema::FRAMEREGIONEDGE* edge)
{
    edge->margins = margins;
    const int width = std::min(scanWidth, image.width);
    const int height = image.height;
    if (rows) {
        for (int y = 0; y < height; ++y) {
            // Per row, start receives only the clear run touching the left edge, and only within
            // the left margin.
            int run = 0;
            while (run < width && run < margins.left && image.Clear(run, y))
                ++run;
            FrameAddCut(&edge->start, 0, y, run, y + 1);
            // end receives every clear run inside the right-margin band, with x relative to the
            // band so the cut can later be placed against any window width. Right margin 10 in
            // width 100: the band starts at 90 and a clear run at 95..99 is stored as 5..10.
            const int from = std::max<int>(0, width - margins.right);
            for (int x = from; x < width;) {
                if (!image.Clear(x, y)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < width && image.Clear(end, y))
                    ++end;
                FrameAddCut(&edge->end, x - from, y, end - from, y + 1);
                x = end;
            }
        }
        // lines counts whole rows, from the top or from the far side, whose span between the
        // margins is entirely clear, stopping at the first row that is not; an empty middle span
        // counts no lines.
        for (int i = 0; i < height; ++i) {
            const int y = fromFar ? height - 1 - i : i;
            bool all = true;
            for (int x = margins.left; x < width - margins.right && all; ++x)
                all = image.Clear(x, y);
            if (!all || margins.left >= width - margins.right)
                break;
            ++edge->lines;
        }
        return;
    }
    // Columns mirror the rows: start takes the clear run from the top within the top margin, end
    // the runs in the bottom-margin band relative to its start, and lines the clear columns from
    // the left or from the right.
    for (int x = 0; x < width; ++x) {
        int run = 0;
        while (run < height && run < margins.top && image.Clear(x, run))
            ++run;
        FrameAddCut(&edge->start, x, 0, x + 1, run);
        const int from = std::max<int>(0, height - margins.bottom);
        for (int y = from; y < height;) {
            if (!image.Clear(x, y)) {
                ++y;
                continue;
            }
            int end = y;
            while (end < height && image.Clear(x, end))
                ++end;
            FrameAddCut(&edge->end, x, y - from, x + 1, end - from);
            y = end;
        }
    }
    for (int i = 0; i < width; ++i) {
        const int x = fromFar ? width - 1 - i : i;
        bool all = true;
        for (int y = margins.top; y < height - margins.bottom && all; ++y)
            all = image.Clear(x, y);
        if (!all || margins.top >= height - margins.bottom)
            break;
        ++edge->lines;
    }
}

void FrameSubtractAt(HRGN target, HRGN cut, int dx, int dy)
{
    if (!cut)
        return;
    // The cut is copied before it is moved, so the cached region keeps its own origin and can be
    // placed again for another window size.
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(moved, cut, nullptr, RGN_COPY);
    OffsetRgn(moved, dx, dy);
    CombineRgn(target, target, moved, RGN_DIFF);
    DeleteObject(moved);
}

void FrameSubtractRect(HRGN target, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    HRGN band = CreateRectRgn(left, top, right, bottom);
    CombineRgn(target, target, band, RGN_DIFF);
    DeleteObject(band);
}

CSKSkinManagerClass* FrameWindowClass(const SKFrameDrawState& frame, LPCWSTR name)
{
    // Without a host there is no skin class; callers receive null and draw without one.
    return frame.host ? frame.host->FrameSkinClass(name) : nullptr;
}

HBRUSH FrameBackground(const SKFrameDrawState& frame, HDC dc)
{
    // Without a host the brush is null, which the fills that use it receive as it is.
    return frame.host ? frame.host->FrameBackgroundBrush(CDC::FromHandle(dc)) : nullptr;
}

}  // namespace

CSKSkinManagerSchema::FRAMEREGION::~FRAMEREGION()
{
    // Each edge owns its two cut regions; either may be null when its scan found nothing.
    for (FRAMEREGIONEDGE& edge : edges) {
        if (edge.start)
            DeleteObject(edge.start);
        if (edge.end)
            DeleteObject(edge.end);
    }
}

void CSKSkinManagerSchema::PaintFrame(HDC dc, const SKFrameDrawState& frame)
{
    HWND window = frame.window;
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    const int w = windowRect.right - windowRect.left;
    const int h = windowRect.bottom - windowRect.top;
    RECT rect{0, 0, w, h};
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    // Only a full caption (border and dialog-frame bits together) gets the skin's parts; any other
    // window gets the plain drawing.
    if ((style & WS_CAPTION) != WS_CAPTION) {
        PaintPlainFrame(dc, &rect, frame);
        return;
    }
    RECT borders = frame.borders;
    const BOOL tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    if (exStyle & WS_EX_CLIENTEDGE) {
        // The client edge lies 2 pixels outside the client area, and the borders shrink by 2 so
        // the skinned sides and caption stop short of it.
        RECT edge{borders.left - 2, borders.top - 2, w - borders.right + 2, h - borders.bottom + 2};
        PaintClientEdge(dc, &edge, frame);
        borders.left -= 2;
        borders.top -= 2;
        borders.right -= 2;
        borders.bottom -= 2;
    }
    CSKSkinManagerClass* skinClass = FrameWindowClass(frame, L"WINDOW");
    const int state = frame.active ? kSKWindowFrameActive : kSKWindowFrameInactive;
    const RECT left{0, borders.top, borders.left, h - borders.bottom};
    const RECT right{w - borders.right, borders.top, w, h - borders.bottom};
    const RECT bottom{0, h - borders.bottom, w, h};
    PaintBackground(dc, skinClass, tool ? kSKWindowPartSmallFrameLeft : kSKWindowPartFrameLeft, state, &left);
    PaintBackground(dc, skinClass, tool ? kSKWindowPartSmallFrameRight : kSKWindowPartFrameRight, state, &right);
    PaintBackground(dc, skinClass, tool ? kSKWindowPartSmallFrameBottom : kSKWindowPartFrameBottom, state, &bottom);

    // The caption is composed in a buffer over its rectangle while the schema's lock is held.
    CSKSkinLockScope lock(m_lock);
    const RECT caption{0, 0, w, borders.top};
    CSKBufferDC buffer(dc, caption);
    const int captionPart = tool ? kSKWindowPartSmallCaption : kSKWindowPartCaption;
    PaintBackground(buffer.GetSafeHdc(), skinClass, captionPart, state, &caption);
    // g is the caption's inner top offset: the icon is centred between it and the caption's
    // bottom, and the text starts one pixel below it.
    const int g = BorderUnits(style, exStyle, TRUE, FALSE) - (m_metrics ? m_metrics->m_cyBorder : 1);
    int textStart = borders.left;
    if (HICON icon = GetWindowIcon(window, TRUE)) {
        const int cx = GetSystemMetrics(SM_CXSMICON);
        const int cy = GetSystemMetrics(SM_CYSMICON);
        const int x = borders.left + 2;
        // Caption height 30, g 3 and a 16-pixel icon: y = 3 + (30 - 3 - 16) / 2 = 8.
        const int y = g + (borders.top - g - cy) / 2;
        const DWORD layout = GetLayout(buffer.GetSafeHdc());
        // On a mirrored context the icon's bitmap orientation is kept so it is not drawn reversed;
        // the layout is restored right after.
        if (layout & LAYOUT_RTL)
            SetLayout(buffer.GetSafeHdc(), layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
        DrawIconEx(buffer.GetSafeHdc(), x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
        if (layout & LAYOUT_RTL)
            SetLayout(buffer.GetSafeHdc(), layout);
        textStart = x + cx;
    }
    // The buttons are placed before the text, so the text rectangle ends at their left edge and is
    // cut with an ellipsis there.
    const int buttonsLeft = LayoutCaptionButtons(buffer.GetSafeHdc(), frame);
    const COLORREF textColor = GetColor(frame.active ? 9 : 19);
    CFont* font = nullptr;
    if (m_metrics)
        font = tool ? &m_metrics->m_smallCaptionFont : &m_metrics->m_captionFont;
    HGDIOBJ oldFont =
        font && font->GetSafeHandle() ? SelectObject(buffer.GetSafeHdc(), font->GetSafeHandle()) : nullptr;
    const COLORREF oldColor = SetTextColor(buffer.GetSafeHdc(), textColor);
    CString text;
    CSKDrawHelpers::GetWindowTextDirect(window, text);
    const RECT textRect{textStart, g + 1, buttonsLeft, borders.top};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    format |= (exStyle & WS_EX_RIGHT) ? DT_RIGHT : DT_LEFT;
    if (exStyle & WS_EX_RTLREADING)
        format |= DT_RTLREADING;
    // Without a skin class or with an empty title no text is drawn, though the caption background
    // and icon are.
    if (skinClass && !text.IsEmpty())
        skinClass->DrawThemeText(buffer.GetSafeHdc(), captionPart, state, text, format, &textRect);
    SetTextColor(buffer.GetSafeHdc(), oldColor);
    if (oldFont)
        SelectObject(buffer.GetSafeHdc(), oldFont);
}

// Places and draws the host's caption buttons right to left and returns the x at which the caption
// text must end.
int CSKSkinManagerSchema::LayoutCaptionButtons(HDC dc, const SKFrameDrawState& frame)
{
    HWND window = frame.window;
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    const int width = windowRect.right - windowRect.left;
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    const int n = BorderUnits(style, exStyle, TRUE, FALSE);
    const int cx = m_metrics ? m_metrics->m_cxBorder : 1;
    // v shifts the buttons down: one pixel for a window or static edge, plus half the border
    // width, rounded up, for a sizing frame.
    int v = (exStyle & (WS_EX_WINDOWEDGE | WS_EX_STATICEDGE)) ? 1 : 0;
    if (style & WS_THICKFRAME)
        v += ((m_metrics ? m_metrics->m_borderWidth : 1) + 1) / 2;
    const int top = frame.borders.top;
    // Button height is the caption height less 2 for a client edge, less the border units times
    // the border width, less 5 pixels of spacing.
    const int height = top - ((exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - n * cx - 5;
    CSKSkinManagerClass* skinClass = FrameWindowClass(frame, L"WINDOW");
    // Tool windows get square buttons as high as computed; others take the size the skin class
    // gives for that height.
    const SIZE size = (exStyle & WS_EX_TOOLWINDOW) ? SIZE{height, height} : CaptionButtonSize(skinClass, height);
    int buttonTop = v + (top - size.cy) / 2;
    if (exStyle & WS_EX_CLIENTEDGE)
        --buttonTop;
    // Width 400, n 2 and buttons 20 wide: the first button spans 376..396 and the next 354..374,
    // returning 354; with no buttons the result is 398.
    RECT rect{width - n - 2 - size.cx, buttonTop, width - n - 2, buttonTop + size.cy};
    int leftEdge = width - n;
    CDC* cdc = CDC::FromHandle(dc);
    const INT_PTR buttons = frame.host ? frame.host->FrameCaptionButtonCount() : 0;
    for (INT_PTR i = 0; i < buttons; ++i) {
        frame.host->DrawFrameCaptionButton(i, rect, cdc);
        leftEdge = rect.left;
        OffsetRect(&rect, -(size.cx + 2), 0);
    }
    return leftEdge;
}

void CSKSkinManagerSchema::PaintPlainFrame(HDC dc, RECT* rect, const SKFrameDrawState& frame)
{
    HWND window = frame.window;
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    // BF_ADJUST shrinks rect by the drawn edge, so each later ring is drawn inside the previous
    // one.
    if (exStyle & WS_EX_WINDOWEDGE)
        DrawEdge(dc, rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
    else if (exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if ((style & WS_CAPTION) || (exStyle & WS_EX_DLGMODALFRAME)) {
        const bool face = (exStyle & (WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME)) ||
                          (style & WS_DLGFRAME);
        // A one-pixel outline whose colour depends on whether any edge or dialog-frame style is
        // set; rect then shrinks past it.
        FrameDrawOutline(dc, *rect, GetColor(face ? 15 : 6));
        InflateRect(rect, -1, -1);
    }
    if (style & WS_THICKFRAME) {
        const int size = m_metrics ? m_metrics->m_borderWidth : 1;
        // The brush is made for this fill only and deleted right after.
        HBRUSH brush = CreateSolidBrush(GetColor(15));
        FrameDrawBrushOutline(dc, *rect, brush, size);
        DeleteObject(brush);
        InflateRect(rect, -size, -size);
    }
    if (exStyle & WS_EX_CLIENTEDGE)
        PaintClientEdge(dc, rect, frame);
}

// Draws a 2-pixel client edge and shrinks rect by 2 on every side, the same amount PaintFrame
// reserves for it.
void CSKSkinManagerSchema::PaintClientEdge(HDC dc, RECT* rect, const SKFrameDrawState& frame)
{
    wchar_t className[64] = {};
    GetClassNameW(frame.window, className, 64);
    CSKSkinManagerClass* skinClass = FrameWindowClass(frame, className);
    // When the window's skin class gives background type 1, the edge is its border colour outlined
    // once, then a ring of the frame's background.
    if (skinClass && skinClass->GetThemeEnumValue(0, 0, kSKPropBgType, 0) == 1) {
        FrameDrawOutline(dc, *rect, skinClass->GetThemeColor(0, 0, kSKPropBorderColor, COLORREF(-1)));
        InflateRect(rect, -1, -1);
        FrameDrawBrushOutline(dc, *rect, FrameBackground(frame, dc), 1);
        InflateRect(rect, -1, -1);
        return;
    }
    const COLORREF shadow = m_metrics ? m_metrics->m_edgeShadow : GetColor(16);
    const COLORREF highlight = m_metrics ? m_metrics->m_edgeHighlight : GetColor(20);
    const COLORREF dark = m_metrics ? m_metrics->m_edgeDarkShadow : GetColor(21);
    const COLORREF light = m_metrics ? m_metrics->m_edgeLight : GetColor(22);
    // The outer ring uses shadow at top-left and highlight at bottom-right, the inner ring dark
    // shadow and light.
    for (int ring = 0; ring < 2; ++ring) {
        const COLORREF topLeft = ring == 0 ? shadow : dark;
        const COLORREF bottomRight = ring == 0 ? highlight : light;
        const RECT& r = *rect;
        FrameDrawFill(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
        FrameDrawFill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
        FrameDrawFill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        FrameDrawFill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        InflateRect(rect, -1, -1);
    }
}

HICON CSKSkinManagerSchema::GetWindowIcon(HWND window, BOOL onlyWithSysMenu)
{
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongW(window, GWL_EXSTYLE));
    // With onlyWithSysMenu, tool windows and windows without a system menu have no caption icon.
    if (onlyWithSysMenu && ((exStyle & WS_EX_TOOLWINDOW) || !(style & WS_SYSMENU)))
        return nullptr;
    // Tried in turn: the window's small icon, its big icon, then the class's small icon.
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    if (icon)
        return icon;
    // A dialog-framed window without its own icon shows none instead of a drag icon or the stock
    // one.
    const bool dialogFrame = ((style & WS_DLGFRAME) && !(style & WS_BORDER)) || (exStyle & WS_EX_DLGMODALFRAME);
    if (dialogFrame)
        return nullptr;
    DWORD_PTR answer = 0;
    // The 100 ms timeout keeps a window that does not answer from stalling the frame painting.
    if (SendMessageTimeoutW(window, WM_QUERYDRAGICON, 0, 0, SMTO_NORMAL, 100, &answer) && answer)
        return reinterpret_cast<HICON>(answer);
    return LoadIconW(nullptr, IDI_WINLOGO);
}

// Returns the region record for the frame's caption height, border width and tool style, scanning
// rendered parts when no cached record fits; null when the caption cannot be rendered. The height
// argument is unused.
CSKSkinManagerSchema::FRAMEREGION* CSKSkinManagerSchema::GetFrameRegion(const SKFrameDrawState& frame, int cx, int)
{
    HWND window = frame.window;
    const RECT& borders = frame.borders;
    const int tool = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ? 1 : 0;
    for (INT_PTR i = 0; i < m_frameRegions.GetSize(); ++i) {
        FRAMEREGION* record = m_frameRegions[i];
        // A cached record serves only windows at least as wide as its caption margins; a narrower
        // window stops the search and gets a record of its own.
        if (record->captionHeight == borders.top && record->borderWidth == borders.left && record->toolWindow == tool) {
            const RECT& margins = record->edges[1].margins;
            if (cx >= margins.left + margins.right)
                return record;
            break;
        }
    }
    CSKSkinManagerClass* skinClass = FrameWindowClass(frame, L"WINDOW");
    FrameScanImage caption;
    if (!FrameRenderPart(skinClass, tool ? kSKWindowPartSmallCaption : kSKWindowPartCaption, FALSE, borders.top,
                         &caption))
        return nullptr;
    auto* record = new FRAMEREGION;
    record->captionHeight = borders.top;
    record->borderWidth = borders.left;
    record->toolWindow = tool;
    RECT captionMargins = caption.margins;
    int scanWidth = caption.width;
    // Too narrow for the caption margins: the margins are scaled and the record is marked
    // temporary, so it is not cached and MakeFrameRegion deletes it. cx 60 with margins 40 and 40
    // gives left 60 * 40 / 80 = 30 and right 60 - 40 = 20, scanning 60 columns.
    if (cx < captionMargins.left + captionMargins.right) {
        record->temporary = 1;
        scanWidth = cx;
        const int left = captionMargins.left;
        captionMargins.left = MulDiv(cx, left, left + captionMargins.right);
        // Kept from going below nothing when the window is narrower than
        // the left margin itself.
        captionMargins.right = std::max(0, cx - left);
    }
    // Edges are indexed 0 left, 1 caption, 2 right, 3 bottom; the caption scans rows counted from
    // the top.
    FrameScanEdge(caption, scanWidth, captionMargins, true, false, &record->edges[1]);
    const int b = borders.left;
    struct Side {
        int part;
        BOOL vertical;
        int edge;
        bool rows;
        bool fromFar;
    };
    // The right side counts clear columns from its right, the bottom clear rows from its last row,
    // so lines always run from the outer edge inward.
    const Side sides[] = {
        {tool ? kSKWindowPartSmallFrameLeft : kSKWindowPartFrameLeft, TRUE, 0, false, false},
        {tool ? kSKWindowPartSmallFrameRight : kSKWindowPartFrameRight, TRUE, 2, false, true},
        {tool ? kSKWindowPartSmallFrameBottom : kSKWindowPartFrameBottom, FALSE, 3, true, true},
    };
    for (const Side& side : sides) {
        FrameScanImage image;
        // A side part that cannot be rendered leaves its edge as the record was made, adding no
        // cuts.
        if (FrameRenderPart(skinClass, side.part, side.vertical, b, &image))
            FrameScanEdge(image, image.width, image.margins, side.rows, side.fromFar, &record->edges[side.edge]);
    }
    if (!record->temporary)
        m_frameRegions.Add(record);
    return record;
}

HRGN CSKSkinManagerSchema::MakeFrameRegion(const SKFrameDrawState& frame, int cx, int cy)
{
    HWND window = frame.window;
    const DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
    // A maximised top-level window takes a plain rectangle: offset b and reaching b past cx + b
    // when the work area is exactly cx wide, otherwise the window inset by b on every side.
    if ((style & WS_MAXIMIZE) && !(style & WS_CHILD)) {
        const int b = frame.borders.left;
        const RECT work = SKGetMonitorLayout()->GetWorkArea(window);
        if (work.right - work.left == cx)
            return CreateRectRgn(b, b, cx + 2 * b, cy + 2 * b);
        return CreateRectRgn(b, b, cx - b, cy - b);
    }
    // Starts from the whole window; each edge's clear pixels are then subtracted at its place for
    // this size.
    HRGN region = CreateRectRgn(0, 0, cx, cy);
    FRAMEREGION* record = GetFrameRegion(frame, cx, cy);
    if (!record)
        return region;
    const int t = record->captionHeight;
    const int b = record->borderWidth;
    const FRAMEREGIONEDGE& left = record->edges[0];
    const FRAMEREGIONEDGE& caption = record->edges[1];
    const FRAMEREGIONEDGE& right = record->edges[2];
    const FRAMEREGIONEDGE& bottom = record->edges[3];
    // Caption cuts: start at the top-left, end placed so its band ends at the right edge, and the
    // fully clear caption lines across the middle.
    FrameSubtractAt(region, caption.start, 0, 0);
    FrameSubtractAt(region, caption.end, cx - caption.margins.right, 0);
    FrameSubtractRect(region, caption.margins.left, 0, cx - caption.margins.right, caption.lines);
    // The bottom border's cuts sit at cy - b, its clear lines across the middle counted up from
    // cy.
    FrameSubtractAt(region, bottom.start, 0, cy - b);
    FrameSubtractAt(region, bottom.end, cx - bottom.margins.right, cy - b);
    FrameSubtractRect(region, bottom.margins.left, cy - bottom.lines, cx - bottom.margins.right, cy);
    // Side cuts run below the caption (t); end is placed just above the bottom border by the
    // side's bottom margin, and clear columns fill the span between.
    FrameSubtractAt(region, left.start, 0, t);
    FrameSubtractAt(region, left.end, 0, cy - left.margins.bottom - b);
    FrameSubtractRect(region, 0, left.margins.top + t, left.lines, cy - left.margins.bottom - b);
    FrameSubtractAt(region, right.start, cx - b, t);
    FrameSubtractAt(region, right.end, cx - b, cy - right.margins.bottom - b);
    FrameSubtractRect(region, cx - right.lines, right.margins.top + t, cx, cy - right.margins.bottom - b);
    // Only temporary records are deleted here; cached ones live until FreeFrameRegions.
    if (record->temporary)
        delete record;
    return region;
}

void CSKSkinManagerSchema::FreeFrameRegions()
{
    // Deleting each record frees its edge regions through its destructor.
    for (INT_PTR i = 0; i < m_frameRegions.GetSize(); ++i)
        delete m_frameRegions[i];
    m_frameRegions.RemoveAll();
}

BOOL CSKSkinManagerSchema::PaintScrollBar(HDC dc, const SKFrameDrawState& frame, SkinScrollBarInfo* record)
{
    const SkinScrollBarTrack* track = frame.tracking;
    int pressed = -1;
    int hot = -1;
    BOOL barHot = FALSE;
    // While a bar is tracked, the tracked bar's highlighted hit is pressed only during thumb
    // tracking or while the pointer is inside; otherwise the highlight means hot, and the bar is
    // hot when it is above 0.
    if (track) {
        if (track->bar == record && (track->thumbTracking || track->inside))
            pressed = record->highlight;
        barHot = track->bar == record;
    } else {
        hot = record->highlight;
        barHot = hot > 0;
    }
    // A bar with no cross extent draws nothing and returns its vertical flag.
    if (record->pxCrossEnd - record->pxCrossStart < 1)
        return record->vertical;
    FillRect(dc, &record->rect, FrameBackground(frame, dc));
    // Computed in 64 bits so extreme range values cannot overflow; the bar is enabled when its
    // range spans at least a page.
    BOOL enabled = int64_t(record->posMax) - record->posMin - record->page >= 0;
    if (record->barKind == SB_CTL && (GetWindowLongW(frame.window, GWL_STYLE) & WS_DISABLED))
        enabled = FALSE;
    CSKSkinManagerClass* skinClass = FrameWindowClass(frame, L"SCROLLBAR");
    int thumb = record->pxThumbEnd - record->pxThumbStart;
    int before = record->pxThumbStart - record->pxUpArrowEnd;
    // The thumb and the track before it vanish when the bar is disabled or the thumb would reach
    // into the down arrow.
    if (!enabled || record->pxDownArrowStart < record->pxThumbEnd) {
        thumb = 0;
        before = 0;
    }
    // Hover images are used only when the arrow image declares kSKArrowImagesWithHover frames, its
    // count taken as 16 when unset.
    const BOOL hover =
        skinClass && skinClass->GetThemeInt(kSKScrollBarPartArrow, 0, kSKPropImageCount, 16) == kSKArrowImagesWithHover;
    const BOOL vertical = record->vertical;
    // State bases per arrow: pressed, hot, hover, normal, disabled.
    struct ArrowStates {
        int pressed, hot, hover, normal, disabled;
    };
    const ArrowStates first =
        vertical ? ArrowStates{kSKArrowUpPressed, kSKArrowUpHot, kSKArrowUpHover, kSKArrowUpNormal, kSKArrowUpDisabled}
                 : ArrowStates{kSKArrowLeftPressed, kSKArrowLeftHot, kSKArrowLeftHover, kSKArrowLeftNormal,
                               kSKArrowLeftDisabled};
    const ArrowStates second = vertical ? ArrowStates{kSKArrowDownPressed, kSKArrowDownHot, kSKArrowDownHover,
                                                      kSKArrowDownNormal, kSKArrowDownDisabled}
                                        : ArrowStates{kSKArrowRightPressed, kSKArrowRightHot, kSKArrowRightHover,
                                                      kSKArrowRightNormal, kSKArrowRightDisabled};
    // Priority: disabled, then pressed, then hot, then hover (any point over the bar), then
    // normal.
    auto arrowState = [&](const ArrowStates& states, int hit) {
        if (!enabled)
            return states.disabled;
        if (pressed == hit)
            return states.pressed;
        if (hot == hit)
            return states.hot;
        if (hover && barHot)
            return states.hover;
        return states.normal;
    };
    auto pieceState = [&](int hit) {
        if (!enabled)
            return kSKBarPieceDisabled;
        if (pressed == hit)
            return kSKBarPiecePressed;
        if (hot == hit)
            return kSKBarPieceHot;
        return kSKBarPieceNormal;
    };
    const RECT& r = record->rect;
    auto span = [&](int from, int to) {
        return vertical ? RECT{r.left, from, r.right, to} : RECT{from, r.top, to, r.bottom};
    };
    const RECT up = span(vertical ? r.top : r.left, record->pxUpArrowEnd);
    const RECT down = span(record->pxDownArrowStart, vertical ? r.bottom : r.right);
    PaintBackground(dc, skinClass, kSKScrollBarPartArrow, arrowState(first, kSKBarHitUpArrow), &up);
    PaintBackground(dc, skinClass, kSKScrollBarPartArrow, arrowState(second, kSKBarHitDownArrow), &down);
    // Arrows that meet or overlap leave no track to draw.
    if (record->pxDownArrowStart <= record->pxUpArrowEnd)
        return TRUE;
    const int trackStart = record->pxUpArrowEnd;
    const int thumbStart = trackStart + before;
    const int thumbEnd = thumbStart + thumb;
    // Up arrow ending at 17, thumb 40..70 and down arrow at 100: lower track 17..40, thumb 40..70
    // with its gripper, upper track 70..100. With the thumb hidden, the upper track covers all of
    // 17..100.
    if (before > 0) {
        const RECT piece = span(trackStart, thumbStart);
        PaintBackground(dc, skinClass, vertical ? kSKScrollBarPartLowerTrackVert : kSKScrollBarPartLowerTrackHorz,
                        pieceState(kSKBarHitPageUp), &piece);
    }
    if (thumb > 0) {
        const RECT piece = span(thumbStart, thumbEnd);
        const int state = pieceState(kSKBarHitThumb);
        PaintBackground(dc, skinClass, vertical ? kSKScrollBarPartThumbVert : kSKScrollBarPartThumbHorz, state, &piece);
        // The gripper is drawn over the thumb only when the thumb is longer than 13 pixels
        // vertically or 9 horizontally.
        if (thumb > (vertical ? 13 : 9))
            PaintBackground(dc, skinClass, vertical ? kSKScrollBarPartGripperVert : kSKScrollBarPartGripperHorz, state,
                            &piece);
    }
    if (record->pxDownArrowStart > thumbEnd) {
        const RECT piece = span(thumbEnd, record->pxDownArrowStart);
        PaintBackground(dc, skinClass, vertical ? kSKScrollBarPartUpperTrackVert : kSKScrollBarPartUpperTrackHorz,
                        pieceState(kSKBarHitPageDown), &piece);
    }
    return TRUE;
}
