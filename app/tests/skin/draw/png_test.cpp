// PNG loading over libpng: files of each colour type and depth written by
// the test through libpng's own writer, read back as 32-bit top-down
// sections with straight alpha (0 for images without an alpha channel).
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/skin/draw/SKGraphicBitmapPng.h"
#include "support/SkinTestSupport.h"
#include "testing/temp_folder.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// What a written file holds besides its pixels.
struct PngChunks {
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS of a palette image
    bool background = false;             // bKGD
    png_color_16 backgroundColor{};
    double gamma = 0;  // gAMA when not 0
    bool interlaced = false;
};

// Writes a width × height image of the colour type and depth whose rows
// come from row(y) already packed as libpng wants them.
void WritePng(const std::string& path, int width, int height, int colorType, int depth, const PngChunks& chunks,
              const std::function<std::vector<png_byte>(int)>& row)
{
    // ASSERT_NE here returns only from WritePng, so the calling test goes on and fails later when
    // it loads the file.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error longjmps back to this setjmp, which then returns nonzero; the assertion fails
    // and leaves WritePng.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    // The bit depth, colour type and interlace method all go into IHDR. The filter and compression
    // methods stay at libpng's defaults.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType,
                 chunks.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PLTE is written only for the palette case. Its tRNS, written next, gives one alpha per
    // palette entry, in palette order.
    if (!chunks.palette.empty())
        png_set_PLTE(png, info, chunks.palette.data(), int(chunks.palette.size()));
    if (!chunks.paletteAlpha.empty())
        png_set_tRNS(png, info, chunks.paletteAlpha.data(), int(chunks.paletteAlpha.size()), nullptr);
    if (chunks.background)
        png_set_bKGD(png, info, &chunks.backgroundColor);
    // A gamma of 0 leaves gAMA out, so the reader takes no gamma from the file.
    if (chunks.gamma != 0)
        png_set_gAMA(png, info, chunks.gamma);
    png_write_info(png, info);
    // Every row is built first and the pointers are taken afterwards, one per row. With Adam7 set,
    // png_write_image runs the passes itself from these same full rows.
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y)
        rows.push_back(row(y));
    for (auto& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The section's pixel at (x, y) as 0xAARRGGBB, rows top-down.
DWORD PixelAt(HBITMAP bitmap, int x, int y)
{
    DIBSECTION section{};
    // A handle that is not a DIB section makes GetObjectW return a different size, and a marker is
    // returned instead of reading bits.
    if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section))
        return 0xDEADBEEF;
    // Rows are addressed from the start of bmBits, which is row 0 only in a top-down section; the
    // test checks that the section is top-down.
    const auto* row = static_cast<const BYTE*>(section.dsBm.bmBits) + size_t(y) * section.dsBm.bmWidthBytes;
    const BYTE* p = row + size_t(x) * 4;
    // A 32-bit DIB stores each pixel as blue, green, red, alpha, so p[3] becomes the top byte.
    return DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
}

struct PngCase {
    const char* name;
    int colorType;
    int depth;
    PngChunks chunks;
    // Each row is 4 pixels wide and is packed in the layout of the colour type and depth.
    std::function<std::vector<png_byte>(int)> row;  // 4 × 2 pixels
    // The m_bAlpha value the loader should set.
    DWORD alphaFlag;
    DWORD pixel0;  // (0, 0) and (3, 1) as 0xAARRGGBB
    DWORD pixel7;
    // The largest difference allowed in each 8-bit channel.
    int tolerance = 0;
};

std::vector<png_byte> Bytes(std::initializer_list<int> values)
{
    std::vector<png_byte> out;
    for (int v : values)
        out.push_back(png_byte(v));
    return out;
}

