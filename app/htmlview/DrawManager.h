// The markup drawer's GDI toolbox: 64-band gradients, the seventeen fill
// styles (nine of them generated textures), bitmaps and icons drawn with
// colour effects, transparency and soft shadows, frames of a strip, and
// frame rectangles and lines in the line styles.
//
// Colours are COLORREF (0x00BBGGRR) except where a pixel of a 32-bit DIB
// section is meant (blue in the low byte, then green, red and alpha). All
// pixel work runs on 32-bit bottom-up DIB sections in one pass.
#pragma once

#include "app/htmlview/DibImage.h"
#include "win/icon.h"

// Fill styles (FillEffect). A style record may carry any number a text
// gives (FillEffect draws nothing for one it does not know).
enum FillStyle : int {
    kFillTransparent = -1,
    kFillSolid = 0,
    kFillHGradient = 1,
    kFillVGradient = 2,
    kFillHCGradient = 3,
    kFillVCGradient = 4,
    kFill3HGradient = 5,
    kFill3VGradient = 6,
    kFillNoise = 7,
    kFillDiagShade = 8,
    kFillHShade = 9,
    kFillVShade = 10,
    kFillHBump = 11,
    kFillVBump = 12,
    kFillSoftBump = 13,
    kFillHardBump = 14,
    kFillMetal = 15,
};

// Effect and style bits of the image drawing operations.
enum ImageEffect : DWORD {
    kEffectGrey = 0x0001,        // luma in every channel
    kEffectDarken = 0x0002,      // each channel x 0.75
    kEffectLighten = 0x0004,     // each channel x 1.25, at most 255
    kEffectColor = 0x0008,       // the given colour
    kEffectShadow = 0x0100,      // a hard shadow
    kEffectSoftShadow = 0x0200,  // a blurred shadow
    kEffectInvert = 0x8000,      // 255 - channel, after the others
};

// Line styles of DrawFrameRect and DrawStyledLine.
enum LineStyle : int {
    kLineNone = 0,
    kLineSolid = 1,
    kLineDash = 2,
    kLineDot = 3,
    kLineDashDot = 4,
    kLineDashDotDot = 5,
    kLineDouble = 6,
};

class CDrawManager {
public:
    CDrawManager();
    virtual ~CDrawManager();
    CDrawManager(const CDrawManager&) = delete;
    CDrawManager& operator=(const CDrawManager&) = delete;

    // The 8-bit bitmap the textures are generated in; it keeps its size and
    // palette until the next texture.
    CDibImage texture;
    // 1 when MakeEffectBitmap last saw a pixel with a non-zero alpha byte.
    int hasAlpha = 0;

    // Twice the icon's hot spot, (0, 0) for none.
    static SIZE GetIconSize(HICON icon);
    // (0, 0) for none.
    static SIZE GetBitmapSize(HBITMAP bitmap);

    // 64 bands from first to last colour, along x when horizontal, else y;
    // empty bands are not drawn.
    void FillGradient(HDC dc, const RECT& rect, COLORREF first, COLORREF last, BOOL horizontal);
    // The rectangle in a fill style (FillStyle); granularity and tint are
    // for the textures (styles 7 to 15).
    void FillEffect(HDC dc, int style, const RECT& rect, COLORREF begin, COLORREF middle, COLORREF end, int granularity,
                    int tint);
    // Generates a texture (styles 7 to 15) of the rectangle's size, from
    // (0, 0), in `texture`: palette indices over a palette that runs from end
    // through middle to begin, tinted towards begin by tint percent. The
    // random part takes the runtime's unseeded sequence. Nothing for an empty
    // size or another style. With a window (a part of the rectangle, from
    // its top-left corner) only that part is generated, as it lies in the
    // whole texture, and `texture` has the window's size.
    void RenderTexture(const RECT& rect, int style, int granularity, int tint, COLORREF begin, COLORREF middle,
                       COLORREF end, const RECT* window = nullptr);

