// The image manager's stores: icon sets and their lookup, the derived
// pictures, the icon stream and the clipboard, the shared bitmaps, the
// loaders (some from the program's own resources, resources/), the round
// trips of all sets, and the refusal of pictures whose data are shorter
// than their headers say.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/skin/draw/SKColorManager.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/image/SKImageManager.h"
#include "app/skin/settings/SKPropExchangeXMLNode.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/clipboard.h"
#include "win/file.h"
#include "win/gdi.h"
#include "win/resource.h"

namespace {

// A bottom-up 32-bit section of straight (not premultiplied) pixels, given
// top-down as 0xAARRGGBB.
HBITMAP ManagerTestSection(int width, int height, const std::function<DWORD(int, int)>& pixel)
{
    // y is top-down here, so row y is written at stored row height − 1 − y of the bottom-up
    // section.
    void* bits = nullptr;
    HBITMAP section = MakeAlphaSection(nullptr, width, height, &bits);
    auto* out = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(height - 1 - y) * width + x] = pixel(x, y);
    return section;
}

// A masked icon: the colour where the mask is 0, transparent elsewhere.
HICON ManagerTestIcon(int size, const std::function<bool(int, int)>& opaque, COLORREF colour)
{
    // Every alpha byte is 0, so the colour section carries no alpha and the mask alone decides
    // transparency.
    HBITMAP colours = ManagerTestSection(size, size, [&](int x, int y) {
        return opaque(x, y) ? DWORD(GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour)) : 0u;
    });
    // The monochrome rows CreateBitmap takes are padded to 16 bits. Sizes 4 and 16 both need 2
    // bytes a row.
    std::vector<BYTE> maskBits(size_t((size + 15) / 16 * 2) * size, 0);
    const int stride = (size + 15) / 16 * 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (!opaque(x, y))
                maskBits[size_t(y) * stride + x / 8] |= BYTE(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colours};
    // The icon gets its own copies of the two bitmaps, so both are deleted right after.
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colours);
    DeleteObject(mask);
    return icon;
}

// The premultiplied pixels of an alpha picture, top-down.
std::vector<DWORD> PremultipliedTopDown(CSKIconPicture& picture)
{
    const auto* bits = static_cast<const DWORD*>(picture.PremultipliedBits());
    std::vector<DWORD> out;
    // A picture without premultiplied bits gives an empty vector, which the tests compare as such.
    if (!bits)
        return out;
    // Stored rows run bottom-up and are read back top-down.
    const int w = picture.Size().cx, h = picture.Size().cy;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(bits[size_t(h - 1 - y) * w + x]);
    return out;
}

