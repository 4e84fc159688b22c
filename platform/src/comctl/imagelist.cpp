// Image lists: the images in memory (straight BGRA and a mask byte per
// pixel), drawn pixel by pixel through a copy of the target area, and the
// list's bitmaps made from them for ImageList_GetImageInfo and raster
// operations.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "comctl_internal.h"
#include "typed_table.h"
#include "win/bitmap.h"
#include "win/error.h"
#include "win/imagelist.h"

namespace tessel::platform::comctl {

BITMAPINFO TopDown32(int width, int height)
{
    // Zero-initialised, so compression is BI_RGB and there are no palette entries.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, matching the row order of Image::pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

namespace {

// The handle kind of image lists, apart from GDI objects (1 to 10), icons
// (16), windows (17) and hooks (18).
constexpr uint32_t kImageListKind = 24;
// The largest cx or cy ImageList_Create accepts.
constexpr int kMaxSide = 32767;

struct Image {
    std::vector<uint32_t> pixels;  // cx × cy, top row first, 0xAARRGGBB
    std::vector<uint8_t> mask;     // 1: transparent; empty: opaque everywhere
    // Set when a 32-bit list receives an image with any nonzero alpha byte. Such images are
    // blended per pixel when drawn.
    bool alpha = false;
};

class ImageList {
public:
    // Flags that, masked as shown, equal ILC_COLOR32 keep alpha. All others give 24-bit strips,
    // and AddImages clears their alpha bytes. grow and capacity are raised to at least 1.
    ImageList(int cx, int cy, UINT flags, int initial, int grow)
        : cx(cx), cy(cy), bits((flags & 0xFE) == ILC_COLOR32 ? 32 : 24), masked(flags & ILC_MASK),
          grow(std::max(grow, 1)), capacity(std::max(initial, 1))
    {
    }
    ~ImageList()
    {
        // The list owns both strips and deletes them with itself.
        if (imageStrip)
            DeleteObject(imageStrip);
        if (maskStrip)
            DeleteObject(maskStrip);
    }

    // The list's bitmaps with every image in them; false when they cannot be made.
    bool Strips();

    // Held by the entry points that read or change images, background or strips. cx and cy are
    // const and read without it.
    std::mutex lock;
    const int cx, cy;
    const int bits;
    const bool masked;
    const int grow;
    // Counted in images. The strips are cx × capacity pixels wide, and the capacity grows in whole
    // multiples of grow.
    int capacity;
    COLORREF background = CLR_NONE;
    std::vector<Image> images;
    HBITMAP imageStrip = nullptr;
    HBITMAP maskStrip = nullptr;
    // The capacity the current strips were made for, or 0 when none exist.
    int stripCapacity = 0;
    // Cleared by each add, so the strips are refilled on their next use.
    bool stripsCurrent = false;
};

gdi::TypedTable<ImageList>& Lists()
{
    static auto* table = new gdi::TypedTable<ImageList>;  // lists may be destroyed from static destructors
    return *table;
}

std::shared_ptr<ImageList> Find(HIMAGELIST handle)
{
    // The shared pointer keeps the list alive for the whole call, even if ImageList_Destroy
    // removes it from the table meanwhile.
    return Lists().Find(handle, kImageListKind);
}

bool Fails(DWORD error)
{
    // Sets the last error and returns false, which reaches BOOL callers as FALSE.
    SetLastError(error);
    return false;
}

// A bitmap's pixels as 32-bit rows, top first.
bool PixelsOf(HBITMAP bitmap, std::vector<uint32_t>* pixels, int* width, int* height)
{
    BITMAP header{};
    if (!bitmap || GetObjectW(bitmap, sizeof header, &header) < static_cast<int>(sizeof header) - 8 ||
        header.bmWidth <= 0 || header.bmHeight <= 0)
        return Fails(ERROR_INVALID_PARAMETER);
    *width = header.bmWidth;
    *height = header.bmHeight;
    // Every bitmap is read as 32-bit, top-down pixels, whatever its own format.
    pixels->assign(static_cast<size_t>(*width) * *height, 0);
    BITMAPINFO info = TopDown32(*width, *height);
    if (GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(*height), pixels->data(), &info, DIB_RGB_COLORS) == 0)
        return Fails(ERROR_INVALID_PARAMETER);
    return true;
}

bool ImageList::Strips()
{
    if (stripsCurrent)
        return true;
    // For example, cx 16 and capacity 4 give strips 64 pixels wide.
    const int width = cx * capacity;
    // The bitmaps are remade only when the capacity has changed. Otherwise the existing ones are
    // refilled.
    if (stripCapacity != capacity) {
        if (imageStrip)
            DeleteObject(imageStrip);
        if (maskStrip)
            DeleteObject(maskStrip);
        imageStrip = maskStrip = nullptr;
        stripCapacity = 0;
        BITMAPINFO info = TopDown32(width, cy);
        info.bmiHeader.biBitCount = static_cast<WORD>(bits);
        void* unused = nullptr;
        imageStrip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &unused, nullptr, 0);
        maskStrip = CreateBitmap(width, cy, 1, 1, nullptr);
        // On failure, stripCapacity stays 0 and stripsCurrent stays false, so the next call tries
        // again.
        if (!imageStrip || !maskStrip)
            return false;
        stripCapacity = capacity;
    }
    // Slots past the last image stay black in the picture and opaque in the mask.
    std::vector<uint32_t> picture(static_cast<size_t>(width) * cy, 0);
    std::vector<uint32_t> shape(picture.size(), 0);
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& image = images[i];
        for (int y = 0; y < cy; ++y) {
            for (int x = 0; x < cx; ++x) {
                size_t from = static_cast<size_t>(y) * cx + x;
                size_t to = static_cast<size_t>(y) * width + i * cx + x;
                picture[to] = image.pixels[from];
                // Transparent pixels become white and opaque ones black before they are written
                // into the one-bit mask strip.
                shape[to] = !image.mask.empty() && image.mask[from] ? 0x00FFFFFF : 0;
            }
        }
    }
    BITMAPINFO info = TopDown32(width, cy);
    // The 32-bit rows are converted to the strip's own depth.
    SetDIBits(nullptr, imageStrip, 0, static_cast<UINT>(cy), picture.data(), &info, DIB_RGB_COLORS);
    SetDIBits(nullptr, maskStrip, 0, static_cast<UINT>(cy), shape.data(), &info, DIB_RGB_COLORS);
    stripsCurrent = true;
    return true;
}

