// Pens, brushes, lines and shapes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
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
//
// Work is bounded by what can be seen, not by the coordinates: positions are
// taken in 64 bits, a straight horizontal or vertical segment is cut to the
// drawable area before its pixels are visited, and a wide pen's line (the
// round spots of its width along the path) is filled as one area, row by
// row, over the visible rows only.
class LinePainter {
public:
    explicit LinePainter(const DeviceContext& dc)
        : dc_(dc), surface_(dc.View()), drawable_(dc.Drawable()), pen_(dc.CurrentPen())
    {
        if (pen_ && pen_->width <= 1)
            dashes_ = &Dashes(pen_->style & PS_STYLE_MASK);
        const RECT box = drawable_.Box();
        box_ = Box{box.left, box.top, box.right, box.bottom};
    }

    bool Visible() const { return pen_ && (pen_->style & PS_STYLE_MASK) != PS_NULL && surface_.Valid(); }

    // From a to b; b itself only when withEnd is set, or with a wide pen,
    // whose round ends reach past both points.
    void Segment(POINT a, POINT b, bool withEnd)
    {
        if (!Visible())
            return;
        if (pen_->width > 1)
            Wide(a, b);
        else
            Thin(a, b, withEnd);
    }

private:
    using Wide64 = long long;
    struct Box {
        Wide64 left, top, right, bottom;  // right and bottom outside
    };

    void Thin(POINT a, POINT b, bool withEnd)
    {
        const Wide64 dx = std::llabs(Wide64{b.x} - a.x), dy = -std::llabs(Wide64{b.y} - a.y);
        const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        const Wide64 count = std::max(dx, -dy) + (withEnd ? 1 : 0);  // pixels the path visits
        const int phase = phase_;
        phase_ = static_cast<int>((phase + count) % PatternLength());
        if (box_.left >= box_.right || box_.top >= box_.bottom)
            return;
        if (dy == 0 || dx == 0) {
            // Straight: only the steps inside the drawable box are visited.
            const Wide64 from = dy == 0 ? a.x : a.y, step = dy == 0 ? sx : sy;
            const Wide64 low = dy == 0 ? box_.left : box_.top, high = dy == 0 ? box_.right - 1 : box_.bottom - 1;
            const Wide64 across = dy == 0 ? a.y : a.x;
            if (across < (dy == 0 ? box_.top : box_.left) || across > (dy == 0 ? box_.bottom : box_.right) - 1)
                return;
            Wide64 first = step > 0 ? low - from : from - high, last = step > 0 ? high - from : from - low;
            first = std::max<Wide64>(first, 0);
            last = std::min(last, count - 1);
            for (Wide64 i = first; i <= last; ++i) {
                const Wide64 along = from + step * i;
                PlotThin(dy == 0 ? along : across, dy == 0 ? across : along, phase + i);
            }
            return;
        }
        // A slanted line: only the steps whose position along its longer
        // axis lies in the drawable box.
        Path path(a, b);
        Wide64 first = 0, last = count - 1;
        path.StepsWithin(path.xMajor ? box_.left : box_.top, path.xMajor ? box_.right - 1 : box_.bottom - 1, &first,
                         &last);
        if (first > last)
            return;
        path.JumpTo(first);
        for (Wide64 i = first; i <= last; ++i) {
            PlotThin(path.x, path.y, phase + i);
            path.Step();
        }
    }

    // The one-pixel path from a to b (every point, both ends: count steps
    // from 0), with a jump to any step: along the longer axis each step
    // moves by one, and after k steps the shorter axis has moved
    // (2 k minor + major) / (2 major) times.
    struct Path {
        Path(POINT from, POINT to)
            : a(from), dx(std::llabs(Wide64{to.x} - from.x)), dy(-std::llabs(Wide64{to.y} - from.y)),
              sx(from.x < to.x ? 1 : -1), sy(from.y < to.y ? 1 : -1), xMajor(dx >= -dy), x(from.x), y(from.y),
              error(dx + dy)
        {
        }
        // Narrows [first, last] to the steps whose longer-axis position is in [low, high].
        void StepsWithin(Wide64 low, Wide64 high, Wide64* first, Wide64* last) const
        {
            const Wide64 start = xMajor ? a.x : a.y;
            const int step = xMajor ? sx : sy;
            *first = std::max(*first, step > 0 ? low - start : start - high);
            *last = std::min(*last, step > 0 ? high - start : start - low);
        }
        void JumpTo(Wide64 k)
        {
            const __int128 major = xMajor ? dx : -dy, minor = xMajor ? -dy : dx;
            const Wide64 moved = major == 0 ? 0 : static_cast<Wide64>((2 * k * minor + major) / (2 * major));
            const Wide64 xSteps = xMajor ? k : moved, ySteps = xMajor ? moved : k;
            x = a.x + xSteps * sx;
            y = a.y + ySteps * sy;
            error = static_cast<Wide64>(static_cast<__int128>(dx) + dy + static_cast<__int128>(xSteps) * dy +
                                        static_cast<__int128>(ySteps) * dx);
        }
        void Step()
        {
            const Wide64 e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }

