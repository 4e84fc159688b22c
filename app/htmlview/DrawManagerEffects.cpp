// CDrawManager's pictures with effects (grey, darker, lighter, one colour,
// masked, blended, resized, frames of a strip) and its soft shadows.
#include "app/htmlview/DrawManager.h"

#include <algorithm>
#include <vector>

#include "app/htmlview/DrawSections.h"
#include "win/region.h"
#include "win/userdraw.h"

namespace {

using htmlview_draw::Section32;
using htmlview_draw::SelectedBitmap;

// A pixel of a 32-bit section (blue in the low byte) from a COLORREF, alpha 0.
DWORD PixelOf(COLORREF color)
{
    // Moves red to bits 16 to 23 and blue to the low byte, so RGB(255, 0, 0), 0x0000FF as a
    // COLORREF, becomes the pixel 0x00FF0000; mask and fixed colours are compared in this order.
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

}  // namespace

// ---- Pictures with effects

HBITMAP CDrawManager::MakeEffectBitmap(HBITMAP bitmap, int width, int height, DWORD effects, BOOL masked,
                                       COLORREF maskColor, COLORREF color)
{
    if (!bitmap)
        return nullptr;
    Section32 section(width, height);
    if (!section.ok())
        return nullptr;
    {
        SelectedBitmap source(bitmap);
        if (!source.dc())
            return nullptr;
        // A monochrome source: 0 black, 1 white.
        SetTextColor(section.dc(), RGB(0, 0, 0));
        SetBkColor(section.dc(), RGB(255, 255, 255));
        // Only the source's top-left width x height is copied, unstretched; callers stretch
        // beforehand.
        BitBlt(section.dc(), 0, 0, width, height, source.dc(), 0, 0, SRCCOPY);
    }
    const DWORD mask = PixelOf(maskColor);
    const DWORD fixed = PixelOf(color);
    DWORD* pixels = section.pixels();
    for (size_t i = 0; i < section.count(); ++i) {
        DWORD p = pixels[i];
        // Kept aside because the colour effects return 0 in the top byte; it is put back below.
        const DWORD alpha = p & 0xFF000000u;
        // Only ever set here, never cleared, so callers reset it before drawing.
        if (alpha)
            hasAlpha = 1;
        // The whole pixel is compared, alpha included, so the mask colour with a non-zero alpha
        // byte is not masked.
        if (masked && p == mask) {
            p = 0;
        } else {
            // The effects run in this fixed order: grey then darken darkens the luma, and
            // kEffectColor overrides whatever came before it.
            if (effects & kEffectGrey)
                p = LumaOfPixel(p);
            if (effects & kEffectDarken)
                p = DarkenColor(p, 0.75);
            if (effects & kEffectLighten)
                p = LightenColor(p, 0.25);
            if (effects & kEffectColor)
                p = fixed;
            p = (p & 0xFFFFFF) | alpha;
        }
        // Inversion also reaches masked pixels: their 0 becomes white 0x00FFFFFF, which gives the
        // callers' mask images their white background.
        if (effects & kEffectInvert)
            p = InvertColor(p) | (p & 0xFF000000u);
        pixels[i] = p;
    }
    // The caller owns the returned bitmap and deletes it with DeleteObject.
    return section.Take();
}

void CDrawManager::DrawBitmapWithEffects(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, BOOL masked,
                                         COLORREF maskColor, DWORD style, BOOL shadowRoom, int dx, int dy, int blurX,
                                         int blurY, COLORREF color)
{
    // Cleared first because MakeEffectBitmap can only set it; the bitmaps below all read the same
    // scaled pixels, so they agree on it.
    hasAlpha = 0;
    if (!bitmap || width <= 0 || height <= 0)
        return;
    const SIZE size = GetBitmapSize(bitmap);
    HBITMAP scaled = CreateCompatibleBitmap(dc, width, height);
    if (!scaled)
        return;
    {
        SelectedBitmap from(bitmap), to(scaled);
        if (!from.dc() || !to.dc()) {
            DeleteObject(scaled);
            return;
        }
        if (size.cx == width && size.cy == height)
            BitBlt(to.dc(), 0, 0, width, height, from.dc(), 0, 0, SRCCOPY);
        else
            StretchBlt(to.dc(), 0, 0, width, height, from.dc(), 0, 0, size.cx, size.cy, SRCCOPY);
    }
    // Invert over white: picture pixels end as black 0 and masked pixels as white, the AND mask of
    // the drawing at the bottom.
    HBITMAP maskImage =
        MakeEffectBitmap(scaled, width, height, kEffectInvert | kEffectColor, masked, maskColor, RGB(255, 255, 255));
    // Masked pixels end as 0 here unless the style inverts, so OR-ing the picture onto the cleared
    // hole leaves the background elsewhere untouched.
    HBITMAP picture = MakeEffectBitmap(scaled, width, height, style, masked, maskColor, color);
    if (maskImage && picture) {
        if (shadowRoom) {
            if (style & (kEffectShadow | kEffectSoftShadow)) {
                // InvertColor and the inversion in MakeEffectBitmap cancel, so pixels under the
                // picture carry the colour in pixel order and masked pixels are white; without the
                // blur the factor is the colour's blue channel / 255, so RGB(128, 128, 128)
                // darkens to about half.
                HBITMAP shadowMask = MakeEffectBitmap(scaled, width, height, kEffectInvert | kEffectColor, masked,
                                                      maskColor, InvertColor(color));
                if (shadowMask) {
                    // Drawn before the picture, which then covers the shadow's part under it.
                    DrawShadow(dc, x + dx, y + dy, width, height, shadowMask, (style & kEffectSoftShadow) != 0, blurX,
                               blurY);
                    DeleteObject(shadowMask);
                }
            } else {
                x += dx;
                y += dy;
            }
        }
        SelectedBitmap pictureDc(picture);
        // With any non-zero alpha byte in the scaled copy the per-pixel blend replaces the mask
        // path.
        if (hasAlpha) {
            AlphaBlt(dc, x, y, width, height, pictureDc.dc(), 0, 0);
        } else {
            SelectedBitmap maskDc(maskImage);
            // AND with the mask blackens the picture's area and keeps the background; OR then
            // paints the picture into that hole.
            BitBlt(dc, x, y, width, height, maskDc.dc(), 0, 0, SRCAND);
            BitBlt(dc, x, y, width, height, pictureDc.dc(), 0, 0, SRCPAINT);
        }
    }
    if (picture)
        DeleteObject(picture);
    if (maskImage)
        DeleteObject(maskImage);
    DeleteObject(scaled);
}

void CDrawManager::DrawIconWithEffects(HDC dc, int x, int y, int width, int height, HICON icon, DWORD style,
                                       BOOL shadowRoom, int dx, int dy, int blurX, int blurY, COLORREF color)
{
    hasAlpha = 0;
    if (!icon || width <= 0 || height <= 0)
        return;
    const SIZE size = GetIconSize(icon);
    // GetIconSize (twice the hot spot) decides whether a plain copy will do; either way the copy
    // is destroyed at the end.
    HICON copy = size.cx == width && size.cy == height ? CopyIcon(icon) : ResizeIcon(icon, width, height);
    if (!copy)
        return;
    ICONINFO info{};
    // GetIconInfo hands out new bitmaps that the caller must delete, which the end of this
    // function does.
    if (!GetIconInfo(copy, &info)) {
        DestroyIcon(copy);
        return;
    }
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    // With kEffectColor the shape comes from the mask bitmap, its white (transparent) pixels
    // masked to 0 and the rest given the colour; otherwise the colour bitmap is used with black as
    // the masked colour.
    HBITMAP picture = (style & kEffectColor)
                          ? MakeEffectBitmap(info.hbmMask, width, height, style, TRUE, white, color)
                          : MakeEffectBitmap(info.hbmColor, width, height, style, TRUE, black, color);
    if (picture) {
        // Saved because building the shadow mask from the mask bitmap can set hasAlpha, which
        // would switch the picture to alpha blending.
        const int pictureAlpha = hasAlpha;
        if (shadowRoom) {
            if (style & (kEffectShadow | kEffectSoftShadow)) {
                HBITMAP shadowMask = MakeEffectBitmap(info.hbmMask, width, height, kEffectInvert | kEffectColor, TRUE,
                                                      white, InvertColor(color));
                if (shadowMask) {
                    DrawShadow(dc, x + dx, y + dy, width, height, shadowMask, (style & kEffectSoftShadow) != 0, blurX,
                               blurY);
                    DeleteObject(shadowMask);
                }
            } else {
                x += dx;
                y += dy;
            }
        }
        hasAlpha = pictureAlpha;
        SelectedBitmap pictureDc(picture);
        if (hasAlpha) {
            AlphaBlt(dc, x, y, width, height, pictureDc.dc(), 0, 0);
        } else {
            SelectedBitmap maskDc(info.hbmMask);
            // The icon's mask is monochrome, so the destination's text and background colours
            // decide how its bits become black and white in the AND; they are restored before the
            // OR.
            const COLORREF text = SetTextColor(dc, black);
            const COLORREF back = SetBkColor(dc, white);
            BitBlt(dc, x, y, width, height, maskDc.dc(), 0, 0, SRCAND);
            SetBkColor(dc, back);
            SetTextColor(dc, text);
            BitBlt(dc, x, y, width, height, pictureDc.dc(), 0, 0, SRCPAINT);
        }
        DeleteObject(picture);
    }
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DestroyIcon(copy);
}

void CDrawManager::DrawStripFrame(HDC dc, int x, int y, int width, int height, HBITMAP strip, int index, int frameWidth,
                                  int frameHeight, BOOL masked, COLORREF maskColor, DWORD style, BOOL shadowRoom,
                                  int dx, int dy, int blurX, int blurY, COLORREF color)
{
    if (!strip || frameWidth <= 0 || frameHeight <= 0 || index < 0)
        return;
    const SIZE size = GetBitmapSize(strip);
    // Whole frames only: a 100 x 32 strip of 32 x 32 frames has 3 columns and 1 row, index 2 is
    // read from (64, 0), index 3 is refused and the last 4 pixel columns are never used.
    const int columns = size.cx / frameWidth, rows = size.cy / frameHeight;
    if (columns <= 0 || rows <= 0 || index >= columns * rows)
        return;
    HBITMAP frame = CreateCompatibleBitmap(dc, frameWidth, frameHeight);
    if (!frame)
        return;
    {
        SelectedBitmap from(strip), to(frame);
        if (!from.dc() || !to.dc()) {
            DeleteObject(frame);
            return;
        }
        BitBlt(to.dc(), 0, 0, frameWidth, frameHeight, from.dc(), frameWidth * (index % columns),
               frameHeight * (index / columns), SRCCOPY);
    }
    // The frame goes in as its own bitmap, so frameWidth x frameHeight is stretched to width x
    // height there.
    DrawBitmapWithEffects(dc, x, y, width, height, frame, masked, maskColor, style, shadowRoom, dx, dy, blurX, blurY,
                          color);
    DeleteObject(frame);
}

HICON CDrawManager::ResizeIcon(HICON icon, int width, int height)
{
    ICONINFO info{};
    if (!icon || width <= 0 || height <= 0 || !GetIconInfo(icon, &info))
        return nullptr;
    const int sourceWidth = static_cast<int>(info.xHotspot * 2), sourceHeight = static_cast<int>(info.yHotspot * 2);
    // A new bitmap of width x height like the old one, with the old one stretched into it.
    auto resized = [&](HBITMAP old) -> HBITMAP {
        BITMAP format{};
        if (!old || !GetObjectW(old, sizeof(format), &format))
            return nullptr;
        // Same planes and bit depth as the old bitmap, so a monochrome mask stays monochrome.
        HBITMAP made = CreateBitmap(width, height, format.bmPlanes, format.bmBitsPixel, nullptr);
        if (!made)
            return nullptr;
        SelectedBitmap from(old), to(made);
        if (!from.dc() || !to.dc()) {
            DeleteObject(made);
            return nullptr;
        }
        StretchBlt(to.dc(), 0, 0, width, height, from.dc(), 0, 0, sourceWidth, sourceHeight, SRCCOPY);
        return made;
    };
    HBITMAP mask = resized(info.hbmMask);
    HBITMAP color = info.hbmColor ? resized(info.hbmColor) : nullptr;
    HICON made = nullptr;
    // An icon without a colour bitmap needs only the new mask; one with a colour bitmap fails
    // unless both were made.
    if (mask && (color || !info.hbmColor)) {
        // The hot spot is half the new size, so GetIconSize of the result rounds down to even: 33
        // x 33 comes back as 32 x 32.
        ICONINFO madeInfo{info.fIcon, static_cast<DWORD>(width / 2), static_cast<DWORD>(height / 2), mask, color};
        made = CreateIconIndirect(&madeInfo);
    }
    // CreateIconIndirect keeps its own copies of the bitmaps, so the new ones and those from
    // GetIconInfo are all deleted, icon made or not.
    for (HBITMAP bitmap : {mask, color, info.hbmMask, info.hbmColor})
        if (bitmap)
            DeleteObject(bitmap);
    return made;
}

// ---- Shadows

void CDrawManager::BoxBlurFactors(int width, int height, const DWORD* pixels, int kernelX, int kernelY, double* out)
{
    if (width <= 0 || height <= 0)
        return;
    kernelX = std::max(kernelX, 1);
    kernelY = std::max(kernelY, 1);
    // Output pixel x averages pixels x - left to x - left + kernelX - 1; an odd kernel centres on
    // x, an even one, say 4, reaches two pixels left and one right.
    const int left = kernelX / 2, top = kernelY / 2;
    // The grid is the image with kernelY - 1 border rows added; its columns come from grid() as
    // needed.
    const int gridHeight = height + kernelY - 1;
    // The grid's value at (gx, gy): a pixel's blue byte inside, 255 on the border.
    auto grid = [&](int gx, int gy) -> uint32_t {
        const int px = gx - left, py = gy - top;
        if (px < 0 || px >= width || py < 0 || py >= height)
            return 255;
        return pixels[static_cast<size_t>(py) * width + px] & 0xFF;
    };
    // Sums of kernelX along each grid row, for each output column.
    std::vector<uint32_t> rows(static_cast<size_t>(gridHeight) * width);
    for (int gy = 0; gy < gridHeight; ++gy) {
        uint32_t* row = &rows[static_cast<size_t>(gy) * width];
        if (gy < top || gy >= top + height) {
            std::fill(row, row + width, 255u * kernelX);
            continue;
        }
        uint32_t sum = 0;
        for (int gx = 0; gx < kernelX; ++gx)
            sum += grid(gx, gy);
        row[0] = sum;
        // Each step adds the entering column and drops the leaving one, so a row costs the same
        // whatever kernelX is.
        for (int x = 1; x < width; ++x) {
            sum += grid(x + kernelX - 1, gy);
            sum -= grid(x - 1, gy);
            row[x] = sum;
        }
    }
    // Then kernelY of those down each column.
    const double whole = static_cast<double>(kernelX) * kernelY * 255;
    // Dividing by kernelX x kernelY x 255 maps all 255 to 1 and all 0 to 0; three pixels of 0 with
    // a 3 x 1 kernel give 1/3, 0 and 1/3, each end taking one border 255.
    for (int x = 0; x < width; ++x) {
        uint64_t sum = 0;
        for (int gy = 0; gy < kernelY; ++gy)
            sum += rows[static_cast<size_t>(gy) * width + x];
        out[x] = sum / whole;
        for (int y = 1; y < height; ++y) {
            sum += rows[static_cast<size_t>(y + kernelY - 1) * width + x];
            sum -= rows[static_cast<size_t>(y - 1) * width + x];
            out[static_cast<size_t>(y) * width + x] = sum / whole;
        }
    }
}

bool CDrawManager::BuildShadowFactors(int width, int height, HBITMAP mask, BOOL gradient, int blurX, int blurY,
                                      double* factors)
{
    if (!mask || width <= 0 || height <= 0)
        return false;
    Section32 shape(width, height);
    if (!shape.ok())
        return false;
    SelectedBitmap source(mask);
    if (!source.dc())
        return false;
    if (gradient) {
        // A kernel of at least 1 pixel, odd so that it centres on the pixel.
        blurX = std::max(blurX, 1) | 1;
        blurY = std::max(blurY, 1) | 1;
        // White is a factor of 1, no darkening, so margins and anything the mask does not reach
        // stay as they are.
        PatBlt(shape.dc(), 0, 0, width, height, WHITENESS);
        // The mask shrinks by the blur, which spreads it back to the full size.
        if (width - blurX > 0 && height - blurY > 0) {
            const SIZE size = GetBitmapSize(mask);
            StretchBlt(shape.dc(), blurX / 2, blurY / 2, width - blurX, height - blurY, source.dc(), 0, 0, size.cx,
                       size.cy, SRCCOPY);
        }
        BoxBlurFactors(width, height, shape.pixels(), blurX, blurY, factors);
    } else {
        // Without a gradient the mask's top-left width x height is copied unstretched.
        BitBlt(shape.dc(), 0, 0, width, height, source.dc(), 0, 0, SRCCOPY);
        for (size_t i = 0; i < shape.count(); ++i)
            factors[i] = (shape.pixels()[i] & 0xFF) / 255.0;
    }
    return true;
}

void CDrawManager::ApplyShadowFactors(HDC dc, int x, int y, int width, int height, const double* factors)
{
    // Same size as the shape's section, so the factor at an index matches the pixel at that index
    // in the same bottom-up order.
    Section32 area(width, height);
    if (!area.ok())
        return;
    // Read back from the destination because darkening works on what is already drawn there.
    BitBlt(area.dc(), 0, 0, width, height, dc, x, y, SRCCOPY);
    for (size_t i = 0; i < area.count(); ++i)
        area.pixels()[i] = DarkenColor(area.pixels()[i], factors[i]);
    BitBlt(dc, x, y, width, height, area.dc(), 0, 0, SRCCOPY);
}

void CDrawManager::DrawShadow(HDC dc, int x, int y, int width, int height, HBITMAP mask, BOOL gradient, int blurX,
                              int blurY)
{
    if (width <= 0 || height <= 0)
        return;
    // One factor per pixel, as BuildShadowFactors and ApplyShadowFactors require.
    std::vector<double> factors(static_cast<size_t>(width) * height);
    if (BuildShadowFactors(width, height, mask, gradient, blurX, blurY, factors.data()))
        ApplyShadowFactors(dc, x, y, width, height, factors.data());
}
