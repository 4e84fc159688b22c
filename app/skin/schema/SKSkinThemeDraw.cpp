// The schema's theme drawing: backgrounds from images or border fills,
// image glyphs, caption button sizes and frame border widths.
#include <algorithm>

#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "app/skin/schema/SKThemeWindow.h"
#include "win/gdi.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"
#include "win/window.h"

namespace {

// Paints a solid rectangle by drawing an empty text run with ETO_OPAQUE, which fills the given
// rectangle with the DC's background color. The previous background color is then restored so the
// caller's DC state is left as it was.
void ThemeFillRect(HDC dc, int x, int y, int cx, int cy, COLORREF color)
{
    const RECT rect{x, y, x + cx, y + cy};
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The frame of index state - 1 (the first for state 0 or beyond the count).
RECT ThemeFrameRect(int state, int count, BOOL horizontal, SIZE frame)
{
    // A state of 0, a negative state, or a state above the count falls back to the first frame.
    // For example, with count 4, state 3 and a horizontal 20x16 frame, index 2 gives the rectangle
    // {40, 0, 60, 16}.
    const int index = state >= 1 && state <= count ? state - 1 : 0;
    if (horizontal)
        return RECT{index * frame.cx, 0, (index + 1) * frame.cx, frame.cy};
    return RECT{0, index * frame.cy, frame.cx, (index + 1) * frame.cy};
}

// The image count bounded by what the image holds: at least 1, and no more
// frames than the image has pixels along its layout.
int ThemeImageCount(const CSKSkinImage* image, int count, BOOL horizontal)
{
    // The width bounds a horizontal strip and the height bounds a vertical one. The result is used
    // as the divisor in ThemeFrameSize.
    return skinbounds::ClampImageCount(count, horizontal ? image->GetWidth() : image->GetHeight());
}

// Only the layout axis is divided, and integer division drops the remainder. A 100-pixel-wide
// horizontal strip with count 3 gives 33-pixel frames, and the last pixel column is never used.
// The count must be nonzero, which ThemeImageCount ensures.
SIZE ThemeFrameSize(const CSKSkinImage* image, int count, BOOL horizontal)
{
    return SIZE{horizontal ? image->GetWidth() / count : image->GetWidth(),
                horizontal ? image->GetHeight() : image->GetHeight() / count};
}

// The image name of a background: IMAGEFILE1 when images are chosen by
// size and there is no glyph, with IMAGEFILE behind it; empty for none.
CString ThemeBackgroundImageName(CSKSkinManagerClass* skinClass, int part, int state)
{
    const bool first = skinClass->GetThemeEnumValue(part, state, kSKPropImageSelectType, 0) == 0 ||
                       skinClass->GetThemeEnumValue(part, state, kSKPropGlyphType, 0) != 0;
    CString name = skinClass->GetThemeString(part, state, first ? kSKPropImageFile : kSKPropImageFile1);
    // The IMAGEFILE fallback applies only on the IMAGEFILE1 path. On the first path an empty
    // IMAGEFILE yields an empty name, so nothing is drawn.
    if (name.IsEmpty() && !first)
        name = skinClass->GetThemeString(part, state, kSKPropImageFile);
    return name;
}

}  // namespace

BOOL CSKSkinManagerSchema::PaintBackground(HDC dc, CSKSkinManagerClass* skinClass, int part, int state,
                                           const RECT* rect)
{
    if (!skinClass || !rect)
        return FALSE;
    // Background type 1 is a border fill and type 0 is an image. Any other type paints nothing but
    // still reports success.
    const int bgType = skinClass->GetThemeEnumValue(part, state, kSKPropBgType, 0);
    if (bgType == 1)
        return PaintBorderFill(dc, skinClass, part, state, rect);
    if (bgType != 0)
        return TRUE;
    const CString name = ThemeBackgroundImageName(skinClass, part, state);
    if (name.IsEmpty())
        return FALSE;
    RECT margins = skinClass->GetThemeRect(part, state, kSKPropSizingMargins);
    CSKSkinImage* image = skinClass->GetImage(name);
    if (!image)
        return FALSE;
    // When the layout property is absent, the default of 1 means frames run horizontally.
    const BOOL horizontal = skinClass->GetThemeEnumValue(part, state, kSKPropImageLayout, 1) == 1;
    const int count = ThemeImageCount(image, skinClass->GetThemeInt(part, state, kSKPropImageCount, 1), horizontal);
    const SIZE frame = ThemeFrameSize(image, count, horizontal);
    // Color-key transparency is used only for images without alpha. Alpha images ignore the
    // transparent flag.
    const BOOL transparency =
        image->IsAlpha() ? FALSE : skinClass->GetThemeBool(part, state, kSKPropTransparent, FALSE);
    RECT dest = *rect;
    const int sizingType = skinClass->GetThemeEnumValue(part, state, kSKPropSizingType, 1);
    // Sizing type 0 draws the frame at its own size inside the rectangle. The stretch mark only
    // shrinks it to fit the rectangle.
    if (sizingType == 0) {
        int w = frame.cx;
        int h = frame.cy;
        if (skinClass->GetThemeInt(part, state, kSKPropTrueSizeStretchMark, 0) > 0) {
            w = std::min<int>(w, rect->right - rect->left);
            h = std::min<int>(h, rect->bottom - rect->top);
        }
        // The max keeps the frame's left or top edge inside the rectangle when the frame is
        // larger. For a rect from 0 to 10 and a 16-pixel frame, (10 - 16) / 2 = -3 becomes 0.
        const int x = std::max<int>((rect->left + rect->right - w) / 2, rect->left);
        const int y = std::max<int>((rect->top + rect->bottom - h) / 2, rect->top);
        // Vertical alignment 2 pins the frame to the rectangle's bottom. Any other value centers
        // it.
        if (skinClass->GetThemeEnumValue(part, state, kSKPropVAlign, 0) == 2)
            dest = RECT{x, rect->bottom - h, x + w, rect->bottom};
        else
            dest = RECT{x, y, x + w, y + h};
        // Margins are cleared because a true-size frame is never stretched, so there is nothing
        // for them to protect.
        margins = RECT{};
    }
    const RECT src = ThemeFrameRect(state, count, horizontal, frame);
    // COLORREF(-1) means no key color. Magenta is used when the skin enables transparency but
    // names no color.
    const COLORREF transparent =
        transparency ? skinClass->GetThemeColor(part, state, kSKPropTransparentColor, RGB(255, 0, 255)) : COLORREF(-1);
    BOOL borderOnly = skinClass->GetThemeBool(part, state, kSKPropBorderOnly, FALSE);
    // Frame border parts of the window class, left through small bottom, are always drawn in full,
    // whatever their border-only setting.
    if (skinClass->GetClassId() == m_windowClassId && part >= kSKWindowPartFrameLeft &&
        part <= kSKWindowPartSmallFrameBottom)
        borderOnly = FALSE;
    image->SetMirrorPermission(skinClass->GetThemeBool(part, state, kSKPropMirrorImage, TRUE));
    image->FindSolidAreas(count, horizontal, margins);
    image->DrawImage(dc, dest, src, margins, transparent, sizingType, borderOnly);
    // Glyph type 1 draws the glyph over the finished background. It receives the whole rectangle,
    // because PaintGlyph applies the content margins itself.
    if (skinClass->GetThemeEnumValue(part, state, kSKPropGlyphType, 0) == 1)
        PaintGlyph(dc, skinClass, part, state, rect);
    return TRUE;
}

BOOL CSKSkinManagerSchema::PaintBorderFill(HDC dc, CSKSkinManagerClass* skinClass, int part, int state,
                                           const RECT* rect)
{
    // The border is trimmed from a copy, so the caller's rectangle is not changed.
    RECT r = *rect;
    const int size = skinClass->GetThemeInt(part, state, kSKPropBorderSize, 1);
    const COLORREF border = skinClass->GetThemeColor(part, state, kSKPropBorderColor, COLORREF(-1));
    const COLORREF fill = skinClass->GetThemeColor(part, state, kSKPropFillColor, COLORREF(-1));
    const BOOL borderOnly = skinClass->GetThemeBool(part, state, kSKPropBorderOnly, FALSE);
    // The border is painted as four strips. The top and bottom strips span the full width, and the
    // side strips fill only the height between them, so no pixel is painted twice. For rect {0, 0,
    // 10, 8} and size 1, the sides run from y 1 for 6 rows.
    if (size > 0 && border != COLORREF(-1)) {
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        ThemeFillRect(dc, r.left, r.top, width, size, border);
        ThemeFillRect(dc, r.left, r.bottom - size, width, size, border);
        ThemeFillRect(dc, r.left, r.top + size, size, height - 2 * size, border);
        ThemeFillRect(dc, r.right - size, r.top + size, size, height - 2 * size, border);
        InflateRect(&r, -size, -size);
    }
    // Without a border, the fill covers the whole rectangle. With a border, it covers only the
    // area inside it, and it is skipped entirely for border-only parts or when no fill color is
    // set.
    if (fill != COLORREF(-1) && !borderOnly)
        ThemeFillRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, fill);
    return TRUE;
}