        POINT a;
        Wide64 dx, dy;
        int sx, sy;
        bool xMajor;
        Wide64 x, y, error;
    };

    int PatternLength() const
    {
        int total = 0;
        if (dashes_)
            for (int length : *dashes_)
                total += length;
        return std::max(total, 1);
    }

    void PlotThin(Wide64 x, Wide64 y, Wide64 phase)
    {
        if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom)
            return;
        uint32_t color = PixelOf(pen_->color);
        if (dashes_ && !dashes_->empty()) {
            Wide64 at = phase % PatternLength();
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
        Put(static_cast<int>(x), static_cast<int>(y), color);
    }

    // Half the width of the pen's round spot on the row dy away from its
    // centre (-1: the row is outside): the largest x with x*x + dy*dy <=
    // (width / 2)^2.
    Wide64 HalfSpan(Wide64 dy) const
    {
        const __int128 limit = static_cast<__int128>(pen_->width) * pen_->width;  // 4 * radius^2
        const __int128 rest = limit - 4 * static_cast<__int128>(dy) * dy;
        if (rest < 0)
            return -1;
        Wide64 x = static_cast<Wide64>(std::sqrt(static_cast<long double>(rest) / 4));
        while (x > 0 && 4 * static_cast<__int128>(x) * x > rest)
            --x;
        while (4 * static_cast<__int128>(x + 1) * (x + 1) <= rest)
            ++x;
        return x;
    }

    // Up to this width a slanted wide line is the spots along its one-pixel
    // path exactly; wider ones are filled by their outline.
    static constexpr int kExactWidth = 64;

