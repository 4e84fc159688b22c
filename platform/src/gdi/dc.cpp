// Device contexts: their state, coordinates and clipping.
#include <algorithm>
#include <mutex>
#include <utility>

#include "objects.h"
#include "win/error.h"
#include "win/gdi.h"

namespace tessel::platform::gdi {

DeviceContext::~DeviceContext()
{
    std::lock_guard<std::mutex> guard(SelectionLock());
    // The bitmap's owner is cleared only if it still names this DC, so a selection made by another
    // DC survives.
    if (Bitmap* bitmap = Target(); bitmap && bitmap->selectedInto == this)
        bitmap->selectedInto = nullptr;
}

Surface DeviceContext::View() const
{
    Bitmap* bitmap = Target();
    return bitmap ? bitmap->View() : Surface{};
}

int DeviceContext::MirrorWidth() const
{
    // An explicit width wins; otherwise the selected bitmap's width is used, or 0 without one.
    if (width > 0)
        return width;
    Bitmap* bitmap = Target();
    return bitmap ? bitmap->width : 0;
}

POINT DeviceContext::ToDevice(int x, int y) const
{
    POINT p{x + state.viewportOrg.x, y + state.viewportOrg.y};
    if (Mirrored())
        p.x = MirrorWidth() - 1 - p.x;
    return POINT{p.x + origin.x, p.y + origin.y};
}

RECT DeviceContext::ToDevice(const RECT& logical) const
{
    RECT r{logical.left + state.viewportOrg.x, logical.top + state.viewportOrg.y, logical.right + state.viewportOrg.x,
           logical.bottom + state.viewportOrg.y};
    if (Mirrored()) {
        int w = MirrorWidth();
        // Right edges are exclusive, so there is no - 1 here. With w 100, [10, 20) becomes [80,
        // 90), which holds 80 to 89, the point mirrors of 19 down to 10.
        r = RECT{w - r.right, r.top, w - r.left, r.bottom};
    }
    return RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
}

RECT DeviceContext::ToLogical(const RECT& device) const
{
    // This undoes ToDevice step by step in reverse order: the origin first, then the mirror, then
    // the viewport origin.
    RECT r{device.left - origin.x, device.top - origin.y, device.right - origin.x, device.bottom - origin.y};
    if (Mirrored()) {
        int w = MirrorWidth();
        r = RECT{w - r.right, r.top, w - r.left, r.bottom};
    }
    return RECT{r.left - state.viewportOrg.x, r.top - state.viewportOrg.y, r.right - state.viewportOrg.x,
                r.bottom - state.viewportOrg.y};
}

RegionSet DeviceContext::Drawable() const
{
    Surface surface = View();
    // The drawable region is the surface bounds intersected with the clip and the visible region;
    // a DC without a bitmap yields an empty region.
    RegionSet drawable(RECT{0, 0, surface.width, surface.height});
    if (state.clip)
        drawable.Intersect(*state.clip);
    if (visible)
        drawable.Intersect(*visible);
    return drawable;
}

}  // namespace tessel::platform::gdi

using namespace tessel::platform::gdi;

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_shared<DeviceContext>();
    // The given DC is ignored, and every new DC starts from InitialDcState.
    dc->state = InitialDcState();
    return static_cast<HDC>(AddObject(dc));
}

BOOL DeleteDC(HDC handle)
{
    // The handle is checked as a DC first, so DeleteDC refuses handles of other object kinds.
    if (!FindDc(handle))
        return FALSE;
    std::shared_ptr<GdiObject> object = Objects().Remove(handle);
    return object != nullptr;
}