// The colour pixels of an icon picture where its mask is 0, top-down.
std::vector<DWORD> OpaqueIconColours(HICON icon)
{
    ICONINFO info{};
    std::vector<DWORD> out;
    // GetIconInfo hands back new bitmaps that the caller must delete, which happens at the end.
    if (!GetIconInfo(icon, &info))
        return out;
    BITMAP object{};
    GetObjectW(info.hbmMask, sizeof(object), &object);
    const int w = object.bmWidth, h = object.bmHeight;
    Canvas colour(w, h), mask(w, h);
    HDC memory = CreateCompatibleDC(nullptr);
    // The colour bitmap and then the mask bitmap are copied out through the same memory DC, and
    // the original object is put back before the DC is deleted.
    HGDIOBJ old = SelectObject(memory, info.hbmColor);
    BitBlt(colour.dc(), 0, 0, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, info.hbmMask);
    BitBlt(mask.dc(), 0, 0, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((mask.at(x, y) & 0xFFFFFF) == 0)
                out.push_back(colour.at(x, y) & 0xFFFFFF);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

// The pixels of any picture, a shared one through a plain copy.
std::vector<DWORD> ManagerTestPixels(const CSKIconPicture& picture)
{
    CSKIconPicture alone;
    // The copy has its own pixels, so a picture held in a shared bitmap can still be read through
    // PremultipliedBits.
    alone.CopyFrom(picture);
    return PremultipliedTopDown(alone);
}

// Every set's widths and, per width, the pixels of its normal and hot
// pictures: what a round trip must keep.
std::map<UINT, std::map<UINT, std::vector<std::vector<DWORD>>>> ManagerTestContents(CSKImageManager& manager)
{
    // Keyed by set id, then by width, with the normal and the hot pixels in that order. Comparing
    // two such maps checks the ids, the widths and the pixels together.
    std::map<UINT, std::map<UINT, std::vector<std::vector<DWORD>>>> contents;
    for (const auto& [id, set] : manager.IconSets())
        for (const auto& [width, icon] : set->Icons())
            contents[id][width] = {ManagerTestPixels(icon->Picture(CSKImageManagerIcon::Normal)),
                                   ManagerTestPixels(icon->Picture(CSKImageManagerIcon::Hot))};
    return contents;
}

// A stored set whose first side × side alpha record says 8 pixel bytes and
// holds them, the rest cut; empty when no such record is found.
std::vector<BYTE> ManagerTestShortPixels(std::vector<BYTE> stored, BYTE side)
{
    // The start of a stored record's BITMAPINFOHEADER: size 40, width and height both side (not
    // doubled), one plane, 32 bits.
    const BYTE header[] = {40, 0, 0, 0, side, 0, 0, 0, side, 0, 0, 0, 1, 0, 32, 0};
    auto record = std::search(stored.begin(), stored.end(), std::begin(header), std::end(header));
    if (record == stored.end())
        return {};
    // A record holds a 40-byte header and 12 mask bytes before its 2-byte pixel count, so the
    // count starts 52 bytes into the header.
    const size_t count = size_t(record - stored.begin()) + 52;
    stored[count] = 8;
    stored[count + 1] = 0;
    // Keeps the count, the 8 pixel bytes it now claims and 2 further bytes, cutting everything
    // after. The count therefore sits 12 bytes from the new end.
    stored.resize(count + 2 + 8 + 2);
    return stored;
}

class ImageManagerTest : public ::testing::Test {
protected:
    // Each test gets a fresh manager, so the id counter starts at its first value.
    CSKImageManager manager;
};

std::vector<BYTE> StoredIconSet(CSKImageManager& manager, UINT id)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        manager.ExchangeIconSetThroughArchive(id, ar);
        // Closing the archive flushes its buffer into the file before the length is read.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// FALSE when the archive refused the bytes.
BOOL LoadIconSet(CSKImageManager& manager, UINT id, std::vector<BYTE> bytes)
{
    // The memory file reads the vector's buffer in place, so bytes must outlive the archive, which
    // it does within this call.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        manager.ExchangeIconSetThroughArchive(id, ar);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

}  // namespace

TEST_F(ImageManagerTest, SetsByIdNewIdsAndNearestWidths)
{
    HBITMAP bitmap = ManagerTestSection(16, 16, [](int, int) { return 0xFF336699u; });
    CSKIconPicture picture(bitmap);
    // Only the normal state can create a set; a hot picture for an unknown id is refused and
    // leaves no set behind.
    EXPECT_FALSE(manager.PutImage(picture, 100, 16, 16, SKImageStateHot)) << "a new id takes the normal state only";
    EXPECT_EQ(manager.FindIconSet(100), nullptr);
    // An empty picture is refused.
    EXPECT_FALSE(manager.PutImage(CSKIconPicture(), 100, 16, 16, SKImageStateNormal));
    // Size 0 × 0 takes the picture's own 16 × 16, as the width-16 check below shows.
    ASSERT_TRUE(manager.PutImage(picture, 100, 0, 0, SKImageStateNormal));
    EXPECT_TRUE(manager.PutImage(picture, 100, 16, 16, SKImageStateHot)) << "an existing set takes every state";
    // 7 is not a state the manager accepts.
    EXPECT_FALSE(manager.PutImage(picture, 100, 16, 16, 7));
    EXPECT_TRUE(manager.HasImage(100));
    EXPECT_TRUE(manager.HasImageAtWidth(100, 16));
    EXPECT_FALSE(manager.HasImageAtWidth(100, 24));

    // A fresh manager's counter hands out 0x10AAB first, then one higher on each call.
    EXPECT_EQ(manager.AddImageWithNewId(picture), 0x10AABu);
    EXPECT_EQ(manager.AddImageWithNewId(picture), 0x10AACu);

    // Widths 16 and 24 (and 1 and 0, which lookups by 0 and 1 do not take).
    CSKImageManagerIconSet* set = manager.FindIconSet(100);
    for (int width : {24, 1, 0})
        set->MakeIcon(width);
    struct Case {
        int width;
        BOOL nearest;
        int expected;  // -1: none
    } cases[] = {{0, FALSE, 0},   {1, FALSE, 24}, {16, FALSE, 16}, {24, TRUE, 24},
                 {20, FALSE, -1}, {20, TRUE, 16}, {21, TRUE, 24},  {100, TRUE, 24}};
    for (const Case& c : cases) {
        CSKImageManagerIcon* icon = set->IconForWidth(c.width, c.nearest);
        if (c.expected < 0)
            EXPECT_EQ(icon, nullptr) << c.width;
        else
            ASSERT_NE(icon, nullptr) << c.width;
        if (icon)
            EXPECT_EQ(icon->Width(), c.expected) << c.width;
    }

    // A set stored under a higher id raises the counter when loaded.
    const std::vector<BYTE> stored = StoredIconSet(manager, 100);
    // Loading under 0x20000 lifts the counter past it, so the next new id is 0x20001.
    ASSERT_TRUE(LoadIconSet(manager, 0x20000, stored));
    EXPECT_TRUE(manager.HasImage(0x20000));
    EXPECT_EQ(manager.AddImageWithNewId(picture), 0x20001u);
    EXPECT_TRUE(manager.RemoveIconSet(0x20000));
    // A second removal finds nothing and returns FALSE.
    EXPECT_FALSE(manager.RemoveIconSet(0x20000));
    DeleteObject(bitmap);
}

TEST_F(ImageManagerTest, DerivedPicturesOfAlphaIcons)
{
    // Pixel 0 fully transparent with colour bytes left in it by the maker,
    // pixel 1 opaque, pixel 2 half transparent.
    manager.m_bUseSharedBitmaps = FALSE;
    HBITMAP bitmap = ManagerTestSection(3, 1, [](int x, int) {
        return x == 0 ? 0x00000000u : x == 1 ? 0xFF6080A0u : 0x80FF0000u;
    });
    CSKIconPicture picture(bitmap);
    ASSERT_TRUE(manager.PutImage(picture, 7, 3, 1, SKImageStateNormal));
    CSKImageManagerIcon* icon = manager.FindImage(7, 3);
    ASSERT_NE(icon, nullptr);
    const std::vector<DWORD> normal = PremultipliedTopDown(icon->ImageNormal());
    ASSERT_EQ(normal.size(), 3u);
    // Straight 0x80FF0000 premultiplies to red 255 × 128 / 255 = 128.
    EXPECT_EQ(normal[2], 0x80800000u) << "premultiplied: 255 × 128 / 255";

    const std::vector<DWORD> faded = PremultipliedTopDown(icon->FadedImage());
    ASSERT_EQ(faded.size(), 3u);
    EXPECT_EQ(faded[0], normal[0]) << "transparent pixels keep their bytes";
    // 0.7 × c + 0.3 × A.
    EXPECT_EQ(faded[1], DWORD(0xFF000000u | BYTE(0.7 * 0x60 + 0.3 * 255) << 16 | BYTE(0.7 * 0x80 + 0.3 * 255) << 8 |
                              BYTE(0.7 * 0xA0 + 0.3 * 255)));
    EXPECT_EQ(faded[2],
              DWORD(0x80000000u | BYTE(0.7 * 0x80 + 0.3 * 128) << 16 | BYTE(0.3 * 128) << 8 | BYTE(0.3 * 128)));

    const COLORREF base = SKGetColor(31);
    // The shadow takes colour 31 at three quarters of each channel and then premultiplies it by
    // the pixel's alpha.
    const int r = int(GetRValue(base) * 0.75), g = int(GetGValue(base) * 0.75), b = int(GetBValue(base) * 0.75);
    const std::vector<DWORD> shadow = PremultipliedTopDown(icon->ShadowImage());
    ASSERT_EQ(shadow.size(), 3u);
    EXPECT_EQ(shadow[0], normal[0]);
    EXPECT_EQ(shadow[1], DWORD(0xFF000000u | r << 16 | g << 8 | b));
    EXPECT_EQ(shadow[2], DWORD(0x80000000u | (r * 128 / 255) << 16 | (g * 128 / 255) << 8 | (b * 128 / 255)));

    const std::vector<DWORD> disabled = PremultipliedTopDown(icon->DisabledImage());
    ASSERT_EQ(disabled.size(), 3u);
    EXPECT_EQ(disabled[0], normal[0]);
    const double y1 = (0.299 * 0x60 + 0.587 * 0x80 + 0.114 * 0xA0) / 255;
    // Y is luminance on a 0–1 scale, raised to the power 0.5. For 0x6080A0, Y = 122.08 / 255 ≈
    // 0.479, whose root ≈ 0.692 gives grey 176.
    const int grey1 = int(std::pow(y1, 0.5) * 255);
    EXPECT_EQ(disabled[1], DWORD(0xFF000000u | grey1 << 16 | grey1 << 8 | grey1));
    // The half-transparent red has Y = 0.299 and root ≈ 0.547, giving grey 139, which
    // premultiplies to 139 × 128 / 255 = 69.
    const int grey2 = int(std::pow(0.299, 0.5) * 255) * 128 / 255;
    EXPECT_EQ(disabled[2], DWORD(0x80000000u | grey2 << 16 | grey2 << 8 | grey2));

    // Two colours: dark × (1 − Y) + light × Y.
    CSKImageManagerIcon* twoColour = manager.FindIconSet(7)->MakeIcon(3);
    // Dropping the derived pictures first makes the next call build the disabled picture from the
    // two colours.
    twoColour->DropDerivedImages();
    twoColour->MakeDisabledImage(RGB(200, 200, 200), RGB(0, 0, 100));
    const std::vector<DWORD> tinted = PremultipliedTopDown(twoColour->DisabledImage(FALSE));
    ASSERT_EQ(tinted.size(), 3u);
    // Blue runs from the dark 100 to the light 200: 100 × 0.521 + 200 × 0.479 ≈ 147.
    EXPECT_EQ(tinted[1] & 0xFF, DWORD(BYTE(100 * (1 - y1) + 200 * y1)));
    // The dark colour has no red, so red is 200 × Y ≈ 95.
    EXPECT_EQ(tinted[1] >> 16 & 0xFF, DWORD(BYTE(200 * y1)));
    DeleteObject(bitmap);
}

TEST_F(ImageManagerTest, DerivedPicturesOfMaskedIcons)
{
    manager.m_bUseSharedBitmaps = FALSE;
    HICON icon = ManagerTestIcon(
        4, [](int x, int) { return x < 2; }, RGB(0x60, 0x80, 0xA0));
    CSKIconPicture picture(icon, TRUE);
    ASSERT_TRUE(manager.PutImage(picture, 8, 4, 4, SKImageStateNormal));
    CSKImageManagerIcon* stored = manager.FindImage(8, 4);
    ASSERT_NE(stored, nullptr);
    // A masked source stays an icon handle rather than becoming an alpha picture.
    ASSERT_NE(stored->ImageNormal().m_hIcon, nullptr);
    const DWORD faded = 0x606060u * 0 | DWORD(BYTE(0x60 * 0.7 + 255 * 0.3)) << 16 |
                        DWORD(BYTE(0x80 * 0.7 + 255 * 0.3)) << 8 | DWORD(BYTE(0xA0 * 0.7 + 255 * 0.3));
    // Columns 0 and 1 of four rows are opaque, hence 8 colours. The source is fully opaque, so the
    // straight colour fades with 0.3 × 255.
    EXPECT_EQ(OpaqueIconColours(stored->FadedImage().m_hIcon), std::vector<DWORD>(8, faded));
    const COLORREF base = SKGetColor(31);
    const DWORD shadow = DWORD(BYTE(GetRValue(base) * 0.75)) << 16 | DWORD(BYTE(GetGValue(base) * 0.75)) << 8 |
                         DWORD(BYTE(GetBValue(base) * 0.75));
    EXPECT_EQ(OpaqueIconColours(stored->ShadowImage().m_hIcon), std::vector<DWORD>(8, shadow));
    // The same luminance power as the alpha case, 176, written into all three channels.
    const int grey = int(std::pow((0.299 * 0x60 + 0.587 * 0x80 + 0.114 * 0xA0) / 255, 0.5) * 255);
    EXPECT_EQ(OpaqueIconColours(stored->DisabledImage().m_hIcon),
              std::vector<DWORD>(8, DWORD(grey << 16 | grey << 8 | grey)));
    DestroyIcon(icon);
}

TEST_F(ImageManagerTest, AlphaPictureAboveTheOriginDrawsItsLowerRows)
{
    // Row y has red y × 20.
    HBITMAP bitmap = ManagerTestSection(2, 8, [](int, int y) { return DWORD(0xFF000000u | (y * 20) << 16); });
    CSKIconPicture picture(bitmap);
    Canvas canvas(4, 8, 0xFF0000FF);
    CDC* dc = CDC::FromHandle(canvas.dc());
    // Drawn at x 1 and y −4, so picture rows 4 to 7 land on canvas rows 0 to 3, and canvas column
    // 0 stays untouched.
    picture.Draw(dc, 1, -4, 2, 8, FALSE);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(canvas.at(0, y) & 0xFFFFFF, 0x0000FFu) << y;
        // For example, canvas row 0 must show red (0 + 4) × 20 = 80, and rows 4 to 7 keep the blue
        // background.
        EXPECT_EQ(canvas.at(1, y) & 0xFFFFFF, y < 4 ? DWORD((y + 4) * 20) << 16 : 0x0000FFu) << y;
    }
    // Releases the temporary CDC wrappers that CDC::FromHandle created.
    AfxUnlockTempMaps();
    DeleteObject(bitmap);
}

TEST_F(ImageManagerTest, StreamOfNormalAndDisabledByteForByte)
{
    manager.m_bUseSharedBitmaps = FALSE;
    HBITMAP bitmap = ManagerTestSection(2, 2, [](int x, int y) { return DWORD(0xFF000000u | x << 8 | y); });
    CSKIconPicture picture(bitmap);
    ASSERT_TRUE(manager.PutImage(picture, 9, 2, 2, SKImageStateNormal));
    ASSERT_TRUE(manager.PutImage(picture, 9, 2, 2, SKImageStateDisabled));
    CSKImageManagerIcon* icon = manager.FindImage(9, 2);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        icon->Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    // height 2, version 34; per picture: 52, the header and three masks, 16,
    // the pixels bottom-up, then an absent record; six absent records after.
    std::vector<BYTE> expected = {2, 0, 0, 0, 34, 0, 0, 0};
    for (int copy = 0; copy < 2; ++copy) {
        // A 2 × 2, one-plane, 32-bit header with an image size of 16 bytes.
        const BYTE header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 16};
        expected.insert(expected.end(), {52, 0});
        expected.insert(expected.end(), header, header + 40);
        expected.insert(expected.end(), 12, 0);
        expected.insert(expected.end(), {16, 0});
        for (int row = 1; row >= 0; --row)
            for (int x = 0; x < 2; ++x)
                expected.insert(expected.end(), {BYTE(row), BYTE(x), 0, 0xFF});
        expected.insert(expected.end(), {0, 0});
    }
    expected.insert(expected.end(), 12, 0);
    // The colour masks are whatever the system reports after the header.
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t inRecord = (i - 8) % 124;
        if (i >= 8 && i < 8 + 2 * 124 && inRecord >= 42 && inRecord < 54)
            continue;
        ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
    }

    // Versions 7 and 16 end after hot and checked: the same bytes with the
    // version changed and the records cut read back.
    for (int version : {7, 16}) {
        // Version 7 reads two 2-byte records fewer than version 34, and version 16 reads one
        // fewer, so exactly that many trailing bytes are cut.
        std::vector<BYTE> cut(bytes.begin(), bytes.end() - (version == 7 ? 4 : 2));
        // The version is the second 4-byte field; only its low byte needs changing.
        cut[4] = BYTE(version);
        CMemFile in(cut.data(), UINT(cut.size()));
        CArchive ar(&in, CArchive::load);
        // An icon with no set reads the stream on its own.
        CSKImageManagerIcon read(9, 2, 2, static_cast<CSKImageManagerIconSet*>(nullptr));
        ASSERT_NO_THROW(read.Serialize(ar)) << version;
        EXPECT_FALSE(read.Picture(CSKImageManagerIcon::Normal).IsEmpty());
        EXPECT_FALSE(read.Picture(CSKImageManagerIcon::Disabled).IsEmpty());
        // Reading must stop exactly at the cut end, showing that the older versions read no record
        // the newer ones wrote.
        EXPECT_EQ(in.GetPosition(), in.GetLength()) << "read to the end and no further: " << version;
    }
    DeleteObject(bitmap);
}

