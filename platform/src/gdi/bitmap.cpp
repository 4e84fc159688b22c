// Bitmaps and device-independent bitmaps.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "objects.h"
#include "win/bitmap.h"
#include "win/error.h"

namespace tessel::platform::gdi {

namespace {

// Sizes beyond these are refused rather than allocated.
constexpr int kMaxSide = 0xFFFF;
// 256 MiB, the most pixel bytes one bitmap may have.
constexpr size_t kMaxBytes = size_t(256) << 20;

// Mono and Index1 both take one bit; a value outside the listed formats gives 0.
int BitsOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Mono:
    case PixelFormat::Index1:
        return 1;
    case PixelFormat::Index4:
        return 4;
    case PixelFormat::Index8:
        return 8;
    case PixelFormat::Bgr24:
        return 24;
    case PixelFormat::Bgra32:
        return 32;
    }
    return 0;
}

// Maps a DIB's biBitCount to a format; other depths, such as 16, are refused.
bool FormatOfBits(int bits, PixelFormat* format)
{
    switch (bits) {
    case 1:
        *format = PixelFormat::Index1;
        return true;
    case 4:
        *format = PixelFormat::Index4;
        return true;
    case 8:
        *format = PixelFormat::Index8;
        return true;
    case 24:
        *format = PixelFormat::Bgr24;
        return true;
    case 32:
        *format = PixelFormat::Bgra32;
        return true;
    default:
        return false;
    }
}

// Allocates the pixels of a bitmap whose rows take rowBytes; false with the
// last error set when the size is refused.
bool Allocate(Bitmap& bitmap, int width, int height, size_t rowBytes)
{
    // Dividing instead of multiplying tests rowBytes * height > kMaxBytes without overflowing: at
    // height 65535 the limit is 268435456 / 65535 = 4096 bytes a row.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || rowBytes == 0 ||
        rowBytes > kMaxBytes / static_cast<size_t>(height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    bitmap.bytes = rowBytes * static_cast<size_t>(height);
    // calloc zeroes the pixels, so every new bitmap starts with all bytes 0.
    bitmap.bits = static_cast<uint8_t*>(std::calloc(1, bitmap.bytes));
    if (!bitmap.bits) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The size fields are set only after the allocation succeeds.
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = static_cast<ptrdiff_t>(rowBytes);
    return true;
}

// The colours of a DIB's table: biClrUsed entries, or all the depth allows.
int TableSize(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return 0;
    // For a 4-bit header with biClrUsed 3, full is 16 and 3 is returned; a biClrUsed of 0, or one
    // of full or more, gives 16.
    int full = 1 << header.biBitCount;
    return header.biClrUsed && static_cast<int>(header.biClrUsed) < full ? static_cast<int>(header.biClrUsed) : full;
}

// A surface over a caller's DIB bits as the header describes them.
bool DibView(const BITMAPINFO* info, const void* bits, Surface* view)
{
    const BITMAPINFOHEADER& header = info->bmiHeader;
    PixelFormat format;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight == 0 || !FormatOfBits(header.biBitCount, &format)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A positive biHeight is a bottom-up DIB: its first stored row is the bottom one, so top
    // points at the last stored row and the stride is negative. With height 3 and stride 12, top
    // is base + 24 and the stride is -12.
    int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    auto stride = static_cast<ptrdiff_t>(DibRowBytes(header.biWidth, header.biBitCount));
    auto* base = static_cast<uint8_t*>(const_cast<void*>(bits));
    view->format = format;
    view->width = header.biWidth;
    view->height = height;
    view->top = header.biHeight < 0 ? base : base + stride * (height - 1);
    view->stride = header.biHeight < 0 ? stride : -stride;
    view->colors = info->bmiColors;
    view->colorCount = TableSize(header);
    return true;
}

}  // namespace

Bitmap::~Bitmap()
{
    std::free(bits);
}

std::shared_ptr<Bitmap> Bitmap::Make(PixelFormat format, int width, int height)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->format = format;
    // Mono keeps one byte per pixel and every other format four; a width of 0 or less gives 0 row
    // bytes, which Allocate refuses.
    size_t rowBytes = width <= 0 ? 0 : format == PixelFormat::Mono ? static_cast<size_t>(width) : size_t(width) * 4;
    return Allocate(*bitmap, width, height, rowBytes) ? bitmap : nullptr;
}

