// The parsed skin: the properties of one INI text of a skin file, addressed
// by theme class, part, state and property number, with the name tables
// that turn the INI text's names into those numbers, the typed queries and
// the theme background drawing that works from them.
#pragma once

#include "app/skin/draw/SKSkinLock.h"
#include "app/skin/schema/SKSkinHost.h"
#include "win/classlib/classlib.h"
#include "win/font.h"

class CSKSkinManagerResourceFile;
class CSKSkinManagerMetrics;
class CSKSkinManagerClass;
struct SkinScrollBarInfo;
struct SKFrameDrawState;

// The value types of properties.
enum SKPropertyType {
    kSKTypeString = 1,
    kSKTypeInt = 2,
    kSKTypeBool = 3,
    kSKTypeColor = 4,
    kSKTypeRect = 5,
    kSKTypeFont = 6,
    kSKTypeIntList = 7,
    kSKTypeEnum = 8,
    kSKTypePosition = 9,
};

// Property numbers the toolkit reads itself.
enum SKPropertyId {
    kSKPropCaptionFont = 801,
    kSKPropSmallCaptionFont = 802,
    kSKPropMenuFont = 803,
    kSKPropScrollBarWidth = 1202,
    kSKPropScrollBarHeight = 1203,
    kSKPropCaptionBarHeight = 1205,
    kSKPropSmCaptionBarHeight = 1207,
    kSKPropSysColorFirst = 1601,
    kSKPropSysColorLast = 1631,
    kSKPropTransparent = 2201,
    kSKPropBorderOnly = 2203,
    kSKPropGlyphTransparent = 2206,
    kSKPropMirrorImage = 2209,
    kSKPropUniformSizing = 2210,
    kSKPropImageCount = 2401,
    kSKPropAlphaLevel = 2402,
    kSKPropBorderSize = 2403,
    kSKPropTrueSizeStretchMark = 2419,
    kSKPropImageFile = 3001,
    kSKPropImageFile1 = 3002,
    kSKPropImageFile5 = 3006,
    kSKPropGlyphImageFile = 3008,
    kSKPropTextShadowOffset = 3402,
    kSKPropSizingMargins = 3601,
    kSKPropContentMargins = 3602,
    kSKPropCaptionMargins = 3603,
    kSKPropBorderColor = 3801,
    kSKPropFillColor = 3802,
    kSKPropTextColor = 3803,
    kSKPropTransparentColor = 3809,
    kSKPropTextShadowColor = 3818,
    kSKPropBgType = 4001,
    kSKPropSizingType = 4004,
    kSKPropContentAlignment = 4006,
    kSKPropVAlign = 4007,
    kSKPropTextShadowType = 4010,
    kSKPropImageLayout = 4011,
    kSKPropGlyphType = 4012,
    kSKPropImageSelectType = 4013,
};

// One property value.
class CSKSkinManagerSchemaProperty {
public:
    CSKSkinManagerSchemaProperty() = default;
    ~CSKSkinManagerSchemaProperty() = default;
    CSKSkinManagerSchemaProperty(const CSKSkinManagerSchemaProperty&) = delete;
    CSKSkinManagerSchemaProperty& operator=(const CSKSkinManagerSchemaProperty&) = delete;

    // A property of that type made from the value text (trimmed, upper
    // case); null for INTLIST and unknown types.
    static CSKSkinManagerSchemaProperty* FromText(LPCWSTR propertyName, int type, LPCWSTR text);
    BOOL IsEqual(const CSKSkinManagerSchemaProperty* other) const;

    int m_type = 0;
    int m_propertyId = 0;
    CString m_string;
    int m_int = 0;  // INT, BOOL, COLOR (0x00BBGGRR), ENUM
    RECT m_rect{};
    LOGFONTW m_font{};
    POINT m_position{};
};

typedef CMap<unsigned int, unsigned int, CSKSkinManagerSchemaProperty*, CSKSkinManagerSchemaProperty*>
    CSKSchemaPropertyMap;

class CSKSkinManagerSchema : public CCmdTarget {
public:
    // Takes a reference to the reader and binds to its manager.
    explicit CSKSkinManagerSchema(CSKSkinManagerResourceFile* reader);
    ~CSKSkinManagerSchema() override;

    // The name tables (names compare without case): 0 (-1 for values) for
    // names they do not list.
    static int ClassIdFromName(LPCWSTR className);
    static int PartIdFromName(LPCWSTR className, LPCWSTR partName);
    static int StateIdFromName(LPCWSTR stateSetName, LPCWSTR stateName);
    // The identifier and, through type, the value type.
    static int PropertyIdFromName(LPCWSTR propertyName, int* type);
    static int EnumValueFromName(LPCWSTR propertyName, LPCWSTR valueName);
    // The names of numbers, as the tables list them (empty for none).
    static CString ClassNameFromId(int classId);
    static CString PartNameFromId(int classId, int partId);
    static CString StateNameFromId(LPCWSTR stateSetName, int stateId);

    static unsigned int MakePropertyKey(int classId, int partId, int stateId, int propertyId);
    // The key of [Class], [Class.Part], [Class(State)] or
    // [Class.Part(State)] with property 0; 0 when not recognised.
    static unsigned int SectionKeyFromName(LPCWSTR sectionName);

    // Reads every line of the reader; S_OK.
    HRESULT ParseIniText();
    void DeleteAllProperties();

