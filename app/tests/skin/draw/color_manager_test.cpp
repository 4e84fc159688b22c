// The colour manager: its arithmetic, the derived colours (high contrast,
// a low-colour screen), theme detection, the themes' gradients and the
// paint colours' archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKWinThemeWrapper.h"
#include "tessel/gdi.h"
#include "win/sysmetrics.h"

namespace {

int Channel(COLORREF color, int shift)
{
    return int((color >> shift) & 0xFF);
}

TEST(SkinColorManager, BlendWeights)
{
    EXPECT_EQ(CSKColorManager::Blend(0xFFFFFF, 0, 50), 0x808080u) << "(255 * 50 + 50) / 100";
    // 165 is per mille: 16.5 % of the first colour.
    EXPECT_EQ(CSKColorManager::Blend(0x0000C8, 0, 165), 0x000021u) << "(200 * 165 + 500) / 1000 = 33";
    EXPECT_EQ(CSKColorManager::Blend(0, 0xFFFFFF, 165), 0xD5D5D5u) << "(255 * 835 + 500) / 1000 = 213";
    EXPECT_EQ(CSKColorManager::Blend(0x102030, 0x405060, 0), 0x405060u);
    EXPECT_EQ(CSKColorManager::Blend(0x102030, 0x405060, 1000), 0x102030u);
}

// Pull and Push on pairs whose results follow from the definitions by hand:
// white's length in the contrast space is √(195² + 390² + 65²) = √194350
// (440 as an integer, so the wanted distance is the threshold itself);
// black's is 0 (twice the threshold).
TEST(SkinColorManager, PullAndPushOnFixedPairs)
{
    const double white = std::sqrt(194350.0);
    auto grey = [](double fraction) {
        const int c = int(255 * fraction + 0.5);
        return COLORREF(c | c << 8 | c << 16);
    };
    // Black pulled towards white until it is 35 away: along the grey axis.
    EXPECT_EQ(CSKColorManager::Pull(0xFFFFFF, 0x000000, 35), grey((white - 35) / white));
    // White pushed from white, with room below: 50 towards black.
    EXPECT_EQ(CSKColorManager::Push(0xFFFFFF, 0xFFFFFF, 50), grey((white - 50) / white));
    // Black pushed from black, with no room below: mirrored, 100 towards white.
    EXPECT_EQ(CSKColorManager::Push(0x000000, 0x000000, 50), grey(100 / white));
    EXPECT_TRUE(CSKColorManager::Enough(0xFFFFFF, 0x000000, 35));
    EXPECT_FALSE(CSKColorManager::Enough(0xFFFFFF, 0xFFFFFF, 35));
    EXPECT_FALSE(CSKColorManager::Enough(0x000000, 0x0A0A0A, 35)) << "black wants twice the threshold";

    // A push off the grey axis: the result lies W away from a, all channels in range.
    const COLORREF pushed = CSKColorManager::Push(0xF0F0F0, 0xD4D0C8, 85);
    EXPECT_TRUE(CSKColorManager::Enough(0xF0F0F0, pushed, 84));
    EXPECT_FALSE(CSKColorManager::Enough(0xF0F0F0, pushed, 86));
}

COLORREF HighContrastBlack(int index)
{
    switch (index) {
    case COLOR_BTNFACE:
        return 0x000000;
    case COLOR_BTNTEXT:
        return 0xFFFFFF;
    default:
        return GetSysColor(index);
    }
}

// The derived colours: blends and contrast on a full-colour screen; the
// system's highlight with a high-contrast pair; steps 2 to 4 only on a
// low-colour screen.
TEST(SkinColorManager, DerivedColoursByDisplay)
{
    CSKColorManager normal;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(normal.GetColor(COLOR_BTNFACE), face);
    EXPECT_EQ(normal.GetColor(0), 0u);
    EXPECT_NE(normal.GetColor(30), face) << "blended";
    EXPECT_EQ(normal.GetColor(22),
              COLORREF(std::min(Channel(face, 0) + 15, 255) | std::min(Channel(face, 8) + 15, 255) << 8 |
                       std::min(Channel(face, 16) + 15, 255) << 16));
    EXPECT_EQ(normal.GetColor(53), normal.GetColor(30));
    EXPECT_EQ(normal.GetColor(60), normal.GetColor(40));
    EXPECT_EQ(normal.GetColor(59), 0u);
    EXPECT_EQ(normal.GetColor(0xFFFFFF), 0xFFFFFFu) << "a colour passed as index comes back";
    EXPECT_EQ(normal.GetColor(63), 63u);

    CSKColorManager contrast;
    contrast.SetSysColorSource(&HighContrastBlack);
    EXPECT_EQ(contrast.GetColor(31), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(contrast.GetColor(50), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(contrast.GetColor(49), 0x7F7F7Fu) << "a black face";
    EXPECT_EQ(contrast.GetColor(48), 0x232323u);

    tessel::platform::SetScreenBitsPerPixel(8);
    EXPECT_TRUE(SKIsLowColorDisplay());
    CSKColorManager low;
    tessel::platform::SetScreenBitsPerPixel(32);
    EXPECT_FALSE(SKIsLowColorDisplay());
    for (int index : {30, 51, 53, 55, 56})
        EXPECT_EQ(low.GetColor(index), face) << index;
    EXPECT_EQ(low.GetColor(48), GetSysColor(COLOR_BTNSHADOW)) << "the default, not the lighter face";
    EXPECT_EQ(low.GetColor(22), GetSysColor(22)) << "the system's";
    EXPECT_EQ(low.GetGradient(1).clrLight.GetColor(), face);
    EXPECT_EQ(low.GetGradient(1).clrDark.GetColor(), face);
    EXPECT_EQ(low.GetGradient(3).clrDark.GetColor(), face);

    // Custom colours override until cleared, without a refresh.
    const int indices[] = {5, 40};
    const COLORREF colors[] = {0x123456, 0x654321};
    normal.SetColors(2, indices, colors);
    EXPECT_EQ(normal.GetColor(5), 0x123456u);
    EXPECT_EQ(normal.GetColor(40), 0x654321u);
    EXPECT_EQ(normal.GetStandardColor(40), normal.GetColor(60));
    normal.SetColor(5, kSKNoColor);
    EXPECT_EQ(normal.GetColor(5), GetSysColor(5));
}

const wchar_t* g_themeFile = L"";
const wchar_t* g_themeColor = L"";

BOOL WINAPI ThemeActive()
{
    return TRUE;
}

HRESULT WINAPI ThemeName(LPWSTR file, int fileSize, LPWSTR color, int colorSize, LPWSTR size, int sizeSize)
{
    wcsncpy(file, g_themeFile, fileSize);
    wcsncpy(color, g_themeColor, colorSize);
    wcsncpy(size, L"NormalSize", sizeSize);
    return S_OK;
}

// The theme from the running theme's file and colour names, through a
// wrapper whose private table answers them.
TEST(SkinColorManager, DetectsTheThemeByItsNames)
{
    CSKWinThemeWrapper wrapper;
    wrapper.CreatePrivateTable();
    wrapper.SetFunction(kSKIsThemeActive, reinterpret_cast<void*>(&ThemeActive));
    wrapper.SetFunction(kSKGetCurrentThemeName, reinterpret_cast<void*>(&ThemeName));
    CSKColorManager manager;
    EXPECT_EQ(manager.DetectSystemTheme(), 0) << "no theme library";
    struct Case {
        const wchar_t* file;
        const wchar_t* color;
        int theme;
    } cases[] = {
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"HomeStead", 2},
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\LUNA.MSSTYLES", L"NormalColor", 1},
        {L"C:\\Skins\\WinXP.Luna.hskin", L"Metallic", 3},
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Other", 0},
        {L"C:\\WINDOWS\\Resources\\Themes\\Royale\\Royale.msstyles", L"NormalColor", 4},
        {L"C:\\WINDOWS\\Resources\\Themes\\Aero\\Aero.msstyles", L"NormalColor", 5},
        {L"C:\\WINDOWS\\Resources\\Themes\\Classic.msstyles", L"NormalColor", 0},
    };
    for (const Case& c : cases) {
        g_themeFile = c.file;
        g_themeColor = c.color;
        EXPECT_EQ(manager.DetectSystemTheme(&wrapper), c.theme) << c.color;
    }
    g_themeFile = L"C:\\WINDOWS\\Resources\\Themes\\Royale\\Royale.msstyles";
    manager.SetAllowedThemes(FALSE, TRUE);
    EXPECT_EQ(manager.DetectSystemTheme(&wrapper), 0) << "Royale not allowed";
    tessel::platform::SetScreenBitsPerPixel(8);
    g_themeFile = L"C:\\WINDOWS\\Resources\\Themes\\Aero\\Aero.msstyles";
    EXPECT_EQ(manager.DetectSystemTheme(&wrapper), 0) << "a low-colour screen";
    tessel::platform::SetScreenBitsPerPixel(32);
}

// Each theme's gradients and Luna colours, forced; none without a theme or
// with Luna off; G7 to G9 fixed.
TEST(SkinColorManager, GradientsOfEachTheme)
{
    struct Expected {
        int theme;
        COLORREF g0Light, g0Dark, g3Light, g3Dark;
        float g3Factor;
        COLORREF color54, luna38, luna30;
    } cases[] = {
        {1, 0xD68759, 0x962D00, 0xFEECDD, 0xE2A981, 0.75f, 0x962D00, 0x764127, 0xF5BE9E},
        {2, 0x82C0AF, 0x447A63, 0xDEF7F4, 0x91C6B7, 0.3f, 0x588060, 0x335E51, 0xA7D9D9},
        {3, 0xBFA7A8, 0x916F70, 0xFFF9F9, 0xB79B9C, 0.75f, 0x947C7C, 0x755454, 0xE5D7D7},
        {4, 0xD68759, 0x962D00, 0xFEECDD, 0xE2A981, 0.75f, 0x962D00, 0x764127, 0xF5BE9E},
        {5, 0xD68759, 0x962D00, 0xFEECDD, 0xE2A981, 0.75f, 0x962D00, 0x764127, 0xF5BE9E},
    };
    CSKColorManager manager;
    EXPECT_EQ(manager.GetCurrentSystemTheme(), 0);
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.theme);
        manager.SetForcedTheme(e.theme);
        EXPECT_EQ(manager.GetCurrentSystemTheme(), e.theme);
        EXPECT_EQ(manager.GetGradient(0).clrLight.GetColor(), e.g0Light);
        EXPECT_EQ(manager.GetGradient(0).clrDark.GetColor(), e.g0Dark);
        EXPECT_EQ(manager.GetGradient(3).clrLight.GetColor(), e.g3Light);
        EXPECT_EQ(manager.GetGradient(3).clrDark.GetColor(), e.g3Dark);
        EXPECT_FLOAT_EQ(manager.GetGradient(3).fGradientFactor, e.g3Factor);
        EXPECT_EQ(manager.GetColor(54), e.color54);
        EXPECT_EQ(manager.GetLunaColor(38), e.luna38);
        EXPECT_EQ(manager.GetLunaColor(30), e.luna30);
        EXPECT_EQ(manager.GetLunaColor(29), manager.GetColor(29)) << "below 30: no Luna colour";
    }
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    manager.SetLunaOff(TRUE);
    manager.RefreshColors();
    EXPECT_EQ(manager.GetGradient(0).clrLight.GetColor(), shadow);
    EXPECT_EQ(manager.GetLunaColor(38), manager.GetColor(38));
    manager.SetLunaOff(FALSE);
    manager.SetForcedTheme(CSKColorManager::kNoTheme);
    EXPECT_EQ(manager.GetGradient(0).clrDark.GetColor(), shadow);
    EXPECT_EQ(manager.GetGradient(2).clrLight.GetColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(manager.GetGradient(7).clrLight.GetColor(), 0x8CD5FFu);
    EXPECT_EQ(manager.GetGradient(8).clrDark.GetColor(), 0x8BCFFFu);
    EXPECT_EQ(manager.GetGradient(9).clrLight.GetColor(), 0xC8F2FFu);

    EXPECT_EQ(SKGetColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(SKGetColor(0x00ABCDEF), 0x00ABCDEFu);
}

// The paint colours through the class library's archive, and back.
TEST(SkinColorManager, PaintColoursSerializeRoundTrips)
{
    CSKPaintManagerColor color(0x112233);
    color.SetCustomValue(0x445566);
    CSKPaintManagerColorGradient gradient(0x010203, 0x040506);
    gradient.SetCustomValue(0x0A0B0C, kSKNoColor);
    gradient.fGradientFactor = 0.3f;

    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        color.Serialize(store);
        gradient.Serialize(store);
    }
    EXPECT_EQ(file.GetLength(), 8u + 20u);
    file.SeekToBegin();
    CSKPaintManagerColor colorBack;
    CSKPaintManagerColorGradient gradientBack;
    {
        CArchive load(&file, CArchive::load);
        colorBack.Serialize(load);
        gradientBack.Serialize(load);
    }
    EXPECT_EQ(colorBack.GetStandardValue(), 0x112233u);
    EXPECT_EQ(colorBack.GetColor(), 0x445566u);
    EXPECT_EQ(gradientBack.clrLight.GetColor(), 0x0A0B0Cu);
    EXPECT_EQ(gradientBack.clrDark.GetColor(), 0x040506u);
    EXPECT_FLOAT_EQ(gradientBack.fGradientFactor, 0.3f);

    CSKPaintManagerColorGradient copy;
    copy.SetStandardValue(gradientBack);
    EXPECT_EQ(copy.clrLight.GetStandardValue(), 0x0A0B0Cu);
    EXPECT_FLOAT_EQ(copy.fGradientFactor, 0.3f);
}

}  // namespace
