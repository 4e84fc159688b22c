// The bitmaps of a skin: one image as loaded from the skin file, drawn as a
// nine-grid (corners kept, edges and centre stretched or tiled) with areas
// of one colour filled instead of blitted, and the image cache of a skin
// class, keyed by the image's name.
#pragma once

#include <vector>

#include "win/classlib/classlib.h"

class CSKSkinManager;
class CSKSkinManagerResourceFile;
class CSKSkinManagerSchema;

class CSKSkinImage {
public:
    struct SOLIDRECT {
        RECT rect;
        COLORREF color;  // 0x00BBGGRR; an alpha image's alpha in the top byte
    };

    explicit CSKSkinImage(CSKSkinManager* manager = nullptr);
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

    CSKSkinManager* m_manager;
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

class CSKSkinImageMap {
public:
    CSKSkinImageMap() = default;
    ~CSKSkinImageMap() { DeleteAll(); }
    CSKSkinImageMap(const CSKSkinImageMap&) = delete;
    CSKSkinImageMap& operator=(const CSKSkinImageMap&) = delete;

    // The cached image, else one loaded through the reader (for the schema
    // given) and kept; null when it cannot be loaded. An image the skin
    // does not hold is tried again next time; one it holds that cannot be
    // loaded (damaged, or beyond the image bounds) is not.
    CSKSkinImage* GetImage(CSKSkinManagerResourceFile* reader, LPCWSTR fileName,
                           const CSKSkinManagerSchema* schema = nullptr);
    SIZE GetImageSize(CSKSkinManagerResourceFile* reader, LPCWSTR fileName,
                      const CSKSkinManagerSchema* schema = nullptr);
    void DeleteAll();
    INT_PTR GetCount() const { return m_images.GetCount(); }

private:
    CMapStringToPtr m_images;
    CMapStringToPtr m_unusable;  // names only
};
