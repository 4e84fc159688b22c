// The system's colours, metrics and parameters: one table, changed only
// through SetSysColors and the test controls.
#include <cstring>
#include <cwchar>
#include <mutex>

#include "tessel/gdi.h"
#include "tessel/screen.h"
#include "win/error.h"
#include "win/sysmetrics.h"
#include "window_manager.h"

namespace {

// Covers indexes 0 to COLOR_MENUBAR inclusive.
constexpr int kColorCount = COLOR_MENUBAR + 1;

// Indexed by the COLOR_ constants, so the entries must stay in that order. Reset copies this table
// whole.
constexpr COLORREF kColors[kColorCount] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(51, 153, 255),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25, unused
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

// Covers indexes 0 to SM_CYFOCUSBORDER inclusive.
constexpr int kMetricCount = SM_CYFOCUSBORDER + 1;

// Any index not listed defaults to 0. SM_CYFULLSCREEN is the screen height less 22, the caption
// height: 768 - 22 = 746.
constexpr int DefaultMetric(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return 1024;
    case SM_CYSCREEN:
        return 768;
    case SM_CYFULLSCREEN:
        return 768 - 22;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
    case SM_CXSIZE:
        return 22;
    case SM_CYSIZE:
        return 21;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_MOUSEPRESENT:
    case SM_CMONITORS:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
    case SM_CXSMSIZE:
        return 18;
    case SM_CYSMSIZE:
        return 17;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 19;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    default:
        return 0;
    }
}

// A single mutex guards the colours, metrics and brushes together.
struct Settings {
    std::mutex lock;
    COLORREF colors[kColorCount];
    int metrics[kMetricCount];
    // A brush handle is kept when its colour changes and is recoloured in place, so handles
    // already given out stay valid.
    HBRUSH brushes[kColorCount] = {};  // made on first use, shared, never deleted

    Settings() { Reset(); }

    // Restores the default tables. Brushes that already exist are recoloured rather than
    // recreated, so their holders see the restored colours. From the constructor all brushes are
    // null, so only the copies happen.
    void Reset()
    {
        std::memcpy(colors, kColors, sizeof(colors));
        for (int i = 0; i < kMetricCount; ++i)
            metrics[i] = DefaultMetric(i);
        for (int i = 0; i < kColorCount; ++i)
            if (brushes[i])
                tessel::platform::RecolorSharedBrush(brushes[i], colors[i]);
    }
};

Settings& TheSettings()
{
    // Allocated and never deleted, so no destructor runs at exit while the brushes may still be in
    // use.
    static Settings* settings = new Settings;  // its brushes serve until the process ends
    return *settings;
}

// A negative lfHeight asks for a character height of 12. The copy stops one short of LF_FACESIZE,
// so the zeroed last character ends the name.
void SystemFont(LOGFONTW* font, LONG weight)
{
    *font = LOGFONTW{};
    font->lfHeight = -12;
    font->lfWeight = weight;
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfQuality = DEFAULT_QUALITY;
    std::wcsncpy(font->lfFaceName, L"Segoe UI", LF_FACESIZE - 1);
}

}  // namespace

DWORD GetSysColor(int index)
{
    Settings& settings = TheSettings();
    // An out-of-range index returns 0, which cannot be told apart from black.
    if (index < 0 || index >= kColorCount)
        return 0;
    std::lock_guard<std::mutex> guard(settings.lock);
    return settings.colors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    Settings& settings = TheSettings();
    if (index < 0 || index >= kColorCount)
        return nullptr;
    std::lock_guard<std::mutex> guard(settings.lock);
    // Created lazily under the lock, so concurrent first callers get the same handle.
    if (!settings.brushes[index])
        settings.brushes[index] = tessel::platform::CreateSharedBrush(settings.colors[index]);
    return settings.brushes[index];
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors)
{
    // A count of 0 with null pointers is accepted and still broadcasts.
    if (count < 0 || (count > 0 && (!indexes || !colors))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Settings& settings = TheSettings();
    {
        std::lock_guard<std::mutex> guard(settings.lock);
        for (int i = 0; i < count; ++i) {
            int index = indexes[i];
            // Out-of-range indexes are skipped silently, and the call still returns TRUE.
            if (index < 0 || index >= kColorCount)
                continue;
            // Only the low 24 bits, the RGB part, are kept.
            settings.colors[index] = colors[i] & 0xFFFFFF;
            if (settings.brushes[index])
                tessel::platform::RecolorSharedBrush(settings.brushes[index], settings.colors[index]);
        }
    }
    // Top-level windows hear of it, and everything shows the new colours.
    tessel::platform::user::BroadcastSysColorChange();
    return TRUE;
}

int GetSystemMetrics(int index)
{
    Settings& settings = TheSettings();
    if (index < 0 || index >= kMetricCount)
        return 0;
    std::lock_guard<std::mutex> guard(settings.lock);
    return settings.metrics[index];
}

// Every action needs a buffer, and the last argument is ignored. Actions not handled here, or a
// size that does not match, end with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT parameter, PVOID buffer, UINT)
{
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (action) {
    case SPI_GETBORDER:
        *static_cast<int*>(buffer) = 1;
        return TRUE;
    case SPI_GETICONTITLELOGFONT:
        if (parameter != sizeof(LOGFONTW))
            break;
        SystemFont(static_cast<LOGFONTW*>(buffer), FW_NORMAL);
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(buffer);
        // Both the parameter and cbSize must equal the structure size. The structure is then
        // zeroed, and cbSize is written back.
        if (parameter != sizeof(NONCLIENTMETRICSW) || metrics->cbSize != sizeof(NONCLIENTMETRICSW))
            break;
        *metrics = NONCLIENTMETRICSW{};
        metrics->cbSize = sizeof(NONCLIENTMETRICSW);
        metrics->iBorderWidth = 1;
        // Read from the current metrics, so values changed through SetSystemMetric show up here.
        metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        metrics->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        metrics->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
        SystemFont(&metrics->lfCaptionFont, FW_BOLD);
        metrics->iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
        metrics->iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
        SystemFont(&metrics->lfSmCaptionFont, FW_BOLD);
        metrics->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
        metrics->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
        SystemFont(&metrics->lfMenuFont, FW_NORMAL);
        SystemFont(&metrics->lfStatusFont, FW_NORMAL);
        SystemFont(&metrics->lfMessageFont, FW_NORMAL);
        return TRUE;
    }
    case SPI_GETWORKAREA:
        *static_cast<RECT*>(buffer) = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    case SPI_GETMENUSHOWDELAY:
        *static_cast<DWORD*>(buffer) = 400;
        return TRUE;
    case SPI_GETDROPSHADOW:
        *static_cast<BOOL*>(buffer) = FALSE;
        return TRUE;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

namespace tessel::platform {

// Out-of-range indexes are ignored. No change is broadcast.
void SetSystemMetric(int index, int value)
{
    Settings& settings = TheSettings();
    if (index < 0 || index >= kMetricCount)
        return;
    std::lock_guard<std::mutex> guard(settings.lock);
    settings.metrics[index] = value;
}

// Restores the default colours and metrics under the lock without broadcasting a change.
void ResetSystemSettings()
{
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> guard(settings.lock);
    settings.Reset();
}

}  // namespace tessel::platform
