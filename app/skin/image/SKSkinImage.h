// The bitmaps of a skin: one image as loaded from the skin file, drawn as a
// nine-grid (corners kept, edges and centre stretched or tiled) with areas
// of one colour filled instead of blitted. The image cache of a skin class
// is the schema's (schema/SKSkinImageMap.h).
#pragma once

#include <vector>

#include "win/classlib/classlib.h"

// What an image asks of the skin it belongs to (the skin manager's): its
// colour filters, applied to the image's pixels as it loads.
class ISKSkinImageOwner {
public:
    virtual BOOL HasColorFilters() const = 0;
    virtual void ApplyColorFilters(COLORREF& color) const = 0;

protected:
    ~ISKSkinImageOwner() = default;
};

// The owner of images made without one: the process's skin manager (made on
// first request), once core/ has registered it as the source; else null.
ISKSkinImageOwner* SKDefaultSkinImageOwner();
void SKSetDefaultSkinImageOwner(ISKSkinImageOwner* (*source)());

class CSKSkinImage {
public:
    struct SOLIDRECT {
        RECT rect;
        COLORREF color;  // 0x00BBGGRR; an alpha image's alpha in the top byte
    };

    explicit CSKSkinImage(ISKSkinImageOwner* owner = nullptr);
    virtual ~CSKSkinImage();
    CSKSkinImage(const CSKSkinImage&) = delete;
    CSKSkinImage& operator=(const CSKSkinImage&) = delete;

    // premultiply: make a premultiplied copy of a 32-bit bitmap (else its
    // pixels are taken as premultiplied already).
    BOOL LoadFromFile(LPCWSTR path, BOOL premultiply = TRUE);
    BOOL LoadFromResource(HMODULE module, LPCWSTR name, BOOL premultiply = TRUE);
    void SetBitmap(HBITMAP bitmap, BOOL alpha);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    SIZE GetExtent() const { return SIZE{m_width, m_height}; }
    BOOL IsAlpha() const { return m_alpha; }
    BOOL IsFlipped() const { return m_flipped; }
    BOOL IsFiltered() const { return m_filtered; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    const std::vector<SOLIDRECT>& GetSolidAreas() const { return m_solidAreas; }
    void SetMirrorPermission(BOOL mirror) { m_mirror = mirror; }
    RECT GetFrameRect(int index, int count) const;

    void FindSolidAreas(int count, BOOL horizontal, const RECT& margins);
    void DrawImage(HDC dc, const RECT& dest, const RECT& src, const RECT& margins, COLORREF transparent, int sizingType,
                   BOOL borderOnly);

    // For tests and the benchmark: FALSE draws every area through blits,
    // as if no solid area had been found.
    static void SetSolidFillForTest(BOOL on);

private:
    void ApplyColorFilters(COLORREF transparent);
    void Mirror();
    void DrawNineGrid(HDC dc, const RECT& dest, const RECT& src, const RECT& margins, int sizingType, BOOL borderOnly);
    void DrawPiece(HDC dc, const RECT& dest, HDC memory, const RECT& src, int tile);
    void BlitPiece(HDC dc, const RECT& dest, HDC memory, const RECT& src);
    const SOLIDRECT* IsSolidRectangle(const RECT& rect) const;
    BOOL FindSolidArea(const DWORD* pixels, int left, int top, int right, int bottom);
    // Fills for a solid area: TRUE when done (drawn or nothing to draw).
    BOOL FillSolid(HDC dc, const RECT& dest, const SOLIDRECT& area, COLORREF transparent, BOOL compare);
    BOOL Load(HBITMAP bitmap, BOOL thirtyTwo, BOOL premultiply);

    ISKSkinImageOwner* m_manager;
    BOOL m_mirror = TRUE;
    HBITMAP m_bitmap = nullptr;
    BOOL m_alpha = FALSE;
    BOOL m_filtered = FALSE;
    BOOL m_flipped = FALSE;
    BOOL m_solidSearched = FALSE;
    int m_width = 0;
    int m_height = 0;
    std::vector<SOLIDRECT> m_solidAreas;
};