int SaveDC(HDC handle)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // This returns the new depth: 1 after the first save.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int savedDc)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // A negative value counts back from the newest save. With count 3, -1 gives level 3, -3 gives
    // 1, and -4 gives 0, which is rejected.
    int level = savedDc < 0 ? count + 1 + savedDc : savedDc;
    if (savedDc == 0 || level < 1 || level > count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState state = dc->saved[static_cast<size_t>(level - 1)];
    // The restored level and every level above it are dropped.
    dc->saved.resize(static_cast<size_t>(level - 1));
    {
        // Bitmap ownership changes under the same lock as the destructor, so the two cannot
        // interleave.
        std::lock_guard<std::mutex> guard(SelectionLock());
        auto* now = static_cast<Bitmap*>(dc->state.bitmap.object.get());
        auto* then = static_cast<Bitmap*>(state.bitmap.object.get());
        if (now != then) {
            // The saved bitmap comes back unless another DC has taken it meanwhile.
            if (then && !then->permanent && then->selectedInto && then->selectedInto != dc.get()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            if (now && now->selectedInto == dc.get())
                now->selectedInto = nullptr;
            // A permanent bitmap is never given an owner here.
            if (then && !then->permanent)
                then->selectedInto = dc.get();
        }
    }
    dc->state = std::move(state);
    return TRUE;
}

namespace {

// Runs change on the DC's state and returns its result, or failure when the
// handle names no DC.
template <class Result, class Change> Result WithDc(HDC handle, Result failure, Change change)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    return dc ? change(dc->state) : failure;
}

}  // namespace

int SetBkMode(HDC dc, int mode)
{
    // The mode is checked before the handle, so a bad mode fails even on a valid DC; a success
    // returns the previous mode.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(dc, 0, [&](DcState& s) { return std::exchange(s.bkMode, mode); });
}

int GetBkMode(HDC dc)
{
    return WithDc(dc, 0, [](DcState& s) { return s.bkMode; });
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    // Only the low 24 bits are stored, so any flag byte in the colour is dropped.
    return WithDc(dc, CLR_INVALID, [&](DcState& s) { return std::exchange(s.bkColor, color & 0xFFFFFF); });
}

COLORREF GetBkColor(HDC dc)
{
    return WithDc(dc, CLR_INVALID, [](DcState& s) { return s.bkColor; });
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    return WithDc(dc, CLR_INVALID, [&](DcState& s) { return std::exchange(s.textColor, color & 0xFFFFFF); });
}

COLORREF GetTextColor(HDC dc)
{
    return WithDc(dc, CLR_INVALID, [](DcState& s) { return s.textColor; });
}

int SetStretchBltMode(HDC dc, int mode)
{
    // Every mode from BLACKONWHITE through HALFTONE is accepted.
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(dc, 0, [&](DcState& s) { return std::exchange(s.stretchMode, mode); });
}

namespace {

// This writes the DcState member named by field, after copying the old value into previous when
// that pointer is given.
BOOL SetPoint(HDC dc, POINT DcState::*field, POINT value, LPPOINT previous)
{
    return WithDc(dc, FALSE, [&](DcState& s) {
        if (previous)
            *previous = s.*field;
        s.*field = value;
        return TRUE;
    });
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetPoint(dc, &DcState::viewportOrg, POINT{x, y}, previous);
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return WithDc(dc, FALSE, [&](DcState& s) {
        if (origin)
            *origin = s.viewportOrg;
        return TRUE;
    });
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetPoint(dc, &DcState::brushOrg, POINT{x, y}, previous);
}

DWORD SetLayout(HDC dc, DWORD layout)
{
    return WithDc(dc, GDI_ERROR, [&](DcState& s) {
        // Only the RTL and bitmap-orientation bits are kept; the previous layout is returned.
        return std::exchange(s.layout, layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
    });
}

DWORD GetLayout(HDC dc)
{
    return WithDc(dc, GDI_ERROR, [](DcState& s) { return s.layout; });
}

int GetDeviceCaps(HDC dc, int index)
{
    // A null DC answers with the fixed screen values, while a non-null handle that names no DC
    // gives 0.
    if (dc && !FindDc(dc))
        return 0;
    switch (index) {
    case HORZRES:
        return 1024;
    case VERTRES:
        return 768;
    case BITSPIXEL:
        return ScreenBitsPerPixel();
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    if (!logPalette || logPalette->palVersion != 0x300) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto palette = std::make_shared<Palette>();
    palette->entries.assign(logPalette->palPalEntry, logPalette->palPalEntry + logPalette->palNumEntries);
    return static_cast<HPALETTE>(AddObject(palette));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    // Only palette handles reach SelectObject; any other handle gives null.
    if (!Find<Palette>(palette, OBJ_PAL))
        return nullptr;
    return static_cast<HPALETTE>(SelectObject(dc, palette));
}

UINT RealizePalette(HDC dc)
{
    // A valid DC reports 0.
    if (!FindDc(dc))
        return GDI_ERROR;
    return 0;
}