BOOL CSKSkinManagerSchema::PaintGlyph(HDC dc, CSKSkinManagerClass* skinClass, int part, int state, const RECT* rect)
{
    // The count is forced to at least 1 here, and ThemeImageCount bounds it again by the image's
    // pixels below.
    const int count = std::max(1, skinClass->GetThemeInt(part, state, kSKPropImageCount, 1));
    const BOOL horizontal = skinClass->GetThemeEnumValue(part, state, kSKPropImageLayout, 1) == 1;
    const RECT margins = skinClass->GetThemeRect(part, state, kSKPropContentMargins);
    const RECT content{rect->left + margins.left, rect->top + margins.top, rect->right - margins.right,
                       rect->bottom - margins.bottom};
    int property = kSKPropGlyphImageFile;
    // Select type 1 picks the glyph among IMAGEFILE1 to IMAGEFILE5 by the content size. Any other
    // type uses the glyph image property.
    if (skinClass->GetThemeEnumValue(part, state, kSKPropImageSelectType, 0) == 1) {
        property = SelectGlyphImage(skinClass, part, state, content, count, horizontal);
        if (property == -1)
            return FALSE;
    }
    const CString name = skinClass->GetThemeString(part, state, property);
    if (name.IsEmpty())
        return FALSE;
    CSKSkinImage* image = skinClass->GetImage(name);
    if (!image)
        return FALSE;
    const SIZE glyph = ThemeFrameSize(image, ThemeImageCount(image, count, horizontal), horizontal);
    const BOOL transparency =
        image->IsAlpha() ? FALSE : skinClass->GetThemeBool(part, state, kSKPropGlyphTransparent, FALSE);
    // The x position is centered without clamping, so a glyph wider than the content overhangs
    // both sides. The y position is clamped to the content's top.
    const int x = (content.left + content.right - glyph.cx) / 2;
    const int y = std::max<int>((content.top + content.bottom - glyph.cy) / 2, content.top);
    const RECT dest{x, y, x + glyph.cx, y + glyph.cy};
    const RECT src = ThemeFrameRect(state, ThemeImageCount(image, count, horizontal), horizontal, glyph);
    const COLORREF transparent =
        transparency ? skinClass->GetThemeColor(part, state, kSKPropTransparentColor, RGB(255, 0, 255)) : COLORREF(-1);
    // The glyph is drawn at true size (sizing type 0) with no margins and no border-only trimming.
    image->DrawImage(dc, dest, src, RECT{}, transparent, 0, FALSE);
    return TRUE;
}

