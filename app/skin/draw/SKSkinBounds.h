// The bounds of what a skin, an image or a stored setting may declare. A
// number read from a skin file is brought into its range where it is
// parsed, an image is measured against the image bounds where it is
// decoded, and geometry that can still leave int is computed in 64 bits and
// saturated, so that no damaged or hostile file can overflow the drawing's
// arithmetic or exhaust the machine.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "win/rect.h"
#include "win/types.h"

namespace skinbounds {

// Any number of a skin's INI text: a coordinate, offset, size or count.
constexpr int kMaxCoordinate = 32767;
// Sizing, content and caption margins, and an image count: 0 up to the
// longest image side.
constexpr int kMaxImageSide = 8192;
// The system sizes a skin sets (scroll-bar width and height, caption and
// menu bar sizes, sizing border width).
constexpr int kMaxMetric = 256;
// A font's size in points, either sign.
constexpr int kMaxFontPoints = 1000;
// Pixels of one image (2048 × 2048, 16 MB at 32 bits).
constexpr int64_t kMaxImagePixels = int64_t(2048) * 2048;
// Pixels of every image one skin file gives (64 MB at 32 bits).
constexpr int64_t kMaxSkinPixels = int64_t(16) << 20;

constexpr int Clamp(int64_t value, int low, int high)
{
    return int(std::clamp<int64_t>(value, low, high));
}

// A value computed in 64 bits, saturated to int.
constexpr int Saturate(int64_t value)
{
    return Clamp(value, INT_MIN, INT_MAX);
}

// An image's extent within the image bounds.
constexpr bool ImageFits(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Margins each within 0 and the extent of the area they divide.
inline RECT ClampMargins(const RECT& margins, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    return RECT{Clamp(margins.left, 0, width), Clamp(margins.top, 0, height), Clamp(margins.right, 0, width),
                Clamp(margins.bottom, 0, height)};
}

// An image count of a strip of extent pixels: at least 1, and no more
// frames than pixels, so that every frame is at least one pixel.
constexpr int ClampImageCount(int count, int extent)
{
    return Clamp(count, 1, std::max(extent, 1));
}

// number × numerator / denominator as the system's MulDiv computes it
// (rounded to the nearest integer, halves away from zero), but exact for
// any 64-bit factors (the product in 128 bits) and saturated to int instead
// of failing; 0 for a denominator of 0.
constexpr int MulDiv64(int64_t number, int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        return 0;
    const __int128 product = static_cast<__int128>(number) * numerator;
    __int128 quotient = product / denominator;
    const __int128 remainder = product % denominator;
    const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    const __int128 whole = denominator < 0 ? -static_cast<__int128>(denominator) : denominator;
    if (twice >= whole)
        quotient += (product < 0) == (denominator < 0) ? 1 : -1;
    if (quotient > INT_MAX)
        return INT_MAX;
    if (quotient < INT_MIN)
        return INT_MIN;
    return int(quotient);
}

// number × numerator / denominator truncated toward zero, exact for any
// 64-bit factors and saturated to int; 0 for a denominator of 0.
constexpr int MulDivTruncated(int64_t number, int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        return 0;
    const __int128 quotient = static_cast<__int128>(number) * numerator / denominator;
    if (quotient > INT_MAX)
        return INT_MAX;
    if (quotient < INT_MIN)
        return INT_MIN;
    return int(quotient);
}

}  // namespace skinbounds
