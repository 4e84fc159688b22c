/*
 * Wraps a pixman 32-bit region as a set of rectangles with GDI-style results. It is built from a
 * RECT, answers box, kind, point and rectangle-list queries, and changes in place through boolean
 * operations that write back into region_. Xor and Mirrored are composed from those operations and
 * the rectangle list. The const_casts are there because the pixman query calls take non-const
 * pointers.
 */
#include "region_set.h"

#include "win/region.h"

namespace tessel::platform::gdi {

RegionSet::RegionSet(const RECT& rect)
{
    // An empty or inverted rectangle gives an empty region, so the unsigned width and height below
    // are always positive.
    if (rect.right > rect.left && rect.bottom > rect.top)
        pixman_region32_init_rect(&region_, rect.left, rect.top, static_cast<unsigned>(rect.right - rect.left),
                                  static_cast<unsigned>(rect.bottom - rect.top));
    else
        pixman_region32_init(&region_);
}

RegionSet::RegionSet(const RegionSet& other)
{
    // region_ must be initialised before pixman_region32_copy can write into it.
    pixman_region32_init(&region_);
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
}

RegionSet& RegionSet::operator=(const RegionSet& other)
{
    if (this != &other)
        pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    return *this;
}

RECT RegionSet::Box() const
{
    // An empty region reports the rectangle 0,0,0,0 rather than whatever extents pixman keeps.
    if (Empty())
        return RECT{0, 0, 0, 0};
    const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
    return RECT{box->x1, box->y1, box->x2, box->y2};
}

int RegionSet::Kind() const
{
    int n = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region_));
    // Kind is decided by rectangle count: 0 is null, 1 is simple, and 2 or more is complex.
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RegionSet::Contains(int x, int y) const
{
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), x, y, nullptr);
}

std::vector<RECT> RegionSet::Rects() const
{
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &n);
    std::vector<RECT> rects;
    rects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return rects;
}

bool RegionSet::operator==(const RegionSet& other) const
{
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&region_),
                                 const_cast<pixman_region32_t*>(&other.region_));
}

void RegionSet::Intersect(const RegionSet& other)
{
    pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void RegionSet::Unite(const RegionSet& other)
{
    pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void RegionSet::Subtract(const RegionSet& other)
{
    pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void RegionSet::Xor(const RegionSet& other)
{
    // Xor is computed as (A ∪ B) minus (A ∩ B). The intersection is taken on a copy before this
    // region is changed.
    RegionSet both(*this);
    both.Intersect(other);
    Unite(other);
    Subtract(both);
}

void RegionSet::Offset(int dx, int dy)
{
    pixman_region32_translate(&region_, dx, dy);
}

RegionSet RegionSet::Mirrored(int width) const
{
    std::vector<pixman_box32_t> boxes;
    for (const RECT& r : Rects())
        boxes.push_back(pixman_box32_t{width - r.right, r.top, width - r.left, r.bottom});
    RegionSet mirrored;
    // mirrored's region is finalised first, so init_rects does not overwrite a live region.
    // init_rects then builds valid bands from the boxes in whatever order they arrive.
    pixman_region32_fini(&mirrored.region_);
    pixman_region32_init_rects(&mirrored.region_, boxes.data(), static_cast<int>(boxes.size()));
    return mirrored;
}

}  // namespace tessel::platform::gdi
