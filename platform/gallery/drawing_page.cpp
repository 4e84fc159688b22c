/*
 * Draws the gallery's drawing page as a fixed grid of sample cells, one band per family of drawing
 * calls, each drawn by one helper at hard-coded coordinates in the caller's DC. DrawDrawingPage
 * fills the background and selects a small label font and transparent background mode. It then
 * calls RasterOperations, Alpha, Regions, Pens, Controls and TestFontText in that order, and
 * DejaVuText last, after the label font is released. Each helper creates its own brushes, pens,
 * fonts, regions and Picture sources, and puts back the objects that were selected before deleting
 * its own. Picture gives the helpers a 32-bit pixel buffer that they write directly and then copy
 * from.
 */
#include "drawing_page.h"

#include <cstring>
#include <string>

#include "win/bitmap.h"
#include "win/font.h"
#include "win/icon.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace gallery {

namespace {

// A 32-bit top-down section of its own DC, for the pictures the page copies from.
class Picture {
public:
    // The negative height in the header makes the DIB top-down, so row 0 is the top row and at(x,
    // y) indexes pixels_ row-major as y * width + x. With BI_RGB each uint32_t reads as
    // 0x00RRGGBB, and its top byte is the alpha that AlphaBlend uses. There is no bounds check:
    // callers keep 0 <= x < width and 0 <= y < height.
    Picture(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr))
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels_ = static_cast<uint32_t*>(bits);
        previous_ = SelectObject(dc_, bitmap_);
    }
    // The bitmap is selected back out before the DC and the bitmap are deleted, because GDI does
    // not delete a bitmap that is still selected into a DC.
    ~Picture()
    {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }
    uint32_t& at(int x, int y) { return pixels_[y * width_ + x]; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* pixels_ = nullptr;
};

