// A skinned frame's colours: the control-colour messages answered with the
// skin's brushes, the tab-page texture and the pane picture behind the
// controls on a skinned tab control, the parent's brush and the background.
#include "app/skin/frame/SKSkinObjectFrame.h"

#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/codepage.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/input.h"
#include "win/menu.h"
#include "win/message.h"
#include "win/paint.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"

// Edit and list box colour messages get the window colours. Every other colour message gets face
// and black colours, with a brush from GetCtlColorBrush. It returns FALSE only when there are no
// metrics.
BOOL CSKSkinObjectFrame::HandleColorMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    CSKSkinManagerMetrics* metrics = GetMetrics();
    if (!metrics)
        return FALSE;
    auto dc = reinterpret_cast<HDC>(wParam);
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        ::SetBkColor(dc, GetColor(COLOR_WINDOW));
        ::SetTextColor(dc, GetColor(COLOR_WINDOWTEXT));
        // A window brush set in the metrics takes precedence over the one for COLOR_WINDOW.
        result = reinterpret_cast<LRESULT>(metrics->m_windowBrush ? metrics->m_windowBrush
                                                                  : metrics->GetBrush(COLOR_WINDOW));
        return TRUE;
    }
    ::SetBkColor(dc, GetColor(COLOR_BTNFACE));
    ::SetTextColor(dc, 0);
    // Any message other than the button and dialog kinds is treated as a static.
    const UINT type = message == WM_CTLCOLORBTN   ? CTLCOLOR_BTN
                      : message == WM_CTLCOLORDLG ? CTLCOLOR_DLG
                                                  : CTLCOLOR_STATIC;
    result = reinterpret_cast<LRESULT>(GetCtlColorBrush(CDC::FromHandle(dc), reinterpret_cast<HWND>(lParam), type));
    return TRUE;
}

HBRUSH CSKSkinObjectFrame::GetCtlColorBrush(CDC* dc, HWND control, UINT controlType)
{
    CSKSkinManagerMetrics* metrics = GetMetrics();
    if (!metrics)
        return ::GetSysColorBrush(COLOR_BTNFACE);
    HBRUSH face = metrics->GetBrush(COLOR_BTNFACE);
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    // Dialog kind 6 is painted with a tiled texture made from the TAB class's stock image. It is
    // built once and kept in the metrics for later calls.
    if (GetDialogKind() == 6) {
        if (!metrics->m_tabBodyBrush) {
            CSKSkinManagerClass* tab = m_manager ? m_manager->LookupSkinClass(this, L"TAB") : nullptr;
            int type = 0;
            const int stockImage = CSKSkinManagerSchema::PropertyIdFromName(L"STOCKIMAGEFILE", &type);
            const CString name = tab ? tab->GetThemeString(10, 0, stockImage) : CString();
            CSKSkinImage* image = name.IsEmpty() ? nullptr : tab->GetImage(name);
            // A missing or empty image answers the face brush, and the texture is tried again on
            // the next call.
            if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
                return face;
            HDC windowDC = ::GetDC(m_hWnd);
            HBITMAP bitmap = ::CreateCompatibleBitmap(windowDC, image->GetWidth(), image->GetHeight());
            HDC memory = ::CreateCompatibleDC(windowDC);
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            const RECT whole{0, 0, image->GetWidth(), image->GetHeight()};
            image->DrawImage(memory, whole, whole, RECT{}, COLORREF(-1), 1, FALSE);
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
            ::ReleaseDC(m_hWnd, windowDC);
            // The pattern brush keeps its own copy of the bitmap, so the bitmap is deleted right
            // after.
            metrics->m_tabBodyBrush = ::CreatePatternBrush(bitmap);
            ::DeleteObject(bitmap);
            if (!metrics->m_tabBodyBrush)
                return face;
        }
        // The brush origin is moved by the control's offset from this window so its texture
        // continues the window's. A window at 10,10 and a control at 30,40 give an origin of
        // -20,-30.
        if (hdc && control && control != m_hWnd) {
            const RECT own = SKFrameWindowRect(m_hWnd);
            const RECT other = SKFrameWindowRect(control);
            ::SetBrushOrgEx(hdc, own.left - other.left, own.top - other.top, nullptr);
            ::SetBkMode(hdc, TRANSPARENT);
            ::SetTextColor(hdc, GetColor(COLOR_BTNTEXT));
        }
        return metrics->m_tabBodyBrush;
    }
    // Only statics and buttons can sit on a tab pane; other types fall through to the face brush.
    if (controlType == CTLCOLOR_STATIC || controlType == CTLCOLOR_BTN) {
        if (HBRUSH pane = GetTabPaneBrush(hdc, control))
            return pane;
    }
    if (hdc) {
        ::SetBkColor(hdc, GetColor(COLOR_BTNFACE));
        ::SetTextColor(hdc, GetColor(COLOR_BTNTEXT));
    }
    return face;
}

