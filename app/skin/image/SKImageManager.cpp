/*
 * Holds the pictures and the manager that maps command identifiers to them. A CSKIconPicture
 * carries a system icon, a 32-bit alpha bitmap or a slot in a shared bitmap, and its size, drawing
 * and freeing follow whichever is set, with the slot checked first. The manager keeps icon sets by
 * identifier, image lists searched in the order they were attached, and shared bitmaps keyed by
 * icon size. PutImage fills the sets, and FindImage reads a set before any list. The exchange
 * methods stream sets through a property exchange, and the archive and clipboard wrappers build
 * one over a CArchive and catch its exceptions.
 */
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
// CSKIconPicture

CSKIconPicture::CSKIconPicture(HICON icon, BOOL shared) : m_hIcon(icon), m_bShared(shared)
{
    // m_bOwns stays FALSE, so Clear and the destructor leave the caller's icon alone.
    RefreshSize();
}

// The bitmap stays the caller's for the same reason, and m_bShared keeps its TRUE default.
CSKIconPicture::CSKIconPicture(HBITMAP bitmap) : m_hBitmap(bitmap)
{
    RefreshSize();
}

BOOL CSKIconPicture::IsEmpty() const
{
    // A source whose measured size is 0×0 also counts as empty, such as a bitmap that GetObjectW
    // cannot read.
    return (!m_hIcon && !m_hBitmap && !m_pSlot) || (m_size.cx == 0 && m_size.cy == 0);
}

HBITMAP CSKIconPicture::Bitmap() const
{
    if (m_hBitmap)
        return m_hBitmap;
    // A slot yields the whole shared bitmap; its column is given by the slot's rect.
    return m_pSlot ? m_pSlot->pResource->ImageBitmap() : nullptr;
}

void CSKIconPicture::RefreshSize()
{
    // The slot is checked before the handles, so a packed picture reports the resource's icon
    // size.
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
    // Only owned sources are destroyed or handed back to their shared bitmap; borrowed ones are
    // just forgotten.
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
    // m_pBits points into m_hBitmap's section, so it goes with the bitmap.
    m_pBits = nullptr;
    m_pSlot = nullptr;
    m_bOwns = FALSE;
}

void CSKIconPicture::TakeIcon(HICON icon)
{
    // Clearing first frees any owned source before the new icon replaces it.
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
    // The duplicate is owned; the caller's bitmap is untouched.
    TakeBitmap(DuplicateAlphaBitmap(bitmap));
}

