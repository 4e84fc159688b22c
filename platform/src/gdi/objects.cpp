// The object table, stock objects, and the calls every object type shares.
#include <cstring>
#include <mutex>

#include "objects.h"
#include "win/error.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/region.h"

namespace tessel::platform::gdi {

namespace {

// The array covers every index from 0 through DEFAULT_GUI_FONT. Indexes not filled below stay
// null, and GetStockObject refuses them.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

// defaultBitmap is kept apart from handles, so GetStockObject never returns it.
struct Stock {
    HGDIOBJ handles[kStockCount] = {};
    HBITMAP defaultBitmap = nullptr;  // the 1 x 1 monochrome bitmap of new memory DCs
};

// Permanent objects survive DeleteObject, which still reports TRUE for them. SelectObject never
// marks them as selected into a DC.
HGDIOBJ AddPermanent(std::shared_ptr<GdiObject> object)
{
    object->permanent = true;
    return AddObject(std::move(object));
}

HGDIOBJ StockBrush(UINT style, COLORREF color)
{
    auto brush = std::make_shared<Brush>();
    brush->style = style;
    brush->color = color;
    return AddPermanent(brush);
}

HGDIOBJ StockPen(UINT style, COLORREF color)
{
    auto pen = std::make_shared<Pen>();
    pen->style = style;
    pen->color = color;
    return AddPermanent(pen);
}

HGDIOBJ StockFont(const wchar_t* face, LONG height, LONG weight)
{
    auto font = std::make_shared<Font>();
    font->logFont.lfHeight = height;
    font->logFont.lfWeight = weight;
    font->logFont.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied, so the face name's last element is never
    // written.
    std::wcsncpy(font->logFont.lfFaceName, face, LF_FACESIZE - 1);
    return AddPermanent(font);
}

const Stock& StockObjects()
{
    // The stock objects are built once, on first use. Later calls return the same handles, and
    // like the object table they are never freed.
    static const Stock* stock = [] {
        auto* s = new Stock;
        s->handles[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
        s->handles[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
        s->handles[NULL_BRUSH] = StockBrush(BS_NULL, 0);
        s->handles[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
        s->handles[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
        s->handles[NULL_PEN] = StockPen(PS_NULL, 0);
        s->handles[ANSI_VAR_FONT] = StockFont(L"MS Sans Serif", 13, FW_NORMAL);
        s->handles[SYSTEM_FONT] = StockFont(L"System", 16, FW_BOLD);
        // The negative height follows LOGFONT's convention of asking for a character height rather
        // than a cell height.
        s->handles[DEFAULT_GUI_FONT] = StockFont(L"MS Shell Dlg", -11, FW_NORMAL);
        auto palette = std::make_shared<Palette>();
        // The default palette has two entries, black then white.
        palette->entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        s->handles[DEFAULT_PALETTE] = AddPermanent(palette);
        std::shared_ptr<Bitmap> mono = Bitmap::Make(PixelFormat::Mono, 1, 1);
        s->defaultBitmap = static_cast<HBITMAP>(AddPermanent(mono));
        return s;
    }();
    return *stock;
}

}  // namespace

ObjectTable& Objects()
{
    static ObjectTable* table = new ObjectTable;  // objects may be deleted from static destructors
    return *table;
}

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object)
{
    DWORD type = object->Type();
    // Add returns null when the table cannot take the object. AddObject then reports
    // ERROR_NOT_ENOUGH_MEMORY and a null handle.
    void* handle = Objects().Add(std::move(object), type);
    if (!handle)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HGDIOBJ>(handle);
}

// This process-wide lock guards each bitmap's selectedInto. SelectObject and DeleteObject both
// take it, so a bitmap cannot be deleted while its selection changes.
std::mutex& SelectionLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Handles of any other object type fail the same way as unknown ones.
std::shared_ptr<DeviceContext> FindDc(HDC dc)
{
    std::shared_ptr<GdiObject> object = Objects().Find(dc);
    if (object && (object->Type() == OBJ_MEMDC || object->Type() == OBJ_DC))
        return std::static_pointer_cast<DeviceContext>(object);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// The state a new memory DC starts with.
DcState InitialDcState()
{
    const Stock& stock = StockObjects();
    DcState state;
    // Each slot stores the handle with the object looked up for it, the same pair SelectObject
    // stores.
    auto pick = [](HGDIOBJ handle) { return DcState::Selected{handle, Objects().Find(handle)}; };
    state.bitmap = pick(stock.defaultBitmap);
    state.pen = pick(stock.handles[BLACK_PEN]);
    state.brush = pick(stock.handles[WHITE_BRUSH]);
    state.font = pick(stock.handles[SYSTEM_FONT]);
    state.palette = pick(stock.handles[DEFAULT_PALETTE]);
    return state;
}

}  // namespace tessel::platform::gdi

using namespace tessel::platform::gdi;

HGDIOBJ GetStockObject(int object)
{
    // Negative, too large or unfilled indexes fail with ERROR_INVALID_PARAMETER.
    if (object < 0 || object >= kStockCount || !StockObjects().handles[object]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StockObjects().handles[object];
}

DWORD GetObjectType(HGDIOBJ object)
{
    // A type of 0 means the handle is not in the table.
    DWORD type = Objects().KindOf(object);
    if (!type)
        SetLastError(ERROR_INVALID_HANDLE);
    return type;
}

namespace {

// With no buffer, this returns the full size needed. Otherwise it copies the smaller of size and
// the struct: a LOGFONTW asked for with size 10 copies and returns 10 bytes. A size of zero or
// less copies nothing.
template <class T> int CopyOut(const T& value, int size, LPVOID buffer)
{
    if (!buffer)
        return sizeof(T);
    int n = std::min<int>(size, sizeof(T));
    if (n <= 0)
        return 0;
    std::memcpy(buffer, &value, static_cast<size_t>(n));
    return n;
}

}  // namespace

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
    std::shared_ptr<GdiObject> object = Objects().Find(handle);
    if (!object)
        return 0;
    switch (object->Type()) {
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<Bitmap*>(object.get());
        BITMAP bm{};
        bm.bmWidth = bitmap->width;
        bm.bmHeight = bitmap->height;
        bm.bmWidthBytes = bitmap->WidthBytes();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(bitmap->BitsPerPixel());
        // Only DIB sections expose their pixel pointer; other bitmaps report null bits.
        bm.bmBits = bitmap->section ? bitmap->bits : nullptr;
        // A DIB section answers with a full DIBSECTION when the buffer is large enough or only the
        // size is asked for. A smaller buffer gets the BITMAP part.
        if (bitmap->section && (!buffer || size >= static_cast<int>(sizeof(DIBSECTION)))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = bitmap->header;
            return CopyOut(ds, size, buffer);
        }
        return CopyOut(bm, size, buffer);
    }
    case OBJ_BRUSH: {
        auto* brush = static_cast<Brush*>(object.get());
        LOGBRUSH lb{brush->style, brush->color, reinterpret_cast<ULONG_PTR>(brush->patternHandle)};
        return CopyOut(lb, size, buffer);
    }
    case OBJ_PEN: {
        auto* pen = static_cast<Pen*>(object.get());
        // The pen width goes in the point's x; y is 0.
        LOGPEN lp{pen->style, POINT{pen->width, 0}, pen->color};
        return CopyOut(lp, size, buffer);
    }
    case OBJ_FONT:
        return CopyOut(static_cast<Font*>(object.get())->logFont, size, buffer);
    case OBJ_PAL: {
        // For a palette, only its entry count is reported, as a WORD.
        WORD count = static_cast<WORD>(static_cast<Palette*>(object.get())->entries.size());
        return CopyOut(count, size, buffer);
    }
    default:
        // Device contexts, regions and any other type give no object data here.
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ handle)
{
    std::shared_ptr<DeviceContext> dc = FindDc(dcHandle);
    // An unknown DC or an unknown object both return null. The object is not looked up at all when
    // the DC is missing.
    std::shared_ptr<GdiObject> object = dc ? Objects().Find(handle) : nullptr;
    if (!object)
        return nullptr;
    DcState& state = dc->state;
    // The handle the slot held before is returned, so callers can select it back later.
    auto swap = [&](DcState::Selected& slot) {
        HGDIOBJ previous = slot.handle;
        slot = DcState::Selected{handle, object};
        return previous;
    };
    switch (object->Type()) {
    case OBJ_PEN:
        return swap(state.pen);
    case OBJ_BRUSH:
        return swap(state.brush);
    case OBJ_FONT:
        return swap(state.font);
    case OBJ_PAL:
        return swap(state.palette);
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<Bitmap*>(object.get());
        std::lock_guard<std::mutex> guard(SelectionLock());
        // Bitmaps go only into memory DCs. A non-permanent bitmap already held by another DC is
        // refused, while reselecting it into the same DC is allowed.
        if (dc->Type() != OBJ_MEMDC ||
            (!bitmap->permanent && bitmap->selectedInto && bitmap->selectedInto != dc.get())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The DC's target bitmap, if marked as held by this DC, is released first. It becomes free
        // for another DC or for deletion.
        if (Bitmap* old = dc->Target(); old && old->selectedInto == dc.get())
            old->selectedInto = nullptr;
        if (!bitmap->permanent)
            bitmap->selectedInto = dc.get();
        return swap(state.bitmap);
    }
    case OBJ_REGION: {
        int kind = SelectClipRgn(dcHandle, static_cast<HRGN>(handle));
        // A region is not stored as a selection. It sets the clip, and the region kind comes back
        // cast to a handle, with ERROR turned into -1.
        return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(kind == ERROR ? -1 : kind));
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dcHandle, UINT type)
{
    std::shared_ptr<DeviceContext> dc = FindDc(dcHandle);
    if (!dc)
        return nullptr;
    // Only the five kinds DcState tracks can be asked for; any other type fails.
    switch (type) {
    case OBJ_PEN:
        return dc->state.pen.handle;
    case OBJ_BRUSH:
        return dc->state.brush.handle;
    case OBJ_FONT:
        return dc->state.font.handle;
    case OBJ_PAL:
        return dc->state.palette.handle;
    case OBJ_BITMAP:
        return dc->state.bitmap.handle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ handle)
{
    std::shared_ptr<GdiObject> object = Objects().Find(handle);
    if (!object)
        return FALSE;
    // Stock and other permanent objects report success but stay in the table.
    if (object->permanent)
        return TRUE;
    if (object->Type() == OBJ_MEMDC || object->Type() == OBJ_DC) {
        SetLastError(ERROR_INVALID_PARAMETER);  // DeleteDC deletes device contexts
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(SelectionLock());
    // A bitmap still held by a DC cannot be deleted. The check runs under the selection lock, so
    // it cannot race a SelectObject changing selectedInto.
    if (object->Type() == OBJ_BITMAP && static_cast<Bitmap*>(object.get())->selectedInto) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    Objects().Remove(handle);
    return TRUE;
}