HBRUSH CSKSkinObjectFrame::GetTabPaneBrush(HDC dc, HWND control)
{
    // A static or button that lies wholly on the pane of a visible, skinned
    // tab control of the same window shows on the pane, not on the window's
    // face: it takes the picture of the tab control's background, drawn by
    // the tab control itself, and lined up with it.
    if (!control || control == m_hWnd || m_makingPaneBrush || ::GetParent(control) != m_hWnd || !m_manager)
        return nullptr;
    // Among the visible siblings, the first tab control that is skinned and whose display area
    // wholly contains the control is chosen. TCM_ADJUSTRECT with FALSE shrinks the window rect to
    // that area.
    const RECT own = SKFrameWindowRect(control);
    HWND tab = nullptr;
    RECT tabRect{};
    for (HWND sibling = ::GetWindow(m_hWnd, GW_CHILD); sibling && !tab; sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling == control || !(::GetWindowLongW(sibling, GWL_STYLE) & WS_VISIBLE))
            continue;
        wchar_t name[32] = {};
        ::GetClassNameW(sibling, name, 32);
        if (::_wcsicmp(name, WC_TABCONTROLW) != 0 || !m_manager->FindSkinObject(sibling))
            continue;
        const RECT whole = SKFrameWindowRect(sibling);
        RECT pane = whole;
        ::SendMessageW(sibling, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pane));
        RECT common{};
        // The control lies wholly inside the area when the intersection equals the control's rect.
        if (::IntersectRect(&common, &own, &pane) && ::EqualRect(&common, &own)) {
            tab = sibling;
            tabRect = whole;
        }
    }
    if (!tab)
        return nullptr;
    const SIZE size{tabRect.right - tabRect.left, tabRect.bottom - tabRect.top};
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    // The captured picture is reused until a different tab control is chosen or its size changes.
    if (!m_paneBrush || m_paneBrushTab != tab || m_paneBrushSize.cx != size.cx || m_paneBrushSize.cy != size.cy) {
        DropTabPaneBrush();
        HDC windowDC = ::GetDC(m_hWnd);
        HBITMAP bitmap = ::CreateCompatibleBitmap(windowDC, size.cx, size.cy);
        HDC memory = ::CreateCompatibleDC(windowDC);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        // The tab control asks this window for its own background meanwhile.
        m_makingPaneBrush = TRUE;
        ::SendMessageW(tab, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
        // This is cleared once the erase returns. While it is set, this method returns null at its
        // first test, so colour messages raised by the erase start no capture of their own.
        m_makingPaneBrush = FALSE;
        ::SelectObject(memory, old);
        // The bitmap is read as a top-down 32-bit DIB, because the height is negative, so pixel
        // (x, y) is at y * cx + x. GetDIBits reads it after it has been deselected from the memory
        // DC.
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = size.cx;
        format.bmiHeader.biHeight = -size.cy;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        m_panePixels.assign(size_t(size.cx) * size.cy, 0);
        if (!::GetDIBits(memory, bitmap, 0, UINT(size.cy), m_panePixels.data(), &format, DIB_RGB_COLORS))
            m_panePixels.clear();
        ::DeleteDC(memory);
        ::ReleaseDC(m_hWnd, windowDC);
        m_paneBrush = ::CreatePatternBrush(bitmap);
        ::DeleteObject(bitmap);
        // If either the brush or the pixels fail, the whole cache is dropped, so the brush and the
        // pixels exist only together.
        if (!m_paneBrush || m_panePixels.empty()) {
            DropTabPaneBrush();
            return nullptr;
        }
        m_paneBrushTab = tab;
        m_paneBrushSize = size;
    }
    if (dc) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, GetColor(COLOR_BTNTEXT));
    }
    // Where the pane is one colour under the whole control (a plain pane),
    // a brush of that colour, which lines up wherever the control is drawn;
    // else the pane's picture, lined up with the tab control.
    const RECT under{own.left - tabRect.left, own.top - tabRect.top, own.right - tabRect.left,
                     own.bottom - tabRect.top};
    // under is the control's rect in the picture's coordinates. In a 32-bit pixel, red is in bits
    // 16 to 23 and blue in bits 0 to 7; the mask drops the top byte.
    const uint32_t first = m_panePixels[size_t(under.top) * size.cx + under.left] & 0xFFFFFF;
    bool plain = true;
    for (int y = under.top; y < under.bottom && plain; ++y)
        for (int x = under.left; x < under.right && plain; ++x)
            plain = (m_panePixels[size_t(y) * size.cx + x] & 0xFFFFFF) == first;
    if (plain) {
        // Rebuilds a COLORREF from the pixel. 0x00102030 gives RGB(0x10, 0x20, 0x30).
        const COLORREF color = RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF);
        // The solid brush is cached by colour and replaced only when the plain colour changes.
        if (!m_paneSolid || m_paneSolidColor != color) {
            if (m_paneSolid)
                ::DeleteObject(m_paneSolid);
            m_paneSolid = ::CreateSolidBrush(color);
            m_paneSolidColor = color;
        }
        if (m_paneSolid)
            return m_paneSolid;
    }
    // Moves the origin so the picture's corner lands on the tab control's corner. A tab at 5,5 and
    // a control at 20,30 give -15,-25.
    if (dc)
        ::SetBrushOrgEx(dc, tabRect.left - own.left, tabRect.top - own.top, nullptr);
    return m_paneBrush;
}

