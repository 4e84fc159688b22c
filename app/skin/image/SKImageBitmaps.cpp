/*
 * Loads, inspects and converts 32-bit alpha bitmaps, icons and PNG pictures, and draws them with
 * alpha blending, colour-key transparency, tinting and greying. Most converters follow one path:
 * ReadBitmapPixels copies a bitmap's pixels bottom-up, in B, G, R, A byte order, into an
 * AlphaPixels, and SectionFromHeader makes a DIB section from that same header to receive the
 * changed pixels. Each result is therefore a new bitmap, and the input stays the caller's. The
 * resource and file readers check a picture's header bytes first and then pick the PNG loader, the
 * 32-bit reader or the system bitmap loader. The CSKImageManager blends use the draw helpers'
 * AlphaBlend and TransparentBlt pointers when these are present, and otherwise fall back to
 * hand-written pixel loops; they always fall back once ForceManualBlendForTest has set the shared
 * flag.
 */
#include "app/skin/image/SKImageBitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKGraphicBitmapPng.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "win/file.h"
#include "win/gdi.h"
#include "win/imagelist.h"
#include "win/muldiv.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

namespace {

constexpr UINT kInfoBlockSize = 52;  // the 40-byte header and three colour masks

// The pixels of a 32-bit bitmap, read bottom-up, with its header.
struct AlphaPixels {
    // The header GetDIBits is asked with: 40 bytes, one plane, 32 bits, BI_RGB, and a positive
    // height so that row 0 is the bottom row.
    BITMAPINFOHEADER header{};
    // Exactly biSizeImage bytes; a row is width × 4 bytes with no padding, because 32-bit rows are
    // already 4-byte aligned.
    std::vector<BYTE> bytes;
};

// Fills out only for a bitmap of 32 bits per pixel with positive width and height. Anything else
// gives false, and so do a failed allocation and a GetDIBits call that returns fewer rows than the
// height.
bool ReadBitmapPixels(HBITMAP bitmap, AlphaPixels* out)
{
    BITMAP info{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmBitsPixel != 32 || info.bmWidth <= 0 ||
        info.bmHeight <= 0)
        return false;
    out->header.biSize = 40;
    out->header.biWidth = info.bmWidth;
    out->header.biHeight = info.bmHeight;
    out->header.biPlanes = 1;
    out->header.biBitCount = 32;
    out->header.biCompression = BI_RGB;
    // Example: a 16 × 8 bitmap needs 512 bytes.
    out->header.biSizeImage = DWORD(info.bmWidth) * DWORD(info.bmHeight) * 4;
    try {
        out->bytes.resize(out->header.biSizeImage);
    } catch (const std::bad_alloc&) {
        return false;
    }
    BITMAPINFO request{};
    request.bmiHeader = out->header;
    // GetDIBits needs a device context; the screen's will do, since the request gives the pixel
    // format in full.
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, UINT(info.bmHeight), out->bytes.data(), &request, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    return rows == info.bmHeight;
}

// A section that comes back without a pixel pointer is deleted, so a non-null result always has
// writable bits for the callers' memcpy; *bits is null whenever the result is.
HBITMAP SectionFromHeader(const BITMAPINFOHEADER& header, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader = header;
    void* pixels = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section && !pixels) {
        ::DeleteObject(section);
        section = nullptr;
    }
    if (bits)
        *bits = section ? pixels : nullptr;
    return section;
}

// The bytes of a resource; null when missing.
const BYTE* ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size)
{
    HRSRC resource = ::FindResourceW(module, name, type);
    if (!resource)
        return nullptr;
    // *size is written once the resource is found, but a resource that fails to load still gives
    // null.
    HGLOBAL loaded = ::LoadResource(module, resource);
    *size = ::SizeofResource(module, resource);
    return loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
}

// True only when ReadFile succeeds and delivers all count bytes; a short read at the end of the
// file counts as a failure.
bool ReadExactly(HANDLE file, void* buffer, DWORD count)
{
    DWORD done = 0;
    return ::ReadFile(file, buffer, count, &done, nullptr) && done == count;
}