// Cuts the bitmap into images and adds them; maskOf(pixels, k, cx, cy)
// gives the mask (1: transparent; empty: none) of image k of the bitmap
// from its pixels, and may change them.
template <class MaskOf> int AddImages(HIMAGELIST handle, HBITMAP bitmap, MaskOf maskOf)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list)
        return -1;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // The bitmap is read before the list's lock is taken.
    if (!PixelsOf(bitmap, &pixels, &width, &height))
        return -1;
    std::lock_guard<std::mutex> guard(list->lock);
    // Only whole images are cut. A bitmap 50 pixels wide with cx 16 yields 3 images and drops the
    // last 2 columns.
    const int count = width / list->cx;
    const int first = static_cast<int>(list->images.size());
    // A bitmap narrower than one image fails. The second test keeps (first + count) × cx, the
    // strip width, within an int.
    if (count == 0 || count > INT_MAX / list->cx - first) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (int k = 0; k < count; ++k) {
        Image image;
        image.pixels.assign(static_cast<size_t>(list->cx) * list->cy, 0);
        // Rows below the bitmap's height stay 0.
        for (int y = 0; y < std::min(height, list->cy); ++y)
            std::memcpy(&image.pixels[static_cast<size_t>(y) * list->cx],
                        &pixels[static_cast<size_t>(y) * width + static_cast<size_t>(k) * list->cx],
                        static_cast<size_t>(list->cx) * 4);
        if (list->bits == 32) {
            // A single nonzero alpha byte marks the whole image as carrying alpha.
            image.alpha = std::any_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p >> 24; });
        } else {
            // Lists without 32-bit colour drop alpha entirely.
            for (uint32_t& p : image.pixels)
                p &= 0x00FFFFFF;
        }
        // Unmasked lists keep an empty mask, so their images are opaque except through alpha.
        if (list->masked) {
            image.mask = maskOf(&image.pixels, k, list->cx, list->cy);
            // When the caller gives no mask, the fully transparent pixels of an alpha image serve
            // as the mask.
            if (image.mask.empty() && image.alpha) {
                image.mask.resize(image.pixels.size());
                for (size_t i = 0; i < image.pixels.size(); ++i)
                    image.mask[i] = (image.pixels[i] >> 24) == 0;
            }
        }
        list->images.push_back(std::move(image));
    }
    if (static_cast<int>(list->images.size()) > list->capacity) {
        const int needed = static_cast<int>(list->images.size()) - list->capacity;
        // Rounds the shortfall up to whole steps of grow. With capacity 4, grow 4 and 9 images,
        // needed is 5, giving 8 more and a capacity of 12.
        list->capacity += (needed + list->grow - 1) / list->grow * list->grow;
        // Keeps cx × capacity within an int.
        list->capacity = std::min(list->capacity, INT_MAX / list->cx);
    }
    list->stripsCurrent = false;
    return first;
}

