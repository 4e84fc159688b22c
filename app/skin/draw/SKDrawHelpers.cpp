/*
 * Drawing helpers shared by the skin code. They cover gradient fills through msimg32's
 * GradientFill with a line-by-line fallback, colour blending, and HSL conversions on a packed
 * integer scale and a 0-to-1 scale. DC mirroring goes through GDI32's GetLayout and SetLayout,
 * looked up once at run time. Other parts strip mnemonics, wrap the monitor work areas, query
 * fonts, install a thread mouse hook that moves focus when a click lands outside a window, and run
 * a modal tracker that drags an inverted rectangle on the desktop. The shared state is the
 * DrawHelpers singleton holding the msimg32 pointers, the two cached layout pointers and the hook
 * globals.
 */
#include "app/skin/draw/SKDrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "app/skin/draw/SKCodePage.h"
#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/draw/SKMonitorLayout.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "win/dialog.h"
#include "win/icon.h"
#include "win/imagelist.h"
#include "win/input.h"
#include "win/module.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace {

// A COLORREF keeps red in the low byte, green in the next byte and blue in the third.
int DrawRed(COLORREF c)
{
    return int(c & 0xFF);
}

int DrawGreen(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}

int DrawBlue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

// The cached layout functions: not looked up yet, then bound or null for good.
typedef DWORD(WINAPI* GETLAYOUT)(HDC);
typedef DWORD(WINAPI* SETLAYOUT)(HDC, DWORD);
// The all-ones sentinel differs from null, so a lookup that fails is cached as null and never
// repeated.
const auto kLayoutNotLookedUp = reinterpret_cast<void*>(~uintptr_t(0));
void* g_getLayout = kLayoutNotLookedUp;
void* g_setLayout = kLayoutNotLookedUp;

void* LookUpLayoutFunction(void*& cache, LPCSTR name)
{
    if (cache == kLayoutNotLookedUp) {
        HMODULE gdi = GetModuleHandleW(L"GDI32.DLL");
        cache = gdi ? reinterpret_cast<void*>(GetProcAddress(gdi, name)) : nullptr;
    }
    return cache;
}

// ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour; the old
// background colour is then restored.
void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

COLOR16 VertexChannel(int channel)
{
    // TRIVERTEX channels are 16 bits wide, so the 8-bit value moves to the high byte: 0xFF becomes
    // 0xFF00.
    return COLOR16(channel << 8);
}

// The outside-click hook and its window (one per process, installed for the
// thread that asks).
HHOOK g_outsideClickHook = nullptr;
HWND g_outsideClickWindow = nullptr;

// A button press outside the watched window's screen rectangle moves focus to its owner, or to its
// parent when it has no owner. Returning 1 keeps the click from reaching its target window.
LRESULT CALLBACK OutsideClickHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && g_outsideClickWindow) {
        const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        switch (wParam) {
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            RECT rect{};
            ::GetWindowRect(g_outsideClickWindow, &rect);
            if (!::PtInRect(&rect, mouse->pt)) {
                HWND owner = ::GetWindow(g_outsideClickWindow, GW_OWNER);
                if (!owner)
                    owner = ::GetParent(g_outsideClickWindow);
                ::SetFocus(owner);
                return 1;
            }
            break;
        }
        default:
            break;
        }
    }
    return ::CallNextHookEx(g_outsideClickHook, code, wParam, lParam);
}

// EnumFontFamiliesEx stops when the callback returns 0 and passes that value on, so a
// case-insensitive face match shows up as a result of 0.
int CALLBACK FontExistsProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam)
{
    auto* face = reinterpret_cast<LPCWSTR>(lParam);
    return CString(font->lfFaceName).CompareNoCase(face) == 0 ? 0 : 1;
}

}  // namespace

CSKDrawHelpers::CSKDrawHelpers()
{
    // When msimg32 or one of its functions is missing, the pointer stays null and callers fall
    // back or get FALSE.
    m_hMsImg32 = ::LoadLibraryW(L"msimg32.dll");
    if (m_hMsImg32) {
        m_pfnGradientFill = reinterpret_cast<GRADIENTFILL>(::GetProcAddress(m_hMsImg32, "GradientFill"));
        m_pfnAlphaBlend = reinterpret_cast<ALPHABLEND>(::GetProcAddress(m_hMsImg32, "AlphaBlend"));
        m_pfnTransparentBlt = reinterpret_cast<TRANSPARENTBLT>(::GetProcAddress(m_hMsImg32, "TransparentBlt"));
    }
}

