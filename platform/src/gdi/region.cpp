// Regions and clipping.
#include <algorithm>
#include <cmath>

#include "paint.h"
#include "win/error.h"
#include "win/region.h"

using namespace tessel::platform::gdi;

namespace {

std::shared_ptr<Region> FindRegion(HRGN handle)
{
    return Find<Region>(handle, OBJ_REGION);
}

HRGN AddRegion(RegionSet set)
{
    auto region = std::make_shared<Region>();
    region->set = std::move(set);
    return static_cast<HRGN>(AddObject(region));
}

// The clip region after a change, and its kind within the surface.
int ClipKind(const DeviceContext& dc)
{
    return dc.Drawable().Kind();
}

// A clip region given in the DC's device pixels, as the DC keeps it: mirrored
// with the DC and placed in its surface.
RegionSet ClipFromCaller(const DeviceContext& dc, const RegionSet& set)
{
    // Mirroring happens before the offset because it is about MirrorWidth in the DC's own device
    // pixels; ClipToCaller undoes the steps in reverse order.
    RegionSet placed = dc.Mirrored() ? set.Mirrored(dc.MirrorWidth()) : set;
    placed.Offset(dc.origin.x, dc.origin.y);
    return placed;
}

// The DC's clip region as callers see it, in the DC's device pixels.
RegionSet ClipToCaller(const DeviceContext& dc, RegionSet set)
{
    set.Offset(-dc.origin.x, -dc.origin.y);
    return dc.Mirrored() ? set.Mirrored(dc.MirrorWidth()) : set;
}

// A logical region in surface pixels: moved by the viewport origin, mirrored
// with the DC and placed in its surface.
RegionSet ToDevice(const DeviceContext& dc, RegionSet set)
{
    set.Offset(dc.state.viewportOrg.x, dc.state.viewportOrg.y);
    // The viewport origin comes first, so a logical region ends in the same surface pixels as
    // ToDevice gives for points.
    return ClipFromCaller(dc, set);
}

// Combines the DC's clip region with a device region.
int CombineClip(DeviceContext& dc, const RegionSet* set, int mode)
{
    // RGN_COPY with no region removes the clip, so the whole surface becomes drawable again.
    if (mode == RGN_COPY) {
        if (set)
            dc.state.clip = *set;
        else
            dc.state.clip.reset();
        return ClipKind(dc);
    }
    if (!set) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    Surface surface = dc.View();
    // With no clip yet, the combination starts from the full surface, so RGN_DIFF cuts the
    // rectangle out of everything.
    RegionSet clip = dc.state.clip ? *dc.state.clip : RegionSet(RECT{0, 0, surface.width, surface.height});
    switch (mode) {
    case RGN_AND:
        clip.Intersect(*set);
        break;
    case RGN_OR:
        clip.Unite(*set);
        break;
    case RGN_XOR:
        clip.Xor(*set);
        break;
    case RGN_DIFF:
        clip.Subtract(*set);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    dc.state.clip = std::move(clip);
    // The returned kind is that of Drawable, which also accounts for the visible part of a window
    // DC.
    return ClipKind(dc);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Corners may come in either order; (10, 10, 0, 0) gives {0, 0, 10, 10}.
    return AddRegion(
        RegionSet(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)}));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The original's round rectangles leave out the last column and row.
    int w = right - left - 1, h = bottom - top - 1;
    if (w <= 0 || h <= 0)
        return AddRegion(RegionSet());
    // The corner ellipse's radii are capped at half the size. Example: left 0, right 10, top 0,
    // bottom 10 and width = height = 4 give w = h = 9 and rx = ry = 2.
    double rx = std::min(std::abs(width), w) / 2.0;
    double ry = std::min(std::abs(height), h) / 2.0;
    RegionSet set;
    for (int y = 0; y < h; ++y) {
        // The row's inset from the corner ellipse, measured at the pixel centre.
        double inset = 0;
        double centre = y + 0.5;
        // dy is how far the pixel centre lies past the straight middle part; for y = 0 in that
        // example, dy = 2 - 0.5 = 1.5.
        double dy = centre < ry ? ry - centre : (centre > h - ry ? centre - (h - ry) : 0);
        if (dy > 0 && ry > 0)
            inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (ry * ry)));
        int cut = static_cast<int>(std::lround(inset));
        // Rows whose insets meet or cross leave nothing and are skipped.
        if (2 * cut < w)
            set.Unite(RegionSet(RECT{left + cut, top + y, left + w - cut, top + y + 1}));
    }
    return AddRegion(std::move(set));
}

