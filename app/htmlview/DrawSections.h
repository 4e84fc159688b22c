// What the drawing helper's files share: a 32-bit DIB section in a memory
// DC of its own, and a bitmap selected into one while the object lives.
#pragma once

#include <cstddef>

#include "win/bitmap.h"
#include "win/gdi.h"

namespace htmlview_draw {

// A 32-bit bottom-up DIB section selected into a memory DC of its own.
class Section32 {
public:
    Section32(int width, int height) : width_(width), height_(height)
    {
        if (width <= 0 || height <= 0)
            return;
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_)
            return;
        if (!bits) {
            DeleteObject(bitmap_);
            bitmap_ = nullptr;
            return;
        }
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) {
            DeleteObject(bitmap_);
            bitmap_ = nullptr;
            return;
        }
        previous_ = SelectObject(dc_, bitmap_);
        pixels_ = static_cast<DWORD*>(bits);
    }
    ~Section32()
    {
        if (dc_) {
            SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
        if (bitmap_)
            DeleteObject(bitmap_);
    }
    Section32(const Section32&) = delete;
    Section32& operator=(const Section32&) = delete;

    bool ok() const { return pixels_ != nullptr; }
    HDC dc() const { return dc_; }
    DWORD* pixels() const { return pixels_; }
    size_t count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    // The section leaves the DC and goes to the caller.
    HBITMAP Take()
    {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        dc_ = nullptr;
        HBITMAP bitmap = bitmap_;
        bitmap_ = nullptr;
        pixels_ = nullptr;
        return bitmap;
    }

private:
    int width_, height_;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    DWORD* pixels_ = nullptr;
};

// A bitmap selected into a memory DC of its own while the object lives.
class SelectedBitmap {
public:
    explicit SelectedBitmap(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr))
    {
        if (!dc_)
            return;
        previous_ = SelectObject(dc_, bitmap);
        if (!previous_) {
            DeleteDC(dc_);
            dc_ = nullptr;
        }
    }
    ~SelectedBitmap()
    {
        if (dc_) {
            SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace htmlview_draw