// The icon stream's height sizes every drawing of the icon at its default
// size: a height outside the sides a pixel record may have (1024) is refused
// as a damaged record is, and the icon keeps its own.
TEST_F(ImageManagerTest, AStreamsHeightIsCheckedAsItsPixelRecordsAre)
{
    manager.m_bUseSharedBitmaps = FALSE;
    HBITMAP bitmap = ManagerTestSection(2, 2, [](int, int) { return 0xFF102030u; });
    CSKIconPicture picture(bitmap);
    ASSERT_TRUE(manager.PutImage(picture, 9, 2, 2, SKImageStateNormal));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        manager.FindImage(9, 2)->Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    // The first 4 bytes are the stream's height. Each value lies outside 1 to 1024, with 1025 just
    // past the top.
    for (LONG height : {LONG(0x7FFFFFFF), LONG(-1), LONG(1025), LONG(INT_MIN), LONG(0x40000000)}) {
        SCOPED_TRACE(height);
        std::vector<BYTE> crafted = bytes;
        // Only the height changes; the pixel records stay well-formed.
        std::memcpy(crafted.data(), &height, 4);
        CMemFile in(crafted.data(), UINT(crafted.size()));
        CArchive ar(&in, CArchive::load);
        CSKImageManagerIcon read(9, 2, 2, static_cast<CSKImageManagerIconSet*>(nullptr));
        bool refused = false;
        try {
            read.Serialize(ar);
        } catch (CException* exception) {
            refused = true;
            exception->Delete();
        }
        EXPECT_TRUE(refused);
        // Drawn at its default size, as wide as it was made.
        Canvas canvas(4, 4, 0xFF0000FF);
        // Drawing after the refusal must use the width the icon was made with, not the crafted
        // height.
        read.DrawNormal(CDC::FromHandle(canvas.dc()), POINT{0, 0});
        AfxUnlockTempMaps();
    }
    DeleteObject(bitmap);
}

