/*
 * Paints combo boxes and their shared border pieces from the skin's "COMBOBOX" class. WM_CREATE
 * strips the control's own borders. WM_PAINT and WM_PRINTCLIENT then reach DrawComboBox, which
 * picks the drop-down or the simple drawing from the style. The drop-down drawing lets the control
 * paint its text into a buffer first and then covers its button and border. Mouse, focus, capture
 * and enable messages are passed on and then trigger a repaint, so the state from GetComboState,
 * which m_hot feeds, shows at once.
 */
#include "app/skin/controls/SKSkinObjectComboBox.h"

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "app/skin/schema/SKThemeComboBox.h"
#include "win/controls.h"
#include "win/datetime.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/listbox.h"
#include "win/message.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/window.h"
#include "win/winmsg.h"

// A frame of the brush, width pixels wide, just inside rect.
void SKComboFrame(HDC dc, const RECT& rect, HBRUSH brush, int width)
{
    // The top and bottom bars span the full width and the side bars fit between them. With rect
    // 0,0,10,6 and width 2, the sides are rows 0..2 and 4..6, and columns 0..2 and 8..10 over rows
    // 2..4.
    const RECT sides[4] = {{rect.left, rect.top, rect.right, rect.top + width},
                           {rect.left, rect.bottom - width, rect.right, rect.bottom},
                           {rect.left, rect.top + width, rect.left + width, rect.bottom - width},
                           {rect.right - width, rect.top + width, rect.right, rect.bottom - width}};
    // When width is half the height or more, the side bars turn empty or inverted and are skipped,
    // so nothing is drawn with a negative size.
    for (const RECT& side : sides)
        if (side.right > side.left && side.bottom > side.top)
            ::FillRect(dc, &side, brush);
}

void SKComboLine(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    // The brush is made and deleted here, so the caller owns no GDI object.
    SKComboFrame(dc, rect, brush, 1);
    ::DeleteObject(brush);
}

// Top and left in one colour, bottom and right in the other.
void SKComboEdge(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    HBRUSH first = ::CreateSolidBrush(topLeft);
    HBRUSH second = ::CreateSolidBrush(bottomRight);
    // Top stops one pixel short of the right and left stops one short of the bottom, so the
    // bottom-right colour owns both far corners.
    const RECT top{rect.left, rect.top, rect.right - 1, rect.top + 1};
    const RECT left{rect.left, rect.top, rect.left + 1, rect.bottom - 1};
    const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
    const RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
    ::FillRect(dc, &top, first);
    ::FillRect(dc, &left, first);
    ::FillRect(dc, &bottom, second);
    ::FillRect(dc, &right, second);
    ::DeleteObject(first);
    ::DeleteObject(second);
}

IMPLEMENT_DYNCREATE(CSKSkinObjectComboBox, CSKSkinObjectFrame)

