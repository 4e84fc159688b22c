// The toolkit's drawing toolbox: one process-wide object holding the
// blending functions of "msimg32.dll" bound by name, the colour and HSL
// arithmetic, gradients, right-to-left helpers, font faces and a few window
// utilities; rectangles that start empty and a bar dragged with the mouse.
// The scope-bound device-context classes are SKDeviceContexts.h's (included
// here for the toolkit's drawing code, which uses both).
#pragma once

#include "app/skin/draw/SKDeviceContexts.h"
#include "win/bitmap.h"
#include "win/classlib/classlib.h"
#include "win/font.h"

class CSKPaintManagerColorGradient;

class CSKDrawHelpers {
public:
    typedef BOOL(WINAPI* ALPHABLEND)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    typedef BOOL(WINAPI* TRANSPARENTBLT)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
    typedef BOOL(WINAPI* GRADIENTFILL)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

    // Loads "msimg32.dll" by name and binds its three functions; any of them
    // may stay null. The library stays loaded.
    CSKDrawHelpers();
    virtual ~CSKDrawHelpers() = default;
    CSKDrawHelpers(const CSKDrawHelpers&) = delete;
    CSKDrawHelpers& operator=(const CSKDrawHelpers&) = delete;

    // The bound GradientFill; 0 when it is not bound.
    BOOL SystemGradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount,
                            ULONG mode) const;

    // from is the colour at the left (horizontal) or top edge, to at the
    // other. Solid on a display of 8 bits or fewer or for equal colours;
    // line by line without the system function; one system call otherwise.
    static void GradientFill(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal);
    static void GradientFillClipped(CDC* dc, LPCRECT rect, COLORREF from, COLORREF to, BOOL horizontal, LPCRECT clip);
    // Light to the factor's blend and on to dark, cut at the middle (the odd
    // pixel goes to the first part); factor 0.5 is one gradient.
    static void GradientFillByFactor(CDC* dc, LPCRECT rect, const CSKPaintManagerColorGradient& gradient,
                                     BOOL horizontal, LPCRECT clip = nullptr);
    static void ExcludeCorners(CDC* dc, const RECT& rect);
    // "&" before another character goes; of "&&" one stays.
    static void StripMnemonics(LPWSTR text);
    static void StripMnemonics(CString& text);

    // Per channel (1 − weight) × c2 + weight × c1, truncated, at most 255.
    static COLORREF BlendColors(COLORREF c1, COLORREF c2, double weight);
    static COLORREF DarkenColor(long amount, COLORREF color);
    static COLORREF LightenColor(long amount, COLORREF color);
    // Hue, saturation and luminance on the 0-240 scale, packed in bits 0-7,
    // 8-15 and 16-23; and in doubles 0..1.
    static DWORD RGBToHSLPacked(COLORREF color);
    static COLORREF HSLPackedToRGB(DWORD hsl);
    static void RGBToHSL(COLORREF color, double& hue, double& saturation, double& lightness);
    static COLORREF HSLToRGB(double hue, double saturation, double lightness);

    // GetLayout and SetLayout of "GDI32.DLL", looked up on first use; 0 or
    // nothing when absent.
    static DWORD GetDCLayout(HDC dc);
    static void SetDCLayout(HDC dc, DWORD layout);
    static BOOL IsContextRTL(CDC* dc);
    static BOOL IsContextRTL(HDC dc);
    static void SetContextRTL(CDC* dc, DWORD layout);
    // VK_LEFT and VK_RIGHT swap places for a right-to-left window.
    static void MirrorArrowKey(HWND window, UINT& key);
    static void ScreenToWindowPoint(HWND window, POINT& point);
    static DWORD GetComCtlVersion();
    static BOOL IsLowResolution(HDC dc = nullptr);

    static RECT GetWorkAreaOfRect(const RECT& rect);
    static RECT GetWorkAreaOfWindow(HWND window);
    static RECT GetWorkAreaAtPoint(POINT point);
    static RECT GetWorkAreaAtCursor();
    static RECT GetScreenAreaOfWindow(HWND window);

    static BOOL IsTopParentActive(HWND window);
    // The icon-title font with the resource manager's character set.
    static BOOL GetIconLogFont(LOGFONTW* font);

    static void Triangle(CDC* dc, POINT a, POINT b, POINT c);
    static void Triangle(CDC* dc, POINT a, POINT b, POINT c, COLORREF color);
    static BOOL DrawLine(CDC* dc, int x, int y, int dx, int dy, COLORREF color);
    static CPoint GetClientCursorPos(HWND window);
    // points holds pairs (point, offset): each point's pixel becomes the
    // average of itself and the pixel at point + offset.
    static void AveragePixelPairs(CDC* dc, const POINT* points, int count);
    static CSize DialogUnitsToPixels(int x, int y);
    static BOOL RegisterWindowClass(HINSTANCE instance, LPCWSTR className, UINT style, HICON icon = nullptr,
                                    HBRUSH background = nullptr);
    // The title through the default window procedure, past any subclass.
    static void GetWindowTextDirect(HWND window, CString& text);

    static BOOL FontExists(LPCWSTR face);
    static CString GetDefaultFontFace();
    static CString GetPreferredFontFace(BOOL allowTahoma);

    // While a window is watched, a button press outside it moves the focus
    // to its owner (its parent without one) and is swallowed.
    static void SetOutsideClickFocusWindow(HWND window);
    static BOOL IsOutsideClickWatching();

    // Pixel (0, 0); kSKNoColor for a handle that is no bitmap.
    static COLORREF GetBitmapCornerColor(HBITMAP bitmap);
    // An icon of the bitmap with its corner colour as transparent.
    static HICON CreateIconFromBitmap(HBITMAP bitmap);

    ALPHABLEND m_pfnAlphaBlend = nullptr;
    TRANSPARENTBLT m_pfnTransparentBlt = nullptr;
    GRADIENTFILL m_pfnGradientFill = nullptr;
    HMODULE m_hMsImg32 = nullptr;
};