TEST_F(ImageManagerTest, ForeignCheckSumAndShortPixelsAreRefused)
{
    manager.m_bUseSharedBitmaps = FALSE;
    HBITMAP bitmap = ManagerTestSection(4, 4, [](int, int) { return 0xFF102030u; });
    CSKIconPicture picture(bitmap);
    ASSERT_TRUE(manager.PutImage(picture, 11, 4, 4, SKImageStateNormal));
    const std::vector<BYTE> good = StoredIconSet(manager, 11);
    // The unchanged bytes load under a new id, so the refusals below come from the edits alone.
    ASSERT_TRUE(LoadIconSet(manager, 12, good));
    EXPECT_NE(manager.FindImage(12, 4), nullptr);

    // "CheckSum" follows the archive exchange's plain string; change a letter.
    std::vector<BYTE> foreign = good;
    // The UTF-16 letters C, S and K. Replacing the S with X changes the checked text while keeping
    // the stream's length.
    const BYTE letter[] = {'C', 0, 'S', 0, 'K', 0};
    auto at = std::search(foreign.begin(), foreign.end(), std::begin(letter), std::end(letter));
    ASSERT_NE(at, foreign.end());
    at[2] = 'X';
    EXPECT_FALSE(LoadIconSet(manager, 13, foreign));

    // A pixel count of 8 for a 4 × 4 alpha record, with the 8 bytes present
    // and the rest of the stream cut.
    std::vector<BYTE> crafted = ManagerTestShortPixels(good, 4);
    ASSERT_FALSE(crafted.empty());
    // The count field sits 12 bytes before the end, as ManagerTestShortPixels leaves it.
    const size_t count = crafted.size() - 12;
    EXPECT_FALSE(LoadIconSet(manager, 14, crafted));
    // A count beyond the data.
    crafted[count] = 0xFF;
    crafted[count + 1] = 0xFE;
    EXPECT_FALSE(LoadIconSet(manager, 15, crafted));
    // After the failed load, id 15 may have no 4-wide icon or only an empty normal picture; both
    // count as refused.
    EXPECT_EQ(manager.FindImage(15, 4) ? manager.FindImage(15, 4)->ImageNormal().IsEmpty() : TRUE, TRUE);
    DeleteObject(bitmap);
}

