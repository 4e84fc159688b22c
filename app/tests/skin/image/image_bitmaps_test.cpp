// The image manager's pixel services: cutting, flattening, premultiplying,
// grey conversion, the two blending paths, colour-keyed copies and the
// reading of ".ico" files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "support/SkinTestSupport.h"
#include "testing/temp_folder.h"
#include "win/bitmap.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// The 32-bit pixels of a section, bottom-up as stored.
std::vector<DWORD> SectionPixels(HBITMAP bitmap, int* width = nullptr, int* height = nullptr)
{
    // GetObjectW fills the whole DIBSECTION only for a DIB section. A device-dependent bitmap, or
    // one that is not 32 bits a pixel, gives an empty vector, so callers that index the result
    // must pass a 32-bit section.
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof(section), &section) != sizeof(section) || section.dsBm.bmBitsPixel != 32)
        return {};
    if (width)
        *width = section.dsBm.bmWidth;
    if (height)
        *height = section.dsBm.bmHeight;
    const auto* bits = static_cast<const DWORD*>(section.dsBm.bmBits);
    // Copies width × height values. A 32-bit row is already a whole number of DWORDs, so there is
    // no row padding to skip, and index 0 is the first stored (bottom) row.
    return std::vector<DWORD>(bits, bits + size_t(section.dsBm.bmWidth) * section.dsBm.bmHeight);
}

// Fills a new alpha section from pixel(x, y), where y counts stored rows. With the bottom-up
// layout read back by SectionDc::at and MakeTestIcon, y = 0 is the picture's bottom row.
HBITMAP SectionOf(int width, int height, const std::function<DWORD(int, int)>& pixel)
{
    void* bits = nullptr;
    // The loop writes straight into the memory whose pointer MakeAlphaSection returns through its
    // last argument.
    HBITMAP section = MakeAlphaSection(nullptr, width, height, &bits);
    auto* out = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * width + x] = pixel(x, y);
    return section;
}

TEST(SkinImageBitmaps, CutAStripInThree)
{
    // Each pixel carries its own column in the green byte and its row in the blue byte, so every
    // piece can be checked against the strip position it came from.
    HBITMAP strip = SectionOf(48, 16, [](int x, int y) { return DWORD(0xFF000000u | x << 8 | y); });
    HBITMAP pieces[3] = {};
    // The test expects the 48-wide strip to be cut into three 16 × 16 sections, in strip order.
    ASSERT_TRUE(CutAlphaStrip(strip, 3, pieces));
    for (int i = 0; i < 3; ++i) {
        int width = 0, height = 0;
        const std::vector<DWORD> pixels = SectionPixels(pieces[i], &width, &height);
        ASSERT_EQ(width, 16);
        ASSERT_EQ(height, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(pixels[size_t(y) * 16 + x], DWORD(0xFF000000u | (16 * i + x) << 8 | y)) << i;
        DeleteObject(pieces[i]);
    }
    // The expectations show a left-right mirror of every row. The first pixel of row 0 takes
    // column 47 (green 0x2F), and the last pixel of row 5 takes column 0 of that row (blue 5).
    HBITMAP mirrored = MirrorAlphaRows(strip);
    const std::vector<DWORD> flipped = SectionPixels(mirrored);
    EXPECT_EQ(flipped[0], 0xFF002F00u);
    EXPECT_EQ(flipped[47 + 48 * 5], 0xFF000005u);
    DeleteObject(mirrored);
    DeleteObject(strip);
}

TEST(SkinImageBitmaps, FlattenKeepsRowsAligned)
{
    // 15 pixels wide: 45 bytes a row, 48 with the padding.
    HBITMAP picture = SectionOf(15, 3, [](int x, int) {
        // Alpha 0x77 = 119 and 0x78 = 120 sit on either side of the cut between taking the
        // background and keeping the pixel's colour. Every other pixel is opaque.
        return x == 7 ? 0x77102030u : x == 8 ? 0x78102030u : 0xFF804020u;
    });
    // The 24-bit result stores each pixel as blue, green, red, so RGB(1, 2, 3) appears as the
    // bytes 3, 2, 1.
    HBITMAP flat = FlattenAlphaBitmap(picture, RGB(1, 2, 3));
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(flat, sizeof(section), &section), int(sizeof(section)));
    EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
    // Three bytes × 15 pixels = 45, rounded up to the next multiple of 4 gives a stride of 48.
    EXPECT_EQ(section.dsBm.bmWidthBytes, 48);
    for (int y = 0; y < 3; ++y) {
        const BYTE* row = static_cast<const BYTE*>(section.dsBm.bmBits) + 48 * y;
        EXPECT_EQ(row[7 * 3 + 0], 3) << "alpha 119 takes the background";
        EXPECT_EQ(row[7 * 3 + 2], 1);
        // Kept colours come out scaled by 255 / 256. Blue 0x30 = 48 gives 48 × 255 >> 8 = 47, and
        // green 0x40 of the opaque pixels gives 63.
        EXPECT_EQ(row[8 * 3 + 0], (0x30 * 255) >> 8) << "alpha 120 keeps its colour";
        EXPECT_EQ(row[14 * 3 + 1], (0x40 * 255) >> 8);
        EXPECT_EQ(row[14 * 3 + 2], (0x80 * 255) >> 8);
    }
    DeleteObject(flat);
    DeleteObject(picture);
}

