// The class library's GDI objects: a handle owned by an object, deleted
// with it. FromHandle gives the permanent object of a handle or a
// temporary one that lives until the thread's loop goes idle.
#pragma once

#include "win/bitmap.h"
#include "win/classlib/geometry.h"
#include "win/classlib/object.h"
#include "win/font.h"
#include "win/gdi.h"
#include "win/region.h"

class CDC;

// Copying is deleted because a copy would wrap the same handle as the original, so both objects
// would delete it when destroyed.
class CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)

public:
    CGdiObject() = default;
    ~CGdiObject() override;

    // Null while the object holds no handle; the typed conversions of the derived classes cast
    // this value without checking what kind of GDI object it is.
    HGDIOBJ m_hObject = nullptr;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The typed FromHandle overloads below static_cast this result, which makes no runtime check
    // of the object's class.
    static CGdiObject* FromHandle(HGDIOBJ object);
    // Takes a handle without an object; FALSE when this one holds one.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Deletes the handle (through the module's DeleteObject slot).
    BOOL DeleteObject();

    int GetObject(int count, LPVOID buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);

    // Objects compare by handle alone: a temporary from FromHandle and the object that owns the
    // handle compare equal, and so do two empty objects.
    bool operator==(const CGdiObject& that) const { return m_hObject == that.m_hObject; }
    bool operator!=(const CGdiObject& that) const { return m_hObject != that.m_hObject; }

private:
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)

public:
    CPen() = default;
    // The result of CreatePen is dropped, so a failure shows only as a null handle afterwards
    // (GetSafeHandle).
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    static CPen* FromHandle(HPEN pen) { return static_cast<CPen*>(CGdiObject::FromHandle(pen)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    // Returns Attach's result, so it is FALSE when the object already holds a handle.
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    // The size passed selects the pen's structure; the result is GetObject's byte count.
    int GetLogPen(LOGPEN* pen) const { return GetObject(sizeof(LOGPEN), pen); }
};

class CBitmap;

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)

public:
    CBrush() = default;
    // As with CPen, failure shows only as a null handle.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    explicit CBrush(CBitmap* bitmap);
    static CBrush* FromHandle(HBRUSH brush) { return static_cast<CBrush*>(CGdiObject::FromHandle(brush)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreatePatternBrush(CBitmap* bitmap);
    // The system's shared brush of the colour (never deleted).
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const { return GetObject(sizeof(LOGBRUSH), brush); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)

public:
    CFont() = default;
    static CFont* FromHandle(HFONT font) { return static_cast<CFont*>(CGdiObject::FromHandle(font)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    // Same Attach pattern: FALSE when the object already holds a handle.
    BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCWSTR face)
    {
        return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
    }
    // A font of tenths of a point on the DC's resolution (the screen's for null).
    BOOL CreatePointFont(int pointSize, LPCWSTR face, CDC* dc = nullptr);
    int GetLogFont(LOGFONTW* font) const { return GetObject(sizeof(LOGFONTW), font); }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)

public:
    CBitmap() = default;
    static CBitmap* FromHandle(HBITMAP bitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(bitmap)); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
    {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    // Declared here and defined elsewhere; CDC is only forward-declared in this file.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // A bitmap resource of the current resource handle (AfxGetResourceHandle).
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCWSTR name);
    int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)

public:
    CRgn() = default;
    static CRgn* FromHandle(HRGN region) { return static_cast<CRgn*>(CGdiObject::FromHandle(region)); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom)
    {
        return Attach(::CreateRectRgn(left, top, right, bottom));
    }
    BOOL CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
    {
        return Attach(::CreateRoundRectRgn(left, top, right, bottom, width, height));
    }
    // This region is the destination and must already hold a handle; a null pointer passes a null
    // handle, which RGN_COPY accepts as the second source because it uses only the first. Returns
    // the region type of the result, or ERROR.
    int CombineRgn(const CRgn* first, const CRgn* second, int mode)
    {
        // *this becomes an HRGN through operator HRGN.
        return ::CombineRgn(*this, first ? static_cast<HRGN>(first->m_hObject) : nullptr,
                            second ? static_cast<HRGN>(second->m_hObject) : nullptr, mode);
    }
    // With RGN_COPY the second source is ignored, so a null second region is fine.
    int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(*this, x, y); }
    int OffsetRgn(POINT point) { return ::OffsetRgn(*this, point.x, point.y); }
    // Returns the region's type (for example NULLREGION or SIMPLEREGION), not a BOOL.
    int GetRgnBox(LPRECT rect) const { return ::GetRgnBox(*this, rect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
    BOOL PtInRegion(POINT point) const { return ::PtInRegion(*this, point.x, point.y); }
};
