/*
 * Checks the image list by drawing its images onto Canvas objects and comparing the pixels with
 * expected pictures. Images come from bitmaps in three ways: a mask colour, a separate mask
 * bitmap, or per-pixel alpha. They are drawn with different styles, background colours, offsets
 * and raster operations. Picture builds a source bitmap from rows of kKey letters. Rows joins
 * expected rows into the string that Canvas::Picture(kKey) is compared with. Params fills the
 * structure that the indirect draws take, and each test creates and destroys its own lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/canvas.h"
#include "win/commctrl.h"
#include "win/error.h"

namespace {

// Each colour is 0xRRGGBB in the low 24 bits with a zero top byte, which is why canvas pixels are
// masked with 0xFFFFFF before some comparisons.
constexpr uint32_t kMagenta = 0xFF00FF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kOpaqueWhite = 0xFFFFFF,
                   kBlack = 0x000000;
// The same table drives both directions: Picture turns letters into colours, and
// Canvas::Picture(kKey) turns pixels back into letters.
const std::vector<std::pair<uint32_t, char>> kKey = {{kMagenta, 'M'}, {kRed, 'R'},         {kGreen, 'G'},
                                                     {kBlue, 'B'},    {kOpaqueWhite, 'W'}, {kBlack, '.'}};

// A picture from rows of letters of kKey (alpha 0, as GDI draws).
class Picture : public Canvas {
public:
    // The width comes from the first row, so rows must be non-empty and every row at least that
    // long.
    explicit Picture(const std::vector<std::string>& rows)
        : Canvas(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()))
    {
        // For each pixel the key is scanned for its letter; a letter not in kKey leaves the pixel
        // as Canvas created it.
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                for (auto& [color, mark] : kKey)
                    if (rows[y][x] == mark)
                        at(x, y) = color;
    }
};

// Every row gets a trailing newline, so {"GG", "RR"} becomes "GG\nRR\n".
std::string Rows(const std::vector<std::string>& rows)
{
    std::string out;
    for (const std::string& row : rows)
        out += row + "\n";
    return out;
}

// Two 4 x 4 images: a red square on magenta (the mask colour), and blue.
const std::vector<std::string> kStrip = {
    "MMMMBBBB",
    "MRRMBBBB",
    "MRRMBBBB",
    "MMMMBBBB",
};

// The structure is zeroed, so x, y, cx, cy and xBitmap start at 0. CLR_DEFAULT for both colours
// leaves the list's own colours in force until a test overrides them.
IMAGELISTDRAWPARAMS Params(HIMAGELIST list, int i, HDC dc, UINT style)
{
    IMAGELISTDRAWPARAMS p{};
    p.cbSize = sizeof p;
    p.himl = list;
    p.i = i;
    p.hdcDst = dc;
    p.rgbBk = CLR_DEFAULT;
    p.rgbFg = CLR_DEFAULT;
    p.fStyle = style;
    return p;
}

}  // namespace

TEST(ImageList, MaskedImagesAndBackgroundColours)
{
    // Images are 4 x 4, so the 8 x 4 strip added below splits into two images.
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    Picture strip(kStrip);
    // RGB(255, 0, 255) is the magenta of the strip's border. AddMasked answers 0, the index of the
    // first of the two new images.
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    // The mask is taken from the strip without recolouring the caller's pixels, so the corner is
    // still magenta.
    EXPECT_EQ(strip.at(0, 0) & 0xFFFFFF, kMagenta) << "the caller's bitmap is not changed";
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(cy, 4);
    // A fresh list starts with CLR_NONE as its background colour.
    EXPECT_EQ(ImageList_GetBkColor(list), CLR_NONE);

    // Expected picture for the transparent cases: the masked border keeps the canvas green.
    const std::string square = Rows({"GGGG", "GRRG", "GRRG", "GGGG"});
    const struct {
        COLORREF listBackground;
        UINT style;
        std::string picture;
        const char* what;
    } cases[] = {
        {CLR_NONE, ILD_NORMAL, square, "no background colour: transparent"},
        {CLR_NONE, ILD_TRANSPARENT, square, "transparent"},
        {RGB(255, 255, 255), ILD_NORMAL, Rows({"WWWW", "WRRW", "WRRW", "WWWW"}), "the list's background colour"},
        {RGB(255, 255, 255), ILD_TRANSPARENT, square, "transparent despite the background colour"},
        {CLR_NONE, ILD_IMAGE, Rows({"....", ".RR.", ".RR.", "...."}), "the stored image: the mask colour is black"},
        {CLR_NONE, ILD_MASK, Rows({"WWWW", "W..W", "W..W", "WWWW"}), "the mask in the DC's colours"},
    };
    // Each case sets the list's background and draws on a fresh green canvas, so no case sees an
    // earlier draw.
    for (const auto& c : cases) {
        ImageList_SetBkColor(list, c.listBackground);
        Canvas canvas(4, 4, kGreen);
        ASSERT_TRUE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, c.style));
        EXPECT_EQ(canvas.Picture(kKey), c.picture) << c.what;
    }
    ImageList_SetBkColor(list, RGB(255, 255, 255));
    // SetBkColor answers the colour it replaces, here the white set just before.
    EXPECT_EQ(ImageList_SetBkColor(list, RGB(0, 0, 255)), RGB(255, 255, 255)) << "the previous colour";
    EXPECT_EQ(ImageList_GetBkColor(list), RGB(0, 0, 255));

    // A background colour given to the call wins; part of an image from an offset.
    Canvas canvas(6, 4, kGreen);
    IMAGELISTDRAWPARAMS p = Params(list, 0, canvas.dc(), ILD_NORMAL);
    // The call's white overrides the list's blue, so masked pixels become white instead of blue.
    p.rgbBk = RGB(255, 255, 255);
    p.x = 2;
    p.cx = 2;
    // xBitmap 1 and cx 2 take image columns 1 and 2 ("MM" on the top row, "RR" in the middle), and
    // x 2 places them at canvas columns 2 and 3.
    p.xBitmap = 1;
    ASSERT_TRUE(ImageList_DrawIndirect(&p));
    EXPECT_EQ(canvas.Picture(kKey), Rows({"GGWWGG", "GGRRGG", "GGRRGG", "GGWWGG"}));
    // The blue 4 x 4 image at (3, 1) would cover columns 3 to 6 and rows 1 to 4. The 6 x 4 canvas
    // keeps only columns 3 to 5 and rows 1 to 3, and row 0 stays as before.
    ASSERT_TRUE(ImageList_Draw(list, 1, canvas.dc(), 3, 1, ILD_NORMAL));
    EXPECT_EQ(canvas.Picture(kKey), Rows({"GGWWGG", "GGRBBB", "GGRBBB", "GGWBBB"})) << "clipped at the edge";
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageList, AMaskBitmapGivenWithTheImages)
{
    // Images are 2 x 2, so each 4 x 2 bitmap added below gives two images.
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 0, 4);
    Picture image({"RBRB", "BRBR"});
    // In the mask, white marks transparent pixels and '.' (black) marks opaque ones.
    Picture mask({"W.WW", ".W.."});  // white: transparent
    EXPECT_EQ(ImageList_Add(list, image.bitmap(), mask.bitmap()), 0);
    // The second Add answers 2 because the first Add already took indexes 0 and 1.
    EXPECT_EQ(ImageList_Add(list, image.bitmap(), nullptr), 2) << "without a mask: opaque";
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    Canvas canvas(8, 2, kGreen);
    // Images are drawn side by side two columns apart, filling the 8 x 2 canvas.
    for (int i = 0; i < 4; ++i)
        ImageList_Draw(list, i, canvas.dc(), 2 * i, 0, ILD_TRANSPARENT);
    // Adjacent literals without a comma join, so these are two rows of eight. Image 0 under mask
    // "W." / ".W" gives "GB" / "BG", and image 1 under "WW" / ".." gives "GG" / "BR". The unmasked
    // images 2 and 3 show fully.
    EXPECT_EQ(canvas.Picture(kKey), Rows({"GBGG"
                                          "RBRB",
                                          "BGBR"
                                          "BRBR"}));
    ImageList_Destroy(list);
}

TEST(ImageList, AlphaImagesBlendAndAreDetectable)
{
    // Same 3 x 1 image size for both lists; only the 32-bit list has ILC_MASK.
    HIMAGELIST alphaList = ImageList_Create(3, 1, ILC_COLOR32 | ILC_MASK, 1, 1);
    HIMAGELIST plainList = ImageList_Create(3, 1, ILC_COLOR24, 1, 1);
    Canvas image(3, 1);
    image.at(0, 0) = 0x00FFFFFF;  // transparent
    image.at(1, 0) = 0xFFFF0000;  // opaque red
    image.at(2, 0) = 0x80FFFFFF;  // white at half alpha
    EXPECT_EQ(ImageList_Add(alphaList, image.bitmap(), nullptr), 0);
    EXPECT_EQ(ImageList_Add(plainList, image.bitmap(), nullptr), 0);

    // GetImageInfo gives the list's bitmaps and the image's rectangle within them; the single
    // image spans x 0 to 3.
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(alphaList, 0, &info));
    BITMAP bitmap{};
    // GetObjectW reads the stored bitmap's format, so the colour depth of the list can be checked.
    GetObjectW(info.hbmImage, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmBitsPixel, 32) << "a 32-bit list";
    EXPECT_NE(info.hbmMask, nullptr);
    EXPECT_EQ(info.rcImage.left, 0);
    EXPECT_EQ(info.rcImage.right, 3);
    EXPECT_EQ(info.rcImage.bottom, 1);
    ASSERT_TRUE(ImageList_GetImageInfo(plainList, 0, &info));
    GetObjectW(info.hbmImage, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmBitsPixel, 24);
    EXPECT_EQ(info.hbmMask, nullptr);
    // The 3-wide bitmap held exactly one 3-wide image, so index 1 does not exist.
    EXPECT_FALSE(ImageList_GetImageInfo(alphaList, 1, &info));

    Canvas canvas(3, 1, 0x00000000);
    ASSERT_TRUE(ImageList_Draw(alphaList, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(canvas.at(0, 0), 0x00000000u) << "alpha 0 leaves the black";
    EXPECT_EQ(canvas.at(1, 0), 0xFFFF0000u);
    // Each channel: 255 × 128/255 + 0 = 128, giving 0x80 in all four bytes.
    EXPECT_EQ(canvas.at(2, 0), 0x80808080u) << "half white over black, alpha as AlphaBlend adds it";

    ImageList_SetBkColor(alphaList, RGB(0, 0, 255));
    canvas.Fill(0);
    ImageList_Draw(alphaList, 0, canvas.dc(), 0, 0, ILD_NORMAL);
    // ILD_NORMAL draws over the list's blue, so the fully transparent pixel turns blue.
    EXPECT_EQ(canvas.at(0, 0), 0x000000FFu) << "over the background colour";
    // Red and green come out as 255 × 128/255 = 128; blue is 128 + 255 × 127/255 = 255.
    EXPECT_EQ(canvas.at(2, 0), 0x808080FFu);

    canvas.Fill(0);
    ImageList_Draw(alphaList, 0, canvas.dc(), 0, 0, ILD_MASK);
    // Only the alpha-0 pixel counts as transparent (white); the half-alpha pixel is opaque (black)
    // in the mask.
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{kOpaqueWhite, kBlack, kBlack})) << "the mask from the alpha";

    canvas.Fill(0);
    ImageList_Draw(plainList, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
    // The 24-bit list dropped the alpha bytes, so both white pixels show as plain white and the
    // top byte is 0.
    EXPECT_EQ(canvas.Row(0), (std::vector<uint32_t>{kOpaqueWhite, kRed, kOpaqueWhite})) << "24 bits: no alpha";
    ImageList_Destroy(alphaList);
    ImageList_Destroy(plainList);
}

TEST(ImageList, SaturationAndRasterOperations)
{
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
    Picture strip(kStrip);
    ImageList_AddMasked(list, strip.bitmap(), RGB(255, 0, 255));
    Canvas canvas(4, 4, kGreen);
    IMAGELISTDRAWPARAMS p = Params(list, 0, canvas.dc(), ILD_TRANSPARENT);
    // ILS_SATURATE draws the image in grey; the masked border still leaves the canvas green.
    p.fState = ILS_SATURATE;
    ASSERT_TRUE(ImageList_DrawIndirect(&p));
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, kGreen);
    // 0.299 × 255 = 76.2, truncated to 76 = 0x4C for each channel.
    EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, 0x4C4C4Cu) << "red in grey: 0.299 of 255";

    // The classic embossing: the mask, then the image ORed over it, into a monochrome bitmap.
    HDC mono = CreateCompatibleDC(nullptr);
    // A 4 x 4 bitmap of one plane and one bit per pixel. It is selected into the memory DC so the
    // draws land in it. The previous object is put back before the bitmap is deleted, since GDI
    // does not delete a bitmap that is still selected.
    HBITMAP shape = CreateBitmap(4, 4, 1, 1, nullptr);
    HGDIOBJ previous = SelectObject(mono, shape);
    // First pass: the mask is copied as it is, white on the border and black on the square.
    p = Params(list, 0, mono, ILD_MASK | ILD_ROP);
    p.dwRop = SRCCOPY;
    ASSERT_TRUE(ImageList_DrawIndirect(&p));
    p = Params(list, 0, mono, ILD_IMAGE | ILD_ROP);
    // Second pass: the image is ORed in, so a pixel ends white if either pass made it white.
    p.dwRop = SRCPAINT;
    p.rgbBk = RGB(255, 0, 0);  // red becomes white in the monochrome target
    ASSERT_TRUE(ImageList_DrawIndirect(&p));
    EXPECT_EQ(GetPixel(mono, 1, 1), RGB(255, 255, 255));
    // The border was already white from the mask, and OR keeps it white.
    EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
    SelectObject(mono, previous);
    DeleteObject(shape);
    DeleteDC(mono);

    // An icon of an image: transparent where the mask is.
    HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_NE(icon, nullptr);
    canvas.Fill(kBlue);
    // Widths and heights of 0 with DI_NORMAL draw the icon at its own size, and the blue fill
    // shows through the border.
    DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.Picture(kKey), Rows({"BBBB", "BRRB", "BRRB", "BBBB"}));
    DestroyIcon(icon);
    ImageList_Destroy(list);
}

TEST(ImageList, HandlesAndIndexesAreChecked)
{
    // A 24-bit list without ILC_MASK; the strip adds images 0 and 1.
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 0, 1);
    Picture strip(kStrip);
    ImageList_Add(list, strip.bitmap(), nullptr);
    Canvas canvas(4, 4, kGreen);
    IMAGEINFO info;
    // -1 and 2 lie on either side of the valid indexes 0 and 1.
    for (int i : {-1, 2}) {
        EXPECT_FALSE(ImageList_Draw(list, i, canvas.dc(), 0, 0, ILD_NORMAL)) << i;
        EXPECT_FALSE(ImageList_GetImageInfo(list, i, &info)) << i;
        EXPECT_EQ(ImageList_GetIcon(list, i, 0), nullptr) << i;
    }
    Picture narrow({"RRR"});
    // The 3-wide bitmap cannot hold even one 4-wide image, so nothing is added.
    EXPECT_EQ(ImageList_Add(list, narrow.bitmap(), nullptr), -1) << "narrower than one image";
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    // A zero image width makes creation fail.
    EXPECT_EQ(ImageList_Create(0, 4, ILC_COLOR24, 1, 1), nullptr);

    ASSERT_TRUE(ImageList_Destroy(list));
    // A second list is created after the first is destroyed, so the stale handle is checked while
    // another live list exists.
    HIMAGELIST stale = list;
    HIMAGELIST other = ImageList_Create(4, 4, ILC_COLOR24, 0, 1);
    ImageList_Add(other, strip.bitmap(), nullptr);
    // The last error is cleared first, so the ERROR_INVALID_HANDLE checked below can only come
    // from GetImageCount.
    SetLastError(0);
    EXPECT_EQ(ImageList_GetImageCount(stale), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ImageList_Draw(stale, 0, canvas.dc(), 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Destroy(stale));
    // A GDI bitmap handle passed as a list is refused like a stale one.
    EXPECT_EQ(ImageList_Add(reinterpret_cast<HIMAGELIST>(strip.bitmap()), strip.bitmap(), nullptr), -1)
        << "a bitmap is no image list";
    // The failed calls on the stale handle left the other list's two images alone.
    EXPECT_EQ(ImageList_GetImageCount(other), 2);
    ImageList_Destroy(other);
    // None of the failing draws touched the canvas.
    EXPECT_EQ(canvas.Picture(kKey), Rows({"GGGG", "GGGG", "GGGG", "GGGG"})) << "nothing was drawn";
}