HANDLE OpenForReading(LPCWSTR path)
{
    // Sharing both read and write lets the code inspect a file that another handle already holds
    // open for writing.
    return ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

HMODULE ApplicationResources()
{
    // Every overload that takes no module reads from MFC's current resource handle.
    return AfxGetResourceHandle();
}

// Set only by ForceManualBlendForTest. While it is true, BlendImage, BlendImageConstant and
// BlitTransparent skip the system functions and use the hand-written paths.
bool g_forceManualBlend = false;

// The hand blend of Part of BlendImage and BlendImageConstant: target ×
// (255 − a) / 255 + source per colour channel, a the pixel's alpha scaled
// by the constant.
BOOL ManualBlend(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect, int constant)
{
    // A non-zero layout means the DC is mirrored. The pixel loop then reads that DC's copy from
    // right to left, so the blend lines up with what was drawn.
    const DWORD targetLayout = CSKDrawHelpers::GetDCLayout(target->m_hDC);
    const DWORD sourceLayout = CSKDrawHelpers::GetDCLayout(source->m_hDC);
    const int width = targetRect.Width(), height = targetRect.Height();
    if (width <= 0 || height <= 0)
        return FALSE;
    void* sourceBits = nullptr;
    void* targetBits = nullptr;
    void* resultBits = nullptr;
    // All three sections have the target's size: the source is stretched into sourceBits, the
    // target is copied into targetBits, and the blend is written to resultBits.
    HBITMAP sourcePicture = MakeAlphaSection(source->m_hDC, width, height, &sourceBits);
    HBITMAP targetPicture = MakeAlphaSection(source->m_hDC, width, height, &targetBits);
    HBITMAP result = MakeAlphaSection(source->m_hDC, width, height, &resultBits);
    BOOL done = FALSE;
    if (sourcePicture && targetPicture && result) {
        HDC sourceDc = ::CreateCompatibleDC(source->m_hDC);
        HDC targetDc = ::CreateCompatibleDC(source->m_hDC);
        ::SetLayout(sourceDc, 0);
        ::SetLayout(targetDc, 0);
        ::SetStretchBltMode(sourceDc, COLORONCOLOR);
        ::SetStretchBltMode(targetDc, COLORONCOLOR);
        HGDIOBJ oldSource = ::SelectObject(sourceDc, sourcePicture);
        HGDIOBJ oldTarget = ::SelectObject(targetDc, targetPicture);
        const bool copied =
            ::StretchBlt(sourceDc, 0, 0, width, height, source->m_hDC, sourceRect.left, sourceRect.top,
                         sourceRect.Width(), sourceRect.Height(), SRCCOPY) &&
            ::BitBlt(targetDc, 0, 0, width, height, target->m_hDC, targetRect.left, targetRect.top, SRCCOPY);
        // Both copies must succeed; otherwise done stays FALSE and the target is left untouched.
        if (copied) {
            const auto* s = static_cast<const BYTE*>(sourceBits);
            const auto* t = static_cast<const BYTE*>(targetBits);
            auto* r = static_cast<BYTE*>(resultBits);
            for (int y = 0; y < height; ++y) {
                // The three sections share width and height, so one row offset serves all of them.
                const size_t row = size_t(y) * width * 4;
                for (int x = 0; x < width; ++x) {
                    const int sx = sourceLayout ? width - 1 - x : x;
                    const int tx = targetLayout ? width - 1 - x : x;
                    const BYTE* sp = s + row + size_t(sx) * 4;
                    const BYTE* tp = t + row + size_t(tx) * 4;
                    BYTE* rp = r + row + size_t(x) * 4;
                    // Source colours are taken as premultiplied: the target keeps (255 − a)/255 of
                    // itself and the source adds its colour scaled by the constant. With constant
                    // 255, a source channel of 200 at alpha 128 over a target of 100 gives 100 ×
                    // 127 / 255 = 49, plus 200, which is 249.
                    const int a = sp[3] * constant / 255;
                    for (int c = 0; c < 3; ++c)
                        rp[c] = BYTE(std::min(255, tp[c] * (255 - a) / 255 + sp[c] * constant / 255));
                    // The result's alpha is cleared; only its colour is copied back.
                    rp[3] = 0;
                }
            }
            ::SelectObject(sourceDc, result);
            done = ::BitBlt(target->m_hDC, targetRect.left, targetRect.top, width, height, sourceDc, 0, 0,
                            targetLayout ? (SRCCOPY | NOMIRRORBITMAP) : SRCCOPY);
        }
        ::SelectObject(sourceDc, oldSource);
        ::SelectObject(targetDc, oldTarget);
        ::DeleteDC(sourceDc);
        ::DeleteDC(targetDc);
    }
    // Each section is deleted after the DCs have let go of it, including when one of the three
    // failed to be made.
    for (HBITMAP picture : {sourcePicture, targetPicture, result})
        if (picture)
            ::DeleteObject(picture);
    return done;
}

// TintDcArea and GreyDcArea: the area through a 32-bit section.
template <class Convert> BOOL ConvertDcArea(CDC* dc, const CRect& rect, Convert convert)
{
    // A null DC or an empty rect gives FALSE with nothing drawn.
    if (!dc || rect.IsRectEmpty())
        return FALSE;
    void* bits = nullptr;
    HBITMAP section = MakeAlphaSection(dc->m_hDC, rect.Width(), rect.Height(), &bits);
    if (!section)
        return FALSE;
    HDC memory = ::CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, section);
    ::BitBlt(memory, 0, 0, rect.Width(), rect.Height(), dc->m_hDC, rect.left, rect.top, SRCCOPY);
    DIBSECTION info{};
    ::GetObjectW(section, sizeof(info), &info);
    BOOL done = FALSE;
    // The area is converted in place and copied back only if the section really has 32 bits in one
    // plane; otherwise the DC stays as it was.
    if (info.dsBm.bmBitsPixel == 32 && info.dsBm.bmPlanes == 1) {
        for (int y = 0; y < info.dsBm.bmHeight; ++y) {
            // Uses bmWidthBytes, the row stride GDI reports, rather than assuming width × 4.
            BYTE* row = static_cast<BYTE*>(bits) + size_t(y) * info.dsBm.bmWidthBytes;
            for (int x = 0; x < info.dsBm.bmWidth; ++x)
                convert(row + size_t(x) * 4);
        }
        done = ::BitBlt(dc->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), memory, 0, 0, SRCCOPY);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(section);
    return done;
}

}  // namespace

