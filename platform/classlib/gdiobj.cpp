// GDI objects and the thread's map of them.
#include "handle_maps.h"
#include "win/classlib/dc.h"
#include "win/classlib/state.h"
#include "win/muldiv.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject()
{
    // Detaches and deletes any attached handle, so an object that attached a handle owns it.
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    // A temporary object is of the class of its handle's kind, so that the
    // classes' FromHandle give objects of their own class.
    return tessel::classlib::Maps().objects.Find(object, [](void* handle) {
        CGdiObject* made = nullptr;
        switch (::GetObjectType(handle)) {
        case OBJ_PEN:
            made = new CPen;
            break;
        case OBJ_BRUSH:
            made = new CBrush;
            break;
        case OBJ_FONT:
            made = new CFont;
            break;
        case OBJ_BITMAP:
            made = new CBitmap;
            break;
        case OBJ_REGION:
            made = new CRgn;
            break;
        // Other kinds of object get a plain CGdiObject.
        default:
            made = new CGdiObject;
            break;
        }
        made->m_hObject = handle;
        return made;
    });
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // As with CDC::Attach, a null handle or an object already holding one fails. Success enters
    // the object in the thread's map.
    if (!object || m_hObject)
        return FALSE;
    m_hObject = object;
    tessel::classlib::Maps().objects.Add(object, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    if (object)
        tessel::classlib::Maps().objects.Remove(object);
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    HGDIOBJ object = Detach();
    // Returns FALSE when nothing was attached.
    return object ? ::DeleteObject(object) : FALSE;
}

int CGdiObject::GetObject(int count, LPVOID buffer) const
{
    // count is the buffer size in bytes. The result is the number of bytes written, or 0 on
    // failure.
    return ::GetObjectW(m_hObject, count, buffer);
}

UINT CGdiObject::GetObjectType() const
{
    return static_cast<UINT>(::GetObjectType(m_hObject));
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}

CBrush::CBrush(CBitmap* bitmap)
{
    // A failure leaves the brush without a handle and is not reported.
    CreatePatternBrush(bitmap);
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap ? Attach(::CreatePatternBrush(*bitmap)) : FALSE;
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    return Attach(::GetSysColorBrush(index));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face, CDC* dc)
{
    HDC screen = dc ? nullptr : ::GetDC(nullptr);
    HDC measure = dc ? dc->m_hDC : screen;
    LOGFONTW font{};
    // pointSize is in tenths of a point: 120 at 96 dpi gives -MulDiv(120, 96, 720) = -16. The
    // negative height selects by character height rather than cell height.
    font.lfHeight = -MulDiv(pointSize, ::GetDeviceCaps(measure, LOGPIXELSY), 720);
    font.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE-1 characters are copied, and the zeroed struct supplies the terminator.
    // A null face leaves the name empty.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = face[i];
    // The screen DC is released only when this function got it. A DC passed in is left alone.
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return CreateFontIndirect(&font);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return LoadBitmap(MAKEINTRESOURCEW(id));
}

BOOL CBitmap::LoadBitmap(LPCWSTR name)
{
    // A bitmap missing from the resource module gives a null handle, and Attach returns FALSE.
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), name));
}
