// One device-independent bitmap as a single packed block: the 40-byte
// header, the palette and the pixel rows, laid out as a ".bmp" file without
// its file header. It draws through a DIB section made on its first use and
// writes itself as a ".bmp" file. The drawing helper generates its textures
// in it as 8-bit palette images.
#pragma once

#include "win/bitmap.h"

class CDibImage {
public:
    CDibImage();
    virtual ~CDibImage();
    CDibImage(const CDibImage&) = delete;
    CDibImage& operator=(const CDibImage&) = delete;

    // Releases everything, then makes a block for width x height pixels of
    // bitsPerPixel (1, 4, 8, 16, 24 or 32) with its header filled in; the
    // palette and the pixels are left as allocated. Null for a size of 0 or
    // less, another depth, or a block that would not fit in 32 bits.
    BYTE* Allocate(int width, int height, int bitsPerPixel);
    // Allocate with the other image's size and depth, then its whole block.
    // False when the other is empty or the block cannot be made.
    bool CopyFrom(const CDibImage& other);
    // Deletes the memory DC and the section, frees the block, clears the header.
    void Release();

    DWORD BlockSize() const;
    DWORD PaletteBytes() const { return 4u * paletteCount_; }
    // The block as a BITMAPINFO (header then palette); null when empty.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block_); }
    // The first stored (bottom) pixel row inside the block; null when empty.
    BYTE* PixelBits() const;
    int Width() const { return header_.biWidth; }
    int Height() const { return header_.biHeight; }
    int RowBytes() const { return rowBytes_; }
    int BitsPerPixel() const { return header_.biBitCount; }
    WORD PaletteCount() const { return paletteCount_; }

    // Palette operations; ignored without a block or a palette.
    void PutPaletteEntry(int index, BYTE red, BYTE green, BYTE blue);
    // Every entry moves percent (at most 100) of the way to color.
    void TintPalette(COLORREF color, int percent);
    // Entry i grey i, then entry 0 black and the last entry white.
    void FillGreyRamp();
    // Every byte of the pixel rows.
    void FillBits(BYTE value);
    // Sets the palette index of the pixel (x, y), y counted from the top, in
    // a 1-, 4- or 8-bit image; ignored outside the image or without a palette.
    void PutPixel(int x, int y, BYTE index);

    static RGBQUAD ColorRefToQuad(COLORREF color);

    // Draws the pixels at (x, y) of dc.
    void Blit(HDC dc, int x, int y);
    // Reads width x height pixels at (x, y) of dc into the section (the
    // block stays as it is; the next Blit draws the block again).
    void CaptureFrom(HDC dc, int x, int y);
    // Writes a ".bmp" file: 1, or 0 when the name is empty, there is no
    // block, or the file cannot be made or written whole (a partly written
    // file is deleted).
    BOOL SaveAsBmp(const wchar_t* name) const;

private:
    // The section for the block's format, made on first use; false when it
    // cannot be made.
    bool EnsureSection(HDC dc);

    BYTE* block_ = nullptr;
    BITMAPINFOHEADER header_{};
    int rowBytes_ = 0;
    WORD paletteCount_ = 0;
    HDC memoryDc_ = nullptr;
    HBITMAP section_ = nullptr;
    void* sectionBits_ = nullptr;
};
