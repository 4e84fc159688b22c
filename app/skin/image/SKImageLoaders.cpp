// The image manager's loaders: group-icon and icon resources, ".ico" files,
// image lists, bitmap strips and toolbar resources.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/image/SKImageManager.h"
#include "win/file.h"
#include "win/resource.h"

namespace {

// Resource type under which ReadToolbarResource looks up toolbar data for a given toolbar
// identifier.
const LPCWSTR kToolbarType = MAKEINTRESOURCEW(241);

// Returns null when the resource is missing or cannot be loaded. The size is written once the
// resource is found, even if loading then fails. The locked bytes belong to the module, so nothing
// is freed afterwards.
const BYTE* LoaderResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size)
{
    HRSRC resource = ::FindResourceW(module, name, type);
    if (!resource)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, resource);
    *size = ::SizeofResource(module, resource);
    return loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
}

// Reads a little-endian word byte by byte, so alignment and host byte order do not matter; bytes
// 0x34, 0x12 give 0x1234.
WORD LoaderWord(const BYTE* bytes)
{
    return WORD(bytes[0] | bytes[1] << 8);
}

// Little-endian 32-bit read built the same way as LoaderWord.
DWORD LoaderDword(const BYTE* bytes)
{
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

// The toolbar resource's image size and its non-zero command identifiers.
bool ReadToolbarResource(UINT toolbarId, int* width, int* height, std::vector<UINT>* ids)
{
    // Layout read here: a word at offset 0 that is not used, width at 2, height at 4, an entry
    // count at 6, then that many identifier words from offset 8.
    DWORD size = 0;
    const BYTE* data = LoaderResourceBytes(AfxGetResourceHandle(), MAKEINTRESOURCEW(toolbarId), kToolbarType, &size);
    if (!data || size < 8)
        return false;
    *width = LoaderWord(data + 2);
    *height = LoaderWord(data + 4);
    // The declared count is capped by the words actually present: a 20-byte resource claiming 10
    // entries yields at most (20 - 8) / 2 = 6. Zero identifiers are dropped, so ids can be shorter
    // than the count.
    const int count = std::min<int>(LoaderWord(data + 6), int((size - 8) / 2));
    for (int i = 0; i < count; ++i)
        if (const WORD id = LoaderWord(data + 8 + 2 * i))
            ids->push_back(id);
    return true;
}

}  // namespace

// Without a group-icon directory, falls back to one icon loaded by name at the requested size.
// Otherwise each 14-byte directory entry (width byte 0, height byte 1, icon resource word at 12)
// that matches the size is stored. A size of 0 by 0 takes every entry. The first entry that fails
// to load or store ends with FALSE, and earlier entries stay stored. TRUE is returned even when no
// entry matched.
BOOL CSKImageManager::PutImagesFromGroupIcon(HMODULE module, LPCWSTR name, UINT id, int width, int height, int state)
{
    DWORD size = 0;
    const BYTE* dir = LoaderResourceBytes(module, name, RT_GROUP_ICON, &size);
    if (!dir) {
        CSKIconPicture picture;
        picture.LoadFromIconResource(module, name, width, height, FALSE);
        return PutImage(picture, id, width, height, state);
    }
    // A directory shorter than its 6-byte header is rejected.
    if (size < 6)
        return FALSE;
    // The count at offset 4 is capped by the 14-byte entries that fit after the header.
    const int count = std::min<int>(LoaderWord(dir + 4), int((size - 6) / 14));
    for (int i = 0; i < count; ++i) {
        const BYTE* entry = dir + 6 + 14 * i;
        if (!((entry[0] == width && entry[1] == height) || (width == 0 && height == 0)))
            continue;
        CSKIconPicture picture;
        if (!picture.LoadFromIconResource(module, MAKEINTRESOURCEW(LoaderWord(entry + 12)), entry[0], entry[1],
                                          FALSE) ||
            !PutImage(picture, id, entry[0], entry[1], state))
            return FALSE;
    }
    return TRUE;
}

BOOL CSKImageManager::PutImageFromIconResource(LPCWSTR name, UINT id, int width, int height, int state)
{
    HMODULE module = AfxGetResourceHandle();
    // Checks for a group-icon directory first so every size it lists can be stored; a plain icon
    // resource is loaded at the requested size.
    if (::FindResourceW(module, name, RT_GROUP_ICON))
        return PutImagesFromGroupIcon(module, name, id, width, height, state);
    CSKIconPicture picture;
    picture.LoadFromIconResource(module, name, width, height, FALSE);
    return PutImage(picture, id, width, height, state);
}

BOOL CSKImageManager::PutImageFromIconResource(UINT resourceId, UINT id, int width, int height, int state)
{
    return PutImageFromIconResource(MAKEINTRESOURCEW(resourceId), id, width, height, state);
}

