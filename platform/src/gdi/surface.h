// A view on the pixels of a bitmap in any of the formats GDI draws from and
// into. Every pixel is read as 0xAARRGGBB (BGRA in memory) and written from
// it, matched to the format: monochrome bitmaps keep black or white, sections
// with a colour table keep the nearest entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/bitmap.h"

namespace tessel::platform::gdi {

enum class PixelFormat {
    Mono,    // a monochrome bitmap, one byte (0 or 1) per pixel
    Index1,  // sections with a colour table
    Index4,
    Index8,
    Bgr24,
    Bgra32,
};

constexpr uint32_t kWhite = 0x00FFFFFF;

// BGRA with alpha 0 from a COLORREF, and back.
inline uint32_t PixelOf(COLORREF color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

inline COLORREF ColorOf(uint32_t pixel)
{
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

struct Surface {
    PixelFormat format = PixelFormat::Bgra32;
    int width = 0;
    int height = 0;
    uint8_t* top = nullptr;  // the first byte of the top row
    ptrdiff_t stride = 0;    // from one row to the row below (negative when stored bottom-up)
    const RGBQUAD* colors = nullptr;
    int colorCount = 0;

    bool Valid() const { return top && width > 0 && height > 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* Row(int y) const { return top + stride * y; }
    uint32_t* Row32(int y) const { return reinterpret_cast<uint32_t*>(Row(y)); }

    uint32_t Read(int x, int y) const;
    void Write(int x, int y, uint32_t pixel) const;
};

// Bytes of one row of a DIB: whole 32-bit words.
inline size_t DibRowBytes(int width, int bitsPerPixel)
{
    return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

}  // namespace tessel::platform::gdi