std::shared_ptr<Bitmap> Bitmap::MakeSection(const BITMAPINFOHEADER& header, const RGBQUAD* colors, int colorCount)
{
    PixelFormat format;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == INT32_MIN || !FormatOfBits(header.biBitCount, &format)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap>();
    int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (!Allocate(*bitmap, header.biWidth, height, DibRowBytes(header.biWidth, header.biBitCount)))
        return nullptr;
    bitmap->format = format;
    bitmap->section = true;
    bitmap->topDown = header.biHeight < 0;
    bitmap->header = header;
    // The stored header is normalised to the plain header size and the real image size.
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(bitmap->bytes);
    bitmap->colors.assign(colors, colors + colorCount);
    // The caller's colours are copied and then cut or padded with zeroed entries to the count
    // TableSize allows.
    bitmap->colors.resize(static_cast<size_t>(TableSize(header)));
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::Copy() const
{
    auto copy = std::make_shared<Bitmap>();
    copy->format = format;
    copy->section = section;
    copy->topDown = topDown;
    copy->header = header;
    copy->colors = colors;
    // Allocate reuses the original stride as the row size and sets the width and height of the
    // copy.
    if (!Allocate(*copy, width, height, static_cast<size_t>(stride)))
        return nullptr;
    std::memcpy(copy->bits, bits, bytes);
    return copy;
}

Surface Bitmap::View() const
{
    Surface view;
    view.format = format;
    view.width = width;
    view.height = height;
    // Same orientation rule as DibView: a bottom-up bitmap is walked from its last stored row with
    // a negative stride.
    view.top = topDown ? bits : bits + stride * (height - 1);
    view.stride = topDown ? stride : -stride;
    view.colors = colors.data();
    view.colorCount = static_cast<int>(colors.size());
    return view;
}

int Bitmap::BitsPerPixel() const
{
    return BitsOf(format);
}

LONG Bitmap::WidthBytes() const
{
    if (section)
        return static_cast<LONG>(stride);
    // A non-section Mono row is rounded up to whole 16-bit words: width 20 gives (35 / 16) * 2 = 4
    // bytes. Colour rows are 4 bytes a pixel. CreateBitmap reads a caller's bits with this row
    // length.
    return format == PixelFormat::Mono ? ((width + 15) / 16) * 2 : width * 4;
}

}  // namespace tessel::platform::gdi

using namespace tessel::platform::gdi;

