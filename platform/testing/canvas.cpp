/*
 * Wraps a 32-bit top-down DIB section, selected into a memory DC, that tests draw into and read
 * back. The constructor fills it with a colour, and the destructor selects the previous bitmap
 * back before deleting the DC and the bitmap. The readers mask off the top byte and compare
 * colours as 0xRRGGBB, rows from the top.
 */
#include "testing/canvas.h"

#include <algorithm>

Canvas::Canvas(int width, int height, uint32_t fill) : width_(width), height_(height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section top-down, so row 0 is the top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    previous_ = SelectObject(dc_, bitmap_);
    Fill(fill);
}

Canvas::~Canvas()
{
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

std::vector<uint32_t> Canvas::Row(int y) const
{
    std::vector<uint32_t> row;
    for (int x = 0; x < width_; ++x)
        row.push_back(at(x, y) & 0xFFFFFF);
    return row;
}

std::vector<uint32_t> Canvas::Column(int x) const
{
    std::vector<uint32_t> column;
    for (int y = 0; y < height_; ++y)
        column.push_back(at(x, y) & 0xFFFFFF);
    return column;
}

std::vector<uint32_t> Canvas::Colors() const
{
    std::vector<uint32_t> colors;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            colors.push_back(at(x, y) & 0xFFFFFF);
    return colors;
}

void Canvas::Fill(uint32_t pixel)
{
    // Does nothing when the section could not be made.
    if (bits_)
        std::fill(bits_, bits_ + static_cast<size_t>(width_) * height_, pixel);
}

std::string Canvas::Picture(const std::vector<std::pair<uint32_t, char>>& key) const
{
    std::string picture;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Each pixel shows the mark of the last matching key entry, or '?' when none matches:
            // with a key of {0xFF0000, 'r'}, a red pixel shows as 'r'.
            char c = '?';
            for (auto& [color, mark] : key)
                if ((at(x, y) & 0xFFFFFF) == color)
                    c = mark;
            picture += c;
        }
        picture += '\n';
    }
    return picture;
}
