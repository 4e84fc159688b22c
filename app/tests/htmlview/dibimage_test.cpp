#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/htmlview/DibImage.h"
#include "sim/harness/ChildProcess.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/resource.h"
#include "win/wtext.h"

using tessel::platform::Utf8ToWide;

namespace {

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The pixel rows of an image, stored order, as bytes.
std::vector<uint8_t> Rows(const CDibImage& image)
{
    return std::vector<uint8_t>(image.PixelBits(), image.PixelBits() + image.RowBytes() * image.Height());
}

// An image of every depth with a pattern a reader can get wrong: rows that
// differ, pixels that differ along the row, a palette that is not a ramp.
void Pattern(CDibImage& image, int width, int height, int bits)
{
    ASSERT_NE(image.Allocate(width, height, bits), nullptr);
    for (int i = 0; i < image.PaletteCount(); ++i)
        image.PutPaletteEntry(i, static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i * 11), static_cast<BYTE>(i * 5));
    if (image.PaletteCount()) {
        image.FillBits(0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.PutPixel(x, y, static_cast<BYTE>((x + 3 * y) % image.PaletteCount()));
        return;
    }
    BYTE* rows = image.PixelBits();
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < image.RowBytes(); ++i)
            rows[y * image.RowBytes() + i] = static_cast<BYTE>(y * 29 + i * 7);
    if (bits == 32)  // alpha 0, as GDI's own pictures have it
        for (int i = 3; i < image.RowBytes() * height; i += 4)
            rows[i] = 0;
}

// A child whose files may not grow past 100 bytes: a ".bmp" of 1086 bytes
// fails part-way.
int SaveUnderAFileSizeLimit()
{
    const char* path = std::getenv("DIB_FILE");
    if (!path)
        return 2;
    signal(SIGXFSZ, SIG_IGN);  // the write fails (EFBIG) rather than the process
    rlimit limit{100, 100};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    CDibImage image;
    if (!image.Allocate(3, 2, 8))
        return 4;
    image.FillGreyRamp();
    image.FillBits(7);
    return image.SaveAsBmp(Utf8ToWide(path).c_str()) == 0 ? 0 : 1;
}

const bool kSizeLimit = tessel::harness::RegisterChildMode("dib-file-size-limit", SaveUnderAFileSizeLimit);

}  // namespace

TEST(DibImage, AllocateLaysOutOnePackedBlock)
{
    struct Case {
        int width, height, bits;
        int rowBytes, palette;
        DWORD block;
    } cases[] = {
        {3, 2, 8, 4, 256, 1072},      // 40 + 1024 + 8
        {10, 10, 24, 32, 0, 360},     // no palette
        {33, 3, 1, 8, 2, 72},         // 33 bits take two words
        {9, 2, 4, 8, 16, 120},        // 36 bits take two words
        {3, 1, 32, 12, 0, 52},        //
        {5, 2, 16, 12, 0, 64},        //
        {0, 2, 8, 0, 0, 0},           // refused: no width
        {2, -1, 8, 0, 0, 0},          // refused: no height
        {2, 2, 7, 0, 0, 0},           // refused: no such depth
        {65536, 65536, 32, 0, 0, 0},  // refused: 16 GiB overflow 32 bits
        {INT_MAX, 1, 32, 0, 0, 0},    // refused: a row overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        CDibImage image;
        image.Allocate(4, 4, 8);  // what was there goes first
        BYTE* block = image.Allocate(c.width, c.height, c.bits);
        if (c.block == 0) {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(image.BlockSize(), 0u);
            EXPECT_EQ(image.PixelBits(), nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(image.RowBytes(), c.rowBytes);
        EXPECT_EQ(image.PaletteCount(), c.palette);
        EXPECT_EQ(image.PaletteBytes(), 4u * c.palette);
        EXPECT_EQ(image.BlockSize(), c.block);
        EXPECT_EQ(image.PixelBits(), block + 40 + 4 * c.palette);
        BITMAPINFOHEADER header;
        std::memcpy(&header, block, sizeof(header));
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, c.width);
        EXPECT_EQ(header.biHeight, c.height);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, c.bits);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(header.biSizeImage, static_cast<DWORD>(c.rowBytes * c.height));
        EXPECT_EQ(header.biClrUsed, 0u);
    }
}

