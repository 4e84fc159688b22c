/*
 * Computes the toolkit's indexed colours and gradients. Entries 1 to 29 come from the system, and
 * the rest are derived from them by blending and by contrast checks in a weighted colour space,
 * with fixed tables for the Luna-range themes. Each index has a standard value, recomputed by
 * RefreshColors, and an optional custom value set by SetColor, which GetColor prefers; Luna values
 * sit in a third array read only by GetLunaColor. RefreshColors writes standard values but reads
 * back through GetColor, so its steps depend on their order and on custom values already set. One
 * manager serves the process through SKColorManager.
 */
#include "app/skin/draw/SKColorManager.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

#include "app/skin/draw/SKWinThemeWrapper.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/sysmetrics.h"

namespace {

// COLORREF keeps red in the low byte and blue in the third; ColorOf masks each channel to a byte,
// so out-of-range ints wrap rather than clamp.
int ColorRed(COLORREF c)
{
    return int(c & 0xFF);
}

int ColorGreen(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}

int ColorBlue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

COLORREF ColorOf(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | COLORREF(green & 0xFF) << 8 | COLORREF(blue & 0xFF) << 16;
}

// A colour in the contrast space, where green weighs most and blue least.
struct ScaledColor {
    double r, g, b;
};

// White's length in this space is the square root of 195² + 390² + 65², about 440.9, which is the
// figure Push compares against as 442.
constexpr double kScaleRed = 195.0;
constexpr double kScaleGreen = 390.0;
constexpr double kScaleBlue = 65.0;

ScaledColor Scaled(COLORREF c)
{
    return {ColorRed(c) * kScaleRed / 255.0, ColorGreen(c) * kScaleGreen / 255.0, ColorBlue(c) * kScaleBlue / 255.0};
}

ScaledColor Mirrored(const ScaledColor& c)
{
    return {kScaleRed - c.r, kScaleGreen - c.g, kScaleBlue - c.b};
}

// Clamps to the channel's scale, then rounds: green 195 gives 195 × 255 / 390 + 0.5 = 128.
int ChannelFromScaled(double value, double scale)
{
    value = std::clamp(value, 0.0, scale);
    return std::clamp(int(value * 255.0 / scale + 0.5), 0, 255);
}

COLORREF Unscaled(const ScaledColor& c)
{
    return ColorOf(ChannelFromScaled(c.r, kScaleRed), ChannelFromScaled(c.g, kScaleGreen),
                   ChannelFromScaled(c.b, kScaleBlue));
}

double ScaledDistance2(const ScaledColor& a, const ScaledColor& b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

double ScaledLength(COLORREF c)
{
    return std::sqrt(ScaledDistance2(Scaled(c), ScaledColor{0, 0, 0}));
}

// How far from a a colour must lie: twice the threshold for black, once it
// for light colours.
double WantedDistance(COLORREF a, int threshold)
{
    // The length is truncated and capped at 220: with threshold 50, black gives 2 × 50 = 100 and
    // mid grey 0x808080 (length about 221) gives 50.
    const int length = int(ScaledLength(a));
    return (2.0 - std::min(length, 220) / 220.0) * threshold;
}

// The three Luna variants' values by theme: themes 1, 4 and 5 share the
// first column.
struct LunaValue {
    int index;
    COLORREF blue, olive, silver;
};

// Each row is written into m_luna at its index, so every index here has to lie inside that array.
constexpr LunaValue kSKLunaColors[] = {
    {38, 0x764127, 0x335E51, 0x755454}, {39, 0xCB8C6A, 0x588060, 0x8F6D6E}, {40, 0xD0966D, 0x7AAE9F, 0xBEA7A8},
    {41, 0xF6F6F6, 0xEEF4F4, 0xFFFAFD}, {43, 0x962D00, 0x5E8D75, 0x947C7C}, {31, 0xC2EEFF, 0xC2EEFF, 0xC2EEFF},
    {32, 0x800000, 0x385D3F, 0x6F4B4B}, {50, 0x800000, 0x385D3F, 0x6F4B4B}, {37, 0x800000, 0x385D3F, 0x6F4B4B},
    {33, 0x3E80FE, 0x3E80FE, 0x3E80FE}, {36, 0x6FC0FF, 0x6FC0FF, 0x6FC0FF}, {30, 0xF5BE9E, 0xA7D9D9, 0xE5D7D7},
    {47, 0x000000, 0x000000, 0x000000}, {59, 0x361E16, 0x19221F, 0x292024},
};

COLORREF LunaColumn(const LunaValue& value, int theme)
{
    return theme == 2 ? value.olive : theme == 3 ? value.silver : value.blue;
}

// The themed gradients G0 to G6 and colour 54, by the same columns.
struct ThemedGradient {
    COLORREF light, dark;
    float factor;
};

struct ThemedGradients {
    COLORREF color54;
    ThemedGradient gradients[7];
};

// Row 0 serves blue and any other theme in range, row 1 olive, and row 2 silver, as
// RefreshGradients chooses.
constexpr ThemedGradients kSKThemedGradients[3] = {
    {0x962D00,
     {{0xD68759, 0x962D00, 0.5f},
      {0xF5BE9E, 0xFADAC4, 0.5f},
      {0xD68759, 0x962D00, 0.5f},
      {0xFEECDD, 0xE2A981, 0.75f},
      {0xFFEFE3, 0xE4AD87, 0.5f},
      {0xF6DDCB, 0xDCA179, 0.5f},
      {0xFFEFE3, 0xE7B593, 0.5f}}},
    {0x588060,
     {{0x82C0AF, 0x447A63, 0.5f},
      {0xA7D9D9, 0xE4F1F2, 0.5f},
      {0x6F8E78, 0x435B49, 0.5f},
      {0xDEF7F4, 0x91C6B7, 0.3f},
      {0xEDFFFF, 0x92C7B8, 0.3f},
      {0xD1E6E6, 0x78B4A4, 0.3f},
      {0xD5F0EC, 0x9FCEC2, 0.5f}}},
    {0x947C7C,
     {{0xBFA7A8, 0x916F70, 0.5f},
      {0xE5D7D7, 0xF7F3F3, 0.5f},
      {0xBFA7A8, 0x977677, 0.5f},
      {0xFFF9F9, 0xB79B9C, 0.75f},
      {0xFFF9F9, 0xB99D9F, 0.75f},
      {0xE2D7D7, 0x9E7E80, 0.75f},
      {0xF1E7E9, 0xCDB9BA, 0.5f}}},
};

// Lowercases each character with towlower, so theme file and colour names compare without regard
// to case.
std::wstring Lowered(const wchar_t* text)
{
    std::wstring lowered(text);
    for (wchar_t& c : lowered)
        c = wchar_t(std::towlower(c));
    return lowered;
}

}  // namespace

// Standard, then custom, as DWORDs; loading reads them in the same order.
void CSKPaintManagerColor::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive << DWORD(m_standard) << DWORD(m_custom);
    } else {
        DWORD standard = 0;
        DWORD custom = 0;
        archive >> standard >> custom;
        m_standard = standard;
        m_custom = custom;
    }
}

