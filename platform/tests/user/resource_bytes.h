// Reading resources' bytes in the resource tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/resource.h"

namespace resource_bytes {

template <class T> inline T At(const BYTE* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

struct Bytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

inline Bytes Locked(HMODULE module, HRSRC resource)
{
    if (!resource)
        return {};
    return Bytes{static_cast<const BYTE*>(LockResource(LoadResource(module, resource))),
                 SizeofResource(module, resource)};
}

// The units of a text in a template from offset, and the offset after its terminator.
inline std::u16string TextAt(const BYTE* data, size_t* offset)
{
    std::u16string text;
    for (WORD c; (c = At<WORD>(data, *offset)) != 0; *offset += 2)
        text += static_cast<char16_t>(c);
    *offset += 2;
    return text;
}

// Skips a text or a 0xFFFF-number field.
inline void SkipField(const BYTE* data, size_t* offset)
{
    if (At<WORD>(data, *offset) == 0xFFFF)
        *offset += 4;
    else
        TextAt(data, offset);
}

// The colour of a pixel of a bitmap (0x00RRGGBB).
inline uint32_t PixelOf(HBITMAP bitmap, int x, int y)
{
    BITMAP bm{};
    GetObjectW(bitmap, sizeof(bm), &bm);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels[static_cast<size_t>(y) * bm.bmWidth + x] & 0xFFFFFF;
}

}  // namespace resource_bytes
