// The toolkit's colours: the process's table of 63 colours (the 30 system
// colours and derived toolbar, highlight, pressed, border and menu shades
// that keep enough contrast, with the values of the three Luna variants),
// its ten two-colour gradients, and the small value types they are made of.
#pragma once

#include "win/classlib/classlib.h"

class CSKWinThemeWrapper;

// A colour value that is no colour.
constexpr COLORREF kSKNoColor = 0xFFFFFFFF;

// A standard value and a custom one that overrides it when set.
class CSKPaintManagerColor {
public:
    CSKPaintManagerColor() = default;
    CSKPaintManagerColor(COLORREF standard) : m_standard(standard) {}
    virtual ~CSKPaintManagerColor() = default;

    // The custom value when set, else the standard one.
    COLORREF GetColor() const { return m_custom != kSKNoColor ? m_custom : m_standard; }
    operator COLORREF() const { return GetColor(); }
    COLORREF GetStandardValue() const { return m_standard; }
    COLORREF GetCustomValue() const { return m_custom; }
    void SetStandardValue(COLORREF color) { m_standard = color; }
    void SetCustomValue(COLORREF color) { m_custom = color; }

    // The standard value, then the custom one, as two 32-bit numbers.
    virtual void Serialize(CArchive& archive);

private:
    COLORREF m_standard = kSKNoColor;
    COLORREF m_custom = kSKNoColor;
};

// A light and a dark colour and how they blend.
class CSKPaintManagerColorGradient {
public:
    CSKPaintManagerColorGradient() = default;
    explicit CSKPaintManagerColorGradient(COLORREF color) { SetStandardValue(color, color); }
    CSKPaintManagerColorGradient(COLORREF light, COLORREF dark) { SetStandardValue(light, dark); }
    virtual ~CSKPaintManagerColorGradient() = default;

    void SetStandardValue(COLORREF light, COLORREF dark, float factor = 0.5f);
    void SetStandardValue(COLORREF color) { SetStandardValue(color, color); }
    // The other gradient's colours (as they resolve) and factor.
    void SetStandardValue(const CSKPaintManagerColorGradient& other);
    void SetCustomValue(COLORREF light, COLORREF dark);
    void SetCustomValue(COLORREF color) { SetCustomValue(color, color); }
    void SetCustomValue(const CSKPaintManagerColorGradient& other);

    // Light, dark, then the factor as a 32-bit float.
    virtual void Serialize(CArchive& archive);

    CSKPaintManagerColor clrLight;
    CSKPaintManagerColor clrDark;
    float fGradientFactor = 0.5f;
};

// A colour filter the skin manager applies to skin colours and images.
class CSKSkinManagerColorFilter {
public:
    virtual ~CSKSkinManagerColorFilter() = default;
    virtual void ApplyColorFilter(COLORREF& color) = 0;
};

// Where system colours come from instead of GetSysColor.
typedef COLORREF (*SKSysColorSource)(int index);

class CSKColorManager : public CCmdTarget {
public:
    static constexpr int kColors = 63;
    static constexpr int kGradients = 10;
    // The themes: none, the three Luna colours, Royale, Aero; 6 and 7 as
    // the forced theme mean "detect".
    enum Theme { kNoTheme = 0, kLunaBlue = 1, kLunaOlive = 2, kLunaSilver = 3, kRoyale = 4, kAero = 5, kDetect = 6 };

    // Reads everything (RefreshColors) and sets the fixed gradients G7-G9.
    CSKColorManager();

    // Above 62 the index itself (a colour passed as index comes back); else
    // the custom colour when set, else the standard one.
    COLORREF GetColor(int index) const;
    // For 30 to 62 the Luna colour when set; else GetColor.
    COLORREF GetLunaColor(int index) const;
    COLORREF GetStandardColor(int index) const { return index >= 0 && index < kColors ? m_standard[index] : index; }
    void SetColor(int index, COLORREF color);
    void SetColors(int count, const int* indices, const COLORREF* colors);
    const CSKPaintManagerColorGradient& GetGradient(int index) const { return m_gradients[index]; }

    // Reads the system colours and derives the others.
    void RefreshColors();
    void SetForcedTheme(int theme);
    void SetSysColorSource(SKSysColorSource source);
    void SetLunaOff(BOOL off) { m_lunaOff = off; }
    BOOL IsLunaOff() const { return m_lunaOff; }
    void SetAllowedThemes(BOOL royale, BOOL aero)
    {
        m_allowRoyale = royale;
        m_allowAero = aero;
    }
    int GetDetectedTheme() const { return m_detectedTheme; }
    // The forced theme, or the detected one while it is 6 or 7.
    int GetCurrentSystemTheme() const;
    // The running theme, through the wrapper given (a local one when null).
    int DetectSystemTheme(CSKWinThemeWrapper* wrapper = nullptr) const;

    // The colour arithmetic. Blend: weight below 100 is percent of a, else per mille.
    static COLORREF Blend(COLORREF a, COLORREF b, int weight);
    // In the contrast space: whether b lies far enough from a, b pulled
    // towards a until it does no more than that, and b pushed away from a.
    static bool Enough(COLORREF a, COLORREF b, int threshold);
    static COLORREF Pull(COLORREF a, COLORREF b, int threshold);
    static COLORREF Push(COLORREF a, COLORREF b, int threshold);

private:
    COLORREF SystemColor(int index) const;
    void RefreshGradients();

    CSKPaintManagerColorGradient m_gradients[kGradients];
    BOOL m_allowRoyale = TRUE;
    BOOL m_allowAero = TRUE;
    BOOL m_lunaOff = FALSE;
    COLORREF m_standard[kColors] = {};
    COLORREF m_custom[kColors];
    COLORREF m_luna[kColors];
    SKSysColorSource m_sysColorSource = nullptr;
    int m_forcedTheme = kDetect;
    int m_detectedTheme = kNoTheme;
};

// The process's colour manager, made on first use.
CSKColorManager* SKColorManager();
COLORREF SKGetColor(int index);
void SKRefreshColors();
// 1 to 8 bits a pixel on the DC, or on the screen without one (FALSE when
// the screen's DC is not to be had).
BOOL SKIsLowColorDisplay(HDC dc = nullptr);
