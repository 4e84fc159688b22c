/*
 * Holds one skin bitmap loaded from a file or a resource, optionally premultiplied, and paints
 * frames of it into destination rectangles as a nine-grid of stretched or tiled pieces. Load
 * refuses oversized images and passes the result to SetBitmap, which resets the cached solid
 * areas. FindSolidAreas then scans each frame for uniform regions that DrawImage and DrawPiece
 * paint as plain fills. ApplyColorFilters rewrites the pixels once through the owner. Opaque
 * images with a colour key go through an offscreen buffer and TransparentBlt; alpha images are
 * mirrored lazily for right-to-left contexts and alpha-blended. Two process-wide atomics hold the
 * default-owner source and the solid-fill switch.
 */
#include "app/skin/image/SKSkinImage.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/muldiv.h"

namespace {

// When false, IsSolidRectangle finds nothing, so every piece is drawn from the bitmap.
std::atomic<bool> g_skinImageSolidFill{true};
// Supplies the owner for images built without one. Null means such images get no owner.
std::atomic<ISKSkinImageOwner* (*)()> g_skinImageOwnerSource{nullptr};

// The 32-bit pixels of a bitmap, top row first whatever the bitmap's own
// order: the section's own bits when it is one, else a copy.
class SkinImagePixels {
public:
    // The bitmap is always blitted into a new 32-bit section, then copied into pixels_ with the
    // rows reversed. Any failure leaves ok() false.
    explicit SkinImagePixels(HBITMAP bitmap)
    {
        BITMAP info{};
        if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
            return;
        width_ = info.bmWidth;
        height_ = info.bmHeight;
        pixels_.resize(size_t(width_) * size_t(height_));
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        void* bits = nullptr;
        HBITMAP copy = MakeAlphaSection(screen, width_, height_, &bits);
        HDC source = CreateCompatibleDC(screen);
        if (copy && memory && source) {
            HGDIOBJ oldCopy = SelectObject(memory, copy);
            HGDIOBJ oldSource = SelectObject(source, bitmap);
            BitBlt(memory, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
            SelectObject(source, oldSource);
            SelectObject(memory, oldCopy);
            const auto* rows = static_cast<const DWORD*>(bits);
            for (int y = 0; y < height_; ++y)
                std::memcpy(&pixels_[size_t(y) * width_], rows + size_t(height_ - y - 1) * width_, size_t(width_) * 4);
            ok_ = true;
        }
        if (source)
            DeleteDC(source);
        if (copy)
            DeleteObject(copy);
        if (memory)
            DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    bool ok() const { return ok_; }
    // No bounds check: callers keep x within the width and y within the height.
    DWORD at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    DWORD* data() { return pixels_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // A bottom-up 32-bit section holding these pixels.
    HBITMAP MakeSection() const
    {
        HDC screen = GetDC(nullptr);
        void* bits = nullptr;
        HBITMAP section = MakeAlphaSection(screen, width_, height_, &bits);
        ReleaseDC(nullptr, screen);
        if (!section)
            return nullptr;
        auto* rows = static_cast<DWORD*>(bits);
        // The reverse of the constructor's flip: row y goes back to section row height-y-1.
        for (int y = 0; y < height_; ++y)
            std::memcpy(rows + size_t(height_ - y - 1) * width_, &pixels_[size_t(y) * width_], size_t(width_) * 4);
        return section;
    }

private:
    int width_ = 0;
    int height_ = 0;
    bool ok_ = false;
    std::vector<DWORD> pixels_;
};

bool SkinRectEmpty(const RECT& r)
{
    // A rect with zero or negative width or height counts as empty.
    return r.right <= r.left || r.bottom <= r.top;
}

void SkinFillRect(HDC dc, const RECT& rect, COLORREF color)
{
    // ExtTextOutW with ETO_OPAQUE and no text fills the rect with the background colour, which is
    // set for the call and then put back.
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

COLORREF SkinPixelColor(DWORD pixel)
{
    // Converts a 0xAARRGGBB pixel to a COLORREF, dropping alpha. For example, 0xFF336699 becomes
    // RGB(0x33,0x66,0x99).
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace

ISKSkinImageOwner* SKDefaultSkinImageOwner()
{
    ISKSkinImageOwner* (*source)() = g_skinImageOwnerSource.load();
    return source ? source() : nullptr;
}

void SKSetDefaultSkinImageOwner(ISKSkinImageOwner* (*source)())
{
    g_skinImageOwnerSource.store(source);
}

void CSKSkinImage::SetSolidFillForTest(BOOL on)
{
    g_skinImageSolidFill = on != FALSE;
}

// The default owner is fetched once, here; later changes to the source do not reach existing
// images.
CSKSkinImage::CSKSkinImage(ISKSkinImageOwner* owner) : m_manager(owner ? owner : SKDefaultSkinImageOwner())
{
}

CSKSkinImage::~CSKSkinImage()
{
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

BOOL CSKSkinImage::LoadFromFile(LPCWSTR path, BOOL premultiply)
{
    // Alpha is cleared before loading. A null path gives a null bitmap, and Load then fails.
    m_alpha = FALSE;
    BOOL thirtyTwo = FALSE;
    HBITMAP bitmap = path ? ReadImageFile(path, &thirtyTwo) : nullptr;
    return Load(bitmap, thirtyTwo, premultiply);
}

BOOL CSKSkinImage::LoadFromResource(HMODULE module, LPCWSTR name, BOOL premultiply)
{
    m_alpha = FALSE;
    if (!module || !name)
        return FALSE;
    BOOL thirtyTwo = FALSE;
    HBITMAP bitmap = ReadImageResource(module, name, &thirtyTwo);
    return Load(bitmap, thirtyTwo, premultiply);
}

// Load takes ownership of the bitmap: it either deletes it or installs it. With premultiplying,
// alpha becomes TRUE only if some pixel's alpha is not 0xFF, so fully opaque 32-bit images draw as
// opaque. Without premultiplying, every 32-bit image counts as alpha. If the copy fails, the
// original bitmap is kept with alpha FALSE.
BOOL CSKSkinImage::Load(HBITMAP bitmap, BOOL thirtyTwo, BOOL premultiply)
{
    if (!bitmap)
        return FALSE;
    // Whatever loader made it, an image beyond the image bounds is refused
    // before any copy of its pixels is made.
    BITMAP extent{};
    if (!GetObjectW(bitmap, sizeof(extent), &extent) ||
        !skinbounds::ImageFits(extent.bmWidth, std::abs(int64_t(extent.bmHeight)))) {
        DeleteObject(bitmap);
        return FALSE;
    }
    BOOL alpha = FALSE;
    if (thirtyTwo && premultiply) {
        void* bits = nullptr;
        HBITMAP copy = MakePremultipliedCopy(bitmap, nullptr, &bits);
        if (copy) {
            DeleteObject(bitmap);
            bitmap = copy;
            BITMAP info{};
            GetObjectW(bitmap, sizeof(info), &info);
            const auto* pixels = static_cast<const DWORD*>(bits);
            // The count is taken from the copy's own dimensions, which are the ones its bits were
            // laid out with.
            const size_t count = size_t(info.bmWidth) * size_t(std::abs(info.bmHeight));
            for (size_t i = 0; i < count && !alpha; ++i)
                alpha = (pixels[i] >> 24) != 0xFF;
        }
    } else if (thirtyTwo) {
        alpha = TRUE;
    }
    SetBitmap(bitmap, alpha);
    return TRUE;
}

void CSKSkinImage::SetBitmap(HBITMAP bitmap, BOOL alpha)
{
    // The same handle is never deleted from under itself. Any other previous bitmap is owned here
    // and freed.
    if (m_bitmap && m_bitmap != bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    m_alpha = alpha;
    // Cached solid areas describe the old pixels, so they are dropped and the search is allowed to
    // run again.
    m_solidAreas.clear();
    m_solidSearched = FALSE;
    BITMAP info{};
    if (bitmap && GetObjectW(bitmap, sizeof(info), &info)) {
        m_width = info.bmWidth;
        m_height = std::abs(info.bmHeight);
    } else {
        m_width = m_height = 0;
    }
}

RECT CSKSkinImage::GetFrameRect(int index, int count) const
{
    // Frames are stacked vertically. For example, height 60 and count 3 give frame height 20, and
    // index 1 spans rows 20 to 40. A count of 0 or less makes one frame of the full height.
    // Saturate keeps the products within int.
    const int frame = count > 0 ? m_height / skinbounds::ClampImageCount(count, m_height) : m_height;
    return RECT{0, skinbounds::Saturate(int64_t(index) * frame), m_width,
                skinbounds::Saturate((int64_t(index) + 1) * frame)};
}

void CSKSkinImage::ApplyColorFilters(COLORREF transparent)
{
    if (!m_bitmap || m_filtered)
        return;
    // The flag is set even when the owner has no filters, so later calls are no-ops until the
    // bitmap changes.
    m_filtered = TRUE;
    if (!m_manager || !m_manager->HasColorFilters())
        return;
    SkinImagePixels pixels(m_bitmap);
    if (!pixels.ok())
        return;
    DWORD* data = pixels.data();
    for (size_t i = 0; i < size_t(pixels.width()) * size_t(pixels.height()); ++i) {
        COLORREF color = SkinPixelColor(data[i]);
        // Pixels equal to the colour key keep their colour so TransparentBlt can still drop them.
        if (color == transparent)
            continue;
        m_manager->ApplyColorFilters(color);
        // The filtered RGB goes back into place with the pixel's original alpha byte.
        data[i] = (data[i] & 0xFF000000u) | (DWORD(GetRValue(color)) << 16) | (DWORD(GetGValue(color)) << 8) |
                  GetBValue(color);
    }
    // If the new section cannot be made, the old bitmap stays, still marked as filtered.
    if (HBITMAP section = pixels.MakeSection()) {
        DeleteObject(m_bitmap);
        m_bitmap = section;
    }
}

void CSKSkinImage::FindSolidAreas(int count, BOOL horizontal, const RECT& margins)
{
    // The search runs once per bitmap. It is skipped after filtering, because solid colours found
    // then would already be filtered.
    if (!m_bitmap || count <= 0 || m_solidSearched || m_filtered)
        return;
    m_solidSearched = TRUE;
    m_solidAreas.clear();
    // Strips of several frames laid side by side are never searched.
    if (count > 1 && horizontal)
        return;
    // No more frames than rows, and margins within a frame.
    count = skinbounds::ClampImageCount(count, m_height);
    SkinImagePixels image(m_bitmap);
    if (!image.ok())
        return;
    const DWORD* pixels = image.data();
    // Any rows left over below the last frame are not scanned. For example, height 50 with 3
    // frames gives frame height 16, and rows 48 to 49 are ignored.
    const int frame = m_height / count;
    const RECT m = skinbounds::ClampMargins(margins, m_width, frame);
    for (int d = 0; d < count; ++d) {
        const int top = d * frame;
        const int bottom = (d + 1) * frame;
        // A frame that is uniform throughout is recorded as one area and its margin pieces are
        // skipped.
        if (FindSolidArea(pixels, 0, top, m_width, bottom))
            continue;
        if (m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0)
            continue;
        // Left edge, top middle, right edge, bottom middle and centre are checked in turn; the
        // four corners are never searched.
        FindSolidArea(pixels, 0, top + m.top, m.left, bottom - m.bottom);
        FindSolidArea(pixels, m.left, top, m_width - m.right, top + m.top);
        FindSolidArea(pixels, m_width - m.right, top + m.top, m_width, bottom - m.bottom);
        FindSolidArea(pixels, m.left, bottom - m.bottom, m_width - m.right, bottom);
        FindSolidArea(pixels, m.left, top + m.top, m_width - m.right, bottom - m.bottom);
    }
}

// Clamps the rect to the bitmap and compares every pixel with the top-left one. On a match it
// records the rect with that colour, keeping the alpha byte only for alpha images. An empty or
// mixed rect returns FALSE.
BOOL CSKSkinImage::FindSolidArea(const DWORD* pixels, int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    if (right <= left || bottom <= top)
        return FALSE;
    const DWORD value = pixels[size_t(top) * m_width + left];
    for (int y = top; y < bottom; ++y) {
        const DWORD* row = pixels + size_t(y) * m_width;
        for (int x = left; x < right; ++x) {
            if (row[x] != value)
                return FALSE;
        }
    }
    COLORREF color = SkinPixelColor(value);
    if (m_alpha)
        color |= value & 0xFF000000u;
    m_solidAreas.push_back(SOLIDRECT{RECT{left, top, right, bottom}, color});
    return TRUE;
}

const CSKSkinImage::SOLIDRECT* CSKSkinImage::IsSolidRectangle(const RECT& rect) const
{
    if (!g_skinImageSolidFill)
        return nullptr;
    // The first recorded area that fully contains the rect wins. Rects are compared in the
    // bitmap's unflipped coordinates.
    for (const SOLIDRECT& area : m_solidAreas) {
        if (rect.left >= area.rect.left && rect.top >= area.rect.top && rect.right <= area.rect.right &&
            rect.bottom <= area.rect.bottom)
            return &area;
    }
    return nullptr;
}

// Returns TRUE when the fill alone finishes the piece. An opaque image is filled unless compare is
// on and the filtered colour equals the key, in which case nothing is drawn. For alpha images a
// stored value of 0 draws nothing, alpha 0xFF fills, and any other value returns FALSE so the
// bitmap is drawn instead.
BOOL CSKSkinImage::FillSolid(HDC dc, const RECT& dest, const SOLIDRECT& area, COLORREF transparent, BOOL compare)
{
    COLORREF color = area.color & 0xFFFFFF;
    if (m_manager)
        m_manager->ApplyColorFilters(color);
    if (!m_alpha) {
        if (!compare || color != transparent)
            SkinFillRect(dc, dest, color);
        return TRUE;
    }
    if (area.color == 0)
        return TRUE;
    if ((area.color >> 24) == 0xFF) {
        SkinFillRect(dc, dest, color);
        return TRUE;
    }
    return FALSE;
}

void CSKSkinImage::Mirror()
{
    // Only alpha images are mirrored. m_flipped tells BlitPiece to remap source columns to the
    // mirrored bitmap.
    if (!m_alpha || !m_bitmap)
        return;
    if (HBITMAP mirrored = MirrorAlphaRows(m_bitmap)) {
        DeleteObject(m_bitmap);
        m_bitmap = mirrored;
        m_flipped = !m_flipped;
    }
}

void CSKSkinImage::DrawImage(HDC dc, const RECT& dest, const RECT& src, const RECT& givenMargins, COLORREF transparent,
                             int sizingType, BOOL borderOnly)
{
    // Each margin within 0 and the source's extent, whatever the skin says.
    const RECT margins = skinbounds::ClampMargins(givenMargins, src.right - src.left, src.bottom - src.top);
    // Clamping bounds each margin alone, so their sum can still exceed the source height; such
    // input draws nothing.
    if (src.bottom - src.top < margins.top + margins.bottom)
        return;
    if (const SOLIDRECT* area = IsSolidRectangle(src)) {
        if (FillSolid(dc, dest, *area, transparent, TRUE))
            return;
    }
    // Without a key (-1) or with alpha, the nine-grid is drawn directly. Otherwise it goes through
    // a buffer that TransparentBlt keys out.
    if (transparent == COLORREF(-1) || m_alpha) {
        DrawNineGrid(dc, dest, src, margins, sizingType, borderOnly);
        return;
    }
    // Filtering runs only once, so the key given on the first filtering call decides which pixels
    // stay unfiltered.
    ApplyColorFilters(transparent);
    const int width = dest.right - dest.left;
    const int height = dest.bottom - dest.top;
    if (width <= 0 || height <= 0)
        return;
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (buffer && bitmap) {
        HGDIOBJ old = SelectObject(buffer, bitmap);
        const RECT local{0, 0, width, height};
        // The buffer starts as the key colour, so anything the grid leaves unpainted, such as a
        // skipped centre, drops out in TransparentBlt.
        SkinFillRect(buffer, local, transparent);
        DrawNineGrid(buffer, local, src, margins, sizingType, borderOnly);
        TransparentBlt(dc, dest.left, dest.top, width, height, buffer, 0, 0, width, height, transparent);
        SelectObject(buffer, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (buffer)
        DeleteDC(buffer);
}

void CSKSkinImage::DrawNineGrid(HDC dc, const RECT& dest, const RECT& src, const RECT& margins, int sizingType,
                                BOOL borderOnly)
{
    if (!m_bitmap || src.bottom - src.top < margins.top + margins.bottom)
        return;
    // A key of -1 matches no pixel colour from SkinPixelColor, whose top byte is always 0, so
    // every pixel is filtered.
    ApplyColorFilters(COLORREF(-1));
    SetStretchBltMode(dc, COLORONCOLOR);
    if (SkinRectEmpty(dest))
        return;
    const BOOL rtl = CSKDrawHelpers::IsContextRTL(dc);
    // The picture should be flipped exactly when the context is right-to-left and m_mirror is set.
    // For example, an RTL draw mirrors an unflipped image, and a later LTR draw mirrors it back.
    if (m_alpha && ((rtl && m_mirror) != (m_flipped != FALSE)))
        Mirror();
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    // The memory DC is kept unmirrored so source coordinates read the bitmap as stored.
    SetLayout(memory, 0);
    HGDIOBJ old = SelectObject(memory, m_bitmap);

    // Bit 1 tiles vertically and bit 2 horizontally. Sizing type 2 tiles both ways; any other type
    // stretches.
    int tile = sizingType == 2 ? 3 : 0;
    if (margins.left == 0 && margins.top == 0 && margins.right == 0 && margins.bottom == 0) {
        DrawPiece(dc, dest, memory, src, tile);
    } else {
        const int destWidth = dest.right - dest.left;
        const int destHeight = dest.bottom - dest.top;
        RECT m = margins;
        // When the destination is too short for both margins, or the margins cover the whole
        // source height, the height is split in margin proportion. For example, margins of 6 and 4
        // in a height of 5 give 3 and 2. If the bottom's parity then differs from the source
        // margin's, it grows by one row, so the rows overlap. Vertical tiling is dropped because
        // no middle row is left.
        if (margins.top + margins.bottom >= destHeight || margins.top + margins.bottom == src.bottom - src.top) {
            const int sum = margins.top + margins.bottom;
            m.top = sum ? MulDiv(destHeight, margins.top, sum) : 0;
            m.bottom = destHeight - m.top;
            if (m.bottom > 0 && (m.bottom & 1) != (margins.bottom & 1))
                ++m.bottom;
            tile = sizingType == 2 ? 2 : 0;
        }
        // The same split is done horizontally, clearing the horizontal tiling bit. When both
        // splits happen, tile becomes 0 and every piece stretches.
        if (margins.left + margins.right >= destWidth || margins.left + margins.right == src.right - src.left) {
            const int sum = margins.left + margins.right;
            m.left = sum ? MulDiv(destWidth, margins.left, sum) : 0;
            m.right = destWidth - m.left;
            if (tile)
                tile &= ~2;
        }
        const RECT& s = src;
        const RECT& d = dest;
        // n holds the source margins and m the destination ones. Corners always go through
        // BlitPiece; edges and centre go through DrawPiece with tiling.
        const RECT& n = margins;
        // Top row, middle row, bottom row.
        BlitPiece(dc, RECT{d.left, d.top, d.left + m.left, d.top + m.top}, memory,
                  RECT{s.left, s.top, s.left + n.left, s.top + n.top});
        DrawPiece(dc, RECT{d.left + m.left, d.top, d.right - m.right, d.top + m.top}, memory,
                  RECT{s.left + n.left, s.top, s.right - n.right, s.top + n.top}, tile);
        BlitPiece(dc, RECT{d.right - m.right, d.top, d.right, d.top + m.top}, memory,
                  RECT{s.right - n.right, s.top, s.right, s.top + n.top});
        DrawPiece(dc, RECT{d.left, d.top + m.top, d.left + m.left, d.bottom - m.bottom}, memory,
                  RECT{s.left, s.top + n.top, s.left + n.left, s.bottom - n.bottom}, tile);
        // borderOnly leaves the centre unpainted.
        if (!borderOnly)
            DrawPiece(dc, RECT{d.left + m.left, d.top + m.top, d.right - m.right, d.bottom - m.bottom}, memory,
                      RECT{s.left + n.left, s.top + n.top, s.right - n.right, s.bottom - n.bottom}, tile);
        DrawPiece(dc, RECT{d.right - m.right, d.top + m.top, d.right, d.bottom - m.bottom}, memory,
                  RECT{s.right - n.right, s.top + n.top, s.right, s.bottom - n.bottom}, tile);
        BlitPiece(dc, RECT{d.left, d.bottom - m.bottom, d.left + m.left, d.bottom}, memory,
                  RECT{s.left, s.bottom - n.bottom, s.left + n.left, s.bottom});
        DrawPiece(dc, RECT{d.left + m.left, d.bottom - m.bottom, d.right - m.right, d.bottom}, memory,
                  RECT{s.left + n.left, s.bottom - n.bottom, s.right - n.right, s.bottom}, tile);
        BlitPiece(dc, RECT{d.right - m.right, d.bottom - m.bottom, d.right, d.bottom}, memory,
                  RECT{s.right - n.right, s.bottom - n.bottom, s.right, s.bottom});
    }
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CSKSkinImage::DrawPiece(HDC dc, const RECT& dest, HDC memory, const RECT& src, int tile)
{
    if (SkinRectEmpty(dest) || SkinRectEmpty(src))
        return;
    // The solid shortcut here compares no key, so a solid piece in the key colour is still filled.
    if (const SOLIDRECT* area = IsSolidRectangle(src)) {
        if (FillSolid(dc, dest, *area, COLORREF(-1), FALSE))
            return;
    }
    const int destWidth = dest.right - dest.left;
    const int destHeight = dest.bottom - dest.top;
    const int srcWidth = src.right - src.left;
    const int srcHeight = src.bottom - src.top;
    // A single blit is enough when tiling is off, or when a one-pixel-wide or one-pixel-high
    // source only needs stretching along one axis.
    if (tile == 0 || (srcWidth == 1 && (srcHeight == 1 || srcHeight == destHeight)) ||
        (srcHeight == 1 && (srcWidth == 1 || srcWidth == destWidth))) {
        BlitPiece(dc, dest, memory, src);
        return;
    }
    const bool vertical = (tile & 1) != 0;
    const bool horizontal = (tile & 2) != 0;
    // Vertical tiles are used only when the source is shorter than the destination; otherwise one
    // tile spans the height and is stretched. Horizontal tiles are at most the source width.
    const int tileHeight = vertical && srcHeight < destHeight ? srcHeight : destHeight;
    const int tileWidth = horizontal ? std::min(srcWidth, destWidth) : destWidth;
    for (int x = dest.left; x < dest.right; x += tileWidth) {
        for (int y = dest.top; y < dest.bottom; y += tileHeight) {
            RECT piece{x, y, std::min<LONG>(x + tileWidth, dest.right), std::min<LONG>(y + tileHeight, dest.bottom)};
            RECT from = src;
            // The last tile is cropped, not squeezed. For example, with source width 10 and
            // destination width 25, tiles start at 0, 10 and 20, and the last one takes only the
            // first 5 source columns.
            if (horizontal)
                from.right = src.left + (piece.right - piece.left);
            if (vertical && tileHeight == srcHeight)
                from.bottom = src.top + (piece.bottom - piece.top);
            BlitPiece(dc, piece, memory, from);
        }
    }
}

void CSKSkinImage::BlitPiece(HDC dc, const RECT& dest, HDC memory, const RECT& src)
{
    if (SkinRectEmpty(dest) || SkinRectEmpty(src))
        return;
    RECT s = src;
    // A mirrored bitmap is addressed by reflected columns. For example, with width 100, source
    // columns 10 to 30 become 70 to 90.
    if (m_flipped) {
        s.left = m_width - src.right;
        s.right = m_width - src.left;
    }
    const int w = dest.right - dest.left;
    const int h = dest.bottom - dest.top;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    if (m_alpha) {
        // A flipped picture is mirrored already: the context must not
        // mirror it a second time.
        const DWORD layout = m_flipped ? GetLayout(dc) : 0;
        if (m_flipped)
            SetLayout(dc, layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
        // AC_SRC_ALPHA blends with per-pixel alpha, which requires premultiplied pixels.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, dest.left, dest.top, w, h, memory, s.left, s.top, sw, sh, blend);
        if (m_flipped)
            SetLayout(dc, layout);
    } else if (w == sw && h == sh) {
        BitBlt(dc, dest.left, dest.top, w, h, memory, s.left, s.top, SRCCOPY);
    } else {
        StretchBlt(dc, dest.left, dest.top, w, h, memory, s.left, s.top, sw, sh, SRCCOPY);
    }
}