// The exponent GreyDcArea's default mode applies to luminance: 0.5 lifts dark greys, so 64 of 255
// becomes about 127.
double CSKImageManager::m_dDisabledGamma = 0.5;
// GreyDcArea divides every pixel's alpha by this value; 1.0 leaves alpha as it is.
double CSKImageManager::m_dDisabledAlphaDivisor = 1.0;

// A bottom-up 32-bit BI_RGB section of the given size. *bits receives the pixel pointer, which is
// null when creation failed.
HBITMAP MakeAlphaSection(HDC dc, int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bits)
        *bits = pixels;
    return section;
}

// Hands the caller two new[] arrays, both of which the caller must delete[]. The first is a zeroed
// 52-byte block whose first 40 bytes hold the header; the second holds the pixel bytes. On any
// failure neither array is handed out and the function returns FALSE.
BOOL ReadAlphaPixels(HDC, HBITMAP bitmap, BITMAPINFO** header, BYTE** pixels, UINT* size)
{
    AlphaPixels read;
    if (!header || !pixels || !ReadBitmapPixels(bitmap, &read))
        return FALSE;
    auto* block = new (std::nothrow) BYTE[kInfoBlockSize]();
    auto* bytes = new (std::nothrow) BYTE[read.bytes.size()];
    if (!block || !bytes) {
        delete[] block;
        delete[] bytes;
        return FALSE;
    }
    std::memcpy(block, &read.header, sizeof(read.header));
    std::memcpy(bytes, read.bytes.data(), read.bytes.size());
    *header = reinterpret_cast<BITMAPINFO*>(block);
    *pixels = bytes;
    if (size)
        *size = UINT(read.bytes.size());
    return TRUE;
}

// A fresh section holding the same 32-bit pixels, with the source bitmap unchanged; on failure it
// gives null, and *bits is then null too.
HBITMAP DuplicateAlphaBitmap(HBITMAP bitmap, void** bits)
{
    AlphaPixels read;
    if (!ReadBitmapPixels(bitmap, &read))
        return nullptr;
    void* pixels = nullptr;
    HBITMAP copy = SectionFromHeader(read.header, &pixels);
    if (copy)
        std::memcpy(pixels, read.bytes.data(), read.bytes.size());
    if (bits)
        *bits = pixels;
    return copy;
}

// Copies a 32-bit bitmap with each colour channel multiplied by its alpha; for example, 200 at
// alpha 128 becomes 100. When alpha is given, it is an in-out flag: it becomes 1 at the first
// pixel that shows it is needed, and otherwise keeps its incoming value.
HBITMAP MakePremultipliedCopy(HBITMAP bitmap, DWORD* alpha, void** bits)
{
    AlphaPixels read;
    if (!ReadBitmapPixels(bitmap, &read))
        return nullptr;
    void* pixels = nullptr;
    HBITMAP copy = SectionFromHeader(read.header, &pixels);
    if (!copy)
        return nullptr;
    auto* out = static_cast<BYTE*>(pixels);
    bool transparentSeen = false;
    for (size_t i = 0; i < read.bytes.size(); i += 4) {
        const BYTE* in = &read.bytes[i];
        const int a = in[3];
        for (int c = 0; c < 3; ++c)
            out[i + c] = BYTE(in[c] * a / 255);
        out[i + 3] = BYTE(a);
        if (alpha) {
            // The order of pixels matters. A transparent pixel only marks that one was seen. A
            // later pixel sets the flag if it is partly transparent, comes after a transparent
            // one, or meets an incoming flag of 0xFFFFFFFF. So opaque pixels that all come before
            // the transparent ones (bottom rows first) leave 0 unchanged.
            if (a == 0)
                transparentSeen = true;
            else if (a != 255 || transparentSeen || *alpha == 0xFFFFFFFF)
                *alpha = 1;
        }
    }
    // When the flag is still 0, the original pixels replace the premultiplied ones, so fully
    // transparent pixels keep their colours instead of turning black.
    if (alpha && *alpha == 0)
        std::memcpy(out, read.bytes.data(), read.bytes.size());
    if (bits)
        *bits = pixels;
    return copy;
}

// A copy with each row reversed from left to right; for width 4, output column 0 takes input
// column 3. The rows keep their order.
HBITMAP MirrorAlphaRows(HBITMAP bitmap)
{
    AlphaPixels read;
    if (!ReadBitmapPixels(bitmap, &read))
        return nullptr;
    void* pixels = nullptr;
    HBITMAP copy = SectionFromHeader(read.header, &pixels);
    if (!copy)
        return nullptr;
    const int width = read.header.biWidth, height = read.header.biHeight;
    auto* out = static_cast<DWORD*>(pixels);
    const auto* in = reinterpret_cast<const DWORD*>(read.bytes.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * width + x] = in[size_t(y) * width + (width - 1 - x)];
    return copy;
}

