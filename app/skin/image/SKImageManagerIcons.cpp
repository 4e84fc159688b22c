// The image manager's icons (the state pictures of one command at one width,
// the pictures derived from the normal one, their stream form) and icon sets.
#include "app/skin/image/SKImageManager.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/settings/SKPropExchange.h"
#include "app/skin/settings/SKPropExchangeArchive.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/globalmem.h"
#include "win/resource.h"
#include "win/userdraw.h"

namespace {

// The rows of a 32-bit section, bottom-up, and its size; false for others.
bool SectionLayout(HBITMAP bitmap, BYTE** bits, int* width, int* height, bool* topDown)
{
    // GetObjectW fills the whole DIBSECTION only for a section. A device-dependent bitmap reports
    // just a BITMAP, so the size comparison rejects it. Sections that are not 32-bit, or that have
    // no mapped bits, are rejected too.
    DIBSECTION section{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(section), &section) != int(sizeof(section)) ||
        section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits)
        return false;
    *bits = static_cast<BYTE*>(section.dsBm.bmBits);
    *width = section.dsBm.bmWidth;
    *height = section.dsBm.bmHeight;
    *topDown = section.dsBmih.biHeight < 0;
    return true;
}

// The pixels of a bitmap as 32-bit values, bottom-up (mask bitmaps give
// black 0x000000 where the mask is 0).
std::vector<DWORD> ReadPixels32(HBITMAP bitmap, int width, int height)
{
    // A 32-bit row has no padding, so width*height DWORDs hold the whole bitmap: 16x16 gives 256
    // values.
    std::vector<DWORD> pixels(size_t(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    // A positive height asks GetDIBits for bottom-up rows. Because both reads in RecolorIcon use
    // this order, index i names the same pixel in the colour and mask vectors.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // GetDIBits needs a device context for the conversion. The screen DC is released straight
    // after.
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // A short read yields an empty vector, which RecolorIcon treats as failure.
    if (rows != height)
        pixels.clear();
    return pixels;
}

// A new icon of the icon's mask and its colour pixels changed where the
// mask is 0; null when the icon cannot be read.
HICON RecolorIcon(HICON icon, const std::function<void(BYTE* bgr)>& change)
{
    // GetIconInfo hands back colour and mask bitmaps that the caller owns. That is why both are
    // deleted at the end on every path after it succeeds.
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return nullptr;
    HICON result = nullptr;
    BITMAP mask{};
    // An icon with no colour bitmap is not recoloured, and result stays null.
    if (info.hbmColor && info.hbmMask && ::GetObjectW(info.hbmMask, sizeof(mask), &mask)) {
        const int width = mask.bmWidth, height = mask.bmHeight;
        // Both reads use the mask's size, so colour and mask line up index by index.
        std::vector<DWORD> colours = ReadPixels32(info.hbmColor, width, height);
        const std::vector<DWORD> masks = ReadPixels32(info.hbmMask, width, height);
        void* bits = nullptr;
        HBITMAP colour =
            (!colours.empty() && !masks.empty()) ? MakeAlphaSection(nullptr, width, height, &bits) : nullptr;
        if (colour) {
            // Only pixels whose mask RGB is zero, the opaque part of the AND mask, reach change.
            // Transparent pixels keep their colour. Memory order is blue first.
            for (size_t i = 0; i < colours.size(); ++i)
                if ((masks[i] & 0xFFFFFF) == 0)
                    change(reinterpret_cast<BYTE*>(&colours[i]));
            std::memcpy(bits, colours.data(), colours.size() * 4);
            // The icon flag is TRUE, the hotspot is 0,0 and the original mask is reused. The new
            // colour section is deleted right after the call, while the mask is deleted with the
            // other GetIconInfo bitmap.
            ICONINFO made{TRUE, 0, 0, info.hbmMask, colour};
            result = ::CreateIconIndirect(&made);
            ::DeleteObject(colour);
        }
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return result;
}

// Every pixel of the premultiplied bits of an alpha picture.
void ForEachAlphaPixel(CSKIconPicture& picture, const std::function<void(BYTE* bgra)>& change)
{
    auto* bits = static_cast<BYTE*>(picture.PremultipliedBits());
    if (!bits)
        return;
    const size_t count = size_t(picture.m_size.cx) * picture.m_size.cy;
    for (size_t i = 0; i < count; ++i)
        change(bits + i * 4);
}

// These are luma weights scaled to 0..1: white gives 1.0 and pure green (0,255,0) gives 0.587.
double Luminance(int r, int g, int b)
{
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
}

// This is a linear blend: y=0 gives dark and y=1 gives light. For example, dark 64, light 192 and
// y 0.5 give 128.
BYTE TwoColourChannel(int dark, int light, double y)
{
    return BYTE(dark * (1 - y) + light * y);
}

// A section (bottom-up, 32-bit) from a bitmap header and colour table and
// its pixels; for the mask records a 1-bit bitmap. Null when they disagree.
HBITMAP BitmapFromRecord(const std::vector<BYTE>& header, const std::vector<BYTE>& pixels)
{
    // The buffer has room for a header plus a full 256-entry colour table. It is zero-filled, so a
    // shorter stored header leaves the rest zero, and the copy never exceeds the buffer.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    std::memcpy(info.data(), header.data(), std::min(header.size(), info.size()));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    // biSize is forced to 40, so the colour table is read straight after a standard header,
    // whatever the stream held.
    h->biSize = 40;
    void* bits = nullptr;
    HBITMAP bitmap =
        ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return nullptr;
    }
    // Rows are DWORD-aligned. A 1-bit row 16 wide takes (16+31)/32*4 = 4 bytes; a 24-bit row 10
    // wide takes (240+31)/32*4 = 32. ReadBitmapRecord has already ensured the pixels cover
    // stride*height.
    const size_t stride = size_t((h->biWidth * h->biBitCount + 31) / 32) * 4;
    std::memcpy(bits, pixels.data(), stride * size_t(std::labs(h->biHeight)));
    return bitmap;
}

// One bitmap record of the icon stream; the pixels' size is checked against
// the header before anything is read into a bitmap.
HBITMAP ReadBitmapRecord(CArchive& ar, bool* present)
{
    *present = false;
    // A zero header count is the absent marker, so present stays false and null is returned.
    const DWORD_PTR headerBytes = ar.ReadCount();
    if (headerBytes == 0)
        return nullptr;
    // The header must hold at least a BITMAPINFOHEADER and at most one followed by 256 RGBQUADs
    // (1064 bytes), matching the buffer in BitmapFromRecord.
    if (headerBytes < 40 || headerBytes > 40 + 256 * 4)
        AfxThrowArchiveException(CArchiveException::genericException);
    std::vector<BYTE> header(headerBytes);
    if (ar.Read(header.data(), UINT(headerBytes)) != headerBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    BITMAPINFOHEADER h{};
    std::memcpy(&h, header.data(), sizeof(h));
    // present becomes true once a header was read, even though the checks below may still throw.
    const DWORD_PTR pixelBytes = ar.ReadCount();
    *present = true;
    // Only uncompressed, single-plane, bottom-up (positive height) bitmaps are accepted, with both
    // sides within kSKMaxStreamSide and one of five depths.
    const bool sane =
        h.biWidth > 0 && h.biWidth <= kSKMaxStreamSide && h.biHeight > 0 && h.biHeight <= kSKMaxStreamSide &&
        h.biPlanes == 1 &&
        (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 || h.biBitCount == 32) &&
        h.biCompression == BI_RGB;
    // needed is the padded row size times the rows, raised to biSizeImage when that is given. For
    // example, 16x16 at 4 bits gives a stride of 8 and needs 128 bytes.
    const DWORD_PTR stride = DWORD_PTR((h.biWidth * h.biBitCount + 31) / 32) * 4;
    DWORD_PTR needed = stride * DWORD_PTR(h.biHeight);
    if (sane && h.biBitCount == 32)
        needed = std::max<DWORD_PTR>(needed, DWORD_PTR(h.biWidth) * h.biHeight * 4);
    if (sane && h.biSizeImage)
        needed = std::max<DWORD_PTR>(needed, h.biSizeImage);
    // The stored count must cover needed and exceed it by at most 4096. The copy in
    // BitmapFromRecord therefore stays inside the pixel buffer, and a count cannot force an
    // oversized allocation.
    if (!sane || pixelBytes < needed || pixelBytes > needed + 4096)
        AfxThrowArchiveException(CArchiveException::genericException);
    std::vector<BYTE> pixels(pixelBytes);
    if (ar.Read(pixels.data(), UINT(pixelBytes)) != pixelBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return BitmapFromRecord(header, pixels);
}

// A zero count is what ReadBitmapRecord reads back as an absent record.
void WriteAbsentRecord(CArchive& ar)
{
    ar.WriteCount(0);
}

// The bitmap's header as the system reports it, its colour table (16, 256
// or 3 entries) and its pixels.
void WriteBitmapRecord(CArchive& ar, HBITMAP bitmap)
{
    BITMAP object{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(object), &object)) {
        WriteAbsentRecord(ar);
        return;
    }
    // The system depth is rounded up to a DIB depth: 2 becomes 4 and 16 becomes 24.
    const int bitCount = object.bmBitsPixel == 1    ? 1
                         : object.bmBitsPixel <= 4  ? 4
                         : object.bmBitsPixel <= 8  ? 8
                         : object.bmBitsPixel <= 24 ? 24
                                                    : 32;
    // The header is followed by 16 table entries for 4 bits, 256 for 8 bits and 3 otherwise. A
    // 4-bit record therefore carries 104 bytes, inside the reader's 40..1064 range.
    const int entries = bitCount == 4 ? 16 : bitCount == 8 ? 256 : 3;
    std::vector<BYTE> info(40 + size_t(entries) * 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = 40;
    h->biWidth = object.bmWidth;
    h->biHeight = object.bmHeight;
    h->biPlanes = 1;
    h->biBitCount = WORD(bitCount);
    h->biCompression = BI_RGB;
    // biSizeImage uses the same padded-stride rule as the reader's needed value, so a written
    // record passes its size check.
    const DWORD stride = DWORD((object.bmWidth * bitCount + 31) / 32) * 4;
    h->biSizeImage = stride * DWORD(object.bmHeight);
    std::vector<BYTE> pixels(h->biSizeImage ? h->biSizeImage : DWORD(object.bmWidth) * object.bmHeight * 4);
    HDC screen = ::GetDC(nullptr);
    // GetDIBits fills the colour table inside info and the pixels at the requested depth. If fewer
    // rows come back, an absent record is written instead of partial data.
    const int rows = ::GetDIBits(screen, bitmap, 0, UINT(object.bmHeight), pixels.data(),
                                 reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (rows != object.bmHeight) {
        WriteAbsentRecord(ar);
        return;
    }
    // The record layout is: count, header and table, count, pixels. ReadBitmapRecord reads them in
    // this order.
    ar.WriteCount(info.size());
    ar.Write(info.data(), UINT(info.size()));
    ar.WriteCount(pixels.size());
    ar.Write(pixels.data(), UINT(pixels.size()));
}

}  // namespace

// ---------------------------------------------------------------------------
// CSKImageManagerIcon

CSKImageManagerIcon::CSKImageManagerIcon(UINT id, int width, int height, CSKImageManagerIconSet* set)
    : m_nId(id), m_nWidth(width), m_nHeight(height), m_pSet(set)
{
    // Every picture slot records the set's manager, or null when there is no set.
    for (auto& picture : m_pictures)
        picture.m_pManager = set ? set->Manager() : nullptr;
}

// This form has no set. Draw forwards to the list by m_nId instead of drawing a picture.
CSKImageManagerIcon::CSKImageManagerIcon(UINT id, int width, int height, CSKImageManagerImageList* list)
    : m_nId(id), m_nWidth(width), m_nHeight(height), m_pList(list)
{
}

CSKImageManagerIcon::~CSKImageManagerIcon()
{
    DropAllImages();
}

CSKImageManager* CSKImageManagerIcon::Manager() const
{
    // Falls back to SKImageManagerInstance when there is no set or the set has no manager.
    return m_pSet && m_pSet->Manager() ? m_pSet->Manager() : SKImageManagerInstance();
}

// Faded, Shadow and AutoDisabled are built on demand from Normal (Shadow from Hot). Any change to
// a source must clear them so they are rebuilt.
void CSKImageManagerIcon::DropDerivedImages()
{
    m_pictures[Faded].Clear();
    m_pictures[Shadow].Clear();
    m_pictures[AutoDisabled].Clear();
}

void CSKImageManagerIcon::DropAllImages()
{
    for (auto& picture : m_pictures)
        picture.Clear();
}

void CSKImageManagerIcon::SetSlot(Slot slot, const CSKIconPicture& picture)
{
    // Derived pictures are cleared first because a new Hot changes the shadow's source.
    DropDerivedImages();
    m_pictures[slot].CopyFrom(picture);
}

void CSKImageManagerIcon::SetImageNormal(const CSKIconPicture& picture)
{
    // Replacing Normal clears every slot and takes the icon's size from the picture. It then asks
    // the set to clear derived pictures in all its widths.
    DropAllImages();
    m_pictures[Normal].CopyFrom(picture);
    m_nWidth = picture.m_size.cx;
    m_nHeight = picture.m_size.cy;
    if (m_pSet)
        m_pSet->DropDerivedImages();
}

// FALSE only for an unknown state. Normal goes through SetImageNormalOnly, not SetImageNormal.
BOOL CSKImageManagerIcon::SetImageForState(const CSKIconPicture& picture, int state)
{
    switch (state) {
    case SKImageStateNormal:
        SetImageNormalOnly(picture);
        return TRUE;
    case SKImageStateDisabled:
        SetImageDisabled(picture);
        return TRUE;
    case SKImageStateHot:
        SetImageHot(picture);
        return TRUE;
    case SKImageStateChecked:
        SetImageChecked(picture);
        return TRUE;
    case SKImageStatePressed:
        SetImagePressed(picture);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CSKImageManagerIcon::LoadNormalFromResource(UINT id, int width, int height)
{
    // Slots are cleared before loading, so a failed load leaves the icon empty with its old size.
    DropAllImages();
    CSKIconPicture loaded;
    if (!loaded.LoadFromIconResource(id, width, height))
        return FALSE;
    m_pictures[Normal].CopyFrom(loaded);
    m_nWidth = width;
    m_nHeight = height;
    return TRUE;
}

CSKIconPicture& CSKImageManagerIcon::ImageHot()
{
    // The fallbacks chain: Hot falls back to Normal, and Checked and Pressed fall back to Hot. An
    // icon holding only Normal therefore draws it in every state except disabled.
    return m_pictures[Hot].IsEmpty() ? m_pictures[Normal] : m_pictures[Hot];
}

CSKIconPicture& CSKImageManagerIcon::ImageChecked()
{
    return m_pictures[Checked].IsEmpty() ? ImageHot() : m_pictures[Checked];
}

CSKIconPicture& CSKImageManagerIcon::ImagePressed()
{
    return m_pictures[Pressed].IsEmpty() ? ImageHot() : m_pictures[Pressed];
}

CSKIconPicture& CSKImageManagerIcon::ImageForState(int state)
{
    // Disabled builds an automatic picture when no explicit one exists. Unknown states get Normal.
    switch (state) {
    case SKImageStateDisabled:
        return DisabledImage(TRUE);
    case SKImageStateHot:
        return ImageHot();
    case SKImageStateChecked:
        return ImageChecked();
    case SKImageStatePressed:
        return ImagePressed();
    default:
        return m_pictures[Normal];
    }
}

CSKIconPicture& CSKImageManagerIcon::FadedImage()
{
    if (m_pictures[Faded].IsEmpty())
        MakeFadedImage();
    // The picture is built lazily. If building fails, Normal is returned, so callers always get a
    // picture to draw.
    return m_pictures[Faded].IsEmpty() ? m_pictures[Normal] : m_pictures[Faded];
}

CSKIconPicture& CSKImageManagerIcon::ShadowImage()
{
    if (m_pictures[Shadow].IsEmpty())
        MakeShadowImage();
    // Unlike FadedImage, this can return an empty picture when no shadow could be made.
    return m_pictures[Shadow];
}

// An explicit Disabled picture wins. AutoDisabled is built only when make is TRUE, so
// DisabledImage(FALSE) can return an empty picture.
CSKIconPicture& CSKImageManagerIcon::DisabledImage(BOOL make)
{
    if (!m_pictures[Disabled].IsEmpty())
        return m_pictures[Disabled];
    if (m_pictures[AutoDisabled].IsEmpty() && make)
        MakeDisabledImage();
    return m_pictures[AutoDisabled];
}

BOOL CSKImageManagerIcon::HasDisabledImage() const
{
    return !m_pictures[Disabled].IsEmpty() || !m_pictures[AutoDisabled].IsEmpty();
}

void CSKImageManagerIcon::MakeFadedImage()
{
    CSKIconPicture& normal = m_pictures[Normal];
    // The work is done on a copy, so Normal is untouched. Nothing is stored when Normal lacks
    // m_bShared, is empty, or cannot be recoloured.
    if (!normal.m_bShared || normal.IsEmpty())
        return;
    CSKIconPicture copy;
    copy.CopyFrom(normal);
    if (copy.m_hIcon) {
        // Each channel blends 30% toward white: 100 becomes 100*0.7 + 76.5 = 176.
        HICON faded = RecolorIcon(copy.m_hIcon, [](BYTE* bgr) {
            for (int c = 0; c < 3; ++c)
                bgr[c] = BYTE(bgr[c] * (1 - 0.3) + 255 * 0.3);
        });
        if (!faded)
            return;
        copy.TakeIcon(faded);
    } else {
        // In premultiplied form each channel blends toward alpha rather than 255, so it stays
        // within alpha: channel 0 with alpha 200 becomes 60. Fully transparent pixels are skipped.
        ForEachAlphaPixel(copy, [](BYTE* p) {
            if (p[3] != 0)
                for (int c = 0; c < 3; ++c)
                    p[c] = BYTE(0.7 * p[c] + 0.3 * p[3]);
        });
    }
    m_pictures[Faded].CopyFrom(copy);
}

void CSKImageManagerIcon::MakeShadowImage()
{
    CSKIconPicture& normal = m_pictures[Normal];
    if (!normal.m_bShared || normal.IsEmpty())
        return;
    // Colour 31 of the colour manager is darkened to 75%, so a channel of 200 becomes 150.
    const COLORREF base = SKGetColor(31);
    const BYTE red = BYTE(GetRValue(base) * 0.75), green = BYTE(GetGValue(base) * 0.75),
               blue = BYTE(GetBValue(base) * 0.75);
    CSKIconPicture copy;
    // The shadow takes its shape from the Hot picture (Normal when Hot is empty), while the guard
    // above checks only Normal.
    copy.CopyFrom(ImageHot());
    if (copy.m_hIcon) {
        HICON shadow = RecolorIcon(copy.m_hIcon, [&](BYTE* bgr) {
            bgr[0] = blue;
            bgr[1] = green;
            bgr[2] = red;
        });
        if (!shadow)
            return;
        copy.TakeIcon(shadow);
    } else {
        // Each colour is replaced by the shadow colour premultiplied by the pixel's alpha, and
        // alpha is kept. Alpha 128 with blue 150 gives 75.
        ForEachAlphaPixel(copy, [&](BYTE* p) {
            const int a = p[3];
            p[0] = BYTE(blue * a / 255);
            p[1] = BYTE(green * a / 255);
            p[2] = BYTE(red * a / 255);
        });
    }
    m_pictures[Shadow].CopyFrom(copy);
}

void CSKImageManagerIcon::MakeDisabledImage(COLORREF light, COLORREF dark)
{
    // Does nothing when an automatic picture already exists or Normal is empty.
    if (!m_pictures[AutoDisabled].IsEmpty() || m_pictures[Normal].IsEmpty())
        return;
    // Two-colour mode needs both colours to differ from 0xFFFFFFFF. It maps luminance between dark
    // and light. Otherwise luminance raised to m_dDisabledGamma gives a grey.
    const bool twoColours = light != 0xFFFFFFFF && dark != 0xFFFFFFFF;
    const double gamma = CSKImageManager::m_dDisabledGamma;
    const double divisor = CSKImageManager::m_dDisabledAlphaDivisor;
    // Channel order blue, green, red as the pixels hold them.
    const int lights[3] = {GetBValue(light), GetGValue(light), GetRValue(light)};
    const int darks[3] = {GetBValue(dark), GetGValue(dark), GetRValue(dark)};
    CSKIconPicture copy;
    copy.CopyFrom(m_pictures[Normal]);
    if (copy.m_hIcon) {
        HICON disabled = RecolorIcon(copy.m_hIcon, [&](BYTE* bgr) {
            // Luminance takes red first, so the BGR bytes are passed reversed. In grey mode with
            // gamma 2, y 0.5 gives 0.25*255 = 63.
            const double y = Luminance(bgr[2], bgr[1], bgr[0]);
            for (int c = 0; c < 3; ++c)
                bgr[c] = twoColours ? TwoColourChannel(darks[c], lights[c], y) : BYTE(std::pow(y, gamma) * 255);
        });
        if (!disabled)
            return;
        copy.TakeIcon(disabled);
    } else {
        ForEachAlphaPixel(copy, [&](BYTE* p) {
            const int a = p[3];
            if (a == 0)
                return;
            // Colours are un-premultiplied first so luminance is of the true colour: channel 64 at
            // alpha 128 gives 127. Values are capped at 255.
            int channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = std::min(255, p[c] * 255 / a);
            const double y = Luminance(channel[2], channel[1], channel[0]);
            int used = a;
            for (int c = 0; c < 3; ++c)
                channel[c] = twoColours ? TwoColourChannel(darks[c], lights[c], y) : int(std::pow(y, gamma) * 255);
            // In grey mode the colours are re-premultiplied by alpha divided by
            // m_dDisabledAlphaDivisor, while the alpha byte keeps its value. With divisor 2 and
            // alpha 255, a channel of 200 becomes 99.
            if (!twoColours)
                used = int(a / divisor);
            for (int c = 0; c < 3; ++c)
                p[c] = BYTE(channel[c] * used / 255);
        });
    }
    m_pictures[AutoDisabled].CopyFrom(copy);
}

void CSKImageManagerIcon::ResolveDefaultSize(int& width, int& height) const
{
    // Zero means default. Width takes the stored width, and height then follows the stored aspect
    // ratio, truncated: width 24 for a stored 16x12 gives 18.
    if (width == 0)
        width = m_nWidth;
    if (height == 0)
        height = m_nWidth ? skinbounds::MulDivTruncated(width, m_nHeight, m_nWidth) : m_nHeight;
}

void CSKImageManagerIcon::Draw(CDC* dc, POINT point, CSKIconPicture& picture, int width, int height)
{
    ResolveDefaultSize(width, height);
    // Icons that belong to an image list ignore the picture and draw through the list by id.
    if (m_pList) {
        m_pList->DrawIcon(dc, m_nId, point.x, point.y, width, height);
        return;
    }
    picture.Draw(dc, point.x, point.y, width, height, m_bDrawComposited);
}

void CSKImageManagerIcon::DrawSilhouette(CDC* dc, POINT point, CSKIconPicture& picture, int width, int height,
                                         COLORREF color)
{
    // Only non-empty pictures without alpha are drawn. Alpha pictures produce nothing here.
    if (!dc || picture.IsAlpha() || picture.IsEmpty())
        return;
    ResolveDefaultSize(width, height);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(dc, width, height))
        return;
    {
        // The memory DC lives in an inner scope, so it lets go of the bitmap before DrawStateW
        // reads it. DSS_MONO draws the image with the given brush.
        CSKCompatibleDC memory(dc, HBITMAP(bitmap));
        memory.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
        picture.Draw(&memory, 0, 0, width, height, FALSE);
    }
    CBrush brush(color);
    ::DrawStateW(dc->m_hDC, HBRUSH(brush.m_hObject), nullptr, LPARAM(HBITMAP(bitmap)), 0, point.x, point.y, width,
                 height, DST_BITMAP | DSS_MONO);
}

void CSKImageManagerIcon::Serialize(CArchive& ar)
{
    // This is the stream order of the slots. Derived pictures are never stored.
    static const Slot order[] = {Normal, Disabled, Hot, Checked, Pressed};
    if (ar.IsStoring()) {
        // The header is height then kStreamVersion; width is not written. Each slot always writes
        // exactly two records, so the reader stays in step.
        ar << LONG(m_nHeight) << LONG(kStreamVersion);
        for (Slot slot : order) {
            CSKIconPicture alone;
            alone.CopyFrom(m_pictures[slot]);
            if (alone.IsEmpty()) {
                WriteAbsentRecord(ar);
                WriteAbsentRecord(ar);
            } else if (alone.m_hIcon) {
                ICONINFO info{};
                if (::GetIconInfo(alone.m_hIcon, &info)) {
                    WriteBitmapRecord(ar, info.hbmColor);
                    WriteBitmapRecord(ar, info.hbmMask);
                    if (info.hbmColor)
                        ::DeleteObject(info.hbmColor);
                    if (info.hbmMask)
                        ::DeleteObject(info.hbmMask);
                } else {
                    WriteAbsentRecord(ar);
                    WriteAbsentRecord(ar);
                }
            } else {
                alone.PremultipliedBits();
                // Alpha form writes its bitmap followed by an absent mask. On reading, a lone
                // first record rebuilds an alpha picture.
                WriteBitmapRecord(ar, alone.m_hBitmap);
                WriteAbsentRecord(ar);
            }
        }
        return;
    }
    LONG height = 0, version = 0;
    ar >> height >> version;
    // The height sizes every drawing of the icon: checked as the pixel
    // records' sides are.
    if (height < 0 || height > kSKMaxStreamSide)
        AfxThrowArchiveException(CArchiveException::genericException);
    DropAllImages();
    m_nHeight = height;
    for (Slot slot : order) {
        // Older streams hold fewer slots. Version 7 or lower ends after Hot, and 16 or lower after
        // Checked. The break reads no further records, and the rest stay empty.
        if ((slot == Checked && version <= 7) || (slot == Pressed && version <= 16))
            break;
        bool firstPresent = false, secondPresent = false;
        HBITMAP first = ReadBitmapRecord(ar, &firstPresent);
        HBITMAP second = nullptr;
        // If the second record throws, the first bitmap is freed before rethrowing.
        try {
            second = ReadBitmapRecord(ar, &secondPresent);
        } catch (...) {
            if (first)
                ::DeleteObject(first);
            throw;
        }
        CSKIconPicture picture;
        // With both records, the icon is rebuilt through a one-image masked list and then
        // extracted. The list and both bitmaps are freed afterwards.
        if (first && second) {
            BITMAP size{};
            ::GetObjectW(first, sizeof(size), &size);
            HIMAGELIST list = ::ImageList_Create(size.bmWidth, size.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 1);
            if (list && ::ImageList_Add(list, first, second) >= 0)
                picture.TakeIcon(::ImageList_GetIcon(list, 0, 0));
            if (list)
                ::ImageList_Destroy(list);
            ::DeleteObject(first);
            ::DeleteObject(second);
        } else if (first) {
            // With colour only, the bitmap becomes an alpha picture. Its raw bits are kept as
            // m_pBits only for versions above 24 and bottom-up sections.
            BYTE* bits = nullptr;
            int w = 0, h = 0;
            bool topDown = false;
            SectionLayout(first, &bits, &w, &h, &topDown);
            picture.TakeBitmap(first);
            if (version > 24 && bits && !topDown)
                picture.m_pBits = bits;
        } else if (second) {
            ::DeleteObject(second);
        }
        // A slot keeps nothing when its records yielded no picture, for example a mask without
        // colour.
        if (!picture.IsEmpty())
            m_pictures[slot].CopyFrom(picture);
    }
}

void CSKImageManagerIcon::CopyImagesFrom(CSKImageManagerIcon& other)
{
    // Copies the size and the five stored slots, then clears derived pictures so they are rebuilt
    // from the new sources.
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    for (Slot slot : {Normal, Disabled, Hot, Checked, Pressed})
        m_pictures[slot].CopyFrom(other.m_pictures[slot]);
    DropDerivedImages();
}

// ---------------------------------------------------------------------------
// CSKImageManagerIconSet

CSKImageManagerIcon* CSKImageManagerIconSet::IconForWidth(int width, BOOL nearest)
{
    CSKImageManagerIcon* best = nullptr;
    // Width 0 picks the icon with the smallest Width() and width 1 the largest; an empty set gives
    // null. Other widths match a key exactly, or with nearest take the closest key. Ties go to the
    // smaller key because the map iterates in ascending order and only a strictly closer key
    // replaces: keys 16 and 24 with width 20 give 16.
    if (width == 0 || width == 1) {
        for (const auto& [key, icon] : m_icons)
            if (!best || (width == 0 ? icon->Width() < best->Width() : icon->Width() > best->Width()))
                best = icon;
        return best;
    }
    auto exact = m_icons.find(UINT(width));
    if (exact != m_icons.end())
        return exact->second;
    if (!nearest)
        return nullptr;
    int bestDistance = 0;
    for (const auto& [key, icon] : m_icons) {
        const int distance = std::abs(int(key) - width);
        if (!best || distance < bestDistance) {
            best = icon;
            bestDistance = distance;
        }
    }
    return best;
}

CSKImageManagerIcon* CSKImageManagerIconSet::MakeIcon(int width, int height)
{
    // Icons are keyed by width. An existing icon is returned unchanged and the given height is
    // ignored. A new one is stored in the map.
    auto found = m_icons.find(UINT(width));
    if (found != m_icons.end())
        return found->second;
    auto* icon = new CSKImageManagerIcon(m_nId, width, height, this);
    m_icons[UINT(width)] = icon;
    return icon;
}

void CSKImageManagerIconSet::EnterIcon(int width, CSKImageManagerIcon* icon)
{
    auto found = m_icons.find(UINT(width));
    // A replaced icon is cleared and given InternalRelease. The new icon is stored without any
    // extra reference call.
    if (found != m_icons.end()) {
        found->second->DropAllImages();
        found->second->InternalRelease();
    }
    m_icons[UINT(width)] = icon;
}

void CSKImageManagerIconSet::DropDerivedImages()
{
    // Reached from SetImageNormal, so a new normal picture at one width clears derived pictures at
    // every width.
    for (const auto& [key, icon] : m_icons)
        icon->DropDerivedImages();
}

void CSKImageManagerIconSet::ReleaseIcons()
{
    std::map<UINT, CSKImageManagerIcon*> icons;
    // The map is swapped into a local, so m_icons is already empty while each icon is cleared and
    // released.
    icons.swap(m_icons);
    for (const auto& [key, icon] : icons) {
        icon->DropAllImages();
        icon->InternalRelease();
    }
}
