/*
 * Draws the frame pieces a skin replaces, using the current skin's colours and border sizes.
 * Colours and thicknesses come from the skin manager's metrics object and fall back to GetSysColor
 * and GetSystemMetrics while no manager exists. SKSkinDrawEdge and SKSkinDrawFrameControl are
 * built on the solid-fill primitives. They are reached through SkinApiDrawEdge and
 * SkinApiDrawFrameControl, which a static initializer registers as replacements of DrawEdge and
 * DrawFrameControl. Those two call the system's own functions while no skin is enabled. The DIB
 * helpers check a packed DIB's size and turn RT_BITMAP resources into palette-mapped bitmaps or
 * DIB sections.
 */
#include "app/skin/frame/SKSkinSystemDraw.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "win/font.h"
#include "win/paint.h"
#include "win/rect.h"
#include "win/region.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"

namespace {

// Null while no skin manager exists; every caller then falls back to the system's values.
CSKSkinManagerMetrics* SystemDrawMetrics()
{
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager ? manager->GetMetricsObject() : nullptr;
}

COLORREF SystemDrawColor(int index)
{
    const CSKSkinManagerMetrics* metrics = SystemDrawMetrics();
    return metrics ? metrics->GetColor(index) : GetSysColor(index);
}

void SystemDrawBorders(int* cx, int* cy)
{
    const CSKSkinManagerMetrics* metrics = SystemDrawMetrics();
    *cx = metrics ? metrics->m_cxBorder : GetSystemMetrics(SM_CXBORDER);
    *cy = metrics ? metrics->m_cyBorder : GetSystemMetrics(SM_CYBORDER);
}

// One pass of a diagonal edge across the working rectangle, which then
// loses one block on each axis.
void SystemDrawDiagonal(HDC dc, RECT& work, UINT flags, COLORREF color, int cxBorder, int cyBorder)
{
    const int width = work.right - work.left;
    const int height = work.bottom - work.top;
    if (width <= 0 || height <= 0)
        return;
    int blockWidth, blockHeight, stepX, stepY;
    // Blocks are stretched along the longer side. With cxBorder = cyBorder = 1 and an 8 x 4
    // rectangle: blocks are 2 x 1 and step 2 right and 1 vertically, so four blocks cross it.
    if (height >= width) {
        blockWidth = cxBorder;
        blockHeight = height / width * cyBorder;
        stepX = cxBorder;
        stepY = height / width;
    } else {
        blockWidth = width / height * cyBorder;
        blockHeight = cyBorder;
        stepX = width / height;
        stepY = cyBorder;
    }
    const UINT ends = flags & BF_RECT;
    // Only the exact BF_TOPLEFT and BF_BOTTOMRIGHT ends run top to bottom; every other diagonal
    // starts at the bottom edge and climbs.
    const bool downward = ends == BF_TOPLEFT || ends == BF_BOTTOMRIGHT;
    int x = work.left;
    int y = downward ? work.top : work.bottom - blockHeight;
    // Stops before a block would leave the rectangle, so no block is drawn outside it.
    while (x <= work.right - blockWidth && (downward ? y <= work.bottom - blockHeight : y >= work.top)) {
        SKFillSolidRect(dc, x, y, blockWidth, blockHeight, color);
        x += stepX;
        y += downward ? stepY : -stepY;
    }
    // Shrinking here lets the second pass draw its diagonal beside the first one.
    if (flags & BF_TOP)
        work.left += blockWidth;
    else
        work.right -= blockWidth;
    if (flags & BF_RIGHT)
        work.top += blockHeight;
    else
        work.bottom -= blockHeight;
}

}  // namespace

BOOL SKFillSolidRect(HDC dc, const RECT* rect, COLORREF color)
{
    // With ETO_OPAQUE and no text, ExtTextOutW fills the rectangle with the background colour, so
    // no brush is made; the old colour is put back afterwards.
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
    return TRUE;
}

BOOL SKFillSolidRect(HDC dc, int x, int y, int cx, int cy, COLORREF color)
{
    const RECT rect{x, y, x + cx, y + cy};
    return SKFillSolidRect(dc, &rect, color);
}

