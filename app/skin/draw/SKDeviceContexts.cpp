/*
 * Scope-bound helpers for GDI state: each constructor selects a font, pen, brush or bitmap into a
 * DC, or builds an off-screen memory DC with a bitmap, and records what was selected before. Each
 * destructor puts that first recorded object back and frees what the object created itself. The
 * setters (SetFont, SetColor, Color, SetBitmap) may be called many times, but only the value found
 * before the first change is kept, so the end of the scope restores the state from before the
 * scope. The two buffer classes take over the destination's mirrored layout and copy their bitmap
 * to the destination when they end.
 */
#include "app/skin/draw/SKDeviceContexts.h"

#include "app/skin/draw/SKDrawHelpers.h"
#include "win/gdi.h"

namespace {

// A memory DC starts left to right. A buffer over a mirrored destination
// draws mirrored as well, so that its texts and the pictures that keep their
// orientation read the same way there once the buffer is copied: the copy
// between two mirrored DCs does not mirror the picture again.
void TakeDestinationLayout(HDC buffer, HDC destination)
{
    // A missing GetLayout gives 0, and a failed call gives GDI_ERROR; in both cases, and for
    // left-to-right DCs, the buffer keeps its default layout.
    const DWORD layout = destination ? CSKDrawHelpers::GetDCLayout(destination) : 0;
    if (layout != GDI_ERROR && (layout & LAYOUT_RTL))
        CSKDrawHelpers::SetDCLayout(buffer, layout);
}

}  // namespace

CSKBufferDC::CSKBufferDC(HDC destination, const RECT& rect) : m_hDestDC(destination)
{
    Create(rect);
}

CSKBufferDC::CSKBufferDC(CPaintDC& paint) : m_hDestDC(paint.m_hDC)
{
    // Clipping to the paint rectangle keeps drawing that strays outside rcPaint from being copied
    // back over parts of the window that were not invalidated.
    RECT rect = paint.m_ps.rcPaint;
    Create(rect);
    if (m_hDC) {
        CRgn clip;
        clip.CreateRectRgnIndirect(&rect);
        SelectClipRgn(&clip);
    }
}

void CSKBufferDC::Create(const RECT& rect)
{
    m_rect = rect;
    if (!CreateCompatibleDC(CDC::FromHandle(m_hDestDC)))
        return;
    TakeDestinationLayout(m_hDC, m_hDestDC);
    // The bitmap runs from (0, 0) to (right, bottom), so callers draw in destination coordinates
    // unchanged. For rect (10,20)-(110,70) the bitmap is 110×70, and the destructor copies the
    // 100×50 block at (10,20) from the same place. Each side is at least 1.
    const int width = std::max<LONG>(1, rect.right), height = std::max<LONG>(1, rect.bottom);
    // When the bitmap cannot be made, m_hOldBitmap stays null and the destructor skips the
    // reselect.
    if (m_bitmap.Attach(::CreateCompatibleBitmap(m_hDestDC, width, height)))
        m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(m_hDC, m_bitmap));
}

CSKBufferDC::~CSKBufferDC()
{
    if (!m_hDC)
        return;
    // A null m_hDestDC, set by Discard, drops the drawing without copying it.
    if (m_hDestDC)
        ::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
                 m_rect.left, m_rect.top, SRCCOPY);
    // The bitmap is deselected first because GDI does not delete a bitmap that is still selected
    // into a DC.
    if (m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}

CSKBufferDCEx::CSKBufferDCEx(HDC destination, const RECT& rect) : m_hDestDC(destination), m_rect(rect)
{
    if (!CreateCompatibleDC(CDC::FromHandle(destination)))
        return;
    TakeDestinationLayout(m_hDC, destination);
    // Unlike CSKBufferDC, the bitmap is only as large as the rectangle. The viewport shift below
    // maps rect (10,20)-(110,70) onto a 100×50 bitmap, with (10,20) landing at (0,0).
    m_bitmap = ::CreateCompatibleBitmap(destination, std::max<LONG>(1, rect.right - rect.left),
                                        std::max<LONG>(1, rect.bottom - rect.top));
    if (m_bitmap)
        m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(m_hDC, m_bitmap));
    SetViewportOrg(-rect.left, -rect.top);
}

CSKBufferDCEx::~CSKBufferDCEx()
{
    if (!m_hDC)
        return;
    // The origin is reset so that source (0,0) of the copy is the bitmap's corner.
    SetViewportOrg(0, 0);
    ::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC, 0, 0,
             SRCCOPY);
    if (m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    DeleteDC();
}

CSKCompatibleDC::CSKCompatibleDC(CDC* dc, HBITMAP bitmap)
{
    CreateCompatibleDC(dc);
    if (m_hDC && bitmap)
        m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap));
}

