// PNG reading and writing over libpng. libpng reports errors by longjmp to
// the setjmp of the call that started it, so the functions around libpng
// hold no C++ objects and release what they took through a plain record.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objects.h"
#include "tessel/png.h"
#include "win/error.h"
#include "win/path.h"

using namespace tessel::platform;
using namespace tessel::platform::gdi;

namespace {

// The largest width or height accepted, and the most bytes a decoded picture may take.
constexpr png_uint_32 kMaxPngSide = 0xFFFF;
constexpr size_t kMaxPngBytes = size_t(256) << 20;

void Failed(png_structp png, png_const_charp)
{
    // libpng requires that the error handler not return, so it jumps back to the setjmp in Decode
    // or Encode.
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding carries on.
void Warned(png_structp, png_const_charp)
{
}

struct Source {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing against the remaining size rather than offset + count avoids overflow; png_error
    // does not return, so a short read never copies.
    if (count > source->size - source->offset)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// What a read took; released whichever way it ends.
struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    bool alpha = false;
    // Any libpng error leaves this value, so a longjmp reports invalid data; only the size checks
    // and failed allocations change it.
    DWORD error = ERROR_INVALID_DATA;
};

// Everything here may be left by longjmp: no C++ object lives in its frame.
bool Decode(Reading* r, Source* source)
{
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
    if (!r->png)
        return false;
    r->info = png_create_info_struct(r->png);
    if (!r->info)
        return false;
    // Set after both structures exist and before the first call that can fail; a failure in any
    // later libpng call returns here with false.
    if (setjmp(png_jmpbuf(r->png)))
        return false;
    // libpng itself refuses larger sides, which also covers data without the early header check in
    // ReadPng.
    png_set_user_limits(r->png, kMaxPngSide, kMaxPngSide);
    png_set_read_fn(r->png, source, ReadBytes);
    png_read_info(r->png, r->info);
    png_uint_32 width = png_get_image_width(r->png, r->info);
    png_uint_32 height = png_get_image_height(r->png, r->info);
    int colorType = png_get_color_type(r->png, r->info);
    r->alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(r->png, r->info, PNG_INFO_tRNS);
    // Together these transforms give every row 4 bytes per pixel in B, G, R, A order: palettes and
    // low-depth grey expand to 8 bits, 16-bit samples shrink, grey becomes RGB, and a 0xFF filler
    // stands in for missing alpha.
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(r->png);
    png_set_bgr(r->png);
    if (!r->alpha)
        png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    size_t rowBytes = png_get_rowbytes(r->png, r->info);
    // Dividing the limit by height avoids overflow; a width of 8192 gives rowBytes 32768, which
    // passes at height 8192 (limit / 8192 = 32768) and fails at 8193 (32764).
    if (width == 0 || height == 0 || rowBytes != static_cast<size_t>(width) * 4 || rowBytes > kMaxPngBytes / height) {
        r->error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes the section top-down, so row y starts at bits + rowBytes * y with no
    // flip.
    format.bmiHeader.biHeight = -static_cast<LONG>(height);
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    r->bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    r->bits = static_cast<uint8_t*>(bits);
    // The row table comes from malloc rather than a vector, because a longjmp would skip a
    // destructor.
    r->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!r->bitmap || !r->rows) {
        r->error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        r->rows[y] = r->bits + rowBytes * y;
    png_read_image(r->png, r->rows);
    // Interlace handling lets png_read_image run every pass itself; read_end then consumes the
    // chunks after the image data.
    png_read_end(r->png, nullptr);
    return true;
}

struct Writing {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    png_bytep row = nullptr;
};

// Row y of the picture, top first, as RGBA.
void RgbaRow(const Surface& surface, int y, bool opaque, png_bytep out)
{
    for (int x = 0; x < surface.width; ++x) {
        uint32_t pixel = surface.Read(x, y);
        // Read gives red in bits 16 to 23, so 0x80FF2010 becomes the bytes FF 20 10 80, or FF 20
        // 10 FF when opaque.
        out[4 * x] = (pixel >> 16) & 0xFF;
        out[4 * x + 1] = (pixel >> 8) & 0xFF;
        out[4 * x + 2] = pixel & 0xFF;
        out[4 * x + 3] = opaque ? 0xFF : (pixel >> 24) & 0xFF;
    }
}

bool Encode(Writing* w, const Surface* surface, bool opaque)
{
    w->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
    if (!w->png)
        return false;
    w->info = png_create_info_struct(w->png);
    if (!w->info)
        return false;
    // Every libpng failure after this point comes back here; WritePng then destroys the structures
    // and frees the row.
    if (setjmp(png_jmpbuf(w->png)))
        return false;
    png_init_io(w->png, w->file);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(surface->width), static_cast<png_uint_32>(surface->height),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w->png, w->info);
    for (int y = 0; y < surface->height; ++y) {
        RgbaRow(*surface, y, opaque, w->row);
        png_write_row(w->png, w->row);
    }
    png_write_end(w->png, nullptr);
    return true;
}

}  // namespace

namespace tessel::platform {

HBITMAP ReadPng(const void* data, size_t size, bool* hasAlpha)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Data shorter than the 8-byte signature, or with a different signature, is refused before
    // libpng is involved.
    if (!data || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The header's size is checked before libpng allocates anything for it.
    if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
        auto word = [&](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                   bytes[at + 3];
        };
        // Width and height are the big-endian words at bytes 16 and 20 of a leading IHDR chunk;
        // they are held in 64 bits, so width * height * 4 cannot overflow.
        uint64_t width = word(16), height = word(20);
        if (width > kMaxPngSide || height > kMaxPngSide || width * height * 4 > kMaxPngBytes) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    Source source{bytes, size, 0};
    Reading reading;
    bool done = Decode(&reading, &source);
    // Cleanup runs after success and after a longjmp alike; the info pointer is passed only when
    // it was created.
    if (reading.png)
        png_destroy_read_struct(&reading.png, reading.info ? &reading.info : nullptr, nullptr);
    std::free(reading.rows);
    if (!done) {
        // On failure the half-made section is deleted and the error recorded in the record is
        // reported; hasAlpha is left untouched.
        if (reading.bitmap)
            DeleteObject(reading.bitmap);
        SetLastError(reading.error);
        return nullptr;
    }
    if (hasAlpha)
        *hasAlpha = reading.alpha;
    return reading.bitmap;
}

HBITMAP ReadPngFile(const std::wstring& path, bool* hasAlpha)
{
    // Any failure to open, not only a missing file, is reported as ERROR_FILE_NOT_FOUND.
    FILE* file = std::fopen(NativePathUtf8(path).c_str(), "rb");
    if (!file) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::string bytes;
    char buffer[65536];
    size_t n;
    // Appending stops once the buffer passes kMaxPngBytes, and ReadPng judges whatever was read.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && bytes.size() <= kMaxPngBytes)
        bytes.append(buffer, n);
    std::fclose(file);
    return ReadPng(bytes.data(), bytes.size(), hasAlpha);
}

bool WritePng(HBITMAP handle, const std::wstring& path, PngAlpha alpha)
{
    // An unknown handle returns false with the error Find set.
    std::shared_ptr<Bitmap> bitmap = Find<Bitmap>(handle, OBJ_BITMAP);
    if (!bitmap)
        return false;
    Surface surface = bitmap->View();
    Writing writing;
    writing.file = std::fopen(NativePathUtf8(path).c_str(), "wb");
    if (!writing.file) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    writing.row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(surface.width) * 4));
    // A failed row allocation skips encoding and ends as ERROR_WRITE_FAULT, like any libpng
    // failure.
    bool done = writing.row && Encode(&writing, &surface, alpha == PngAlpha::Opaque);
    if (writing.png)
        png_destroy_write_struct(&writing.png, writing.info ? &writing.info : nullptr);
    std::free(writing.row);
    // The file is always closed, and a failed close fails the write too, since buffered data may
    // not have reached the file.
    done = std::fclose(writing.file) == 0 && done;
    if (!done)
        SetLastError(ERROR_WRITE_FAULT);
    return done;
}

bool SnapshotPng(HDC dc, const std::wstring& path)
{
    // Writes the DC's selected bitmap with alpha forced to 0xFF.
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    return bitmap && WritePng(static_cast<HBITMAP>(bitmap), path, PngAlpha::Opaque);
}

}  // namespace tessel::platform
