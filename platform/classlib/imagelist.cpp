// CImageList over the common controls' image lists.
#include "win/classlib/imagelist.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList()
{
    // Destroying the object destroys the list it holds, so a list that must outlive it has to be
    // taken out with Detach first.
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // Fails without creating anything when a list is already held; a failed ImageList_Create
    // returns null, which Attach refuses.
    return !m_hImageList && Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    // A held list is never replaced silently: it must be detached or deleted before another one is
    // attached.
    if (!list || m_hImageList)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

BOOL CImageList::DeleteImageList()
{
    // Detaching first leaves the object empty even if ImageList_Destroy fails; FALSE also means
    // there was no list to destroy.
    HIMAGELIST list = Detach();
    return list ? ImageList_Destroy(list) : FALSE;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr,
                         mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    return ImageList_AddMasked(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, mask);
}

BOOL CImageList::Draw(CDC* dc, int image, POINT point, UINT style)
{
    return ImageList_Draw(m_hImageList, image, dc ? dc->m_hDC : nullptr, point.x, point.y, style);
}

BOOL CImageList::DrawIndirect(IMAGELISTDRAWPARAMS* params)
{
    // The list drawn from is always this object's own, whatever the caller put in himl.
    if (params)
        params->himl = m_hImageList;
    return ImageList_DrawIndirect(params);
}

BOOL CImageList::DrawIndirect(CDC* dc, int image, POINT point, SIZE size, POINT origin, UINT style, DWORD rop,
                              COLORREF background, COLORREF foreground, DWORD state)
{
    IMAGELISTDRAWPARAMS params{};
    // cbSize tells the control which form of the structure it was given.
    params.cbSize = sizeof params;
    params.i = image;
    params.hdcDst = dc ? dc->m_hDC : nullptr;
    params.x = point.x;
    params.y = point.y;
    params.cx = size.cx;
    params.cy = size.cy;
    params.xBitmap = origin.x;
    params.yBitmap = origin.y;
    params.rgbBk = background;
    params.rgbFg = foreground;
    params.fStyle = style;
    params.dwRop = rop;
    params.fState = state;
    return DrawIndirect(&params);
}