void CSKPaintManagerColorGradient::SetStandardValue(COLORREF light, COLORREF dark, float factor)
{
    clrLight.SetStandardValue(light);
    clrDark.SetStandardValue(dark);
    fGradientFactor = factor;
}

void CSKPaintManagerColorGradient::SetStandardValue(const CSKPaintManagerColorGradient& other)
{
    SetStandardValue(other.clrLight.GetColor(), other.clrDark.GetColor(), other.fGradientFactor);
}

void CSKPaintManagerColorGradient::SetCustomValue(COLORREF light, COLORREF dark)
{
    clrLight.SetCustomValue(light);
    clrDark.SetCustomValue(dark);
}

// Unlike the two-colour overload, this also copies the other gradient's factor.
void CSKPaintManagerColorGradient::SetCustomValue(const CSKPaintManagerColorGradient& other)
{
    SetCustomValue(other.clrLight.GetColor(), other.clrDark.GetColor());
    fGradientFactor = other.fGradientFactor;
}

// Light, dark, then factor: storing and loading must keep this order.
void CSKPaintManagerColorGradient::Serialize(CArchive& archive)
{
    clrLight.Serialize(archive);
    clrDark.Serialize(archive);
    if (archive.IsStoring())
        archive << fGradientFactor;
    else
        archive >> fGradientFactor;
}