// Cuts a strip into n side-by-side pieces, each width / n wide and as tall as the strip, stored in
// results[0..n−1]. For example, width 100 with n = 3 gives 33-pixel pieces, and the last column is
// not copied. A width below n fails. If any piece cannot be made, the pieces already made are
// deleted and set to null.
BOOL CutAlphaStrip(HBITMAP bitmap, int n, HBITMAP* results)
{
    AlphaPixels read;
    if (n <= 0 || !results || !ReadBitmapPixels(bitmap, &read))
        return FALSE;
    BITMAPINFOHEADER header = read.header;
    const int pieceWidth = header.biWidth / n;
    if (pieceWidth <= 0)
        return FALSE;
    header.biWidth = pieceWidth;
    header.biSizeImage /= DWORD(n);
    std::vector<void*> bits(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        results[i] = SectionFromHeader(header, &bits[size_t(i)]);
        if (!results[i]) {
            for (int j = 0; j < i; ++j) {
                ::DeleteObject(results[j]);
                results[j] = nullptr;
            }
            return FALSE;
        }
    }
    const auto* in = reinterpret_cast<const DWORD*>(read.bytes.data());
    const int width = read.header.biWidth;
    // Each source row is split n ways: piece i takes the pixels from i × pieceWidth up to (i + 1)
    // × pieceWidth − 1 of that row.
    for (int y = 0; y < header.biHeight; ++y)
        for (int i = 0; i < n; ++i)
            std::memcpy(static_cast<DWORD*>(bits[size_t(i)]) + size_t(y) * pieceWidth,
                        in + size_t(y) * width + size_t(i) * pieceWidth, size_t(pieceWidth) * 4);
    return TRUE;
}

// A 24-bit copy for surfaces that have no alpha. A pixel with alpha 120 or more keeps its colour,
// scaled by 255 >> 8 (so 255 becomes 254); any more transparent pixel takes the background colour.
HBITMAP FlattenAlphaBitmap(HBITMAP bitmap, COLORREF background)
{
    AlphaPixels read;
    if (!ReadBitmapPixels(bitmap, &read))
        return nullptr;
    BITMAPINFOHEADER header = read.header;
    header.biBitCount = 24;
    header.biSizeImage = 0;
    void* pixels = nullptr;
    HBITMAP flat = SectionFromHeader(header, &pixels);
    if (!flat)
        return nullptr;
    const int width = header.biWidth;
    // 24-bit rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and is given 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    for (int y = 0; y < header.biHeight; ++y) {
        BYTE* out = static_cast<BYTE*>(pixels) + stride * y;
        const BYTE* in = read.bytes.data() + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            if (in[3] >= 120) {
                for (int c = 0; c < 3; ++c)
                    out[c] = BYTE((in[c] * 255) >> 8);
            } else {
                // COLORREF holds red in its low byte, while DIB pixels store blue first, so the
                // channels are written in reverse order.
                out[0] = GetBValue(background);
                out[1] = GetGValue(background);
                out[2] = GetRValue(background);
            }
        }
    }
    return flat;
}

// Reads through ReadAlphaBitmapResource, so only 32-bit bitmap resources can be flattened. The
// intermediate bitmap is deleted whether or not flattening succeeds.
HBITMAP FlattenAlphaBitmap(UINT resourceId, COLORREF background)
{
    HBITMAP read = ReadAlphaBitmapResource(resourceId);
    if (!read)
        return nullptr;
    HBITMAP flat = FlattenAlphaBitmap(read, background);
    ::DeleteObject(read);
    return flat;
}

COLORREF PixelOfBitmap(HBITMAP bitmap, int x, int y)
{
    // The bitmap is selected into a memory DC so that GetPixel can read it; for a point outside
    // the bitmap, GDI returns CLR_INVALID.
    CSKCompatibleDC dc(nullptr, bitmap);
    return dc.GetPixel(x, y);
}

COLORREF PixelOfBitmapResource(UINT resourceId, int x, int y)
{
    // Also gives CLR_INVALID when the resource is missing; the loaded bitmap is deleted after the
    // read.
    HBITMAP bitmap = ::LoadBitmapW(ApplicationResources(), MAKEINTRESOURCEW(resourceId));
    if (!bitmap)
        return CLR_INVALID;
    const COLORREF color = PixelOfBitmap(bitmap, x, y);
    ::DeleteObject(bitmap);
    return color;
}

// Takes the size from the icon's mask. A monochrome icon has no colour bitmap, and its mask stacks
// two halves, so its height is halved: a 32 × 64 mask gives 32 × 32. GetIconInfo's bitmaps belong
// to the caller and are deleted here. A null or unreadable icon gives 0 × 0.
SIZE IconPixelSize(HICON icon)
{
    SIZE size{0, 0};
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return size;
    BITMAP mask{};
    if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof(mask), &mask)) {
        size.cx = mask.bmWidth;
        size.cy = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    }
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    return size;
}

