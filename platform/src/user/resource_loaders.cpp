// Loading strings, bitmaps, icons and cursors from modules' resources and
// from files. Every read is bounded by the resource's or the file's size.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "icon_internal.h"
#include "tessel/rescontainer.h"
#include "win/error.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// A resource's bytes; empty with the last error set when it is missing.
struct Data {
    const BYTE* bytes = nullptr;
    size_t size = 0;
    explicit operator bool() const { return bytes != nullptr; }
};

Data Find(HINSTANCE instance, LPCWSTR name, LPCWSTR type)
{
    HRSRC resource = FindResourceW(instance, name, type);
    if (!resource)
        return {};
    HGLOBAL loaded = LoadResource(instance, resource);
    if (!loaded)
        return {};
    return Data{static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(instance, resource)};
}

template <class T> T ReadAt(const BYTE* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// Returns the whole file, or an empty vector for a file that cannot be opened, an empty file, a
// file of 64 << 20 bytes (64 MiB) or more, or a short read. Only the size limit sets
// ERROR_INVALID_DATA here; the other failures keep the error their own call left.
std::vector<BYTE> ReadWholeFile(LPCWSTR path)
{
    std::vector<BYTE> bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size{};
    // The bound keeps the size within the DWORD that the single ReadFile call takes. A file of
    // exactly 64 << 20 bytes is refused.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64ll << 20)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        // A read that returns fewer bytes than the size counts as a failure, so callers never get
        // part of a file.
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size())
            bytes.clear();
    } else if (size.QuadPart >= (64ll << 20)) {
        SetLastError(ERROR_INVALID_DATA);
    }
    CloseHandle(file);
    return bytes;
}

// Used as "return Invalid(), nullptr;" so that malformed data fails with ERROR_INVALID_DATA
// through the comma operator.
bool Invalid()
{
    SetLastError(ERROR_INVALID_DATA);
    return false;
}

// The greys of a colour that LR_LOADMAP3DCOLORS replaces.
void Map3dColors(BYTE* blue, BYTE* green, BYTE* red)
{
    struct Grey {
        BYTE level;
        int color;
    };
    // Only exact greys match: a colour is replaced when its blue, green and red all equal 128, 192
    // or 223. For example, (192,192,192) becomes the COLOR_3DFACE system colour, and any other
    // colour is left as it is.
    static const Grey kGreys[] = {{128, COLOR_3DSHADOW}, {192, COLOR_3DFACE}, {223, COLOR_3DLIGHT}};
    for (const Grey& grey : kGreys) {
        if (*blue == grey.level && *green == grey.level && *red == grey.level) {
            COLORREF c = GetSysColor(grey.color);
            *red = GetRValue(c);
            *green = GetGValue(c);
            *blue = GetBValue(c);
            return;
        }
    }
}

