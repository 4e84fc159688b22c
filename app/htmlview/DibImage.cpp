/*
 * Keeps a bitmap as one heap block laid out as a packed DIB: the header, a palette of 4-byte
 * RGBQUAD entries, then pixel rows stored bottom-up, each padded to 4 bytes. Allocate sizes the
 * block and writes its header, and the palette and pixel methods then edit the block in place at
 * offsets worked out from header_ and paletteCount_. Blit and CaptureFrom go through a DIB section
 * that is made from the block's header and palette on first use. Release frees the block, the
 * section and the memory DC together, and both Allocate and the destructor run it first.
 */
#include "app/htmlview/DibImage.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "win/file.h"
#include "win/handle.h"

namespace {

// Only 1-, 4- and 8-bit pixels index a palette (2, 16 or 256 entries); deeper pixels hold their
// own colours and get no palette.
WORD PaletteEntriesFor(int bits)
{
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Writes all of size bytes; false on an error or a short write.
bool WriteWhole(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

CDibImage::CDibImage() = default;

CDibImage::~CDibImage()
{
    Release();
}

BYTE* CDibImage::Allocate(int width, int height, int bitsPerPixel)
{
    // Run before the checks, so a refused size or depth leaves the object empty rather than still
    // holding the previous picture.
    Release();
    if (width <= 0 || height <= 0)
        return nullptr;
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return nullptr;
    }
    const WORD entries = PaletteEntriesFor(bitsPerPixel);
    // Rows are padded to whole 32-bit words: 10 pixels of 8 bits give (80 + 31) / 32 * 4 = 12
    // bytes. The 64-bit products keep large sizes from wrapping before the limit check below.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel) + 31) / 32 * 4;
    const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(height);
    const uint64_t blockBytes = sizeof(BITMAPINFOHEADER) + 4u * entries + imageBytes;
    // The limit keeps every size representable in the DWORDs of biSizeImage and BlockSize.
    if (blockBytes > UINT32_MAX)
        return nullptr;
    block_ = new (std::nothrow) BYTE[blockBytes];
    if (!block_)
        return nullptr;
    rowBytes_ = static_cast<int>(rowBytes);
    paletteCount_ = entries;
    header_.biSize = sizeof(BITMAPINFOHEADER);
    header_.biWidth = width;
    header_.biHeight = height;
    header_.biPlanes = 1;
    header_.biBitCount = static_cast<WORD>(bitsPerPixel);
    header_.biCompression = BI_RGB;
    header_.biSizeImage = static_cast<DWORD>(imageBytes);
    // The copy at the front of the block is what Info() gives to GDI, while the accessors read
    // header_.
    std::memcpy(block_, &header_, sizeof(header_));
    return block_;
}

bool CDibImage::CopyFrom(const CDibImage& other)
{
    if (&other == this)
        return block_ != nullptr;
    if (!other.block_) {
        Release();
        return false;
    }
    // The same size and depth give the same block size, so copying the whole block also carries
    // over the header and the palette.
    if (!Allocate(other.Width(), other.Height(), other.BitsPerPixel()))
        return false;
    std::memcpy(block_, other.block_, BlockSize());
    return true;
}

void CDibImage::Release()
{
    if (memoryDc_)
        DeleteDC(memoryDc_);
    if (section_)
        DeleteObject(section_);
    delete[] block_;
    block_ = nullptr;
    header_ = BITMAPINFOHEADER{};
    rowBytes_ = 0;
    paletteCount_ = 0;
    memoryDc_ = nullptr;
    section_ = nullptr;
    sectionBits_ = nullptr;
}

DWORD CDibImage::BlockSize() const
{
    if (!block_)
        return 0;
    return static_cast<DWORD>(sizeof(BITMAPINFOHEADER)) + PaletteBytes() + header_.biSizeImage;
}

BYTE* CDibImage::PixelBits() const
{
    return block_ ? block_ + sizeof(BITMAPINFOHEADER) + PaletteBytes() : nullptr;
}

void CDibImage::PutPaletteEntry(int index, BYTE red, BYTE green, BYTE blue)
{
    if (!block_ || index < 0 || index >= paletteCount_)
        return;
    RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(block_ + sizeof(BITMAPINFOHEADER));
    // The palette starts straight after the 40-byte header, and RGBQUAD stores blue, green, red,
    // then a zero byte.
    palette[index] = RGBQUAD{blue, green, red, 0};
}

void CDibImage::TintPalette(COLORREF color, int percent)
{
    if (!block_ || paletteCount_ == 0)
        return;
    if (percent > 100)
        percent = 100;
    if (percent < 0)
        percent = 0;
    // Each channel becomes a weighted average: at 25 percent towards black, a channel of 200
    // becomes (200 * 75 + 0 * 25) / 100 = 150.
    const int keep = 100 - percent;
    const RGBQUAD tint = ColorRefToQuad(color);
    RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(block_ + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < paletteCount_; ++i) {
        RGBQUAD& entry = palette[i];
        entry.rgbRed = static_cast<BYTE>((entry.rgbRed * keep + tint.rgbRed * percent) / 100);
        entry.rgbGreen = static_cast<BYTE>((entry.rgbGreen * keep + tint.rgbGreen * percent) / 100);
        entry.rgbBlue = static_cast<BYTE>((entry.rgbBlue * keep + tint.rgbBlue * percent) / 100);
    }
}

void CDibImage::FillGreyRamp()
{
    if (!block_ || paletteCount_ == 0)
        return;
    // With 256 entries, entry i is already grey i. With 2 or 16 entries, the two puts below make
    // the ramp's ends black and white.
    for (int i = 0; i < paletteCount_; ++i)
        PutPaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
    PutPaletteEntry(0, 0, 0, 0);
    PutPaletteEntry(paletteCount_ - 1, 255, 255, 255);
}

void CDibImage::FillBits(BYTE value)
{
    if (block_)
        std::memset(PixelBits(), value, header_.biSizeImage);
}

void CDibImage::PutPixel(int x, int y, BYTE index)
{
    if (!block_ || paletteCount_ == 0 || x < 0 || x >= Width() || y < 0 || y >= Height())
        return;
    // Rows are stored bottom-up, so row y from the top is stored row Height() - y - 1; in an image
    // 10 high, y = 0 is stored last.
    BYTE* row = PixelBits() + static_cast<size_t>(Height() - y - 1) * rowBytes_;
    switch (BitsPerPixel()) {
    case 1: {
        // The leftmost pixel of each byte is its high bit, so x = 3 uses mask 0x10 in byte 0.
        const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = (index & 1) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        break;
    }
    case 4: {
        BYTE& byte = row[x / 2];
        // An even x takes the high nibble and an odd x the low one.
        byte = (x % 2) ? ((byte & 0xF0) | (index & 0x0F)) : ((byte & 0x0F) | ((index & 0x0F) << 4));
        break;
    }
    default:
        // One byte per pixel for 8 bits. Images of 16, 24 and 32 bits have no palette and have
        // already returned above.
        row[x] = index;
        break;
    }
}

RGBQUAD CDibImage::ColorRefToQuad(COLORREF color)
{
    return RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
}

bool CDibImage::EnsureSection(HDC dc)
{
    // The section is made once. Palette edits made after that do not reach it; only Release drops
    // it.
    if (section_)
        return true;
    if (!block_)
        return false;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return false;
    if (!bits) {
        DeleteObject(section);
        return false;
    }
    section_ = section;
    sectionBits_ = bits;
    return true;
}

void CDibImage::Blit(HDC dc, int x, int y)
{
    if (!EnsureSection(dc))
        return;
    // Every call copies the block's pixels into the section. Edits since the last Blit therefore
    // show, and whatever CaptureFrom put in the section is overwritten.
    std::memcpy(sectionBits_, PixelBits(), header_.biSizeImage);
    if (!memoryDc_) {
        // The memory DC is kept for later calls and is deleted by Release.
        memoryDc_ = CreateCompatibleDC(dc);
        if (!memoryDc_)
            return;
    }
    HGDIOBJ previous = SelectObject(memoryDc_, section_);
    BitBlt(dc, x, y, Width(), Height(), memoryDc_, 0, 0, SRCCOPY);
    // The previous bitmap is selected back, so the section is not left selected in the memory DC.
    SelectObject(memoryDc_, previous);
}

void CDibImage::CaptureFrom(HDC dc, int x, int y)
{
    if (!EnsureSection(dc))
        return;
    HDC capture = CreateCompatibleDC(dc);
    if (!capture)
        return;
    HGDIOBJ previous = SelectObject(capture, section_);
    // Copies from dc into the section starting at its corner (0, 0); the block itself stays
    // untouched.
    BitBlt(capture, 0, 0, Width(), Height(), dc, x, y, SRCCOPY);
    SelectObject(capture, previous);
    DeleteDC(capture);
}

BOOL CDibImage::SaveAsBmp(const wchar_t* name) const
{
    if (!name || !*name || !block_)
        return 0;
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 19778;  // "BM"
    // The file is the 14-byte file header followed by the block. Pixels start after both headers
    // and the palette: for an 8-bit image that is 14 + 40 + 1024 = 1078.
    fileHeader.bfSize = BlockSize() + sizeof(BITMAPFILEHEADER);
    fileHeader.bfOffBits = sizeof(BITMAPINFOHEADER) + PaletteBytes() + sizeof(BITMAPFILEHEADER);
    const bool written = WriteWhole(file, &fileHeader, sizeof(fileHeader)) && WriteWhole(file, block_, BlockSize());
    // The handle is closed before deciding, so the file can be deleted when either the writes or
    // the close failed.
    const bool closed = CloseHandle(file);
    if (!written || !closed) {
        DeleteFileW(name);
        return 0;
    }
    return 1;
}