// Returns a new icon, owned by the caller, newWidth wide with its height scaled in proportion by
// MulDiv: 32 × 24 resized to 16 gives 16 × 12. A zero newWidth, or a width and height that are
// both zero, gives null; an unchanged width gives a plain copy.
HICON ResizeIcon(HICON icon, int width, int height, int newWidth)
{
    if (newWidth == 0 || (width == 0 && height == 0))
        return nullptr;
    if (width == newWidth)
        return ::CopyIcon(icon);
    const int newHeight = ::MulDiv(height, newWidth, width);
    HIMAGELIST list = ImageList_Create(newWidth, newHeight, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (!list)
        return nullptr;
    // The icon drawn at the new size, image and mask, as the list's one image.
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP image = MakeAlphaSection(screen, newWidth, newHeight);
    HBITMAP mask = ::CreateBitmap(newWidth, newHeight, 1, 1, nullptr);
    ::ReleaseDC(nullptr, screen);
    if (memory && image && mask) {
        HGDIOBJ old = ::SelectObject(memory, image);
        ::DrawIconEx(memory, 0, 0, icon, newWidth, newHeight, 0, nullptr, DI_IMAGE);
        ::SelectObject(memory, mask);
        ::DrawIconEx(memory, 0, 0, icon, newWidth, newHeight, 0, nullptr, DI_MASK);
        ::SelectObject(memory, old);
        // If any GDI object is missing, the list stays empty and ImageList_GetIcon returns null.
        ImageList_Add(list, image, mask);
    }
    if (memory)
        ::DeleteDC(memory);
    if (image)
        ::DeleteObject(image);
    if (mask)
        ::DeleteObject(mask);
    HICON resized = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
    return resized;
}

// Checks only the first four bytes of the PNG signature; an unopenable or shorter file gives
// FALSE.
BOOL FileHoldsPng(LPCWSTR path)
{
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE head[4]{};
    const bool read = ReadExactly(file, head, 4);
    ::CloseHandle(file);
    return read && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
}

// Skips the 14-byte file header. Bytes 14 and 15 of the info header are biBitCount in
// little-endian order, and a value of 32 counts as alpha.
BOOL FileHoldsAlphaBitmap(LPCWSTR path)
{
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BYTE fileHeader[14]{};
    BYTE infoHeader[40]{};
    const bool read = ReadExactly(file, fileHeader, 14) && ReadExactly(file, infoHeader, 40);
    ::CloseHandle(file);
    return read && (infoHeader[14] | infoHeader[15] << 8) == 32;
}

// Looks the name up under the resource type "PNG" only.
BOOL ResourceHoldsPng(HMODULE module, LPCWSTR name)
{
    DWORD size = 0;
    const BYTE* bytes = ResourceBytes(module, name, L"PNG", &size);
    return bytes && size >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

BOOL ResourceHoldsPng(UINT resourceId)
{
    return ResourceHoldsPng(ApplicationResources(), MAKEINTRESOURCEW(resourceId));
}

// RT_BITMAP resources begin directly with the info header, so biBitCount sits at byte 14 of the
// data itself.
BOOL ResourceHoldsAlphaBitmap(HMODULE module, LPCWSTR name)
{
    DWORD size = 0;
    const BYTE* bytes = ResourceBytes(module, name, RT_BITMAP, &size);
    return bytes && size >= 40 && (bytes[14] | bytes[15] << 8) == 32;
}

BOOL ResourceHoldsAlphaBitmap(UINT resourceId)
{
    return ResourceHoldsAlphaBitmap(ApplicationResources(), MAKEINTRESOURCEW(resourceId));
}

// Builds a section from a 32-bit RT_BITMAP resource, taking the pixels straight after the 40-byte
// header. A negative height, meaning top-down rows, is kept, and abs gives the row count.
HBITMAP ReadAlphaBitmapResource(HMODULE module, LPCWSTR name)
{
    DWORD size = 0;
    const BYTE* bytes = ResourceBytes(module, name, RT_BITMAP, &size);
    if (!bytes || size < 40)
        return nullptr;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes, 40);
    if (header.biBitCount != 32 || header.biWidth <= 0 || header.biHeight == 0)
        return nullptr;
    // Computed in 64 bits so that width × height cannot wrap before it is checked against the
    // bytes after the header; for example, 16 × 16 needs 1024 of them.
    const uint64_t image = uint64_t(header.biWidth) * uint64_t(std::abs(header.biHeight)) * 4;
    if (image > size - 40)
        return nullptr;
    header.biSize = 40;
    header.biSizeImage = DWORD(image);
    header.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP section = SectionFromHeader(header, &pixels);
    if (section)
        std::memcpy(pixels, bytes + 40, size_t(image));
    return section;
}

HBITMAP ReadAlphaBitmapResource(UINT resourceId)
{
    return ReadAlphaBitmapResource(ApplicationResources(), MAKEINTRESOURCEW(resourceId));
}

// Returns a section for the first 32-bit entry whose width byte equals width, or for the first
// 32-bit entry of any width when width is 0. Reads the 6-byte directory (type 1, then the entry
// count) and then 16-byte entries. Entries that don't lie inside the file or don't read whole are
// skipped, and if none serves the result is null.
HBITMAP ReadAlphaBitmapFromIconFile(LPCWSTR path, int width)
{
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    HBITMAP result = nullptr;
    BYTE directory[6]{};
    const DWORD fileSize = ::GetFileSize(file, nullptr);
    if (ReadExactly(file, directory, 6) && (directory[2] | directory[3] << 8) == 1) {
        const int count = directory[4] | directory[5] << 8;
        std::vector<BYTE> entries(size_t(count) * 16);
        if (count > 0 && ReadExactly(file, entries.data(), DWORD(entries.size()))) {
            for (int i = 0; i < count && !result; ++i) {
                const BYTE* entry = &entries[size_t(i) * 16];
                const int bits = entry[6] | entry[7] << 8;
                // Bytes 8 to 11 of an entry give its image size and bytes 12 to 15 its file
                // offset, both little-endian.
                const DWORD bytes = DWORD(entry[8] | entry[9] << 8 | entry[10] << 16 | DWORD(entry[11]) << 24);
                const DWORD offset = DWORD(entry[12] | entry[13] << 8 | entry[14] << 16 | DWORD(entry[15]) << 24);
                if (bits != 32 || (width != 0 && entry[0] != width))
                    continue;
                // offset is checked against fileSize first, so fileSize − offset cannot wrap.
                if (bytes < 40 || fileSize == INVALID_FILE_SIZE || offset > fileSize || bytes > fileSize - offset)
                    continue;
                std::vector<BYTE> image(bytes);
                if (::SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
                    !ReadExactly(file, image.data(), bytes))
                    continue;
                BITMAPINFOHEADER header{};
                std::memcpy(&header, image.data(), 40);
                if (header.biBitCount != 32 || header.biWidth <= 0 || header.biHeight <= 1)
                    continue;
                // An icon image's header height counts its colour rows and its mask rows together,
                // so the colour part is half: 64 in the header means 32 rows.
                header.biHeight /= 2;
                // The entry must hold its header and every pixel before anything is copied.
                const uint64_t pixels = uint64_t(header.biWidth) * uint64_t(header.biHeight) * 4;
                if (pixels > bytes - 40)
                    continue;
                header.biSize = 40;
                header.biSizeImage = DWORD(pixels);
                header.biCompression = BI_RGB;
                void* out = nullptr;
                result = SectionFromHeader(header, &out);
                if (result)
                    std::memcpy(out, image.data() + 40, size_t(pixels));
            }
        }
    }
    ::CloseHandle(file);
    return result;
}

// Tries PNG first, then a 32-bit bitmap read with its alpha, then LoadImageW for any other bitmap.
// *alpha tells the caller whether the chosen path kept per-pixel alpha; for PNGs it is the
// loader's own flag.
HBITMAP ReadImageResource(HMODULE module, LPCWSTR name, BOOL* alpha)
{
    if (ResourceHoldsPng(module, name)) {
        CSKGraphicBitmapPng png;
        if (!png.LoadFromResource(module, ::FindResourceW(module, name, L"PNG")))
            return nullptr;
        if (alpha)
            *alpha = png.m_bAlpha;
        // Detach passes the bitmap to the caller, so png's destruction leaves it alive.
        return static_cast<HBITMAP>(png.Detach());
    }
    const BOOL holdsAlpha = ResourceHoldsAlphaBitmap(module, name);
    if (alpha)
        *alpha = holdsAlpha;
    if (holdsAlpha)
        return ReadAlphaBitmapResource(module, name);
    return static_cast<HBITMAP>(::LoadImageW(module, name, IMAGE_BITMAP, 0, 0, 0));
}

HBITMAP ReadImageResource(LPCWSTR name, BOOL* alpha)
{
    return ReadImageResource(ApplicationResources(), name, alpha);
}

// Tries the same order for files. A 32-bit bitmap is loaded as a DIB section so its alpha bytes
// survive, and *alpha is written only when a bitmap was loaded.
HBITMAP ReadImageFile(LPCWSTR path, BOOL* alpha)
{
    if (FileHoldsPng(path)) {
        CSKGraphicBitmapPng png;
        if (!png.LoadFromFile(path))
            return nullptr;
        if (alpha)
            *alpha = png.m_bAlpha;
        return static_cast<HBITMAP>(png.Detach());
    }
    const BOOL holdsAlpha = FileHoldsAlphaBitmap(path);
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | (holdsAlpha ? LR_CREATEDIBSECTION : 0)));
    if (bitmap && alpha)
        *alpha = holdsAlpha;
    // Other pictures would take the system's picture loader, which is absent.
    return bitmap;
}