BOOL SKFillRect(HDC dc, int x, int y, int cx, int cy, HBRUSH brush)
{
    const RECT rect{x, y, x + cx, y + cy};
    return FillRect(dc, &rect, brush) != 0;
}

void SKDrawFrameBands(HDC dc, const RECT* rect, int width, COLORREF color)
{
    const int cx = rect->right - rect->left;
    const int cy = rect->bottom - rect->top;
    // With rect 0,0,10,10 and width 2: top 8 x 2 at (0,0), left 2 x 8 at (0,0), right 2 x 10 at x
    // 8, bottom 10 x 2 at y 8.
    SKFillSolidRect(dc, rect->left, rect->top, cx - width, width, color);
    SKFillSolidRect(dc, rect->left, rect->top, width, cy - width, color);
    SKFillSolidRect(dc, rect->right - width, rect->top, width, cy, color);
    SKFillSolidRect(dc, rect->left, rect->bottom - width, cx, width, color);
}

void SKDrawFrameBands(HDC dc, const RECT* rect, int width, HBRUSH brush)
{
    const int cx = rect->right - rect->left;
    const int cy = rect->bottom - rect->top;
    SKFillRect(dc, rect->left, rect->top, cx - width, width, brush);
    SKFillRect(dc, rect->left, rect->top, width, cy - width, brush);
    SKFillRect(dc, rect->right - width, rect->top, width, cy, brush);
    SKFillRect(dc, rect->left, rect->bottom - width, cx, width, brush);
}