CSKColorManager::CSKColorManager()
{
    // Custom and Luna entries are emptied before RefreshColors, because it reads every colour
    // through GetColor, which prefers any custom value.
    std::fill(std::begin(m_custom), std::end(m_custom), kSKNoColor);
    std::fill(std::begin(m_luna), std::end(m_luna), kSKNoColor);
    RefreshColors();
    // Gradients 7 to 9 are set only here; RefreshGradients never touches them.
    m_gradients[7].SetStandardValue(0x8CD5FF, 0x55ADFF, 0.5f);
    m_gradients[8].SetStandardValue(0x4B8EFE, 0x8BCFFF, 0.5f);
    m_gradients[9].SetStandardValue(0xC8F2FF, 0x97D4FF, 0.5f);
}

COLORREF CSKColorManager::GetColor(int index) const
{
    // An index outside the table comes back as the index itself, cast to a colour.
    if (index < 0 || index >= kColors)
        return COLORREF(index);
    return m_custom[index] != kSKNoColor ? m_custom[index] : m_standard[index];
}

COLORREF CSKColorManager::GetLunaColor(int index) const
{
    // Luna values exist only from index 30 up, and only while a Luna-range theme is in force;
    // otherwise the usual lookup answers.
    if (index >= 30 && index < kColors && m_luna[index] != kSKNoColor)
        return m_luna[index];
    return GetColor(index);
}

void CSKColorManager::SetColor(int index, COLORREF color)
{
    // Only the custom value changes: derived colours keep their old values until RefreshColors
    // runs again. An out-of-range index is ignored.
    if (index >= 0 && index < kColors)
        m_custom[index] = color;
}

void CSKColorManager::SetColors(int count, const int* indices, const COLORREF* colors)
{
    // indices and colors must each hold count entries.
    for (int i = 0; i < count; ++i)
        SetColor(indices[i], colors[i]);
}

void CSKColorManager::SetForcedTheme(int theme)
{
    m_forcedTheme = theme;
    RefreshColors();
}

void CSKColorManager::SetSysColorSource(SKSysColorSource source)
{
    // A null source falls back to GetSysColor; the colours are recomputed at once.
    m_sysColorSource = source;
    RefreshColors();
}

int CSKColorManager::GetCurrentSystemTheme() const
{
    // Forced values 6 and 7 defer to the theme detected at the last refresh; any other value is
    // used as it stands.
    return m_forcedTheme == 6 || m_forcedTheme == 7 ? m_detectedTheme : m_forcedTheme;
}