    // The source tile repeated over the area, clipped at its right and bottom.
    void TileBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int tileWidth,
                 int tileHeight);
    // The source over the destination at a constant opacity (percent).
    void BlendBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int opacity);
    // The source over the destination by each source pixel's alpha byte.
    void AlphaBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY);

    // A new 32-bit section of the bitmap's top-left width x height with the
    // effects (ImageEffect) applied; masked pixels (the mask colour with
    // alpha 0) become 0 before the inversion. Sets hasAlpha when a pixel's
    // alpha byte is not 0. Null when it cannot be made.
    HBITMAP MakeEffectBitmap(HBITMAP bitmap, int width, int height, DWORD effects, BOOL masked, COLORREF maskColor,
                             COLORREF color);
    // The bitmap stretched to width x height at (x, y) with the effects of
    // style; a picture with alpha is blended, else drawn through its mask.
    // With shadow room the shadow bits draw a shadow in the colour at
    // (x + dx, y + dy) first (blurred by blurX, blurY for the soft shadow);
    // without a shadow bit the picture itself moves there.
    void DrawBitmapWithEffects(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, BOOL masked,
                               COLORREF maskColor, DWORD style, BOOL shadowRoom, int dx, int dy, int blurX, int blurY,
                               COLORREF color);
    // As DrawBitmapWithEffects for an icon, through its own mask.
    void DrawIconWithEffects(HDC dc, int x, int y, int width, int height, HICON icon, DWORD style, BOOL shadowRoom,
                             int dx, int dy, int blurX, int blurY, COLORREF color);
    // Frame index of a strip of frameWidth x frameHeight frames (left to
    // right, then top to bottom), drawn as DrawBitmapWithEffects draws.
    void DrawStripFrame(HDC dc, int x, int y, int width, int height, HBITMAP strip, int index, int frameWidth,
                        int frameHeight, BOOL masked, COLORREF maskColor, DWORD style, BOOL shadowRoom, int dx, int dy,
                        int blurX, int blurY, COLORREF color);

    // Darkens the area by the mask: each pixel by the mask's blue byte / 255
    // or, with gradient, by the box blur (blurX x blurY, odd, at least 1) of
    // the mask shrunk by the blur.
    void DrawShadow(HDC dc, int x, int y, int width, int height, HBITMAP mask, BOOL gradient, int blurX, int blurY);
    // The two halves of DrawShadow: the factors (width x height, the rows of
    // a bottom-up section) of the mask, and the area darkened by them.
    bool BuildShadowFactors(int width, int height, HBITMAP mask, BOOL gradient, int blurX, int blurY, double* factors);
    void ApplyShadowFactors(HDC dc, int x, int y, int width, int height, const double* factors);
    // The mean of each kernelX x kernelY window around a pixel of the blue
    // bytes, as a fraction of 255; outside the pixels counts as 255.
    // Running sums: the cost does not grow with the kernel.
    static void BoxBlurFactors(int width, int height, const DWORD* pixels, int kernelX, int kernelY, double* out);

    // A new icon of the icon stretched to width x height; null when it cannot be made.
    static HICON ResizeIcon(HICON icon, int width, int height);

    // A frame on the rectangle: top and left in the first colour, right and
    // bottom in the second, in a line style (LineStyle) of width.
    void DrawFrameRect(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight, int style, int width);
    void DrawStyledLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color, int style, int width);

    // Colour operations, each channel alone, truncated; the top byte of the
    // result is 0. LumaOfPixel takes a DIB pixel, the others any order.
    static DWORD LumaOfPixel(DWORD pixel);
    static COLORREF LumaOfColorRef(COLORREF color);
    static DWORD InvertColor(DWORD color);
    static DWORD DarkenColor(DWORD color, double factor);
    static DWORD LightenColor(DWORD color, double factor);
    static DWORD MixColors(DWORD a, double factorA, DWORD b, double factorB);
};