int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    std::shared_ptr<Region> out = FindRegion(destination);
    // Lookups are chained so the first bad handle stops the call with the error its Find set.
    std::shared_ptr<Region> a = out ? FindRegion(first) : nullptr;
    if (!a)
        return ERROR;
    if (mode == RGN_COPY) {
        out->set = a->set;
        return out->set.Kind();
    }
    std::shared_ptr<Region> b = FindRegion(second);
    if (!b)
        return ERROR;
    // The result is built in a copy and stored at the end, so the destination may also be one of
    // the sources.
    RegionSet result = a->set;
    switch (mode) {
    case RGN_AND:
        result.Intersect(b->set);
        break;
    case RGN_OR:
        result.Unite(b->set);
        break;
    case RGN_XOR:
        result.Xor(b->set);
        break;
    case RGN_DIFF:
        result.Subtract(b->set);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    out->set = std::move(result);
    return out->set.Kind();
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
    std::shared_ptr<Region> region = FindRegion(handle);
    if (!region)
        return ERROR;
    region->set.Offset(dx, dy);
    return region->set.Kind();
}

int GetRgnBox(HRGN handle, LPRECT box)
{
    std::shared_ptr<Region> region = FindRegion(handle);
    if (!region || !box) {
        // A valid region with a null box reports ERROR_INVALID_PARAMETER; a bad handle keeps
        // Find's error.
        if (region)
            SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    *box = region->set.Box();
    return region->set.Kind();
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    std::shared_ptr<Region> region = FindRegion(handle);
    // The point is tested in the region's own coordinates; no DC is involved.
    return region && region->set.Contains(x, y);
}

BOOL FillRgn(HDC handle, HRGN regionHandle, HBRUSH brushHandle)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    std::shared_ptr<Region> region = dc ? FindRegion(regionHandle) : nullptr;
    std::shared_ptr<Brush> brush = region ? Find<Brush>(brushHandle, OBJ_BRUSH) : nullptr;
    if (!brush)
        return FALSE;
    // The region is logical; it is moved to surface pixels and clipped to Drawable, as FillArea
    // requires. Index 0xF0 paints the pattern alone.
    RegionSet area = ToDevice(*dc, region->set);
    area.Intersect(dc->Drawable());
    FillArea(*dc, area, Pattern(*dc, brush.get()), 0xF0);
    return TRUE;
}

BOOL FrameRgn(HDC handle, HRGN regionHandle, HBRUSH brushHandle, int width, int height)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    std::shared_ptr<Region> region = dc ? FindRegion(regionHandle) : nullptr;
    std::shared_ptr<Brush> brush = region ? Find<Brush>(brushHandle, OBJ_BRUSH) : nullptr;
    if (!brush)
        return FALSE;
    // The frame is what the region loses when shrunk by width and height on every side.
    RegionSet inner = region->set;
    // A pixel stays inner only when the pixels width away on both sides and height away above and
    // below are also in the region. A 10 x 10 rectangle with width 2 and height 1 keeps x from 2
    // to 8 and y from 1 to 9.
    for (auto [dx, dy] : {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height}, std::pair{0, -height}}) {
        RegionSet moved = region->set;
        moved.Offset(dx, dy);
        inner.Intersect(moved);
    }
    RegionSet frame = region->set;
    frame.Subtract(inner);
    RegionSet area = ToDevice(*dc, frame);
    area.Intersect(dc->Drawable());
    FillArea(*dc, area, Pattern(*dc, brush.get()), 0xF0);
    return TRUE;
}

int SelectClipRgn(HDC handle, HRGN regionHandle)
{
    // A null region removes the DC's clip.
    return ExtSelectClipRgn(handle, regionHandle, RGN_COPY);
}

int ExtSelectClipRgn(HDC handle, HRGN regionHandle, int mode)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return ERROR;
    // With no region, only RGN_COPY succeeds (it clears the clip); other modes fail with
    // ERROR_INVALID_PARAMETER.
    if (!regionHandle)
        return CombineClip(*dc, nullptr, mode);
    std::shared_ptr<Region> region = FindRegion(regionHandle);
    if (!region)
        return ERROR;
    RegionSet set = ClipFromCaller(*dc, region->set);
    return CombineClip(*dc, &set, mode);
}

int GetClipRgn(HDC handle, HRGN regionHandle)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    std::shared_ptr<Region> region = dc ? FindRegion(regionHandle) : nullptr;
    if (!region)
        return -1;
    // Returns -1 for a bad handle and 0 with the region untouched when there is no clip. Otherwise
    // the region is overwritten with the clip in the DC's device pixels; the viewport origin is
    // not undone.
    if (!dc->state.clip)
        return 0;
    region->set = ClipToCaller(*dc, *dc->state.clip);
    return 1;
}

int GetClipBox(HDC handle, LPRECT box)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc || !box)
        return ERROR;
    // The box covers Drawable, so it includes the visible part of a window DC as well as the clip,
    // and is given back in logical units.
    RegionSet drawable = dc->Drawable();
    *box = drawable.Empty() ? RECT{0, 0, 0, 0} : dc->ToLogical(drawable.Box());
    return drawable.Kind();
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return ERROR;
    // ToDevice takes the logical rectangle all the way to surface pixels, the same space the
    // stored clip uses.
    RegionSet set(dc->ToDevice(RECT{left, top, right, bottom}));
    return CombineClip(*dc, &set, RGN_AND);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return ERROR;
    RegionSet set(dc->ToDevice(RECT{left, top, right, bottom}));
    return CombineClip(*dc, &set, RGN_DIFF);
}
