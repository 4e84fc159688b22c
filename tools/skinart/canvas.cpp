/*
 * Wraps a top-down 32-bit DIB section selected into a memory DC, so GDI fills, frames, polygons
 * and lines land in pixels that callers also read and write directly. The alpha byte is settled
 * afterwards by MakeOpaque, KeyToTransparent or the caller.
 */
#include "skinart.h"

#include <algorithm>

#include "win/region.h"

namespace skinart {

Canvas::Canvas(int width, int height) : width_(width), height_(height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so pixel (x, y) is bits_[y * width + x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    dc_ = CreateCompatibleDC(nullptr);
    // The DC's previous bitmap is kept so the destructor can reselect it before deleting ours.
    previous_ = SelectObject(dc_, bitmap_);
    // Every pixel starts as zero, transparent black.
    for (int i = 0; i < width * height; ++i)
        bits_[i] = 0;
}

Canvas::~Canvas()
{
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
}

void Canvas::FillRegion(HRGN region, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRgn(dc_, region, brush);
    DeleteObject(brush);
    // FillRegion deletes the region it is given, so each caller must pass a new one.
    DeleteObject(region);
}

void Canvas::Fill(const RECT& rect, COLORREF color)
{
    FillRegion(CreateRectRgnIndirect(&rect), color);
}

void Canvas::Ellipse(const RECT& box, COLORREF color)
{
    // A corner as large as the longer side makes the rounded rectangle an ellipse.
    RoundRect(box, std::max(box.right - box.left, box.bottom - box.top), color);
}

void Canvas::RoundRect(const RECT& box, int corner, COLORREF color)
{
    FillRegion(CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, corner, corner), color);
}

void Canvas::Polygon(const std::vector<POINT>& points, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    // The null pen gives the polygon a fill with no outline.
    HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
    ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(brush);
}

void Canvas::Frame(const RECT& box, int corner, COLORREF color)
{
    HRGN region = corner > 0 ? CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, corner, corner)
                             : CreateRectRgnIndirect(&box);
    HBRUSH brush = CreateSolidBrush(color);
    FrameRgn(dc_, region, brush, 1, 1);
    DeleteObject(brush);
    DeleteObject(region);
}

void Canvas::Line(POINT from, POINT to, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, to.x, to.y);
    SelectObject(dc_, old);
    DeleteObject(pen);
}

void Canvas::MakeOpaque()
{
    for (int i = 0; i < width_ * height_; ++i)
        bits_[i] |= 0xFF000000u;
}

void Canvas::KeyToTransparent(COLORREF key)
{
    // COLORREF keeps red in the low byte and the DIB keeps it in bits 16–23, so the bytes are
    // swapped: RGB(1, 2, 3), 0x030201, becomes 0x010203.
    const uint32_t rgb = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    for (int i = 0; i < width_ * height_; ++i)
        bits_[i] = (bits_[i] & 0xFFFFFF) == rgb ? 0 : (bits_[i] | 0xFF000000u);
}

}  // namespace skinart
