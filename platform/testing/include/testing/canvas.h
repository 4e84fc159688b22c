// A memory DC drawing into a 32-bit top-down section whose pixels a test
// reads and writes directly (0xAARRGGBB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/bitmap.h"

class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t& at(int x, int y) { return bits_[static_cast<size_t>(y) * width_ + x]; }
    uint32_t at(int x, int y) const { return bits_[static_cast<size_t>(y) * width_ + x]; }
    // The pixels' colours (alpha dropped) of one row, or of a column.
    std::vector<uint32_t> Row(int y) const;
    std::vector<uint32_t> Column(int x) const;
    // Every pixel's colour, alpha dropped.
    std::vector<uint32_t> Colors() const;
    void Fill(uint32_t pixel);
    // A picture of the pixels for messages: one character per colour, rows
    // on lines; key maps 0x00RRGGBB colours to characters, others are '?'.
    std::string Picture(const std::vector<std::pair<uint32_t, char>>& key) const;

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* bits_ = nullptr;
};

// 0x00RRGGBB of a COLORREF, as the canvas's pixels hold it without alpha.
inline uint32_t Rgb(COLORREF color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
