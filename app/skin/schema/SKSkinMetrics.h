// What the skin makes of the system look (colours and their brushes,
// fonts, caption and scroll-bar sizes), and the skin classes: one theme
// class of a schema with its property and image caches and the theme
// drawing entry points.
#pragma once

#include "app/skin/schema/SKSkinImageMap.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/classlib/classlib.h"

class CSKSkinManagerMetrics {
public:
    explicit CSKSkinManagerMetrics(CSKSkinManagerSchema* schema);
    virtual ~CSKSkinManagerMetrics();
    CSKSkinManagerMetrics(const CSKSkinManagerMetrics&) = delete;
    CSKSkinManagerMetrics& operator=(const CSKSkinManagerMetrics&) = delete;

    virtual void RefreshMetrics();
    // Index 0 to 30; 0 above.
    COLORREF GetColor(int index) const { return index >= 0 && index < 31 ? m_colors[index] : 0; }
    HBRUSH GetBrush(int index) const { return index >= 0 && index < 31 ? m_brushes[index] : nullptr; }
    BOOL IsMetricsBrush(HGDIOBJ object) const;
    static BOOL DeleteGdiObject(HGDIOBJ* object);
    void DestroyMetrics();
    BOOL IsRefreshing() const { return m_refreshing; }

    CFont m_captionFont;
    CFont m_menuFont;
    CFont m_smallCaptionFont;
    CSKSkinManagerSchema* m_schema;
    HBRUSH m_faceBrush = nullptr;
    HBRUSH m_tabBodyBrush = nullptr;
    HBRUSH m_windowBrush = nullptr;
    COLORREF m_edgeLight = 0;
    COLORREF m_edgeHighlight = 0;
    COLORREF m_edgeShadow = 0;
    COLORREF m_edgeDarkShadow = 0;
    COLORREF m_colors[31];
    HBRUSH m_brushes[31] = {};
    int m_borderWidth = 1;
    int m_cxBorder = 1;
    int m_cyBorder = 1;
    int m_cxEdge = 2;
    int m_cyEdge = 2;
    int m_cxHScroll = 0;
    int m_cyHScroll = 0;
    int m_cxVScroll = 0;
    int m_cyVScroll = 0;
    int m_captionHeight = 0;
    int m_smallCaptionHeight = 0;
    int m_systemCaptionHeight = 0;
    int m_systemSmallCaptionHeight = 0;
    int m_systemVScrollWidth = 0;
    BOOL m_refreshing = FALSE;

    // The colour of index i where the skin has none.
    static const COLORREF kDefaultColors[31];
};

class CSKSkinManagerClass {
public:
    CSKSkinManagerClass(CSKSkinManagerSchema* schema, LPCWSTR className, int classId);
    virtual ~CSKSkinManagerClass();
    CSKSkinManagerClass(const CSKSkinManagerClass&) = delete;
    CSKSkinManagerClass& operator=(const CSKSkinManagerClass&) = delete;

    static unsigned int MakeCacheKey(int part, int state, int propertyId)
    {
        return unsigned(propertyId) + (unsigned(part) << 14) + (unsigned(state) << 20);
    }
    // The property of that type, through the cache (misses remembered);
    // null when missing or of another type.
    CSKSkinManagerSchemaProperty* FindProperty(int type, int part, int state, int propertyId);

    CString GetThemeString(int part, int state, int propertyId, LPCWSTR defaultValue = L"");
    int GetThemeInt(int part, int state, int propertyId, int defaultValue);
    BOOL GetThemeBool(int part, int state, int propertyId, BOOL defaultValue);
    // Through the manager's colour filters (the default is not).
    COLORREF GetThemeColor(int part, int state, int propertyId, COLORREF defaultValue);
    RECT GetThemeRect(int part, int state, int propertyId, int left = 0, int top = 0, int right = 0, int bottom = 0);
    int GetThemeEnumValue(int part, int state, int propertyId, int defaultValue);
    POINT GetThemePosition(int part, int state, int propertyId, int x = 0, int y = 0);

    BOOL DrawThemeBackground(HDC dc, int part, int state, const RECT* rect);
    BOOL DrawThemeText(HDC dc, int part, int state, LPCWSTR text, UINT format, const RECT* rect);
    // sizeKind 1: the true size of a frame; 2: the size drawn into rect.
    BOOL GetThemePartSize(int part, int state, const RECT* rect, int sizeKind, SIZE* size);

    // The image of that name from this class's cache, loading it on a miss.
    CSKSkinImage* GetImage(LPCWSTR fileName);
    SIZE GetImageSize(LPCWSTR fileName);

    CSKSkinManagerSchema* GetSchema() const { return m_schema; }
    const CString& GetSkinClassName() const { return m_className; }
    int GetClassId() const { return m_classId; }
    CSKSkinImageMap& GetImages() { return m_images; }

private:
    CSKSkinManagerSchema* m_schema;
    CString m_className;
    int m_classId;
    CSKSkinImageMap m_images;
    CSKSchemaPropertyMap m_cache;
};