    // For each visible row from top, the pixels whose distance to the
    // segment a-b is at most half the pen's width.
    void Capsule(POINT a, POINT b, Wide64 top, std::vector<std::pair<Wide64, Wide64>>& rows) const
    {
        using Real = long double;
        const Real ax = a.x, ay = a.y, ex = Real(b.x) - a.x, ey = Real(b.y) - a.y;
        const Real r = pen_->width / Real(2), r2 = r * r, length2 = ex * ex + ey * ey, length = std::sqrt(length2);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Real y = Real(top) + Real(i);
            Real low = std::numeric_limits<Real>::infinity(), high = -low;
            auto take = [&](Real from, Real to) {
                if (from <= to) {
                    low = std::min(low, from);
                    high = std::max(high, to);
                }
            };
            // The round ends.
            for (const auto& [cx, cy] : {std::pair<Real, Real>{ax, ay}, {Real(b.x), Real(b.y)}}) {
                const Real rest = r2 - (y - cy) * (y - cy);
                if (rest >= 0)
                    take(cx - std::sqrt(rest), cx + std::sqrt(rest));
            }
            // The band: |(x - ax) ey - (y - ay) ex| <= r length, and the
            // projection 0 <= (x - ax) ex + (y - ay) ey <= length^2 (ey != 0).
            const Real centre = ax + (y - ay) * ex / ey, half = std::fabs(r * length / ey);
            Real from = centre - half, to = centre + half;
            if (ex != 0) {
                Real p0 = ax - (y - ay) * ey / ex, p1 = ax + (length2 - (y - ay) * ey) / ex;
                if (p0 > p1)
                    std::swap(p0, p1);
                from = std::max(from, p0);
                to = std::min(to, p1);
            } else if ((y - ay) * ey < 0 || (y - ay) * ey > length2) {
                from = 1, to = 0;
            }
            take(from, to);
            if (low <= high) {
                auto& row = rows[i];
                row.first = std::min<Wide64>(row.first, static_cast<Wide64>(std::max<Real>(std::ceil(low), -4e18L)));
                row.second = std::max<Wide64>(row.second, static_cast<Wide64>(std::min<Real>(std::floor(high), 4e18L)));
            }
        }
    }

    // The union of the pen's round spots at every point of the path from a
    // to b (both ends), filled row by row on the visible rows.
    void Wide(POINT a, POINT b)
    {
        const Wide64 reach = pen_->width / 2;
        if (std::max<Wide64>(a.x, b.x) + reach < box_.left || std::min<Wide64>(a.x, b.x) - reach >= box_.right ||
            std::max<Wide64>(a.y, b.y) + reach < box_.top || std::min<Wide64>(a.y, b.y) - reach >= box_.bottom)
            return;
        const Wide64 top = std::max(box_.top, std::min<Wide64>(a.y, b.y) - reach);
        const Wide64 bottom = std::min(box_.bottom, std::max<Wide64>(a.y, b.y) + reach + 1);
        if (top >= bottom)
            return;
        // Each visible row's span, [low, high]; empty while low > high.
        std::vector<std::pair<Wide64, Wide64>> rows(
            static_cast<size_t>(bottom - top),
            {std::numeric_limits<Wide64>::max(), std::numeric_limits<Wide64>::min()});
        auto spot = [&](Wide64 x, Wide64 fromRow, Wide64 toRow, Wide64 centreLow, Wide64 centreHigh) {
            // Rows fromRow..toRow of the spots centred on rows centreLow..centreHigh at x.
            for (Wide64 y = std::max(fromRow, top); y <= std::min(toRow, bottom - 1); ++y) {
                const Wide64 d = y < centreLow ? centreLow - y : y > centreHigh ? y - centreHigh : 0;
                const Wide64 half = HalfSpan(d);
                if (half < 0)
                    continue;
                auto& row = rows[static_cast<size_t>(y - top)];
                row.first = std::min(row.first, x - half);
                row.second = std::max(row.second, x + half);
            }
        };
        if (a.y == b.y) {
            // Horizontal: the spots of both ends bound every row.
            const Wide64 y = a.y;
            spot(std::min<Wide64>(a.x, b.x), y - reach, y + reach, y, y);
            spot(std::max<Wide64>(a.x, b.x), y - reach, y + reach, y, y);
        } else if (a.x == b.x) {
            // Vertical: a row takes the spot of the nearest point on the line.
            spot(a.x, std::min<Wide64>(a.y, b.y) - reach, std::max<Wide64>(a.y, b.y) + reach,
                 std::min<Wide64>(a.y, b.y), std::max<Wide64>(a.y, b.y));
        } else if (pen_->width <= kExactWidth) {
            // Slanted: the spots of the path's points within reach of the
            // visible box along the longer axis.
            Path path(a, b);
            Wide64 first = 0, last = std::max(path.dx, -path.dy);
            if (path.xMajor)
                path.StepsWithin(box_.left - reach, box_.right - 1 + reach, &first, &last);
            else
                path.StepsWithin(top - reach, bottom - 1 + reach, &first, &last);
            if (first <= last) {
                path.JumpTo(first);
                for (Wide64 i = first; i <= last; ++i) {
                    if (path.x + reach >= box_.left && path.x - reach < box_.right && path.y + reach >= top &&
                        path.y - reach < bottom)
                        spot(path.x, path.y - reach, path.y + reach, path.y, path.y);
                    path.Step();
                }
            }
        } else {
            // Slanted and wider than kExactWidth: the pixels within half the
            // width of the segment (its outline with round ends), row by row.
            Capsule(a, b, top, rows);
        }
        const uint32_t color = PixelOf(pen_->color);
        for (Wide64 y = top; y < bottom; ++y) {
            const auto& row = rows[static_cast<size_t>(y - top)];
            const Wide64 low = std::max(row.first, box_.left), high = std::min(row.second, box_.right - 1);
            for (Wide64 x = low; x <= high; ++x)
                Put(static_cast<int>(x), static_cast<int>(y), color);
        }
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
    Box box_{};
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
