// Pens, brushes, lines and shapes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "paint.h"
#include "win/error.h"
#include "win/gdi.h"

using namespace tessel::platform::gdi;

namespace {

// The on and off lengths of the styled one-pixel pens.
const std::vector<int>& Dashes(UINT style)
{
    static const std::vector<int> none;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return none;
    }
}

// Draws connected line segments in device pixels with the DC's pen. The
// style's pattern runs on from one segment to the next.
class LinePainter {
public:
    explicit LinePainter(const DeviceContext& dc)
        : dc_(dc), surface_(dc.View()), drawable_(dc.Drawable()), pen_(dc.CurrentPen())
    {
        if (pen_ && pen_->width <= 1)
            dashes_ = &Dashes(pen_->style & PS_STYLE_MASK);
    }

    bool Visible() const { return pen_ && (pen_->style & PS_STYLE_MASK) != PS_NULL && surface_.Valid(); }

    // From a to b; b itself only when withEnd is set, or with a wide pen,
    // whose round ends reach past both points.
    void Segment(POINT a, POINT b, bool withEnd)
    {
        if (!Visible())
            return;
        withEnd = withEnd || pen_->width > 1;
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int error = dx + dy;
        POINT p = a;
        while (true) {
            bool end = p.x == b.x && p.y == b.y;
            if (end && !withEnd)
                break;
            Plot(p);
            if (end)
                break;
            int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                p.x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                p.y += sy;
            }
        }
    }

private:
    void Plot(POINT p)
    {
        uint32_t color = PixelOf(pen_->color);
        if (dashes_ && !dashes_->empty()) {
            int total = 0;
            for (int length : *dashes_)
                total += length;
            int at = phase_++ % total;
            size_t part = 0;
            while (at >= (*dashes_)[part]) {
                at -= (*dashes_)[part];
                ++part;
            }
            if (part % 2 == 1) {
                // A gap: the background colour in OPAQUE mode, else nothing.
                if (dc_.state.bkMode != OPAQUE)
                    return;
                color = PixelOf(dc_.state.bkColor);
            }
        }
        if (pen_->width <= 1) {
            Put(p.x, p.y, color);
            return;
        }
        // A wide pen: a round spot of its width around the point.
        double radius = pen_->width / 2.0;
        int reach = pen_->width / 2;
        for (int y = -reach; y <= reach; ++y)
            for (int x = -reach; x <= reach; ++x)
                if (x * x + y * y <= radius * radius)
                    Put(p.x + x, p.y + y, color);
    }

    void Put(int x, int y, uint32_t color)
    {
        if (drawable_.Contains(x, y))
            surface_.Write(x, y, color);
    }

    const DeviceContext& dc_;
    Surface surface_;
    RegionSet drawable_;
    Pen* pen_;
    const std::vector<int>* dashes_ = nullptr;
    int phase_ = 0;
};

// Fills the polygon (device corners) alternately, pixel centres inside.
void FillPolygon(const DeviceContext& dc, const std::vector<POINT>& corners)
{
    Pattern pattern(dc, dc.CurrentBrush());
    if (pattern.None() || corners.size() < 3)
        return;
    int top = corners[0].y, bottom = corners[0].y;
    for (const POINT& p : corners) {
        top = std::min<int>(top, p.y);
        bottom = std::max<int>(bottom, p.y);
    }
    RegionSet area;
    for (int y = top; y < bottom; ++y) {
        double centre = y + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < corners.size(); ++i) {
            POINT a = corners[i], b = corners[(i + 1) % corners.size()];
            if (a.y == b.y || centre < std::min(a.y, b.y) || centre >= std::max(a.y, b.y))
                continue;
            crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
            int to = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            if (from < to)
                area.Unite(RegionSet(RECT{from, y, to, y + 1}));
        }
    }
    area.Intersect(dc.Drawable());
    FillArea(dc, area, pattern, 0xF0);
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_shared<Pen>();
    pen->width = std::max(width, 1);
    // Wide pens draw solid.
    pen->style = pen->width > 1 && style != PS_NULL ? PS_SOLID : static_cast<UINT>(style);
    pen->color = color & 0xFFFFFF;
    return static_cast<HPEN>(AddObject(pen));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<Brush>();
    brush->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    std::shared_ptr<Bitmap> source = Find<Bitmap>(bitmap, OBJ_BITMAP);
    if (!source)
        return nullptr;
    auto brush = std::make_shared<Brush>();
    brush->style = BS_PATTERN;
    brush->pattern = source->Copy();
    brush->patternHandle = bitmap;
    if (!brush->pattern)
        return nullptr;
    return static_cast<HBRUSH>(AddObject(brush));
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    LinePainter painter(*dc);
    POINT from = dc->state.position;
    painter.Segment(dc->ToDevice(from.x, from.y), dc->ToDevice(x, y), false);
    dc->state.position = POINT{x, y};
    return TRUE;
}

namespace {

// The DC of a call that takes two points or more; null with the last error set.
std::shared_ptr<DeviceContext> DcForPoints(HDC handle, const POINT* points, int count)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (dc && (!points || count < 2)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return dc;
}

}  // namespace

BOOL Polyline(HDC handle, const POINT* points, int count)
{
    std::shared_ptr<DeviceContext> dc = DcForPoints(handle, points, count);
    if (!dc)
        return FALSE;
    LinePainter painter(*dc);
    for (int i = 0; i + 1 < count; ++i)
        painter.Segment(dc->ToDevice(points[i].x, points[i].y), dc->ToDevice(points[i + 1].x, points[i + 1].y), false);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, int count)
{
    std::shared_ptr<DeviceContext> dc = DcForPoints(handle, points, count);
    if (!dc)
        return FALSE;
    std::vector<POINT> corners;
    for (int i = 0; i < count; ++i) {
        POINT p{points[i].x + dc->state.viewportOrg.x, points[i].y + dc->state.viewportOrg.y};
        if (dc->Mirrored())
            p.x = dc->MirrorWidth() - p.x;
        corners.push_back(POINT{p.x + dc->origin.x, p.y + dc->origin.y});
    }
    FillPolygon(*dc, corners);
    LinePainter painter(*dc);
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        painter.Segment(dc->ToDevice(a.x, a.y), dc->ToDevice(b.x, b.y), false);
    }
    return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    LinePainter painter(*dc);
    Pattern pattern(*dc, dc->CurrentBrush());
    RECT inside =
        painter.Visible() ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
    if (!pattern.None() && inside.left < inside.right && inside.top < inside.bottom) {
        RegionSet area = dc->Drawable();
        area.Intersect(RegionSet(dc->ToDevice(inside)));
        FillArea(*dc, area, pattern, 0xF0);
    }
    if (painter.Visible() && right - left >= 1 && bottom - top >= 1) {
        POINT corners[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        for (int i = 0; i < 4; ++i)
            painter.Segment(dc->ToDevice(corners[i].x, corners[i].y), dc->ToDevice(corners[i + 1].x, corners[i + 1].y),
                            false);
        // A rectangle one pixel wide or high has no second side to end on.
        if (right - left == 1 || bottom - top == 1)
            painter.Segment(dc->ToDevice(right - 1, bottom - 1), dc->ToDevice(right - 1, bottom - 1), true);
    }
    return TRUE;
}