uint32_t Grey(uint32_t pixel)
{
    uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // Weights of 299, 587 and 114 per thousand, with +500 rounding to nearest. Alpha is kept. For
    // example, pure red gives (76245 + 500) / 1000 = 76.
    uint32_t y = (r * 299 + g * 587 + b * 114 + 500) / 1000;
    return (pixel & 0xFF000000) | (y << 16) | (y << 8) | y;
}

// A straight-alpha pixel over another, as AlphaBlend adds alpha.
uint32_t Over(uint32_t source, uint32_t target)
{
    const uint32_t a = source >> 24;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t s = (source >> (8 * c)) & 0xFF, d = (target >> (8 * c)) & 0xFF;
        // Each colour channel is mixed by the source alpha and rounded. For example, 255 at alpha
        // 128 over 0 gives 32767 / 255 = 128.
        out |= ((s * a + d * (255 - a) + 127) / 255) << (8 * c);
    }
    // The output alpha adds the uncovered share of the target's alpha. Alpha 128 over 255 gives
    // 128 + 127 = 255.
    return out | ((a + (target >> 24) * (255 - a) / 255) << 24);
}

uint32_t PixelOf(COLORREF color)
{
    // A COLORREF keeps red in its low byte. The swap gives pixel layout, so 0x0000FF becomes
    // 0x00FF0000, with alpha 0.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// ILD_NORMAL, ILD_TRANSPARENT, ILD_IMAGE: each pixel decided here, over a
// copy of the target area that then goes back through the DC.
bool Compose(const ImageList& list, const Image& image, const IMAGELISTDRAWPARAMS& p, int width, int height,
             COLORREF background)
{
    HDC work = CreateCompatibleDC(nullptr);
    BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    HBITMAP area = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!work || !area) {
        if (work)
            DeleteDC(work);
        if (area)
            DeleteObject(area);
        return Fails(ERROR_NOT_ENOUGH_MEMORY);
    }
    HGDIOBJ previous = SelectObject(work, area);
    // The destination area is copied in first, so pixels the rules below leave alone keep what was
    // there.
    BitBlt(work, 0, 0, width, height, p.hdcDst, p.x, p.y, SRCCOPY);
    auto* out = static_cast<uint32_t*>(bits);
    const bool plain = p.fStyle & ILD_IMAGE;
    const bool saturate = p.fState & ILS_SATURATE;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The image pixel for this point, offset by xBitmap and yBitmap.
            // ImageList_DrawIndirect clips width and height so the offset stays inside the image.
            const size_t from = static_cast<size_t>(y + p.yBitmap) * list.cx + x + p.xBitmap;
            uint32_t& target = out[static_cast<size_t>(y) * width + x];
            // ILS_SATURATE greys the source before any of the rules below apply.
            uint32_t source = saturate ? Grey(image.pixels[from]) : image.pixels[from];
            if (plain) {
                // ILD_IMAGE copies the pixel and ignores both mask and alpha.
                target = source;
            } else if (image.alpha) {
                // Alpha images blend over the background colour when one is set, and over the
                // destination otherwise.
                target = Over(source, background == CLR_NONE ? target : PixelOf(background));
            } else if (!image.mask.empty() && image.mask[from]) {
                if (background != CLR_NONE)
                    target = PixelOf(background);
            } else {
                target = source;
            }
        }
    }
    // The result is written back over the same area it was copied from.
    BitBlt(p.hdcDst, p.x, p.y, width, height, work, 0, 0, SRCCOPY);
    SelectObject(work, previous);
    DeleteObject(area);
    DeleteDC(work);
    return true;
}

// ILD_MASK and ILD_ROP: a blit from the list's bitmaps.
bool Blit(ImageList& list, const IMAGELISTDRAWPARAMS& p, int width, int height, COLORREF background)
{
    if (!list.Strips())
        return Fails(ERROR_NOT_ENOUGH_MEMORY);
    const bool mask = p.fStyle & ILD_MASK;
    HDC source = CreateCompatibleDC(nullptr);
    if (!source)
        return Fails(ERROR_NOT_ENOUGH_MEMORY);
    HGDIOBJ previous = SelectObject(source, mask ? list.maskStrip : list.imageStrip);
    // With CLR_NONE the source DC keeps its default background colour.
    if (background != CLR_NONE)
        SetBkColor(source, background);
    // Without ILD_ROP the blit is a plain copy.
    const DWORD rop = (p.fStyle & ILD_ROP) ? p.dwRop : SRCCOPY;
    // The source x is image i's slot in the strip, plus xBitmap.
    BOOL done = BitBlt(p.hdcDst, p.x, p.y, width, height, source, p.i * list.cx + p.xBitmap, p.yBitmap, rop);
    SelectObject(source, previous);
    DeleteDC(source);
    return done;
}

}  // namespace
}  // namespace tessel::platform::comctl