// The process's draw helpers, made on first use.
CSKDrawHelpers* DrawHelpers();

// Rectangles and a size that start empty; a window's rectangles, empty
// when the handle is no live window.
class EmptyRect : public CRect {
public:
    EmptyRect() { SetRectEmpty(); }
};

class EmptySize : public CSize {
public:
    EmptySize() : CSize(0, 0) {}
};

class SafeWindowRect : public CRect {
public:
    explicit SafeWindowRect(HWND window);
    explicit SafeWindowRect(const CWnd* window) : SafeWindowRect(window ? window->GetSafeHwnd() : nullptr) {}
};

class SafeClientRect : public CRect {
public:
    explicit SafeClientRect(HWND window);
    explicit SafeClientRect(const CWnd* window) : SafeClientRect(window ? window->GetSafeHwnd() : nullptr) {}
};

// Drags a bar (a splitter's) with the mouse: the desktop's updates are held
// back and the bar is inverted on the screen where it goes, with the
// halftone brush, or all its pixels when solid. A second, fixed rectangle
// (empty unless set) is inverted along with it. Rectangles and points are
// in screen coordinates.
class DragRectTracker {
public:
    explicit DragRectTracker(BOOL solid = FALSE);

    // Takes the capture for the window and follows the mouse until the left
    // button goes up (TRUE) or Escape is pressed or the capture goes
    // elsewhere (FALSE). The rectangle moves along x when horizontal, else
    // along y, its edge following the point from start, kept inside bounds;
    // it holds the last position either way. Nothing stays inverted.
    BOOL Track(HWND window, const CRect& bounds, CRect& rect, CPoint start, BOOL horizontal);

    // The inversion the tracker draws, into any DC: the halftone brush with
    // a pattern-invert blit (black text, white background), or DSTINVERT
    // when solid.
    static void InvertTrackerRect(HDC dc, const CRect& rect, BOOL solid);

    CRect m_rectSecond;  // inverted with the moving one when not empty

private:
    void Invert(const CRect& rect) const;

    HDC m_hDesktopDC = nullptr;  // while a drag runs
    BOOL m_bSolid;
};
