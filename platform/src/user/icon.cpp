// Icons and cursors: objects that own copies of their bitmaps.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "icon_internal.h"
#include "tessel/gdi.h"
#include "tessel/png.h"
#include "typed_table.h"
#include "win/error.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::user {

namespace {

// A kind no GDI object has, so a GDI handle never names an icon.
constexpr uint32_t kIconKind = 16;

class Icon {
public:
    // The icon owns both bitmaps, so they are deleted once the table and every caller have dropped
    // their reference.
    ~Icon()
    {
        if (mask)
            DeleteObject(mask);
        if (color)
            DeleteObject(color);
    }
    BOOL isIcon = TRUE;
    // The hot spot in pixels from the top left; icons always use their centre.
    DWORD hotX = 0;
    DWORD hotY = 0;
    HBITMAP mask = nullptr;   // owned; for a monochrome icon twice the icon's height
    HBITMAP color = nullptr;  // owned; null for a monochrome icon
    // The image size, which for a monochrome icon is half the mask's height.
    int width = 0;
    int height = 0;
    bool alpha = false;   // a 32-bit colour bitmap with any alpha
    bool shared = false;  // the system's cursors: DestroyCursor leaves them
};

gdi::TypedTable<Icon>& Icons()
{
    static auto* table = new gdi::TypedTable<Icon>;  // icons may be destroyed from static destructors
    return *table;
}

std::shared_ptr<Icon> FindIcon(HICON handle)
{
    // A handle of any other kind finds nothing.
    return Icons().Find(handle, kIconKind);
}

// The format of a 32-bit DIB, top row first (a negative height), or bottom row first.
BITMAPINFO Dib32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

// True when a 32-bit bitmap has a pixel with non-zero alpha.
bool HasAlpha(HBITMAP bitmap)
{
    BITMAP bm;
    // Bitmaps that are not 32 bits deep count as having no alpha.
    if (!GetObjectW(bitmap, sizeof(bm), &bm) || bm.bmBitsPixel != 32)
        return false;
    // Read top row first into a packed buffer, where alpha is the top byte of each pixel.
    BITMAPINFO info = Dib32(bm.bmWidth, -bm.bmHeight);
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    if (!GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &info, DIB_RGB_COLORS))
        return false;
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
}

HICON AddIcon(std::shared_ptr<Icon> icon)
{
    void* handle = Icons().Add(std::move(icon), kIconKind);
    // A failed add returns null with ERROR_NOT_ENOUGH_MEMORY set.
    if (!handle)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HICON>(handle);
}