// PutPixel counts y from the top and writes the pixel's own bits; images
// without a palette and pixels outside are left alone. The top row is the
// last stored one, at the very end of the block, so a write beyond its
// row's bytes would leave the block (ASan).
TEST(DibImage, PutPixelSetsExactlyThePixelsBits)
{
    struct Case {
        const char* what;
        int width, height, bits;
        int x, y;
        BYTE index;
        BYTE fill;
        int changedRow;  // stored row, -1 for none
        int changedByte;
        BYTE expected;
    } cases[] = {
        {"8-bit top left", 3, 2, 8, 0, 0, 5, 0, 1, 0, 5},
        {"8-bit bottom right", 3, 2, 8, 2, 1, 7, 0, 0, 2, 7},
        {"1-bit last column, top row", 33, 3, 1, 32, 0, 1, 0x00, 2, 4, 0x80},
        {"1-bit clears its bit only", 33, 3, 1, 31, 0, 0, 0xFF, 2, 3, 0xFE},
        {"1-bit takes the index's low bit", 10, 1, 1, 2, 0, 3, 0x00, 0, 0, 0x20},
        {"4-bit last column, top row", 9, 2, 4, 8, 0, 0xB, 0x00, 1, 4, 0xB0},
        {"4-bit odd column, low nibble", 9, 2, 4, 7, 0, 0xC, 0x11, 1, 3, 0x1C},
        {"24-bit: no palette", 10, 10, 24, 0, 0, 5, 0x11, -1, 0, 0},
        {"outside right", 3, 2, 8, 3, 0, 5, 0, -1, 0, 0},
        {"outside below", 3, 2, 8, 0, 2, 5, 0, -1, 0, 0},
        {"outside left", 3, 2, 8, -1, 0, 5, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibImage image;
        ASSERT_NE(image.Allocate(c.width, c.height, c.bits), nullptr);
        image.FillBits(c.fill);
        std::vector<uint8_t> expected = Rows(image);
        if (c.changedRow >= 0)
            expected[c.changedRow * image.RowBytes() + c.changedByte] = c.expected;
        image.PutPixel(c.x, c.y, c.index);
        EXPECT_EQ(Rows(image), expected);
    }
}

TEST(DibImage, PaletteOperations)
{
    auto entry = [](const CDibImage& image, int i) {
        RGBQUAD quad;
        std::memcpy(&quad, image.Info()->bmiColors + i, sizeof(quad));
        return (quad.rgbRed << 16) | (quad.rgbGreen << 8) | quad.rgbBlue | (quad.rgbReserved << 24);
    };
    CDibImage image;
    ASSERT_NE(image.Allocate(2, 2, 4), nullptr);
    image.FillGreyRamp();
    EXPECT_EQ(entry(image, 0), 0x000000);
    EXPECT_EQ(entry(image, 5), 0x050505);
    EXPECT_EQ(entry(image, 14), 0x0E0E0E);
    EXPECT_EQ(entry(image, 15), 0xFFFFFF) << "the last entry is white";

    image.PutPaletteEntry(3, 10, 20, 30);
    EXPECT_EQ(entry(image, 3), 0x0A141E);
    image.PutPaletteEntry(16, 1, 2, 3);  // beyond the palette
    image.PutPaletteEntry(-1, 1, 2, 3);
    EXPECT_EQ(image.Info()->bmiHeader.biSize, 40u) << "the header before the palette is untouched";

    image.TintPalette(RGB(200, 100, 0), 50);
    EXPECT_EQ(entry(image, 15), 0xE3B17F);  // (255 + 200) / 2, (255 + 100) / 2, 255 / 2
    EXPECT_EQ(entry(image, 3), 0x693C0F);
    image.TintPalette(RGB(1, 2, 3), 150);  // at most 100 percent
    EXPECT_EQ(entry(image, 0), 0x010203);
    EXPECT_EQ(entry(image, 15), 0x010203);

    EXPECT_EQ(CDibImage::ColorRefToQuad(RGB(1, 2, 3)).rgbRed, 1);
    EXPECT_EQ(CDibImage::ColorRefToQuad(RGB(1, 2, 3)).rgbBlue, 3);

    // Without a palette or a block the palette operations do nothing.
    CDibImage deep, empty;
    ASSERT_NE(deep.Allocate(2, 2, 24), nullptr);
    for (CDibImage* none : {&deep, &empty}) {
        none->PutPaletteEntry(0, 1, 2, 3);
        none->TintPalette(RGB(1, 2, 3), 50);
        none->FillGreyRamp();
        none->FillBits(9);
        none->PutPixel(0, 0, 1);
    }
    EXPECT_EQ(deep.BlockSize(), 40u + 16u);  // two rows of 8 bytes

    CDibImage copy;
    EXPECT_TRUE(copy.CopyFrom(image));
    EXPECT_EQ(copy.BlockSize(), image.BlockSize());
    EXPECT_EQ(std::memcmp(copy.Info(), image.Info(), image.BlockSize()), 0);
    EXPECT_FALSE(copy.CopyFrom(empty));
    EXPECT_EQ(copy.BlockSize(), 0u);
    copy.Release();
    EXPECT_EQ(copy.Width(), 0);
}

// Blit draws the block through its section each time: pixels changed in
// the block after the first draw show in the next; what CaptureFrom read
// into the section does not replace the block.
TEST(DibImage, BlitDrawsTheBlockEveryTime)
{
    CDibImage image;
    ASSERT_NE(image.Allocate(3, 2, 8), nullptr);
    image.FillGreyRamp();
    image.PutPaletteEntry(1, 255, 0, 0);
    image.PutPaletteEntry(2, 0, 0, 255);
    image.FillBits(1);
    image.PutPixel(2, 0, 2);  // top right

    Canvas canvas(6, 4, 0x00FFFFFF);
    image.Blit(canvas.dc(), 1, 1);
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(canvas.Row(2), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF, 0xFFFFFF}));

    Canvas other(3, 2, 0x00123456);
    image.CaptureFrom(other.dc(), 0, 0);
    image.PutPixel(0, 1, 2);  // bottom left
    image.Blit(canvas.dc(), 1, 1);
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF}));
    EXPECT_EQ(canvas.Row(2), (std::vector<uint32_t>{0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFFFFFF, 0xFFFFFF}));
}