int CSKColorManager::DetectSystemTheme(CSKWinThemeWrapper* wrapper) const
{
    CSKWinThemeWrapper local;
    CSKWinThemeWrapper& theme = wrapper ? *wrapper : local;
    wchar_t file[260] = {};
    wchar_t color[260] = {};
    wchar_t size[260] = {};
    // No theme when themes are off, when the screen has 8 bits per pixel or fewer, or when the
    // name query returns a negative HRESULT.
    if (!theme.IsThemeActive() || SKIsLowColorDisplay() ||
        theme.GetCurrentThemeName(file, 260, color, 260, size, 260) < 0)
        return kNoTheme;
    // Forces termination in case a name filled its buffer.
    file[259] = color[259] = 0;
    const std::wstring fileName = Lowered(file);
    const std::wstring colorName = Lowered(color);
    auto has = [&](const wchar_t* part) { return fileName.find(part) != std::wstring::npos; };
    // A Luna file with an unknown colour scheme yields no theme; Royale and Aero are tested only
    // when their flags allow them.
    if (has(L"luna.msstyles") || has(L"winxp.luna.hskin")) {
        if (colorName == L"normalcolor")
            return kLunaBlue;
        if (colorName == L"homestead")
            return kLunaOlive;
        if (colorName == L"metallic")
            return kLunaSilver;
        return kNoTheme;
    }
    if (m_allowRoyale && (has(L"royale.msstyles") || has(L"winxp.royale.hskin")))
        return kRoyale;
    if (m_allowAero && has(L"aero.msstyles"))
        return kAero;
    return kNoTheme;
}

COLORREF CSKColorManager::SystemColor(int index) const
{
    return m_sysColorSource ? m_sysColorSource(index) : ::GetSysColor(index);
}

COLORREF CSKColorManager::Blend(COLORREF a, COLORREF b, int weight)
{
    // Weights below 100 are percentages of a, and others are tenths of a percent: Blend(a, b, 165)
    // takes 16.5% of a. Channels 200 and 100 with weight 30 give (6000 + 7000 + 50) / 100 = 130.
    const int whole = weight < 100 ? 100 : 1000;
    auto channel = [&](int ca, int cb) { return (ca * weight + cb * (whole - weight) + whole / 2) / whole; };
    return ColorOf(channel(ColorRed(a), ColorRed(b)), channel(ColorGreen(a), ColorGreen(b)),
                   channel(ColorBlue(a), ColorBlue(b)));
}

bool CSKColorManager::Enough(COLORREF a, COLORREF b, int threshold)
{
    const double wanted = WantedDistance(a, threshold);
    // Compares squared distances; a distance exactly equal to the wanted one counts as not enough.
    return ScaledDistance2(Scaled(a), Scaled(b)) > wanted * wanted;
}

COLORREF CSKColorManager::Pull(COLORREF a, COLORREF b, int threshold)
{
    const ScaledColor sa = Scaled(a);
    const ScaledColor sb = Scaled(b);
    const double distance = std::sqrt(ScaledDistance2(sa, sb));
    // Identical colours leave b as it is.
    if (distance <= 0)
        return b;
    // Moves b along the line to a until their distance equals the wanted one: at distance 100 with
    // 35 wanted, k is 0.65 and b goes 65% of the way.
    const double k = (distance - WantedDistance(a, threshold)) / distance;
    return Unscaled({sb.r + k * (sa.r - sb.r), sb.g + k * (sa.g - sb.g), sb.b + k * (sa.b - sb.b)});
}

COLORREF CSKColorManager::Push(COLORREF a, COLORREF b, int threshold)
{
    const double lengthA = ScaledLength(a);
    const double lengthB = ScaledLength(b);
    const double wanted = WantedDistance(a, threshold);
    ScaledColor sa = Scaled(a);
    ScaledColor v = Scaled(b);
    // Towards black when there is room below a; else away from white, in the mirrored space.
    const bool mirror = !(((lengthA < lengthB) ? 442.0 - wanted : wanted) < lengthA);
    if (mirror) {
        sa = Mirrored(sa);
        v = Mirrored(v);
    }
    // The floor keeps a b at the origin from dividing by zero.
    const double length = std::max(std::sqrt(v.r * v.r + v.g * v.g + v.b * v.b), 0.001);
    // along is a's projection on the ray from the origin through b; across2 is the square of a's
    // distance from that ray.
    const double along = (v.r * sa.r + v.g * sa.g + v.b * sa.b) / length;
    const double across2 = std::max(sa.r * sa.r + sa.g * sa.g + sa.b * sa.b - along * along, 0.0);
    // Rounding can leave W² − p² a hair below zero: no square root of that.
    const double rest = wanted * wanted - across2;
    // Scales b along its own ray to the nearer point at the wanted distance from a, or to the
    // point nearest a when the ray never comes that close.
    const double scale = (along - (rest > 0 ? std::sqrt(rest) : 0.0)) / length;
    ScaledColor moved{v.r * scale, v.g * scale, v.b * scale};
    if (mirror)
        moved = Mirrored(moved);
    return Unscaled(moved);
}

