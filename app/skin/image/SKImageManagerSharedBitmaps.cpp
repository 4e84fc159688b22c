// The image manager's shared bitmaps: the small icons of one size packed
// side by side in one wide 32-bit bitmap and its mask.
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

// ---------------------------------------------------------------------------
// CSKImageManagerResource

CSKImageManagerResource::CBitmapDC::CBitmapDC()
{
    // A memory DC compatible with the screen. Column bitmaps are selected into it one at a time.
    CreateCompatibleDC(nullptr);
}

CSKImageManagerResource::CBitmapDC::~CBitmapDC()
{
    // The DC's original bitmap is put back before the DC is deleted, so no shared bitmap is left
    // selected into a dead DC.
    SelectBitmap(nullptr);
    DeleteDC();
}

// Only the first object displaced is remembered, which is the DC's original bitmap. However many
// bitmaps are selected in turn, passing null restores that original and forgets it.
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

// m_lock guards the slot lists, both strip bitmaps, m_pBits and the shared m_dc, and every public
// entry takes it.
CSKImageManagerResource::CSKImageManagerResource(CSKImageManager* manager, int iconWidth, int iconHeight)
    : m_pManager(manager), m_nIconWidth(iconWidth), m_nIconHeight(iconHeight)
{
    ::InitializeCriticalSection(&m_lock);
}