TEST_F(ImageManagerTest, ClipboardRoundTripGivesTheNextId)
{
    HBITMAP bitmap = ManagerTestSection(16, 16, [](int x, int) { return x < 8 ? 0xFF00FF00u : 0x40000080u; });
    CSKIconPicture picture(bitmap);
    ASSERT_TRUE(manager.PutImage(picture, 21, 16, 16, SKImageStateNormal));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard must be open and emptied by the caller before the set is copied.
    EXPECT_TRUE(manager.CopyIconSetToClipboard(21));
    CloseClipboard();
    EXPECT_NE(CSKImageManager::ClipboardFormat(), CSKImageManager::AlphaBitmapClipboardFormat());
    COleDataObject data;
    data.AttachClipboard();
    const UINT id = manager.PasteIconSetFromClipboard(&data);
    // The paste takes a new id from the counter rather than reusing 21, so the first paste in a
    // fresh manager gets 0x10AAB.
    EXPECT_EQ(id, 0x10AABu) << "the counter moves on before the paste";
    CSKImageManagerIcon* pasted = manager.FindImage(id, 16);
    ASSERT_NE(pasted, nullptr);
    // A picture held in a shared slot is read through a plain copy, as ManagerTestPixels does, so
    // both sides compare premultiplied pixels.
    EXPECT_EQ(PremultipliedTopDown(pasted->ImageNormal().m_pSlot ? *[&] {
        static CSKIconPicture alone;
        alone.CopyFrom(pasted->ImageNormal());
        return &alone;
    }() : pasted->ImageNormal()),
              PremultipliedTopDown(picture));

    // A block whose record is shorter than its header says pastes nothing.
    const std::vector<BYTE> crafted = ManagerTestShortPixels(StoredIconSet(manager, 21), 16);
    ASSERT_FALSE(crafted.empty());
    HGLOBAL craftedBlock = GlobalAlloc(GMEM_MOVEABLE, crafted.size());
    std::memcpy(GlobalLock(craftedBlock), crafted.data(), crafted.size());
    GlobalUnlock(craftedBlock);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // After SetClipboardData succeeds, the clipboard owns the block, so it is not freed here.
    SetClipboardData(CSKImageManager::ClipboardFormat(), craftedBlock);
    CloseClipboard();
    EXPECT_EQ(manager.PasteIconSetFromClipboard(&data), 0u);

    // A block too short for its records pastes nothing.
    HGLOBAL shortBlock = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(shortBlock), "\x01\x02\x03\x04\x05\x06", 6);
    GlobalUnlock(shortBlock);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CSKImageManager::ClipboardFormat(), shortBlock);
    CloseClipboard();
    EXPECT_EQ(manager.PasteIconSetFromClipboard(&data), 0u);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    // With the clipboard emptied, the paste finds no data in its format and returns 0.
    EXPECT_EQ(manager.PasteIconSetFromClipboard(&data), 0u) << "nothing on the clipboard";
    DeleteObject(bitmap);
}

