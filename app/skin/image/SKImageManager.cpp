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

// Largest side of a picture read from data: icons are far smaller.
constexpr LONG kMaxStreamSide = 1024;

// The rows of a 32-bit section, bottom-up, and its size; false for others.
bool SectionLayout(HBITMAP bitmap, BYTE** bits, int* width, int* height, bool* topDown)
{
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
    std::vector<DWORD> pixels(size_t(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (rows != height)
        pixels.clear();
    return pixels;
}

// A new icon of the icon's mask and its colour pixels changed where the
// mask is 0; null when the icon cannot be read.
HICON RecolorIcon(HICON icon, const std::function<void(BYTE* bgr)>& change)
{
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return nullptr;
    HICON result = nullptr;
    BITMAP mask{};
    if (info.hbmColor && info.hbmMask && ::GetObjectW(info.hbmMask, sizeof(mask), &mask)) {
        const int width = mask.bmWidth, height = mask.bmHeight;
        std::vector<DWORD> colours = ReadPixels32(info.hbmColor, width, height);
        const std::vector<DWORD> masks = ReadPixels32(info.hbmMask, width, height);
        void* bits = nullptr;
        HBITMAP colour =
            (!colours.empty() && !masks.empty()) ? MakeAlphaSection(nullptr, width, height, &bits) : nullptr;
        if (colour) {
            for (size_t i = 0; i < colours.size(); ++i)
                if ((masks[i] & 0xFFFFFF) == 0)
                    change(reinterpret_cast<BYTE*>(&colours[i]));
            std::memcpy(bits, colours.data(), colours.size() * 4);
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

double Luminance(int r, int g, int b)
{
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
}

BYTE TwoColourChannel(int dark, int light, double y)
{
    return BYTE(dark * (1 - y) + light * y);
}

// A section (bottom-up, 32-bit) from a bitmap header and colour table and
// its pixels; for the mask records a 1-bit bitmap. Null when they disagree.
HBITMAP BitmapFromRecord(const std::vector<BYTE>& header, const std::vector<BYTE>& pixels)
{
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    std::memcpy(info.data(), header.data(), std::min(header.size(), info.size()));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = 40;
    void* bits = nullptr;
    HBITMAP bitmap =
        ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        return nullptr;
    }
    const size_t stride = size_t((h->biWidth * h->biBitCount + 31) / 32) * 4;
    std::memcpy(bits, pixels.data(), stride * size_t(std::labs(h->biHeight)));
    return bitmap;
}

// One bitmap record of the icon stream; the pixels' size is checked against
// the header before anything is read into a bitmap.
HBITMAP ReadBitmapRecord(CArchive& ar, bool* present)
{
    *present = false;
    const DWORD_PTR headerBytes = ar.ReadCount();
    if (headerBytes == 0)
        return nullptr;
    if (headerBytes < 40 || headerBytes > 40 + 256 * 4)
        AfxThrowArchiveException(CArchiveException::genericException);
    std::vector<BYTE> header(headerBytes);
    if (ar.Read(header.data(), UINT(headerBytes)) != headerBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    BITMAPINFOHEADER h{};
    std::memcpy(&h, header.data(), sizeof(h));
    const DWORD_PTR pixelBytes = ar.ReadCount();
    *present = true;
    const bool sane =
        h.biWidth > 0 && h.biWidth <= kMaxStreamSide && h.biHeight > 0 && h.biHeight <= kMaxStreamSide &&
        h.biPlanes == 1 &&
        (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 || h.biBitCount == 32) &&
        h.biCompression == BI_RGB;
    const DWORD_PTR stride = DWORD_PTR((h.biWidth * h.biBitCount + 31) / 32) * 4;
    DWORD_PTR needed = stride * DWORD_PTR(h.biHeight);
    if (sane && h.biBitCount == 32)
        needed = std::max<DWORD_PTR>(needed, DWORD_PTR(h.biWidth) * h.biHeight * 4);
    if (sane && h.biSizeImage)
        needed = std::max<DWORD_PTR>(needed, h.biSizeImage);
    if (!sane || pixelBytes < needed || pixelBytes > needed + 4096)
        AfxThrowArchiveException(CArchiveException::genericException);
    std::vector<BYTE> pixels(pixelBytes);
    if (ar.Read(pixels.data(), UINT(pixelBytes)) != pixelBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return BitmapFromRecord(header, pixels);
}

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
    const int bitCount = object.bmBitsPixel == 1    ? 1
                         : object.bmBitsPixel <= 4  ? 4
                         : object.bmBitsPixel <= 8  ? 8
                         : object.bmBitsPixel <= 24 ? 24
                                                    : 32;
    const int entries = bitCount == 4 ? 16 : bitCount == 8 ? 256 : 3;
    std::vector<BYTE> info(40 + size_t(entries) * 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = 40;
    h->biWidth = object.bmWidth;
    h->biHeight = object.bmHeight;
    h->biPlanes = 1;
    h->biBitCount = WORD(bitCount);
    h->biCompression = BI_RGB;
    const DWORD stride = DWORD((object.bmWidth * bitCount + 31) / 32) * 4;
    h->biSizeImage = stride * DWORD(object.bmHeight);
    std::vector<BYTE> pixels(h->biSizeImage ? h->biSizeImage : DWORD(object.bmWidth) * object.bmHeight * 4);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, UINT(object.bmHeight), pixels.data(),
                                 reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (rows != object.bmHeight) {
        WriteAbsentRecord(ar);
        return;
    }
    ar.WriteCount(info.size());
    ar.Write(info.data(), UINT(info.size()));
    ar.WriteCount(pixels.size());
    ar.Write(pixels.data(), UINT(pixels.size()));
}

}  // namespace

// ---------------------------------------------------------------------------
// CSKIconPicture

CSKIconPicture::CSKIconPicture(HICON icon, BOOL shared) : m_hIcon(icon), m_bShared(shared)
{
    RefreshSize();
}

CSKIconPicture::CSKIconPicture(HBITMAP bitmap) : m_hBitmap(bitmap)
{
    RefreshSize();
}

BOOL CSKIconPicture::IsEmpty() const
{
    return (!m_hIcon && !m_hBitmap && !m_pSlot) || (m_size.cx == 0 && m_size.cy == 0);
}

HBITMAP CSKIconPicture::Bitmap() const
{
    if (m_hBitmap)
        return m_hBitmap;
    return m_pSlot ? m_pSlot->pResource->ImageBitmap() : nullptr;
}

void CSKIconPicture::RefreshSize()
{
    if (m_pSlot) {
        m_size = m_pSlot->pResource->IconSize();
    } else if (m_hIcon) {
        m_size = IconPixelSize(m_hIcon);
    } else if (m_hBitmap) {
        BITMAP object{};
        m_size =
            ::GetObjectW(m_hBitmap, sizeof(object), &object) ? CSize(object.bmWidth, object.bmHeight) : CSize(0, 0);
    } else {
        m_size = CSize(0, 0);
    }
}

void CSKIconPicture::Clear()
{
    if (m_bOwns) {
        if (m_hIcon)
            ::DestroyIcon(m_hIcon);
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
        if (m_pSlot)
            m_pSlot->pResource->ReleaseSlot(m_pSlot);
    }
    m_hIcon = nullptr;
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_pSlot = nullptr;
    m_bOwns = FALSE;
}

void CSKIconPicture::TakeIcon(HICON icon)
{
    Clear();
    m_hIcon = icon;
    m_bOwns = TRUE;
    RefreshSize();
}

void CSKIconPicture::TakeBitmap(HBITMAP bitmap)
{
    Clear();
    m_hBitmap = bitmap;
    m_bOwns = TRUE;
    RefreshSize();
}

void CSKIconPicture::TakeBitmapCopy(HBITMAP bitmap)
{
    TakeBitmap(DuplicateAlphaBitmap(bitmap));
}

void CSKIconPicture::CopyFrom(const CSKIconPicture& source)
{
    if (&source == this)
        return;
    Clear();
    if (m_pManager && !source.IsEmpty() && m_pManager->m_bUseSharedBitmaps && source.m_bShared) {
        CSKImageManagerResource* shared = m_pManager->GetSharedBitmap(source.m_size.cx, source.m_size.cy);
        if (!source.m_pSlot) {
            m_pSlot = shared->AddPicture(const_cast<CSKIconPicture&>(source));
        } else {
            CSKIconPicture alone;
            alone.CopyFrom(source);
            m_pSlot = shared->AddPicture(alone);
        }
    } else {
        if (source.m_hIcon)
            m_hIcon = ::CopyIcon(source.m_hIcon);
        if (source.m_hBitmap) {
            void* bits = nullptr;
            m_hBitmap = DuplicateAlphaBitmap(source.m_hBitmap, &bits);
            m_pBits = (m_hBitmap && source.m_pBits) ? bits : nullptr;
        }
        if (source.m_pSlot) {
            m_bOwns = TRUE;
            source.m_pSlot->pResource->ExtractPicture(source.m_pSlot, *this);
        }
    }
    m_bShared = source.m_bShared;
    m_bOwns = TRUE;
    m_size = source.m_size;
}

void* CSKIconPicture::PremultipliedBits()
{
    if (m_pBits)
        return m_pBits;
    if (!m_hBitmap)
        return nullptr;
    void* bits = nullptr;
    HBITMAP copy = MakePremultipliedCopy(m_hBitmap, nullptr, &bits);
    if (!copy)
        return nullptr;
    TakeBitmap(copy);
    m_pBits = bits;
    return m_pBits;
}

BOOL CSKIconPicture::LoadFromIconImage(const BYTE* bytes, DWORD size, int width, int height)
{
    Clear();
    if (!bytes || size < 40)
        return FALSE;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes, sizeof(header));
    if (header.biBitCount != 32 || header.biSize != 40) {
        HICON icon =
            ::CreateIconFromResourceEx(const_cast<BYTE*>(bytes), size, TRUE, 0x30000, width, height, LR_DEFAULTCOLOR);
        if (icon)
            TakeIcon(icon);
        return !IsEmpty();
    }
    const LONG halfHeight = header.biHeight / 2;
    if (header.biWidth <= 0 || header.biWidth > kMaxStreamSide || halfHeight <= 0 || halfHeight > kMaxStreamSide)
        return FALSE;
    const DWORD pixelBytes = DWORD(header.biWidth) * DWORD(halfHeight) * 4;
    if (size - 40 < pixelBytes)
        return FALSE;  // the entry does not hold the pixels its header promises
    header.biHeight = halfHeight;
    header.biSizeImage = pixelBytes;
    BITMAPINFO info{};
    info.bmiHeader = header;
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return FALSE;
    std::memcpy(bits, bytes + 40, pixelBytes);
    TakeBitmap(section);
    return !IsEmpty();
}

BOOL CSKIconPicture::LoadFromIconResource(HMODULE module, LPCWSTR name, int width, int height, BOOL asGroup)
{
    Clear();
    if (asGroup) {
        HRSRC group = ::FindResourceW(module, name, RT_GROUP_ICON);
        if (group) {
            const DWORD size = ::SizeofResource(module, group);
            HGLOBAL loaded = ::LoadResource(module, group);
            const auto* dir = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
            if (!dir || size < 6)
                return FALSE;
            const int count = std::min<int>(dir[4] | dir[5] << 8, int((size - 6) / 14));
            for (int i = count - 1; i >= 0; --i) {
                const BYTE* entry = dir + 6 + 14 * i;
                if (entry[0] != width || entry[1] != height)
                    continue;
                const WORD iconId = WORD(entry[12] | entry[13] << 8);
                if (LoadFromIconResource(module, MAKEINTRESOURCEW(iconId), width, height, FALSE))
                    return TRUE;
            }
            return FALSE;
        }
    }
    HRSRC resource = ::FindResourceW(module, name, RT_ICON);
    if (!resource)
        return FALSE;
    const DWORD size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const auto* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    return LoadFromIconImage(bytes, size, width, height);
}

BOOL CSKIconPicture::LoadFromIconResource(UINT id, int width, int height)
{
    return LoadFromIconResource(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), width, height, TRUE);
}

void CSKIconPicture::Draw(CDC* dc, int x, int y, int width, int height, BOOL composited)
{
    if (!dc || IsEmpty())
        return;
    if (m_pSlot) {
        m_pSlot->pResource->DrawSlot(dc, m_pSlot, x, y, width, height, composited);
        return;
    }
    if (m_hIcon) {
        CSKImageManager* manager = m_pManager ? m_pManager : SKImageManagerInstance();
        if (manager->IsMirroredFor(dc)) {
            x += width;
            width = -width;
        }
        if (composited)
            CSKImageManager::DrawIconComposited(dc, x, y, width, height, m_hIcon);
        else
            ::DrawIconEx(dc->m_hDC, x, y, m_hIcon, width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    if (!PremultipliedBits())
        return;
    int sourceY = 0, sourceHeight = m_size.cy;
    if (y < 0 && height == m_size.cy) {
        height += y;
        if (height <= 0)
            return;
        sourceY = -y;
        sourceHeight = height;
        y = 0;
    }
    CSKImageManager::BlendBitmapArea(dc, m_hBitmap, x, y, width, height, 0, sourceY, m_size.cx, sourceHeight);
}

// ---------------------------------------------------------------------------
// CSKImageManagerResource

CSKImageManagerResource::CBitmapDC::CBitmapDC()
{
    CreateCompatibleDC(nullptr);
}

CSKImageManagerResource::CBitmapDC::~CBitmapDC()
{
    SelectBitmap(nullptr);
    DeleteDC();
}

void CSKImageManagerResource::CBitmapDC::SelectBitmap(HBITMAP bitmap)
{
    if (!bitmap) {
        if (m_hDisplaced)
            ::SelectObject(m_hDC, m_hDisplaced);
        m_hDisplaced = nullptr;
        return;
    }
    HGDIOBJ displaced = ::SelectObject(m_hDC, bitmap);
    if (!m_hDisplaced)
        m_hDisplaced = displaced;
}

CSKImageManagerResource::CSKImageManagerResource(CSKImageManager* manager, int iconWidth, int iconHeight)
    : m_pManager(manager), m_nIconWidth(iconWidth), m_nIconHeight(iconHeight)
{
    ::InitializeCriticalSection(&m_lock);
}

CSKImageManagerResource::~CSKImageManagerResource()
{
    m_dc.SelectBitmap(nullptr);
    for (auto* slot : m_used)
        delete slot;
    for (auto* slot : m_free)
        delete slot;
    if (m_hImage)
        ::DeleteObject(m_hImage);
    if (m_hMask)
        ::DeleteObject(m_hMask);
    ::DeleteCriticalSection(&m_lock);
}

namespace {

class SharedBitmapLock {
public:
    explicit SharedBitmapLock(CRITICAL_SECTION* lock) : lock_(lock) { ::EnterCriticalSection(lock_); }
    ~SharedBitmapLock() { ::LeaveCriticalSection(lock_); }
    SharedBitmapLock(const SharedBitmapLock&) = delete;
    SharedBitmapLock& operator=(const SharedBitmapLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

}  // namespace

SK_IMAGERESOURCE_INFO* CSKImageManagerResource::AllocateSlot()
{
    SharedBitmapLock hold(&m_lock);
    return AllocateSlotLocked();
}

SK_IMAGERESOURCE_INFO* CSKImageManagerResource::AllocateSlotLocked()
{
    if (!m_free.empty()) {
        SK_IMAGERESOURCE_INFO* slot = m_free.back();
        m_free.pop_back();
        m_used.push_back(slot);
        return slot;
    }
    if (m_nIconWidth <= 0 || m_nIconHeight <= 0)
        return nullptr;
    const int newWidth = m_nAllocatedWidth + m_nIconWidth;
    void* bits = nullptr;
    HBITMAP image = MakeAlphaSection(nullptr, newWidth, m_nIconHeight, &bits);
    HBITMAP mask = image ? ::CreateBitmap(newWidth, m_nIconHeight, 1, 1, nullptr) : nullptr;
    if (!image || !mask) {
        if (image)
            ::DeleteObject(image);
        return nullptr;
    }
    std::memset(bits, 0, size_t(newWidth) * m_nIconHeight * 4);
    if (m_hImage) {
        for (int y = 0; y < m_nIconHeight; ++y)
            std::memcpy(static_cast<BYTE*>(bits) + size_t(y) * newWidth * 4,
                        m_pBits + size_t(y) * m_nAllocatedWidth * 4, size_t(m_nAllocatedWidth) * 4);
        m_dc.SelectBitmap(nullptr);
        CBitmapDC from;
        from.SelectBitmap(m_hMask);
        m_dc.SelectBitmap(mask);
        ::BitBlt(m_dc.m_hDC, 0, 0, m_nAllocatedWidth, m_nIconHeight, from.m_hDC, 0, 0, SRCCOPY);
        m_dc.SelectBitmap(nullptr);
        from.SelectBitmap(nullptr);
        ::DeleteObject(m_hImage);
        ::DeleteObject(m_hMask);
    }
    m_hImage = image;
    m_hMask = mask;
    m_pBits = static_cast<BYTE*>(bits);
    auto* slot = new SK_IMAGERESOURCE_INFO;
    slot->rect = {m_nAllocatedWidth, 0, newWidth, m_nIconHeight};
    slot->pResource = this;
    m_used.push_back(slot);
    m_nAllocatedWidth = newWidth;
    return slot;
}

void CSKImageManagerResource::CopyRowsIn(const SK_IMAGERESOURCE_INFO* slot, const BYTE* bottomUpPixels)
{
    for (int y = 0; y < m_nIconHeight; ++y)
        std::memcpy(m_pBits + (size_t(y) * m_nAllocatedWidth + slot->rect.left) * 4,
                    bottomUpPixels + size_t(y) * m_nIconWidth * 4, size_t(m_nIconWidth) * 4);
}

SK_IMAGERESOURCE_INFO* CSKImageManagerResource::AddPicture(CSKIconPicture& picture)
{
    SharedBitmapLock hold(&m_lock);
    if (picture.IsEmpty() || picture.m_size.cx != m_nIconWidth || picture.m_size.cy != m_nIconHeight ||
        (!picture.m_hIcon && !picture.m_hBitmap))
        return nullptr;
    if (picture.m_hBitmap) {
        auto* pixels = static_cast<const BYTE*>(picture.PremultipliedBits());
        if (!pixels)
            return nullptr;
        SK_IMAGERESOURCE_INFO* slot = AllocateSlotLocked();
        if (!slot)
            return nullptr;
        CopyRowsIn(slot, pixels);
        slot->bAlpha = TRUE;
        return slot;
    }
    SK_IMAGERESOURCE_INFO* slot = AllocateSlotLocked();
    if (!slot)
        return nullptr;
    ICONINFO info{};
    if (CommonControlsAtLeast6() && ::GetIconInfo(picture.m_hIcon, &info)) {
        DWORD alpha = 0xFFFFFFFF;
        void* bits = nullptr;
        HBITMAP premultiplied = info.hbmColor ? MakePremultipliedCopy(info.hbmColor, &alpha, &bits) : nullptr;
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        if (premultiplied && alpha == 1) {
            CopyRowsIn(slot, static_cast<const BYTE*>(bits));
            ::DeleteObject(premultiplied);
            slot->bAlpha = TRUE;
            return slot;
        }
        if (premultiplied)
            ::DeleteObject(premultiplied);
    }
    const CRect rect(slot->rect);
    m_dc.SelectBitmap(m_hImage);
    m_dc.FillSolidRect(rect, RGB(0, 0, 0));
    ::DrawIconEx(m_dc.m_hDC, rect.left, 0, picture.m_hIcon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_NORMAL);
    m_dc.SelectBitmap(nullptr);
    // The layer's DI_MASK ANDs the mask in: on white it leaves the mask itself.
    m_dc.SelectBitmap(m_hMask);
    m_dc.FillSolidRect(rect, RGB(255, 255, 255));
    ::DrawIconEx(m_dc.m_hDC, rect.left, 0, picture.m_hIcon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_MASK);
    m_dc.SelectBitmap(nullptr);
    slot->bAlpha = FALSE;
    return slot;
}

void CSKImageManagerResource::ReleaseSlot(SK_IMAGERESOURCE_INFO* slot)
{
    SharedBitmapLock hold(&m_lock);
    auto found = std::find(m_used.begin(), m_used.end(), slot);
    if (found == m_used.end())
        return;
    m_used.erase(found);
    m_free.push_back(slot);
    if (int(m_free.size()) * m_nIconWidth == m_nAllocatedWidth) {
        for (auto* each : m_free)
            delete each;
        m_free.clear();
        m_dc.SelectBitmap(nullptr);
        ::DeleteObject(m_hImage);
        ::DeleteObject(m_hMask);
        m_hImage = m_hMask = nullptr;
        m_pBits = nullptr;
        m_nAllocatedWidth = 0;
    }
}

void CSKImageManagerResource::ExtractPicture(SK_IMAGERESOURCE_INFO* slot, CSKIconPicture& target)
{
    SharedBitmapLock hold(&m_lock);
    target.Clear();
    if (!slot || !m_pBits)
        return;
    void* bits = nullptr;
    HBITMAP section = MakeAlphaSection(nullptr, m_nIconWidth, m_nIconHeight, &bits);
    if (!section)
        return;
    for (int y = 0; y < m_nIconHeight; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + size_t(y) * m_nIconWidth * 4,
                    m_pBits + (size_t(y) * m_nAllocatedWidth + slot->rect.left) * 4, size_t(m_nIconWidth) * 4);
    if (slot->bAlpha) {
        target.m_hBitmap = section;
        target.m_pBits = bits;
    } else {
        HBITMAP mask = ::CreateBitmap(m_nIconWidth, m_nIconHeight, 1, 1, nullptr);
        CBitmapDC to;
        to.SelectBitmap(mask);
        m_dc.SelectBitmap(m_hMask);
        ::BitBlt(to.m_hDC, 0, 0, m_nIconWidth, m_nIconHeight, m_dc.m_hDC, slot->rect.left, 0, SRCCOPY);
        m_dc.SelectBitmap(nullptr);
        to.SelectBitmap(nullptr);
        ICONINFO made{TRUE, 0, 0, mask, section};
        target.m_hIcon = ::CreateIconIndirect(&made);
        ::DeleteObject(mask);
        ::DeleteObject(section);
    }
    target.m_bOwns = TRUE;
    target.RefreshSize();
}

void CSKImageManagerResource::DrawSlot(CDC* dc, SK_IMAGERESOURCE_INFO* slot, int x, int y, int width, int height,
                                       BOOL composited)
{
    SharedBitmapLock hold(&m_lock);
    if (!dc || !slot || !m_hImage)
        return;
    const int left = slot->rect.left;
    if (slot->bAlpha) {
        m_dc.SelectBitmap(m_hImage);
        CSKImageManager::BlendImage(dc, CRect(x, y, x + width, y + height), &m_dc,
                                    CRect(left, 0, left + m_nIconWidth, m_nIconHeight));
        m_dc.SelectBitmap(nullptr);
        return;
    }
    if (composited) {
        CRect rect(x, y, x + width, y + height);
        rect.NormalizeRect();
        void* bits = nullptr;
        HBITMAP surface = MakeAlphaSection(dc->m_hDC, rect.Width(), rect.Height(), &bits);
        if (!surface)
            return;
        CBitmapDC into;
        into.SelectBitmap(surface);
        into.SetTextColor(RGB(0, 0, 0));
        into.SetBkColor(RGB(255, 255, 255));
        m_dc.SelectBitmap(m_hMask);
        ::StretchBlt(into.m_hDC, 0, 0, rect.Width(), rect.Height(), m_dc.m_hDC, left, 0, m_nIconWidth, m_nIconHeight,
                     SRCCOPY);
        auto* pixels = static_cast<DWORD*>(bits);
        const size_t count = size_t(rect.Width()) * rect.Height();
        for (size_t i = 0; i < count; ++i)
            pixels[i] = (pixels[i] & 0xFFFFFF) == 0 ? 0xFF000000u : 0u;
        const std::vector<DWORD> opaque(pixels, pixels + count);
        m_dc.SelectBitmap(m_hImage);
        ::StretchBlt(into.m_hDC, 0, 0, rect.Width(), rect.Height(), m_dc.m_hDC, left, 0, m_nIconWidth, m_nIconHeight,
                     SRCINVERT);
        for (size_t i = 0; i < count; ++i)
            pixels[i] = opaque[i] ? (pixels[i] & 0xFFFFFF) | 0xFF000000u : 0u;
        m_dc.SelectBitmap(nullptr);
        CSKImageManager::BlendImage(dc, rect, &into, CRect(0, 0, rect.Width(), rect.Height()));
        into.SelectBitmap(nullptr);
        ::DeleteObject(surface);
        return;
    }
    if (m_pManager && m_pManager->IsMirroredFor(dc)) {
        x += width;
        width = -width;
    }
    const COLORREF text = dc->SetTextColor(RGB(0, 0, 0));
    const COLORREF back = dc->SetBkColor(RGB(255, 255, 255));
    m_dc.SetTextColor(RGB(0, 0, 0));
    m_dc.SetBkColor(RGB(255, 255, 255));
    m_dc.SelectBitmap(m_hMask);
    ::StretchBlt(dc->m_hDC, x, y, width, height, m_dc.m_hDC, left, 0, m_nIconWidth, m_nIconHeight, SRCAND);
    m_dc.SelectBitmap(m_hImage);
    ::StretchBlt(dc->m_hDC, x, y, width, height, m_dc.m_hDC, left, 0, m_nIconWidth, m_nIconHeight, SRCINVERT);
    m_dc.SelectBitmap(nullptr);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
}

// ---------------------------------------------------------------------------
// CSKImageManagerIcon

CSKImageManagerIcon::CSKImageManagerIcon(UINT id, int width, int height, CSKImageManagerIconSet* set)
    : m_nId(id), m_nWidth(width), m_nHeight(height), m_pSet(set)
{
    for (auto& picture : m_pictures)
        picture.m_pManager = set ? set->Manager() : nullptr;
}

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
    return m_pSet && m_pSet->Manager() ? m_pSet->Manager() : SKImageManagerInstance();
}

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
    DropDerivedImages();
    m_pictures[slot].CopyFrom(picture);
}

void CSKImageManagerIcon::SetImageNormal(const CSKIconPicture& picture)
{
    DropAllImages();
    m_pictures[Normal].CopyFrom(picture);
    m_nWidth = picture.m_size.cx;
    m_nHeight = picture.m_size.cy;
    if (m_pSet)
        m_pSet->DropDerivedImages();
}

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
    return m_pictures[Faded].IsEmpty() ? m_pictures[Normal] : m_pictures[Faded];
}

CSKIconPicture& CSKImageManagerIcon::ShadowImage()
{
    if (m_pictures[Shadow].IsEmpty())
        MakeShadowImage();
    return m_pictures[Shadow];
}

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
    if (!normal.m_bShared || normal.IsEmpty())
        return;
    CSKIconPicture copy;
    copy.CopyFrom(normal);
    if (copy.m_hIcon) {
        HICON faded = RecolorIcon(copy.m_hIcon, [](BYTE* bgr) {
            for (int c = 0; c < 3; ++c)
                bgr[c] = BYTE(bgr[c] * (1 - 0.3) + 255 * 0.3);
        });
        if (!faded)
            return;
        copy.TakeIcon(faded);
    } else {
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
    const COLORREF base = SKGetColor(31);
    const BYTE red = BYTE(GetRValue(base) * 0.75), green = BYTE(GetGValue(base) * 0.75),
               blue = BYTE(GetBValue(base) * 0.75);
    CSKIconPicture copy;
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
    if (!m_pictures[AutoDisabled].IsEmpty() || m_pictures[Normal].IsEmpty())
        return;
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
            int channel[3];
            for (int c = 0; c < 3; ++c)
                channel[c] = std::min(255, p[c] * 255 / a);
            const double y = Luminance(channel[2], channel[1], channel[0]);
            int used = a;
            for (int c = 0; c < 3; ++c)
                channel[c] = twoColours ? TwoColourChannel(darks[c], lights[c], y) : int(std::pow(y, gamma) * 255);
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
    if (width == 0)
        width = m_nWidth;
    if (height == 0)
        height = m_nWidth ? skinbounds::MulDivTruncated(width, m_nHeight, m_nWidth) : m_nHeight;
}

void CSKImageManagerIcon::Draw(CDC* dc, POINT point, CSKIconPicture& picture, int width, int height)
{
    ResolveDefaultSize(width, height);
    if (m_pList) {
        m_pList->DrawIcon(dc, m_nId, point.x, point.y, width, height);
        return;
    }
    picture.Draw(dc, point.x, point.y, width, height, m_bDrawComposited);
}

void CSKImageManagerIcon::DrawSilhouette(CDC* dc, POINT point, CSKIconPicture& picture, int width, int height,
                                         COLORREF color)
{
    if (!dc || picture.IsAlpha() || picture.IsEmpty())
        return;
    ResolveDefaultSize(width, height);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(dc, width, height))
        return;
    {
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
    static const Slot order[] = {Normal, Disabled, Hot, Checked, Pressed};
    if (ar.IsStoring()) {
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
    if (height < 0 || height > kMaxStreamSide)
        AfxThrowArchiveException(CArchiveException::genericException);
    DropAllImages();
    m_nHeight = height;
    for (Slot slot : order) {
        if ((slot == Checked && version <= 7) || (slot == Pressed && version <= 16))
            break;
        bool firstPresent = false, secondPresent = false;
        HBITMAP first = ReadBitmapRecord(ar, &firstPresent);
        HBITMAP second = nullptr;
        try {
            second = ReadBitmapRecord(ar, &secondPresent);
        } catch (...) {
            if (first)
                ::DeleteObject(first);
            throw;
        }
        CSKIconPicture picture;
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
        if (!picture.IsEmpty())
            m_pictures[slot].CopyFrom(picture);
    }
}

// ---------------------------------------------------------------------------
// CSKImageManagerIconSet

CSKImageManagerIcon* CSKImageManagerIconSet::IconForWidth(int width, BOOL nearest)
{
    CSKImageManagerIcon* best = nullptr;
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
    if (found != m_icons.end()) {
        found->second->DropAllImages();
        found->second->InternalRelease();
    }
    m_icons[UINT(width)] = icon;
}

void CSKImageManagerIconSet::DropDerivedImages()
{
    for (const auto& [key, icon] : m_icons)
        icon->DropDerivedImages();
}

void CSKImageManagerIconSet::ReleaseIcons()
{
    std::map<UINT, CSKImageManagerIcon*> icons;
    icons.swap(m_icons);
    for (const auto& [key, icon] : icons) {
        icon->DropAllImages();
        icon->InternalRelease();
    }
}

// ---------------------------------------------------------------------------
// CSKImageManagerImageList

CSKImageManagerImageList::CSKImageManagerImageList(HIMAGELIST list, UINT first, BOOL owns, CSKImageManager* manager)
    : m_hList(list), m_bOwns(owns), m_nFirst(first), m_pManager(manager)
{
}

CSKImageManagerImageList::~CSKImageManagerImageList()
{
    ReleaseIcons();
    if (m_bOwns && m_hList)
        ::ImageList_Destroy(m_hList);
}

BOOL CSKImageManagerImageList::HoldsId(UINT id) const
{
    return id >= m_nFirst && id - m_nFirst < UINT(std::max(0, ::ImageList_GetImageCount(m_hList)));
}

CSize CSKImageManagerImageList::IconSize() const
{
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(m_hList, &cx, &cy);
    return CSize(cx, cy);
}

CSKImageManagerIcon* CSKImageManagerImageList::IconForId(UINT id)
{
    if (!HoldsId(id))
        return nullptr;
    auto found = m_icons.find(id);
    if (found != m_icons.end())
        return found->second;
    const CSize size = IconSize();
    auto* icon = new CSKImageManagerIcon(id, size.cx, size.cy, this);
    m_icons[id] = icon;
    return icon;
}

void CSKImageManagerImageList::DrawIcon(CDC* dc, UINT id, int x, int y, int width, int height) const
{
    if (!dc || !HoldsId(id))
        return;
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = m_hList;
    params.i = int(id - m_nFirst);
    params.hdcDst = dc->m_hDC;
    params.x = x;
    params.y = y;
    params.cx = width;
    params.cy = height;
    params.rgbBk = CLR_NONE;
    params.rgbFg = CLR_NONE;
    params.fStyle = ILD_TRANSPARENT;
    ::ImageList_DrawIndirect(&params);
}

void CSKImageManagerImageList::ReleaseIcons()
{
    std::map<UINT, CSKImageManagerIcon*> icons;
    icons.swap(m_icons);
    for (const auto& [key, icon] : icons)
        icon->InternalRelease();
}

// ---------------------------------------------------------------------------
// CSKImageManager

namespace {

UINT RegisteredImageFormat()
{
    static const UINT format = ::RegisterClipboardFormatW(L"Vuzivu DazoRaz Image");
    return format;
}

UINT RegisteredAlphaFormat()
{
    static const UINT format = ::RegisterClipboardFormatW(L"Alpha Bitmap Image");
    return format;
}

}  // namespace

CSKImageManager::CSKImageManager()
{
    RegisteredImageFormat();
    RegisteredAlphaFormat();
}

CSKImageManager::~CSKImageManager()
{
    RemoveEverything();
}

UINT CSKImageManager::ClipboardFormat()
{
    return RegisteredImageFormat();
}

UINT CSKImageManager::AlphaBitmapClipboardFormat()
{
    return RegisteredAlphaFormat();
}

CSKImageManager* SKImageManagerInstance()
{
    static CSKImageManager instance;
    return &instance;
}

COLORREF CSKImageManager::ChangeMaskColor(COLORREF color)
{
    const COLORREF previous = m_crMask;
    m_crMask = color;
    return previous;
}

BOOL CSKImageManager::IsMirroredFor(CDC* dc) const
{
    switch (m_nMirrorMode) {
    case 0:
        return FALSE;
    case 1:
        return TRUE;
    default:
        return dc && CSKDrawHelpers::GetDCLayout(dc->m_hDC) != 0;
    }
}

CSKImageManagerResource* CSKImageManager::GetSharedBitmap(int width, int height)
{
    const DWORD key = DWORD(height) << 16 | (DWORD(width) & 0xFFFF);
    auto found = m_shared.find(key);
    if (found != m_shared.end())
        return found->second;
    auto* shared = new CSKImageManagerResource(this, width, height);
    m_shared[key] = shared;
    return shared;
}

BOOL CSKImageManager::PutImage(const CSKIconPicture& picture, UINT id, int width, int height, int state)
{
    if (picture.IsEmpty())
        return FALSE;
    if (width == 0 && height == 0) {
        width = picture.m_size.cx;
        height = picture.m_size.cy;
        if (width == 0 && height == 0)
            return FALSE;
    }
    if (CSKImageManagerIconSet* set = FindIconSet(id)) {
        CSKImageManagerIcon* icon = set->MakeIcon(width);
        if (state == SKImageStateNormal)
            icon->SetImageNormal(picture);
        else if (!icon->SetImageForState(picture, state))
            return FALSE;
        return TRUE;
    }
    if (state != SKImageStateNormal)
        return FALSE;
    auto* set = new CSKImageManagerIconSet(id, this);
    set->MakeIcon(width)->SetImageNormal(picture);
    m_sets[id] = set;
    return TRUE;
}

UINT CSKImageManager::AddImageWithNewId(const CSKIconPicture& picture)
{
    const UINT id = UINT(++m_nNextCustomId);
    RemoveIconSet(id);
    auto* set = new CSKImageManagerIconSet(id, this);
    set->MakeIcon(picture.m_size.cx)->SetImageNormal(picture);
    m_sets[id] = set;
    return id;
}

void CSKImageManager::CopyIconSet(CSKImageManagerIconSet* other)
{
    if (!other)
        return;
    CSKImageManagerIconSet* set = FindIconSet(other->Id());
    if (!set) {
        set = new CSKImageManagerIconSet(other->Id(), this);
        m_sets[other->Id()] = set;
    }
    for (const auto& [width, icon] : other->Icons())
        set->MakeIcon(int(width), icon->Height())->CopyImagesFrom(*icon);
}

void CSKImageManagerIcon::CopyImagesFrom(CSKImageManagerIcon& other)
{
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    for (Slot slot : {Normal, Disabled, Hot, Checked, Pressed})
        m_pictures[slot].CopyFrom(other.m_pictures[slot]);
    DropDerivedImages();
}

void CSKImageManager::CopyAllIconSets(CSKImageManager* other)
{
    if (!other || other == this)
        return;
    for (const auto& [id, set] : other->m_sets)
        CopyIconSet(set);
}

BOOL CSKImageManager::AttachImageList(HIMAGELIST list, UINT first, BOOL owns)
{
    if (!list)
        return FALSE;
    m_lists.push_back(new CSKImageManagerImageList(list, first, owns, this));
    return TRUE;
}

CSKImageManagerIconSet* CSKImageManager::FindIconSet(UINT id)
{
    auto found = m_sets.find(id);
    return found == m_sets.end() ? nullptr : found->second;
}

CSKImageManagerImageList* CSKImageManager::FindImageList(UINT id)
{
    for (auto* list : m_lists)
        if (list->HoldsId(id))
            return list;
    return nullptr;
}

CSKImageManagerIcon* CSKImageManager::FindImage(UINT id, int width)
{
    if (CSKImageManagerIconSet* set = FindIconSet(id))
        return set->IconForWidth(width, TRUE);
    CSKImageManagerImageList* list = FindImageList(id);
    return list ? list->IconForId(id) : nullptr;
}

BOOL CSKImageManager::HasImage(UINT id)
{
    return FindIconSet(id) || FindImageList(id);
}

BOOL CSKImageManager::HasImageAtWidth(UINT id, int width)
{
    if (CSKImageManagerIconSet* set = FindIconSet(id))
        if (set->IconForWidth(width, FALSE) && width > 1)
            return TRUE;
    CSKImageManagerImageList* list = FindImageList(id);
    return list && (width == 0 || width == list->IconSize().cx);
}

BOOL CSKImageManager::RemoveIconSet(UINT id)
{
    auto found = m_sets.find(id);
    if (found == m_sets.end())
        return FALSE;
    CSKImageManagerIconSet* set = found->second;
    m_sets.erase(found);
    set->ReleaseIcons();
    set->InternalRelease();
    return TRUE;
}

void CSKImageManager::RemoveEverything()
{
    std::map<UINT, CSKImageManagerIconSet*> sets;
    sets.swap(m_sets);
    for (const auto& [id, set] : sets) {
        set->ReleaseIcons();
        set->InternalRelease();
    }
    for (const auto& [key, shared] : m_shared)
        delete shared;
    m_shared.clear();
    for (auto* list : m_lists)
        delete list;
    m_lists.clear();
}

void CSKImageManager::ResetDerivedImages()
{
    for (const auto& [id, set] : m_sets)
        set->DropDerivedImages();
    for (auto* list : m_lists)
        list->ReleaseIcons();
}

void CSKImageManager::ExchangeIconSet(UINT id, CSKPropExchange* px)
{
    if (int(id) > m_nNextCustomId)
        m_nNextCustomId = int(id);
    CString checkSum(L"CSKImageManagerIcons");
    ExchangeString(px, L"CheckSum", checkSum, L"CSKImageManagerIcons");
    if (px->IsLoading() && checkSum != L"CSKImageManagerIcons")
        AfxThrowArchiveException(CArchiveException::badClass);
    std::unique_ptr<CSKPropExchangeEnumerator> icons(px->CreateEnumerator(L"Icon"));
    CSKImageManagerIconSet* set = FindIconSet(id);
    if (px->IsLoading()) {
        if (set) {
            set->ReleaseIcons();
        } else {
            set = new CSKImageManagerIconSet(id, this);
            m_sets[id] = set;
        }
        int position = icons->Begin(0);
        while (position) {
            CSKPropExchange* section = icons->Next(position);
            if (!section)
                break;
            int width = 16;
            ExchangeInt(section, L"Width", width, 16);
            // A stored width sizes the icon's drawings: within the sides a
            // pixel record may have, as a damaged record is refused.
            if (width < 0 || width > kMaxStreamSide) {
                section->InternalRelease();
                AfxThrowArchiveException(CArchiveException::genericException);
            }
            auto* icon = new CSKImageManagerIcon(id, width, 15, set);
            const BOOL read = ExchangeSerializedObject(section, L"Data", icon);
            section->InternalRelease();
            if (!read) {
                icon->InternalRelease();
                AfxThrowArchiveException(CArchiveException::genericException);
            }
            set->EnterIcon(width, icon);
        }
        return;
    }
    int position = icons->Begin(set ? int(set->Icons().size()) : 0);
    if (!set)
        return;
    auto walk = set->Icons().begin();
    while (position && walk != set->Icons().end()) {
        CSKPropExchange* section = icons->Next(position);
        if (!section)
            break;
        int width = int(walk->first);
        ExchangeInt(section, L"Width", width, 16);
        ExchangeSerializedObject(section, L"Data", walk->second);
        section->InternalRelease();
        ++walk;
    }
}

void CSKImageManager::ExchangeAllIconSets(CSKPropExchange* px)
{
    std::unique_ptr<CSKPropExchangeEnumerator> sets(px->CreateEnumerator(L"IconSet"));
    if (px->IsLoading()) {
        RemoveEverything();
        int position = sets->Begin(0);
        while (position) {
            CSKPropExchange* section = sets->Next(position);
            if (!section)
                break;
            UINT id = 0;
            ExchangeUInt(section, L"Id", id, 0);
            try {
                ExchangeIconSet(id, section);
            } catch (...) {
                section->InternalRelease();
                throw;
            }
            section->InternalRelease();
        }
        return;
    }
    int position = sets->Begin(int(m_sets.size()));
    std::vector<UINT> ids;
    for (const auto& [id, set] : m_sets)
        ids.push_back(id);
    for (UINT id : ids) {
        if (!position)
            break;
        CSKPropExchange* section = sets->Next(position);
        if (!section)
            break;
        UINT stored = id;
        ExchangeUInt(section, L"Id", stored, 0);
        ExchangeIconSet(id, section);
        section->InternalRelease();
    }
}

void CSKImageManager::ExchangeIconSetThroughArchive(UINT id, CArchive& ar)
{
    CSKPropExchangeArchive px(ar);
    px.SetLoading(ar.IsLoading());
    ExchangeIconSet(id, &px);
}

void CSKImageManager::Serialize(CArchive& ar)
{
    try {
        CSKPropExchangeArchive px(ar);
        px.SetLoading(ar.IsLoading());
        ExchangeAllIconSets(&px);
    } catch (CException* e) {
        e->Delete();
    }
}

BOOL CSKImageManager::CopyIconSetToClipboard(UINT id)
{
    CMemFile file(1024);
    HGLOBAL block = nullptr;
    try {
        CArchive ar(&file, CArchive::store, 4096);
        ExchangeIconSetThroughArchive(id, ar);
        ar.Close();
        const auto length = SIZE_T(file.GetLength());
        block = ::GlobalAlloc(GMEM_MOVEABLE, length ? length : 1);
        void* target = block ? ::GlobalLock(block) : nullptr;
        if (!target) {
            if (block)
                ::GlobalFree(block);
            return FALSE;
        }
        file.SeekToBegin();
        file.Read(target, UINT(length));
        ::GlobalUnlock(block);
    } catch (CException* e) {
        e->Delete();
        if (block)
            ::GlobalFree(block);
        return FALSE;
    }
    if (!::SetClipboardData(ClipboardFormat(), block)) {
        ::GlobalFree(block);
        return FALSE;
    }
    return TRUE;
}

UINT CSKImageManager::PasteIconSetFromClipboard(COleDataObject* data)
{
    HGLOBAL block = data ? data->GetGlobalData(ClipboardFormat()) : nullptr;
    if (!block)
        return 0;
    const UINT id = UINT(++m_nNextCustomId);
    try {
        CSharedFile file(GMEM_MOVEABLE, 4096);
        file.SetHandle(block);
        CArchive ar(&file, CArchive::load, 4096);
        ExchangeIconSetThroughArchive(id, ar);
    } catch (CException* e) {
        e->Delete();
        RemoveIconSet(id);
        return 0;
    }
    return id;
}