using namespace tessel::platform::comctl;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // A negative initial or grow is refused. 0 is accepted and raised to 1 by the constructor.
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || initial < 0 || grow < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // initial is capped so that cx × capacity fits an int.
    auto list = std::make_shared<ImageList>(cx, cy, flags, std::min(initial, INT_MAX / cx), grow);
    // If the table cannot add the list, the result is null and the last error reports no memory.
    void* handle = Lists().Add(std::move(list), kImageListKind);
    if (!handle)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HIMAGELIST>(handle);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    // Removal from the table frees the list once the last shared pointer goes, including one held
    // by a call still in progress.
    std::shared_ptr<ImageList> removed = Lists().Remove(list, kImageListKind);
    return removed != nullptr;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    std::vector<uint32_t> shape;
    int width = 0, height = 0;
    // The mask is read once, before the image, and every per-image call of the lambda uses it.
    if (mask && !PixelsOf(mask, &shape, &width, &height))
        return -1;
    return AddImages(list, image, [&](std::vector<uint32_t>*, int k, int cx, int cy) {
        std::vector<uint8_t> bits;
        if (!mask)
            return bits;
        // White in the mask is transparent; beyond the mask's edge the image is opaque.
        bits.assign(static_cast<size_t>(cx) * cy, 0);
        for (int y = 0; y < std::min(cy, height); ++y) {
            // Any mask pixel with a nonzero colour counts as transparent. Image k reads the mask
            // at the same x offset as its own pixels.
            for (int x = 0; x < cx && k * cx + x < width; ++x)
                bits[static_cast<size_t>(y) * cx + x] =
                    (shape[static_cast<size_t>(y) * width + static_cast<size_t>(k) * cx + x] & 0x00FFFFFF) != 0;
        }
        return bits;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    // The key is converted to pixel layout so it compares with each pixel's colour bits, ignoring
    // alpha.
    const uint32_t key = PixelOf(mask);
    return AddImages(list, image, [&](std::vector<uint32_t>* pixels, int, int, int) {
        std::vector<uint8_t> bits(pixels->size());
        for (size_t i = 0; i < pixels->size(); ++i) {
            bits[i] = ((*pixels)[i] & 0x00FFFFFF) == key;
            // Matching pixels become 0, so they show black in the image strip and under ILD_IMAGE.
            if (bits[i])
                (*pixels)[i] = 0;
        }
        return bits;
    });
}

int ImageList_GetImageCount(HIMAGELIST handle)
{
    std::shared_ptr<ImageList> list = Find(handle);
    // An unknown handle reports 0 images.
    if (!list)
        return 0;
    std::lock_guard<std::mutex> guard(list->lock);
    return static_cast<int>(list->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    std::shared_ptr<ImageList> list = Find(handle);
    // Null output pointers set ERROR_INVALID_PARAMETER only for a known list. An unknown handle
    // just returns FALSE.
    if (!list || !cx || !cy)
        return list ? Fails(ERROR_INVALID_PARAMETER) : FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST handle, int i, IMAGEINFO* info)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list)
        return FALSE;
    std::lock_guard<std::mutex> guard(list->lock);
    if (!info || i < 0 || i >= static_cast<int>(list->images.size()))
        return Fails(ERROR_INVALID_PARAMETER);
    // The strips are made or refilled on demand.
    if (!list->Strips())
        return Fails(ERROR_NOT_ENOUGH_MEMORY);
    *info = IMAGEINFO{};
    // These bitmaps belong to the list. Strips deletes and replaces them when the capacity grows.
    info->hbmImage = list->imageStrip;
    // An unmasked list reports no mask bitmap.
    info->hbmMask = list->masked ? list->maskStrip : nullptr;
    // For example, i = 2 with cx 16 gives the columns 32 to 48.
    info->rcImage = RECT{i * list->cx, 0, (i + 1) * list->cx, list->cy};
    return TRUE;
}