TEST_F(ImageManagerTest, SharedBitmapColumns)
{
    CSKImageManagerResource* shared = manager.GetSharedBitmap(16, 16);
    // Asking again for the same size gives the same shared object.
    EXPECT_EQ(manager.GetSharedBitmap(16, 16), shared);
    HBITMAP bitmaps[3];
    std::vector<SK_IMAGERESOURCE_INFO*> slots;
    for (int i = 0; i < 3; ++i) {
        // Picture i is solid blue (i + 1) × 0x40: 0x40, 0x80 and 0xC0.
        bitmaps[i] = ManagerTestSection(16, 16, [i](int, int) { return 0xFF000000u | DWORD(i + 1) * 0x40; });
        CSKIconPicture picture(bitmaps[i]);
        slots.push_back(shared->AddPicture(picture));
        ASSERT_NE(slots.back(), nullptr);
        EXPECT_TRUE(slots.back()->bAlpha);
        // Pictures take 16-pixel columns side by side, so picture i starts at 16 × i.
        EXPECT_EQ(slots.back()->rect.left, 16 * i);
    }
    EXPECT_EQ(shared->AllocatedWidth(), 48);
    shared->ReleaseSlot(slots[1]);
    CSKIconPicture again(bitmaps[2]);
    SK_IMAGERESOURCE_INFO* reused = shared->AddPicture(again);
    ASSERT_NE(reused, nullptr);
    // A freed column is reused before the bitmap grows, so the width stays 48.
    EXPECT_EQ(reused->rect.left, 16) << "the released middle column";
    EXPECT_EQ(shared->AllocatedWidth(), 48);
    // The first column's pixels survived the growth.
    CSKIconPicture extracted;
    shared->ExtractPicture(slots[0], extracted);
    // Column 0 still reads 0xFF000040 in all 256 pixels after the bitmap grew twice.
    EXPECT_EQ(PremultipliedTopDown(extracted), std::vector<DWORD>(256, 0xFF000040u));

    shared->ReleaseSlot(slots[0]);
    shared->ReleaseSlot(slots[2]);
    EXPECT_NE(shared->ImageBitmap(), nullptr);
    shared->ReleaseSlot(reused);
    // Once every slot is free, the image and mask bitmaps go and the width drops to 0, so the next
    // picture starts again at column 0.
    EXPECT_EQ(shared->ImageBitmap(), nullptr) << "all free drops both bitmaps";
    EXPECT_EQ(shared->MaskBitmap(), nullptr);
    EXPECT_EQ(shared->AllocatedWidth(), 0);
    CSKIconPicture first(bitmaps[0]);
    SK_IMAGERESOURCE_INFO* restart = shared->AddPicture(first);
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->rect.left, 0);
    shared->ReleaseSlot(restart);

    CSKIconPicture small(bitmaps[0]);
    // A picture must match the shared bitmap's size; a 16 × 16 picture gets no slot in the 24 × 24
    // one.
    EXPECT_EQ(manager.GetSharedBitmap(24, 24)->AddPicture(small), nullptr) << "16 × 16 into the 24 × 24 bitmap";

    // An icon without alpha goes in the masked way and draws by its mask.
    HICON icon = ManagerTestIcon(
        16, [](int x, int) { return x < 4; }, RGB(255, 0, 0));
    CSKIconPicture masked(icon, TRUE);
    SK_IMAGERESOURCE_INFO* slot = shared->AddPicture(masked);
    ASSERT_NE(slot, nullptr);
    // A picture without alpha is stored with a mask, not as alpha pixels.
    EXPECT_FALSE(slot->bAlpha);
    Canvas canvas(16, 16, 0xFF0000FF);
    shared->DrawSlot(CDC::FromHandle(canvas.dc()), slot, 0, 0, 16, 16, FALSE);
    // Columns 0 to 3 are opaque red, and the rest shows the blue canvas, whether drawn plainly or
    // composited.
    EXPECT_EQ(canvas.at(1, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas.at(10, 5) & 0xFFFFFF, 0x0000FFu);
    canvas.Fill(0xFF0000FF);
    shared->DrawSlot(CDC::FromHandle(canvas.dc()), slot, 0, 0, 16, 16, TRUE);
    EXPECT_EQ(canvas.at(1, 5) & 0xFFFFFF, 0xFF0000u) << "composited";
    EXPECT_EQ(canvas.at(10, 5) & 0xFFFFFF, 0x0000FFu);
    AfxUnlockTempMaps();
    shared->ReleaseSlot(slot);
    DestroyIcon(icon);
    for (HBITMAP b : bitmaps)
        DeleteObject(b);
}

TEST_F(ImageManagerTest, LoadersFromListsStripsAndFiles)
{
    // Three images in a list; five identifiers with two separators.
    HBITMAP strip = ManagerTestSection(48, 16, [](int x, int) { return 0xFF000000u | DWORD(x / 16 + 1) * 0x50; });
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
    const UINT ids[] = {301, 0, 302, 0, 303};
    // Five ids for three images: the zeros are separators and are skipped, so 301, 302 and 303
    // take the images in order.
    ASSERT_TRUE(manager.PutImagesFromImageList(list, ids, 5, 0, 0, SKImageStateNormal));
    for (UINT id : {301u, 302u, 303u})
        EXPECT_TRUE(manager.HasImageAtWidth(id, 16)) << id;
    EXPECT_FALSE(manager.HasImage(0)) << "separators use no image";
    const UINT equal[] = {311, 0, 313};
    ASSERT_TRUE(manager.PutImagesFromImageList(list, equal, 3, 0, 0, SKImageStateNormal));
    // When there are as many ids as images, a zero is an ordinary id and takes its image.
    EXPECT_TRUE(manager.HasImage(0)) << "with equal counts a zero id takes its image";
    ImageList_Destroy(list);

    // The strip is cut only into whole images; 48 / 20 leaves a remainder.
    EXPECT_FALSE(manager.PutImagesFromBitmap(strip, nullptr, 0, 20, 16, SKImageStateNormal, TRUE))
        << "48 is no multiple of 20";
    const UINT alphaIds[] = {321, 322, 323};
    ASSERT_TRUE(manager.PutImagesFromBitmap(strip, alphaIds, 3, 16, 16, SKImageStateNormal, TRUE));
    // The final TRUE makes the strip's pictures alpha pictures.
    EXPECT_TRUE(manager.FindImage(323, 16)->HasAlphaImage());

    // An image list attached under a range answers ids by image.
    HIMAGELIST attached = ImageList_Create(16, 16, ILC_COLOR32, 3, 1);
    ImageList_Add(attached, strip, nullptr);
    // Ids from 500 up answer for the list's images, so 500 to 502 exist and 503 is past the end.
    ASSERT_TRUE(manager.AttachImageList(attached, 500, TRUE));
    EXPECT_TRUE(manager.HasImage(502));
    EXPECT_FALSE(manager.HasImage(503));
    EXPECT_TRUE(manager.HasImageAtWidth(501, 0));
    EXPECT_FALSE(manager.HasImageAtWidth(501, 24));
    CSKImageManagerIcon* listed = manager.FindImage(502, 16);
    ASSERT_NE(listed, nullptr);
    // The first lookup builds the icon, and later ones return the same object.
    EXPECT_EQ(manager.FindImage(502, 16), listed) << "made once";
    Canvas canvas(16, 16, 0xFFFFFFFF);
    listed->DrawNormal(CDC::FromHandle(canvas.dc()), CPoint(0, 0));
    // Id 502 is the third image, solid blue 0xF0, drawn over white.
    EXPECT_EQ(canvas.at(3, 3) & 0xFFFFFF, 0xF0u);
    AfxUnlockTempMaps();
    DeleteObject(strip);
}