// A bitmap from a DIB (header, colour table, bits) of size bytes, with the
// bits at bitsOffset when given (files), else after the colour table.
HBITMAP BitmapFromDib(const BYTE* dib, size_t size, size_t bitsOffset, int width, int height, UINT flags)
{
    // The basic header must fit before it is read at all.
    if (size < sizeof(BITMAPINFOHEADER))
        return Invalid(), nullptr;
    BITMAPINFOHEADER header = ReadAt<BITMAPINFOHEADER>(dib, 0);
    const int bits = header.biBitCount;
    // Only uncompressed BI_RGB DIBs of 1, 4, 8, 24 or 32 bits pass, with widths of 1..32767 and
    // heights of ±1..32767, where a negative height is a top-down image. biSize may be larger than
    // the basic header; the colour table starts right after biSize bytes.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || header.biWidth <= 0 ||
        header.biWidth > 32767 || header.biHeight == 0 || header.biHeight > 32767 || header.biHeight < -32767 ||
        header.biCompression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return Invalid(), nullptr;
    // A palette image takes biClrUsed entries, or 2^bits when that is zero (2, 16 or 256). 24- and
    // 32-bit images get no table. Refusing more than 256 entries keeps the table copy below inside
    // the 256-entry buffer.
    const size_t colors = bits <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << bits) : 0;
    if (colors > 256)
        return Invalid(), nullptr;
    const size_t tableEnd = header.biSize + colors * sizeof(RGBQUAD);
    const size_t rows = static_cast<size_t>(std::abs(header.biHeight));
    // Rows are padded to a multiple of 4 bytes. For example, width 10 at 24 bits is 240 bits, and
    // (240 + 31) / 32 * 4 gives 28 bytes per row, so 5 rows need 140 bytes.
    const size_t imageBytes = (static_cast<size_t>(header.biWidth) * bits + 31) / 32 * 4 * rows;
    const size_t start = bitsOffset ? bitsOffset : tableEnd;
    // These checks keep every read inside size: the table fits, the bits start no earlier than the
    // table's end, and imageBytes is compared with size - start so the sum cannot overflow.
    if (tableEnd > size || start < tableEnd || start > size || imageBytes > size - start)
        return Invalid(), nullptr;

    // The buffer has room for a full 256-entry table whatever colors is, so the BITMAPINFO passed
    // on is always big enough.
    std::vector<BYTE> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    info->bmiHeader = header;
    // The header is rewritten as a plain BITMAPINFOHEADER because the table is copied right after
    // it, even when the source header was longer.
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biSizeImage = static_cast<DWORD>(imageBytes);
    auto* table = reinterpret_cast<RGBQUAD*>(infoBytes.data() + sizeof(BITMAPINFOHEADER));
    std::memcpy(table, dib + header.biSize, colors * sizeof(RGBQUAD));
    // The pixels are copied out because dib is const and the 3D-colour mapping below changes them.
    std::vector<BYTE> pixels(dib + start, dib + start + imageBytes);
    if (flags & LR_LOADMAP3DCOLORS) {
        for (size_t i = 0; i < colors; ++i)
            Map3dColors(&table[i].rgbBlue, &table[i].rgbGreen, &table[i].rgbRed);
        // For 24- and 32-bit images the mapping runs over every pixel, stepping 3 or 4 bytes in
        // the blue, green, red order of DIB pixels. Palette images are mapped through their table
        // only.
        if (bits >= 24) {
            const size_t stride = (static_cast<size_t>(header.biWidth) * bits + 31) / 32 * 4;
            for (size_t y = 0; y < rows; ++y)
                for (size_t x = 0; x < static_cast<size_t>(header.biWidth); ++x) {
                    BYTE* p = pixels.data() + y * stride + x * (bits / 8);
                    Map3dColors(p, p + 1, p + 2);
                }
        }
    }

    const int imageWidth = header.biWidth;
    const int imageHeight = static_cast<int>(rows);
    const int wantedWidth = width ? width : imageWidth;
    const int wantedHeight = height ? height : imageHeight;
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section)
        return nullptr;
    std::memcpy(sectionBits, pixels.data(), imageBytes);
    // Only an unscaled request with LR_CREATEDIBSECTION returns this first section itself. Every
    // other case stretches it into a second bitmap, then deletes it.
    if (wantedWidth == imageWidth && wantedHeight == imageHeight && (flags & LR_CREATEDIBSECTION))
        return section;
    // Stretched, or a bitmap of the screen's format.
    HBITMAP result = nullptr;
    if (flags & LR_CREATEDIBSECTION) {
        BITMAPINFOHEADER& h = info->bmiHeader;
        h.biWidth = wantedWidth;
        // The stretched section keeps the source's row order, so a top-down source gives a
        // top-down result.
        h.biHeight = header.biHeight < 0 ? -wantedHeight : wantedHeight;
        h.biSizeImage = 0;
        void* unused = nullptr;
        result = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &unused, nullptr, 0);
    } else {
        result = CreateCompatibleBitmap(nullptr, wantedWidth, wantedHeight);
    }
    // When the second bitmap cannot be made, the section is still freed and null is returned.
    if (result)
        StretchBitmap(section, imageWidth, imageHeight, result, wantedWidth, wantedHeight);
    DeleteObject(section);
    return result;
}