// Parses the file's 6-byte header (type word 1 at offset 2, count at 4) and 16-byte entries
// (width, height, byte size at 8, offset at 12). Unlike the group-icon path, a bad entry is
// skipped rather than ending the loop. TRUE means at least one entry was stored. The handle is
// closed on every path after a successful open.
BOOL CSKImageManager::PutImagesFromIconFile(LPCWSTR path, UINT id, SIZE size, int state)
{
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    // A short read counts as failure, so truncated files never leave partly filled buffers in use.
    auto readExactly = [file](void* buffer, DWORD count) {
        DWORD done = 0;
        return ::ReadFile(file, buffer, count, &done, nullptr) && done == count;
    };
    BOOL stored = FALSE;
    BYTE header[6] = {};
    if (readExactly(header, 6) && LoaderWord(header + 2) == 1 && LoaderWord(header + 4) != 0) {
        const int count = LoaderWord(header + 4);
        std::vector<BYTE> entries(size_t(count) * 16);
        if (readExactly(entries.data(), DWORD(entries.size()))) {
            const DWORD fileSize = ::GetFileSize(file, nullptr);
            for (int i = 0; i < count; ++i) {
                const BYTE* entry = &entries[size_t(i) * 16];
                const int width = entry[0], height = entry[1];
                if (!((width == size.cx && height == size.cy) || (size.cx == 0 && size.cy == 0)))
                    continue;
                // Images under 40 bytes are skipped. The later check subtracts only after offset
                // <= fileSize, so it cannot wrap: with fileSize 1000 and offset 900, a 200-byte
                // entry fails because 200 > 100.
                const DWORD bytes = LoaderDword(entry + 8), offset = LoaderDword(entry + 12);
                // The entry must lie inside the file before its bytes are read.
                if (bytes < 40 || offset > fileSize || bytes > fileSize - offset)
                    continue;
                std::vector<BYTE> image(bytes);
                if (::SetFilePointer(file, LONG(offset), nullptr, FILE_BEGIN) != offset ||
                    !readExactly(image.data(), bytes))
                    continue;
                CSKIconPicture picture;
                if (picture.LoadFromIconImage(image.data(), bytes, width, height) &&
                    PutImage(picture, id, width, height, state))
                    stored = TRUE;
            }
        }
    }
    ::CloseHandle(file);
    return stored;
}

// With no ids and a zero count, every image in the list is stored under its own index. A zero size
// takes the first image's rectangle.
BOOL CSKImageManager::PutImagesFromImageList(HIMAGELIST list, const UINT* ids, int count, int width, int height,
                                             int state)
{
    if (!list)
        return FALSE;
    const int images = ::ImageList_GetImageCount(list);
    if (count == 0 && !ids)
        count = images;
    if (width == 0 && height == 0 && count > 0) {
        IMAGEINFO info{};
        if (!::ImageList_GetImageInfo(list, 0, &info))
            return FALSE;
        width = info.rcImage.right - info.rcImage.left;
        height = info.rcImage.bottom - info.rcImage.top;
    }
    // When count equals the image count, ids map one to one with images, zeros included. Otherwise
    // a zero id is skipped without using an image: ids {5, 0, 7} over 2 images store image 0 as 5
    // and image 1 as 7.
    const bool sameCounts = count == images;
    int image = 0;
    for (int j = 0; j < count; ++j) {
        if (ids && !sameCounts && ids[j] == 0)
            continue;
        HICON icon = ::ImageList_GetIcon(list, image, 0);
        if (!icon)
            return FALSE;
        {
            CSKIconPicture picture(icon, TRUE);
            PutImage(picture, ids ? ids[j] : UINT(j), width, height, state);
        }
        ::DestroyIcon(icon);
        ++image;
    }
    return TRUE;
}

BOOL CSKImageManager::PutImagesFromBitmap(HBITMAP bitmap, const UINT* ids, int count, int width, int height, int state,
                                          BOOL alpha)
{
    BITMAP object{};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(object), &object))
        return FALSE;
    // Derives the missing dimension: a 160-pixel-wide strip with count 10 gives 16-pixel images.
    // With count 0 and width 16 it gives count 10.
    if (width == 0 && height == 0 && count > 0) {
        width = object.bmWidth / count;
        height = object.bmHeight;
    } else if (count == 0 && width > 0) {
        count = object.bmWidth / width;
    }
    if (width <= 0)
        return FALSE;
    // Opaque bitmaps go through a masked 24-bit image list. The mask colour is m_crMask unless it
    // is 0xFFFFFFFF, in which case the top-left pixel is used.
    if (!alpha) {
        HIMAGELIST list = ::ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, count, 1);
        if (!list)
            return FALSE;
        const COLORREF mask = m_crMask != 0xFFFFFFFF ? m_crMask : PixelOfBitmap(bitmap, 0, 0);
        ::ImageList_AddMasked(list, bitmap, mask);
        const BOOL done = PutImagesFromImageList(list, ids, count, width, height, state);
        ::ImageList_Destroy(list);
        return done;
    }
    // Alpha strips must divide evenly into whole images. The cut sections are mapped to ids by the
    // same zero-skipping rule as image lists, and extra ids past the last piece are ignored.
    if (object.bmWidth % width != 0)
        return FALSE;
    const int pieces = object.bmWidth / width;
    std::vector<HBITMAP> cut;
    // An allocation failure is reported as FALSE rather than thrown to the caller.
    try {
        cut.assign(size_t(pieces), nullptr);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    if (!CutAlphaStrip(bitmap, pieces, cut.data()))
        return FALSE;
    int piece = 0;
    for (int j = 0; j < count; ++j) {
        if ((ids && count != pieces && ids[j] == 0) || piece >= pieces)
            continue;
        CSKIconPicture picture(cut[size_t(piece)]);
        PutImage(picture, ids ? ids[j] : UINT(j), width, height, state);
        ++piece;
    }
    // Each cut section is deleted here once the loop has stored the pieces.
    for (HBITMAP each : cut)
        ::DeleteObject(each);
    return TRUE;
}

