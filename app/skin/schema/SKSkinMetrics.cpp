/*
 * Builds the fonts, sizes, colours and brushes that a skin schema may override, and reads the
 * typed properties of one skin class through a per-class cache. RefreshMetrics starts from the
 * system values. When the host sets SK_APPLY_METRICS, it takes sizes and fonts from the schema's
 * SYSMETRICS class. Colours come from the schema, or else from a fallback table passed through the
 * host's colour filters. Every class getter goes through FindProperty, and images go through the
 * class's own image map.
 */
#include "app/skin/schema/SKSkinMetrics.h"

#include <algorithm>

#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/schema/SKSkinHost.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "win/gdi.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

// Fallback colour for each system colour index, used when the schema gives none; the refresh loops
// walk all 31 entries.
const COLORREF CSKSkinManagerMetrics::kDefaultColors[31] = {
    0xC0C0C0, 0xA56E3A, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000,
    0xDFDFDF, 0x000000, 0xE1FFFF, 0xB4B4B4, 0xFF0000, 0xD08410, 0xB5B5B5, 0x800000, 0xC0C0C0,
};

namespace {

// A brush leaves its field before it is deleted: a redirected DeleteObject
// refuses the brushes the metrics still hold.
void MetricsRemakeBrush(HBRUSH* brush, COLORREF color)
{
    HBRUSH old = *brush;
    *brush = nullptr;
    if (old)
        DeleteObject(old);
    *brush = CreateSolidBrush(color);
}

void MetricsRemakeFont(CFont& font, const LOGFONTW& logFont)
{
    font.DeleteObject();
    font.CreateFontIndirect(&logFont);
}

}  // namespace

CSKSkinManagerMetrics::CSKSkinManagerMetrics(CSKSkinManagerSchema* schema) : m_schema(schema)
{
    // Every entry starts as COLORREF(-1), a value no table entry holds, so the first refresh
    // treats each colour as changed.
    for (COLORREF& color : m_colors)
        color = COLORREF(-1);
}

CSKSkinManagerMetrics::~CSKSkinManagerMetrics()
{
    DestroyMetrics();
}

void CSKSkinManagerMetrics::DestroyMetrics()
{
    m_captionFont.DeleteObject();
    m_menuFont.DeleteObject();
    m_smallCaptionFont.DeleteObject();
    for (HBRUSH& brush : m_brushes)
        DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&brush));
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_faceBrush));
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_tabBodyBrush));
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_windowBrush));
}

// Clears the field before deleting it, so IsMetricsBrush stops matching the handle during
// deletion. Returns FALSE for a null pointer or an empty field.
BOOL CSKSkinManagerMetrics::DeleteGdiObject(HGDIOBJ* object)
{
    if (!object || !*object)
        return FALSE;
    HGDIOBJ old = *object;
    *object = nullptr;
    return DeleteObject(old);
}

// Matches the face, tab-body and window brushes and every per-colour brush. Null and non-brush
// handles give FALSE.
BOOL CSKSkinManagerMetrics::IsMetricsBrush(HGDIOBJ object) const
{
    if (!object || GetObjectType(object) != OBJ_BRUSH)
        return FALSE;
    if (object == m_faceBrush || object == m_tabBodyBrush || object == m_windowBrush)
        return TRUE;
    for (HBRUSH brush : m_brushes) {
        if (brush == object)
            return TRUE;
    }
    return FALSE;
}

