// The GDI objects behind the handles and the one table that names them.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "font_engine.h"
#include "region_set.h"
#include "surface.h"
#include "typed_table.h"
#include "win/bitmap.h"
#include "win/font.h"
#include "win/gdi.h"

namespace tessel::platform::gdi {

class GdiObject {
public:
    explicit GdiObject(DWORD type) : type_(type) {}
    virtual ~GdiObject() = default;
    DWORD Type() const { return type_; }
    // Stock objects and the system's shared brushes: DeleteObject leaves them.
    bool permanent = false;

private:
    DWORD type_;
};

class Bitmap : public GdiObject {
public:
    Bitmap() : GdiObject(OBJ_BITMAP) {}
    ~Bitmap() override;

    // Null with the last error set when the size is refused or memory runs out.
    static std::shared_ptr<Bitmap> Make(PixelFormat format, int width, int height);
    // A section laid out as the header says (bottom-up for a positive height).
    static std::shared_ptr<Bitmap> MakeSection(const BITMAPINFOHEADER& header, const RGBQUAD* colors, int colorCount);
    std::shared_ptr<Bitmap> Copy() const;

    Surface View() const;
    int BitsPerPixel() const;
    // The row length BITMAP reports: whole 16-bit words for bitmaps, 32-bit
    // words for sections.
    LONG WidthBytes() const;

    PixelFormat format = PixelFormat::Bgra32;
    int width = 0;
    int height = 0;
    uint8_t* bits = nullptr;  // owned
    size_t bytes = 0;
    ptrdiff_t stride = 0;
    bool topDown = true;
    bool section = false;
    BITMAPINFOHEADER header{};  // of a section
    std::vector<RGBQUAD> colors;
    const void* selectedInto = nullptr;  // the memory DC that holds it
};

class Brush : public GdiObject {
public:
    Brush() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    std::atomic<COLORREF> color{0};   // the system's brushes change colour in use
    std::shared_ptr<Bitmap> pattern;  // a copy, for BS_PATTERN
    HBITMAP patternHandle = nullptr;  // as given, for LOGBRUSH
};

class Pen : public GdiObject {
public:
    Pen() : GdiObject(OBJ_PEN) {}
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

class Font : public GdiObject {
public:
    Font() : GdiObject(OBJ_FONT) {}
    // The face, resolved on first use.
    FontFace& Face();
    LOGFONTW logFont{};

private:
    std::once_flag resolved_;
    std::shared_ptr<FontFace> face_;
};

class Region : public GdiObject {
public:
    Region() : GdiObject(OBJ_REGION) {}
    RegionSet set;
};

class Palette : public GdiObject {
public:
    Palette() : GdiObject(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

// What SaveDC keeps.
struct DcState {
    struct Selected {
        HGDIOBJ handle = nullptr;
        std::shared_ptr<GdiObject> object;
    };
    Selected bitmap, pen, brush, font, palette;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT viewportOrg{0, 0};
    POINT brushOrg{0, 0};
    POINT position{0, 0};
    DWORD layout = 0;
    UINT textAlign = 0;
    std::optional<RegionSet> clip;  // device pixels
    int justifyExtra = 0;           // pixels still to spread over
    int justifyCount = 0;           // blanks still to get them
};

class DeviceContext : public GdiObject {
public:
    explicit DeviceContext(DWORD type = OBJ_MEMDC) : GdiObject(type) {}
    ~DeviceContext() override;

    Bitmap* Target() const { return static_cast<Bitmap*>(state.bitmap.object.get()); }
    Surface View() const;
    // The width that LAYOUT_RTL mirrors about.
    int MirrorWidth() const;
    bool Mirrored() const { return state.layout & LAYOUT_RTL; }

    // Logical to surface pixels: the viewport origin, the mirror, then the
    // DC's place in the surface. The DC's own device pixels (clip regions
    // given by callers) leave out that last step.
    POINT ToDevice(int x, int y) const;
    RECT ToDevice(const RECT& logical) const;
    RECT ToLogical(const RECT& device) const;
    // Where drawing may land: the surface, within the clip region and the
    // visible part of a window DC.
    RegionSet Drawable() const;

    // A window DC (user's) draws into part of a window's surface: its device
    // pixel (0, 0) lies at origin, it mirrors about width, and only visible
    // shows. Memory DCs keep these empty.
    POINT origin{0, 0};
    int width = 0;
    std::optional<RegionSet> visible;

    Pen* CurrentPen() const { return static_cast<Pen*>(state.pen.object.get()); }
    Brush* CurrentBrush() const { return static_cast<Brush*>(state.brush.object.get()); }
    Font* CurrentFont() const { return static_cast<Font*>(state.font.object.get()); }

    DcState state;
    std::vector<DcState> saved;
};

using ObjectTable = TypedTable<GdiObject>;
ObjectTable& Objects();

// The object a handle names when it has that type (any for 0); null with
// ERROR_INVALID_HANDLE otherwise.
template <class T> std::shared_ptr<T> Find(const void* handle, DWORD type)
{
    return std::static_pointer_cast<T>(Objects().Find(handle, type));
}

std::shared_ptr<DeviceContext> FindDc(HDC dc);
// Guards which memory DC holds which bitmap.
std::mutex& SelectionLock();
// The state a new memory DC starts with: a 1 x 1 monochrome bitmap, the black
// pen, the white brush, the system font and the default palette.
DcState InitialDcState();
// A new handle for the object; null with ERROR_NOT_ENOUGH_MEMORY when the table is full.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);

// The screen's depth as GetDeviceCaps answers it.
int ScreenBitsPerPixel();

}  // namespace tessel::platform::gdi
