/*
 * Checks the GDI+ layer by loading PNG bytes that WritePng makes from a Canvas and drawing the
 * loaded image onto other canvases. PngOf turns a canvas into file bytes, StreamOf wraps those
 * bytes in an HGLOBAL stream, and either StreamImage or a plain Image reads that stream. A Started
 * object must stay alive for the whole test, because GDI+ calls fail while no start-up is in
 * force. The tests cover bilinear scaling by alpha, failed loads that draw nothing, how start-ups
 * are counted, and coordinate overflow on huge rectangles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tessel/png.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/gdiplus.h"
#include "win/module.h"
#include "win/wtext.h"

using namespace Gdiplus;
using namespace tessel::platform;

namespace {

// A started GDI+ for the test's length.
class Started {
public:
    // The EXPECT reports a failed start-up without stopping the test, and token_ is kept so the
    // destructor shuts down exactly this start-up.
    Started()
    {
        GdiplusStartupInput input;
        EXPECT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    ~Started() { GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

// The bytes of a PNG file of the canvas's pixels, straight alpha.
std::string PngOf(const Canvas& canvas)
{
    TempFolder temp;
    // PngAlpha::Straight writes the canvas's alpha bytes as they are, so the transparent and
    // half-alpha pixels survive; the default writer makes every pixel opaque, as the Png tests
    // show.
    EXPECT_TRUE(WritePng(canvas.bitmap(), temp.Path(L"image.png"), PngAlpha::Straight));
    std::ifstream in(temp.Native() + "/image.png", std::ios::binary);
    // The whole file is copied into the string while the TempFolder is still in scope.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stream over a moveable global copy of the bytes, freed with the stream:
// how the program hands a resource to GDI+.
IStream* StreamOf(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // With TRUE the stream owns the block, so releasing the stream frees it and no GlobalFree is
    // needed.
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    return stream;
}

// An image class of the program's kind: it loads its native image itself.
class StreamImage : public Image {
public:
    explicit StreamImage(const std::string& bytes) : Image(nullptr, InvalidParameter), stream_(StreamOf(bytes))
    {
        // The base starts with no native image and InvalidParameter as its status; the load then
        // fills the protected nativeImage and lastResult, so GetLastStatus reports the load's
        // outcome.
        lastResult = DllExports::GdipLoadImageFromStreamICM(stream_, &nativeImage);
    }
    // The stream is held for the image's lifetime; it is released here, and the base destructor
    // then disposes of the native image.
    ~StreamImage() override { stream_->Release(); }

private:
    IStream* stream_;
};

// 2 x 2: opaque red, opaque blue; transparent, green at half alpha.
std::string TwoByTwo()
{
    Canvas picture(2, 2);
    picture.at(0, 0) = 0xFFFF0000;
    picture.at(1, 0) = 0xFF0000FF;
    picture.at(0, 1) = 0x00000000;
    picture.at(1, 1) = 0x8000FF00;
    return PngOf(picture);
}

}  // namespace

TEST(GdiPlus, DrawsAScaledImageBilinearlyByItsAlpha)
{
    Started gdiplus;
    StreamImage image(TwoByTwo());
    ASSERT_EQ(image.GetLastStatus(), Ok);
    EXPECT_EQ(image.GetWidth(), 2u);
    EXPECT_EQ(image.GetHeight(), 2u);

    Canvas canvas(6, 6, 0x00FFFFFF);  // white as GDI fills it (alpha 0)
    Graphics graphics(canvas.dc());
    // Each source pixel spans two canvas pixels, so (1,1) and (4,4) land on source pixel centres
    // and columns 2 and 3 fall a quarter and three quarters of the way: red 255 gives 0xBF and
    // blue 0x40 at x 2.
    ASSERT_EQ(graphics.DrawImage(&image, 1, 1, 4, 4), Ok);

    struct Case {
        int x, y;
        uint32_t pixel;
        const char* why;
    } cases[] = {
        {1, 1, 0xFFFF0000, "a corner shows its source pixel"},
        {4, 1, 0xFF0000FF, "a corner shows its source pixel"},
        {2, 1, 0xFFBF0040, "a quarter of the way from red to blue"},
        {3, 1, 0xFF4000BF, "three quarters of the way"},
        {1, 4, 0x00FFFFFF, "a transparent pixel leaves the white"},
        {4, 4, 0x807FFF7F, "half green over white, alpha as AlphaBlend adds it"},
        {1, 2, 0xBFFF4040, "red fading out over white, without a dark edge"},
        {0, 0, 0x00FFFFFF, "outside the rectangle"},
        {5, 5, 0x00FFFFFF, "outside the rectangle"},
    };
    // At (4,4) the premultiplied green 0x80 plus white 255*127/255 = 127 gives 0x7F red and blue
    // and 0xFF green, and the alpha stays 0x80 over the white's alpha 0. At (1,2) the transparent
    // pixel's black counts for nothing, so red stays 0xFF.
    for (const Case& c : cases)
        EXPECT_EQ(canvas.at(c.x, c.y), c.pixel) << c.x << "," << c.y << ": " << c.why;

    // At its own size the image lands pixel for pixel.
    Canvas plain(2, 2, 0x00FFFFFF);
    Graphics other(plain.dc());
    // Without a size, DrawImage uses the image's own 2 x 2 size.
    ASSERT_EQ(other.DrawImage(&image, 0, 0), Ok);
    EXPECT_EQ(plain.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(plain.at(1, 0), 0xFF0000FFu);
    EXPECT_EQ(plain.at(0, 1), 0x00FFFFFFu);
}

TEST(GdiPlus, ABadStreamGivesAnImageThatDrawsNothing)
{
    Started gdiplus;
    const std::string whole = TwoByTwo();
    // Dropping the last 12 bytes removes the PNG's closing IEND chunk, and 8 bytes leave only the
    // signature; truncations give InvalidParameter, while empty or non-PNG bytes give
    // UnknownImageFormat.
    struct Case {
        std::string bytes;
        Status status;
    } cases[] = {
        {whole.substr(0, whole.size() / 2), InvalidParameter},
        {whole.substr(0, whole.size() - 12), InvalidParameter},
        {whole.substr(0, 8), InvalidParameter},
        {std::string(), UnknownImageFormat},
        {"BM not a PNG at all", UnknownImageFormat},
    };
    for (const Case& c : cases) {
        IStream* stream = StreamOf(c.bytes);
        Image image(stream);
        // The stream is released at once; the status fixed by the failed load is what the checks
        // below read.
        stream->Release();
        EXPECT_EQ(image.GetLastStatus(), c.status) << c.bytes.size();
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_NE(image.GetLastStatus(), Ok) << "a failed image stays failed";

        Canvas canvas(4, 4, 0x00123456);
        Graphics graphics(canvas.dc());
        // Drawing a failed image returns InvalidParameter, also records it as the Graphics' last
        // status, and leaves every canvas pixel as it was filled.
        EXPECT_EQ(graphics.DrawImage(&image, 0, 0, 4, 4), InvalidParameter);
        EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
        for (uint32_t pixel : canvas.Colors())
            EXPECT_EQ(pixel, 0x123456u);
    }
    // A null stream gives InvalidParameter as well.
    Image none(nullptr);
    EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
}

TEST(GdiPlus, EveryCallNeedsAStartUpInForce)
{
    const std::string png = TwoByTwo();
    IStream* stream = StreamOf(png);
    // This load happens before any start-up, so it fails with GdiplusNotInitialized.
    Image early(stream);
    EXPECT_EQ(early.GetLastStatus(), GdiplusNotInitialized);

    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    // A null token pointer is refused, and so is any version other than 1.
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&first, &input, nullptr), UnsupportedGdiplusVersion);
    input.GdiplusVersion = 1;
    GdiplusStartupOutput output{};
    // Each start-up gets its own token, and the library stays usable until every one of them is
    // shut down.
    ASSERT_EQ(GdiplusStartup(&first, &input, &output), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, second);
    EXPECT_NE(output.NotificationHook, nullptr);

    LARGE_INTEGER start{};
    // The stream is rewound so FromStream reads from the first byte whatever position the failed
    // load left.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    auto* image = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
    EXPECT_EQ(image->GetLastStatus(), Ok);
    // With the second start-up still in force the image keeps working; after that one ends,
    // queries give 0 and report GdiplusNotInitialized.
    GdiplusShutdown(first);
    EXPECT_EQ(image->GetWidth(), 2u) << "one start-up is still in force";
    GdiplusShutdown(second);
    EXPECT_EQ(image->GetWidth(), 0u);
    EXPECT_EQ(image->GetLastStatus(), GdiplusNotInitialized);
    delete image;  // still frees its pixels

    // The library answers to its original name too.
    HMODULE module = GetModuleHandleW(L"gdiplus.dll");
    ASSERT_NE(module, nullptr);
    // Both DLL names resolve to one module, and its exported GdiplusStartup is the same function
    // this test calls.
    EXPECT_EQ(module, GetModuleHandleW(L"GDI32.DLL"));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "GdiplusStartup")),
              reinterpret_cast<void*>(&GdiplusStartup));
}

TEST(GdiPlus, AHugeRectangleDrawsWhatShowsAndOneBeyondTheCoordinatesOverflows)
{
    Started gdiplus;
    StreamImage image(TwoByTwo());
    Canvas canvas(6, 6, 0x00FFFFFF);
    Graphics graphics(canvas.dc());
    // The top-left corner of the red pixel scaled 2^25 times fills the canvas.
    ASSERT_EQ(graphics.DrawImage(&image, 0, 0, 1 << 26, 1 << 26), Ok);
    for (uint32_t pixel : canvas.Colors())
        EXPECT_EQ(pixel, 0xFF0000u);
    struct Case {
        int x, y, width, height;
    } overflows[] = {
        {2147483000, 0, 1000, 10},
        {0, -2147483647, 10, 10},
        {0, 0, 1 << 27, 10},
        {0, 0, 10, 2147483647},
    };
    Canvas untouched(6, 6, 0x00123456);
    Graphics other(untouched.dc());
    // x 2147483000 plus width 1000 passes INT_MAX, 2147483647, and 1 << 27 is twice the width that
    // drew above; each case returns ValueOverflow, and the loop below shows that nothing reached
    // the canvas.
    for (const Case& c : overflows) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(other.DrawImage(&image, c.x, c.y, c.width, c.height), ValueOverflow);
    }
    for (uint32_t pixel : untouched.Colors())
        EXPECT_EQ(pixel, 0x123456u);
}
