// A set of pixels over pixman's 32-bit regions, with value semantics.
#pragma once

#include <pixman.h>

#include <vector>

#include "win/rect.h"

namespace tessel::platform::gdi {

class RegionSet {
public:
    RegionSet() { pixman_region32_init(&region_); }
    explicit RegionSet(const RECT& rect);
    RegionSet(const RegionSet& other);
    RegionSet& operator=(const RegionSet& other);
    ~RegionSet() { pixman_region32_fini(&region_); }

    bool Empty() const { return !pixman_region32_not_empty(&region_); }
    RECT Box() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    bool Contains(int x, int y) const;
    std::vector<RECT> Rects() const;
    bool operator==(const RegionSet& other) const;

    void Intersect(const RegionSet& other);
    void Unite(const RegionSet& other);
    void Subtract(const RegionSet& other);
    void Xor(const RegionSet& other);
    void Offset(int dx, int dy);
    // The same pixels seen in a surface of the given width mirrored left to right.
    RegionSet Mirrored(int width) const;

    pixman_region32_t* Raw() { return &region_; }
    const pixman_region32_t* Raw() const { return &region_; }

private:
    pixman_region32_t region_;
};

}  // namespace tessel::platform::gdi