int CSKSkinManagerSchema::SelectGlyphImage(CSKSkinManagerClass* skinClass, int part, int state, const RECT& content,
                                           int count, BOOL horizontal)
{
    // The loop walks the property ids from kSKPropImageFile5 down to kSKPropImageFile1 and returns
    // the first image whose single frame fits the content. For a 20x20 content area, a 32x32
    // IMAGEFILE5 frame is skipped and a 16x16 IMAGEFILE3 frame is chosen. Unnamed slots are
    // skipped.
    for (int property = kSKPropImageFile5; property >= kSKPropImageFile1; --property) {
        const CString name = skinClass->GetThemeString(part, state, property);
        if (name.IsEmpty())
            continue;
        SIZE size = skinClass->GetImageSize(name);
        // An image that reports a 0x0 size ends the whole selection with -1, so PaintGlyph draws
        // nothing.
        if (size.cx == 0 && size.cy == 0)
            return -1;
        if (horizontal)
            size.cx /= skinbounds::ClampImageCount(count, size.cx);
        else
            size.cy /= skinbounds::ClampImageCount(count, size.cy);
        // IMAGEFILE1 is taken whether or not it fits, as the last image in the walk.
        if (property == kSKPropImageFile1)
            return property;
        if (content.bottom - content.top >= size.cy && content.right - content.left >= size.cx)
            return property;
    }
    // When no image is named at all, the plain image file property is used.
    return kSKPropImageFile;
}

