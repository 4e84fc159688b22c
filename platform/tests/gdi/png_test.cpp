/*
 * Checks the PNG writer and readers: WritePng with straight or default alpha, ReadPngFile from
 * disk, ReadPng from memory, and SnapshotPng of a DC. Images that are read back come as 32-bit
 * top-down DIB sections, and SectionOf lets the tests inspect their bits directly. A failed read
 * must return null with a last error set and must leave no GDI object behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tessel/gdi.h"
#include "tessel/png.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

DIBSECTION SectionOf(HBITMAP bitmap)
{
    DIBSECTION ds{};
    // GetObjectW fills the whole DIBSECTION only for a DIB section, so matching sizeof(ds) also
    // proves the bitmap is one.
    EXPECT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    return ds;
}

}  // namespace

TEST(Png, RoundTripsStraightAlphaIntoATopDownSection)
{
    TempFolder temp;
    Canvas canvas(3, 2);
    canvas.at(0, 0) = 0x80102030;
    canvas.at(2, 1) = 0xFFFFFFFF;
    canvas.at(1, 1) = 0x00ABCDEF;
    ASSERT_TRUE(WritePng(canvas.bitmap(), temp.Path(L"alpha.png"), PngAlpha::Straight));
    bool alpha = false;
    HBITMAP read = ReadPngFile(temp.Path(L"alpha.png"), &alpha);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(alpha);
    DIBSECTION ds = SectionOf(read);
    EXPECT_EQ(ds.dsBmih.biHeight, -2) << "top-down";
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    auto* pixels = static_cast<uint32_t*>(ds.dsBm.bmBits);
    // In the top-down 3-wide section a pixel's index is y*3 + x, so (1,1) is 4 and (2,1) is 5.
    EXPECT_EQ(pixels[0], 0x80102030u);
    EXPECT_EQ(pixels[4], 0x00ABCDEFu);
    EXPECT_EQ(pixels[5], 0xFFFFFFFFu);
    DeleteObject(read);

    // Opaque: what GDI drew (alpha 0) shows as a screen would show it.
    ASSERT_TRUE(WritePng(canvas.bitmap(), temp.Path(L"opaque.png")));
    read = ReadPngFile(temp.Path(L"opaque.png"));
    ASSERT_NE(read, nullptr);
    // Without PngAlpha::Straight the alpha is written as opaque, so 0x00ABCDEF reads back as
    // 0xFFABCDEF.
    EXPECT_EQ(static_cast<uint32_t*>(SectionOf(read).dsBm.bmBits)[4], 0xFFABCDEFu);
    DeleteObject(read);
    ASSERT_TRUE(SnapshotPng(canvas.dc(), temp.Path(L"snapshot.png")));
    // A snapshot of the canvas's DC must give the very bytes of the default WritePng of its
    // bitmap.
    EXPECT_EQ(ReadAll(temp.Path(L"snapshot.png")), ReadAll(temp.Path(L"opaque.png")));
}

TEST(Png, BadTruncatedAndHugeImagesFailCleanly)
{
    TempFolder temp;
    Canvas canvas(40, 40);
    // The formula gives neighbouring pixels different colours, each with alpha 0xFF.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            canvas.at(x, y) = static_cast<uint32_t>(x * 7919 + y * 104729) | 0xFF000000;
    ASSERT_TRUE(WritePng(canvas.bitmap(), temp.Path(L"whole.png"), PngAlpha::Straight));
    std::string whole = ReadAll(temp.Path(L"whole.png"));
    size_t objects = GdiObjectCount();

    // 8 bytes are the PNG signature alone and 5 are fewer; 30 stops inside the IHDR chunk, which
    // ends at byte 33; size minus 13 removes the 12-byte IEND chunk and one byte more. Each must
    // give null and ERROR_INVALID_DATA.
    for (size_t size : {whole.size() / 2, whole.size() - 13, size_t(30), size_t(8), size_t(5)}) {
        SetLastError(0);
        EXPECT_EQ(ReadPng(whole.data(), size), nullptr) << size;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << size;
    }
    std::string text = "not a picture at all";
    EXPECT_EQ(ReadPng(text.data(), text.size()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);

    // A header that claims 70000 pixels a side is refused before anything is allocated.
    std::string huge = whole;
    // Bytes 16 to 19 hold the big-endian IHDR width, and 0x00011170 is 70000; the height stays 40.
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = 0x11;
    huge[19] = 0x70;
    EXPECT_EQ(ReadPng(huge.data(), huge.size()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GdiObjectCount(), objects) << "no bitmap is left behind";

    HBITMAP read = ReadPng(whole.data(), whole.size());
    ASSERT_NE(read, nullptr);
    // Row 1, column 1 of a 40-wide top-down section is index 41.
    EXPECT_EQ(static_cast<uint32_t*>(SectionOf(read).dsBm.bmBits)[41], canvas.at(1, 1));
    DeleteObject(read);
    // A missing file reads as null, and a missing folder makes the write fail.
    EXPECT_EQ(ReadPngFile(temp.Path(L"missing.png")), nullptr);
    EXPECT_FALSE(WritePng(canvas.bitmap(), temp.Path(L"no/such/folder.png")));
}
