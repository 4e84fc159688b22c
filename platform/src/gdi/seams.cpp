// gdi's own seams and test controls (tessel/gdi.h).
#include <atomic>

#include "objects.h"
#include "tessel/gdi.h"

namespace tessel::platform::gdi {

namespace {

// The depth reported until SetScreenBitsPerPixel changes it; it is atomic so tests can change it
// while other threads read.
std::atomic<int> screenBits{32};

}  // namespace

int ScreenBitsPerPixel()
{
    return screenBits;
}

}  // namespace tessel::platform::gdi

namespace tessel::platform {

HBRUSH CreateSharedBrush(COLORREF color)
{
    auto brush = std::make_shared<gdi::Brush>();
    // The top byte is masked off, so only the 24 colour bits are kept.
    brush->color = color & 0xFFFFFF;
    // Permanent, so DeleteObject leaves the brush alone.
    brush->permanent = true;
    return static_cast<HBRUSH>(gdi::AddObject(brush));
}

BOOL RecolorSharedBrush(HBRUSH handle, COLORREF color)
{
    std::shared_ptr<gdi::Brush> brush = gdi::Find<gdi::Brush>(handle, OBJ_BRUSH);
    // Only permanent brushes may be recoloured; painting threads read the atomic colour once per
    // Pattern, so they see either the old colour or the new one.
    if (!brush || !brush->permanent)
        return FALSE;
    brush->color = color & 0xFFFFFF;
    return TRUE;
}

HBITMAP DuplicateBitmap(HBITMAP handle)
{
    std::shared_ptr<gdi::Bitmap> bitmap = gdi::Find<gdi::Bitmap>(handle, OBJ_BITMAP);
    std::shared_ptr<gdi::Bitmap> copy = bitmap ? bitmap->Copy() : nullptr;
    // Null when the handle is unknown, the copy fails or the table is full.
    return copy ? static_cast<HBITMAP>(gdi::AddObject(copy)) : nullptr;
}

HDC CreateSurfaceDc(HBITMAP surface, POINT origin, int width, const RECT* visible, size_t visibleCount, DWORD layout)
{
    std::shared_ptr<gdi::GdiObject> bitmap = gdi::Find<gdi::Bitmap>(surface, OBJ_BITMAP);
    if (!bitmap)
        return nullptr;
    auto dc = std::make_shared<gdi::DeviceContext>(OBJ_DC);
    dc->state = gdi::InitialDcState();
    // Window DCs share their surface, so it is not marked as selected.
    dc->state.bitmap = gdi::DcState::Selected{surface, bitmap};
    // Only the right-to-left bit of layout is kept.
    dc->state.layout = layout & LAYOUT_RTL;
    dc->origin = origin;
    dc->width = width;
    gdi::RegionSet shown;
    for (size_t i = 0; i < visibleCount; ++i)
        shown.Unite(gdi::RegionSet(visible[i]));
    // The visible region is the union of the given rectangles; with none, it is empty and nothing
    // drawn through the DC shows.
    dc->visible = std::move(shown);
    return static_cast<HDC>(gdi::AddObject(dc));
}

bool ReadRegionRects(HRGN handle, std::vector<RECT>* rects)
{
    std::shared_ptr<gdi::Region> region = gdi::Find<gdi::Region>(handle, OBJ_REGION);
    if (!region || !rects)
        return false;
    *rects = region->set.Rects();
    return true;
}

void UseTestFontForAllFaces(bool on)
{
    gdi::SetAllFacesTestFont(on);
}

void SetScreenBitsPerPixel(int bits)
{
    gdi::screenBits = bits;
}

namespace {

// The layer's own long-lived objects that GdiObjectCount leaves out.
std::atomic<size_t> g_uncountedObjects{0};

}  // namespace

void CountAsLayerObject(bool made)
{
    // Calls must pair, one with true for each object made and one with false when it goes, or
    // GdiObjectCount wraps.
    if (made)
        ++g_uncountedObjects;
    else
        --g_uncountedObjects;
}

size_t GdiObjectCount()
{
    // Counts every handle in the table except the layer's own objects registered above.
    return gdi::Objects().Count() - g_uncountedObjects.load();
}

size_t RenderedGlyphCount()
{
    return gdi::RenderedGlyphs();
}

}  // namespace tessel::platform