TEST_F(ImageManagerTest, IconFilesWithShortPixelDataAreRefused)
{
    TempFolder folder;
    // One 2 × 2 32-bit entry: its header's height counts the mask too.
    auto write = [&](const wchar_t* name, DWORD pixelBytes, DWORD declared) {
        // An .ico head: reserved 0, type 1, one entry.
        std::vector<BYTE> file = {0, 0, 1, 0, 1, 0};
        const DWORD size = 40 + pixelBytes;
        // A 2 × 2, 32-bit entry at offset 22. Only the low 16 bits of the declared size are
        // written, enough for 5000.
        const BYTE entry[16] = {2, 2, 0, 0, 1, 0, 32, 0, BYTE(declared), BYTE(declared >> 8), 0, 0, 22, 0, 0, 0};
        file.insert(file.end(), entry, entry + 16);
        // The image header's height is 4: twice 2, for the colour rows and the mask rows.
        const BYTE header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
        file.insert(file.end(), header, header + 40);
        for (DWORD i = 0; i < size - 40; ++i)
            file.push_back(0xFF);
        const std::wstring path = folder.Path(name);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(h, file.data(), DWORD(file.size()), &done, nullptr);
        CloseHandle(h);
        return path;
    };
    // 16 pixel bytes are exactly 2 × 2 × 4, and the declared 56 = 40 + 16 matches, so the entry
    // loads as an alpha image.
    EXPECT_TRUE(manager.PutImagesFromIconFile(write(L"good.ico", 16, 56).c_str(), 401, {2, 2}, 0));
    EXPECT_TRUE(manager.FindImage(401, 2)->HasAlphaImage());
    // 8 bytes hold only two of the four pixels, so the entry is refused.
    EXPECT_FALSE(manager.PutImagesFromIconFile(write(L"short.ico", 8, 48).c_str(), 402, {0, 0}, 0))
        << "8 pixel bytes for 2 × 2";
    EXPECT_FALSE(manager.PutImagesFromIconFile(write(L"beyond.ico", 16, 5000).c_str(), 403, {0, 0}, 0))
        << "an entry longer than the file";
    EXPECT_FALSE(manager.HasImage(402));
    EXPECT_FALSE(manager.HasImage(403));
    // An icon resource's bytes as the loaders get them: 100 pixel bytes
    // after the header of a 16 × 16 image.
    std::vector<BYTE> resource = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
    resource.resize(40 + 100, 0x7F);
    CSKIconPicture picture;
    EXPECT_FALSE(picture.LoadFromIconImage(resource.data(), DWORD(resource.size()), 16, 16))
        << "a resource of 140 bytes for 16 × 16";
    EXPECT_TRUE(picture.IsEmpty());
}

// The program's group icon 700 holds a 16 and a 32 pixel image, its toolbar
// 710 three buttons and two separators over a 48 × 16 strip.
TEST_F(ImageManagerTest, LoadersFromTheProgramsResources)
{
    HMODULE module = AfxGetResourceHandle();
    // Size (0, 0) takes every image in the group into one set.
    ASSERT_TRUE(manager.PutImagesFromGroupIcon(module, MAKEINTRESOURCEW(700), 601, 0, 0, SKImageStateNormal));
    CSKImageManagerIconSet* both = manager.FindIconSet(601);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->Icons().size(), 2u) << "(0, 0) takes every entry into one set";
    for (int side : {16, 32}) {
        CSKImageManagerIcon* icon = both->IconForWidth(side, FALSE);
        ASSERT_NE(icon, nullptr) << side;
        EXPECT_EQ(icon->ImageSize(), CSize(side, side));
        EXPECT_TRUE(icon->HasAlphaImage()) << "32-bit images become alpha pictures";
    }
    // With a size given, only the 32 × 32 entry is taken.
    ASSERT_TRUE(manager.PutImageFromIconResource(700, 602, 32, 32, SKImageStateNormal));
    ASSERT_NE(manager.FindIconSet(602), nullptr);
    EXPECT_EQ(manager.FindIconSet(602)->Icons().size(), 1u) << "only the entry of that size";
    EXPECT_TRUE(manager.HasImageAtWidth(602, 32));
    EXPECT_FALSE(manager.HasImageAtWidth(602, 16));

    // By group: the entry of exactly that size, or nothing.
    struct Case {
        int side;
        BOOL found;
    } cases[] = {{16, TRUE}, {32, TRUE}, {24, FALSE}};
    for (const Case& c : cases) {
        CSKIconPicture picture;
        // With TRUE the name is read as an icon group, and only an entry of exactly the asked size
        // loads. Otherwise the load fails and the picture stays 0 × 0.
        EXPECT_EQ(picture.LoadFromIconResource(module, MAKEINTRESOURCEW(700), c.side, c.side, TRUE), c.found) << c.side;
        EXPECT_EQ(picture.Size(), c.found ? CSize(c.side, c.side) : CSize(0, 0)) << c.side;
    }
    CSKIconPicture byId;
    ASSERT_TRUE(byId.LoadFromIconResource(700, 16, 16));
    // The blue square's middle, its white bar and a transparent corner.
    const std::vector<DWORD> pixels = PremultipliedTopDown(byId);
    ASSERT_EQ(pixels.size(), 256u);
    // The top-left corner is fully transparent.
    EXPECT_EQ(pixels[0] >> 24, 0u);
    EXPECT_EQ(pixels[8 * 16 + 8], 0xFFFFFFFFu);
    // Pixel (8, 5) is the opaque blue RGB(40, 100, 180).
    EXPECT_EQ(pixels[5 * 16 + 8], 0xFF000000u | 40u << 16 | 100u << 8 | 180u);
    CSKIconPicture notAGroup;
    // With FALSE the name is looked up as a single image, which 700 is not.
    EXPECT_FALSE(notAGroup.LoadFromIconResource(module, MAKEINTRESOURCEW(700), 16, 16, FALSE))
        << "700 names a group, not an image";

    // The toolbar's ids without its separators cut the strip into three.
    ASSERT_TRUE(manager.PutImagesFromToolbarResource(710));
    for (UINT id : {801u, 802u, 803u})
        EXPECT_TRUE(manager.HasImageAtWidth(id, 16)) << id;
    EXPECT_FALSE(manager.HasImage(0)) << "separators take no image";
    EXPECT_FALSE(manager.HasImageAtWidth(801, 48));
    // Masked by the corner's grey: the orange circle of the second button
    // over a white background.
    Canvas canvas(16, 16, 0xFFFFFFFF);
    manager.FindImage(802, 16)->DrawNormal(CDC::FromHandle(canvas.dc()), CPoint(0, 0));
    // 0xEB821E is RGB(235, 130, 30), the orange of the second button.
    EXPECT_EQ(canvas.at(8, 8) & 0xFFFFFF, 0xEB821Eu);
    EXPECT_EQ(canvas.at(1, 1) & 0xFFFFFF, 0xFFFFFFu) << "the strip's grey is transparent";
    AfxUnlockTempMaps();
    EXPECT_FALSE(manager.PutImagesFromToolbarResource(711)) << "no such toolbar";
}