// An icon owning copies of the bitmaps.
HICON MakeIcon(BOOL isIcon, DWORD hotX, DWORD hotY, HBITMAP mask, HBITMAP color)
{
    BITMAP maskInfo;
    BITMAP colorInfo;
    if (!mask || !GetObjectW(mask, sizeof(maskInfo), &maskInfo) ||
        (color && !GetObjectW(color, sizeof(colorInfo), &colorInfo))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->isIcon = isIcon;
    // Size comes from the colour bitmap when there is one, else from the mask's upper half; a 32 x
    // 64 mask gives a 32 x 32 icon whose hot spot, as an icon, is (16, 16) whatever hotX and hotY
    // say.
    icon->width = color ? colorInfo.bmWidth : maskInfo.bmWidth;
    icon->height = color ? colorInfo.bmHeight : maskInfo.bmHeight / 2;
    icon->hotX = isIcon ? static_cast<DWORD>(icon->width / 2) : hotX;
    icon->hotY = isIcon ? static_cast<DWORD>(icon->height / 2) : hotY;
    // Copies are taken, so the caller still owns the bitmaps it passed and must free them.
    icon->mask = DuplicateBitmap(mask);
    icon->color = color ? DuplicateBitmap(color) : nullptr;
    if (!icon->mask || (color && !icon->color))
        return nullptr;
    // Whether to alpha-blend is decided once here, from the copy.
    icon->alpha = color && HasAlpha(icon->color);
    return AddIcon(std::move(icon));
}

// Copies part of a bitmap, stretched, into the DC through the operation; a
// monochrome source draws 0 black and 1 white.
void Stamp(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int sourceY, int sourceWidth, int sourceHeight,
           DWORD rop)
{
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // For a monochrome source, 0 bits take the text colour and 1 bits the background colour; both
    // are saved and restored.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    // COLORONCOLOR drops rows and columns when shrinking rather than combining them.
    int mode = SetStretchBltMode(dc, COLORONCOLOR);
    // sourceY picks which half of a doubled monochrome mask is read.
    StretchBlt(dc, x, y, width, height, memory, 0, sourceY, sourceWidth, sourceHeight, rop);
    SetStretchBltMode(dc, mode);
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// The colour bitmap with its colours multiplied by alpha, as AlphaBlend takes them.
HBITMAP Premultiplied(HBITMAP color, int width, int height)
{
    BITMAPINFO info = Dib32(width, -height);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !GetDIBits(nullptr, color, 0, static_cast<UINT>(height), bits, &info, DIB_RGB_COLORS)) {
        if (section)
            DeleteObject(section);
        return nullptr;
    }
    auto* pixels = static_cast<uint32_t*>(bits);
    // Each channel is scaled by alpha / 255 in integer arithmetic; red 255 at alpha 128 becomes
    // 128, and alpha 0 turns the pixel black.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint32_t p = pixels[i], a = p >> 24;
        uint32_t b = (p & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, r = ((p >> 16) & 0xFF) * a / 255;
        pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return section;
}

// Reads a little-endian value at offset of data known to hold it.
template <class T> T Read(const BYTE* data, size_t offset)
{
    T value;
    // memcpy reads the value at any alignment.
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

}  // namespace

bool IconSize(HICON handle, SIZE* size)
{
    std::shared_ptr<Icon> icon = FindIcon(handle);
    if (!icon)
        return false;
    *size = SIZE{icon->width, icon->height};
    return true;
}

BOOL DrawIconMask(HDC dc, HICON handle, int width, int height)
{
    std::shared_ptr<Icon> icon = FindIcon(handle);
    if (!icon)
        return FALSE;
    if (icon->alpha) {
        // Alpha icons show wherever their alpha is not 0.
        HBITMAP mono = CreateBitmap(icon->width, icon->height, 1, 1, nullptr);
        // A one-bit bitmap is built pixel by pixel: 0 where alpha is non-zero, so the icon shows
        // there, and 1 elsewhere.
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, mono);
        BITMAPINFO info = Dib32(icon->width, -icon->height);
        std::vector<uint32_t> pixels(static_cast<size_t>(icon->width) * icon->height);
        GetDIBits(nullptr, icon->color, 0, static_cast<UINT>(icon->height), pixels.data(), &info, DIB_RGB_COLORS);
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x)
                SetPixel(memory, x, y, pixels[static_cast<size_t>(y * icon->width + x)] >> 24 ? 0 : 0xFFFFFF);
        SelectObject(memory, previous);
        DeleteDC(memory);
        // Stretched to the size asked for and drawn at the DC's origin.
        Stamp(dc, 0, 0, width, height, mono, 0, icon->width, icon->height, SRCCOPY);
        DeleteObject(mono);
        return TRUE;
    }
    // Only the mask's upper half, the AND mask, is drawn, since sourceY 0 and icon->height select
    // it.
    Stamp(dc, 0, 0, width, height, icon->mask, 0, icon->width, icon->height, SRCCOPY);
    return TRUE;
}

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

HICON CreateIconIndirect(PICONINFO info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return MakeIcon(info->fIcon, info->xHotspot, info->yHotspot, info->hbmMask, info->hbmColor);
}

BOOL GetIconInfo(HICON handle, PICONINFO info)
{
    std::shared_ptr<Icon> icon = FindIcon(handle);
    if (!icon)
        return FALSE;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->fIcon = icon->isIcon;
    info->xHotspot = icon->hotX;
    info->yHotspot = icon->hotY;
    // The caller receives copies it owns; success rests on the mask copy alone.
    info->hbmMask = DuplicateBitmap(icon->mask);
    info->hbmColor = icon->color ? DuplicateBitmap(icon->color) : nullptr;
    return info->hbmMask != nullptr;
}

HICON CopyIcon(HICON handle)
{
    std::shared_ptr<Icon> icon = FindIcon(handle);
    if (!icon)
        return nullptr;
    // The copy owns new bitmaps, independent of the source, and is not marked shared even when the
    // source is.
    return MakeIcon(icon->isIcon, icon->hotX, icon->hotY, icon->mask, icon->color);
}

