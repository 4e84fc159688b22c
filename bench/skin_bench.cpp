// The skin images' solid-area fast path and the skin classes' property
// cache, timed: a three-state button-like image with solid edges and centre
// (a synthetic skin) drawn at 80 x 24 ten thousand times with the fast path
// on and off, and property reads through a skin class against uncached
// schema lookups. Prints both figures and their ratios.
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"

namespace {

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double TimeDraws(CSKSkinManagerClass* button, HDC dc, int count)
{
    const RECT rect{2, 2, 82, 26};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        button->DrawThemeBackground(dc, 1, 1 + i % 3, &rect);
    return Seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main()
{
    TempFolder folder;
    skintest::SyntheticSkin skin;
    const std::array<uint32_t, 9> normal = {0x808080, 0x909090, 0x808080, 0x909090, 0xF0F0F0,
                                            0x909090, 0x808080, 0x909090, 0x808080};
    std::array<uint32_t, 9> hot = normal;
    hot[4] = 0xE5EFFA;
    std::array<uint32_t, 9> pressed = normal;
    pressed[4] = 0xC0D8F0;
    skin.images.push_back(skintest::NineGridFrames("BUTTON.PNG", 12, 12, RECT{3, 3, 3, 3}, {normal, hot, pressed}));
    skin.ini = "[Globals]\nTextColor = 1 2 3\n[Button.Pushbutton]\nImageFile = BUTTON.PNG\nImageCount = 3\n"
               "ImageLayout = Vertical\nSizingMargins = 3, 3, 3, 3\nBorderColor = 4 5 6\n"
               "[Button.Pushbutton(Hot)]\nFillColor = 7 8 9\n";
    const std::wstring path = skin.WriteFolder(folder);
    CSKSkinManagerSchema* schema = SKGetSkinManager()->OpenSchema(path.c_str(), L"SYNTH.INI");
    if (!schema) {
        std::fprintf(stderr, "the synthetic skin could not be read\n");
        return 1;
    }
    CSKSkinManagerClass* button = SKGetSkinManager()->LookupSkinClassIn(schema, L"BUTTON");
    Canvas canvas(84, 28);
    constexpr int kDraws = 10000;
    TimeDraws(button, canvas.dc(), 30);  // loads the image, finds its solid areas
    const double fast = TimeDraws(button, canvas.dc(), kDraws);
    CSKSkinImage::SetSolidFillForTest(FALSE);
    const double slow = TimeDraws(button, canvas.dc(), kDraws);
    CSKSkinImage::SetSolidFillForTest(TRUE);
    std::printf("%d draws at 80 x 24: solid fills %.1f ms, blits %.1f ms, ratio %.2f\n", kDraws, fast * 1000,
                slow * 1000, slow / fast);

    // Found, state fallback, Globals fallback and a miss, in turn.
    const int properties[4][2] = {
        {1, kSKPropSizingMargins}, {2, kSKPropBorderColor}, {1, kSKPropTextColor}, {3, kSKPropGlyphImageFile}};
    constexpr int kReads = 2000000;
    long sink = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) {
        const int* p = properties[i % 4];
        sink += button->FindProperty(p[1] == kSKPropSizingMargins    ? kSKTypeRect
                                     : p[1] == kSKPropGlyphImageFile ? kSKTypeString
                                                                     : kSKTypeColor,
                                     1, p[0], p[1]) != nullptr;
    }
    const double cached = Seconds(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) {
        const int* p = properties[i % 4];
        sink += schema->FindProperty(7, 1, p[0], p[1]) != nullptr;
    }
    const double uncached = Seconds(std::chrono::steady_clock::now() - start);
    std::printf("property reads: skin class cache %.1f M/s, schema lookups %.1f M/s, ratio %.2f (%ld found)\n",
                kReads / cached / 1e6, kReads / uncached / 1e6, uncached / cached, sink);
    schema->InternalRelease();
    return 0;
}