// Frees both cached brushes and forgets the tab, the size and the pixels, so the next
// GetTabPaneBrush call captures afresh.
void CSKSkinObjectFrame::DropTabPaneBrush()
{
    if (m_paneBrush)
        ::DeleteObject(m_paneBrush);
    if (m_paneSolid)
        ::DeleteObject(m_paneSolid);
    m_paneSolid = nullptr;
    m_panePixels.clear();
    m_paneBrush = nullptr;
    m_paneBrushTab = nullptr;
    m_paneBrushSize = SIZE{};
}

HBRUSH CSKSkinObjectFrame::GetParentBrush(CDC* dc, UINT ctlColorMessage)
{
    CSKSkinManagerMetrics* metrics = GetMetrics();
    auto brushOf = [&](int index) { return metrics ? metrics->GetBrush(index) : ::GetSysColorBrush(index); };
    // Only a child window asks its parent; a top-level window gets the face brush.
    HWND parent = (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(m_hWnd) : nullptr;
    if (!parent)
        return brushOf(COLOR_BTNFACE);
    const LRESULT answer =
        ::SendMessageW(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc ? dc->GetSafeHdc() : nullptr),
                       reinterpret_cast<LPARAM>(m_hWnd));
    // The parent's answer is read three ways. A value of 31 or more is taken as a brush handle. A
    // value from 1 to 30 is a colour index plus one, so 16 gives the brush of index 15. 0 falls
    // back by message kind.
    if (answer >= 31)
        return reinterpret_cast<HBRUSH>(answer);
    if (answer >= 1)
        return brushOf(int(answer) - 1);
    if (ctlColorMessage == WM_CTLCOLOREDIT || ctlColorMessage == WM_CTLCOLORLISTBOX)
        return brushOf(COLOR_WINDOW);
    return brushOf(COLOR_BTNFACE);
}

HBRUSH CSKSkinObjectFrame::FillBackground(CDC* dc, const RECT* rect, UINT ctlColorMessage)
{
    HBRUSH brush = GetParentBrush(dc, ctlColorMessage);
    // Without a DC or a rect nothing is painted, but the brush is still returned.
    if (dc && rect)
        ::FillRect(dc->GetSafeHdc(), rect, brush);
    return brush;
}

HBRUSH CSKSkinObjectFrame::GetBackgroundBrush(CDC* dc)
{
    // The message comes from GetCtlColorMessage, which picks the kind of colour request made for
    // this frame.
    return GetParentBrush(dc, GetCtlColorMessage());
}