CSKCompatibleDC::~CSKCompatibleDC()
{
    if (m_hDC && m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC();
}

CSKBitmapDC::CSKBitmapDC(HDC dc, HBITMAP bitmap) : m_hDC(dc)
{
    if (dc && bitmap)
        m_hOldBitmap = static_cast<HBITMAP>(::SelectObject(dc, bitmap));
}

CSKBitmapDC::~CSKBitmapDC()
{
    if (m_hDC && m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
}

// The original bitmap is put back before the new one is selected, so the first recorded bitmap
// stays the one restored at the end. With a null bitmap the original is left selected.
void CSKBitmapDC::SetBitmap(HBITMAP bitmap)
{
    if (!m_hDC)
        return;
    if (m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    HBITMAP old = bitmap ? static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap)) : nullptr;
    if (!m_hOldBitmap)
        m_hOldBitmap = old;
}

CSKFontDC::CSKFontDC(CDC* dc, CFont* font) : m_pDC(dc)
{
    if (font)
        SetFont(font);
}

CSKFontDC::CSKFontDC(CDC* dc, CFont* font, COLORREF color) : m_pDC(dc)
{
    if (font)
        SetFont(font);
    SetColor(color);
}

CSKFontDC::~CSKFontDC()
{
    ReleaseFont();
    // The text colour is restored only if SetColor changed it; kSKNoColor marks "not changed".
    if (m_pDC && m_clrOldTextColor != kSKNoColor)
        m_pDC->SetTextColor(m_clrOldTextColor);
}

CFont* CSKFontDC::SetFont(CFont* font)
{
    if (!m_pDC || !m_pDC->m_hDC || !font)
        return nullptr;
    CFont* previous = m_pDC->SelectObject(font);
    // Only the font found before the first SetFont is kept, so after two calls the destructor
    // still restores the earliest font.
    if (!m_pOldFont)
        m_pOldFont = previous;
    return previous;
}

void CSKFontDC::SetColor(COLORREF color)
{
    if (!m_pDC || !m_pDC->m_hDC || color == kSKNoColor)
        return;
    const COLORREF previous = m_pDC->SetTextColor(color);
    // SetTextColor reports failure as CLR_INVALID, which equals kSKNoColor, so a failed call
    // records nothing.
    if (m_clrOldTextColor == kSKNoColor)
        m_clrOldTextColor = previous;
}

void CSKFontDC::SetFontColor(CFont* font, COLORREF color)
{
    SetFont(font);
    SetColor(color);
}

void CSKFontDC::ReleaseFont()
{
    if (m_pDC && m_pDC->m_hDC && m_pOldFont)
        m_pDC->SelectObject(m_pOldFont);
    // Clearing the pointer lets ReleaseFont run early without the destructor selecting the font a
    // second time. A later SetFont then records afresh.
    m_pOldFont = nullptr;
}

CSKPenDC::CSKPenDC(CDC* dc, CPen* pen) : m_hDC(dc ? dc->m_hDC : nullptr)
{
    if (m_hDC && pen)
        m_hOldPen = ::SelectObject(m_hDC, *pen);
}

CSKPenDC::CSKPenDC(HDC dc, COLORREF color) : m_hDC(dc)
{
    if (m_hDC && m_pen.CreatePen(PS_SOLID, 1, color))
        m_hOldPen = ::SelectObject(m_hDC, m_pen);
}

CSKPenDC::~CSKPenDC()
{
    if (m_hDC && m_hOldPen)
        ::SelectObject(m_hDC, m_hOldPen);
    m_pen.DeleteObject();
}

void CSKPenDC::Color(COLORREF color)
{
    if (!m_hDC)
        return;
    // The previous pen goes back in before the owned pen is deleted, because a selected pen cannot
    // be deleted.
    if (m_hOldPen)
        ::SelectObject(m_hDC, m_hOldPen);
    m_pen.DeleteObject();
    if (m_pen.CreatePen(PS_SOLID, 1, color)) {
        HGDIOBJ previous = ::SelectObject(m_hDC, m_pen);
        if (!m_hOldPen)
            m_hOldPen = previous;
    }
}

COLORREF CSKPenDC::GetColor() const
{
    LOGPEN pen{};
    // This gives 0 when the object holds no pen of its own, as with the constructor that takes the
    // caller's pen.
    if (!m_pen.m_hObject || !::GetObjectW(m_pen.m_hObject, sizeof(pen), &pen))
        return 0;
    return pen.lopnColor;
}

CSKBrushDC::CSKBrushDC(HDC dc, COLORREF color) : m_hDC(dc)
{
    if (m_hDC && m_brush.CreateSolidBrush(color))
        m_hOldBrush = ::SelectObject(m_hDC, m_brush);
}

CSKBrushDC::~CSKBrushDC()
{
    if (m_hDC && m_hOldBrush)
        ::SelectObject(m_hDC, m_hOldBrush);
    m_brush.DeleteObject();
}

void CSKBrushDC::Color(COLORREF color)
{
    if (!m_hDC)
        return;
    // This follows the same order as CSKPenDC::Color: reselect the original, delete the old brush,
    // then select the new one, recording the original only once.
    if (m_hOldBrush)
        ::SelectObject(m_hDC, m_hOldBrush);
    m_brush.DeleteObject();
    if (m_brush.CreateSolidBrush(color)) {
        HGDIOBJ previous = ::SelectObject(m_hDC, m_brush);
        if (!m_hOldBrush)
            m_hOldBrush = previous;
    }
}