TEST(SkinImageBitmaps, PremultiplyFlag)
{
    // The flag is in-out. Starting at 0, it ends at 1 only when some pixel's alpha is below 255.
    // Starting nonzero, it ends at 1 even for an all-opaque picture, and the copy is premultiplied
    // exactly when the flag ends at 1.
    const struct {
        const char* name;
        std::vector<DWORD> pixels;
        DWORD start;
        DWORD flag;
    } cases[] = {
        {"all opaque", {0xFF804020u, 0xFF102030u}, 0, 0},
        {"transparent before opaque", {0x00000000u, 0xFF102030u}, 0, 1},
        {"partly transparent", {0xFF804020u, 0x80402010u}, 0, 1},
        {"first value any pixel", {0xFF804020u, 0xFF102030u}, 0xFFFFFFFF, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda captures the case by reference. It only runs inside SectionOf, while c is
        // still alive.
        HBITMAP picture = SectionOf(2, 1, [&](int x, int) { return c.pixels[size_t(x)]; });
        DWORD flag = c.start;
        HBITMAP copy = MakePremultipliedCopy(picture, &flag);
        EXPECT_EQ(flag, c.flag);
        const std::vector<DWORD> out = SectionPixels(copy);
        for (size_t i = 0; i < 2; ++i) {
            const DWORD in = c.pixels[i];
            const DWORD a = in >> 24;
            // Each colour byte is scaled by alpha / 255, truncated. For example, 0x80402010
            // becomes 0x80201008: 0x40 × 128 / 255 = 32 and 0x10 × 128 / 255 = 8.
            const DWORD premultiplied = a << 24 | (((in >> 16) & 0xFF) * a / 255) << 16 |
                                        (((in >> 8) & 0xFF) * a / 255) << 8 | ((in & 0xFF) * a / 255);
            EXPECT_EQ(out[i], c.flag ? premultiplied : in);
        }
        DeleteObject(copy);
        DeleteObject(picture);
    }
}

// A 32-bit memory DC over a section.
struct SectionDc {
    // The bitmap is selected into a fresh memory DC so blending and drawing calls can target it,
    // while at() still reads the section memory directly.
    SectionDc(int width, int height, DWORD fill) : width(width), height(height)
    {
        bitmap = SectionOf(width, height, [fill](int, int) { return fill; });
        dc.CreateCompatibleDC(nullptr);
        old = SelectObject(dc.m_hDC, bitmap);
    }
    ~SectionDc()
    {
        // The previous object goes back into the DC before the DC and the bitmap are deleted,
        // because GDI will not delete a bitmap that is still selected into a DC.
        SelectObject(dc.m_hDC, old);
        dc.DeleteDC();
        DeleteObject(bitmap);
    }
    // y is top-down, so it maps to stored row height − 1 − y. The alpha byte is masked off so
    // comparisons ignore whatever the drawing path left there. Each call copies the whole section
    // again.
    DWORD at(int x, int y) const { return SectionPixels(bitmap)[size_t(height - 1 - y) * width + x] & 0xFFFFFF; }
    int width, height;
    HBITMAP bitmap;
    HGDIOBJ old;
    CDC dc;
};

TEST(SkinImageBitmaps, GreyWithContrast)
{
    // Contrast 0 expects the plain luminance grey; contrast 255 expects pure white.
    for (DWORD contrast : {0u, 255u}) {
        SectionDc area(2, 1, 0xFF336699u);
        ASSERT_TRUE(CSKImageManager::GreyDcArea(&area.dc, CRect(0, 0, 2, 1), contrast));
        // For 0x336699, red 0x33 = 51, green 0x66 = 102, blue 0x99 = 153, so (59874 + 17442 +
        // 15249) / 1000 = 92.
        const int u = (587 * 0x66 + 114 * 0x99 + 299 * 0x33) / 1000;
        const int grey = contrast == 0 ? u : 255;
        EXPECT_EQ(area.at(1, 0), DWORD(grey | grey << 8 | grey << 16)) << contrast;
    }
}

TEST(SkinImageBitmaps, BlendPathsAgree)
{
    // A premultiplied source: half-transparent red, opaque green, clear.
    const DWORD source[3] = {0x80800000u, 0xFF00FF00u, 0x00000000u};
    // Each draw builds a new target and picture, so the runs cannot see each other's output. The
    // layout is applied to the target DC only.
    auto draw = [&](bool manual, DWORD layout) {
        SectionDc target(3, 1, 0x00204080u);
        SectionDc picture(3, 1, 0);
        DIBSECTION info{};
        GetObjectW(picture.bitmap, sizeof(info), &info);
        std::memcpy(info.dsBm.bmBits, source, sizeof(source));
        SetLayout(target.dc.m_hDC, layout);
        // The manual-blend switch is static, shared by every manager, so it is put back to FALSE
        // straight after the call to keep later tests on the system path.
        CSKImageManager::ForceManualBlendForTest(manual);
        EXPECT_TRUE(CSKImageManager::BlendImage(&target.dc, CRect(0, 0, 3, 1), &picture.dc, CRect(0, 0, 3, 1)));
        CSKImageManager::ForceManualBlendForTest(FALSE);
        SetLayout(target.dc.m_hDC, 0);
        return std::vector<DWORD>{target.at(0, 0), target.at(1, 0), target.at(2, 0)};
    };
    // Without mirroring, both blend paths must give identical pixels.
    const std::vector<DWORD> system = draw(false, 0);
    const std::vector<DWORD> manual = draw(true, 0);
    EXPECT_EQ(system, manual);
    // red over 0x204080: 0x80 + 0x20 × 127 / 255, the others × 127 / 255.
    EXPECT_EQ(manual[0], DWORD((0x80 + 0x20 * 127 / 255) << 16 | (0x40 * 127 / 255) << 8 | (0x80 * 127 / 255)));
    EXPECT_EQ(manual[1], 0x00FF00u);
    EXPECT_EQ(manual[2], 0x204080u);
    // A mirrored target: the system's blend mirrors the picture; the hand
    // blend reads the target at mirrored positions and writes back without
    // mirroring, so every target pixel meets the picture where it stood.
    const std::vector<DWORD> mirroredSystem = draw(false, LAYOUT_RTL);
    const std::vector<DWORD> mirroredManual = draw(true, LAYOUT_RTL);
    // The system path reverses the three results, while the hand blend reproduces the unmirrored
    // ones.
    EXPECT_EQ(mirroredSystem, (std::vector<DWORD>{manual[2], manual[1], manual[0]}));
    EXPECT_EQ(mirroredManual, manual);
}

TEST(SkinImageBitmaps, BlitTransparentKeys)
{
    for (bool system : {true, false}) {
        for (DWORD key : {0x000000u, 0xFF00FFu}) {
            SCOPED_TRACE(std::string(system ? "system" : "mask path") + (key ? " magenta" : " black"));
            // The target fill shows through wherever the key colour is dropped.
            SectionDc target(3, 1, 0x00112233u);
            SectionDc picture(3, 1, 0);
            DIBSECTION info{};
            GetObjectW(picture.bitmap, sizeof(info), &info);
            // Pixels as 0x00RRGGBB; the key colour given as a COLORREF.
            const DWORD keyPixel = key == 0 ? 0 : 0xFF00FFu;
            const DWORD pixels[3] = {0x00405060u, keyPixel, 0x00A0B0C0u};
            std::memcpy(info.dsBm.bmBits, pixels, sizeof(pixels));
            // true here selects the mask path, the other way of copying with a key colour.
            CSKImageManager::ForceManualBlendForTest(!system);
            EXPECT_TRUE(CSKImageManager::BlitTransparent(&target.dc, CRect(0, 0, 3, 1), &picture.dc, CRect(0, 0, 3, 1),
                                                         key == 0 ? RGB(0, 0, 0) : RGB(255, 0, 255)));
            CSKImageManager::ForceManualBlendForTest(FALSE);
            EXPECT_EQ(target.at(0, 0), 0x405060u);
            EXPECT_EQ(target.at(1, 0), 0x112233u) << "the key shows the target";
            EXPECT_EQ(target.at(2, 0), 0xA0B0C0u);
        }
    }
}

// An ".ico" file of one 32-bit 4 × 4 entry whose stated size is bytes.
std::string IconFile(DWORD statedBytes, DWORD realPixels)
{
    std::string file;
    // Writes little-endian, as the .ico format stores its fields.
    auto put16 = [&](int v) { file += char(v & 0xFF), file += char((v >> 8) & 0xFF); };
    auto put32 = [&](DWORD v) { put16(int(v & 0xFFFF)), put16(int(v >> 16)); };
    // The file header: reserved 0, type 1 (icon), one entry. Next come the entry's width 4, height
    // 4, colour count 0 and reserved byte.
    put16(0), put16(1), put16(1);
    file += char(4), file += char(4), file += char(0), file += char(0);
    // Planes 1, 32 bits, the entry's stated byte count, and an offset of 22 = 6 header bytes + 16
    // entry bytes.
    put16(1), put16(32), put32(statedBytes), put32(22);
    // A 40-byte BITMAPINFOHEADER: width 4, height 8 (icon headers count the AND mask's rows too),
    // one plane, 32 bits, then six zero DWORDs.
    put32(40), put32(4), put32(8), put16(1), put16(32), put32(0), put32(0), put32(0), put32(0), put32(0), put32(0);
    for (DWORD i = 0; i < realPixels; ++i)
        put32(0x80FF0000u + i);
    return file;
}

TEST(SkinImageBitmaps, IconFileEntriesMustHoldTheirPixels)
{
    TempFolder temp;
    // 40 header + 64 pixel bytes + 16 mask bytes (4 rows of 1-bit mask, each padded to 4 bytes) =
    // 120, which matches the 20 DWORDs actually written.
    temp.Write("whole.ico", IconFile(40 + 64 + 16, 16 + 4));
    HBITMAP whole = ReadAlphaBitmapFromIconFile(temp.Path(L"whole.ico").c_str(), 4);
    ASSERT_NE(whole, nullptr);
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = SectionPixels(whole, &width, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(pixels[15], 0x80FF000Fu);
    DeleteObject(whole);
    // Asking for width 16 finds no entry, because the only entry is 4 wide.
    EXPECT_EQ(ReadAlphaBitmapFromIconFile(temp.Path(L"whole.ico").c_str(), 16), nullptr) << "no entry of that width";

    // The entry says 56 bytes: its header and only 4 of its 16 pixels.
    temp.Write("short.ico", IconFile(40 + 16, 16 + 4));
    EXPECT_EQ(ReadAlphaBitmapFromIconFile(temp.Path(L"short.ico").c_str(), 0), nullptr);
    // The entry claims more than the file has.
    temp.Write("cut.ico", IconFile(40 + 64, 3));
    EXPECT_EQ(ReadAlphaBitmapFromIconFile(temp.Path(L"cut.ico").c_str(), 0), nullptr);
}

TEST(SkinImageBitmaps, ImageFilesByKind)
{
    TempFolder temp;
    temp.Write("other.gif", "GIF89a not a picture this loader knows");
    // The value 7 shows that a failed read leaves the output flag untouched.
    BOOL alpha = 7;
    EXPECT_EQ(ReadImageFile(temp.Path(L"other.gif").c_str(), &alpha), nullptr) << "no system picture loader";
    EXPECT_EQ(alpha, 7);
    EXPECT_FALSE(FileHoldsPng(temp.Path(L"other.gif").c_str()));
    EXPECT_FALSE(FileHoldsAlphaBitmap(temp.Path(L"missing.bmp").c_str()));
    EXPECT_TRUE(RunsOnWindows2000OrLater());
    EXPECT_TRUE(CommonControlsAtLeast6());
}

// The loaders that read a module's resources: a PNG resource (by its
// signature) with alpha, a 24-bit bitmap resource without, the PNG
// resources too short to be one, and a name the module lacks.
TEST(SkinImageBitmaps, ImageResourcesByKind)
{
    HMODULE module =
        LoadLibraryExW(skintest::TestResourceModulePath("german").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    EXPECT_TRUE(ResourceHoldsPng(module, L"ORB"));
    EXPECT_FALSE(ResourceHoldsAlphaBitmap(module, L"ORB"));
    BOOL alpha = FALSE;
    HBITMAP orb = ReadImageResource(module, L"ORB", &alpha);
    ASSERT_TRUE(orb);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(PixelOfBitmap(orb, 24, 24) & 0xFFFFFF, RGB(235, 130, 30)) << "the arrow's orange";
    DeleteObject(orb);

    // Primed TRUE so that the FALSE expected below must come from the loader.
    alpha = TRUE;
    HBITMAP strip = ReadImageResource(module, MAKEINTRESOURCEW(510), &alpha);
    ASSERT_TRUE(strip);
    EXPECT_FALSE(alpha) << "an opaque picture is stored in 24 bits";
    EXPECT_EQ(ReadAlphaBitmapResource(module, MAKEINTRESOURCEW(510)), nullptr) << "not 32 bits";
    EXPECT_EQ(PixelOfBitmap(strip, 5, 5), RGB(40, 100, 180));
    DeleteObject(strip);

    for (const wchar_t* name : {L"PNG9", L"PNG10", L"NONE"}) {
        // Reset on each pass so every name starts with the same flag.
        alpha = TRUE;
        EXPECT_EQ(ReadImageResource(module, name, &alpha), nullptr);
    }
    FreeLibrary(module);
}

// A 4 × 4 icon: blue with a red top row, its magenta corner pixels (the
// corner colour) transparent.
HICON MakeTestIcon()
{
    HBITMAP picture = SectionOf(4, 4, [](int x, int y) {
        // Magenta corners, the picture's corner colour, are what the icon is to make transparent.
        if ((x == 0 || x == 3) && (y == 0 || y == 3))
            return DWORD(0xFFFF00FFu);
        return y == 3 ? DWORD(0xFFFF0000u) : DWORD(0xFF0000FFu);  // bottom-up: row 3 is the top
    });
    // The section is deleted at once, and the later draws and resizes rely on the icon alone.
    HICON icon = CSKDrawHelpers::CreateIconFromBitmap(picture);
    DeleteObject(picture);
    return icon;
}

// Blending part of a premultiplied picture, tinting by luminance, an icon
// composited over a picture, and icons measured and resized.
TEST(SkinImageBitmaps, AreasIconsAndSizes)
{
    {
        // Source pixels: opaque blue, then clear.
        HBITMAP source = SectionOf(2, 1, [](int x, int) { return x == 0 ? DWORD(0xFF0000FFu) : DWORD(0); });
        SectionDc target(3, 1, 0x00204080u);
        // Destination x 1, y 0, 2 × 1 pixels, from source (0, 0). Target pixel 1 gets the opaque
        // blue, pixel 2 meets the clear pixel, and pixel 0 lies outside the area.
        EXPECT_TRUE(CSKImageManager::BlendBitmapArea(&target.dc, source, 1, 0, 2, 1, 0, 0));
        EXPECT_EQ(target.at(0, 0), 0x204080u);
        EXPECT_EQ(target.at(1, 0), 0x0000FFu);
        EXPECT_EQ(target.at(2, 0), 0x204080u) << "a clear pixel leaves the target";
        // One pixel to destination 0 from source x 1, the clear pixel, so the target keeps its
        // colour.
        EXPECT_TRUE(CSKImageManager::BlendBitmapArea(&target.dc, source, 0, 0, 1, 1, 1, 0));
        EXPECT_EQ(target.at(0, 0), 0x204080u) << "from the source's second pixel";
        // A null source bitmap is refused with FALSE.
        EXPECT_FALSE(CSKImageManager::BlendBitmapArea(&target.dc, nullptr, 0, 0, 1, 1, 0, 0));
        DeleteObject(source);
    }
    {
        // White takes the light colour, black the dark one, mid-grey halfway.
        SectionDc area(3, 1, 0);
        const DWORD pixels[3] = {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
        DIBSECTION info{};
        GetObjectW(area.bitmap, sizeof(info), &info);
        std::memcpy(info.dsBm.bmBits, pixels, sizeof(pixels));
        const COLORREF light = RGB(255, 240, 160), dark = RGB(120, 0, 0);
        ASSERT_TRUE(CSKImageManager::TintDcArea(&area.dc, CRect(0, 0, 3, 1), light, dark));
        // Compares the 0x00RRGGBB value from at() with r, g and b, allowing each channel to be off
        // by one for rounding.
        auto near = [](DWORD got, DWORD r, DWORD g, DWORD b) {
            auto close = [](int a, int e) { return std::abs(a - e) <= 1; };
            return close(int(got >> 16 & 0xFF), int(r)) && close(int(got >> 8 & 0xFF), int(g)) &&
                   close(int(got & 0xFF), int(b));
        };
        EXPECT_TRUE(near(area.at(0, 0), 255, 240, 160)) << std::hex << area.at(0, 0);
        EXPECT_TRUE(near(area.at(1, 0), 120, 0, 0)) << std::hex << area.at(1, 0);
        // Grey 128 lands 128 / 255 of the way from dark to light: red 120 + 135 × 128 / 255 = 187,
        // green 120, blue 80.
        EXPECT_TRUE(near(area.at(2, 0), 120 + 135 * 128 / 255, 240 * 128 / 255, 160 * 128 / 255))
            << std::hex << area.at(2, 0);
    }

    HICON icon = MakeTestIcon();
    ASSERT_TRUE(icon);
    {
        SectionDc target(6, 6, 0x00204080u);
        // The icon goes at (1, 1) with size 4 × 4, so target (1, 1) is its top-left magenta corner
        // and (2, 1) is in its red top row.
        ASSERT_TRUE(CSKImageManager::DrawIconComposited(&target.dc, 1, 1, 4, 4, icon));
        EXPECT_EQ(target.at(1, 1), 0x204080u) << "a transparent corner shows the target";
        EXPECT_EQ(target.at(2, 1), 0xFF0000u) << "the red top row";
        EXPECT_EQ(target.at(2, 2), 0x0000FFu);
        EXPECT_EQ(target.at(0, 0), 0x204080u) << "outside the icon";
        EXPECT_EQ(target.at(5, 5), 0x204080u);
        EXPECT_FALSE(CSKImageManager::DrawIconComposited(&target.dc, 0, 0, 0, 4, icon)) << "an empty place";
    }
    const SIZE size = IconPixelSize(icon);
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 4);
    EXPECT_EQ(IconPixelSize(nullptr).cx, 0);
    struct Case {
        int width, height, newWidth;
        LONG cx, cy;
    } cases[] = {{4, 4, 8, 8, 8}, {4, 4, 4, 4, 4}, {4, 2, 8, 8, 4}, {4, 4, 2, 2, 2}};
    for (const Case& c : cases) {
        // The trace label packs two fields, e.g. 804 for the new width 8 with height 4.
        SCOPED_TRACE(c.newWidth * 100 + c.height);
        HICON resized = ResizeIcon(icon, c.width, c.height, c.newWidth);
        ASSERT_TRUE(resized);
        const SIZE got = IconPixelSize(resized);
        EXPECT_EQ(got.cx, c.cx);
        EXPECT_EQ(got.cy, c.cy);
        DestroyIcon(resized);
    }
    // A new width of 0, or a source size of 0 × 0, gives no icon.
    EXPECT_EQ(ResizeIcon(icon, 4, 4, 0), nullptr);
    EXPECT_EQ(ResizeIcon(icon, 0, 0, 8), nullptr);
    DestroyIcon(icon);
}

}  // namespace