TEST(SkinPngLoading, ColourTypesAndDepths)
{
    const std::vector<PngCase> cases = {
        {"rgb 8",
         PNG_COLOR_TYPE_RGB,
         8,
         {},
         [](int y) {
             // Three bytes per pixel, four pixels per row: (0, 0) is 10, 20, 30, giving
             // 0x000A141E. The alpha byte is 0 because RGB has no alpha channel.
             return y == 0 ? Bytes({10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                           : Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 150, 100});
         },
         0,
         0x000A141E,
         0x00C89664},
        {"rgba 8",
         PNG_COLOR_TYPE_RGBA,
         8,
         {},
         [](int y) {
             std::vector<png_byte> r(16, 0);
             if (y == 0) {
                 // The bytes go red, green, blue, alpha, so 255, 128, 1, 77 is read as 0x4DFF8001.
                 r[0] = 255, r[1] = 128, r[2] = 1, r[3] = 77;
             } else {
                 r[12] = 9, r[13] = 8, r[14] = 7, r[15] = 255;
             }
             return r;
         },
         1,
         0x4DFF8001,
         0xFF090807},
        {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 2,
         PngChunks{{{255, 0, 0}, {0, 0, 255}}, {128, 255}, false, {}, 0, false},
         // 2-bit indices, four to a byte: row 0 is 0 1 1 1, row 1 is 1 1 1 0.
         [](int y) { return y == 0 ? Bytes({0x15}) : Bytes({0x54}); }, 1, 0x80FF0000, 0x80FF0000},
        {"grey 16",
         PNG_COLOR_TYPE_GRAY,
         16,
         {},
         [](int y) {
             // Samples are 16-bit big-endian. In 0x1234 and 0xFEFF, the expected 8-bit value
             // equals the high byte: 0x12 and 0xFE.
             return y == 0 ? Bytes({0x12, 0x34, 0, 0, 0, 0, 0, 0}) : Bytes({0, 0, 0, 0, 0, 0, 0xFE, 0xFF});
         },
         0,
         0x00121212,
         0x00FEFEFE},
        {"grey with alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {},
         [](int y) {
             // Grey 90 (0x5A) with alpha 40 (0x28) spreads the grey to all three channels:
             // 0x285A5A5A.
             return y == 0 ? Bytes({90, 40, 0, 0, 0, 0, 0, 0}) : Bytes({0, 0, 0, 0, 0, 0, 250, 255});
         },
         1,
         0x285A5A5A,
         0xFFFAFAFA},
        {"rgba on bKGD", PNG_COLOR_TYPE_RGBA, 8, PngChunks{{}, {}, true, {0, 0, 0, 255, 0}, 0, false},
         // Half-transparent white over a blue background.
         [](int y) {
             // The background colour sets blue to 255. White at alpha 128 over it gives about 128,
             // 128, 255 (0x8080FF) and alpha 0, with a tolerance of 1 for rounding.
             std::vector<png_byte> r(16, 0);
             if (y == 0)
                 r[0] = 255, r[1] = 255, r[2] = 255, r[3] = 128;
             else
                 r[12] = 0, r[13] = 255, r[14] = 0, r[15] = 255;
             return r;
         },
         0, 0x008080FF, 0x0000FF00, 1},
        {"gAMA 1/2.2 to 2.2", PNG_COLOR_TYPE_RGB, 8, PngChunks{{}, {}, false, {}, 1 / 2.2, false},
         [](int y) {
             // A file gamma of 1/2.2 already suits a 2.2 display, so 128 and 64 come back
             // unchanged within 1.
             return y == 0 ? Bytes({128, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                           : Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 64, 64});
         },
         0, 0x008000FF, 0x00404040, 1},
        {"gAMA 1.0 to 2.2", PNG_COLOR_TYPE_RGB, 8, PngChunks{{}, {}, false, {}, 1.0, false},
         [](int y) {
             return y == 0 ? Bytes({128, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                           : Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 64, 64});
         },
         // 255 × (v / 255)^(1 / 2.2): 128 → 186, 64 → 136.
         0, 0x00BA00FF, 0x00888888, 2},
        {"interlaced rgb", PNG_COLOR_TYPE_RGB, 8, PngChunks{{}, {}, false, {}, 0, true},
         [](int y) {
             // With interlacing, pixel (3, 1) still comes out as the last three bytes of row 1:
             // 22, 23, 24, which is 0x161718.
             return y == 0 ? Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                           : Bytes({13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
         },
         0, 0x00010203, 0x00161718},
    };
    TempFolder temp;
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes over the same file.
        const std::string path = temp.Native() + "/case.png";
        WritePng(path, 4, 2, c.colorType, c.depth, c.chunks, c.row);
        CSKGraphicBitmapPng png;
        ASSERT_TRUE(png.LoadFromFile(temp.Path(L"case.png").c_str()));
        EXPECT_EQ(png.m_bAlpha, c.alphaFlag);
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(png.m_hObject, sizeof(section), &section), int(sizeof(section)));
        EXPECT_EQ(section.dsBm.bmWidth, 4);
        EXPECT_EQ(section.dsBm.bmHeight, 2);
        EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
        // A negative biHeight marks a top-down section, which PixelAt depends on.
        EXPECT_LT(section.dsBmih.biHeight, 0) << "top-down";
        const DWORD got0 = PixelAt(HBITMAP(png.m_hObject), 0, 0);
        const DWORD got7 = PixelAt(HBITMAP(png.m_hObject), 3, 1);
        // Shifts 0, 8, 16 and 24 compare blue, green, red and alpha one at a time, each within the
        // case's tolerance.
        for (int shift = 0; shift < 32; shift += 8) {
            EXPECT_NEAR(int((got0 >> shift) & 0xFF), int((c.pixel0 >> shift) & 0xFF), c.tolerance)
                << std::hex << got0 << " shift " << std::dec << shift;
            EXPECT_NEAR(int((got7 >> shift) & 0xFF), int((c.pixel7 >> shift) & 0xFF), c.tolerance)
                << std::hex << got7 << " shift " << std::dec << shift;
        }
    }
}