BEGIN_MESSAGE_MAP(CSKSkinObjectComboBox, CSKSkinObjectFrame)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectComboBox::OnComboCreate)
ON_MESSAGE(WM_PAINT, &CSKSkinObject::OnPaintClient)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectComboBox::OnComboEraseBkgnd)
ON_MESSAGE(WM_PRINTCLIENT, &CSKSkinObjectComboBox::OnComboPrintClient)
ON_MESSAGE(WM_MOUSEMOVE, &CSKSkinObjectComboBox::OnComboMouseMove)
ON_MESSAGE(WM_MOUSELEAVE, &CSKSkinObjectComboBox::OnComboMouseLeave)
ON_MESSAGE(WM_SETFOCUS, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
ON_MESSAGE(WM_KILLFOCUS, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
ON_MESSAGE(WM_CAPTURECHANGED, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
ON_MESSAGE(BM_SETSTYLE, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
ON_MESSAGE(WM_ENABLE, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
ON_MESSAGE(WM_UPDATEUISTATE, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
ON_MESSAGE(WM_LBUTTONUP, &CSKSkinObjectComboBox::OnComboPassAndInvalidate)
END_MESSAGE_MAP()

CSKSkinObjectComboBox::CSKSkinObjectComboBox()
{
    m_themeClassName = L"COMBOBOX";
    // This is the colour message used until GetCtlColorMessage picks one for the current state.
    m_colorMessage = WM_CTLCOLORLISTBOX;
}

CSKSkinObjectComboBox::~CSKSkinObjectComboBox() = default;

UINT CSKSkinObjectComboBox::GetCtlColorMessage()
{
    if (!::IsWindowEnabled(m_hWnd))
        return WM_CTLCOLORSTATIC;
    HWND edit = ::GetWindow(m_hWnd, GW_CHILD);
    // Only the first child window is checked, taken as the edit part. A read-only edit gets the
    // static colours, just as a disabled box does.
    if (edit && (DWORD(::GetWindowLongW(edit, GWL_STYLE)) & ES_READONLY))
        return WM_CTLCOLORSTATIC;
    return WM_CTLCOLOREDIT;
}

LRESULT CSKSkinObjectComboBox::OnComboCreate(WPARAM wParam, LPARAM lParam)
{
    // A failed create (-1) is returned unchanged so that window creation aborts before any style
    // is touched.
    if (PassOn(WM_CREATE, wParam, lParam) == -1)
        return -1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // WS_BORDER and the static and client edges are dropped, and SWP_FRAMECHANGED makes the frame
    // recompute, so only the skin's border is drawn.
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    if (style & WS_BORDER)
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(style & ~WS_BORDER));
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, LONG(exStyle & ~(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    return 0;
}

void CSKSkinObjectComboBox::DrawClient(CDC* dc)
{
    DrawComboBox(dc);
}

LRESULT CSKSkinObjectComboBox::OnComboEraseBkgnd(WPARAM, LPARAM)
{
    // Reporting the background as erased avoids a flash: DrawDropDown and DrawSimple fill the
    // background themselves.
    return TRUE;
}

LRESULT CSKSkinObjectComboBox::OnComboPrintClient(WPARAM wParam, LPARAM lParam)
{
    // Requests without PRF_CLIENT, and any that arrive while the control is painting into the skin
    // buffer, go straight on. This keeps the skin from redrawing itself inside its own
    // pass-through.
    if (!(lParam & PRF_CLIENT) || m_paintingThrough)
        return PassOn(WM_PRINTCLIENT, wParam, lParam);
    DrawComboBox(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    return 1;
}

void CSKSkinObjectComboBox::TrackHot(int x, int y)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // TrackHot(-1, -1) from mouse-leave always falls outside the client rectangle, so hot goes to
    // 0.
    const int hot = ::PtInRect(&client, POINT{x, y}) ? 1 : 0;
    ChangeHotElement(m_hot, hot);
}

LRESULT CSKSkinObjectComboBox::OnComboMouseMove(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_MOUSEMOVE, wParam, lParam);
    // The casts to short keep negative coordinates, which occur while the mouse is captured, from
    // wrapping to large positive values.
    TrackHot(short(LOWORD(lParam)), short(HIWORD(lParam)));
    return result;
}

LRESULT CSKSkinObjectComboBox::OnComboMouseLeave(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_MOUSELEAVE, wParam, lParam);
    TrackHot(-1, -1);
    return result;
}

LRESULT CSKSkinObjectComboBox::OnComboPassAndInvalidate(WPARAM wParam, LPARAM lParam)
{
    // Several map entries share this handler, so the message is taken from the one being
    // dispatched rather than fixed.
    const LRESULT result = PassOn(CurrentDescriptorMessage(), wParam, lParam);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return result;
}

int CSKSkinObjectComboBox::GetComboState()
{
    if (!::IsWindowEnabled(m_hWnd))
        return kSKComboDisabled;
    // The order sets priority: disabled beats pressed, and pressed beats hot. Pressed needs the
    // left button physically down and the list dropped.
    if ((::GetKeyState(VK_LBUTTON) & 0x8000) && ::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0))
        return kSKComboPressed;
    if (m_hot || ::GetCapture() == m_hWnd)
        return kSKComboHot;
    return kSKComboNormal;
}

void CSKSkinObjectComboBox::DrawComboBox(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc())
        return;
    // The low two style bits give the type. Values 2 and 3 are the drop-down kinds; 1 (simple) and
    // 0 both take DrawSimple.
    const DWORD type = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & 3;
    if (type == CBS_DROPDOWN || type == CBS_DROPDOWNLIST)
        DrawDropDown(dc);
    else
        DrawSimple(dc);
}

void CSKSkinObjectComboBox::DrawDropDown(CDC* dc)
{
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    CSKBufferDC buffer(dc->GetSafeHdc(), r);
    HDC hdc = buffer.GetSafeHdc();
    HBRUSH brush = FillBackground(&buffer, &r, GetCtlColorMessage());
    // The flag brackets the control's own paint into the buffer, so a WM_PRINTCLIENT it raises is
    // passed on (see OnComboPrintClient).
    m_paintingThrough = 1;
    PassOn(WM_PAINT, reinterpret_cast<WPARAM>(hdc), 0);
    m_paintingThrough = 0;
    ::SelectClipRgn(hdc, nullptr);

    CSKSkinManagerMetrics* metrics = GetMetrics();
    const int sysw =
        metrics && metrics->m_systemVScrollWidth ? metrics->m_systemVScrollWidth : ::GetSystemMetrics(SM_CXVSCROLL);
    const int sbw = metrics && metrics->m_cxVScroll ? metrics->m_cxVScroll : sysw;
    // With WS_EX_RIGHT set, the button strip sits at the left edge.
    const BOOL left = (DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)) & WS_EX_RIGHT) != 0;
    // The system's own button goes.
    const RECT systemButton =
        left ? RECT{r.left, r.top, r.left + sysw + 3, r.bottom} : RECT{r.right - sysw - 3, r.top, r.right, r.bottom};
    ::FillRect(hdc, &systemButton, brush);

    CSKSkinManagerSchema* schema = GetSchema();
    CSKSkinManagerClass* skinClass = GetSkinClass();
    if (!schema || !skinClass)
        return;
    const int state = GetComboState();
    const int bgType = skinClass->GetThemeEnumValue(kSKComboPartWhole, state, kSKPropBgType, 0);
    RECT button = r;
    // bgType 0 paints the skin picture only in a 3-pixel ring and over the button strip, because
    // the inner area is clipped out and the control's text survives. bgType 1 draws a one-pixel
    // border and a 2-pixel background frame beside the button.
    if (bgType == 0) {
        RECT inner = r;
        ::InflateRect(&inner, -3, -3);
        if (left)
            inner.left += sbw;
        else
            inner.right -= sbw;
        const int saved = ::SaveDC(hdc);
        ::ExcludeClipRect(hdc, inner.left, inner.top, inner.right, inner.bottom);
        schema->PaintBackground(hdc, skinClass, kSKComboPartWhole, state, &r);
        ::RestoreDC(hdc, saved);
    } else if (bgType == 1) {
        SKComboLine(hdc, r, skinClass->GetThemeColor(kSKComboPartWhole, state, kSKPropBorderColor, COLORREF(-1)));
        ::InflateRect(&button, -1, -1);
        RECT beside = button;
        if (left)
            beside.left += sbw;
        else
            beside.right -= sbw;
        SKComboFrame(hdc, beside, brush, 2);
    }
    // The skinned button is sbw wide on the chosen side. For bgType 1 it sits inside the one-pixel
    // border.
    if (left)
        button.right = button.left + sbw;
    else
        button.left = button.right - sbw;
    schema->PaintBackground(hdc, skinClass, kSKComboPartDropDown, state, &button);
}

void CSKSkinObjectComboBox::DrawSimple(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    // Only the edit field at the top gets a border: its height is the selection field's item
    // height plus two dialog-frame heights.
    r.bottom =
        r.top + int(::SendMessageW(m_hWnd, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
    HBRUSH brush = GetBackgroundBrush(dc);
    CSKSkinManagerClass* edit = m_manager ? m_manager->LookupSkinClass(this, L"EDIT") : nullptr;
    // Both branches make a 3-pixel border. One is a line, a brush frame and another brush frame
    // (1+1+1). The other is two sunken one-pixel edges and the brush frame (1+1+1).
    if (edit && edit->GetThemeEnumValue(0, 0, kSKPropBgType, 0) == 1) {
        SKComboLine(hdc, r, edit->GetThemeColor(0, 0, kSKPropBorderColor, COLORREF(-1)));
        ::InflateRect(&r, -1, -1);
        SKComboFrame(hdc, r, brush, 1);
    } else {
        SKComboEdge(hdc, r, GetColor(COLOR_BTNSHADOW), GetColor(COLOR_BTNHIGHLIGHT));
        ::InflateRect(&r, -1, -1);
        SKComboEdge(hdc, r, GetColor(COLOR_3DDKSHADOW), GetColor(COLOR_3DLIGHT));
    }
    ::InflateRect(&r, -1, -1);
    SKComboFrame(hdc, r, brush, 1);
}