BOOL DestroyIcon(HICON handle)
{
    std::shared_ptr<Icon> icon = FindIcon(handle);
    if (!icon)
        return FALSE;
    // A shared system cursor reports success but stays in the table.
    return icon->shared || Icons().Remove(handle, kIconKind) != nullptr;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH flicker, UINT flags)
{
    std::shared_ptr<Icon> icon = FindIcon(handle);
    if (!icon)
        return FALSE;
    // A zero size means the system icon size with DI_DEFAULTSIZE, else the icon's own.
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    // The flicker brush fills the target area before the icon is drawn.
    if (flicker) {
        RECT area{x, y, x + width, y + height};
        FillRect(dc, &area, flicker);
    }
    // An alpha icon drawn with DI_IMAGE is blended from a premultiplied copy, so DI_MASK and the
    // mask bitmap play no part.
    if (icon->alpha && (flags & DI_IMAGE)) {
        HBITMAP premultiplied = Premultiplied(icon->color, icon->width, icon->height);
        if (!premultiplied)
            return FALSE;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, premultiplied);
        // A constant alpha of 255 leaves per-pixel alpha as the only weight.
        BOOL done = AlphaBlend(dc, x, y, width, height, memory, 0, 0, icon->width, icon->height,
                               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(premultiplied);
        return done;
    }
    // The AND mask clears where the icon is opaque, then the image is XORed on, so with both flags
    // each pixel ends as the image or as the screen.
    if (flags & DI_MASK)
        Stamp(dc, x, y, width, height, icon->mask, 0, icon->width, icon->height, SRCAND);
    // A monochrome icon's image is the mask's lower half, starting at row icon->height.
    if (flags & DI_IMAGE) {
        if (icon->color)
            Stamp(dc, x, y, width, height, icon->color, 0, icon->width, icon->height, SRCINVERT);
        else
            Stamp(dc, x, y, width, height, icon->mask, icon->height, icon->width, icon->height, SRCINVERT);
    }
    return TRUE;
}

HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL isIcon, DWORD, int width, int height, UINT flags)
{
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD hotX = 0, hotY = 0;
    // Cursor data starts with two 16-bit hot spot coordinates, skipped before the image.
    if (!isIcon) {
        if (size < 4) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        hotX = Read<WORD>(bits, 0);
        hotY = Read<WORD>(bits, 2);
        bits += 4;
        size -= 4;
    }
    HBITMAP color = nullptr;
    HBITMAP mask = nullptr;
    int imageWidth = 0, imageHeight = 0;
    static const BYTE kPng[] = {0x89, 'P', 'N', 'G'};
    // PNG data is recognized by the first four bytes of its signature.
    if (size >= 8 && std::memcmp(bits, kPng, 4) == 0) {
        color = ReadPng(bits, size);
        BITMAP bm;
        if (!color || !GetObjectW(color, sizeof(bm), &bm))
            return nullptr;
        imageWidth = bm.bmWidth;
        imageHeight = bm.bmHeight;
        mask = CreateBitmap(imageWidth, imageHeight, 1, 1, nullptr);  // alpha decides where it shows
    } else {
        // A DIB whose height covers the image and the mask below it.
        if (size < sizeof(BITMAPINFOHEADER)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        BITMAPINFOHEADER header = Read<BITMAPINFOHEADER>(bits, 0);
        int bitCount = header.biBitCount;
        // Accepted images are uncompressed, at most 1024 wide and 2048 high, with an even height
        // since it covers image and mask.
        if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biWidth <= 0 ||
            header.biWidth > 1024 || header.biHeight <= 0 || header.biHeight > 2048 || header.biHeight % 2 ||
            header.biCompression != BI_RGB ||
            (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        imageWidth = header.biWidth;
        imageHeight = header.biHeight / 2;
        // Only depths up to 8 bits have a palette, and biClrUsed 0 means the full 2 to the
        // bitCount entries.
        size_t colors = bitCount <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << bitCount) : 0;
        // Rows are padded to 4 bytes; a 32 x 32 image at 4 bits has 16-byte colour rows, 512 bytes
        // in all, and 4-byte mask rows, 128 in all, so with a 40-byte header and 16 colours 744
        // bytes are needed.
        size_t xorBytes = ((static_cast<size_t>(imageWidth) * bitCount + 31) / 32) * 4 * imageHeight;
        size_t andBytes = ((static_cast<size_t>(imageWidth) + 31) / 32) * 4 * imageHeight;
        size_t needed = header.biSize + colors * sizeof(RGBQUAD) + xorBytes + andBytes;
        // Limiting colors to 256 keeps the palette inside the fixed buffer below.
        if (colors > 256 || needed > size) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        // The header and table copied out, so the data's own alignment does not matter.
        std::vector<BYTE> image(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* info = reinterpret_cast<BITMAPINFO*>(image.data());
        info->bmiHeader = header;
        // Only the fixed header is copied, so biSize is set to match, and the height is halved so
        // SetDIBits reads just the colour rows.
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biHeight = imageHeight;
        std::memcpy(info->bmiColors, bits + header.biSize, colors * sizeof(RGBQUAD));
        const BYTE* xorBits = bits + header.biSize + colors * sizeof(RGBQUAD);
        BITMAPINFO target = Dib32(imageWidth, imageHeight);
        void* colorBits = nullptr;
        // The colour bitmap is always a 32-bit section, with SetDIBits converting from the
        // resource's depth.
        color = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &colorBits, nullptr, 0);
        mask = CreateBitmap(imageWidth, imageHeight, 1, 1, nullptr);
        if (color)
            SetDIBits(nullptr, color, 0, static_cast<UINT>(imageHeight), xorBits, info, DIB_RGB_COLORS);
        // The AND bits follow the colour bits and are read as a two-colour DIB, 0 black and 1
        // white.
        std::vector<BYTE> maskInfo(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
        auto* andInfo = reinterpret_cast<BITMAPINFO*>(maskInfo.data());
        andInfo->bmiHeader =
            BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), imageWidth, imageHeight, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        andInfo->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        reinterpret_cast<RGBQUAD*>(andInfo->bmiColors)[1] = RGBQUAD{255, 255, 255, 0};
        if (mask)
            SetDIBits(nullptr, mask, 0, static_cast<UINT>(imageHeight), xorBits + xorBytes, andInfo, DIB_RGB_COLORS);
    }
    HICON icon = nullptr;
    if (color && mask) {
        // A non-zero size wins; otherwise LR_DEFAULTSIZE picks the system size, else the image's
        // own.
        int wantedWidth = width ? width : (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : imageWidth;
        int wantedHeight = height ? height : (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : imageHeight;
        if (wantedWidth == imageWidth && wantedHeight == imageHeight) {
            icon = MakeIcon(isIcon, hotX, hotY, mask, color);
        } else {
            // Stretched to the size asked for.
            HBITMAP scaledColor = CreateBitmap(wantedWidth, wantedHeight, 1, 32, nullptr);
            HBITMAP scaledMask = CreateBitmap(wantedWidth, wantedHeight, 1, 1, nullptr);
            StretchBitmap(color, imageWidth, imageHeight, scaledColor, wantedWidth, wantedHeight);
            StretchBitmap(mask, imageWidth, imageHeight, scaledMask, wantedWidth, wantedHeight);
            // The hot spot scales with the image: (8, 8) on 32 x 32 stretched to 48 x 48 becomes
            // (12, 12).
            icon = MakeIcon(isIcon, hotX * wantedWidth / imageWidth, hotY * wantedHeight / imageHeight, scaledMask,
                            scaledColor);
            // MakeIcon copied the scaled bitmaps, so these are freed.
            DeleteObject(scaledColor);
            DeleteObject(scaledMask);
        }
    }
    // The decoded bitmaps are freed on every path, since any icon made holds its own copies.
    if (color)
        DeleteObject(color);
    if (mask)
        DeleteObject(mask);
    return icon;
}

int LookupIconIdFromDirectoryEx(PBYTE directory, BOOL isIcon, int width, int height, UINT flags)
{
    if (!directory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The directory starts with a reserved 0 word, the type (1 for icons, 2 for cursors) and the
    // count; 14-byte entries follow from offset 6.
    WORD type = Read<WORD>(directory, 2);
    WORD count = Read<WORD>(directory, 4);
    if (Read<WORD>(directory, 0) != 0 || type != (isIcon ? 1 : 2) || count == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // An icon entry's width byte 0 means 256; a cursor entry's height word covers image and mask,
    // so it is halved.
    auto entryWidth = [&](const BYTE* entry) { return isIcon ? (entry[0] ? entry[0] : 256) : Read<WORD>(entry, 0); };
    auto entryHeight = [&](const BYTE* entry) {
        return isIcon ? (entry[1] ? entry[1] : 256) : Read<WORD>(entry, 2) / 2;
    };
    // Without a size, LR_DEFAULTSIZE uses the system metrics, else the first entry's size.
    if (width == 0)
        width =
            (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(isIcon ? SM_CXICON : SM_CXCURSOR) : entryWidth(directory + 6);
    if (height == 0)
        height =
            (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(isIcon ? SM_CYICON : SM_CYCURSOR) : entryHeight(directory + 6);
    int best = 0;
    int bestDistance = 0;
    int bestBits = 0;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = directory + 6 + 14 * i;
        int distance = std::abs(entryWidth(entry) - width) + std::abs(entryHeight(entry) - height);
        int bits = Read<WORD>(entry, 6);
        // The smallest summed width and height difference wins, ties going to more bits per pixel;
        // asked for 32 x 32, entries 16 x 16 at 32 bits, 32 x 32 at 4 and 32 x 32 at 32 bits score
        // 32, 0 and 0, so the last is chosen.
        if (best == 0 || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            // The result is the resource id stored at offset 12 of the entry.
            best = Read<WORD>(entry, 12);
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

namespace tessel::platform::user {

void StretchBitmap(HBITMAP source, int sourceWidth, int sourceHeight, HBITMAP target, int width, int height)
{
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ a = SelectObject(from, source);
    HGDIOBJ b = SelectObject(to, target);
    // COLORONCOLOR drops rows and columns rather than blending them, which keeps a one-bit mask
    // made of whole pixels.
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    SelectObject(from, a);
    SelectObject(to, b);
    DeleteDC(from);
    DeleteDC(to);
}

void ShareIcon(HICON handle)
{
    // A shared icon survives DestroyIcon and DestroyCursor.
    if (std::shared_ptr<Icon> icon = FindIcon(handle))
        icon->shared = true;
}

HCURSOR SystemCursor(int id)
{
    static std::mutex lock;
    // Cursors are cached per id under the mutex; the list is never freed, so each id keeps the
    // same handle for the whole process.
    static std::vector<std::pair<int, HCURSOR>>* made = new std::vector<std::pair<int, HCURSOR>>;
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [known, cursor] : *made) {
        if (known == id)
            return cursor;
    }
    // A 32 x 32 cursor with a small solid arrowhead at its hot spot; its
    // look does not matter where no display shows it.
    const int size = GetSystemMetrics(SM_CXCURSOR);
    // The AND mask starts all ones, leaving the screen unchanged; cleared bits make pixels opaque,
    // and with the XOR half all zero those pixels draw black.
    std::vector<BYTE> andMask(static_cast<size_t>(size) * size / 8, 0xFF);
    std::vector<BYTE> xorMask(andMask.size(), 0x00);
    // In the upper half, row y clears columns 0 through y / 2, so with size 32 row 10 clears
    // columns 0 to 5; bits count from the high bit of each byte.
    for (int y = 0; y < size / 2; ++y) {
        for (int x = 0; x <= y / 2; ++x)
            andMask[static_cast<size_t>(y * size + x) / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    }
    std::vector<BYTE> bits(andMask);
    bits.insert(bits.end(), xorMask.begin(), xorMask.end());
    // AND rows above XOR rows in one bitmap of twice the height, the monochrome layout Icon uses
    // when there is no colour bitmap.
    HBITMAP mask = CreateBitmap(size, size * 2, 1, 1, bits.data());
    auto icon = std::make_shared<Icon>();
    icon->isIcon = FALSE;
    icon->mask = mask;
    icon->width = size;
    icon->height = size;
    // Every id gets the same shape, and marking it shared keeps DestroyCursor from removing it.
    icon->shared = true;
    HCURSOR cursor = AddIcon(icon);
    made->emplace_back(id, cursor);
    return cursor;
}

}  // namespace tessel::platform::user