HBITMAP BitmapFromFile(LPCWSTR path, int width, int height, UINT flags)
{
    std::vector<BYTE> file = ReadWholeFile(path);
    if (file.empty())
        return nullptr;
    // A .bmp file is "BM" and a BITMAPFILEHEADER followed by the DIB. The DIB is handed on with
    // the header stripped.
    if (file.size() < sizeof(BITMAPFILEHEADER) || file[0] != 'B' || file[1] != 'M')
        return Invalid(), nullptr;
    BITMAPFILEHEADER header = ReadAt<BITMAPFILEHEADER>(file.data(), 0);
    if (header.bfOffBits < sizeof(BITMAPFILEHEADER) || header.bfOffBits > file.size())
        return Invalid(), nullptr;
    // bfOffBits counts from the file's start, so subtracting the header size gives an offset
    // within the DIB. A bfOffBits of exactly sizeof(BITMAPFILEHEADER) yields 0, which
    // BitmapFromDib reads as "right after the colour table".
    return BitmapFromDib(file.data() + sizeof(BITMAPFILEHEADER), file.size() - sizeof(BITMAPFILEHEADER),
                         header.bfOffBits - sizeof(BITMAPFILEHEADER), width, height, flags);
}

// An icon or cursor of the best image of a group resource.
HICON IconFromModule(HINSTANCE instance, LPCWSTR name, bool icon, int width, int height, UINT flags)
{
    Data group = Find(instance, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
    if (!group)
        return nullptr;
    // A group directory is a 6-byte header whose WORD at offset 4 is the entry count, followed by
    // 14 bytes per entry. For example, 3 entries need at least 6 + 42 = 48 bytes.
    if (group.size < 6 || group.size < 6 + 14 * size_t{ReadAt<WORD>(group.bytes, 4)})
        return Invalid(), nullptr;
    std::vector<BYTE> directory(group.bytes, group.bytes + group.size);  // the lookup reads it unaligned
    // The lookup returns the resource number of the chosen image, which is then loaded as an
    // RT_ICON or RT_CURSOR resource. A zero means no entry was chosen.
    int id = LookupIconIdFromDirectoryEx(directory.data(), icon, width, height, flags);
    if (!id)
        return Invalid(), nullptr;
    Data image = Find(instance, MAKEINTRESOURCEW(id), icon ? RT_ICON : RT_CURSOR);
    if (!image)
        return nullptr;
    if (!image.size)
        return Invalid(), nullptr;
    // As with the directory, the image bytes are copied to a buffer of this function's own before
    // CreateIconFromResourceEx reads them.
    std::vector<BYTE> bits(image.bytes, image.bytes + image.size);
    return CreateIconFromResourceEx(bits.data(), static_cast<DWORD>(bits.size()), icon, 0x00030000, width, height,
                                    flags);
}

// An icon or cursor from a .ico or .cur file: its best image.
HICON IconFromFile(LPCWSTR path, bool icon, int width, int height, UINT flags)
{
    std::vector<BYTE> file = ReadWholeFile(path);
    if (file.empty())
        return nullptr;
    // A .ico or .cur file starts with a reserved WORD of 0, a type WORD (1 for icons, 2 for
    // cursors) and the image count. A file of the other kind is refused.
    if (file.size() < 6 || ReadAt<WORD>(file.data(), 0) != 0 || ReadAt<WORD>(file.data(), 2) != (icon ? 1 : 2))
        return Invalid(), nullptr;
    const WORD count = ReadAt<WORD>(file.data(), 4);
    // File entries take 16 bytes each, so the count is checked against 6 + 16 * count. For
    // example, 2 images need 38 bytes.
    if (count == 0 || file.size() < 6 + 16 * size_t{count})
        return Invalid(), nullptr;
    // The file's directory as a resource directory (14-byte entries naming
    // the image by its number), so the resource lookup chooses.
    std::vector<BYTE> directory(6 + 14 * size_t{count});
    std::memcpy(directory.data(), file.data(), 6);
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = file.data() + 6 + 16 * size_t{i};
        BYTE* out = directory.data() + 6 + 14 * size_t{i};
        if (icon) {
            // Icon entries keep their first 12 bytes as they are: dimensions, colour count,
            // planes, bit count and byte size.
            std::memcpy(out, entry, 12);
        } else {
            // A cursor entry of a resource: 16-bit width, doubled height, planes, bits.
            WORD w = entry[0] ? entry[0] : 256, h = entry[1] ? entry[1] : 256;
            WORD doubled = static_cast<WORD>(h * 2), one = 1, bits = 32;
            std::memcpy(out, &w, 2);
            std::memcpy(out + 2, &doubled, 2);
            std::memcpy(out + 4, &one, 2);
            std::memcpy(out + 6, &bits, 2);
            std::memcpy(out + 8, entry + 8, 4);
        }
        // Entries are numbered from 1, so the number the lookup returns, minus one, indexes the
        // file's own 16-byte entry below.
        WORD number = static_cast<WORD>(i + 1);
        std::memcpy(out + 12, &number, 2);
    }
    int chosen = LookupIconIdFromDirectoryEx(directory.data(), icon, width, height, flags);
    if (!chosen)
        return Invalid(), nullptr;
    const BYTE* entry = file.data() + 6 + 16 * size_t(chosen - 1);
    // In the file entry, the image's byte size sits at offset 8 and its offset from the file's
    // start at offset 12.
    const DWORD bytes = ReadAt<DWORD>(entry, 8);
    const DWORD offset = ReadAt<DWORD>(entry, 12);
    // The offset is checked first so that file.size() - offset cannot wrap. An empty image is
    // refused too.
    if (offset > file.size() || bytes > file.size() - offset || bytes == 0)
        return Invalid(), nullptr;
    std::vector<BYTE> image;
    if (!icon) {
        // The hot spot stands in the entry of a file, before the image in a resource.
        image.insert(image.end(), entry + 4, entry + 8);
    }
    image.insert(image.end(), file.data() + offset, file.data() + offset + bytes);
    return CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), icon, 0x00030000, width, height,
                                    flags);
}