// True on an NT-platform system with a major version of 5 or more.
BOOL RunsOnWindows2000OrLater()
{
    const OSVERSIONINFOW& version = SKSystemVersion();
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

BOOL CommonControlsAtLeast6()
{
    return SKCommonControlsVersion() > 0x5FFFF;
}

void CSKImageManager::ForceManualBlendForTest(BOOL force)
{
    g_forceManualBlend = force != FALSE;
}

// A per-pixel blend of a premultiplied source (AC_SRC_ALPHA, constant 255), stretched to
// targetRect. The hand blend runs when forced, when a mirrored target DC is used on Windows 9x,
// when there is no AlphaBlend pointer, or, before Windows 2000, when the source rect is off 0,0 or
// the target top is negative.
BOOL CSKImageManager::BlendImage(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect)
{
    if (!target || !source)
        return FALSE;
    CSKDrawHelpers* helpers = DrawHelpers();
    const bool manual =
        g_forceManualBlend || (CSKDrawHelpers::GetDCLayout(target->m_hDC) && SKIsWindows9x()) ||
        !helpers->m_pfnAlphaBlend ||
        (!SKIsWindows2000OrLater() && (sourceRect.left != 0 || sourceRect.top != 0 || targetRect.top < 0));
    if (manual)
        return ManualBlend(target, targetRect, source, sourceRect, 255);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return helpers->m_pfnAlphaBlend(target->m_hDC, targetRect.left, targetRect.top, targetRect.Width(),
                                    targetRect.Height(), source->m_hDC, sourceRect.left, sourceRect.top,
                                    sourceRect.Width(), sourceRect.Height(), blend);
}

// Blends the whole source at one constant alpha; AlphaFormat 0 makes AlphaBlend ignore the pixels'
// own alpha, so alpha 128 gives about an even mix. It falls back under the same conditions as
// BlendImage, minus the negative-top test.
BOOL CSKImageManager::BlendImageConstant(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect,
                                         BYTE alpha)
{
    if (!target || !source)
        return FALSE;
    CSKDrawHelpers* helpers = DrawHelpers();
    const bool manual = g_forceManualBlend || (CSKDrawHelpers::GetDCLayout(target->m_hDC) && SKIsWindows9x()) ||
                        !helpers->m_pfnAlphaBlend ||
                        (!SKIsWindows2000OrLater() && (sourceRect.left != 0 || sourceRect.top != 0));
    if (manual)
        return ManualBlend(target, targetRect, source, sourceRect, 255);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    return helpers->m_pfnAlphaBlend(target->m_hDC, targetRect.left, targetRect.top, targetRect.Width(),
                                    targetRect.Height(), source->m_hDC, sourceRect.left, sourceRect.top,
                                    sourceRect.Width(), sourceRect.Height(), blend);
}

// Draws the source while leaving out every pixel of the transparent colour. TransparentBlt is used
// on Windows 2000 or later when present and not forced off. Otherwise a monochrome mask and a
// masked colour copy are combined onto the target with AND and then OR.
BOOL CSKImageManager::BlitTransparent(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect,
                                      COLORREF transparent)
{
    if (!target || !source)
        return FALSE;
    CSKDrawHelpers* helpers = DrawHelpers();
    if (!g_forceManualBlend && SKIsWindows2000OrLater() && helpers->m_pfnTransparentBlt)
        return helpers->m_pfnTransparentBlt(target->m_hDC, targetRect.left, targetRect.top, targetRect.Width(),
                                            targetRect.Height(), source->m_hDC, sourceRect.left, sourceRect.top,
                                            sourceRect.Width(), sourceRect.Height(), transparent);
    const int width = sourceRect.Width(), height = sourceRect.Height();
    if (width <= 0 || height <= 0)
        return FALSE;
    // Sets the colours used when monochrome is copied to colour: a mask bit of 1 becomes white and
    // keeps the target, and 0 becomes black and clears it. Both colours are restored before
    // returning.
    const COLORREF oldBack = target->SetBkColor(RGB(255, 255, 255));
    const COLORREF oldText = target->SetTextColor(RGB(0, 0, 0));
    BOOL done = FALSE;
    HDC colorDc = ::CreateCompatibleDC(target->m_hDC);
    HDC maskDc = ::CreateCompatibleDC(target->m_hDC);
    HBITMAP color = ::CreateCompatibleBitmap(target->m_hDC, width, height);
    HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    if (colorDc && maskDc && color && mask) {
        HGDIOBJ oldColor = ::SelectObject(colorDc, color);
        HGDIOBJ oldMask = ::SelectObject(maskDc, mask);
        done = ::BitBlt(colorDc, 0, 0, width, height, source->m_hDC, sourceRect.left, sourceRect.top, SRCCOPY);
        ::SetBkColor(colorDc, transparent);
        done = done && ::BitBlt(maskDc, 0, 0, width, height, colorDc, 0, 0, SRCCOPY);
        // A black key needs no extra pass: its pixels are already black and add nothing in the
        // final OR.
        if (done && (transparent & 0xFFFFFF) != 0) {
            // Key pixels of the copy turn black: AND with the mask seen as
            // black (0) where it is 1, white elsewhere.
            ::SetBkColor(colorDc, RGB(0, 0, 0));
            ::SetTextColor(colorDc, RGB(255, 255, 255));
            done = ::BitBlt(colorDc, 0, 0, width, height, maskDc, 0, 0, SRCAND);
        }
        if (done) {
            // Equal sizes use BitBlt; otherwise both passes stretch the same way, so the mask and
            // the colour stay aligned.
            const bool same = targetRect.Width() == width && targetRect.Height() == height;
            if (same) {
                done = ::BitBlt(target->m_hDC, targetRect.left, targetRect.top, width, height, maskDc, 0, 0, SRCAND) &&
                       ::BitBlt(target->m_hDC, targetRect.left, targetRect.top, width, height, colorDc, 0, 0, SRCPAINT);
            } else {
                done = ::StretchBlt(target->m_hDC, targetRect.left, targetRect.top, targetRect.Width(),
                                    targetRect.Height(), maskDc, 0, 0, width, height, SRCAND) &&
                       ::StretchBlt(target->m_hDC, targetRect.left, targetRect.top, targetRect.Width(),
                                    targetRect.Height(), colorDc, 0, 0, width, height, SRCPAINT);
            }
        }
        ::SelectObject(colorDc, oldColor);
        ::SelectObject(maskDc, oldMask);
    }
    if (colorDc)
        ::DeleteDC(colorDc);
    if (maskDc)
        ::DeleteDC(maskDc);
    if (color)
        ::DeleteObject(color);
    if (mask)
        ::DeleteObject(mask);
    target->SetBkColor(oldBack);
    target->SetTextColor(oldText);
    return done;
}

// Blends part of bitmap into a width × height area at x, y. A zero source width or height means
// the target's own, so that axis is not stretched.
BOOL CSKImageManager::BlendBitmapArea(CDC* target, HBITMAP bitmap, int x, int y, int width, int height, int sourceX,
                                      int sourceY, int sourceWidth, int sourceHeight)
{
    if (!target || !bitmap)
        return FALSE;
    CSKCompatibleDC source(target, bitmap);
    return BlendImage(target, CRect(x, y, x + width, y + height), &source,
                      CRect(sourceX, sourceY, sourceX + (sourceWidth ? sourceWidth : width),
                            sourceY + (sourceHeight ? sourceHeight : height)));
}

// Draws an icon through BlendImage. A section is filled with the key value 0xFF00FF, the icon is
// drawn onto it, and each pixel is then recoded: one that still equals the key becomes fully
// transparent and every other becomes fully opaque. An icon pixel that equals the key is therefore
// left out too.
BOOL CSKImageManager::DrawIconComposited(CDC* target, int x, int y, int width, int height, HICON icon)
{
    if (!target || !icon)
        return FALSE;
    CRect rect(x, y, x + width, y + height);
    rect.NormalizeRect();
    if (rect.IsRectEmpty())
        return FALSE;
    void* bits = nullptr;
    HBITMAP section = MakeAlphaSection(target->m_hDC, rect.Width(), rect.Height(), &bits);
    if (!section)
        return FALSE;
    auto* pixels = static_cast<DWORD*>(bits);
    const size_t count = size_t(rect.Width()) * rect.Height();
    std::fill(pixels, pixels + count, 0xFF00FFu);
    BOOL done = FALSE;
    {
        CSKCompatibleDC memory(target, section);
        ::DrawIconEx(memory.m_hDC, width <= 0 ? -width : 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
        // Only the low 24 bits are compared, since DrawIconEx may also write alpha bytes.
        for (size_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0xFFFFFF) == 0xFF00FF ? 0 : (pixels[i] | 0xFF000000u);
        done = BlendImage(target, rect, &memory, CRect(0, 0, rect.Width(), rect.Height()));
    }
    ::DeleteObject(section);
    return done;
}

// Recolours an area in two tones: a pixel's luminance (0.299 R + 0.587 G + 0.114 B, over 255)
// picks a mix from dark at 0 to light at 1, so a grey of 128 lands about halfway. If either colour
// is kSKNoColor, the area is greyed instead.
BOOL CSKImageManager::TintDcArea(CDC* dc, const CRect& rect, COLORREF light, COLORREF dark)
{
    if (light == kSKNoColor || dark == kSKNoColor)
        return GreyDcArea(dc, rect);
    const double lightC[3] = {double(GetBValue(light)), double(GetGValue(light)), double(GetRValue(light))};
    const double darkC[3] = {double(GetBValue(dark)), double(GetGValue(dark)), double(GetRValue(dark))};
    return ConvertDcArea(dc, rect, [&](BYTE* p) {
        const double luminance = (0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]) / 255.0;
        for (int c = 0; c < 3; ++c)
            p[c] = BYTE(darkC[c] * (1 - luminance) + lightC[c] * luminance);
    });
}

// Greys in one of two modes. With contrast 0xFFFFFFFF, luminance is raised to the power
// m_dDisabledGamma; any other contrast, capped at 255, pushes the integer luminance toward white.
// Both modes divide alpha by m_dDisabledAlphaDivisor.
BOOL CSKImageManager::GreyDcArea(CDC* dc, const CRect& rect, DWORD contrast)
{
    const double gamma = m_dDisabledGamma;
    const double divisor = m_dDisabledAlphaDivisor;
    if (contrast == 0xFFFFFFFF) {
        return ConvertDcArea(dc, rect, [&](BYTE* p) {
            const double luminance = 0.299 * p[2] + 0.114 * p[0] + 0.587 * p[1];
            const BYTE grey = BYTE(std::min(255.0, std::pow(luminance / 255.0, gamma) * 255.0));
            p[0] = p[1] = p[2] = grey;
            p[3] = BYTE(std::min(255.0, p[3] / divisor));
        });
    }
    const int c = int(std::min<DWORD>(contrast, 255));
    return ConvertDcArea(dc, rect, [&](BYTE* p) {
        int u = (587 * p[1] + 114 * p[0] + 299 * p[2]) / 1000;
        // Example: luminance 100 with contrast 128 gives 100 + 155 × 128 / 255 = 177; contrast 0
        // keeps plain grey, and 255 turns everything white.
        u = std::min(255, u + (255 - u) * c / 255);
        p[0] = p[1] = p[2] = BYTE(u);
        p[3] = BYTE(std::min(255.0, p[3] / divisor));
    });
}