CSKDrawHelpers* DrawHelpers()
{
    static CSKDrawHelpers* helpers = new CSKDrawHelpers;  // lives until the process ends
    return helpers;
}

BOOL CSKDrawHelpers::SystemGradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                                        ULONG mode) const
{
    return m_pfnGradientFill ? m_pfnGradientFill(dc, vertices, vertexCount, mesh, meshCount, mode) : FALSE;
}

void CSKDrawHelpers::GradientFill(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal)
{
    if (!dc || !rect || ::IsRectEmpty(rect))
        return;
    // On a low-colour display, or when both ends are the same colour, the whole rectangle is
    // filled with the first colour.
    if (IsLowResolution(dc->m_hDC) || from == to) {
        FillSolid(dc->m_hDC, *rect, from);
        return;
    }
    CSKDrawHelpers* helpers = DrawHelpers();
    // The fallback draws one-pixel lines and visits only those inside the clip box. When the clip
    // box comes back empty, the whole rectangle is walked.
    if (!helpers->m_pfnGradientFill || (IsContextRTL(dc) && SKIsWindows9x())) {
        RECT clip{};
        dc->GetClipBox(&clip);
        RECT drawn = *rect;
        if (!::IsRectEmpty(&clip))
            ::IntersectRect(&drawn, &clip, rect);
        // The extent is the full rectangle's, not the clipped part's, so the lines that are drawn
        // carry the colours they would have in the whole gradient.
        const int extent = std::max<LONG>(1, horizontal ? rect->right - rect->left : rect->bottom - rect->top);
        if (horizontal) {
            for (int x = drawn.left; x < drawn.right; ++x) {
                // The weight is the share of the first colour. In a 100-pixel rectangle, the
                // column 25 pixels in gets 0.75, which is 75% from and 25% to.
                const double weight = 1.0 - double(x - rect->left) / extent;
                FillSolid(dc->m_hDC, RECT{x, drawn.top, x + 1, drawn.bottom}, BlendColors(from, to, weight));
            }
        } else {
            for (int y = drawn.top; y < drawn.bottom; ++y) {
                const double weight = 1.0 - double(y - rect->top) / extent;
                FillSolid(dc->m_hDC, RECT{drawn.left, y, drawn.right, y + 1}, BlendColors(from, to, weight));
            }
        }
        return;
    }
    // Two opposite corners carry the end colours, and the single GRADIENT_RECT joins vertex 0 to
    // vertex 1.
    TRIVERTEX vertices[2] = {
        {rect->left, rect->top, VertexChannel(DrawRed(from)), VertexChannel(DrawGreen(from)),
         VertexChannel(DrawBlue(from)), 0},
        {rect->right, rect->bottom, VertexChannel(DrawRed(to)), VertexChannel(DrawGreen(to)),
         VertexChannel(DrawBlue(to)), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    helpers->SystemGradientFill(dc->m_hDC, vertices, 2, &mesh, 1,
                                horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void CSKDrawHelpers::GradientFillClipped(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal,
                                         LPCRECT clip)
{
    if (!clip) {
        GradientFill(dc, rect, from, to, horizontal);
        return;
    }
    if (!rect)
        return;
    // The clip narrows the drawn rectangle. Along the gradient axis the end colours are recomputed
    // so the slice shows its part of the full gradient. For a horizontal rect from 0 to 100
    // clipped to 25..75, the first colour is the blend at 0.75 and the last at 0.25.
    RECT drawn = *rect;
    if (horizontal) {
        drawn.top = std::max(rect->top, clip->top);
        drawn.bottom = std::min(rect->bottom, clip->bottom);
        // Edges that only touch still pass this test. They leave an empty rectangle, which
        // GradientFill ignores, as it also does when the cross-axis clip leaves nothing.
        if (clip->right < rect->left || rect->right < clip->left)
            return;
        const double extent = double(rect->right - rect->left);
        COLORREF first = from, last = to;
        if (clip->left > rect->left) {
            drawn.left = clip->left;
            first = BlendColors(from, to, (rect->right - clip->left) / extent);
        }
        if (clip->right < rect->right) {
            drawn.right = clip->right;
            last = BlendColors(from, to, (rect->right - clip->right) / extent);
        }
        GradientFill(dc, &drawn, first, last, horizontal);
    } else {
        drawn.left = std::max(rect->left, clip->left);
        drawn.right = std::min(rect->right, clip->right);
        if (clip->bottom < rect->top || rect->bottom < clip->top)
            return;
        const double extent = double(rect->bottom - rect->top);
        COLORREF first = from, last = to;
        if (clip->top > rect->top) {
            drawn.top = clip->top;
            first = BlendColors(from, to, (rect->bottom - clip->top) / extent);
        }
        if (clip->bottom < rect->bottom) {
            drawn.bottom = clip->bottom;
            last = BlendColors(from, to, (rect->bottom - clip->bottom) / extent);
        }
        GradientFill(dc, &drawn, first, last, horizontal);
    }
}

void CSKDrawHelpers::GradientFillByFactor(CDC* dc, LPCRECT rect, const CSKPaintManagerColorGradient& gradient,
                                          BOOL horizontal, LPCRECT clip)
{
    if (!rect)
        return;
    const COLORREF light = gradient.clrLight.GetColor();
    const COLORREF dark = gradient.clrDark.GetColor();
    // At the default factor of 0.5 a single light-to-dark gradient is drawn.
    if (gradient.fGradientFactor == 0.5f) {
        GradientFillClipped(dc, rect, light, dark, horizontal, clip);
        return;
    }
    // Otherwise two halves meet at a middle colour that holds the factor's share of light. At 0.25
    // that is 25% light and 75% dark.
    const COLORREF mid = BlendColors(light, dark, gradient.fGradientFactor);
    RECT first = *rect, second = *rect;
    if (horizontal) {
        // For an odd size the first half gets the extra pixel: 0..101 splits at 51. Both halves
        // use the same clip.
        first.right = second.left = rect->right - (rect->right - rect->left) / 2;
    } else {
        first.bottom = second.top = rect->bottom - (rect->bottom - rect->top) / 2;
    }
    GradientFillClipped(dc, &first, light, mid, horizontal, clip);
    GradientFillClipped(dc, &second, mid, dark, horizontal, clip);
}

void CSKDrawHelpers::ExcludeCorners(CDC* dc, const RECT& rect)
{
    // Each excluded one-pixel square keeps later drawing off that corner pixel.
    dc->ExcludeClipRect(rect.left, rect.top, rect.left + 1, rect.top + 1);
    dc->ExcludeClipRect(rect.right - 1, rect.top, rect.right, rect.top + 1);
    dc->ExcludeClipRect(rect.left, rect.bottom - 1, rect.left + 1, rect.bottom);
    dc->ExcludeClipRect(rect.right - 1, rect.bottom - 1, rect.right, rect.bottom);
}

void CSKDrawHelpers::StripMnemonics(LPWSTR text)
{
    // The all-ones pointer value is skipped like null.
    if (!text || text == reinterpret_cast<LPWSTR>(~uintptr_t(0)))
        return;
    wchar_t* out = text;
    for (const wchar_t* in = text; *in; ++in) {
        // A doubled "&&" becomes one "&", and a lone "&" is dropped. "&File && Exit" becomes "File
        // & Exit". The string is rewritten in place because the output never gets ahead of the
        // input.
        if (*in == L'&') {
            if (in[1] == L'&')
                *out++ = *++in;
            continue;
        }
        *out++ = *in;
    }
    *out = 0;
}

void CSKDrawHelpers::StripMnemonics(CString& text)
{
    CString result;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        if (text[i] == L'&') {
            // The bounds check handles a trailing "&", which is dropped.
            if (i + 1 < length && text[i + 1] == L'&')
                result += text[++i];
            continue;
        }
        result += text[i];
    }
    text = result;
}

COLORREF CSKDrawHelpers::BlendColors(COLORREF c1, COLORREF c2, double weight)
{
    // The weight is c1's share: 1.0 gives c1 and 0.0 gives c2. Each channel is truncated and
    // capped at 255, so 255 and 0 at 0.75 give 191.
    auto channel = [weight](int a, int b) { return std::min(255, int((1.0 - weight) * b + weight * a)); };
    return RGB(channel(DrawRed(c1), DrawRed(c2)), channel(DrawGreen(c1), DrawGreen(c2)),
               channel(DrawBlue(c1), DrawBlue(c2)));
}

COLORREF CSKDrawHelpers::DarkenColor(long amount, COLORREF color)
{
    // Each channel is scaled by (255 - amount)/255; amount 255 gives black. A channel of 200 with
    // amount 51 becomes MulDiv(200, 204, 255) = 160.
    auto channel = [amount](int c) { return ::MulDiv(c, 255 - int(amount), 255); };
    return RGB(channel(DrawRed(color)), channel(DrawGreen(color)), channel(DrawBlue(color)));
}

COLORREF CSKDrawHelpers::LightenColor(long amount, COLORREF color)
{
    // Each channel moves amount/255 of its distance towards 255. A channel of 100 with amount 51
    // becomes 100 + 31 = 131. The mask keeps the result within one byte.
    auto channel = [amount](int c) { return (c + ::MulDiv(255 - c, int(amount), 255)) & 0xFF; };
    return RGB(channel(DrawRed(color)), channel(DrawGreen(color)), channel(DrawBlue(color)));
}

DWORD CSKDrawHelpers::RGBToHSLPacked(COLORREF color)
{
    const int r = DrawRed(color), g = DrawGreen(color), b = DrawBlue(color);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    const int sum = high + low;
    const int half = (sum + 1) / 2;
    // A grey has low equal to high, so it keeps hue 255 and saturation 0. The hue then packs as
    // 239, its cap.
    int hue = 255, saturation = 0;
    if (high != low) {
        const int d = high - low;
        // For pure red (255,0,0): sum is 255, half is 128, d is 255, saturation is 65280/257 = 254
        // and hue is 0. The packed parts come out as hue 0, saturation 239 and lightness 120.
        saturation = half >= 127 ? d * 256 / (512 - sum) : (d + 1) * 256 / sum;
        if (r == high)
            hue = ((g - b) * 256) / d;
        else if (g == high)
            hue = ((b - r) * 256) / d + 512;
        else
            hue = ((r - g) * 256) / d + 1024;
        hue /= 6;
        if (hue < 0)
            hue += 256;
    }
    const DWORD h = DWORD(std::min(239, hue * 239 / 255));
    const DWORD s = DWORD(std::min(240, saturation * 240 / 255));
    const DWORD l = DWORD(std::min(240, half * 240 / 255));
    // Hue sits in the low byte (0-239), saturation in the next (0-240) and lightness in the third
    // (0-240).
    return h | s << 8 | l << 16;
}

namespace {

// This is the integer form of HslDoublePart on a 0-255 hue circle, where 85 is a third and 170 two
// thirds. m1 and m2 carry 255 times the channel value, so the final division by 255 yields the
// channel.
int HslPackedPart(int m1, int m2, int h)
{
    if (h < 0)
        h += 255;
    if (h > 255)
        h -= 255;
    const int step = (m2 - m1) / 255;
    int value;
    if (6 * h < 255)
        value = m1 + step * h * 6;
    else if (2 * h < 255)
        value = m2;
    else if (3 * h < 510)
        value = m1 + step * (170 - h) * 6;
    else
        value = m1;
    return std::min(255, value / 255);
}

// This works on a 0-to-1 hue circle: it rises from m1 to m2 over the first sixth, stays at m2 up
// to a half, falls back to m1 by two thirds, and stays at m1 after that.
double HslDoublePart(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (6 * h < 1)
        return m1 + (m2 - m1) * h * 6;
    if (2 * h < 1)
        return m2;
    if (3 * h < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

}  // namespace

COLORREF CSKDrawHelpers::HSLPackedToRGB(DWORD hsl)
{
    // The packed parts are first rescaled to 0-255. Red packed as (0, 239, 120) gives h 0, s 253
    // and l 127, then m2 64516 and m1 254, and so comes back as (253, 0, 0).
    const int h = int(hsl & 0xFF) * 255 / 239;
    const int s = int((hsl >> 8) & 0xFF) * 255 / 240;
    const int l = int((hsl >> 16) & 0xFF) * 255 / 240;
    if (s == 0)
        return RGB(l, l, l);
    const int m2 = l <= 127 ? l * (s + 255) : (l + s - l * s / 255) * 255;
    const int m1 = l * 510 - m2;
    return RGB(HslPackedPart(m1, m2, h + 85), HslPackedPart(m1, m2, h), HslPackedPart(m1, m2, h - 85));
}

// All results run from 0 to 1, with hue as a fraction of the circle: (255,0,0) gives hue 0,
// saturation 1 and lightness 0.5.
void CSKDrawHelpers::RGBToHSL(COLORREF color, double& hue, double& saturation, double& lightness)
{
    const double r = DrawRed(color) / 255.0, g = DrawGreen(color) / 255.0, b = DrawBlue(color) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    lightness = (high + low) / 2;
    if (high == low) {
        hue = saturation = 0;
        return;
    }
    const double d = high - low;
    saturation = lightness < 0.5 ? d / (high + low) : d / (2 - high - low);
    if (r == high)
        hue = (g - b) / d;
    else if (g == high)
        hue = 2 + (b - r) / d;
    else
        hue = 4 + (r - g) / d;
    hue /= 6;
    if (hue < 0)
        hue += 1;
}

// Channels are truncated. Hue 0, saturation 1 and lightness 0.5 give m2 = 1 and m1 = 0, and so
// (255, 0, 0).
COLORREF CSKDrawHelpers::HSLToRGB(double hue, double saturation, double lightness)
{
    if (saturation == 0) {
        const int grey = int(lightness * 255);
        return RGB(grey, grey, grey);
    }
    const double m2 = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double m1 = 2 * lightness - m2;
    return RGB(int(HslDoublePart(m1, m2, hue + 1.0 / 3) * 255), int(HslDoublePart(m1, m2, hue) * 255),
               int(HslDoublePart(m1, m2, hue - 1.0 / 3) * 255));
}

DWORD CSKDrawHelpers::GetDCLayout(HDC dc)
{
    // Without GetLayout the result is 0, so every DC then reads as left to right.
    auto* function = reinterpret_cast<GETLAYOUT>(LookUpLayoutFunction(g_getLayout, "GetLayout"));
    return function ? function(dc) : 0;
}

void CSKDrawHelpers::SetDCLayout(HDC dc, DWORD layout)
{
    auto* function = reinterpret_cast<SETLAYOUT>(LookUpLayoutFunction(g_setLayout, "SetLayout"));
    if (function)
        function(dc, layout);
}

BOOL CSKDrawHelpers::IsContextRTL(CDC* dc)
{
    // Any non-zero layout value counts as mirrored, not only LAYOUT_RTL.
    return dc && dc->m_hDC && GetDCLayout(dc->m_hDC) != 0;
}

BOOL CSKDrawHelpers::IsContextRTL(HDC dc)
{
    return dc && GetDCLayout(dc) != 0;
}

void CSKDrawHelpers::SetContextRTL(CDC* dc, DWORD layout)
{
    if (dc && dc->m_hDC)
        SetDCLayout(dc->m_hDC, layout);
}

void CSKDrawHelpers::MirrorArrowKey(HWND window, UINT& key)
{
    // In a mirrored window, left and right swap so arrow keys move the way they appear on screen.
    if (!(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL))
        return;
    if (key == VK_LEFT)
        key = VK_RIGHT;
    else if (key == VK_RIGHT)
        key = VK_LEFT;
}

void CSKDrawHelpers::ScreenToWindowPoint(HWND window, POINT& point)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    point.y -= rect.top;
    // In a mirrored window x is counted from the right edge. For a window spanning 100..300,
    // screen x 250 gives 50, against 150 when not mirrored.
    if (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        point.x = rect.right - point.x;
    else
        point.x -= rect.left;
}

DWORD CSKDrawHelpers::GetComCtlVersion()
{
    return SKCommonControlsVersion();
}

BOOL CSKDrawHelpers::IsLowResolution(HDC dc)
{
    return SKIsLowColorDisplay(dc);
}

RECT CSKDrawHelpers::GetWorkAreaOfRect(const RECT& rect)
{
    return SKGetMonitorLayout()->GetWorkArea(rect);
}

RECT CSKDrawHelpers::GetWorkAreaOfWindow(HWND window)
{
    return SKGetMonitorLayout()->GetWorkArea(window);
}

RECT CSKDrawHelpers::GetWorkAreaAtPoint(POINT point)
{
    return SKGetMonitorLayout()->GetWorkArea(point);
}

RECT CSKDrawHelpers::GetWorkAreaAtCursor()
{
    return SKGetMonitorLayout()->GetWorkAreaAtCursor();
}

RECT CSKDrawHelpers::GetScreenAreaOfWindow(HWND window)
{
    return SKGetMonitorLayout()->GetScreenArea(window);
}

BOOL CSKDrawHelpers::IsTopParentActive(HWND window)
{
    HWND top = window;
    // The loop walks up the parents to the topmost window. The result is TRUE when that window's
    // last active popup, or the window itself when it has none, is the foreground window.
    for (HWND up = top; up; up = ::GetParent(up))
        top = up;
    return top && ::GetForegroundWindow() == ::GetLastActivePopup(top);
}

BOOL CSKDrawHelpers::GetIconLogFont(LOGFONTW* font)
{
    if (!font || !::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), font, 0))
        return FALSE;
    // The system's charset is replaced by the toolkit's text charset.
    font->lfCharSet = SKTextFontCharset();
    return TRUE;
}

void CSKDrawHelpers::Triangle(CDC* dc, POINT a, POINT b, POINT c)
{
    const POINT points[3] = {a, b, c};
    // The triangle is drawn with whatever pen and brush the DC has selected.
    dc->Polygon(points, 3);
}

void CSKDrawHelpers::Triangle(CDC* dc, POINT a, POINT b, POINT c, COLORREF color)
{
    // The same colour is used for outline and fill, and both are restored when the scope objects
    // end.
    CSKPenDC pen(dc->m_hDC, color);
    CSKBrushDC brush(dc->m_hDC, color);
    Triangle(dc, a, b, c);
}

BOOL CSKDrawHelpers::DrawLine(CDC* dc, int x, int y, int dx, int dy, COLORREF color)
{
    if (!dc || !dc->m_hDC)
        return FALSE;
    CSKPenDC pen(dc->m_hDC, color);
    dc->MoveTo(x, y);
    // LineTo leaves out the end point (x+dx, y+dy) and leaves the current position there.
    return dc->LineTo(x + dx, y + dy);
}

CPoint CSKDrawHelpers::GetClientCursorPos(HWND window)
{
    POINT point{};
    ::GetCursorPos(&point);
    ::ScreenToClient(window, &point);
    return CPoint(point.x, point.y);
}

void CSKDrawHelpers::AveragePixelPairs(CDC* dc, const POINT* points, int count)
{
    if (!dc || !points || count <= 0)
        return;
    const int pairs = (count + 1) / 2;
    for (int i = 0; i < pairs; ++i) {
        // Each even-index point is a pixel, and the point after it is the offset to its partner.
        // Only the first pixel is set, to the per-channel average of the two.
        const POINT at = points[2 * i];
        const POINT offset = points[2 * i + 1];
        const COLORREF a = dc->GetPixel(at);
        const COLORREF b = dc->GetPixel(at.x + offset.x, at.y + offset.y);
        dc->SetPixel(
            at, RGB((DrawRed(a) + DrawRed(b)) / 2, (DrawGreen(a) + DrawGreen(b)) / 2, (DrawBlue(a) + DrawBlue(b)) / 2));
    }
}

CSize CSKDrawHelpers::DialogUnitsToPixels(int x, int y)
{
    const LONG units = ::GetDialogBaseUnits();
    // The horizontal dialog unit is a quarter of the base width and the vertical one an eighth of
    // the base height. With base units 8×16, (4, 8) becomes (8, 16).
    return CSize(::MulDiv(x, LOWORD(units), 4), ::MulDiv(y, HIWORD(units), 8));
}

BOOL CSKDrawHelpers::RegisterWindowClass(HINSTANCE instance, LPCWSTR className, UINT style, HICON icon,
                                         HBRUSH background)
{
    WNDCLASSW wc{};
    wc.style = style;
    // The class gets DefWindowProc as its procedure and an arrow cursor, and falls back to the
    // application's instance when none is given.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance ? instance : AfxGetInstanceHandle();
    wc.hIcon = icon;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    return AfxRegisterClass(&wc);
}

void CSKDrawHelpers::GetWindowTextDirect(HWND window, CString& text)
{
    // Going through DefWindowProc reads the text the system stores and skips the window's own
    // WM_GETTEXT handling. The length+1 leaves room for the terminator.
    const int length = int(::DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0));
    LPWSTR buffer = text.GetBufferSetLength(length);
    ::DefWindowProcW(window, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
}

BOOL CSKDrawHelpers::FontExists(LPCWSTR face)
{
    if (!face)
        return FALSE;
    HDC screen = ::GetDC(nullptr);
    LOGFONTW request{};
    // DEFAULT_CHARSET with an empty face enumerates every family in every charset.
    request.lfCharSet = DEFAULT_CHARSET;
    const int result = ::EnumFontFamiliesExW(screen, &request, FontExistsProc, reinterpret_cast<LPARAM>(face), 0);
    ::ReleaseDC(nullptr, screen);
    return result == 0;
}

CString CSKDrawHelpers::GetDefaultFontFace()
{
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    return CString(font.lfFaceName);
}

CString CSKDrawHelpers::GetPreferredFontFace(BOOL allowTahoma)
{
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    // The default GUI font's face is kept when its charset is above SYMBOL_CHARSET on Windows 2000
    // or later and it is not "MS Shell Dlg", or when Arial is absent. Otherwise the result is
    // Tahoma when allowed and installed, else Arial.
    if ((font.lfCharSet > 2 && SKIsWindows2000OrLater() &&
         CString(font.lfFaceName).CompareNoCase(L"MS Shell Dlg") != 0) ||
        !FontExists(L"Arial"))
        return CString(font.lfFaceName);
    return allowTahoma && FontExists(L"Tahoma") ? CString(L"Tahoma") : CString(L"Arial");
}

void CSKDrawHelpers::SetOutsideClickFocusWindow(HWND window)
{
    // A non-null window installs the hook once, on the calling thread, and replaces any watched
    // window. Null removes the hook and clears both globals.
    if (window) {
        if (!g_outsideClickHook)
            g_outsideClickHook = ::SetWindowsHookExW(WH_MOUSE, OutsideClickHookProc, nullptr, ::GetCurrentThreadId());
        g_outsideClickWindow = window;
        return;
    }
    if (g_outsideClickHook)
        ::UnhookWindowsHookEx(g_outsideClickHook);
    g_outsideClickHook = nullptr;
    g_outsideClickWindow = nullptr;
}

BOOL CSKDrawHelpers::IsOutsideClickWatching()
{
    return g_outsideClickWindow != nullptr;
}

COLORREF CSKDrawHelpers::GetBitmapCornerColor(HBITMAP bitmap)
{
    if (::GetObjectType(bitmap) != OBJ_BITMAP)
        return kSKNoColor;
    // This reads the top-left pixel by selecting the bitmap into a screen-compatible memory DC for
    // this scope.
    CSKCompatibleDC dc(nullptr, bitmap);
    return dc.GetPixel(0, 0);
}

HICON CSKDrawHelpers::CreateIconFromBitmap(HBITMAP bitmap)
{
    BITMAP info{};
    if (!::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth == 0 || info.bmHeight == 0)
        return nullptr;
    // The corner colour becomes the transparent colour of the mask. The returned icon is a new one
    // that the caller owns.
    const COLORREF mask = GetBitmapCornerColor(bitmap);
    HIMAGELIST list = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (!list)
        return nullptr;
    ImageList_AddMasked(list, bitmap, mask);
    HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
    return icon;
}

SafeWindowRect::SafeWindowRect(HWND window)
{
    // The rectangle stays empty when the handle is null or no longer a window.
    SetRectEmpty();
    if (window && ::IsWindow(window))
        ::GetWindowRect(window, this);
}

SafeClientRect::SafeClientRect(HWND window)
{
    SetRectEmpty();
    if (window && ::IsWindow(window))
        ::GetClientRect(window, this);
}

DragRectTracker::DragRectTracker(BOOL solid) : m_bSolid(solid)
{
    m_rectSecond.SetRectEmpty();
}

void DragRectTracker::InvertTrackerRect(HDC dc, const CRect& rect, BOOL solid)
{
    if (!dc || rect.IsRectEmpty())
        return;
    // Both modes invert, so drawing the same rectangle twice restores the screen. Track relies on
    // this to erase.
    if (solid) {
        ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
        return;
    }
    // With black text and a white background, the monochrome halftone brush inverts only its set
    // pattern pixels, which gives a dotted frame.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    CBrush* halftone = CDC::GetHalftoneBrush();
    if (!halftone)
        return;
    HGDIOBJ previous = ::SelectObject(dc, halftone->GetSafeHandle());
    ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    ::SelectObject(dc, previous);
    ::SetBkColor(dc, oldBack);
    ::SetTextColor(dc, oldText);
}

void DragRectTracker::Invert(const CRect& rect) const
{
    InvertTrackerRect(m_hDesktopDC, rect, m_bSolid);
}

BOOL DragRectTracker::Track(HWND window, const CRect& bounds, CRect& rect, CPoint start, BOOL horizontal)
{
    if (!window || !::IsWindow(window))
        return FALSE;
    ::SetCapture(window);
    HWND desktop = ::GetDesktopWindow();
    // Locking desktop updates and using the window DC of the desktop lets the rectangle be drawn
    // over every window. DCX_LOCKWINDOWUPDATE is needed only when the lock was taken.
    const BOOL locked = ::LockWindowUpdate(desktop);
    m_hDesktopDC = ::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (locked ? DCX_LOCKWINDOWUPDATE : 0));
    // The offset keeps the grab point's distance to the rectangle's edge so the rectangle does not
    // jump. With rect.left 100 and start.x 110 it is -10; a mouse at 150 gives 140, a move of 40.
    const CPoint offset = horizontal ? CPoint(rect.left - start.x, 0) : CPoint(0, rect.top - start.y);

    Invert(rect);
    if (!m_rectSecond.IsRectEmpty())
        Invert(m_rectSecond);

    BOOL accepted = FALSE;
    MSG msg;
    // The loop ends on button-up (accepted), Escape, loss of capture, WM_QUIT or a GetMessage
    // error. rect keeps its last tracked position even when FALSE comes back.
    while (::GetCapture() == window) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessage has consumed WM_QUIT, so it is posted again for the outer message loop.
            if (got == 0)
                ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        if (msg.message == WM_LBUTTONUP) {
            accepted = TRUE;
            break;
        }
        // Other messages are dispatched without TranslateMessage, so key presses produce no
        // character messages during the drag.
        if (msg.message != WM_MOUSEMOVE) {
            ::DispatchMessageW(&msg);
            continue;
        }
        POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ::ClientToScreen(msg.hwnd, &point);
        // The upper bound uses max because std::clamp needs low ≤ high; an inverted bounds
        // rectangle then pins the point to its left or top edge.
        point.x = std::clamp(point.x + offset.x, bounds.left, std::max(bounds.left, bounds.right));
        point.y = std::clamp(point.y + offset.y, bounds.top, std::max(bounds.top, bounds.bottom));
        const int moved = horizontal ? point.x - rect.left : point.y - rect.top;
        // Moves along the other axis only are skipped to avoid needless redraws.
        if (moved == 0)
            continue;
        // The old position is erased by inverting it again, then the new one is drawn.
        Invert(rect);
        rect.OffsetRect(horizontal ? moved : 0, horizontal ? 0 : moved);
        Invert(rect);
    }

    // The final inversions erase the second rectangle and the tracked one before the lock and the
    // DC are released.
    if (!m_rectSecond.IsRectEmpty())
        Invert(m_rectSecond);
    Invert(rect);
    if (::GetCapture() == window)
        ::ReleaseCapture();
    if (locked)
        ::LockWindowUpdate(nullptr);
    ::ReleaseDC(desktop, m_hDesktopDC);
    m_hDesktopDC = nullptr;
    return accepted;
}
