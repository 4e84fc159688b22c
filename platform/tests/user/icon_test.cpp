/*
 * Tests for the icon, cursor and DrawState functions, most of which draw onto a small Canvas and
 * compare pixels row by row. Two helpers build the inputs: RedLeftIcon makes a 4 x 4 icon from a
 * color bitmap and a mask bitmap, and IconImage lays out a raw icon resource image for
 * CreateIconFromResourceEx. The tests cover mask drawing, stretching, use after destroy, the
 * bitmap copies made by GetIconInfo and CopyIcon, alpha blending, resource size checks, best-fit
 * directory lookup, and the mono, disabled and plain DrawState modes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testing/canvas.h"
#include "win/error.h"
#include "win/icon.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

// A 4 x 4 icon: red on the left half, the right half clear (mask 1, image black).
HICON RedLeftIcon(HBITMAP* color = nullptr, HBITMAP* mask = nullptr)
{
    uint32_t pixels[16];
    // Pixels run row by row, so i % 4 is the column: columns 0 and 1 get 0x00FF0000, which is red.
    for (int i = 0; i < 16; ++i)
        pixels[i] = i % 4 < 2 ? 0x00FF0000 : 0;
    // Each mask row takes two bytes. 0x30 is 00110000 with column 0 in the top bit, so columns 2
    // and 3 are set (clear) and columns 0 and 1 are opaque.
    const BYTE maskBits[8] = {0x30, 0, 0x30, 0, 0x30, 0, 0x30, 0};  // rows of 16-bit words
    HBITMAP colorBitmap = CreateBitmap(4, 4, 1, 32, pixels);
    HBITMAP maskBitmap = CreateBitmap(4, 4, 1, 1, maskBits);
    ICONINFO info{TRUE, 0, 0, maskBitmap, colorBitmap};
    HICON icon = CreateIconIndirect(&info);
    // The caller gets the bitmaps only when both out pointers are given. Otherwise they are
    // deleted at once, which the icon survives because it holds its own copies.
    if (color && mask) {
        *color = colorBitmap;
        *mask = maskBitmap;
    } else {
        DeleteObject(colorBitmap);
        DeleteObject(maskBitmap);
    }
    return icon;
}

// An icon resource image: a 2 x 2 32-bit DIB (bottom-up) and its AND mask.
std::vector<BYTE> IconImage(const uint32_t pixels[4], BYTE maskTop, BYTE maskBottom)
{
    // The buffer holds a 40-byte header, 2 x 2 x 4 bytes of pixels, then two mask rows padded to 4
    // bytes each.
    std::vector<BYTE> data(sizeof(BITMAPINFOHEADER) + 16 + 8);
    // The height is 4, twice the image height, because a resource DIB's height counts both the
    // color half and the mask half.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(data.data(), &header, sizeof(header));
    std::memcpy(data.data() + 40, pixels, 16);
    // The mask is bottom-up like the pixels, so the bottom row sits at offset 40 + 16 = 56 and the
    // top row 4 bytes later.
    data[56] = maskBottom;
    data[60] = maskTop;
    return data;
}

}  // namespace

TEST(Icons, MaskAndImageDraw)
{
    Canvas canvas(6, 4, 0xFFFFFF);
    HICON icon = RedLeftIcon();
    ASSERT_NE(icon, nullptr);
    // Drawn at x = 1, the red half lands on columns 1 and 2. The clear half leaves columns 3 and 4
    // white.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 1, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0xFF0000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    canvas.Fill(0xFFFFFF);
    // With DI_MASK only, the opaque mask bits (0) draw black and the clear bits leave white.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    canvas.Fill(0xFFFFFF);
    // Stretched to 6 x 4, the red half spans three columns.
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 6, 4, 0, nullptr, DI_NORMAL)) << "stretched";
    EXPECT_EQ(canvas.Row(2), (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    DestroyIcon(icon);
    // Clearing the error first means the value checked below comes from the failed draw.
    SetLastError(0);
    EXPECT_FALSE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL)) << "destroyed";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Icons, BitmapsAreCopiedInAndOut)
{
    HBITMAP color, mask;
    HICON icon = RedLeftIcon(&color, &mask);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    // The hot spot reads 2, half of the 4-pixel width, although 0 was passed in.
    EXPECT_EQ(info.xHotspot, 2u);
    // GetIconInfo hands back new bitmaps rather than the ones the icon was made from.
    EXPECT_NE(info.hbmColor, color);
    EXPECT_NE(info.hbmMask, mask);
    BITMAP bm;
    ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof(bm), &bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The icon keeps drawing whatever happens to the bitmaps on either side.
    for (HBITMAP b : {color, mask, info.hbmColor, info.hbmMask})
        EXPECT_TRUE(DeleteObject(b));
    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(DestroyIcon(icon));
    Canvas canvas(4, 4, 0xFFFFFF);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(DestroyIcon(copy));
    // A second destroy of the same handle fails.
    EXPECT_FALSE(DestroyIcon(copy));
}

TEST(Icons, AlphaIconsBlend)
{
    const uint32_t pixels[4] = {0x80FF0000, 0xFFFF0000, 0x00000000, 0xFF0000FF};  // straight alpha
    HBITMAP color = CreateBitmap(2, 2, 1, 32, pixels);
    HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    Canvas canvas(2, 2, 0xFFFFFF);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // Green and blue are 255 × (255 − 128) / 255 = 127, giving 0xFF7F7F. The alpha-0 pixel leaves
    // white.
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{0xFF7F7F, 0xFF0000}));
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0xFFFFFF, 0x0000FF}));
    DestroyIcon(icon);
}

TEST(Icons, FromResourceDataWithItsSizeChecked)
{
    const uint32_t pixels[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF};  // bottom row first
    // 0x40 sets bit 6, which is column 1 of the top row.
    std::vector<BYTE> image = IconImage(pixels, 0x40, 0x00);                      // the top row's second pixel is clear
    HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x30000, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    Canvas canvas(2, 2, 0x777777);
    DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    // A clear mask bit over a white image XORs the background, so gray 0x777777 is inverted.
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{0xFF0000, 0x777777 ^ 0xFFFFFF}));
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0x0000FF, 0x00FF00}));
    DestroyIcon(icon);

    // A cursor starts with its hot spot.
    std::vector<BYTE> cursor = {1, 0, 2, 0};
    cursor.insert(cursor.end(), image.begin(), image.end());
    HCURSOR made = CreateIconFromResourceEx(cursor.data(), static_cast<DWORD>(cursor.size()), FALSE, 0x30000, 0, 0, 0);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(made, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 1u);
    EXPECT_EQ(info.yHotspot, 2u);
    // The bitmaps returned by GetIconInfo belong to the caller.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyCursor(made);

    // Data shorter than the header says, or a header that makes no sense, is refused.
    for (size_t size : {image.size() - 1, size_t(39), size_t(0)}) {
        SetLastError(0);
        EXPECT_EQ(CreateIconFromResourceEx(image.data(), static_cast<DWORD>(size), TRUE, 0x30000, 0, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << size;
    }
    std::vector<BYTE> odd = image;
    // Offset 8 is the low byte of biHeight.
    odd[8] = 3;  // an odd height has no mask half
    EXPECT_EQ(CreateIconFromResourceEx(odd.data(), static_cast<DWORD>(odd.size()), TRUE, 0x30000, 0, 0, 0), nullptr);
}

TEST(Icons, DirectoryLookupPicksTheBestFit)
{
    // Header (reserved, type 1, count 4), then 14-byte entries ending in the id.
    std::vector<BYTE> directory = {0, 0, 1, 0, 4, 0};
    auto entry = [&](BYTE size, WORD bits, WORD id) {
        // Each entry is width, height, color count, reserved, planes = 1, bit count, a zero byte
        // size and the id.
        BYTE e[14] = {size, size, 0, 0, 1, 0, static_cast<BYTE>(bits), 0, 0, 0, 0, 0, static_cast<BYTE>(id), 0};
        directory.insert(directory.end(), e, e + 14);
    };
    entry(16, 32, 1);
    entry(32, 8, 2);
    entry(32, 32, 3);
    entry(48, 32, 4);
    // Two entries are 32 x 32, and the 32-bit one wins over the 8-bit one.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 32, 32, 0), 3);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 16, 16, 0), 1);
    // 16 is 4 away from 20, while 32 is 12 away.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 20, 20, 0), 1);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 0, 0, LR_DEFAULTSIZE), 3);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 0, 0, 0), 1) << "the first image's size";
    // The directory's type word is 1, an icon, so a cursor lookup returns 0.
    EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), FALSE, 32, 32, 0), 0) << "not a cursor directory";
}

TEST(DrawState, MonoAndDisabledImages)
{
    const uint32_t pixels[3] = {0x00FFFFFF, 0x00FF0000, 0x00FFFFFF};
    HBITMAP bitmap = CreateBitmap(3, 1, 1, 32, pixels);
    Canvas canvas(5, 2, 0x808080);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // The arguments are wData = 0, x = 1 and y = 0. In mono mode the non-white pixel is painted
    // with the brush, here at canvas column 2, and the white ones leave the background.
    ASSERT_TRUE(
        DrawStateW(canvas.dc(), blue, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 1, 0, 0, 0, DST_BITMAP | DSS_MONO));
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{0x808080, 0x808080, 0x0000FF, 0x808080, 0x808080}));

    canvas.Fill(0x808080);
    ASSERT_TRUE(DrawStateW(canvas.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 1, 0, 0, 0,
                           DST_BITMAP | DSS_DISABLED));
    // The disabled image puts the shadow color at the pixel and the highlight one pixel right and
    // down.
    EXPECT_EQ(canvas.at(2, 0) & 0xFFFFFF, Rgb(GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(canvas.at(3, 1) & 0xFFFFFF, Rgb(GetSysColor(COLOR_3DHILIGHT)));

    canvas.Fill(0x808080);
    ASSERT_TRUE(DrawStateW(canvas.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 0, 0, 0, 0, DST_BITMAP));
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0x808080}));

    HICON icon = RedLeftIcon();
    canvas.Fill(0x808080);
    // The icon's opaque left half is painted blue, and the clear half leaves gray.
    ASSERT_TRUE(
        DrawStateW(canvas.dc(), blue, nullptr, reinterpret_cast<LPARAM>(icon), 0, 0, 0, 0, 0, DST_ICON | DSS_MONO));
    EXPECT_EQ(canvas.Row(1), (std::vector<uint32_t>{0x0000FF, 0x0000FF, 0x808080, 0x808080, 0x808080}));
    // lData 0 passes no text, and the call is expected to fail.
    EXPECT_FALSE(DrawStateW(canvas.dc(), blue, nullptr, 0, 0, 0, 0, 0, 0, DST_TEXT));
    DestroyIcon(icon);
    DeleteObject(blue);
    DeleteObject(bitmap);
}