void CSKColorManager::RefreshColors()
{
    // c reads custom values first and s writes only standard ones, so a custom colour wins over
    // every step below and is what later steps derive from.
    auto c = [this](int index) { return GetColor(index); };
    COLORREF* s = m_standard;

    // 1, 2: the theme and the system colours.
    m_detectedTheme = DetectSystemTheme();
    s[0] = 0;
    for (int index = 1; index <= 29; ++index)
        s[index] = SystemColor(index);

    // 3: the derived colours' defaults.
    for (int index : {30, 51, 53, 55, 56})
        s[index] = c(COLOR_BTNFACE);
    for (int index : {31, 36, 41})
        s[index] = c(COLOR_WINDOW);
    for (int index : {32, 33, 37, 50})
        s[index] = c(COLOR_HIGHLIGHT);
    for (int index : {34, 38, 39, 40, 42, 43, 48, 52, 54, 57, 60, 61})
        s[index] = c(COLOR_BTNSHADOW);
    for (int index : {35, 58})
        s[index] = c(COLOR_GRAYTEXT);
    s[44] = c(COLOR_WINDOWTEXT);
    s[45] = c(COLOR_MENUTEXT);
    s[46] = c(COLOR_BTNTEXT);
    s[47] = c(COLOR_HIGHLIGHTTEXT);
    s[49] = c(COLOR_HIGHLIGHTTEXT);
    s[59] = 0;

    // 4: the Luna colours of the theme.
    const int theme = m_lunaOff ? kNoTheme : GetCurrentSystemTheme();
    if (theme >= kLunaBlue && theme <= kAero) {
        for (const LunaValue& value : kSKLunaColors)
            m_luna[value.index] = LunaColumn(value, theme);
    } else {
        std::fill(std::begin(m_luna), std::end(m_luna), kSKNoColor);
    }

    // 5: a low-colour screen keeps the system's colours.
    if (SKIsLowColorDisplay()) {
        RefreshGradients();
        return;
    }

    // 6, 7: high contrast takes the system's pairs; else blends.
    const bool highContrast = (c(COLOR_BTNFACE) == 0 && c(COLOR_BTNTEXT) == 0xFFFFFF) ||
                              (c(COLOR_BTNFACE) == 0xFFFFFF && c(COLOR_BTNTEXT) == 0);
    if (highContrast) {
        for (int index : {31, 36, 50})
            s[index] = c(COLOR_HIGHLIGHT);
        s[45] = c(COLOR_HIGHLIGHTTEXT);
        for (int index : {32, 37, 38, 43})
            s[index] = c(COLOR_BTNTEXT);
    } else {
        // Each row sets target to Blend(c(a), c(b), weight) by system index: 5 is the window, 13
        // the highlight, 15 the face, 16 the shadow and 17 the grey text, with 46 the derived text
        // colour. Row 30 is 16.5% window and 83.5% face: window 255 and face 212 give 219.
        static const struct {
            int target, a, b, weight;
        } kBlends[] = {
            {30, 5, 15, 165}, {31, 13, 5, 30},  {33, 13, 5, 50},  {41, 15, 5, 143}, {35, 17, 5, 70},  {38, 16, 5, 75},
            {39, 16, 5, 70},  {43, 46, 16, 20}, {61, 46, 16, 15}, {40, 16, 5, 90},  {42, 15, 16, 90},
        };
        for (const auto& blend : kBlends)
            s[blend.target] = Blend(c(blend.a), c(blend.b), blend.weight);
    }

    // 8-10: contrast kept.
    if (Enough(c(15), c(30), 35))
        s[30] = Pull(c(15), c(30), 35);
    // Each row pushes c(b) away from c(a) when they are too close, in table order, so later rows
    // read earlier results: 37 is measured against 33 after 33 is pushed. Row 32 starts from the
    // highlight 13 rather than from its own value.
    static const struct {
        int target, a, b, threshold;
    } kPushes[] = {
        {31, 30, 31, 50},  {32, 30, 13, 100}, {33, 30, 33, 30},  {35, 41, 35, 80},  {37, 33, 37, 100},
        {38, 30, 38, 85},  {39, 30, 39, 50},  {43, 41, 43, 100}, {61, 30, 61, 100}, {40, 30, 40, 80},
        {44, 41, 44, 180}, {45, 31, 45, 180}, {46, 30, 46, 180}, {47, 33, 47, 180},
    };
    for (const auto& push : kPushes) {
        if (!Enough(c(push.a), c(push.b), push.threshold))
            s[push.target] = Push(c(push.a), c(push.b), push.threshold);
    }
    // Grey text 35 is then pulled back if it has ended up farther from 41 than the wanted distance
    // at threshold 145.
    if (Enough(c(41), c(35), 145))
        s[35] = Pull(c(41), c(35), 145);

    // 11: the pressed colour.
    if (!highContrast) {
        // Takes 50% of 30, 40% of the window and 10% of the highlight, truncating each term: 220,
        // 255 and 50 give 110 + 102 + 5 = 217.
        auto mix = [&](int (*channel)(COLORREF)) {
            return (channel(c(30)) * 50 / 100 + channel(c(5)) * 40 / 100 + channel(c(13)) * 10 / 100) & 0xFF;
        };
        s[36] = ColorOf(mix(ColorRed), mix(ColorGreen), mix(ColorBlue));
    }

    // 12: a lighter face.
    {
        const COLORREF face = c(COLOR_BTNFACE);
        const int most = std::max({ColorRed(face), ColorGreen(face), ColorBlue(face)});
        if (most == 0) {
            s[48] = 0x232323;
        } else {
            // The brightest channel rises by 35, or to 255 when it is 220 or more, and the others
            // scale with it: face (212, 208, 200) gives (247, 242, 233). A black face gives
            // 0x232323.
            const int k = most >= 220 ? 255 - most : 35;
            s[48] = ColorOf((most + k) * ColorRed(face) / most, (most + k) * ColorGreen(face) / most,
                            (most + k) * ColorBlue(face) / most);
        }
    }
    // 13: a darker shadow.
    if (c(COLOR_BTNFACE) == 0) {
        // A black face gets a fixed mid grey. Otherwise the shadow's brightest channel drops by
        // 43, floored at 0, and the others scale with it: grey 128 becomes 85.
        s[49] = 0x7F7F7F;
    } else {
        const COLORREF shadow = c(COLOR_BTNSHADOW);
        const int most = std::max({ColorRed(shadow), ColorGreen(shadow), ColorBlue(shadow)});
        if (most == 0) {
            s[49] = 0;
        } else {
            const int darker = std::max(most - 43, 0);
            s[49] = ColorOf(darker * ColorRed(shadow) / most, darker * ColorGreen(shadow) / most,
                            darker * ColorBlue(shadow) / most);
        }
    }
    // 14.
    s[34] = ColorOf(int(ColorRed(s[31]) * 0.75), int(ColorGreen(s[31]) * 0.75), int(ColorBlue(s[31]) * 0.75));
    {
        // Entry 34 above is 75% of the standard 31 and ignores any custom 31. Entry 22, read from
        // the system in step 2, is replaced here by the face raised 15 per channel, capped at 255.
        const COLORREF face = c(COLOR_BTNFACE);
        s[22] = ColorOf(std::min(ColorRed(face) + 15, 255), std::min(ColorGreen(face) + 15, 255),
                        std::min(ColorBlue(face) + 15, 255));
    }
    // 53 and 58 copy the effective values of 30 and 40, while 60 copies only the standard 40.
    s[53] = c(30);
    s[58] = c(40);
    s[60] = s[40];

    // 15, 16.
    RefreshGradients();
    // When the tree-view theme gives a border colour, it replaces 57's shadow default.
    CSKWinThemeWrapper treeView;
    treeView.OpenThemeData(nullptr, L"TREEVIEW");
    COLORREF border = 0;
    if (treeView.IsAppThemed() && treeView.GetThemeColor(0, 0, TMT_BORDERCOLOR, &border) >= 0)
        s[57] = border;
}

