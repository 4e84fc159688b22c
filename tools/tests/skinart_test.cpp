// tools/skinart, the art generator: the same table draws the same bytes in
// every run, and the pictures are what their modules' resources expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/png.h"
#include "testing/temp_folder.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

const std::string kSkinart = TESSEL_SKINART;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Two runs into two folders write the same files byte for byte; a run into a
// folder that holds them already leaves them as they are (their time too),
// so that nothing compiled from them is made again.
TEST(Skinart, TheSameTableDrawsTheSameBytes)
{
    TempFolder temp;
    const std::string first = temp.Native() + "/first";
    const std::string second = temp.Native() + "/second/htmlview";
    ASSERT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "htmlview", "--out", first}), 0);
    ASSERT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "htmlview", "--out", second}), 0);
    const std::vector<std::string> names = Names(first);
    for (const char* name : {"effects_alpha.png", "effects_icon.png", "effects_masked.png", "effects_strip.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    ASSERT_EQ(Names(second), names);
    for (const std::string& name : names) {
        EXPECT_FALSE(Bytes(first + "/" + name).empty()) << name;
        EXPECT_TRUE(Bytes(first + "/" + name) == Bytes(second + "/" + name)) << name << " differs between two runs";
    }

    const std::filesystem::path kept = first + "/effects_strip.png";
    const auto old = std::filesystem::last_write_time(kept) - std::chrono::hours(24);
    std::filesystem::last_write_time(kept, old);
    std::ofstream(first + "/effects_icon.png", std::ios::trunc) << "damaged";
    const std::string stamp = temp.Native() + "/first.stamp";
    ASSERT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "htmlview", "--out", first, "--stamp", stamp}), 0);
    EXPECT_EQ(std::filesystem::last_write_time(kept), old) << "an unchanged picture is not written again";
    EXPECT_TRUE(Bytes(first + "/effects_icon.png") == Bytes(second + "/effects_icon.png")) << "a damaged one is";
    EXPECT_TRUE(std::filesystem::exists(stamp));
    EXPECT_EQ(Names(first), names) << "no file is left over";
}

// The effects page's pictures (app/htmlview/gallery): their sizes, and the
// alpha that decides how rescomp stores them (opaque: a 24-bit bitmap).
TEST(Skinart, TheEffectsPagesPictures)
{
    TempFolder temp;
    ASSERT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "htmlview", "--out", temp.Native()}), 0);
    struct Point {
        int x, y;
        uint32_t pixel;  // 0xAARRGGBB, straight alpha
    };
    struct Case {
        const char* name;
        int width, height;
        bool opaque;  // every pixel's alpha 255
        std::vector<Point> points;
    } cases[] = {
        {"effects_strip.png",
         64,
         16,
         true,
         {{1, 1, 0xFFFF00FF},
          {0, 0, 0xFF303030},
          {8, 3, 0xFFC82828},
          {24, 3, 0xFF28A03C},
          {40, 3, 0xFF2850C8},
          {56, 3, 0xFFE69614},
          {7, 7, 0xFFFFFFFF},
          {56, 8, 0xFFFFFFFF},
          {63, 15, 0xFF303030}}},
        {"effects_masked.png",
         48,
         48,
         true,
         {{0, 0, 0xFFFF00FF}, {47, 47, 0xFFFF00FF}, {10, 10, 0xFF5A96E6}, {31, 13, 0xFFFADC28}, {24, 42, 0xFF328C3C}}},
        {"effects_alpha.png", 48, 48, false, {{0, 0, 0x00FF6000}, {47, 47, 0xFF0060FF}, {24, 24, 0x82FFFFFF}}},
        {"effects_icon.png", 32, 32, false, {{0, 0, 0x00000000}, {16, 16, 0xFFFFFFFF}, {16, 5, 0xFFDC2828}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = ReadPngFile(Utf8ToWide(temp.Native() + "/" + c.name));
        ASSERT_NE(bitmap, nullptr);
        DIBSECTION section{};
        GetObjectW(bitmap, sizeof(section), &section);
        EXPECT_EQ(section.dsBm.bmWidth, c.width);
        EXPECT_EQ(section.dsBm.bmHeight, c.height);
        const auto* pixels = static_cast<const uint32_t*>(section.dsBm.bmBits);
        EXPECT_EQ(std::all_of(pixels, pixels + c.width * c.height, [](uint32_t p) { return p >> 24 == 0xFF; }),
                  c.opaque);
        for (const Point& p : c.points)
            EXPECT_EQ(pixels[p.y * c.width + p.x], p.pixel) << std::hex << "at " << std::dec << p.x << ", " << p.y;
        if (std::string(c.name) == "effects_alpha.png") {
            for (int x = 1; x < c.width; ++x)
                EXPECT_GT(pixels[x] >> 24, pixels[x - 1] >> 24) << "the alpha ramp grows to the right at " << x;
        }
        DeleteObject(bitmap);
    }
}

// Usage, an unknown set and the list.
TEST(Skinart, ListsItsPicturesAndRefusesUnknownSets)
{
    TempFolder temp;
    std::string output;
    ASSERT_EQ(tessel::harness::RunToEnd({kSkinart, "--list"}, -1, tessel::harness::kChildWaitMs, &output), 0);
    EXPECT_NE(output.find("htmlview     effects_strip.png          64x16   opaque"), std::string::npos) << output;
    EXPECT_NE(output.find("htmlview     effects_alpha.png          48x48   alpha"), std::string::npos) << output;
    EXPECT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "nosuch", "--out", temp.Native() + "/x"}), 1);
    EXPECT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "htmlview"}), 2);
    EXPECT_EQ(tessel::harness::RunToEnd({kSkinart, "--list", "--set", "htmlview"}), 2);
}

// The default skin's scroll-bar thumb: the skin stretches each 17 x 17 frame
// with margins of 3, so the rounded box must stand two pixels in from every
// edge; a box one pixel off puts its right column and bottom row into the
// stretched centre, and the thumb's ends come out ragged.
TEST(Skinart, TheDefaultThumbStandsInTheMiddleOfItsFrames)
{
    TempFolder temp;
    ASSERT_EQ(tessel::harness::RunToEnd({kSkinart, "--set", "skin_default", "--out", temp.Native()}), 0);
    HBITMAP bitmap = ReadPngFile(Utf8ToWide(temp.Native() + "/scrollthumb.png"));
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof(section), &section);
    constexpr int kSide = 17;
    ASSERT_EQ(section.dsBm.bmWidth, kSide);
    ASSERT_EQ(section.dsBm.bmHeight, 4 * kSide);
    const auto* pixels = static_cast<const uint32_t*>(section.dsBm.bmBits);
    auto at = [&](int x, int y) { return pixels[y * kSide + x]; };
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const int top = frame * kSide;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                EXPECT_EQ(at(x, top + y), at(kSide - 1 - x, top + y)) << "left and right at " << x << ", " << y;
                EXPECT_EQ(at(x, top + y), at(x, top + kSide - 1 - y)) << "top and bottom at " << x << ", " << y;
            }
        // The box's edges lie in the margins, two pixels in: the middle row
        // is the track up to column 2, the box from 2 to 14.
        const uint32_t track = at(0, top + kSide / 2);
        EXPECT_EQ(at(1, top + kSide / 2), track);
        EXPECT_NE(at(2, top + kSide / 2), track);
        EXPECT_NE(at(kSide / 2, top + 2), track);
        EXPECT_EQ(at(kSide / 2, top + 1), track);
    }
    DeleteObject(bitmap);
}
