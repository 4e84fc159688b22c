// The layer's PNG codec (gdi, over libpng), and snapshots of what GDI drew.
#pragma once

#include <cstddef>
#include <string>

#include "win/bitmap.h"

namespace tessel::platform {

// A PNG image as a 32-bit top-down DIB section with straight alpha (255 for
// an image without alpha); hasAlpha, when given, tells whether the image has
// an alpha channel or a transparent colour. Null with ERROR_INVALID_DATA for
// data that is not a whole PNG image, ERROR_NOT_ENOUGH_MEMORY for an image
// too large (over 65535 pixels a side or 256 MiB of pixels).
PLATFORM_API HBITMAP ReadPng(const void* data, size_t size, bool* hasAlpha = nullptr);
PLATFORM_API HBITMAP ReadPngFile(const std::wstring& path, bool* hasAlpha = nullptr);

enum class PngAlpha {
    Opaque,    // every pixel with alpha 255, as a screen shows GDI's output
    Straight,  // the alpha bytes as the bitmap holds them
};

// Writes a bitmap (any format) as an RGBA PNG; false with the last error set.
PLATFORM_API bool WritePng(HBITMAP bitmap, const std::wstring& path, PngAlpha alpha = PngAlpha::Opaque);
// The bitmap a memory DC draws into, as WritePng with PngAlpha::Opaque.
PLATFORM_API bool SnapshotPng(HDC dc, const std::wstring& path);

}  // namespace tessel::platform
