// The toolkit's scope-bound device-context classes: each selects an object
// into a DC, or sets up an off-screen buffer, and undoes it when it ends.
#pragma once

#include "win/bitmap.h"
#include "win/classlib/classlib.h"
#include "win/font.h"

// An off-screen buffer over (0, 0)-(right, bottom) of a destination; when it
// ends, the rectangle is copied to the same place of the destination unless
// it was discarded.
class CSKBufferDC : public CDC {
public:
    CSKBufferDC(HDC destination, const RECT& rect);
    // Over the paint rectangle, clipped to it.
    explicit CSKBufferDC(CPaintDC& paint);
    ~CSKBufferDC() override;
    void Discard() { m_hDestDC = nullptr; }
    CDC* GetDestDC() { return CDC::FromHandle(m_hDestDC); }

private:
    void Create(const RECT& rect);

    HDC m_hDestDC = nullptr;
    CBitmap m_bitmap;
    RECT m_rect{};
    HBITMAP m_hOldBitmap = nullptr;
};

// An off-screen buffer of the rectangle's size whose origin is moved to the
// rectangle's corner; copied to the destination when it ends.
class CSKBufferDCEx : public CDC {
public:
    CSKBufferDCEx(HDC destination, const RECT& rect);
    ~CSKBufferDCEx() override;

private:
    HDC m_hDestDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    RECT m_rect{};
    HBITMAP m_hOldBitmap = nullptr;
};

// A memory DC (compatible with the DC, the screen for null) with a bitmap selected.
class CSKCompatibleDC : public CDC {
public:
    CSKCompatibleDC(CDC* dc, CBitmap* bitmap) : CSKCompatibleDC(dc, bitmap ? HBITMAP(*bitmap) : nullptr) {}
    CSKCompatibleDC(CDC* dc, HBITMAP bitmap);
    ~CSKCompatibleDC() override;

private:
    HBITMAP m_hOldBitmap = nullptr;
};

// A bitmap selected into a DC for a scope.
class CSKBitmapDC {
public:
    CSKBitmapDC(HDC dc, HBITMAP bitmap);
    CSKBitmapDC(CDC* dc, CBitmap* bitmap) : CSKBitmapDC(dc ? dc->m_hDC : nullptr, bitmap ? HBITMAP(*bitmap) : nullptr)
    {
    }
    virtual ~CSKBitmapDC();
    CSKBitmapDC(const CSKBitmapDC&) = delete;
    CSKBitmapDC& operator=(const CSKBitmapDC&) = delete;
    void SetBitmap(HBITMAP bitmap);

private:
    HDC m_hDC;
    HBITMAP m_hOldBitmap = nullptr;
};

// A font and a text colour for a scope; the first ones come back at its end.
class CSKFontDC {
public:
    explicit CSKFontDC(CDC* dc, CFont* font = nullptr);
    CSKFontDC(CDC* dc, CFont* font, COLORREF color);
    virtual ~CSKFontDC();
    CSKFontDC(const CSKFontDC&) = delete;
    CSKFontDC& operator=(const CSKFontDC&) = delete;

    // The font selected before (null without DC or font).
    CFont* SetFont(CFont* font);
    // The no-colour value changes nothing.
    void SetColor(COLORREF color);
    void SetFontColor(CFont* font, COLORREF color);
    void ReleaseFont();

private:
    CDC* m_pDC;
    CFont* m_pOldFont = nullptr;
    COLORREF m_clrOldTextColor = 0xFFFFFFFF;
};

// A pen for a scope: the caller's, or a 1-pixel solid pen of a colour that
// the object owns.
class CSKPenDC {
public:
    CSKPenDC(CDC* dc, CPen* pen);
    CSKPenDC(HDC dc, COLORREF color);
    virtual ~CSKPenDC();
    CSKPenDC(const CSKPenDC&) = delete;
    CSKPenDC& operator=(const CSKPenDC&) = delete;
    void Color(COLORREF color);
    COLORREF GetColor() const;

private:
    HDC m_hDC;
    CPen m_pen;
    HGDIOBJ m_hOldPen = nullptr;
};

// A solid brush of a colour for a scope.
class CSKBrushDC {
public:
    CSKBrushDC(HDC dc, COLORREF color);
    virtual ~CSKBrushDC();
    CSKBrushDC(const CSKBrushDC&) = delete;
    CSKBrushDC& operator=(const CSKBrushDC&) = delete;
    void Color(COLORREF color);

private:
    HDC m_hDC;
    CBrush m_brush;
    HGDIOBJ m_hOldBrush = nullptr;
};