CSKImageManagerResource::~CSKImageManagerResource()
{
    // The strips are deselected before they are deleted. Every slot record, used or free, is owned
    // and deleted here, so callers must not keep slot pointers past this object.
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

// A scoped guard that enters the critical section for the lifetime of the object.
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

// Public entry point. AddPicture, which already holds the lock, calls the Locked variant directly.
SK_IMAGERESOURCE_INFO* CSKImageManagerResource::AllocateSlot()
{
    SharedBitmapLock hold(&m_lock);
    return AllocateSlotLocked();
}

// A freed slot is reused first, last freed first. Otherwise the strip grows by one icon column.
// For example, 16x16 icons with 32 columns allocated give a new width of 48 and a slot rect of
// {32,0,48,16}.
SK_IMAGERESOURCE_INFO* CSKImageManagerResource::AllocateSlotLocked()
{
    if (!m_free.empty()) {
        SK_IMAGERESOURCE_INFO* slot = m_free.back();
        m_free.pop_back();
        m_used.push_back(slot);
        return slot;
    }
    // Icons with zero or negative size never get storage.
    if (m_nIconWidth <= 0 || m_nIconHeight <= 0)
        return nullptr;
    const int newWidth = m_nAllocatedWidth + m_nIconWidth;
    void* bits = nullptr;
    HBITMAP image = MakeAlphaSection(nullptr, newWidth, m_nIconHeight, &bits);
    // The mask is a monochrome bitmap with the same extent as the colour strip.
    HBITMAP mask = image ? ::CreateBitmap(newWidth, m_nIconHeight, 1, 1, nullptr) : nullptr;
    // On failure the old strip and mask are left untouched and no slot is produced.
    if (!image || !mask) {
        if (image)
            ::DeleteObject(image);
        return nullptr;
    }
    // The whole new section is cleared. The old pixels are then copied row by row because the row
    // stride changes from the old width to the new width.
    std::memset(bits, 0, size_t(newWidth) * m_nIconHeight * 4);
    if (m_hImage) {
        for (int y = 0; y < m_nIconHeight; ++y)
            std::memcpy(static_cast<BYTE*>(bits) + size_t(y) * newWidth * 4,
                        m_pBits + size_t(y) * m_nAllocatedWidth * 4, size_t(m_nAllocatedWidth) * 4);
        // m_dc must let go of its bitmap before the old mask is selected into the second DC,
        // because a GDI bitmap can be selected into only one DC at a time.
        m_dc.SelectBitmap(nullptr);
        CBitmapDC from;
        from.SelectBitmap(m_hMask);
        m_dc.SelectBitmap(mask);
        ::BitBlt(m_dc.m_hDC, 0, 0, m_nAllocatedWidth, m_nIconHeight, from.m_hDC, 0, 0, SRCCOPY);
        // Both DCs drop the old bitmaps before those bitmaps are deleted.
        m_dc.SelectBitmap(nullptr);
        from.SelectBitmap(nullptr);
        ::DeleteObject(m_hImage);
        ::DeleteObject(m_hMask);
    }
    // From here m_pBits points into the new section; any pointer into the old bits is gone.
    m_hImage = image;
    m_hMask = mask;
    m_pBits = static_cast<BYTE*>(bits);
    auto* slot = new SK_IMAGERESOURCE_INFO;
    slot->rect = {m_nAllocatedWidth, 0, newWidth, m_nIconHeight};
    slot->pResource = this;
    m_used.push_back(slot);
    // The width is updated last, because the copy loop above still needed the old stride.
    m_nAllocatedWidth = newWidth;
    return slot;
}

// Copies one icon into the slot's column. The source stride is one icon width and the destination
// stride is the whole strip width. For example, with slot left 32 in a 48-wide strip, row y lands
// at byte (y*48+32)*4. The caller holds the lock and supplies width*height 32-bit pixels in the
// strip's row order.
void CSKImageManagerResource::CopyRowsIn(const SK_IMAGERESOURCE_INFO* slot, const BYTE* bottomUpPixels)
{
    for (int y = 0; y < m_nIconHeight; ++y)
        std::memcpy(m_pBits + (size_t(y) * m_nAllocatedWidth + slot->rect.left) * 4,
                    bottomUpPixels + size_t(y) * m_nIconWidth * 4, size_t(m_nIconWidth) * 4);
}

SK_IMAGERESOURCE_INFO* CSKImageManagerResource::AddPicture(CSKIconPicture& picture)
{
    SharedBitmapLock hold(&m_lock);
    // Only pictures exactly the resource's icon size, and holding an icon or a bitmap, are
    // accepted.
    if (picture.IsEmpty() || picture.m_size.cx != m_nIconWidth || picture.m_size.cy != m_nIconHeight ||
        (!picture.m_hIcon && !picture.m_hBitmap))
        return nullptr;
    if (picture.m_hBitmap) {
        // The pixels are fetched before a slot is taken, so a picture without bits leaves no slot
        // in use.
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
    // For icons the slot is taken up front, and every path below hands it back filled.
    SK_IMAGERESOURCE_INFO* slot = AllocateSlotLocked();
    if (!slot)
        return nullptr;
    ICONINFO info{};
    // GetIconInfo returns new colour and mask bitmaps that the caller must delete. Both are
    // deleted right after the premultiplied copy is made.
    if (CommonControlsAtLeast6() && ::GetIconInfo(picture.m_hIcon, &info)) {
        DWORD alpha = 0xFFFFFFFF;
        void* bits = nullptr;
        HBITMAP premultiplied = info.hbmColor ? MakePremultipliedCopy(info.hbmColor, &alpha, &bits) : nullptr;
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        // The premultiplied copy is used only when it reports 1 through alpha. Any other value
        // falls back to drawing the icon with its mask.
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
    // The icon is drawn over black, so the colour column holds the image in the form that
    // DrawSlot's SRCAND/SRCINVERT pair recombines.
    m_dc.SelectBitmap(m_hImage);
    m_dc.FillSolidRect(rect, RGB(0, 0, 0));
    ::DrawIconEx(m_dc.m_hDC, rect.left, 0, picture.m_hIcon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_NORMAL);
    m_dc.SelectBitmap(nullptr);
    // The layer's DI_MASK ANDs the mask in: on white it leaves the mask itself.
    m_dc.SelectBitmap(m_hMask);
    m_dc.FillSolidRect(rect, RGB(255, 255, 255));
    ::DrawIconEx(m_dc.m_hDC, rect.left, 0, picture.m_hIcon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_MASK);
    m_dc.SelectBitmap(nullptr);
    // bAlpha chooses how ExtractPicture and DrawSlot treat this column: blended when TRUE, mask
    // and XOR when FALSE.
    slot->bAlpha = FALSE;
    return slot;
}

// A pointer not found in m_used, including one already released, is ignored. When every allocated
// column is free, for example 3 free slots of 16 in a 48-wide strip, the strip, mask and free
// records are all dropped. The next allocation then starts again from width 0.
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
        // The strip is deselected before deletion for the same one-DC rule.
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
    // The target is cleared first, so any failure below leaves it empty. m_pBits is null once
    // ReleaseSlot has dropped the strip.
    target.Clear();
    if (!slot || !m_pBits)
        return;
    void* bits = nullptr;
    HBITMAP section = MakeAlphaSection(nullptr, m_nIconWidth, m_nIconHeight, &bits);
    if (!section)
        return;
    // The slot's column is cut out into a standalone section of icon size.
    for (int y = 0; y < m_nIconHeight; ++y)
        std::memcpy(static_cast<BYTE*>(bits) + size_t(y) * m_nIconWidth * 4,
                    m_pBits + (size_t(y) * m_nAllocatedWidth + slot->rect.left) * 4, size_t(m_nIconWidth) * 4);
    if (slot->bAlpha) {
        // Alpha slots hand the section itself to the target, which owns it through m_bOwns below.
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
        // Fields are fIcon TRUE, hotspot 0,0, then the mask and the colour bitmap.
        // CreateIconIndirect makes its own copies, so both bitmaps are deleted afterwards.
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
    // Alpha columns are blended straight from the strip.
    if (slot->bAlpha) {
        m_dc.SelectBitmap(m_hImage);
        CSKImageManager::BlendImage(dc, CRect(x, y, x + width, y + height), &m_dc,
                                    CRect(left, 0, left + m_nIconWidth, m_nIconHeight));
        m_dc.SelectBitmap(nullptr);
        return;
    }
    // The composited path builds a per-pixel alpha surface the size of the destination, then
    // blends it. The mask is stretched in first; with black text and a white background, opaque
    // mask bits become black and transparent bits white. Those become 0xFF000000 and 0
    // respectively. The image is then XORed on, and only the remembered opaque pixels keep their
    // colour, with full alpha.
    if (composited) {
        CRect rect(x, y, x + width, y + height);
        // The rect is normalized so the surface always gets a positive width and height.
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
        // The opacity flags are copied aside because the SRCINVERT below overwrites the same
        // pixels.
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
    // When the manager reports the DC as mirrored, StretchBlt gets the right edge and a negative
    // width, which flips the copy horizontally.
    if (m_pManager && m_pManager->IsMirroredFor(dc)) {
        x += width;
        width = -width;
    }
    // Black text and a white background make the monochrome mask convert to black where the icon
    // is opaque and white elsewhere. SRCAND therefore clears only the icon's area in the
    // destination. The caller's DC colours are restored at the end.
    const COLORREF text = dc->SetTextColor(RGB(0, 0, 0));
    const COLORREF back = dc->SetBkColor(RGB(255, 255, 255));
    m_dc.SetTextColor(RGB(0, 0, 0));
    m_dc.SetBkColor(RGB(255, 255, 255));
    m_dc.SelectBitmap(m_hMask);
    ::StretchBlt(dc->m_hDC, x, y, width, height, m_dc.m_hDC, left, 0, m_nIconWidth, m_nIconHeight, SRCAND);
    // Outside the icon the colour column is black from AddPicture's fill, so the XOR leaves the
    // background unchanged there.
    m_dc.SelectBitmap(m_hImage);
    ::StretchBlt(dc->m_hDC, x, y, width, height, m_dc.m_hDC, left, 0, m_nIconWidth, m_nIconHeight, SRCINVERT);
    m_dc.SelectBitmap(nullptr);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
}
