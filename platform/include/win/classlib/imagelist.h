// The class library's image list: an image list handle (win/imagelist.h)
// owned by the object and destroyed with it.
#pragma once

#include "win/classlib/dc.h"
#include "win/classlib/gdiobj.h"
#include "win/commctrl.h"

class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)

public:
    CImageList() = default;
    ~CImageList() override;

    HIMAGELIST m_hImageList = nullptr;

    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    // FALSE when the object holds a list already or the list cannot be made.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Takes a list made elsewhere; FALSE when the object holds one.
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL GetImageInfo(int image, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, image, info); }
    COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }

    // The index of the first image added, -1 on failure.
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF mask);
    // A new icon of the image; the caller destroys it.
    HICON ExtractIcon(int image) { return ImageList_GetIcon(m_hImageList, image, ILD_NORMAL); }

    BOOL Draw(CDC* dc, int image, POINT point, UINT style);
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* params);
    // size: the part drawn (0: all), origin: where in the image it starts.
    BOOL DrawIndirect(CDC* dc, int image, POINT point, SIZE size, POINT origin, UINT style = ILD_NORMAL,
                      DWORD rop = SRCCOPY, COLORREF background = CLR_DEFAULT, COLORREF foreground = CLR_DEFAULT,
                      DWORD state = ILS_NORMAL);

private:
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
};