TEST(SkinPngLoading, BrokenInputsLeaveNoBitmap)
{
    TempFolder temp;
    const std::string path = temp.Native() + "/whole.png";
    // Every byte is 7, so every pixel reads back as 0x00070707; the stream check at the end relies
    // on this.
    WritePng(path, 4, 2, PNG_COLOR_TYPE_RGB, 8, {}, [](int) { return std::vector<png_byte>(12, 7); });
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts below need at least 30 bytes. The longest, 33, is the signature plus the IHDR
    // chunk.
    ASSERT_GT(whole.size(), 40u);

    CSKGraphicBitmapPng png;
    // A bitmap is loaded first, so each failure has something in place to drop.
    ASSERT_TRUE(png.LoadFromFile(temp.Path(L"whole.png").c_str()));
    ASSERT_NE(png.m_hObject, nullptr);
    // Each failure drops what the object held before.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"truncated", whole.substr(0, whole.size() - 20)},
        {"header only", whole.substr(0, 33)},
        {"signature only", whole.substr(0, 8)},
        {"not a png", std::string("GIF89a..........")},
        {"corrupt data", whole.substr(0, whole.size() - 30) + std::string(18, 'x') + whole.substr(whole.size() - 12)},
    };
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        temp.Write("broken.png", bytes);
        EXPECT_FALSE(png.LoadFromFile(temp.Path(L"broken.png").c_str()));
        EXPECT_EQ(png.m_hObject, nullptr);
        EXPECT_EQ(png.m_bAlpha, 0u);
        // Reloading before the next case lets every broken input be seen dropping a bitmap that
        // was there.
        ASSERT_TRUE(png.LoadFromFile(temp.Path(L"whole.png").c_str()));
    }
    EXPECT_FALSE(png.LoadFromFile(temp.Path(L"missing.png").c_str()));
    EXPECT_EQ(png.m_hObject, nullptr);
    EXPECT_FALSE(png.LoadFromStream(nullptr));
    EXPECT_FALSE(png.LoadFromResource(nullptr, nullptr));

    // A stream over the bytes in memory reads like the file.
    std::vector<BYTE> bytes(whole.begin(), whole.end());
    // The memory file reads from the vector, so the vector must outlive it.
    CMemFile memory(bytes.data(), UINT(bytes.size()));
    EXPECT_TRUE(png.LoadFromStream(&memory));
    EXPECT_EQ(PixelAt(HBITMAP(png.m_hObject), 3, 1), 0x00070707u);
}

// Resources of the test module: 9 bytes (the signature and one more) and
// 10 bytes fail and leave no bitmap; a whole PNG resource loads with alpha.
TEST(SkinPngLoading, ResourcesOfTheTestModule)
{
    HMODULE module =
        LoadLibraryExW(skintest::TestResourceModulePath("german").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    CSKGraphicBitmapPng png;
    ASSERT_TRUE(png.LoadFromResource(module, FindResourceW(module, L"ORB", L"PNG")));
    BITMAP info{};
    GetObjectW(HBITMAP(png.m_hObject), sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 48);
    EXPECT_EQ(info.bmHeight, 48);
    EXPECT_EQ(png.m_bAlpha, 1u);
    // The top byte of PixelAt is alpha.
    EXPECT_EQ(PixelAt(HBITMAP(png.m_hObject), 0, 0) >> 24, 0u) << "a transparent corner";
    for (const wchar_t* name : {L"PNG9", L"PNG10"}) {
        // Each pass is traced by its name's length: 4 for PNG9, 5 for PNG10.
        SCOPED_TRACE(std::wstring(name).size());
        HRSRC resource = FindResourceW(module, name, L"PNG");
        ASSERT_TRUE(resource);
        // The size check confirms that the short resources are there as expected before the load
        // is required to fail.
        EXPECT_EQ(SizeofResource(module, resource), std::wstring(name) == L"PNG9" ? 9u : 10u);
        // Each load of a short resource is expected to fail and drop the 48 × 48 bitmap from the
        // first load, leaving m_bAlpha at 0.
        EXPECT_FALSE(png.LoadFromResource(module, resource));
        EXPECT_EQ(png.m_hObject, nullptr);
        EXPECT_EQ(png.m_bAlpha, 0u);
    }
    FreeLibrary(module);
}

}  // namespace
