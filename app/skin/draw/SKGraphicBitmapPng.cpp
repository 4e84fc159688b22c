#include "app/skin/draw/SKGraphicBitmapPng.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/skin/draw/SKSkinBounds.h"
#include "win/bitmap.h"
#include "win/resource.h"

namespace {

// A decoded image: rows of width × channels bytes, top to bottom.
struct PngPixels {
    BYTE* bytes = nullptr;  // malloc'ed, rowBytes apart
    size_t rowBytes = 0;
    UINT width = 0;
    UINT height = 0;
    UINT channels = 0;
};

// Where libpng's reads come from, and whether one came up short.
struct PngSource {
    CFile* file = nullptr;
};

void PngReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    size_t done = 0;
    while (done < length) {
        const UINT want = UINT(std::min<size_t>(length - done, 1u << 30));
        UINT got = 0;
        try {
            got = source->file->Read(data + done, want);
        } catch (...) {  // a file's exception ends here, before libpng's frames
            got = 0;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done < length)
        png_error(png, "short read");  // longjmps to the decoder's guard
}

// libpng's messages are not shown; an error ends the decoding through its
// own jump.
void PngQuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngQuietWarning(png_structp, png_const_charp)
{
}

// Decodes the rest of a file whose 8 signature bytes were read and tested.
// The libpng calls stay in this function and jump back only into it, so no
// C++ exception crosses libpng's frames and no object with a destructor
// lives between the jump and its target.
bool PngDecode(PngSource* source, PngPixels* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Row pointers and pixels are malloc'ed, so that a jump leaves nothing
    // owned by a C++ object behind; they are freed after the jump as well.
    png_bytep volatile pixels = nullptr;
    png_bytepp volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(pixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, source, PngReadFromFile);
    png_set_sig_bytes(png, 8);
    // The header is refused before anything is allocated for the pixels
    // when it declares more than the image bounds allow.
    png_set_user_limits(png, skinbounds::kMaxImageSide, skinbounds::kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (!skinbounds::ImageFits(width, height))
        png_error(png, "image too large");
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE || depth < 8 || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background))
        png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.2, fileGamma);
    const int passes = png_set_interlace_handling(png);
    (void)passes;
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const UINT channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) || width == 0 || height == 0 || rowBytes < size_t(width) * channels ||
        rowBytes > std::numeric_limits<size_t>::max() / height)
        png_error(png, "unusable image");
    pixels = static_cast<png_bytep>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    out->bytes = pixels;
    out->rowBytes = rowBytes;
    out->width = width;
    out->height = height;
    out->channels = channels;
    return true;
}

HBITMAP PngMakeSection(const PngPixels& image)
{
    if (image.width > 0x7FFFFFFF / 4 || image.height > 0x7FFFFFFF)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = LONG(image.width);
    info.bmiHeader.biHeight = -LONG(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    if (!bits) {
        DeleteObject(bitmap);
        return nullptr;
    }
    auto* out = static_cast<BYTE*>(bits);
    for (UINT y = 0; y < image.height; ++y) {
        const BYTE* in = image.bytes + image.rowBytes * y;
        for (UINT x = 0; x < image.width; ++x, in += image.channels, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = image.channels == 4 ? in[3] : 0;
        }
    }
    return bitmap;
}

}  // namespace

BOOL CSKGraphicBitmapPng::LoadFromResource(HMODULE module, HRSRC resource)
{
    m_bAlpha = 0;
    DeleteObject();
    if (!resource)
        return FALSE;
    HGLOBAL loaded = ::LoadResource(module, resource);
    if (!loaded)
        return FALSE;
    auto* bytes = static_cast<BYTE*>(::LockResource(loaded));
    const DWORD size = ::SizeofResource(module, resource);
    if (!bytes || size <= 9)
        return FALSE;
    CMemFile file(bytes, size);
    return LoadFromStream(&file);
}

BOOL CSKGraphicBitmapPng::LoadFromFile(LPCWSTR path)
{
    m_bAlpha = 0;
    DeleteObject();
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    return LoadFromStream(&file);
}

BOOL CSKGraphicBitmapPng::LoadFromStream(CFile* file)
{
    m_bAlpha = 0;
    DeleteObject();
    if (!file)
        return FALSE;
    BYTE signature[8];
    if (file->Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return FALSE;
    PngSource source{file};
    PngPixels image;
    if (!PngDecode(&source, &image))
        return FALSE;
    HBITMAP bitmap = PngMakeSection(image);
    std::free(image.bytes);
    if (!bitmap)
        return FALSE;
    m_bAlpha = image.channels == 4 ? 1 : 0;
    Attach(bitmap);
    return TRUE;
}
