/*
 * Converts single pixels between the 0x00RRGGBB drawing form and each stored format of a Surface.
 * Read unpacks indexed pixels through the colour table and gives 0 for an index at or past
 * colorCount. Write packs a pixel back, choosing the nearest table entry for indexed formats and 0
 * or 1 for monochrome. x and y must lie inside the surface, because neither method checks them.
 */
#include "surface.h"

#include <climits>

namespace tessel::platform::gdi {

namespace {

uint32_t FromQuad(const RGBQUAD& quad)
{
    return quad.rgbBlue | (quad.rgbGreen << 8) | (quad.rgbRed << 16);
}

// Compares squared RGB distance to each of the first colorCount entries, and the first entry at
// the smallest distance wins; with colorCount 0 it returns index 0. For 0x00808080 against black
// and white, the distances are 49152 and 48387, so white wins.
uint8_t NearestIndex(const Surface& surface, uint32_t pixel)
{
    int best = 0;
    int bestDistance = INT_MAX;
    int b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    for (int i = 0; i < surface.colorCount; ++i) {
        const RGBQUAD& q = surface.colors[i];
        int db = q.rgbBlue - b, dg = q.rgbGreen - g, dr = q.rgbRed - r;
        int distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

uint32_t Surface::Read(int x, int y) const
{
    const uint8_t* row = Row(y);
    switch (format) {
    case PixelFormat::Mono:
        return row[x] ? kWhite : 0;
    case PixelFormat::Index1: {
        // Eight pixels per byte with the leftmost in the high bit: x 10 reads bit 5 of byte 1.
        int index = (row[x / 8] >> (7 - x % 8)) & 1;
        return index < colorCount ? FromQuad(colors[index]) : 0;
    }
    case PixelFormat::Index4: {
        // Two pixels per byte, with the even x in the high nibble.
        int index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
        return index < colorCount ? FromQuad(colors[index]) : 0;
    }
    case PixelFormat::Index8:
        return row[x] < colorCount ? FromQuad(colors[row[x]]) : 0;
    case PixelFormat::Bgr24:
        return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case PixelFormat::Bgra32:
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    return 0;
}

void Surface::Write(int x, int y, uint32_t pixel) const
{
    uint8_t* row = Row(y);
    switch (format) {
    case PixelFormat::Mono: {
        // Nearer to white than to black.
        int sum = (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF);
        // The channel sum runs from 0 to 765: 0x00808080 sums to 384 and stores 1, while
        // 0x007F7F7F sums to 381 and stores 0.
        row[x] = sum >= 384 ? 1 : 0;
        return;
    }
    case PixelFormat::Index1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        // Only whether the nearest index is non-zero is kept, so any entry other than the first
        // sets the bit.
        row[x / 8] = NearestIndex(*this, pixel) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        return;
    }
    case PixelFormat::Index4: {
        uint8_t index = NearestIndex(*this, pixel);
        uint8_t& byte = row[x / 2];
        // Odd x replaces the low nibble and keeps the high one.
        byte = x % 2 ? ((byte & 0xF0) | index) : ((byte & 0x0F) | (index << 4));
        return;
    }
    case PixelFormat::Index8:
        row[x] = NearestIndex(*this, pixel);
        return;
    case PixelFormat::Bgr24:
        row[3 * x] = pixel & 0xFF;
        row[3 * x + 1] = (pixel >> 8) & 0xFF;
        row[3 * x + 2] = (pixel >> 16) & 0xFF;
        return;
    case PixelFormat::Bgra32:
        reinterpret_cast<uint32_t*>(row)[x] = pixel;
        return;
    }
}

}  // namespace tessel::platform::gdi