void CSKColorManager::RefreshGradients()
{
    auto c = [this](int index) { return GetColor(index); };
    const int theme = m_lunaOff ? kNoTheme : GetCurrentSystemTheme();
    if (theme >= kLunaBlue && theme <= kAero) {
        // Colour 54 and gradients 0 to 6 come from the theme's row, overriding the shadow default
        // that step 3 gave 54.
        const ThemedGradients& themed = kSKThemedGradients[theme == 2 ? 1 : theme == 3 ? 2 : 0];
        m_standard[54] = themed.color54;
        for (int g = 0; g < 7; ++g)
            m_gradients[g].SetStandardValue(themed.gradients[g].light, themed.gradients[g].dark,
                                            themed.gradients[g].factor);
    } else {
        // Without a theme, the gradients mix face with window: Blend(face, window, 215) is 21.5%
        // face and 78.5% window.
        const COLORREF face = c(COLOR_BTNFACE);
        const COLORREF window = c(COLOR_WINDOW);
        m_gradients[0].SetStandardValue(c(COLOR_BTNSHADOW), c(COLOR_BTNSHADOW));
        m_gradients[1].SetStandardValue(face, Blend(face, window, 215));
        m_gradients[2].SetStandardValue(face, c(COLOR_BTNSHADOW));
        m_gradients[3].SetStandardValue(Blend(face, window, 205), face);
        m_gradients[4].SetStandardValue(Blend(face, window, 145), Blend(face, window, 93));
        m_gradients[5].SetStandardValue(Blend(face, window, 40), Blend(face, c(COLOR_BTNSHADOW), 95));
        m_gradients[6].SetStandardValue(Blend(face, window, 165), Blend(face, window, 42));
    }
    // On screens of 8 bits per pixel or fewer, gradients 1 and 3 become flat face colour whatever
    // the theme.
    if (SKIsLowColorDisplay()) {
        m_gradients[3].SetStandardValue(c(COLOR_BTNFACE), c(COLOR_BTNFACE));
        m_gradients[1].SetStandardValue(c(COLOR_BTNFACE), c(COLOR_BTNFACE));
    }
}

CSKColorManager* SKColorManager()
{
    // Allocated on the first call and never freed; the static is initialised only once, even if
    // first calls race.
    static CSKColorManager* manager = new CSKColorManager;  // for the process
    return manager;
}

COLORREF SKGetColor(int index)
{
    return SKColorManager()->GetColor(index);
}

void SKRefreshColors()
{
    SKColorManager()->RefreshColors();
}

BOOL SKIsLowColorDisplay(HDC dc)
{
    // unsigned(bits − 1) < 8 holds for 1 to 8 bits per pixel; 0 wraps to a large value and counts
    // as not low.
    if (dc)
        return unsigned(GetDeviceCaps(dc, BITSPIXEL) - 1) < 8;
    HDC screen = GetDC(nullptr);
    // Without a screen DC, the display is reported as not low-colour.
    if (!screen)
        return FALSE;
    BOOL low = unsigned(GetDeviceCaps(screen, BITSPIXEL) - 1) < 8;
    ReleaseDC(nullptr, screen);
    return low;
}