// The file: a 14-byte header ("BM", block size + 14, the offset of the
// pixels), then the block; it reads back as an ordinary ".bmp" with the
// same pixels, at every depth.
TEST(DibImage, SavedBmpHasItsHeaderAndReadsBack)
{
    TempFolder folder;
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        CDibImage image;
        Pattern(image, 7, 3, bits);
        const std::string path = folder.Native() + "/picture" + std::to_string(bits) + ".bmp";
        ASSERT_EQ(image.SaveAsBmp(Utf8ToWide(path).c_str()), 1);

        std::vector<uint8_t> file = FileBytes(path);
        ASSERT_EQ(file.size(), image.BlockSize() + 14);
        auto dword = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
        EXPECT_EQ(file[0] | file[1] << 8, 19778);
        EXPECT_EQ(static_cast<DWORD>(dword(2)), image.BlockSize() + 14);
        EXPECT_EQ(dword(6), 0);
        EXPECT_EQ(static_cast<DWORD>(dword(10)), 54 + image.PaletteBytes());
        EXPECT_EQ(std::memcmp(file.data() + 14, image.Info(), image.BlockSize()), 0);

        auto loaded = static_cast<HBITMAP>(
            LoadImageW(nullptr, Utf8ToWide(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ASSERT_NE(loaded, nullptr);
        Canvas drawn(7, 3), read(7, 3);
        image.Blit(drawn.dc(), 0, 0);
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, loaded);
        BitBlt(read.dc(), 0, 0, 7, 3, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(loaded);
        EXPECT_EQ(read.Colors(), drawn.Colors());
    }

    CDibImage empty, some;
    ASSERT_NE(some.Allocate(1, 1, 8), nullptr);
    EXPECT_EQ(empty.SaveAsBmp(Utf8ToWide(folder.Native() + "/empty.bmp").c_str()), 0);
    EXPECT_EQ(some.SaveAsBmp(L""), 0);
    EXPECT_EQ(some.SaveAsBmp(nullptr), 0);
    EXPECT_EQ(some.SaveAsBmp(Utf8ToWide(folder.Native() + "/none/x.bmp").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/empty.bmp"));
}

// A write that fails part-way (the file may not grow past 100 bytes) gives
// 0 and leaves no file behind.
TEST(DibImage, AFailedWriteLeavesNoFile)
{
    TempFolder folder;
    const std::string path = folder.Native() + "/limited.bmp";
    tessel::harness::ChildProcess child("dib-file-size-limit", {"DIB_FILE=" + path});
    EXPECT_EQ(child.Wait(tessel::harness::kChildWaitMs), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}