BOOL SKSkinDrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    // Mono edges are drawn flat, in the mono colour of each pass.
    if (flags & BF_MONO)
        flags |= BF_FLAT;
    int cxBorder = 1, cyBorder = 1;
    SystemDrawBorders(&cxBorder, &cyBorder);
    RECT work = *rect;
    struct Pass {
        UINT raised, sunken;
        int flat, mono;
        // top-left, top-left under BF_SOFT, bottom-right: raised then sunken
        int raisedColors[3], sunkenColors[3];
    };
    // Pass 0 is the outer edge and pass 1 the inner one. Each pass uses one border thickness from
    // every side it draws, so the inner pass lands inside the outer one.
    static const Pass passes[2] = {
        {BDR_RAISEDOUTER,
         BDR_SUNKENOUTER,
         COLOR_BTNSHADOW,
         COLOR_WINDOWFRAME,
         {COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
         {COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT}},
        {BDR_RAISEDINNER,
         BDR_SUNKENINNER,
         COLOR_BTNFACE,
         COLOR_WINDOW,
         {COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW},
         {COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_3DLIGHT}},
    };
    for (const Pass& pass : passes) {
        const UINT bits = edge & (pass.raised | pass.sunken);
        if (!bits)
            continue;
        COLORREF topLeft, bottomRight;
        if (flags & BF_FLAT) {
            topLeft = bottomRight = SystemDrawColor((flags & BF_MONO) ? pass.mono : pass.flat);
        } else {
            // Returns before BF_ADJUST is applied, so rect is left unchanged even though the outer
            // pass may already be drawn.
            if (bits == (pass.raised | pass.sunken))
                return FALSE;
            const int* colors = bits == pass.raised ? pass.raisedColors : pass.sunkenColors;
            topLeft = SystemDrawColor((flags & BF_SOFT) ? colors[1] : colors[0]);
            bottomRight = SystemDrawColor(colors[2]);
        }
        if (flags & BF_DIAGONAL) {
            SystemDrawDiagonal(dc, work, flags, (flags & BF_BOTTOM) ? bottomRight : topLeft, cxBorder, cyBorder);
            continue;
        }
        // Right and bottom are drawn first, over the full working rectangle, so those sides own
        // the top-right and bottom-left corners. Left and top then fill what remains.
        if (flags & BF_RIGHT) {
            SKFillSolidRect(dc, work.right - cxBorder, work.top, cxBorder, work.bottom - work.top, bottomRight);
            work.right -= cxBorder;
        }
        if (flags & BF_BOTTOM) {
            SKFillSolidRect(dc, work.left, work.bottom - cyBorder, work.right - work.left, cyBorder, bottomRight);
            work.bottom -= cyBorder;
        }
        if (flags & BF_LEFT) {
            SKFillSolidRect(dc, work.left, work.top, cxBorder, work.bottom - work.top, topLeft);
            work.left += cxBorder;
        }
        if (flags & BF_TOP) {
            SKFillSolidRect(dc, work.left, work.top, work.right - work.left, cyBorder, topLeft);
            work.top += cyBorder;
        }
    }
    BOOL result = TRUE;
    // The face is filled only when the two passes leave a non-empty area; a diagonal edge with
    // BF_MIDDLE returns FALSE without filling anything.
    if (flags & BF_MIDDLE) {
        if (flags & BF_DIAGONAL)
            result = FALSE;
        else if (work.right > work.left && work.bottom > work.top)
            SKFillSolidRect(dc, &work, SystemDrawColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    if (flags & BF_ADJUST)
        *rect = work;
    return result;
}

BOOL SKSkinDrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state)
{
    if (!rect)
        return FALSE;
    CSKSkinManager* manager = SKPeekSkinManager();
    // The grip is painted with the face colour first. The skin's SCROLLBAR class is drawn over it
    // only if the skin defines that class, and the result is TRUE either way.
    if (type == DFC_SCROLL && state == DFCS_SCROLLSIZEGRIP) {
        SKFillSolidRect(dc, rect, SystemDrawColor(COLOR_BTNFACE));
        if (CSKSkinManagerClass* scrollBar = manager ? manager->LookupSkinClass(nullptr, L"SCROLLBAR") : nullptr)
            scrollBar->DrawThemeBackground(dc, 10, 1, rect);
        return TRUE;
    }
    if (type == DFC_BUTTON) {
        // Any state bit other than push, pushed and adjust-rect returns FALSE, and the caller then
        // falls back to the system's drawing.
        if (!(state & DFCS_BUTTONPUSH) || (state & ~UINT(DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT)))
            return FALSE;
        RECT inside = *rect;
        SKSkinDrawEdge(dc, &inside, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (inside.right > inside.left && inside.bottom > inside.top)
            SKFillSolidRect(dc, &inside, SystemDrawColor(COLOR_BTNFACE));
        if (state & DFCS_ADJUSTRECT)
            *rect = inside;
        return TRUE;
    }
    if (type == DFC_SCROLL) {
        // The low four bits hold the direction, from DFCS_SCROLLUP (0) to DFCS_SCROLLRIGHT (3).
        // Combo-box and size-grip values are above that and are refused.
        const UINT direction = state & 0xF;
        if (direction > DFCS_SCROLLRIGHT)
            return FALSE;
        // Each direction owns four states. DFCS_SCROLLLEFT (2) pushed gives 1 + 8 + 2 = 11;
        // inactive takes priority over pushed.
        int partState = 1 + 4 * int(direction);
        if (state & DFCS_INACTIVE)
            partState += 3;
        else if (state & DFCS_PUSHED)
            partState += 2;
        if (CSKSkinManagerClass* scrollBar = manager ? manager->LookupSkinClass(nullptr, L"SCROLLBAR") : nullptr)
            scrollBar->DrawThemeBackground(dc, 1, partState, rect);
        return TRUE;
    }
    return FALSE;
}

void SKGetIconSize(HICON icon, int* cx, int* cy)
{
    int width = 32, height = 32;
    ICONINFO info{};
    // GetIconInfo creates copies of the mask and colour bitmaps, which this function deletes once
    // it has read them.
    if (icon && GetIconInfo(icon, &info)) {
        BITMAP mask{};
        if (info.hbmMask && GetObjectW(info.hbmMask, sizeof(mask), &mask)) {
            width = mask.bmWidth;
            // A monochrome icon has no colour bitmap, and its mask stacks the AND and XOR images,
            // so a 32 x 64 mask gives a height of 32.
            height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
        }
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
    }
    if (cx)
        *cx = width;
    if (cy)
        *cy = height;
}

DWORD SKDibColorCount(const BITMAPINFOHEADER* header)
{
    if (!header)
        return 0;
    if (header->biClrUsed)
        return header->biClrUsed;
    // With biClrUsed 0, a 4-bit DIB has 16 entries and a 24-bit one has 0.
    return header->biBitCount <= 8 ? DWORD(1) << header->biBitCount : 0;
}

BOOL SKDibIsComplete(const BITMAPINFOHEADER* header, DWORD bytes)
{
    // 40 is the size of BITMAPINFOHEADER; larger headers are accepted if the bytes hold them.
    if (!header || bytes < 40 || header->biSize < 40 || header->biSize > bytes)
        return FALSE;
    const WORD bitCount = header->biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return FALSE;
    // A positive height means a bottom-up image; top-down and compressed images are refused.
    if (header->biCompression != BI_RGB || header->biWidth <= 0 || header->biHeight <= 0)
        return FALSE;
    const uint64_t colors = SKDibColorCount(header);
    if (colors > (bitCount <= 8 ? uint64_t(1) << bitCount : 256))
        return FALSE;
    // Rows are padded to four bytes: 24 bits across 3 pixels gives (72 + 31) / 32 * 4 = 12 bytes.
    // 64-bit arithmetic keeps huge widths and heights from wrapping past the byte count.
    const uint64_t row = (uint64_t(bitCount) * uint64_t(header->biWidth) + 31) / 32 * 4;
    const uint64_t needed = uint64_t(header->biSize) + colors * 4 + row * uint64_t(header->biHeight);
    return needed <= bytes;
}

HPALETTE SKCreateDIBPalette(const BITMAPINFOHEADER* header)
{
    const DWORD count = SKDibColorCount(header);
    // palNumEntries is a WORD, so larger counts cannot be stored.
    if (count == 0 || count > 0xFFFF)
        return nullptr;
    // LOGPALETTE already contains one PALETTEENTRY, hence count - 1.
    const size_t size = sizeof(LOGPALETTE) + (size_t(count) - 1) * sizeof(PALETTEENTRY);
    auto* storage = new (std::nothrow) BYTE[size];
    if (!storage)
        return nullptr;
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage);
    palette->palVersion = 0x300;
    palette->palNumEntries = WORD(count);
    const auto* table = reinterpret_cast<const BYTE*>(header) + 40;
    for (DWORD i = 0; i < count; ++i) {
        // Colour-table entries are RGBQUADs stored blue, green, red, reserved.
        palette->palPalEntry[i].peRed = table[i * 4 + 2];
        palette->palPalEntry[i].peGreen = table[i * 4 + 1];
        palette->palPalEntry[i].peBlue = table[i * 4];
        palette->palPalEntry[i].peFlags = 0;
    }
    // CreatePalette keeps its own copy of the entries, so the buffer is freed straight away.
    HPALETTE result = CreatePalette(palette);
    delete[] storage;
    return result;
}

HBITMAP SKCreateBitmapFromDIB(const BITMAPINFOHEADER* header, HPALETTE palette)
{
    if (!header)
        return nullptr;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    // The palette is selected into the screen DC so the device-dependent bitmap maps the DIB's
    // colours through it; the DC's previous palette is restored before release.
    HPALETTE oldPalette = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
    // In a packed DIB the pixels follow the header and its four-byte colour entries.
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + header->biSize + SKDibColorCount(header) * 4;
    HBITMAP bitmap =
        CreateDIBitmap(screen, header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    if (oldPalette)
        SelectPalette(screen, oldPalette, FALSE);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP SKCreateBitmapFromDIB(const BITMAPINFOHEADER* header, HPALETTE palette, DWORD bytes)
{
    return SKDibIsComplete(header, bytes) ? SKCreateBitmapFromDIB(header, palette) : nullptr;
}

HBITMAP SKLoadBitmapResource(HINSTANCE instance, LPCWSTR name, BOOL* alpha)
{
    if (alpha)
        *alpha = FALSE;
    auto* module = reinterpret_cast<HMODULE>(instance);
    // PNG resources skip the DIB path completely, and *alpha is set by the image reader.
    if (ResourceHoldsPng(module, name))
        return ReadImageResource(module, name, alpha);
    HRSRC found = FindResourceW(module, name, RT_BITMAP);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!header)
        return nullptr;
    const DWORD bytes = SizeofResource(module, found);
    HBITMAP bitmap = nullptr;
    if (SKDibIsComplete(header, bytes)) {
        if (alpha)
            *alpha = header->biBitCount == 32;
        if (header->biBitCount < 24) {
            HPALETTE palette = SKCreateDIBPalette(header);
            bitmap = SKCreateBitmapFromDIB(header, palette);
            // The bitmap no longer needs the palette once it has been created.
            if (palette)
                DeleteObject(palette);
        } else {
            // The header is rebuilt as a plain 40-byte header with no colour table, so the DIB
            // section takes the resource's pixels exactly, alpha included. The pixels are copied
            // from after the resource's own header and table.
            BITMAPINFOHEADER format{};
            std::memcpy(&format, header, 40);
            format.biSize = 40;
            const DWORD row = (DWORD(format.biBitCount) * DWORD(format.biWidth) + 31) / 32 * 4;
            format.biSizeImage = row * DWORD(format.biHeight);
            format.biClrUsed = 0;
            HDC memory = CreateCompatibleDC(nullptr);
            void* pixels = nullptr;
            bitmap = memory ? CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&format), DIB_RGB_COLORS,
                                               &pixels, nullptr, 0)
                            : nullptr;
            if (bitmap && pixels)
                std::memcpy(pixels,
                            reinterpret_cast<const BYTE*>(header) + header->biSize + SKDibColorCount(header) * 4,
                            format.biSizeImage);
            if (memory)
                DeleteDC(memory);
        }
    }
    FreeResource(loaded);
    return bitmap;
}