void CSKSkinManagerMetrics::RefreshMetrics()
{
    // Without a schema, colours follow the system and the per-colour brushes are dropped. Fonts,
    // sizes and the other three brushes are left as they were.
    if (!m_schema) {
        for (int i = 0; i < 31; ++i) {
            m_colors[i] = GetSysColor(i);
            DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_brushes[i]));
        }
        return;
    }
    m_refreshing = TRUE;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    MetricsRemakeFont(m_captionFont, metrics.lfCaptionFont);
    MetricsRemakeFont(m_smallCaptionFont, metrics.lfSmCaptionFont);
    MetricsRemakeFont(m_menuFont, metrics.lfMenuFont);

    int border = 1;
    if (!SystemParametersInfoW(SPI_GETBORDER, 0, &border, 0))
        border = 1;
    m_borderWidth = border;
    m_cxBorder = GetSystemMetrics(SM_CXBORDER);
    m_cyBorder = GetSystemMetrics(SM_CYBORDER);
    m_cxEdge = GetSystemMetrics(SM_CXEDGE);
    m_cyEdge = GetSystemMetrics(SM_CYEDGE);
    m_cxHScroll = GetSystemMetrics(SM_CXHSCROLL);
    m_cyHScroll = GetSystemMetrics(SM_CYHSCROLL);
    m_cxVScroll = GetSystemMetrics(SM_CXVSCROLL);
    m_cyVScroll = GetSystemMetrics(SM_CYVSCROLL);
    // The system values are kept apart from the fields the schema may change below.
    m_systemVScrollWidth = m_cxVScroll;
    m_captionHeight = m_systemCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    m_smallCaptionHeight = m_systemSmallCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);

    ISKSkinHost* manager = m_schema->GetManager();
    const int sysMetrics = CSKSkinManagerSchema::ClassIdFromName(L"SYSMETRICS");
    // Schema sizes and fonts apply only under SK_APPLY_METRICS. Colours below are read from the
    // schema either way.
    if (manager && (manager->GetApplyFlags() & SK_APPLY_METRICS)) {
        int value = 0;
        if (SUCCEEDED(m_schema->QueryInt(sysMetrics, 0, 0, kSKPropCaptionBarHeight, &value)))
            m_captionHeight = value;
        // Each caption height ends one above its source, whether that is the schema or the system:
        // a system height of 22 becomes 23.
        ++m_captionHeight;
        if (SUCCEEDED(m_schema->QueryInt(sysMetrics, 0, 0, kSKPropSmCaptionBarHeight, &value)))
            m_smallCaptionHeight = value;
        ++m_smallCaptionHeight;
        // Only positive values replace the system scroll sizes, and each value sets both the
        // vertical and the horizontal field.
        if (SUCCEEDED(m_schema->QueryInt(sysMetrics, 0, 0, kSKPropScrollBarWidth, &value)) && value > 0)
            m_cxVScroll = m_cxHScroll = value;
        if (SUCCEEDED(m_schema->QueryInt(sysMetrics, 0, 0, kSKPropScrollBarHeight, &value)) && value > 0)
            m_cyVScroll = m_cyHScroll = value;
        LOGFONTW font{};
        if (SUCCEEDED(m_schema->QueryFont(sysMetrics, 0, 0, kSKPropCaptionFont, &font)))
            MetricsRemakeFont(m_captionFont, font);
        if (SUCCEEDED(m_schema->QueryFont(sysMetrics, 0, 0, kSKPropSmallCaptionFont, &font)))
            MetricsRemakeFont(m_smallCaptionFont, font);
        if (SUCCEEDED(m_schema->QueryFont(sysMetrics, 0, 0, kSKPropMenuFont, &font)))
            MetricsRemakeFont(m_menuFont, font);
    }

    for (int i = 0; i < 31; ++i) {
        const COLORREF old = m_colors[i];
        // The old colour is kept only to decide whether the brush must be remade.
        m_colors[i] = COLORREF(-1);
        COLORREF color = 0;
        // A schema colour is used as returned. Only the kDefaultColors fallback goes through the
        // host's filters here, and it stays unfiltered when there is no host.
        if (FAILED(m_schema->QueryColor(sysMetrics, 0, 0, kSKPropSysColorFirst + i, &color))) {
            color = kDefaultColors[i];
            if (manager)
                manager->ApplyColorFilters(color);
        }
        m_colors[i] = color;
        // An unchanged colour keeps its existing brush handle.
        if (color != old || !m_brushes[i])
            MetricsRemakeBrush(&m_brushes[i], color);
    }
    // These follow the table just filled, so they must come after the loop. The face and window
    // brushes are remade on every refresh, and the tab-body brush is dropped.
    m_edgeLight = m_colors[COLOR_3DLIGHT];
    m_edgeHighlight = m_colors[COLOR_BTNHIGHLIGHT];
    m_edgeShadow = m_colors[COLOR_BTNSHADOW];
    m_edgeDarkShadow = m_colors[COLOR_3DDKSHADOW];
    MetricsRemakeBrush(&m_faceBrush, m_colors[COLOR_BTNFACE]);
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_tabBodyBrush));
    MetricsRemakeBrush(&m_windowBrush, m_colors[COLOR_WINDOW]);
    m_refreshing = FALSE;
}

