/*
 * Compares a bitmap with a PNG pixel by pixel within an area, and on failure saves pictures to
 * look at. Both images are read as 32-bit top-down pixels. A size mismatch saves the actual
 * picture. Too many differing pixels save it along with a difference image, under image-failures
 * in the program folder.
 */
#include "testing/image_compare.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include "tessel/png.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

// The bitmap's pixels, top row first, as 0xAARRGGBB.
bool Pixels(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* pixels)
{
    BITMAP bm;
    if (!GetObjectW(bitmap, sizeof(bm), &bm))
        return false;
    BITMAPINFO info{};
    // A negative height asks GetDIBits for rows top first. The read succeeds only when every row
    // is copied.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    pixels->resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    return GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels->data(), &info, DIB_RGB_COLORS) ==
           bm.bmHeight;
}

// Makes a top-down 32-bit section holding the given pixels, which must number width × height.
HBITMAP Section(int width, int height, const std::vector<uint32_t>& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section)
        std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    return section;
}

}  // namespace

::testing::AssertionResult MatchesPng(HBITMAP bitmap, const std::string& pngPath, const RECT& area,
                                      const std::string& name, int tolerance, int allowedMismatches)
{
    int width, height, goldenWidth, goldenHeight;
    std::vector<uint32_t> actual, golden;
    HBITMAP goldenBitmap = tessel::platform::ReadPngFile(tessel::platform::Utf8ToWide(pngPath));
    if (!goldenBitmap)
        return ::testing::AssertionFailure() << "cannot read " << pngPath;
    bool read = Pixels(goldenBitmap, &goldenWidth, &goldenHeight, &golden);
    DeleteObject(goldenBitmap);
    if (!read || !Pixels(bitmap, &width, &height, &actual))
        return ::testing::AssertionFailure() << "cannot read the pixels";
    if (width != goldenWidth || height != goldenHeight) {
        // The picture is kept, so it can be looked at (and become the golden).
        std::string folder = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "image-failures/";
        std::filesystem::create_directories(folder);
        std::string actualPath = folder + name + "-actual.png";
        tessel::platform::WritePng(bitmap, tessel::platform::Utf8ToWide(actualPath));
        return ::testing::AssertionFailure() << "size " << width << "x" << height << ", " << pngPath << " is "
                                             << goldenWidth << "x" << goldenHeight << "; see " << actualPath;
    }
    std::vector<uint32_t> difference(actual.size());
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            int worst = 0;
            // A pixel's difference is its largest gap across blue, green and red; alpha is
            // ignored. A gap equal to the tolerance still passes.
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(static_cast<int>((actual[i] >> (8 * c)) & 0xFF) -
                                                 static_cast<int>((golden[i] >> (8 * c)) & 0xFF)));
            // Pixels outside `area` never count as mismatches, though they still appear in the
            // difference image.
            bool differs = inside && worst > tolerance;
            mismatches += differs;
            // Matching pixels show as light grey taken from the actual blue channel, 0xC0 plus a
            // quarter of it: blue 0x80 gives 0xE0. Mismatches show as opaque red.
            uint32_t grey = 0xC0 + ((actual[i] & 0xFF) >> 2);
            difference[i] = differs ? 0xFFFF0000 : 0xFF000000 | grey << 16 | grey << 8 | grey;
        }
    }
    // Up to and including allowedMismatches differing pixels still pass.
    if (mismatches <= allowedMismatches)
        return ::testing::AssertionSuccess();
    std::string folder = tessel::platform::WideToUtf8(tessel::platform::ProgramFolder()) + "image-failures/";
    std::filesystem::create_directories(folder);
    std::string actualPath = folder + name + "-actual.png";
    std::string differencePath = folder + name + "-difference.png";
    tessel::platform::WritePng(bitmap, tessel::platform::Utf8ToWide(actualPath));
    HBITMAP picture = Section(width, height, difference);
    tessel::platform::WritePng(picture, tessel::platform::Utf8ToWide(differencePath));
    DeleteObject(picture);
    return ::testing::AssertionFailure() << mismatches << " pixels differ from " << pngPath << " (at most "
                                         << allowedMismatches << " may); see " << actualPath << " and "
                                         << differencePath;
}
