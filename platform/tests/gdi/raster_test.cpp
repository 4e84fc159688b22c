/*
 * Checks GDI drawing against exact pixel values: raster operations on all four bytes, monochrome
 * and colour conversion, how fills and copies treat alpha, AlphaBlend, TransparentBlt, gradients,
 * DIB sections, the StretchBlt modes, mirrored layouts, handle checks, pattern brushes and device
 * capabilities. Most tests draw between Canvas objects and read pixels back as 0xAARRGGBB values;
 * MonoCanvas gives a 1-bit target, and WithBrush selects a brush around one drawing call. Each
 * test selects objects into a DC, draws, and puts the previous object back before deleting its
 * own, because an object should not be deleted while a DC still has it selected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tessel/gdi.h"
#include "testing/canvas.h"
#include "win/bitmap.h"
#include "win/error.h"
#include "win/gdi.h"
#include "win/region.h"

namespace {

// A monochrome bitmap selected into a DC of its own.
class MonoCanvas {
public:
    // The bitmap has one plane at one bit per pixel; the previous bitmap is kept so the destructor
    // can select it back before the DC and the bitmap are deleted.
    MonoCanvas(int width, int height) : dc_(CreateCompatibleDC(nullptr))
    {
        bitmap_ = CreateBitmap(width, height, 1, 1, nullptr);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~MonoCanvas()
    {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }
    // A set bit of a monochrome bitmap reads back as white and a clear bit as black, so White
    // tells the bit.
    bool White(int x, int y) const { return GetPixel(dc_, x, y) == RGB(255, 255, 255); }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// Draws with the brush selected, as a fill does.
void WithBrush(HDC dc, COLORREF color, void (*draw)(HDC))
{
    // The brush is selected only for the one draw call, and the previous brush is restored before
    // the new one is deleted.
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ previous = SelectObject(dc, brush);
    draw(dc);
    SelectObject(dc, previous);
    DeleteObject(brush);
}

}  // namespace

TEST(RasterOperations, CombineAllFourBytes)
{
    // S and D differ in every byte, alpha included, so each expected value shows the operation on
    // all 32 bits: DSTINVERT, for one, gives ~D = 0xBF00CCAA.
    const uint32_t S = 0x80F0CC0F, D = 0x40FF3355;
    const COLORREF brush = RGB(0x12, 0x34, 0x56);  // a pattern pixel 0x00123456
    const uint32_t P = 0x00123456;
    struct Case {
        DWORD rop;
        uint32_t source, destination, expected;
    } cases[] = {
        {SRCCOPY, S, D, S},
        {SRCAND, S, D, S & D},
        {SRCPAINT, S, D, S | D},
        {SRCINVERT, S, D, S ^ D},
        {DSTINVERT, S, D, ~D},
        {PATCOPY, S, D, P},
        {PATINVERT, S, D, P ^ D},
        {BLACKNESS, S, D, 0},
        {WHITENESS, S, D, 0xFFFFFFFF},
        {0x00B8074A, 0xFFFFFFFF, D, D},  // where the source is set the destination stays,
        {0x00B8074A, 0, D, P},           // elsewhere the pattern paints
        {0x00B8074A, S, D, ((D ^ P) & S) ^ P},
        {SRCCOPY | NOMIRRORBITMAP, S, D, S},
    };
    // For 0x00B8074A the formula keeps D where S has a 1 bit and P where it has a 0 bit; red, for
    // example, is 0xFF & 0xF0 | 0x12 & 0x0F = 0xF2. NOMIRRORBITMAP changes nothing in a
    // left-to-right DC.
    for (const Case& c : cases) {
        Canvas source(1, 1, c.source), target(1, 1, c.destination);
        // A fresh brush is selected into the target, where the pattern operations read it, and it
        // is deselected before deletion.
        HBRUSH fill = CreateSolidBrush(brush);
        HGDIOBJ previous = SelectObject(target.dc(), fill);
        EXPECT_TRUE(BitBlt(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop));
        EXPECT_EQ(target.at(0, 0), c.expected) << std::hex << "rop " << c.rop;
        SelectObject(target.dc(), previous);
        DeleteObject(fill);
    }
}

TEST(RasterOperations, MonochromeAndColourMeetThroughTheDcColours)
{
    // Colour to monochrome: the source DC's background colour becomes 1.
    Canvas colour(3, 1);
    colour.at(0, 0) = 0x00FF0000;
    colour.at(1, 0) = 0x8000FF00;  // alpha does not count
    colour.at(2, 0) = 0x000000FF;
    // Only pixel 1 matches the source DC's background green once its 0x80 alpha is ignored, so it
    // alone becomes a 1 bit.
    SetBkColor(colour.dc(), RGB(0, 255, 0));
    MonoCanvas mono(3, 1);
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY));
    EXPECT_FALSE(mono.White(0, 0));
    EXPECT_TRUE(mono.White(1, 0));
    EXPECT_FALSE(mono.White(2, 0));

    // Monochrome to colour: 0 takes the text colour, 1 the background colour.
    Canvas target(3, 1, 0xFF777777);
    SetTextColor(target.dc(), RGB(10, 20, 30));
    SetBkColor(target.dc(), RGB(200, 210, 220));
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 3, 1, mono.dc(), 0, 0, SRCCOPY));
    // The bits 0, 1, 0 take text 0x0A141E, background 0xC8D2DC and text again, and the results
    // have alpha 0.
    EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{0x0A141E, 0xC8D2DC, 0x0A141E}));

    // The mask idiom: AND a mask drawn black on white, then OR the picture.
    SetTextColor(target.dc(), RGB(0, 0, 0));
    SetBkColor(target.dc(), RGB(255, 255, 255));
    target.Fill(0x00404040);
    // With black text and a white background the mask becomes 0, 0xFFFFFF, 0, so the AND keeps
    // 0x404040 only in the middle.
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 3, 1, mono.dc(), 0, 0, SRCAND));
    EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{0, 0x404040, 0}));

    // Monochrome to monochrome copies the bits.
    MonoCanvas copy(3, 1);
    ASSERT_TRUE(BitBlt(copy.dc(), 0, 0, 3, 1, mono.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(copy.White(1, 0));
    EXPECT_FALSE(copy.White(2, 0));
}

TEST(Alpha, FillsWriteAlphaZeroAndCopiesKeepIt)
{
    Canvas canvas(4, 1, 0xFF808080);
    // PATCOPY writes the brush colour with alpha 0 over the 0xFF alpha, giving 0x00010203.
    WithBrush(canvas.dc(), RGB(1, 2, 3), [](HDC dc) { PatBlt(dc, 0, 0, 2, 1, PATCOPY); });
    EXPECT_EQ(canvas.at(0, 0), 0x00010203u);
    EXPECT_EQ(canvas.at(2, 0), 0xFF808080u) << "outside the fill";
    // SetPixel returns the colour it set and also writes alpha 0.
    EXPECT_EQ(SetPixel(canvas.dc(), 3, 0, RGB(9, 9, 9)), RGB(9, 9, 9));
    EXPECT_EQ(canvas.at(3, 0), 0x00090909u);

    Canvas source(1, 1, 0x7F102030);
    // A copy carries the source's alpha, 0x7F, unchanged.
    ASSERT_TRUE(BitBlt(canvas.dc(), 2, 0, 1, 1, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.at(2, 0), 0x7F102030u);
}

TEST(Alpha, AlphaBlendWithConstantAndPerPixelAlpha)
{
    const uint32_t destination = 0xFFC8C8C8;  // 200 in each channel
    struct Case {
        BYTE constant;
        bool perPixel;
        uint32_t source;
        uint32_t expected;
    } cases[] = {
        // The constant alone: source × c / 255 + destination × (255 − c) / 255.
        {0, false, 0xFF646464, destination},
        {128, false, 0xFF646464, 0xFF959595},  // 100*128/255=50, 200*127/255=99; alpha 127+127
        {255, false, 0xFF646464, 0xFF646464},
        // Premultiplied per-pixel alpha: source + destination × (255 − a) / 255.
        {255, true, 0x00000000, destination},
        {255, true, 0x80404040, 0xFFA3A3A3},  // 64 + 200*127/255; 128 + 255*127/255
        {255, true, 0xFF646464, 0xFF646464},
        // Both: the source scaled by the constant first, its alpha with it.
        {128, true, 0xFF646464, 0xFF959595},
    };
    // In the case with both, constant 128 scales the source 100 to 50 and its alpha 255 to 128;
    // then 50 + 200*127/255 = 149 gives 0x95, and the alpha is 128 + 255*127/255 = 255.
    for (const Case& c : cases) {
        Canvas source(1, 1, c.source), target(1, 1, destination);
        // The fields are the operation, flags, the constant alpha and the alpha format;
        // AC_SRC_ALPHA turns on the per-pixel alpha.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, static_cast<BYTE>(c.perPixel ? AC_SRC_ALPHA : 0)};
        ASSERT_TRUE(AlphaBlend(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, blend));
        EXPECT_EQ(target.at(0, 0), c.expected) << std::hex << c.source << " constant " << int(c.constant);
    }

    // Reading 2 x 2 from (1,1) reaches past the 2 x 2 source; that call and one with a negative
    // destination width both fail.
    Canvas source(2, 2), target(4, 4);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    SetLastError(0);
    EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, 2, 2, source.dc(), 1, 1, 2, 2, blend)) << "source outside its bitmap";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, -2, 2, source.dc(), 0, 0, 2, 2, blend));
}

TEST(Alpha, TransparentBltAndGradients)
{
    Canvas source(3, 1);
    source.at(0, 0) = 0x00FF00FF;
    source.at(1, 0) = 0x00112233;
    source.at(2, 0) = 0x00FF00FF;
    Canvas target(6, 1, 0x00FFFFFF);
    // Stretched from 3 to 6 wide, each source pixel covers two target pixels; those equal to
    // RGB(255, 0, 255) are skipped and leave the white, so only the middle pair takes 0x112233.
    ASSERT_TRUE(TransparentBlt(target.dc(), 0, 0, 6, 1, source.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0x112233, 0x112233, 0xFFFFFF, 0xFFFFFF}));

    // Across from the upper-left vertex's colour to the lower-right's, and down.
    Canvas gradient(4, 4);
    // The vertex colours are 16 bits per channel, and the expected rows use the top byte. At
    // column 1 of 4 the colour is a quarter of the way: 255/4 gives 0x3F, 0x80/4 gives 0x20 and
    // 0x40/4 gives 0x10; column 3 gives 0xBF, 0x60, 0x30.
    TRIVERTEX vertices[] = {{0, 0, 0x0000, 0x0000, 0x0000, 0}, {4, 4, 0xFF00, 0x8000, 0x4000, 0}};
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(gradient.dc(), vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(gradient.Row(0), (std::vector<uint32_t>{0x000000, 0x3F2010, 0x7F4020, 0xBF6030}));
    EXPECT_EQ(gradient.Row(3), gradient.Row(0));
    ASSERT_TRUE(GradientFill(gradient.dc(), vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(gradient.Column(2), (std::vector<uint32_t>{0x000000, 0x3F2010, 0x7F4020, 0xBF6030}));
    // Index 2 names a vertex past the two supplied, so the fill fails.
    GRADIENT_RECT bad{0, 2};
    EXPECT_FALSE(GradientFill(gradient.dc(), vertices, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GradientFill(gradient.dc(), vertices, 2, &mesh, 1, 2)) << "triangles are not drawn";
}

TEST(DibSections, OrientationAndLiveBits)
{
    // A positive height is bottom-up and a negative one top-down; 3 pixels at 32 bits make each
    // row 12 bytes.
    for (LONG height : {2, -2}) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, section);
        auto* pixels = static_cast<uint32_t*>(bits);
        SetPixel(dc, 0, 0, RGB(1, 2, 3));  // the top-left pixel
        // The top-left pixel is word 0 when top-down and word 3, the start of the second stored
        // row, when bottom-up; the bottom-right one is word 5 or word 2. A write through the bits
        // pointer shows in GetPixel at once.
        EXPECT_EQ(pixels[height < 0 ? 0 : 3], 0x00010203u) << "height " << height;
        pixels[height < 0 ? 5 : 2] = 0x00AABBCC;  // the bottom-right pixel, written directly
        EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0xAA, 0xBB, 0xCC));

        DIBSECTION ds;
        ASSERT_EQ(GetObjectW(section, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
        // GetObjectW reports the same bits pointer and the height with its sign, and a request
        // sized for a BITMAP succeeds too.
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, height);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
        BITMAP bm;
        ASSERT_EQ(GetObjectW(section, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
        EXPECT_EQ(bm.bmBitsPixel, 32);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(section);
    }
}

TEST(DibSections, PalettedAnd24BitSectionsDrawThroughTheirFormat)
{
    // An 8-bit section reads through its colour table.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    // The vector holds the header and a full 256-entry colour table after it; biClrUsed 2 makes
    // only entries 0 and 1 count.
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    auto* table = reinterpret_cast<RGBQUAD*>(info->bmiColors);
    // An RGBQUAD is blue, green, red, so entry 0 is the colour 0x102030 and entry 1 is 0x405060.
    table[0] = RGBQUAD{0x30, 0x20, 0x10, 0};
    table[1] = RGBQUAD{0x60, 0x50, 0x40, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // Byte 0 picks entry 1, and byte 1, left as the section was created, reads as entry 0, so the
    // row is 0x405060 then 0x102030.
    static_cast<BYTE*>(bits)[0] = 1;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, section);
    Canvas target(2, 1);
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 2, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{0x405060, 0x102030}));
    SelectObject(dc, previous);
    // The DC is kept for the 24-bit section; only this section is deleted, once it is deselected.
    DeleteObject(section);

    // A 24-bit section keeps three bytes a pixel, rows in whole words.
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // 3 pixels of 3 bytes make 9 bytes, padded to 12 per row; the positive height is bottom-up, so
    // pixel 1 of the bottom row starts at byte 3, blue first.
    section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    previous = SelectObject(dc, section);
    SetPixel(dc, 1, 1, RGB(0x11, 0x22, 0x33));  // the bottom row is stored first
    auto* bytes = static_cast<BYTE*>(bits);
    EXPECT_EQ(bytes[3], 0x33);
    EXPECT_EQ(bytes[4], 0x22);
    EXPECT_EQ(bytes[5], 0x11);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x11, 0x22, 0x33));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(section);
}

TEST(DibSections, GetAndSetDibBitsConvertRows)
{
    Canvas canvas(3, 2);
    canvas.at(0, 0) = 0x00112233;
    canvas.at(2, 1) = 0x00FFFFFF;
    // 24 bits, bottom-up: the bottom row first, rows padded to words.
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Two 12-byte rows, filled with 0xEE so any byte left unwritten stands out.
    std::vector<BYTE> rows(2 * 12, 0xEE);
    // GetDIBits converts the 32-bit canvas to 24-bit bottom-up and returns the lines copied:
    // rows[6] is the bottom row's third pixel at offset 2*3, and rows[12] begins the top row with
    // blue 0x33, then green 0x22. It also sets biSizeImage to 2*12 = 24.
    ASSERT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[6], 0xFF) << "bottom row, third pixel";
    EXPECT_EQ(rows[12], 0x33) << "top row, first pixel";
    EXPECT_EQ(rows[13], 0x22);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);

    // Only the header, when no bits are asked for.
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With a null buffer and biBitCount 0, only the header is filled in, reporting the canvas as 3
    // wide at 32 bits.
    ASSERT_NE(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, nullptr, &header, DIB_RGB_COLORS), 0);
    EXPECT_EQ(header.bmiHeader.biWidth, 3);
    EXPECT_EQ(header.bmiHeader.biBitCount, 32);

    // Back in, one scan line: the bottom one.
    rows[0] = 0x01;
    rows[1] = 0x02;
    rows[2] = 0x03;
    ASSERT_EQ(SetDIBits(canvas.dc(), canvas.bitmap(), 0, 1, rows.data(), &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(canvas.at(0, 1) & 0xFFFFFF, 0x00030201u);
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0x00112233u) << "the top row is not written";

    // A bitmap from a 1-bit DIB with CBM_INIT.
    std::vector<BYTE> mono(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    // The table maps bit 0 to RGBQUAD{0, 0, 255}, which is red, and bit 1 to {255, 0, 0}, which is
    // blue; each row is padded to four bytes.
    auto* monoInfo = reinterpret_cast<BITMAPINFO*>(mono.data());
    monoInfo->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    reinterpret_cast<RGBQUAD*>(monoInfo->bmiColors)[0] = RGBQUAD{0, 0, 255, 0};
    reinterpret_cast<RGBQUAD*>(monoInfo->bmiColors)[1] = RGBQUAD{255, 0, 0, 0};
    const BYTE pixels[4] = {0x40, 0, 0, 0};  // 0, 1
    // 0x40 is binary 01000000, so pixel 0 takes bit 7 (0, red) and pixel 1 takes bit 6 (1, blue).
    HBITMAP made = CreateDIBitmap(nullptr, &monoInfo->bmiHeader, CBM_INIT, pixels, monoInfo, DIB_RGB_COLORS);
    ASSERT_NE(made, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, made);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(made);
}

TEST(Bitmaps, SizesAreCheckedBeforeAllocating)
{
    BITMAPINFO info{};
    struct Case {
        LONG width, height;
        WORD bits;
    } refused[] = {
        {0, 10, 32},        {10, 0, 32},        {65536, 1, 32}, {1, 65536, 8},
        {65535, 65535, 32}, {40000, 40000, 24}, {-5, 5, 32},    {16, 16, 16},  // no 16-bit sections
    };
    // bits is preset to a non-null pointer, so the check shows that a refused call sets it to
    // null. Zero, negative and 16-bit sizes are refused along with very large ones such as 65535 x
    // 65535 at 32 bits, each with ERROR_INVALID_PARAMETER.
    for (const Case& c : refused) {
        info.bmiHeader =
            BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = &info;
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(bits, nullptr);
    }
    // Plain and compatible bitmaps of very large sizes are refused with null as well.
    EXPECT_EQ(CreateBitmap(70000, 10, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 60000, 60000), nullptr);

    // A zero size gives a 1 x 1 monochrome bitmap, as on the original.
    HBITMAP tiny = CreateCompatibleBitmap(nullptr, 0, 5);
    BITMAP bm;
    ASSERT_TRUE(GetObjectW(tiny, sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(tiny);
}

TEST(StretchBlt, NearestAndHalftoneFromTwoByTwoToFourByFour)
{
    Canvas source(2, 2);
    source.at(0, 0) = 0x000000;
    source.at(1, 0) = 0xFFFFFF;
    source.at(0, 1) = 0x000000;
    source.at(1, 1) = 0xFFFFFF;
    Canvas target(4, 4);
    // SetStretchBltMode returns the previous mode, so BLACKONWHITE is the default; COLORONCOLOR
    // copies the nearest source pixel, so each source column fills two target columns.
    ASSERT_EQ(SetStretchBltMode(target.dc(), COLORONCOLOR), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{0, 0, 0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(target.Row(3), target.Row(0));

    // HALFTONE interpolates between neighbours when enlarging.
    SetStretchBltMode(target.dc(), HALFTONE);
    // In row 1 the middle columns sit a quarter and three quarters of the way from black to white,
    // giving 0x40 and 0xBF.
    ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.Row(1), (std::vector<uint32_t>{0, 0x404040, 0xBFBFBF, 0xFFFFFF}));

    // ... and averages what each pixel covers when shrinking.
    Canvas big(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            big.at(x, y) = (x + y) % 2 ? 0xFFFFFF : 0;
    Canvas small(2, 2, 0x123456);
    SetStretchBltMode(small.dc(), HALFTONE);
    // Each target pixel covers a 2 x 2 block of the checkerboard, two black and two white, which
    // averages to 0x80.
    ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 2, big.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(small.Row(0), (std::vector<uint32_t>{0x808080, 0x808080}));
    SetStretchBltMode(small.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(small.dc(), 0, 0, 2, 2, big.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(small.Row(0), (std::vector<uint32_t>{0, 0})) << "the pixels at 1 and 3 of rows 1 and 3";

    // A negative width mirrors the picture.
    SetStretchBltMode(target.dc(), COLORONCOLOR);
    // Starting at x 4 with width -4 draws the source from right to left, so white lands on the
    // left.
    ASSERT_TRUE(StretchBlt(target.dc(), 4, 0, -4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(target.Row(0), (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0, 0}));
}

TEST(Layout, MirroredDcsDrawFromTheRightEdge)
{
    Canvas canvas(10, 1, 0xFFFFFF);
    Canvas picture(3, 1);
    picture.at(0, 0) = 0x0000FF;
    picture.at(1, 0) = 0x00FF00;
    picture.at(2, 0) = 0xFF0000;
    // SetLayout returns the previous layout, which starts as 0.
    ASSERT_EQ(SetLayout(canvas.dc(), LAYOUT_RTL), 0u);
    EXPECT_EQ(GetLayout(canvas.dc()), LAYOUT_RTL);

    // In the mirrored DC logical columns 0 and 1 are device columns 9 and 8, and column 7 stays
    // white.
    WithBrush(canvas.dc(), RGB(0, 0, 0), [](HDC dc) { PatBlt(dc, 0, 0, 2, 1, PATCOPY); });
    EXPECT_EQ(canvas.Row(0)[9], 0u);
    EXPECT_EQ(canvas.Row(0)[8], 0u);
    EXPECT_EQ(canvas.Row(0)[7], 0xFFFFFFu);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(0, 0, 0)) << "logical 0 is the device's right edge";

    // A bitmap is mirrored: its first column at the right edge...
    const std::vector<uint32_t> mirrored{0xFF0000, 0x00FF00, 0x0000FF}, kept{0x0000FF, 0x00FF00, 0xFF0000};
    // rightEdge returns device columns 7 to 9, where logical columns 0 to 2 land.
    auto rightEdge = [&] {
        std::vector<uint32_t> row = canvas.Row(0);
        return std::vector<uint32_t>(row.begin() + 7, row.end());
    };
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 1, picture.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(rightEdge(), mirrored);
    // ... unless the operation or the layout keeps its orientation.
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 1, picture.dc(), 0, 0, SRCCOPY | NOMIRRORBITMAP));
    EXPECT_EQ(rightEdge(), kept);
    // LAYOUT_BITMAPORIENTATIONPRESERVED keeps every copy into this DC unmirrored, as
    // NOMIRRORBITMAP does for one call; the fill clears the row so the check sees only the new
    // copy.
    SetLayout(canvas.dc(), LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    canvas.Fill(0);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 1, picture.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(rightEdge(), kept);

    // A memory DC starts left to right. Through one that takes the target's
    // layout, what keeps its orientation in the memory (text, a picture with
    // NOMIRRORBITMAP) keeps it in the target: a copy between two mirrored DCs
    // does not mirror. Through a left-to-right one the whole picture is
    // mirrored on the way.
    SetLayout(canvas.dc(), LAYOUT_RTL);
    Canvas memory(3, 1);
    EXPECT_EQ(GetLayout(memory.dc()), 0u);
    for (DWORD memoryLayout : {DWORD(0), DWORD(LAYOUT_RTL)}) {
        SCOPED_TRACE(memoryLayout);
        SetLayout(memory.dc(), memoryLayout);
        ASSERT_TRUE(BitBlt(memory.dc(), 0, 0, 3, 1, picture.dc(), 0, 0, SRCCOPY | NOMIRRORBITMAP));
        EXPECT_EQ(memory.Row(0), kept);
        canvas.Fill(0);
        // With memory layout 0 the memory holds kept and the copy into the mirrored canvas
        // reverses it; with LAYOUT_RTL both DCs are mirrored and kept arrives unchanged.
        ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 1, memory.dc(), 0, 0, SRCCOPY));
        EXPECT_EQ(rightEdge(), memoryLayout ? kept : mirrored);
    }
}

TEST(Handles, StaleForeignAndWronglyTypedValuesReachNothing)
{
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap was never selected, so it is deleted here, and its old handle value is tested
    // afterwards.
    ASSERT_TRUE(DeleteObject(bitmap));
    SetLastError(0);
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr) << "a deleted bitmap";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetObjectType(bitmap), 0u);

    // Numbers that never were handles, and handles of another type.
    HBRUSH brush = CreateSolidBrush(0);
    // Two arbitrary numbers and a real brush handle of the wrong type are each refused as a DC
    // with ERROR_INVALID_HANDLE, and refused as a bitmap by CreatePatternBrush.
    for (void* value : {reinterpret_cast<void*>(0x12345), reinterpret_cast<void*>(7), reinterpret_cast<void*>(brush)}) {
        SetLastError(0);
        EXPECT_FALSE(DeleteDC(static_cast<HDC>(value)));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(CreatePatternBrush(static_cast<HBITMAP>(value)), nullptr);
    }
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));

    // A handle whose slot serves another object later stays stale.
    HRGN old = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(old);
    HRGN reused = nullptr;
    // Regions are made until one shares the deleted region's low 16 bits, giving up after 20000
    // tries; each miss is deleted so that slots keep coming round.
    for (int i = 0; i < 20000 && !reused; ++i) {
        HRGN region = CreateRectRgn(0, 0, 2, 2);
        if ((reinterpret_cast<uintptr_t>(region) & 0xFFFF) == (reinterpret_cast<uintptr_t>(old) & 0xFFFF))
            reused = region;
        else
            DeleteObject(region);
    }
    ASSERT_NE(reused, nullptr);
    // The full handle values differ, so GetRgnBox fails on the old handle and succeeds on the new
    // region that holds the same slot.
    EXPECT_NE(reused, old);
    RECT box;
    EXPECT_EQ(GetRgnBox(old, &box), ERROR);
    EXPECT_EQ(GetRgnBox(reused, &box), SIMPLEREGION);
    EXPECT_LT(reinterpret_cast<uintptr_t>(reused), uintptr_t(1) << 31) << "survives a 32-bit %X round trip";
    DeleteObject(reused);
    DeleteObject(brush);
    DeleteDC(dc);
}

TEST(Brushes, PatternsStartAtTheBrushOrigin)
{
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};  // 2 x 2
    // The bitmap's top row is red then green and its bottom row is blue then white.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
    HBRUSH colour = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);  // the brush holds a copy
    Canvas canvas(4, 2);
    HGDIOBJ previous = SelectObject(canvas.dc(), colour);
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 4, 2, PATCOPY));
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}));
    // With the brush origin at x 1, device column 0 takes pattern column 1, so row 1 reads white,
    // blue, white, blue.
    SetBrushOrgEx(canvas.dc(), 1, 0, nullptr);
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 4, 2, PATCOPY));
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0xFFFFFF, 0x0000FF, 0xFFFFFF, 0x0000FF}));

    // A monochrome pattern paints 0 in the text colour and 1 in the background colour.
    const BYTE bits[4] = {0x80, 0, 0x40, 0};
    // 1-bit rows are padded to two bytes, so byte 0 is row 0 (bit 7 set: 1, 0) and byte 2 is row 1
    // (bit 6 set: 0, 1).
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
    HBRUSH checks = CreatePatternBrush(mono);
    DeleteObject(mono);
    SelectObject(canvas.dc(), checks);
    SetBrushOrgEx(canvas.dc(), 0, 0, nullptr);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    SetBkColor(canvas.dc(), RGB(255, 255, 255));
    // So (0,0) is white, (1,0) black and (1,1) white, with black text and a white background.
    ASSERT_TRUE(PatBlt(canvas.dc(), 0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(canvas.Row(0)[0], 0xFFFFFFu);
    EXPECT_EQ(canvas.Row(0)[1], 0u);
    EXPECT_EQ(canvas.Row(1)[1], 0xFFFFFFu);
    LOGBRUSH logBrush;
    // GetObjectW on a pattern brush fills a LOGBRUSH whose style is BS_PATTERN.
    ASSERT_EQ(GetObjectW(checks, sizeof(logBrush), &logBrush), static_cast<int>(sizeof(logBrush)));
    EXPECT_EQ(logBrush.lbStyle, static_cast<UINT>(BS_PATTERN));
    SelectObject(canvas.dc(), previous);
    DeleteObject(colour);
    DeleteObject(checks);
}

TEST(DeviceCaps, AScreenOf96DpiAndPalettesThatChangeNothing)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A memory DC reports 96 dpi, 32 bits, one plane and a 1024 x 768 screen, and a null DC gives
    // the screen height too.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 768);
    // BITSPIXEL follows SetScreenBitsPerPixel even for an existing DC; the value goes back to 32
    // so later tests see the default.
    tessel::platform::SetScreenBitsPerPixel(8);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    tessel::platform::SetScreenBitsPerPixel(32);

    // Version 0x300 with one entry; selecting the new palette returns the stock default palette,
    // realizing maps no entries, and selecting back returns the new palette.
    LOGPALETTE palette{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE made = CreatePalette(&palette);
    ASSERT_NE(made, nullptr);
    HPALETTE previous = SelectPalette(dc, made, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_EQ(SelectPalette(dc, previous, FALSE), made);
    DeleteObject(made);
    DeleteDC(dc);
}