namespace {

// The format of a bitmap compatible with the DC: monochrome when the DC holds
// a monochrome bitmap, else colour.
PixelFormat CompatibleFormat(HDC handle)
{
    // Without a DC the bitmap is colour.
    if (!handle)
        return PixelFormat::Bgra32;
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    Bitmap* target = dc ? dc->Target() : nullptr;
    return target && target->format == PixelFormat::Mono ? PixelFormat::Mono : PixelFormat::Bgra32;
}

// The row of the bitmap (from the top) that scan line n is: scan lines count
// from the bottom of a bottom-up DIB, from the top of a top-down one.
int ScanRow(bool bottomUp, int height, UINT n)
{
    return bottomUp ? height - 1 - static_cast<int>(n) : static_cast<int>(n);
}

// Line i of a caller's buffer that holds the scan lines asked for, in the
// order they are stored.
Surface LineOf(const Surface& dib, UINT i)
{
    Surface line = dib;
    ptrdiff_t rowBytes = dib.stride < 0 ? -dib.stride : dib.stride;
    // base is the lowest address of the buffer, so line i lies i rows above it, in storage order,
    // whatever the DIB's orientation.
    uint8_t* base = dib.stride < 0 ? dib.top + dib.stride * (dib.height - 1) : dib.top;
    line.top = base + rowBytes * static_cast<ptrdiff_t>(i);
    line.height = 1;
    return line;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    // A null DC is accepted; a non-null handle that is not a DC fails.
    if (dc && !FindDc(dc))
        return nullptr;
    // A zero width or height gives a 1 by 1 monochrome bitmap instead of a failure.
    std::shared_ptr<Bitmap> bitmap = width == 0 || height == 0 ? Bitmap::Make(PixelFormat::Mono, 1, 1)
                                                               : Bitmap::Make(CompatibleFormat(dc), width, height);
    return bitmap ? static_cast<HBITMAP>(AddObject(bitmap)) : nullptr;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    UINT depth = planes * bitsPerPixel;
    // Initial bits can be given only for depths 1 and 32; other depths without bits still create a
    // colour bitmap.
    if (depth != 1 && depth != 32 && bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Bitmap> bitmap = Bitmap::Make(depth == 1 ? PixelFormat::Mono : PixelFormat::Bgra32, width, height);
    if (!bitmap)
        return nullptr;
    if (bits) {
        const auto* source = static_cast<const uint8_t*>(bits);
        size_t rowBytes = static_cast<size_t>(bitmap->WidthBytes());
        Surface view = bitmap->View();
        for (int y = 0; y < height; ++y) {
            // Each source row is WidthBytes long. Mono bits are read most significant first and
            // stored as a byte of 0 or 1: x = 9 reads bit 6 of row[1].
            const uint8_t* row = source + rowBytes * static_cast<size_t>(y);
            for (int x = 0; x < width; ++x) {
                if (depth == 1)
                    view.Row(y)[x] = (row[x / 8] >> (7 - x % 8)) & 1;
                else
                    std::memcpy(view.Row(y) + 4 * x, row + 4 * x, 4);
            }
        }
    }
    return static_cast<HBITMAP>(AddObject(bitmap));
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    // Only DIB_RGB_COLORS without a file-mapping section is handled.
    if (!info || usage != DIB_RGB_COLORS || section || (dc && !FindDc(dc))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Bitmap> bitmap = Bitmap::MakeSection(info->bmiHeader, info->bmiColors, TableSize(info->bmiHeader));
    if (!bitmap)
        return nullptr;
    HBITMAP handle = static_cast<HBITMAP>(AddObject(bitmap));
    // The caller gets a pointer into the bitmap's own pixels, valid while the object exists.
    if (handle && bits)
        *bits = bitmap->bits;
    return handle;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    if (!header || (dc && !FindDc(dc))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // The format comes from the DC rather than the header's depth; SetDIBits then converts the
    // bits, and a bitmap whose SetDIBits copies no lines is deleted.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, header->biWidth, height);
    if (bitmap && (init & CBM_INIT) && bits && info &&
        SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    std::shared_ptr<Bitmap> bitmap = Find<Bitmap>(handle, OBJ_BITMAP);
    if (!bitmap)
        return 0;
    if (!info || usage != DIB_RGB_COLORS || (dc && !FindDc(dc))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With no bits and a biBitCount of 0 only the header is filled in, with the bitmap's own size
    // and depth, and the height is returned without copying pixels.
    if (!bits && header.biBitCount == 0) {
        header.biWidth = bitmap->width;
        header.biHeight = bitmap->height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bitmap->BitsPerPixel());
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(DibRowBytes(bitmap->width, header.biBitCount) * bitmap->height);
        header.biClrUsed = 0;
        return bitmap->height;
    }
    // Pixels are only written out at 1, 24 or 32 bits.
    if (header.biBitCount != 1 && header.biBitCount != 24 && header.biBitCount != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    header.biWidth = bitmap->width;
    // The sign of the caller's biHeight chooses the orientation of the rows written out.
    header.biHeight = header.biHeight < 0 ? -bitmap->height : bitmap->height;
    header.biPlanes = 1;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(DibRowBytes(bitmap->width, header.biBitCount) * bitmap->height);
    if (header.biBitCount == 1) {
        // A 1-bit output gets a black and white table.
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
        header.biClrUsed = 0;
    }
    if (!bits)
        return bitmap->height;
    Surface out;
    if (!DibView(info, bits, &out))
        return 0;
    Surface in = bitmap->View();
    if (start >= static_cast<UINT>(in.height))
        return 0;
    UINT count = std::min<UINT>(lines, static_cast<UINT>(in.height) - start);
    bool bottomUp = header.biHeight > 0;
    for (UINT i = 0; i < count; ++i) {
        int y = ScanRow(bottomUp, in.height, start + i);
        Surface row = LineOf(out, i);
        for (int x = 0; x < in.width; ++x)
            row.Write(x, 0, in.Read(x, y));
    }
    return static_cast<int>(count);
}

int SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    std::shared_ptr<Bitmap> bitmap = Find<Bitmap>(handle, OBJ_BITMAP);
    if (!bitmap)
        return 0;
    Surface in;
    if (!bits || !info || usage != DIB_RGB_COLORS || (dc && !FindDc(dc)) || !DibView(info, bits, &in))
        return 0;
    Surface out = bitmap->View();
    // The range is checked against the DIB's height; rows that land outside the bitmap are skipped
    // but still counted.
    if (start >= static_cast<UINT>(in.height))
        return 0;
    UINT count = std::min<UINT>(lines, static_cast<UINT>(in.height) - start);
    bool bottomUp = info->bmiHeader.biHeight > 0;
    // Only the columns both surfaces have are copied.
    int width = std::min(in.width, out.width);
    for (UINT i = 0; i < count; ++i) {
        int y = ScanRow(bottomUp, in.height, start + i);
        if (y >= out.height)
            continue;
        Surface row = LineOf(in, i);
        for (int x = 0; x < width; ++x)
            out.Write(x, y, row.Read(x, 0));
    }
    return static_cast<int>(count);
}