SIZE CSKSkinManagerSchema::CaptionButtonSize(CSKSkinManagerClass* windowClass, int height)
{
    const SIZE square{height, height};
    if (!windowClass)
        return square;
    // The size is taken from the close button's state-1 background. A missing class, a non-image
    // background or a missing image gives a height-by-height square.
    const int part = 18;  // CLOSEBUTTON
    if (windowClass->GetThemeEnumValue(part, 1, kSKPropBgType, 0) != 0)
        return square;
    const CString name = ThemeBackgroundImageName(windowClass, part, 1);
    if (name.IsEmpty())
        return square;
    CSKSkinImage* image = windowClass->GetImage(name);
    if (!image)
        return square;
    const BOOL horizontal = windowClass->GetThemeEnumValue(part, 1, kSKPropImageLayout, 1) == 1;
    const int count = ThemeImageCount(image, windowClass->GetThemeInt(part, 1, kSKPropImageCount, 1), horizontal);
    const SIZE frame = ThemeFrameSize(image, count, horizontal);
    if (frame.cy <= 0)
        return square;
    // The frame width is scaled to the caption height, plus MulDiv(cx - cy, 4, cy). A 30x20 frame
    // at height 18 gives 2 + 27 = 29 pixels wide. A square frame gives exactly the height.
    return SIZE{MulDiv(frame.cx - frame.cy, 4, frame.cy) + MulDiv(frame.cx, height, frame.cy), height};
}

int CSKSkinManagerSchema::BorderUnits(DWORD style, DWORD exStyle, BOOL countFrame, BOOL countClientEdge) const
{
    // The window edge (2) takes precedence over the static edge (1). A caption or modal frame adds
    // 1, and a thick frame adds the metrics border width (1 without metrics). For
    // WS_EX_WINDOWEDGE, WS_CAPTION and WS_THICKFRAME with border width 4, the result is 7.
    int units = 0;
    if (countFrame) {
        if (exStyle & WS_EX_WINDOWEDGE)
            units = 2;
        else if (exStyle & WS_EX_STATICEDGE)
            units = 1;
        if ((style & WS_CAPTION) || (exStyle & WS_EX_DLGMODALFRAME))
            ++units;
        if (style & WS_THICKFRAME)
            units += m_metrics ? m_metrics->m_borderWidth : 1;
    }
    if (countClientEdge && (exStyle & WS_EX_CLIENTEDGE))
        units += 2;
    return units;
}

RECT CSKSkinManagerSchema::FrameBordersForStyle(DWORD style, DWORD exStyle) const
{
    // Without metrics there is no caption height, so only the border units remain.
    const int caption =
        m_metrics ? ((exStyle & WS_EX_TOOLWINDOW) ? m_metrics->m_smallCaptionHeight : m_metrics->m_captionHeight) : 0;
    // A window counts as maximized only if it has both caption bits set (WS_DLGFRAME and
    // WS_BORDER), has WS_MAXIMIZE, and is not a child.
    const bool maximized = (style & WS_DLGFRAME) && (style & WS_BORDER) && (style & WS_MAXIMIZE) && !(style & WS_CHILD);
    if (!maximized) {
        RECT borders{};
        // Only a full caption, with both bits set, reserves the caption height at the top.
        if ((style & WS_CAPTION) == WS_CAPTION)
            borders.top = caption;
        // The client edge is left out of the units here because it is added below in edge metrics.
        // Counting it in both places would double it.
        const int n = BorderUnits(style, exStyle, TRUE, FALSE);
        const int cx = m_metrics ? m_metrics->m_cxBorder : 1;
        const int cy = m_metrics ? m_metrics->m_cyBorder : 1;
        borders.left += n * cx;
        borders.right += n * cx;
        borders.top += n * cy;
        borders.bottom += n * cy;
        if (exStyle & WS_EX_CLIENTEDGE) {
            const int ex = m_metrics ? m_metrics->m_cxEdge : 2;
            const int ey = m_metrics ? m_metrics->m_cyEdge : 2;
            borders.left += ex;
            borders.right += ex;
            borders.top += ey;
            borders.bottom += ey;
        }
        return borders;
    }
    // For a maximized window, the border width comes from the system's own frame for the style:
    // its left overhang is applied to every side, and the skin's caption height is added to the
    // top.
    RECT frame{0, 0, 100, 100};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int b = -frame.left;
    return RECT{b, caption + b, b, b};
}

RECT CSKSkinManagerSchema::FrameBordersForWindow(HWND window) const
{
    return FrameBordersForStyle(DWORD(GetWindowLongW(window, GWL_STYLE)), DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
}