// The flags argument is ignored.
HICON ImageList_GetIcon(HIMAGELIST handle, int i, UINT)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list)
        return nullptr;
    std::lock_guard<std::mutex> guard(list->lock);
    if (i < 0 || i >= static_cast<int>(list->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Image& image = list->images[static_cast<size_t>(i)];
    const int cx = list->cx, cy = list->cy;
    BITMAPINFO info = TopDown32(cx, cy);
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Mask rows are whole 16-bit words, the first pixel in the top bit.
    const size_t rowBytes = static_cast<size_t>((cx + 15) / 16) * 2;
    // For example, cx 20 gives 2 words, or 4 bytes, per row.
    std::vector<BYTE> maskBits(rowBytes * cy, 0);
    if (color) {
        auto* out = static_cast<uint32_t*>(bits);
        for (size_t p = 0; p < image.pixels.size(); ++p) {
            // A pixel is clear when the mask marks it, or, with no mask, when it is a zero-alpha
            // pixel of an alpha image.
            const bool clear = image.mask.empty() ? (image.alpha && (image.pixels[p] >> 24) == 0) : image.mask[p];
            // Clear pixels are black in the colour bitmap and set in the AND mask, so the screen
            // shows through them.
            out[p] = clear ? 0 : image.pixels[p];
            // For example, with cx 20, the pixel at x 9 of its row sets bit 0x40 of that row's
            // byte 1.
            if (clear)
                maskBits[(p / cx) * rowBytes + (p % cx) / 8] |= static_cast<BYTE>(0x80 >> (p % cx % 8));
        }
    }
    // If the colour bitmap could not be made, the mask is all zero and no icon is created.
    HBITMAP mask = CreateBitmap(cx, cy, 1, 1, maskBits.data());
    HICON icon = nullptr;
    if (color && mask) {
        // TRUE marks an icon, so the hotspot fields are zero.
        ICONINFO parts{TRUE, 0, 0, mask, color};
        icon = CreateIconIndirect(&parts);
    }
    // Both bitmaps are deleted here, since CreateIconIndirect keeps its own copies.
    if (color)
        DeleteObject(color);
    if (mask)
        DeleteObject(mask);
    return icon;
}

BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style)
{
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof params;
    params.himl = list;
    params.i = i;
    params.hdcDst = dc;
    params.x = x;
    params.y = y;
    // CLR_DEFAULT makes ImageList_DrawIndirect use the list's background colour.
    params.rgbBk = CLR_DEFAULT;
    params.rgbFg = CLR_DEFAULT;
    params.fStyle = style;
    return ImageList_DrawIndirect(&params);
}

BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* p)
{
    // cbSize must match this structure's size exactly.
    if (!p || p->cbSize != sizeof(IMAGELISTDRAWPARAMS))
        return Fails(ERROR_INVALID_PARAMETER);
    std::shared_ptr<ImageList> list = Find(p->himl);
    if (!list)
        return FALSE;
    std::lock_guard<std::mutex> guard(list->lock);
    // The offsets must start inside the image, and negative sizes are refused.
    if (p->i < 0 || p->i >= static_cast<int>(list->images.size()) || p->xBitmap < 0 || p->yBitmap < 0 ||
        p->xBitmap >= list->cx || p->yBitmap >= list->cy || p->cx < 0 || p->cy < 0)
        return Fails(ERROR_INVALID_PARAMETER);
    // A size of 0 means the full image, clipped to what remains past the offset. For example, cx
    // 16 with xBitmap 4 gives 12.
    const int width = std::min(p->cx ? p->cx : list->cx, list->cx - p->xBitmap);
    const int height = std::min(p->cy ? p->cy : list->cy, list->cy - p->yBitmap);
    COLORREF background = p->rgbBk == CLR_DEFAULT ? list->background : p->rgbBk;
    // Mask and ROP drawing blits from the strips. The background is passed even with
    // ILD_TRANSPARENT, because that check comes after.
    if (p->fStyle & (ILD_MASK | ILD_ROP))
        return Blit(*list, *p, width, height, background);
    // ILD_TRANSPARENT drops the background, so masked-out pixels keep the destination.
    if (p->fStyle & ILD_TRANSPARENT)
        background = CLR_NONE;
    return Compose(*list, list->images[static_cast<size_t>(p->i)], *p, width, height, background);
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list)
        return CLR_NONE;
    std::lock_guard<std::mutex> guard(list->lock);
    COLORREF previous = list->background;
    // CLR_NONE means masked-out pixels keep the destination.
    list->background = color;
    return previous;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list)
        return CLR_NONE;
    std::lock_guard<std::mutex> guard(list->lock);
    return list->background;
}
