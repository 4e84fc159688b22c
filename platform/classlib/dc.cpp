// Device contexts and the thread's map of them.
#include "win/classlib/dc.h"
#include "handle_maps.h"
#include "win/classlib/exception.h"
#include "win/classlib/wnd.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC()
{
    // The derived DC classes detach in their own destructors, which run before this one, so their
    // DCs are released rather than deleted here. A plain CDC that still holds a handle owns it.
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    // The lambda makes a CDC whose output and attribute DCs are both the handle, for Find to use
    // when the map holds no object for it.
    return tessel::classlib::Maps().dcs.Find(dc, [](void* handle) {
        auto* made = new CDC;
        made->m_hDC = made->m_hAttribDC = static_cast<HDC>(handle);
        return made;
    });
}

CBrush* CDC::GetHalftoneBrush()
{
    // Made once and kept for the process, as each module's copy of the
    // class library keeps its own.
    static const HBRUSH brush = [] {
        static const WORD kRows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        // The brush keeps its own copy of the pattern, so the bitmap is deleted at once. If either
        // call fails, the stored handle is null.
        HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, kRows);
        HBRUSH made = pattern ? ::CreatePatternBrush(pattern) : nullptr;
        if (pattern)
            ::DeleteObject(pattern);
        return made;
    }();
    return CBrush::FromHandle(brush);
}

BOOL CDC::Attach(HDC dc)
{
    // Attach fails for a null handle or when a DC is already attached, leaving the old one in
    // place. On success, the object is entered in the thread's map.
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    tessel::classlib::Maps().dcs.Add(dc, this);
    return TRUE;
}

HDC CDC::Detach()
{
    // Detach removes the map entry and clears both handles. The caller gets the handle and the
    // duty to release it.
    HDC dc = m_hDC;
    if (dc)
        tessel::classlib::Maps().dcs.Remove(dc);
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // A null dc makes a memory DC compatible with the screen. A failed creation reaches Attach as
    // null, so this returns FALSE.
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    // Returns FALSE when no DC is attached.
    HDC dc = Detach();
    return dc ? ::DeleteDC(dc) : FALSE;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CPen* CDC::SelectObject(CPen* pen)
{
    // Each SelectObject overload returns a wrapper for the object selected before, which the
    // caller can select again to restore the DC.
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}

CFont* CDC::SelectObject(CFont* font)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}

int CDC::SelectObject(CRgn* region)
{
    // A region is selected as the clip region, and the return value is the region type from
    // SelectClipRgn. A null region removes clipping.
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT previous{};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::GetViewportOrg() const
{
    POINT origin{};
    ::GetViewportOrgEx(m_hDC, &origin);
    return origin;
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT previous{};
    ::SetBrushOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT previous{};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // ExtTextOutW with ETO_OPAQUE and no text paints the rectangle in the background colour. The
    // previous colour is put back afterwards.
    COLORREF previous = ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, L"", 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Width and height become right and bottom: x 5 and cx 10 give right 15.
    RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // Take x 0, y 0, cx 10, cy 5. The top edge covers columns 0 to 8 of row 0, and the left edge
    // covers rows 0 to 3 of column 0. The right edge takes all of column 9 and the bottom all of
    // row 4, so the two far corners get bottomRight.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const
{
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(m_hDC, text, count, &size);
    return size;
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd)
{
    // BeginPaint's DC is attached so that drawing goes through this object. A null DC throws
    // CResourceException.
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    // The DC leaves the map before EndPaint releases it.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr)
{
    // With a null window, GetDC gives the screen's DC, which the destructor releases the same way.
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr)
{
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

namespace {

constexpr int kHimetricPerInch = 2540;

int DcPixelsPerInch(HDC dc, int index)
{
    const int dpi = dc ? ::GetDeviceCaps(dc, index) : 0;
    // A missing DC or a non-positive answer falls back to 96.
    return dpi > 0 ? dpi : 96;
}

LONG ScaleRounded(LONG value, int numerator, int denominator)
{
    // The product is taken in 64 bits, so value times the numerator cannot overflow LONG.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Rounds half away from zero. At 96 dpi, 100 HIMETRIC gives 9600; adding 1270 gives 10870, and
    // dividing by 2540 gives 4. Likewise, -100 gives -4.
    return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

void CDC::HIMETRICtoLP(LPSIZE size) const
{
    // The attribute DC is measured when it is set, otherwise the output DC. x uses the horizontal
    // pixels per inch and y the vertical.
    size->cx = ScaleRounded(size->cx, DcPixelsPerInch(m_hAttribDC ? m_hAttribDC : m_hDC, LOGPIXELSX), kHimetricPerInch);
    size->cy = ScaleRounded(size->cy, DcPixelsPerInch(m_hAttribDC ? m_hAttribDC : m_hDC, LOGPIXELSY), kHimetricPerInch);
}

void CDC::HIMETRICtoLP(LPPOINT point) const
{
    // Points go through the size version so that both share one rounding.
    SIZE size{point->x, point->y};
    HIMETRICtoLP(&size);
    point->x = size.cx;
    point->y = size.cy;
}

void CDC::LPtoHIMETRIC(LPSIZE size) const
{
    // This is the inverse scaling: 4 pixels at 96 dpi give 10160; adding 48 gives 10208, and
    // dividing by 96 gives 106.
    size->cx = ScaleRounded(size->cx, kHimetricPerInch, DcPixelsPerInch(m_hAttribDC ? m_hAttribDC : m_hDC, LOGPIXELSX));
    size->cy = ScaleRounded(size->cy, kHimetricPerInch, DcPixelsPerInch(m_hAttribDC ? m_hAttribDC : m_hDC, LOGPIXELSY));
}

void CDC::LPtoHIMETRIC(LPPOINT point) const
{
    SIZE size{point->x, point->y};
    LPtoHIMETRIC(&size);
    point->x = size.cx;
    point->y = size.cy;
}