    // The property of (class, part, state), else of (class, part), of the
    // class, of Globals; null when none.
    CSKSkinManagerSchemaProperty* FindProperty(int classId, int partId, int stateId, int propertyId) const;
    // S_OK with the value, E_FAIL when missing, E_INVALIDARG for another type.
    HRESULT QueryRect(int classId, int partId, int stateId, int propertyId, RECT* value) const;
    HRESULT QueryInt(int classId, int partId, int stateId, int propertyId, int* value) const;
    HRESULT QueryBool(int classId, int partId, int stateId, int propertyId, BOOL* value) const;
    // Through the manager's colour filters.
    HRESULT QueryColor(int classId, int partId, int stateId, int propertyId, COLORREF* value) const;
    HRESULT QueryEnum(int classId, int partId, int stateId, int propertyId, int* value) const;
    HRESULT QueryFont(int classId, int partId, int stateId, int propertyId, LOGFONTW* value) const;
    HRESULT QueryPosition(int classId, int partId, int stateId, int propertyId, POINT* value) const;
    HRESULT QueryString(int classId, int partId, int stateId, int propertyId, CString& value) const;

    // The metrics' colour for an index below 31, else 0.
    COLORREF GetColor(int index) const;
    virtual COLORREF FaceColor() const { return GetColor(15); }
    // Makes the metrics object read the skin again.
    virtual void RecomputeMetrics();

    // Theme background drawing (SKSkinThemeDraw.cpp).
    virtual BOOL PaintBackground(HDC dc, CSKSkinManagerClass* skinClass, int part, int state, const RECT* rect);
    BOOL PaintBorderFill(HDC dc, CSKSkinManagerClass* skinClass, int part, int state, const RECT* rect);
    BOOL PaintGlyph(HDC dc, CSKSkinManagerClass* skinClass, int part, int state, const RECT* rect);
    int SelectGlyphImage(CSKSkinManagerClass* skinClass, int part, int state, const RECT& content, int count,
                         BOOL horizontal);
    SIZE CaptionButtonSize(CSKSkinManagerClass* windowClass, int height);
    int BorderUnits(DWORD style, DWORD exStyle, BOOL countFrame, BOOL countClientEdge) const;
    virtual RECT FrameBordersForStyle(DWORD style, DWORD exStyle) const;
    virtual RECT FrameBordersForWindow(HWND window) const;

    // Frame drawing (SKSkinFrameDraw.cpp): the non-client area of a frame
    // in window coordinates, and the window region its images describe.
    struct FRAMEREGIONEDGE {
        HRGN start = nullptr;  // cut-outs at the edge's start and end
        HRGN end = nullptr;
        RECT margins{};  // the image's sizing margins
        int lines = 0;   // fully transparent lines at the outer edge
    };
    struct FRAMEREGION {
        int captionHeight = 0;
        int borderWidth = 0;
        int toolWindow = 0;
        int temporary = 0;
        FRAMEREGIONEDGE edges[4];  // left, caption, right, bottom
        FRAMEREGION() = default;
        ~FRAMEREGION();
        FRAMEREGION(const FRAMEREGION&) = delete;
        FRAMEREGION& operator=(const FRAMEREGION&) = delete;
    };
    void PaintFrame(HDC dc, const SKFrameDrawState& frame);
    void PaintPlainFrame(HDC dc, RECT* rect, const SKFrameDrawState& frame);
    void PaintClientEdge(HDC dc, RECT* rect, const SKFrameDrawState& frame);
    int LayoutCaptionButtons(HDC dc, const SKFrameDrawState& frame);
    HICON GetWindowIcon(HWND window, BOOL onlyWithSysMenu);
    HRGN MakeFrameRegion(const SKFrameDrawState& frame, int cx, int cy);
    FRAMEREGION* GetFrameRegion(const SKFrameDrawState& frame, int cx, int cy);
    void FreeFrameRegions();
    INT_PTR GetFrameRegionCount() const { return m_frameRegions.GetSize(); }
    BOOL PaintScrollBar(HDC dc, const SKFrameDrawState& frame, SkinScrollBarInfo* record);

    BOOL GetPremultiply() const { return m_premultiply; }
    ISKSkinHost* GetManager() const { return m_manager; }
    CSKSkinManagerResourceFile* GetReader() const { return m_reader; }
    CSKSkinManagerMetrics* GetMetrics() const { return m_metrics; }
    CSKSkinLock& GetLock() { return m_lock; }
    int GetGlobalsClassId() const { return m_globalsClassId; }
    int GetWindowClassId() const { return m_windowClassId; }
    // The skin classes made for this schema, by upper-cased class name
    // (the manager fills it).
    CMapStringToPtr& GetSkinClasses() { return m_skinClasses; }
    // TRUE when the class is one of this schema's skin classes.
    BOOL OwnsSkinClass(const void* candidate) const;
    const CSKSchemaPropertyMap& GetProperties() const { return m_properties; }

    // Sections and property lines that the tables did not know in the last
    // ParseIniText (a test's check of a skin's own INI text).
    int GetIgnoredSectionCount() const { return m_ignoredSections; }
    int GetIgnoredLineCount() const { return m_ignoredLines; }

private:
    BOOL m_premultiply = TRUE;
    CSKSchemaPropertyMap m_properties;
    ISKSkinHost* m_manager = nullptr;
    CSKSkinManagerResourceFile* m_reader = nullptr;
    CSKSkinManagerMetrics* m_metrics = nullptr;
    CSKSkinLock m_lock;
    int m_globalsClassId = 1;
    int m_windowClassId = 6;
    CMapStringToPtr m_skinClasses;
    int m_ignoredSections = 0;
    int m_ignoredLines = 0;
    CArray<FRAMEREGION*, FRAMEREGION*> m_frameRegions;
};