BOOL CSKImageManager::PutImagesFromBitmapResource(LPCWSTR name, const UINT* ids, int count, int width, int height,
                                                  int state)
{
    BOOL alpha = FALSE;
    // The resource loader reports whether the bitmap carries alpha, which picks the path in
    // PutImagesFromBitmap. The loaded bitmap is deleted here after use.
    HBITMAP bitmap = ReadImageResource(name, &alpha);
    if (!bitmap)
        return FALSE;
    const BOOL done = PutImagesFromBitmap(bitmap, ids, count, width, height, state, alpha);
    ::DeleteObject(bitmap);
    return done;
}

BOOL CSKImageManager::PutImagesFromBitmapResource(UINT resourceId, const UINT* ids, int count, int width, int height,
                                                  int state)
{
    return PutImagesFromBitmapResource(MAKEINTRESOURCEW(resourceId), ids, count, width, height, state);
}

BOOL CSKImageManager::PutImagesFromToolbarResource(UINT toolbarId, HIMAGELIST list, int state)
{
    int width = 0, height = 0;
    std::vector<UINT> ids;
    if (!toolbarId || !ReadToolbarResource(toolbarId, &width, &height, &ids))
        return FALSE;
    return PutImagesFromImageList(list, ids.data(), int(ids.size()), width, height, state);
}

// Always takes the masked, non-alpha path.
BOOL CSKImageManager::PutImagesFromToolbarResource(UINT toolbarId, HBITMAP bitmap, int state)
{
    int width = 0, height = 0;
    std::vector<UINT> ids;
    if (!toolbarId || !ReadToolbarResource(toolbarId, &width, &height, &ids))
        return FALSE;
    return PutImagesFromBitmap(bitmap, ids.data(), int(ids.size()), width, height, state, FALSE);
}

// Passes a zero size, so image width becomes the bitmap width divided by the non-zero ids: 8 ids
// on a 128-pixel strip give 16. The toolbar's own width is not used here.
BOOL CSKImageManager::PutImagesFromToolbarResource(UINT toolbarId, UINT bitmapId, int state)
{
    int width = 0, height = 0;
    std::vector<UINT> ids;
    if (!toolbarId || !ReadToolbarResource(toolbarId, &width, &height, &ids))
        return FALSE;
    return PutImagesFromBitmapResource(bitmapId, ids.data(), int(ids.size()), 0, 0, state);
}

// An imageWidth of 0 makes the whole bitmap one image. A mask of 0xFFFFFFFF means no mask. Alpha
// bitmaps are added without a mask colour even when one is given. An uneven split gives FALSE.
BOOL CSKImageManager::AddImageListFromBitmap(UINT bitmapId, int imageWidth, UINT first, COLORREF mask)
{
    BOOL alpha = FALSE;
    HBITMAP bitmap = ReadImageResource(MAKEINTRESOURCEW(bitmapId), &alpha);
    if (!bitmap)
        return FALSE;
    BITMAP object{};
    ::GetObjectW(bitmap, sizeof(object), &object);
    if (imageWidth == 0)
        imageWidth = object.bmWidth;
    HIMAGELIST list = nullptr;
    if (imageWidth > 0 && object.bmWidth % imageWidth == 0) {
        list = ::ImageList_Create(imageWidth, object.bmHeight,
                                  (mask != 0xFFFFFFFF ? ILC_MASK : 0) | (alpha ? ILC_COLOR32 : ILC_COLOR24), 0, 1);
        if (list) {
            if (alpha || mask == 0xFFFFFFFF)
                ::ImageList_Add(list, bitmap, nullptr);
            else
                ::ImageList_AddMasked(list, bitmap, mask);
        }
    }
    ::DeleteObject(bitmap);
    return list ? AttachImageList(list, first, TRUE) : FALSE;
}