// A brush is created and deleted on each call. FillRect leaves out the right and bottom edges, so
// the filled area is exactly width by height pixels starting at (x, y).
void Fill(HDC dc, int x, int y, int width, int height, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT rect{x, y, x + width, y + height};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Labels are clipped to a 72 x 12 box under each cell. DT_NOPREFIX draws an ampersand as itself.
void Label(HDC dc, int x, int y, const wchar_t* text)
{
    RECT rect{x, y, x + 72, y + 12};
    DrawTextW(dc, text, -1, &rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// Under the CreateFontW convention, a negative height asks for that character height in pixels and
// a positive one for that cell height. Width 0 lets the font mapper choose the width.
HFONT Font(int height, const wchar_t* face, int weight = FW_NORMAL, bool italic = false, bool underline = false)
{
    return CreateFontW(height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// The raster operations over stripes: destination vertical, source horizontal, pattern in brush.
void RasterOperations(HDC dc)
{
    // Source rows alternate every 8 pixels: rows 0-7 take 0x000040C0, rows 8-15 take 0x00FF8000,
    // and so on, so the source stripes run horizontally.
    Picture source(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            source.at(x, y) = (y / 8) % 2 ? 0x00FF8000 : 0x000040C0;
    // The one-bit mask is white everywhere except for a black 20 x 20 square from (10, 10) to (30,
    // 30).
    HBITMAP mask = CreateBitmap(40, 40, 1, 1, nullptr);
    HDC maskDc = CreateCompatibleDC(nullptr);
    HGDIOBJ previousMask = SelectObject(maskDc, mask);
    PatBlt(maskDc, 0, 0, 40, 40, WHITENESS);
    PatBlt(maskDc, 10, 10, 20, 20, BLACKNESS);
    // The solid green brush selected into the page DC is the pattern for PATCOPY, PATINVERT and
    // any other operation that reads the pattern.
    HBRUSH pattern = CreateSolidBrush(RGB(40, 200, 40));
    HGDIOBJ previousBrush = SelectObject(dc, pattern);
    struct Operation {
        DWORD rop;
        const wchar_t* name;
        bool fromMask;
    } operations[] = {
        {SRCCOPY, L"SRCCOPY", false},     {SRCAND, L"SRCAND", false},       {SRCPAINT, L"SRCPAINT", false},
        {SRCINVERT, L"SRCINVERT", false}, {DSTINVERT, L"DSTINVERT", false}, {PATCOPY, L"PATCOPY", false},
        {PATINVERT, L"PATINVERT", false}, {0x00B8074A, L"B8074A", true},    {SRCAND, L"mask AND", true},
    };
    // Cells step 70 pixels from x = 8, so the ninth operation starts at 8 + 8 * 70 = 568 and ends
    // at 608, inside the 640-pixel page.
    int x = 8;
    for (const Operation& op : operations) {
        // The destination under each cell has 5-pixel white columns at offsets 0, 10, 20 and 30,
        // and dark ones at 5, 15, 25 and 35.
        for (int stripe = 0; stripe < 40; stripe += 10)
            Fill(dc, x + stripe, 8, 5, 40, RGB(255, 255, 255));
        for (int stripe = 5; stripe < 40; stripe += 10)
            Fill(dc, x + stripe, 8, 5, 40, RGB(30, 30, 30));
        // When a monochrome source is copied to a colour DC, GDI maps its 0 bits to the text
        // colour and its 1 bits to the background colour. Black and white are set here so the mask
        // copies as black and white, and the old colours go back before the label.
        COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
        COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
        BitBlt(dc, x, 8, 40, 40, op.fromMask ? maskDc : source.dc(), 0, 0, op.rop);
        SetBkColor(dc, back);
        SetTextColor(dc, text);
        Label(dc, x, 50, op.name);
        x += 70;
    }
    // Restoring mirrors the selection: the brush comes out of the page DC, then the mask comes out
    // of its DC before that DC and the mask are deleted.
    SelectObject(dc, previousBrush);
    DeleteObject(pattern);
    SelectObject(maskDc, previousMask);
    DeleteDC(maskDc);
    DeleteObject(mask);
}

// Alpha blending, transparent copies and the two stretch modes.
void Alpha(HDC dc)
{
    const int top = 72;
    // A checkerboard goes behind the first four cells (x = 8, 78, 148, 218) so that transparency
    // shows. (x + y) % 16 is 0 when the indices of the 8-pixel squares add to an even number,
    // which gives grey there and white elsewhere.
    for (int cell = 0; cell < 4; ++cell)
        for (int y = 0; y < 48; y += 8)
            for (int x = 0; x < 48; x += 8)
                Fill(dc, 8 + cell * 70 + x, top + y, 8, 8, (x + y) % 16 ? RGB(255, 255, 255) : RGB(120, 120, 120));
    // A premultiplied disc, opaque in the middle and fading out.
    Picture disc(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            int dx = x - 24, dy = y - 24;
            int distance2 = dx * dx + dy * dy;
            // Alpha falls linearly with the squared distance from the centre (24, 24). It is 255
            // at the centre; for dx = 12, dy = 0 it is 255 - 255 * 144 / 576 = 192; from radius 24
            // outward it is 0.
            uint32_t a = distance2 >= 24 * 24 ? 0 : 255 - 255 * distance2 / (24 * 24);
            // Each colour channel (200, 40, 90 at full alpha) is scaled by alpha, because
            // AC_SRC_ALPHA needs premultiplied pixels. The transparent corners are therefore all
            // zero.
            disc.at(x, y) = a << 24 | (a * 200 / 255) << 16 | (a * 40 / 255) << 8 | (a * 90 / 255);
        }
    }
    // Constant alpha 255 applies the per-pixel alpha alone; the 128 on the next call also halves
    // it.
    AlphaBlend(dc, 8, top, 48, 48, disc.dc(), 0, 0, 48, 48, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    AlphaBlend(dc, 78, top, 48, 48, disc.dc(), 0, 0, 48, 48, BLENDFUNCTION{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA});
    // Without AC_SRC_ALPHA the per-pixel alpha is ignored and the whole 48 x 48 square blends at
    // 96/255, so the zero-valued corners darken the checkerboard.
    AlphaBlend(dc, 148, top, 48, 48, disc.dc(), 0, 0, 48, 48, BLENDFUNCTION{AC_SRC_OVER, 0, 96, 0});
    Picture keyed(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            keyed.at(x, y) = (x - y) * (x - y) < 9 || (x + y - 15) * (x + y - 15) < 9 ? 0x00C00000 : 0x00FF00FF;
    // The 16 x 16 source is stretched three times, to 48 x 48, while it is keyed.
    TransparentBlt(dc, 218, top, 48, 48, keyed.dc(), 0, 0, 16, 16, RGB(255, 0, 255));
    Label(dc, 8, top + 50, L"alpha 255");
    Label(dc, 78, top + 50, L"alpha 128");
    Label(dc, 148, top + 50, L"constant");
    Label(dc, 218, top + 50, L"transparent");

    Picture small(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            small.at(x, y) = (x + y) % 2 ? 0x00FFFFFF : (x < 2 ? 0x00E02020 : 0x002020E0);
    // The same 4 x 4 checker (white where x + y is odd, otherwise red in the left two columns and
    // blue in the right two) is stretched 12 times, first under COLORONCOLOR and then under
    // HALFTONE. The mode in force before is saved and put back.
    int mode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 288, top, 48, 48, small.dc(), 0, 0, 4, 4, SRCCOPY);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 358, top, 48, 48, small.dc(), 0, 0, 4, 4, SRCCOPY);
    SetStretchBltMode(dc, mode);
    Label(dc, 288, top + 50, L"nearest");
    Label(dc, 358, top + 50, L"halftone");

    // Gradients across and down.
    TRIVERTEX across[] = {{428, top, 0xFF00, 0x2000, 0x0000, 0}, {528, top + 24, 0x0000, 0x4000, 0xFF00, 0}};
    // TRIVERTEX channels are 16-bit, so 0xFF00 is full intensity. across shades left to right over
    // the top 24 rows of the 100-pixel-wide cell, and down shades top to bottom over the lower 24.
    TRIVERTEX down[] = {{428, top + 24, 0xFF00, 0xFF00, 0xFF00, 0}, {528, top + 48, 0x2000, 0x6000, 0x2000, 0}};
    // The single rectangle takes vertex 0 as its upper-left corner and vertex 1 as its
    // lower-right. Both calls reuse it because each vertex array has two entries.
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, across, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    GradientFill(dc, down, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
    Label(dc, 428, top + 50, L"gradients");
}

// Regions filled, framed and used as clip regions.
void Regions(HDC dc)
{
    const int top = 136;
    HBRUSH blue = CreateSolidBrush(RGB(40, 80, 200));
    HBRUSH dark = CreateSolidBrush(RGB(20, 20, 20));
    // A rounded rectangle with 20 x 20 corner ellipses, filled blue and then framed with a dark
    // border 2 pixels wide and 2 high.
    HRGN round = CreateRoundRectRgn(8, top, 68, top + 48, 20, 20);
    FillRgn(dc, round, blue);
    FrameRgn(dc, round, dark, 2, 2);
    // a and b overlap in the square x 98..118, y top + 16..top + 32.
    HRGN a = CreateRectRgn(78, top, 118, top + 32);
    HRGN b = CreateRectRgn(98, top + 16, 138, top + 48);
    // CombineRgn writes into an existing region, so an empty one is made first and reused for both
    // combinations.
    HRGN either = CreateRectRgn(0, 0, 0, 0);
    // XOR keeps the two L-shaped parts outside the overlap and fills them blue. The AND then
    // leaves only the overlap, which is filled dark.
    CombineRgn(either, a, b, RGN_XOR);
    FillRgn(dc, either, blue);
    CombineRgn(either, a, b, RGN_AND);
    FillRgn(dc, either, dark);

    // Stripes through a clip region shaped as a ring.
    HRGN ring = CreateRoundRectRgn(148, top, 208, top + 48, 60, 48);
    HRGN hole = CreateRoundRectRgn(163, top + 12, 193, top + 36, 30, 24);
    // The destination may be one of the sources, so ring becomes the outer ellipse minus the inner
    // one.
    CombineRgn(ring, ring, hole, RGN_DIFF);
    // SaveDC and RestoreDC(dc, -1) bracket the clip, so the labels and later helpers draw
    // unclipped. SelectClipRgn uses a copy of ring, so ring can still be deleted with the other
    // regions.
    SaveDC(dc);
    SelectClipRgn(dc, ring);
    // Ten 3-pixel stripes, 6 pixels apart, run across the 60-pixel cell; only their parts inside
    // the ring appear.
    for (int x = 148; x < 208; x += 6)
        Fill(dc, x, top, 3, 48, RGB(200, 60, 40));
    RestoreDC(dc, -1);
    Label(dc, 8, top + 50, L"round");
    Label(dc, 78, top + 50, L"xor, and");
    Label(dc, 148, top + 50, L"clipped");
    // Each region created here is deleted once. either was created once and only overwritten.
    for (HRGN r : {round, a, b, either, ring, hole})
        DeleteObject(r);
    DeleteObject(blue);
    DeleteObject(dark);
}

// Pens of each style, shapes, and a mirrored DC.
void Pens(HDC dc)
{
    const int top = 136;
    // There are five styles, one per row, 8 pixels apart from top + 4. GDI draws the dashed styles
    // only for 1-pixel pens, which is why the width is 1.
    int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    // Transparent mode leaves the gaps between dashes unpainted instead of filling them with the
    // background colour. OPAQUE is set again after the zigzag.
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 5; ++i) {
        HPEN pen = CreatePen(styles[i], 1, RGB(0, 0, 0));
        HGDIOBJ previous = SelectObject(dc, pen);
        MoveToEx(dc, 228, top + 4 + 8 * i, nullptr);
        LineTo(dc, 328, top + 4 + 8 * i);
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
    HPEN wide = CreatePen(PS_SOLID, 5, RGB(180, 30, 30));
    HGDIOBJ previousPen = SelectObject(dc, wide);
    // A 5-pixel-wide open zigzag of three segments through four points; Polyline does not close
    // it.
    POINT zigzag[] = {{340, top + 40}, {360, top + 8}, {380, top + 40}, {400, top + 8}};
    Polyline(dc, zigzag, 4);
    SelectObject(dc, previousPen);
    DeleteObject(wide);
    SetBkMode(dc, OPAQUE);

    // Rectangle and Polygon draw the outline with the selected pen and fill with the selected
    // brush.
    HPEN outline = CreatePen(PS_SOLID, 1, RGB(0, 0, 120));
    HBRUSH inside = CreateSolidBrush(RGB(250, 220, 120));
    previousPen = SelectObject(dc, outline);
    HGDIOBJ previousBrush = SelectObject(dc, inside);
    Rectangle(dc, 412, top, 452, top + 48);
    // The five points join as a star whose edges cross. Under ALTERNATE fill mode, the DC default,
    // the centre pentagon stays unfilled.
    POINT star[] = {{482, top}, {492, top + 46}, {462, top + 16}, {502, top + 16}, {472, top + 46}};
    Polygon(dc, star, 5);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(inside);
    DeleteObject(outline);
    Label(dc, 228, top + 50, L"pens");
    Label(dc, 412, top + 50, L"shapes");

    // A mirrored DC: the picture lands at the right edge, reversed.
    Picture mirror(100, 48);
    // The light grey background is written straight into the pixels before any GDI call draws on
    // the Picture.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 100; ++x)
            mirror.at(x, y) = 0x00F0F0F0;
    // With LAYOUT_RTL, x = 0 maps to the right edge of the mirror DC, so the 20 x 20 green square
    // lands at x 80..100 and the text lands near the right.
    SetLayout(mirror.dc(), LAYOUT_RTL);
    HFONT font = Font(-8, L"Tessel Box");
    HGDIOBJ previousFont = SelectObject(mirror.dc(), font);
    Fill(mirror.dc(), 0, 0, 20, 20, RGB(0, 128, 0));
    SetBkMode(mirror.dc(), TRANSPARENT);
    TextOutW(mirror.dc(), 4, 30, L"rtl", 3);
    SelectObject(mirror.dc(), previousFont);
    DeleteObject(font);
    // The mirrored DC is copied to the page DC with SRCCOPY at x 530, so the cell runs to 630.
    BitBlt(dc, 530, top, 100, 48, mirror.dc(), 0, 0, SRCCOPY);
    Label(dc, 530, top + 50, L"mirrored");
}

// The classic edges, frame controls, focus rectangles, icons and states.
void Controls(HDC dc)
{
    const int top = 200;
    // Four 32 x 32 edge samples sit at x 8, 48, 88 and 128; BF_MIDDLE also fills each interior.
    UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP};
    for (int i = 0; i < 4; ++i) {
        RECT rect{8 + 40 * i, top, 40 + 40 * i, top + 32};
        DrawEdge(dc, &rect, edges[i], BF_RECT | BF_MIDDLE);
    }
    RECT soft{168, top, 200, top + 32};
    DrawEdge(dc, &soft, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
    RECT diagonal{208, top, 240, top + 32};
    // BF_DIAGONAL_ENDTOPRIGHT draws one diagonal edge across the rectangle instead of its four
    // sides.
    DrawEdge(dc, &diagonal, EDGE_RAISED, BF_DIAGONAL_ENDTOPRIGHT);
    Label(dc, 8, top + 34, L"edges");

    struct Control {
        UINT type, state;
    } controls[] = {
        {DFC_BUTTON, DFCS_BUTTONPUSH},
        {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
        {DFC_BUTTON, DFCS_BUTTONCHECK},
        {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
        {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE},
        {DFC_BUTTON, DFCS_BUTTONRADIO},
        {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
        {DFC_CAPTION, DFCS_CAPTIONCLOSE},
        {DFC_CAPTION, DFCS_CAPTIONMIN},
        {DFC_CAPTION, DFCS_CAPTIONMAX},
        {DFC_CAPTION, DFCS_CAPTIONRESTORE | DFCS_INACTIVE},
        {DFC_SCROLL, DFCS_SCROLLUP},
        {DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED},
        {DFC_SCROLL, DFCS_SCROLLLEFT},
        {DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE},
        {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
        {DFC_MENU, DFCS_MENUCHECK},
        {DFC_MENU, DFCS_MENUARROW},
        {DFC_MENU, DFCS_MENUBULLET},
    };
    int x = 8;
    // Nineteen controls sit in 22 x 22 cells 26 pixels apart, so the last one starts at 8 + 18 *
    // 26 = 476.
    for (const Control& control : controls) {
        RECT rect{x, top + 48, x + 22, top + 70};
        // Check boxes and radio buttons (DFC_BUTTON without DFCS_BUTTONPUSH) get a 13 x 13 box
        // inset 4 pixels in the cell. Push buttons and the other control types fill the whole
        // cell.
        if (control.type == DFC_BUTTON && !(control.state & DFCS_BUTTONPUSH))
            rect = RECT{x + 4, top + 52, x + 17, top + 65};
        DrawFrameControl(dc, &rect, control.type, control.state);
        x += 26;
    }
    Label(dc, 8, top + 72, L"frame controls");

    RECT focus{256, top, 320, top + 32};
    Fill(dc, focus.left, focus.top, 64, 32, RGB(255, 255, 255));
    // Shrinking by 4 on each side leaves a 56 x 24 rectangle on the white fill. DrawFocusRect
    // draws by XOR, so drawing it twice would erase it.
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
    Label(dc, 256, top + 34, L"focus");

    // An icon with alpha, drawn normally, then in the mono and disabled states.
    HBITMAP color = CreateBitmap(16, 16, 1, 32, nullptr);
    // The icon's colour bitmap is a 32-bit bitmap made by CreateBitmap. Its pixels come from art
    // through the memory DC, and it is selected out again before CreateIconIndirect uses it.
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, color);
    Picture art(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int px = 0; px < 16; ++px) {
            int dx = px - 8, dy = y - 8;
            // Pixels are opaque inside radius 7 (squared distance below 49), at half alpha in the
            // ring out to radius 8, and transparent beyond. The left half is 0xE04020 and the
            // right half 0x2060E0.
            uint32_t a = dx * dx + dy * dy < 49 ? 255 : dx * dx + dy * dy < 64 ? 128 : 0;
            art.at(px, y) = a << 24 | (px < 8 ? 0x00E04020 : 0x002060E0);
        }
    BitBlt(memory, 0, 0, 16, 16, art.dc(), 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    // TRUE marks an icon rather than a cursor, so the hotspot zeros are unused. CreateIconIndirect
    // copies both bitmaps, which are then deleted.
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    // Width and height 0 without DI_DEFAULTSIZE draw the icon at its own 16 x 16 size; the next
    // call stretches it to 32 x 32.
    DrawIconEx(dc, 336, top + 8, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DrawIconEx(dc, 360, top, icon, 32, 32, 0, nullptr, DI_NORMAL);
    HBRUSH brush = CreateSolidBrush(RGB(0, 90, 0));
    // DSS_MONO draws the icon in the given dark green brush; DSS_DISABLED draws it embossed, with
    // no brush.
    DrawStateW(dc, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, 400, top + 8, 0, 0, DST_ICON | DSS_MONO);
    DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, 424, top + 8, 0, 0, DST_ICON | DSS_DISABLED);
    DeleteObject(brush);
    DestroyIcon(icon);
    Label(dc, 336, top + 34, L"icons");
}

// Formatted text in the test font.
void TestFontText(HDC dc)
{
    // The band starts at y 292. Six 96 x 40 cells, 104 pixels apart, run from x 8 to 624.
    const int top = 292;
    HFONT font = Font(-10, L"Tessel Box");
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    struct Sample {
        const wchar_t* text;
        UINT format;
    } samples[] = {
        {L"left", DT_LEFT | DT_SINGLELINE | DT_VCENTER},
        {L"centre", DT_CENTER | DT_SINGLELINE | DT_VCENTER},
        {L"right", DT_RIGHT | DT_SINGLELINE | DT_VCENTER},
        {L"&Prefix", DT_LEFT | DT_SINGLELINE},
        {L"an ellipsis at the end", DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS},
        {L"words that break over lines", DT_LEFT | DT_WORDBREAK},
    };
    int x = 8;
    for (const Sample& sample : samples) {
        RECT rect{x, top, x + 96, top + 40};
        Fill(dc, rect.left, rect.top, 96, 40, RGB(255, 255, 255));
        // Each cell is filled white first, so the transparent text shows on white. DT_VCENTER
        // takes effect only with DT_SINGLELINE. Because "&Prefix" is drawn without DT_NOPREFIX,
        // the ampersand is hidden and the P is underlined.
        DrawTextW(dc, sample.text, -1, &rect, sample.format);
        x += 104;
    }
    SetBkMode(dc, OPAQUE);
    // OPAQUE mode with a pale yellow background gives the justified line and the underlined,
    // struck-out line a visible text box.
    SetBkColor(dc, RGB(255, 240, 160));
    // Spreads 30 extra pixels over the break characters of the next TextOutW call. The setting
    // stays in the DC until it is reset, hence SetTextJustification(dc, 0, 0) right after. 24 is
    // the length of the string.
    SetTextJustification(dc, 30, 3);
    TextOutW(dc, 8, top + 48, L"a justified line of text", 24);
    SetTextJustification(dc, 0, 0);
    SelectObject(dc, previous);
    DeleteObject(font);
    // The font is bold, underlined and struck out (the two TRUE arguments) in the test font; 16 is
    // the length of "underline strike".
    HFONT lined = CreateFontW(-10, 0, 0, 0, FW_BOLD, 0, TRUE, TRUE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tessel Box");
    previous = SelectObject(dc, lined);
    TextOutW(dc, 280, top + 48, L"underline strike", 16);
    SelectObject(dc, previous);
    DeleteObject(lined);
}

// Text in the faces that resolve to DejaVu Sans.
void DejaVuText(HDC dc)
{
    // Paints the band from kDejaVuTop (396) to the bottom of the page white, 84 pixels, over the
    // button-face background.
    Fill(dc, 0, kDejaVuTop, kDrawingWidth, kDrawingHeight - kDejaVuTop, RGB(255, 255, 255));
    struct Sample {
        int height;
        const wchar_t* face;
        int weight;
        bool italic, underline;
        const wchar_t* text;
    } samples[] = {
        {-12, L"Segoe UI", FW_NORMAL, false, false,
         L"Segoe UI, 12 pixels: The quick brown fox jumps over the lazy dog."},
        {-12, L"Segoe UI", FW_BOLD, false, false, L"Bold: Firmware update 1.2.3 for every printer."},
        {-11, L"Tahoma", FW_NORMAL, true, true, L"Tahoma 11, italic and underlined."},
        {18, L"Arial", FW_NORMAL, false, false, L"Arial, an 18-pixel cell"},
    };
    int y = kDejaVuTop + 4;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(20, 20, 60));
    for (const Sample& s : samples) {
        // Each sample uses its own height, face, weight and styles. The positive 18 asks for a
        // cell height; the negative heights ask for character heights.
        HFONT font = Font(s.height, s.face, s.weight, s.italic, s.underline);
        HGDIOBJ previous = SelectObject(dc, font);
        TextOutW(dc, 8, y, s.text, static_cast<int>(std::wcslen(s.text)));
        TEXTMETRICW tm;
        // The metrics are read while the sample's font is still selected, and each line moves down
        // by that font's full height plus 2 pixels.
        GetTextMetricsW(dc, &tm);
        y += tm.tmHeight + 2;
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    // Text colour and background mode go back to black and opaque on the way out.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
}

}  // namespace

void DrawDrawingPage(HDC dc)
{
    // The page covers kDrawingWidth x kDrawingHeight from the origin and is filled with the
    // button-face colour. Passing a system colour index plus one as a brush is the FillRect
    // convention for system colours.
    RECT page{0, 0, kDrawingWidth, kDrawingHeight};
    FillRect(dc, &page, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Every Label call in the helpers uses this font. It stays selected in the page DC until
    // TestFontText finishes.
    HFONT labels = Font(-8, L"Tessel Box");
    HGDIOBJ previous = SelectObject(dc, labels);
    SetBkMode(dc, TRANSPARENT);
    RasterOperations(dc);
    Alpha(dc);
    Regions(dc);
    Pens(dc);
    Controls(dc);
    // Selects the label font and transparent mode again as the state TestFontText starts from;
    // TestFontText puts this font back when it is done.
    SelectObject(dc, labels);
    SetBkMode(dc, TRANSPARENT);
    TestFontText(dc);
    // The previous font goes back in before labels is deleted. DejaVuText runs afterwards and
    // selects its own fonts.
    SelectObject(dc, previous);
    DeleteObject(labels);
    DejaVuText(dc);
}

}  // namespace gallery