// All sets through the property exchange, the archive and a copy into a
// second manager come back with their widths and pixels.
TEST_F(ImageManagerTest, AllSetsRoundTrip)
{
    HBITMAP small = ManagerTestSection(16, 16, [](int x, int y) { return DWORD(0xFF000000u | x << 16 | y << 8); });
    HBITMAP hot = ManagerTestSection(16, 16, [](int x, int) { return x < 8 ? 0x80FF0000u : 0u; });
    HBITMAP large = ManagerTestSection(32, 32, [](int x, int y) { return DWORD(0xFF000000u | (x + y)); });
    CSKIconPicture smallPicture(small), hotPicture(hot), largePicture(large);
    ASSERT_TRUE(manager.PutImage(smallPicture, 31, 16, 16, SKImageStateNormal));
    ASSERT_TRUE(manager.PutImage(hotPicture, 31, 16, 16, SKImageStateHot));
    ASSERT_TRUE(manager.PutImage(largePicture, 31, 32, 32, SKImageStateNormal));
    // A second set under an id above the counter's start, which the property exchange must lift
    // the counter past.
    ASSERT_TRUE(manager.PutImage(largePicture, 0x10AB0, 32, 32, SKImageStateNormal));
    const auto contents = ManagerTestContents(manager);
    ASSERT_EQ(contents.size(), 2u);
    ASSERT_EQ(contents.at(31).size(), 2u);
    ASSERT_EQ(contents.at(31).at(16)[0].size(), 256u);
    // The hot picture of set 31 comes back with the pixels it was given.
    EXPECT_EQ(contents.at(31).at(16)[1], ManagerTestPixels(hotPicture));

    // Each loading manager holds a set the stored ones lack: loading drops it.
    auto fresh = [] {
        // Each loading manager starts with set 77, which is absent from the stored sets. Equality
        // with contents shows that loading dropped it.
        auto made = std::make_unique<CSKImageManager>();
        HBITMAP other = ManagerTestSection(8, 8, [](int, int) { return 0xFF0000FFu; });
        CSKIconPicture picture(other);
        made->PutImage(picture, 77, 8, 8, SKImageStateNormal);
        DeleteObject(other);
        return made;
    };

    {
        SCOPED_TRACE("the property exchange");
        struct ManagerTestCom {
            ManagerTestCom() { EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
            ~ManagerTestCom() { CoUninitialize(); }
        } com;
        CSKPropExchangeXMLNode out(FALSE, nullptr, L"Images");
        manager.ExchangeAllIconSets(&out);
        const CString xml = out.GetXML();
        auto loaded = fresh();
        CSKPropExchangeXMLNode in(TRUE, nullptr, L"Images");
        ASSERT_TRUE(in.LoadXML(xml));
        // Switches the node to reading, so ExchangeAllIconSets fills the manager instead of
        // writing it out.
        in.SetLoading(TRUE);
        loaded->ExchangeAllIconSets(&in);
        EXPECT_EQ(ManagerTestContents(*loaded), contents);
        // The highest id loaded is 0x10AB0, so the next new id is 0x10AB1.
        EXPECT_EQ(loaded->AddImageWithNewId(smallPicture), 0x10AB1u) << "after the highest id loaded";
    }
    std::vector<BYTE> archived;
    {
        SCOPED_TRACE("the archive");
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            manager.Serialize(ar);
            // Flushes the archive so the file length includes everything written.
            ar.Close();
        }
        archived.resize(size_t(file.GetLength()));
        file.SeekToBegin();
        file.Read(archived.data(), UINT(archived.size()));
        auto loaded = fresh();
        CMemFile in(archived.data(), UINT(archived.size()));
        CArchive ar(&in, CArchive::load);
        loaded->Serialize(ar);
        EXPECT_EQ(ManagerTestContents(*loaded), contents);
    }
    {
        SCOPED_TRACE("a cut archive");
        // Half the archive. Serialize must handle the end-of-data error itself rather than throw
        // it.
        std::vector<BYTE> cut(archived.begin(), archived.begin() + archived.size() / 2);
        auto loaded = fresh();
        CMemFile in(cut.data(), UINT(cut.size()));
        CArchive ar(&in, CArchive::load);
        EXPECT_NO_THROW(loaded->Serialize(ar)) << "the archive's exception stays inside";
    }
    {
        SCOPED_TRACE("a copy");
        auto copy = fresh();
        copy->CopyAllIconSets(&manager);
        auto expected = contents;
        // Copying adds the source's sets to set 77 instead of replacing it.
        expected[77] = ManagerTestContents(*fresh())[77];
        EXPECT_EQ(ManagerTestContents(*copy), expected) << "copied sets join the ones there";
        // Copying a manager into itself leaves its contents as they were.
        copy->CopyAllIconSets(copy.get());
        EXPECT_EQ(ManagerTestContents(*copy), expected) << "itself: nothing changes";
        // The copy keeps its pictures when the source lets its own go.
        manager.RemoveEverything();
        EXPECT_EQ(ManagerTestContents(*copy), expected);
        EXPECT_NE(copy->GetSharedBitmap(16, 16), manager.GetSharedBitmap(16, 16));
    }
    for (HBITMAP each : {small, hot, large})
        DeleteObject(each);
}