// Icons and cursors loaded with LR_SHARED: one per load of a module's
// resources, type and name (a module freed and another loaded at its address
// must not get the old images).
struct SharedImages {
    std::mutex lock;
    // The key is the module's load serial, the image type, the name as text, and the requested
    // width and height. The same name at another size is a separate entry.
    std::map<std::tuple<uint64_t, UINT, std::wstring, int, int>, HANDLE> images;
};

SharedImages& Shared()
{
    static auto* shared = new SharedImages;  // handed out until the process ends
    return *shared;
}

std::wstring NameText(LPCWSTR name)
{
    // An integer name becomes "#" followed by its number, so 5 gives L"#5". A string name is
    // copied as it is, so the key owns its text.
    return IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name);
}

// The strings converted for LoadStringW's size 0, kept for the process. Kept
// by their text, not by where they were read: a data module freed and another
// loaded at the same address must not give the old texts.
struct StringCache {
    std::mutex lock;
    // Equal texts are kept once. The pointers handed out stay valid because std::set does not move
    // its elements when others are inserted.
    std::set<std::wstring> texts;
};

StringCache& Strings()
{
    static auto* cache = new StringCache;
    return *cache;
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Strings live in RT_STRING blocks of 16: id / 16 + 1 names the block and id % 16 the entry.
    // For example, id 37 is entry 5 of block 3. Each entry is a WORD length followed by that many
    // UTF-16 units.
    Data block = Find(instance, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (!block)
        return 0;
    size_t at = 0;
    // The entries before the wanted one are skipped by their lengths, and each is checked to start
    // inside the block.
    for (UINT entry = 0; entry < id % 16; ++entry) {
        if (at + 2 > block.size)
            return Invalid(), 0;
        at += 2 + 2 * size_t{ReadAt<WORD>(block.bytes, at)};
    }
    if (at + 2 > block.size)
        return Invalid(), 0;
    const size_t length = ReadAt<WORD>(block.bytes, at);
    // block.size - at - 2 cannot wrap, since at + 2 <= block.size was just checked.
    if (2 * length > block.size - at - 2)
        return Invalid(), 0;
    std::wstring text(length, L'\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = ReadAt<WORD>(block.bytes, at + 2 + 2 * i);
    // With size 0, buffer receives a pointer instead of text: the string is kept in the
    // process-wide set and its c_str() is written through buffer. The caller's buffer must hold a
    // pointer, and the returned count excludes the terminator.
    if (size == 0) {
        StringCache& cache = Strings();
        std::lock_guard<std::mutex> guard(cache.lock);
        const std::wstring& kept = *cache.texts.insert(std::move(text)).first;
        *reinterpret_cast<const WCHAR**>(buffer) = kept.c_str();
        return static_cast<int>(kept.size());
    }
    if (size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // At most size - 1 characters are copied, leaving room for the terminator. For example, size 4
    // with "Hello" gives "Hel", and size 1 writes only the terminator.
    size_t copied = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    // Only types up to IMAGE_CURSOR pass. A null name or a negative size is refused before
    // anything is loaded.
    if (!name || width < 0 || height < 0 || type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool icon = type == IMAGE_ICON;
    // LR_DEFAULTSIZE fills in only the zero dimensions of icons and cursors, from the system
    // metrics. Bitmaps keep zero, which means their own size.
    if (type != IMAGE_BITMAP && (flags & LR_DEFAULTSIZE)) {
        width = width ? width : GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
        height = height ? height : GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    }
    // Files go straight to the file loaders and are never cached, whatever LR_SHARED says.
    if (flags & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (type == IMAGE_BITMAP)
            return BitmapFromFile(name, width, height, flags);
        return IconFromFile(name, icon, width, height, flags);
    }
    // With no module, bitmaps have nothing to load from. Icons and cursors are taken from
    // LoadIconW and LoadCursorW by name.
    if (!instance) {
        if (type == IMAGE_BITMAP) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        return icon ? LoadIconW(nullptr, name) : LoadCursorW(nullptr, name);
    }
    if (type == IMAGE_BITMAP) {
        Data dib = Find(instance, name, RT_BITMAP);
        if (!dib)
            return nullptr;
        return BitmapFromDib(dib.bytes, dib.size, 0, width, height, flags);
    }
    // Without LR_SHARED, every call makes a new icon or cursor.
    if (!(flags & LR_SHARED))
        return IconFromModule(instance, name, icon, width, height, flags);
    SharedImages& shared = Shared();
    auto key = std::make_tuple(ResourceLoadSerial(instance), type, NameText(name), width, height);
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        auto it = shared.images.find(key);
        if (it != shared.images.end())
            return it->second;
    }
    // The icon is made outside the lock, so two threads may both make one for the same key.
    // try_emplace keeps the entry that got there first, and the handle returned is always the one
    // in the map.
    HICON made = IconFromModule(instance, name, icon, width, height, flags);
    if (!made)
        return nullptr;
    // ShareIcon is applied before the handle is published in the map.
    ShareIcon(made);
    std::lock_guard<std::mutex> guard(shared.lock);
    auto [it, added] = shared.images.try_emplace(key, made);
    return it->second;
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    // With zero width, height and flags, the bitmap comes at its own size as a device-compatible
    // bitmap, not a section.
    return static_cast<HBITMAP>(LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // A null instance takes the icon from SystemIcon and never reaches LoadImageW.
    if (!instance)
        return SystemIcon(name);
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance) {
        // Only these five standard cursors exist without a module, and their integer names are
        // passed on as numbers. Any other name fails with ERROR_RESOURCE_NAME_NOT_FOUND.
        static const LPCWSTR known[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_SIZEWE, IDC_HAND};
        if (std::find(std::begin(known), std::end(known), name) != std::end(known))
            return SystemCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HCURSOR>(LoadImageW(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}