CSKSkinManagerClass::CSKSkinManagerClass(CSKSkinManagerSchema* schema, LPCWSTR className, int classId)
    : m_schema(schema), m_className(className ? className : L""), m_classId(classId)
{
    m_cache.InitHashTable(199);
}

CSKSkinManagerClass::~CSKSkinManagerClass() = default;

// Results are cached by part, state and property, not by type. A schema miss is cached as null. A
// property of the wrong type returns null uncached, so it is looked up again on each call.
CSKSkinManagerSchemaProperty* CSKSkinManagerClass::FindProperty(int type, int part, int state, int propertyId)
{
    const unsigned int key = MakeCacheKey(part, state, propertyId);
    CSKSkinManagerSchemaProperty* property = nullptr;
    if (m_cache.Lookup(key, property))
        return property;
    property = m_schema ? m_schema->FindProperty(m_classId, part, state, propertyId) : nullptr;
    if (!property) {
        m_cache.SetAt(key, nullptr);
        return nullptr;
    }
    if (property->m_type != type)
        return nullptr;
    m_cache.SetAt(key, property);
    return property;
}

CString CSKSkinManagerClass::GetThemeString(int part, int state, int propertyId, LPCWSTR defaultValue)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypeString, part, state, propertyId);
    return property ? property->m_string : CString(defaultValue ? defaultValue : L"");
}

int CSKSkinManagerClass::GetThemeInt(int part, int state, int propertyId, int defaultValue)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypeInt, part, state, propertyId);
    return property ? property->m_int : defaultValue;
}

BOOL CSKSkinManagerClass::GetThemeBool(int part, int state, int propertyId, BOOL defaultValue)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypeBool, part, state, propertyId);
    return property ? property->m_int : defaultValue;
}

COLORREF CSKSkinManagerClass::GetThemeColor(int part, int state, int propertyId, COLORREF defaultValue)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypeColor, part, state, propertyId);
    if (!property)
        return defaultValue;
    COLORREF color = COLORREF(property->m_int);
    // The schema colour passes through the host's filters on each call; the default is returned
    // unfiltered.
    if (m_schema && m_schema->GetManager())
        m_schema->GetManager()->ApplyColorFilters(color);
    return color;
}

RECT CSKSkinManagerClass::GetThemeRect(int part, int state, int propertyId, int left, int top, int right, int bottom)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypeRect, part, state, propertyId);
    return property ? property->m_rect : RECT{left, top, right, bottom};
}

int CSKSkinManagerClass::GetThemeEnumValue(int part, int state, int propertyId, int defaultValue)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypeEnum, part, state, propertyId);
    return property ? property->m_int : defaultValue;
}

POINT CSKSkinManagerClass::GetThemePosition(int part, int state, int propertyId, int x, int y)
{
    const CSKSkinManagerSchemaProperty* property = FindProperty(kSKTypePosition, part, state, propertyId);
    return property ? property->m_position : POINT{x, y};
}

CSKSkinImage* CSKSkinManagerClass::GetImage(LPCWSTR fileName)
{
    // Images are cached per class and loaded through the schema's reader.
    return m_schema ? m_images.GetImage(m_schema->GetReader(), fileName, m_schema) : nullptr;
}

SIZE CSKSkinManagerClass::GetImageSize(LPCWSTR fileName)
{
    CSKSkinImage* image = GetImage(fileName);
    return image ? image->GetExtent() : SIZE{0, 0};
}

BOOL CSKSkinManagerClass::DrawThemeBackground(HDC dc, int part, int state, const RECT* rect)
{
    return m_schema ? m_schema->PaintBackground(dc, this, part, state, rect) : FALSE;
}