BOOL SKGetWindowClipBox(HWND window, HDC dc, RECT* clip)
{
    if (!clip)
        return FALSE;
    const int kind = GetClipBox(dc, clip);
    if (kind == NULLREGION || kind == ERROR)
        return FALSE;
    // A CS_PARENTDC window paints with its parent's clipping, so the box can reach past its own
    // client area. IntersectRect returns FALSE when nothing overlaps.
    if (window && (GetClassLongPtrW(window, GCL_STYLE) & CS_PARENTDC)) {
        RECT client{};
        GetClientRect(window, &client);
        return IntersectRect(clip, clip, &client);
    }
    return TRUE;
}

// The replacements of DrawEdge and DrawFrameControl in core's table: the
// skin's drawing while a skin is in force, else the system's.
namespace {

bool SystemDrawSkinEnabled()
{
    CSKSkinManager* manager = SKPeekSkinManager();
    return manager && manager->IsEnabled();
}

BOOL WINAPI SkinApiDrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (SystemDrawSkinEnabled())
        return SKSkinDrawEdge(dc, rect, edge, flags);
    // The system's own DrawEdge is fetched from core's table under this function's id.
    return SKSkinApiSystem<std::remove_reference_t<decltype(::DrawEdge)>>(kSKApiDrawEdge)(dc, rect, edge, flags);
}

BOOL WINAPI SkinApiDrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    // Anything the skin refuses, or any call made while no skin is enabled, goes to the system's
    // DrawFrameControl.
    if (SystemDrawSkinEnabled() && SKSkinDrawFrameControl(dc, rect, type, state))
        return TRUE;
    return SKSkinApiSystem<std::remove_reference_t<decltype(::DrawFrameControl)>>(kSKApiDrawFrameControl)(dc, rect,
                                                                                                          type, state);
}

// Runs during static initialization, so both replacements are in the table before any patching
// reads it.
const bool g_systemDrawRegistered = [] {
    SKSkinRegisterApiReplacement(kSKApiDrawEdge, reinterpret_cast<void*>(&SkinApiDrawEdge));
    SKSkinRegisterApiReplacement(kSKApiDrawFrameControl, reinterpret_cast<void*>(&SkinApiDrawFrameControl));
    return true;
}();

}  // namespace