void CSKIconPicture::CopyFrom(const CSKIconPicture& source)
{
    // A self-copy would clear the source before reading it.
    if (&source == this)
        return;
    Clear();
    // Sharing needs a manager on this picture, a non-empty source, the manager's flag and the
    // source's m_bShared; the shared bitmap is picked by the source's size.
    if (m_pManager && !source.IsEmpty() && m_pManager->m_bUseSharedBitmaps && source.m_bShared) {
        CSKImageManagerResource* shared = m_pManager->GetSharedBitmap(source.m_size.cx, source.m_size.cy);
        if (!source.m_pSlot) {
            m_pSlot = shared->AddPicture(const_cast<CSKIconPicture&>(source));
        } else {
            // A slotted source is first extracted into a standalone picture without a manager,
            // which takes the plain path below, and then packed.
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
            // Cached bits are kept only when the source had them, so m_pBits marks premultiplied
            // pixels as it does in PremultipliedBits.
            m_pBits = (m_hBitmap && source.m_pBits) ? bits : nullptr;
        }
        if (source.m_pSlot) {
            m_bOwns = TRUE;
            source.m_pSlot->pResource->ExtractPicture(source.m_pSlot, *this);
        }
    }
    // On both paths the copy takes the source's shared flag and size and owns what it holds.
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
    // TakeBitmap clears m_pBits, so the new pointer is stored only after it.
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
    // 40 is the size of BITMAPINFOHEADER; fewer bytes cannot hold even the header.
    if (!bytes || size < 40)
        return FALSE;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes, sizeof(header));
    // Only 32-bit images with the plain 40-byte header are read by hand; the system builds an icon
    // from any other image.
    if (header.biBitCount != 32 || header.biSize != 40) {
        HICON icon =
            ::CreateIconFromResourceEx(const_cast<BYTE*>(bytes), size, TRUE, 0x30000, width, height, LR_DEFAULTCOLOR);
        if (icon)
            TakeIcon(icon);
        return !IsEmpty();
    }
    // An icon image's header counts the colour rows and the mask rows together, so a 32×64 header
    // describes a 32×32 picture.
    const LONG halfHeight = header.biHeight / 2;
    if (header.biWidth <= 0 || header.biWidth > kSKMaxStreamSide || halfHeight <= 0 || halfHeight > kSKMaxStreamSide)
        return FALSE;
    // With both sides at most 1024 the product stays at most 4 MiB and fits a DWORD; since size is
    // at least 40, size - 40 cannot wrap.
    const DWORD pixelBytes = DWORD(header.biWidth) * DWORD(halfHeight) * 4;
    if (size - 40 < pixelBytes)
        return FALSE;  // the entry does not hold the pixels its header promises
    // The section covers only the colour rows; the mask that follows them is not read.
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
            // The directory has a 6-byte header with the count in bytes 4–5, then 14-byte entries.
            // The count is clipped to the entries that fit, so 34 bytes hold 2 whatever the header
            // says.
            const int count = std::min<int>(dir[4] | dir[5] << 8, int((size - 6) / 14));
            for (int i = count - 1; i >= 0; --i) {
                const BYTE* entry = dir + 6 + 14 * i;
                // Bytes 0 and 1 hold the entry's width and height, so a side above 255 never
                // matches.
                if (entry[0] != width || entry[1] != height)
                    continue;
                // Bytes 12–13 name the single icon resource, which is loaded without a group
                // search.
                const WORD iconId = WORD(entry[12] | entry[13] << 8);
                if (LoadFromIconResource(module, MAKEINTRESOURCEW(iconId), width, height, FALSE))
                    return TRUE;
            }
            // A group that is found but has no matching entry fails without trying the name as a
            // single icon.
            return FALSE;
        }
    }
    // Reached when asGroup is FALSE or when no group resource has that name.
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
    // Looks in the class library's current resource module and searches it as a group.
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
        // A picture without a manager takes the mirror setting from the process-wide one.
        CSKImageManager* manager = m_pManager ? m_pManager : SKImageManagerInstance();
        if (manager->IsMirroredFor(dc)) {
            // Mirroring moves x to the right edge and negates the width: x 10 and width 16 become
            // x 26 and width -16.
            x += width;
            width = -width;
        }
        if (composited)
            CSKImageManager::DrawIconComposited(dc, x, y, width, height, m_hIcon);
        else
            ::DrawIconEx(dc->m_hDC, x, y, m_hIcon, width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    // Alpha bitmaps are blended from premultiplied pixels, which are made on the first draw.
    if (!PremultipliedBits())
        return;
    int sourceY = 0, sourceHeight = m_size.cy;
    // At natural height above the top, the hidden rows are cut from the source. y -4 with height
    // 16 draws source rows 4–15 at y 0 with height 12.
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
// CSKImageManager

namespace {

UINT RegisteredImageFormat()
{
    // The format is registered on the first call only and kept in a function-local static.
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
    // Registering in the constructor means later calls only return the stored value.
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
    // Made on the first call and destroyed at exit, when the destructor runs RemoveEverything.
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
    // Height fills the high 16 bits and width the low 16, so 16×15 gives 0x000F0010; only the low
    // 16 bits of the width count.
    const DWORD key = DWORD(height) << 16 | (DWORD(width) & 0xFFFF);
    auto found = m_shared.find(key);
    if (found != m_shared.end())
        return found->second;
    // The manager owns the resource and deletes it in RemoveEverything.
    auto* shared = new CSKImageManagerResource(this, width, height);
    m_shared[key] = shared;
    return shared;
}

BOOL CSKImageManager::PutImage(const CSKIconPicture& picture, UINT id, int width, int height, int state)
{
    if (picture.IsEmpty())
        return FALSE;
    // 0×0 asks for the picture's own size.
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
    // A new set is made only from a normal picture; other states need a set that already exists.
    if (state != SKImageStateNormal)
        return FALSE;
    auto* set = new CSKImageManagerIconSet(id, this);
    set->MakeIcon(width)->SetImageNormal(picture);
    m_sets[id] = set;
    return TRUE;
}

UINT CSKImageManager::AddImageWithNewId(const CSKIconPicture& picture)
{
    // The first call gives kFirstCustomId + 1; any set already under the new id is removed before
    // the new one is placed.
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
    // Each icon of the other set is copied into the icon at the same width and height; widths
    // present only here stay.
    for (const auto& [width, icon] : other->Icons())
        set->MakeIcon(int(width), icon->Height())->CopyImagesFrom(*icon);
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
    // Icon sets take precedence over image lists, and within a set the nearest width is chosen.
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
    // A set answers only for an exact width above 1. Widths 0 and 1 fall through to the lists,
    // which match 0 or their own icon width.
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
    // The set is erased before it is released, so the map never holds a released set.
    m_sets.erase(found);
    set->ReleaseIcons();
    set->InternalRelease();
    return TRUE;
}

void CSKImageManager::RemoveEverything()
{
    // Swapping the map out first leaves m_sets empty while the sets are released.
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
    // Raising the counter past every exchanged id keeps AddImageWithNewId and the paste from
    // reusing a loaded id.
    if (int(id) > m_nNextCustomId)
        m_nNextCustomId = int(id);
    CString checkSum(L"CSKImageManagerIcons");
    ExchangeString(px, L"CheckSum", checkSum, L"CSKImageManagerIcons");
    // A stored tag other than the expected one rejects the data with badClass.
    if (px->IsLoading() && checkSum != L"CSKImageManagerIcons")
        AfxThrowArchiveException(CArchiveException::badClass);
    std::unique_ptr<CSKPropExchangeEnumerator> icons(px->CreateEnumerator(L"Icon"));
    CSKImageManagerIconSet* set = FindIconSet(id);
    if (px->IsLoading()) {
        if (set) {
            // Reloading into an existing set drops its icons first, so only the stored widths
            // remain.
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
            if (width < 0 || width > kSKMaxStreamSide) {
                // Each section is released before the throw, so an exception leaves no section
                // reference behind.
                section->InternalRelease();
                AfxThrowArchiveException(CArchiveException::genericException);
            }
            // Height 15 stands until the serialized data is read into the icon.
            auto* icon = new CSKImageManagerIcon(id, width, 15, set);
            const BOOL read = ExchangeSerializedObject(section, L"Data", icon);
            section->InternalRelease();
            if (!read) {
                // An icon that fails to read is released and never entered into the set.
                icon->InternalRelease();
                AfxThrowArchiveException(CArchiveException::genericException);
            }
            set->EnterIcon(width, icon);
        }
        return;
    }
    // Storing begins the enumerator with the icon count; with no set it begins with 0 and writes
    // nothing.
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
        // Loading replaces everything, including image lists and shared bitmaps, before any set is
        // read.
        RemoveEverything();
        int position = sets->Begin(0);
        while (position) {
            CSKPropExchange* section = sets->Next(position);
            if (!section)
                break;
            UINT id = 0;
            ExchangeUInt(section, L"Id", id, 0);
            // The section is released on any exception, which is then rethrown to the caller.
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
        // A separate copy is exchanged, so ExchangeUInt cannot change the id that the set is
        // looked up by.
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
    // A failed load is swallowed, leaving the sets read before the exception in place.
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
        // Asking for at least one byte keeps GlobalAlloc from receiving a size of zero.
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
    // After a successful SetClipboardData the clipboard owns the block; it is freed here only on
    // failure.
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
    // The counter stays advanced even when the paste fails, in which case the partly read set is
    // removed and 0 returned.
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