BOOL CSKSkinManagerClass::DrawThemeText(HDC dc, int part, int state, LPCWSTR text, UINT format, const RECT* rect)
{
    // Leaves the DC in transparent mode with the theme text colour selected.
    SetBkMode(dc, TRANSPARENT);
    // A null rect gives an empty area, and only the left and right caption margins narrow it.
    RECT area = rect ? *rect : RECT{};
    const RECT margins = GetThemeRect(part, state, kSKPropCaptionMargins);
    area.left += margins.left;
    area.right -= margins.right;
    const COLORREF color = GetThemeColor(part, state, kSKPropTextColor, GetTextColor(dc));
    SetTextColor(dc, color);
    if (GetThemeEnumValue(part, state, kSKPropContentAlignment, 0) == 1)
        format |= DT_CENTER;
    // With shadow type 1 and a nonzero offset, the text is drawn first in the shadow colour at the
    // shifted area, then again on top in the text colour.
    if (GetThemeEnumValue(part, state, kSKPropTextShadowType, 0) == 1) {
        const POINT offset = GetThemePosition(part, state, kSKPropTextShadowOffset);
        if (offset.x != 0 || offset.y != 0) {
            RECT shadow = area;
            OffsetRect(&shadow, offset.x, offset.y);
            SetTextColor(dc, GetThemeColor(part, state, kSKPropTextShadowColor, COLORREF(-1)));
            DrawTextW(dc, text, -1, &shadow, format);
            SetTextColor(dc, color);
        }
    }
    DrawTextW(dc, text, -1, &area, format);
    return TRUE;
}

BOOL CSKSkinManagerClass::GetThemePartSize(int part, int state, const RECT* rect, int sizeKind, SIZE* size)
{
    if (GetThemeEnumValue(part, state, kSKPropBgType, 0) != 0)
        return FALSE;
    // ImageFile is used when the select type is 0 or a glyph type is set. Otherwise ImageFile1 is
    // tried, falling back to ImageFile when it is empty.
    const bool first = GetThemeEnumValue(part, state, kSKPropImageSelectType, 0) == 0 ||
                       GetThemeEnumValue(part, state, kSKPropGlyphType, 0) != 0;
    CString name = GetThemeString(part, state, first ? kSKPropImageFile : kSKPropImageFile1);
    if (name.IsEmpty() && !first)
        name = GetThemeString(part, state, kSKPropImageFile);
    if (name.IsEmpty())
        return FALSE;
    CSKSkinImage* image = GetImage(name);
    if (!image)
        return FALSE;
    const int count = GetThemeInt(part, state, kSKPropImageCount, 1);
    SIZE trueSize = image->GetExtent();
    // Layout 1 places the frames side by side, and any other layout stacks them. With a clamped
    // count of 4, a 200x30 strip in layout 1 gives a 50x30 frame.
    if (GetThemeEnumValue(part, state, kSKPropImageLayout, 1) == 1)
        trueSize.cx /= skinbounds::ClampImageCount(count, trueSize.cx);
    else
        trueSize.cy /= skinbounds::ClampImageCount(count, trueSize.cy);
    // A null size still returns TRUE, which only tells that the part has a usable image.
    if (!size)
        return TRUE;
    // Kind 1 gives the frame size. Kind 2 gives the frame size for sizing type 0, and otherwise
    // the rect's size, or zero without a rect. Uniform sizing then rescales the width: an 80x40
    // rect with a 50x20 frame gives a width of 100. Any other kind leaves size untouched.
    if (sizeKind == 1) {
        *size = trueSize;
    } else if (sizeKind == 2) {
        if (GetThemeEnumValue(part, state, kSKPropSizingType, 1) == 0) {
            *size = trueSize;
        } else {
            *size = rect ? SIZE{rect->right - rect->left, rect->bottom - rect->top} : SIZE{0, 0};
            if (GetThemeBool(part, state, kSKPropUniformSizing, FALSE) && trueSize.cy)
                size->cx = MulDiv(size->cy, trueSize.cx, trueSize.cy);
        }
    }
    return TRUE;
}
