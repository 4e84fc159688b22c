/*
 * Skins a window's non-client area: WM_NCCALCSIZE takes the schema's borders and the scroll-bar
 * space, and DrawFrame paints the frame, the bars and the corner box between them. UpdateRegion
 * gives a captioned window the schema's region for its size, and the handlers cover hit testing,
 * activation, system commands and printing. IsPassedThrough sends the non-client messages on when
 * the manager's frame flag is off. m_recalcNesting is raised around nested recalculations, so
 * their style and calc messages pass through and DrawFrame paints nothing. SKAcquireFrameObject
 * hands out a referenced object that each caller releases.
 */
#include "app/skin/frame/SKSkinObjectFrame.h"

#include <algorithm>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "app/skin/schema/SKThemeScrollBar.h"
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

namespace {

// Alt went down alone and no mouse button since (one flag for the process).
bool g_frameAltAlone = false;

// The five control-colour messages that HandleMessage and HandleDefaultProcMessage route to
// HandleColorMessage.
bool FrameIsColorMessage(UINT message)
{
    return message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORBTN ||
           message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC;
}

}  // namespace

IMPLEMENT_DYNCREATE(CSKSkinObjectFrame, CSKSkinObject)

BEGIN_MESSAGE_MAP(CSKSkinObjectFrame, CSKSkinObject)
ON_MESSAGE(WM_NCPAINT, &CSKSkinObjectFrame::OnNcPaint)
ON_MESSAGE(WM_NCCALCSIZE, &CSKSkinObjectFrame::OnNcCalcSize)
ON_MESSAGE(WM_NCHITTEST, &CSKSkinObjectFrame::OnNcHitTest)
ON_MESSAGE(WM_NCMOUSEMOVE, &CSKSkinObjectFrame::OnNcMouseMove)
ON_MESSAGE(WM_NCMOUSELEAVE, &CSKSkinObjectFrame::OnNcMouseLeave)
ON_MESSAGE(WM_NCLBUTTONDOWN, &CSKSkinObjectFrame::OnNcLButtonDown)
ON_MESSAGE(WM_NCLBUTTONDBLCLK, &CSKSkinObjectFrame::OnNcLButtonDown)
ON_MESSAGE(WM_NCRBUTTONUP, &CSKSkinObjectFrame::OnNcRButtonUp)
ON_MESSAGE(WM_NCACTIVATE, &CSKSkinObjectFrame::OnNcActivate)
ON_MESSAGE(WM_SETTEXT, &CSKSkinObjectFrame::OnSetText)
ON_MESSAGE(WM_STYLECHANGED, &CSKSkinObjectFrame::OnStyleChanged)
ON_MESSAGE(WM_CREATE, &CSKSkinObjectFrame::OnCreateFrame)
ON_MESSAGE(WM_WINDOWPOSCHANGING, &CSKSkinObjectFrame::OnWindowPosChanging)
ON_MESSAGE(WM_WINDOWPOSCHANGED, &CSKSkinObjectFrame::OnWindowPosChanged)
ON_MESSAGE(WM_PRINT, &CSKSkinObjectFrame::OnPrint)
ON_MESSAGE(WM_GETMINMAXINFO, &CSKSkinObjectFrame::OnGetMinMaxInfo)
ON_MESSAGE(WM_SYSCOMMAND, &CSKSkinObjectFrame::OnSysCommand)
ON_MESSAGE(WM_ERASEBKGND, &CSKSkinObjectFrame::OnEraseBkgnd)
ON_MESSAGE(WM_SYSKEYDOWN, &CSKSkinObjectFrame::OnSysKeyDown)
ON_MESSAGE(WM_SYSKEYUP, &CSKSkinObjectFrame::OnSysKeyUp)
ON_MESSAGE(WM_TIMER, &CSKSkinObjectFrame::OnFrameTimer)
END_MESSAGE_MAP()

CSKSkinObjectFrame::CSKSkinObjectFrame()
{
    // The kind of dialog is set to 1 only if it is still 0 here.
    m_themeClassName = L"WINDOW";
    if (m_dialogKind == 0)
        m_dialogKind = 1;
    // Each bar record carries its orientation and its SB_ kind, which GetScrollInfo and GetBarRect
    // need.
    m_horzBar.vertical = FALSE;
    m_horzBar.barKind = SB_HORZ;
    m_vertBar.vertical = TRUE;
    m_vertBar.barKind = SB_VERT;
}

CSKSkinObjectFrame::~CSKSkinObjectFrame()
{
    DeleteCaptionButtons();
    DropTabPaneBrush();
}

// Returns a frame object with a reference taken, or null; a skin object of another class is
// released before null is returned.
CSKSkinObjectFrame* SKAcquireFrameObject(HWND window)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    CSKSkinObject* object = manager ? manager->AcquireSkinObject(window) : nullptr;
    if (!object)
        return nullptr;
    if (!object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectFrame))) {
        object->InternalRelease();
        return nullptr;
    }
    return static_cast<CSKSkinObjectFrame*>(object);
}

DWORD CSKSkinObjectFrame::ApplyFlags() const
{
    // With no manager every flag is 0, so the frame flag reads as off.
    return m_manager ? m_manager->GetApplyFlags() : 0;
}

BOOL CSKSkinObjectFrame::ApplyFrameBit() const
{
    return (ApplyFlags() & SK_APPLY_FRAME) != 0;
}

LRESULT CSKSkinObjectFrame::PassOn(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

// Object life.

void CSKSkinObjectFrame::OnSkinChanged(BOOL previousState, BOOL newState)
{
    // On first skinning the active state is asked from the window through WM_ISACTIVEICON.
    if (newState) {
        RecalcClientArea();
        if (!previousState)
            m_active = ::SendMessageW(m_hWnd, WM_ISACTIVEICON, 0, 0) != 0;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    RefreshSkinMetrics();
    // Zeroing the cached size makes the UpdateRegion call below rebuild the region.
    m_cachedWidth = m_cachedHeight = 0;
    const RECT rect = SKFrameWindowRect(m_hWnd);
    UpdateRegion(rect.right - rect.left, rect.bottom - rect.top);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CSKSkinObjectFrame::RefreshSkinMetrics()
{
    CSKSkinObject::RefreshSkinMetrics();
    // The tab-pane brush and the cached size are dropped, and WM_SYSCOLORCHANGE is posted so the
    // window picks up the new colours.
    DropTabPaneBrush();
    m_cachedWidth = m_cachedHeight = 0;
    ::PostMessageW(m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
}

void CSKSkinObjectFrame::OnAttached(const CREATESTRUCTW* creationRecord, BOOL automatic)
{
    CSKSkinObject::OnAttached(creationRecord, automatic);
    // Only a manual attachment resizes the window to the skin at once.
    if (!automatic)
        AdjustToSkin();
}

void CSKSkinObjectFrame::OnDetached(BOOL automatic)
{
    // Only a manual detachment removes the applied region and sends a frame change.
    if (m_regionApplied && !automatic && m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetWindowRgn(m_hWnd, nullptr, TRUE);
        m_regionApplied = FALSE;
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    }
    CSKSkinObject::OnDetached(automatic);
}

BOOL CSKSkinObjectFrame::HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result)
{
    if (FrameIsColorMessage(message)) {
        // Windows themed as COMBOBOX, and messages the default procedure can handle, go on to the
        // base handling.
        if (m_themeClassName.CompareNoCase(L"COMBOBOX") == 0 || CanHandleInDefaultProc(message))
            return FALSE;
        return HandleColorMessage(message, wParam, lParam, result);
    }
    // For dialog kind 6 the whole client area is filled with the dialog colour brush, with the
    // brush origin reset to 0,0 first.
    if (message == WM_ERASEBKGND && GetDialogKind() == 6) {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        SetBrushOrgEx(dc->GetSafeHdc(), 0, 0, nullptr);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc->GetSafeHdc(), &client, GetCtlColorBrush(dc, m_hWnd, CTLCOLOR_DLG));
        result = 1;
        return TRUE;
    }
    return CSKSkinObject::HandleMessage(message, wParam, lParam, result);
}

BOOL CSKSkinObjectFrame::HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result)
{
    if (FrameIsColorMessage(message)) {
        if (m_themeClassName.CompareNoCase(L"COMBOBOX") == 0)
            return FALSE;
        return HandleColorMessage(message, wParam, lParam, result);
    }
    return CSKSkinObject::HandleDefaultProcMessage(message, wParam, lParam, result);
}

BOOL CSKSkinObjectFrame::IsPassedThrough(UINT message)
{
    // A minimised, visible, captioned window has its frame redrawn on WM_ENTERIDLE while the frame
    // flag is on.
    if (message == WM_ENTERIDLE) {
        const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
        if ((style & WS_MINIMIZE) && (style & WS_VISIBLE) && IsCaptioned() && ApplyFrameBit())
            RedrawFrame();
    }
    // Any mouse button cancels a pending lone-Alt press.
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK)
        g_frameAltAlone = false;
    // During a nested recalculation the style and calc messages it causes pass through instead of
    // reaching OnNcCalcSize.
    if (m_recalcNesting > 0 && (message == WM_STYLECHANGING || message == WM_STYLECHANGED || message == WM_NCCALCSIZE))
        return TRUE;
    // With the frame flag off, all these non-client messages pass through to the window.
    if (!ApplyFrameBit()) {
        switch (message) {
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_NCCALCSIZE:
        case WM_NCHITTEST:
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCMOUSELEAVE:
        case WM_PRINT:
            return TRUE;
        default:
            break;
        }
    }
    return CSKSkinObject::IsPassedThrough(message);
}

// Drawing.

SKFrameDrawState CSKSkinObjectFrame::GetDrawState()
{
    // A snapshot of the frame's state handed to the schema's painting and region calls.
    SKFrameDrawState state;
    state.window = GetSafeHwnd();
    state.borders = m_borders;
    state.active = m_active;
    state.tracking = m_tracking;
    state.host = this;
    return state;
}

CSKSkinManagerClass* CSKSkinObjectFrame::FrameSkinClass(LPCWSTR className)
{
    // Falls back to the global skin manager when this object has none.
    CSKSkinManager* manager = GetManager() ? GetManager() : SKGetSkinManager();
    return manager ? manager->LookupSkinClass(this, className) : nullptr;
}

void CSKSkinObjectFrame::DrawFrame(CDC* dc)
{
    // Nothing is painted while a recalculation is nested.
    if (m_recalcNesting > 0 || !dc)
        return;
    CSKSkinManagerSchema* schema = GetSchema();
    if (!schema)
        return;
    schema->PaintFrame(dc->GetSafeHdc(), GetDrawState());
    SkinScrollBarInfo* bars[] = {&m_vertBar, &m_horzBar};
    for (SkinScrollBarInfo* bar : bars) {
        if (!bar->visible)
            continue;
        // The dragged bar keeps its drag geometry, as in RepaintBar.
        if (!(m_tracking && m_tracking->thumbTracking && m_tracking->bar == bar))
            RefreshBarGeometry(bar);
        CSKBufferDCEx buffer(dc->GetSafeHdc(), bar->rect);
        schema->PaintScrollBar(buffer.GetSafeHdc(), GetDrawState(), bar);
    }
    if (m_vertBar.visible && m_horzBar.visible) {
        const LONG exStyle = ::GetWindowLongW(m_hWnd, GWL_EXSTYLE);
        const bool leftBar = (exStyle & WS_EX_LEFTSCROLLBAR) && !(exStyle & WS_EX_LAYOUTRTL);
        // The corner box lies between the bars: from the horizontal bar's right edge to the
        // vertical bar's right edge, and from the vertical bar's bottom to the horizontal bar's
        // bottom; with a left bar it runs from the vertical bar's left to the horizontal bar's
        // left.
        RECT corner{m_horzBar.rect.right, m_vertBar.rect.bottom, m_vertBar.rect.right, m_horzBar.rect.bottom};
        if (leftBar)
            corner = RECT{m_vertBar.rect.left, m_vertBar.rect.bottom, m_horzBar.rect.left, m_horzBar.rect.bottom};
        // ExtTextOutW with ETO_OPAQUE and no text fills the corner with the schema's face colour;
        // the old background colour is put back.
        const COLORREF old = ::SetBkColor(dc->GetSafeHdc(), schema->FaceColor());
        ::ExtTextOutW(dc->GetSafeHdc(), 0, 0, ETO_OPAQUE, &corner, nullptr, 0, nullptr);
        ::SetBkColor(dc->GetSafeHdc(), old);
        if (IsSizeGripActive() && m_manager)
            schema->PaintBackground(dc->GetSafeHdc(), m_manager->LookupSkinClass(this, L"SCROLLBAR"),
                                    kSKScrollBarPartSizeBox, kSKBarPieceNormal, &corner);
    }
}

void CSKSkinObjectFrame::RedrawFrame()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // With the frame flag on the frame is painted straight into the window DC; otherwise a
    // WM_NCPAINT with region 1, the whole frame, is sent.
    if (ApplyFrameBit()) {
        HDC dc = ::GetWindowDC(m_hWnd);
        if (dc) {
            DrawFrame(CDC::FromHandle(dc));
            ::ReleaseDC(m_hWnd, dc);
        }
        return;
    }
    ::SendMessageW(m_hWnd, WM_NCPAINT, 1, 0);
}

BOOL CSKSkinObjectFrame::RefreshFrame()
{
    // Setting the cached styles to -1 makes them differ from any real style.
    m_cachedStyle = m_cachedExStyle = DWORD(-1);
    UpdateCaptionButtons();
    RecalcMenuBar();
    RedrawFrame();
    return TRUE;
}

void CSKSkinObjectFrame::RecalcClientArea()
{
    if (!ApplyFrameBit())
        return;
    ++m_recalcNesting;
    const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    const LONG bits = LONG(WS_DLGFRAME | WS_VSCROLL | WS_HSCROLL);
    // Only when a dialog frame or a scroll-bar bit is set: the style is cleared of them,
    // WM_NCCALCSIZE is sent with the window rectangle while nested, and the style is restored.
    if (style & bits) {
        ::SetWindowLongW(m_hWnd, GWL_STYLE, style & ~bits);
        RECT rect = SKFrameWindowRect(m_hWnd);
        ::SendMessageW(m_hWnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
        ::SetWindowLongW(m_hWnd, GWL_STYLE, style);
    }
    --m_recalcNesting;
}

void CSKSkinObjectFrame::AdjustToSkin()
{
    CSKSkinManagerSchema* schema = GetSchema();
    // Only captioned windows with a schema are adjusted.
    if (!IsCaptioned() || !schema)
        return;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    RECT rect = SKFrameWindowRect(m_hWnd);
    int cx = rect.right - rect.left;
    int cy = rect.bottom - rect.top;
    // A top-level window is resized by the difference between the skin's borders and the system's.
    // Example: skin borders of 4 and 4 across against a system frame 16 wide make cx 8 smaller.
    if ((ApplyFlags() & SK_APPLY_METRICS) && !(style & WS_CHILD)) {
        const RECT skin = schema->FrameBordersForStyle(style, exStyle);
        // The system's own frame, not the redirected answer, which is the skin's.
        RECT system{0, 0, 0, 0};
        using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD);
        auto adjust = reinterpret_cast<AdjustFunction>(SKSkinApiHook()->GetSystemEntry(kSKApiAdjustWindowRectEx));
        // The hook's stored system entry is used when it has one, else the plain function.
        AdjustFunction systemAdjust = adjust ? adjust : ::AdjustWindowRectEx;
        systemAdjust(&system, style, FALSE, exStyle);
        cx += (skin.left + skin.right) - (system.right - system.left);
        cy += (skin.top + skin.bottom) - (system.bottom - system.top);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_FRAMECHANGED);
    }
    UpdateRegion(cx, cy);
}

void CSKSkinObjectFrame::UpdateRegion(int cx, int cy)
{
    // m_updatingRegion stops a re-entrant call from messages sent while the region is being set.
    if (m_updatingRegion || !m_hWnd)
        return;
    m_updatingRegion = TRUE;
    const BOOL captioned = IsCaptioned();
    if (m_regionApplied && !captioned) {
        ::SetWindowRgn(m_hWnd, nullptr, TRUE);
        m_regionApplied = FALSE;
    }
    // The region is rebuilt only when the size differs from the cached one.
    if (captioned && (cx != m_cachedWidth || cy != m_cachedHeight)) {
        CSKSkinManagerSchema* schema = GetSchema();
        if (schema && ApplyFrameBit()) {
            HRGN region = schema->MakeFrameRegion(GetDrawState(), cx, cy);
            if (region) {
                ::SetWindowRgn(m_hWnd, region, TRUE);
                m_regionApplied = TRUE;
            }
        } else if (m_regionApplied) {
            ::SetWindowRgn(m_hWnd, nullptr, TRUE);
            m_regionApplied = FALSE;
        }
        m_cachedWidth = cx;
        m_cachedHeight = cy;
    }
    m_updatingRegion = FALSE;
}

// Coordinates and tests of the window.

void CSKSkinObjectFrame::ScreenToFrame(POINT* point) const
{
    const RECT rect = SKFrameWindowRect(m_hWnd);
    point->x -= rect.left;
    point->y -= rect.top;
}

// For a mirrored window x counts from the right: a width of 400 and frame x 10 give 389.
void CSKSkinObjectFrame::ScreenToBarFrame(POINT* point) const
{
    const RECT rect = SKFrameWindowRect(m_hWnd);
    ScreenToFrame(point);
    if (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        point->x = rect.right - rect.left - 1 - point->x;
}

void CSKSkinObjectFrame::ClientToFrame(POINT* point) const
{
    ::ClientToScreen(m_hWnd, point);
    ScreenToFrame(point);
}

void CSKSkinObjectFrame::WindowToClientRect(RECT* rect) const
{
    // Shrinks the rectangle by the cached borders, since InflateRect4 grows by its arguments and
    // they are negated here.
    InflateRect4(rect, -m_borders.left, -m_borders.top, -m_borders.right, -m_borders.bottom);
}

// Moves left and top out by their arguments and right and bottom out by theirs; negative arguments
// shrink.
void CSKSkinObjectFrame::InflateRect4(RECT* rect, int left, int top, int right, int bottom)
{
    rect->left -= left;
    rect->top -= top;
    rect->right += right;
    rect->bottom += bottom;
}

BOOL CSKSkinObjectFrame::IsCaptioned() const
{
    // WS_CAPTION is two bits, and both must be set.
    return (DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & WS_CAPTION) == WS_CAPTION;
}

BOOL CSKSkinObjectFrame::IsFlatScrollBar() const
{
    int value = 0;
    // True when the flat scroll-bar property can be read for the window.
    return FlatSB_GetScrollProp(m_hWnd, WSB_PROP_VSTYLE, &value);
}

namespace {

// The size-grip walk: from the window up through children that are not
// captioned; the first window for which decides(window) is true answers.
BOOL FrameGripWalk(HWND self, bool captionDecides)
{
    RECT own{};
    ::GetWindowRect(self, &own);
    // The walk continues only through child windows that are not captioned; a top-level window, or
    // a captioned one that does not decide, ends it with FALSE.
    for (HWND window = self; window; window = ::GetParent(window)) {
        const DWORD style = DWORD(::GetWindowLongW(window, GWL_STYLE));
        const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
        const bool decides = captionDecides ? captioned : (style & WS_THICKFRAME) != 0;
        if (decides) {
            // In the thick-frame mode a maximised window shows no grip.
            if (!captionDecides && (style & WS_MAXIMIZE))
                return FALSE;
            RECT client{};
            ::GetClientRect(window, &client);
            POINT corner{client.right, client.bottom};
            ::ClientToScreen(window, &corner);
            CSKSkinManagerMetrics* metrics = nullptr;
            if (CSKSkinManager* manager = SKPeekSkinManager())
                metrics = manager->GetMetricsObject();
            const int edgeX = metrics ? metrics->m_cxEdge : GetSystemMetrics(SM_CXEDGE);
            const int edgeY = metrics ? metrics->m_cyEdge : GetSystemMetrics(SM_CYEDGE);
            // The grip is active when this window's bottom-right reaches within one edge of the
            // deciding window's client corner. Example: own.right 800, edge 2 and corner.x 802
            // pass.
            return own.right + edgeX >= corner.x && own.bottom + edgeY >= corner.y;
        }
        if (!(style & WS_CHILD) || captioned)
            return FALSE;
    }
    return FALSE;
}

}  // namespace

BOOL CSKSkinObjectFrame::IsSizeGripActive() const
{
    return FrameGripWalk(m_hWnd, false);
}

BOOL CSKSkinObjectFrame::IsCaptionSizeGripActive() const
{
    return FrameGripWalk(m_hWnd, true);
}

HWND CSKSkinObjectFrame::GetTopLevelParent() const
{
    HWND window = m_hWnd;
    // Climbs parent by parent to the first window without WS_CHILD, or the last one found.
    while (window && (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        HWND parent = ::GetParent(window);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

HWND CSKSkinObjectFrame::GetMDIClientWindow() const
{
    return m_mdiClientWindow;
}

// Takes a screen point and returns a hit code, or 0 when it is over none of the frame's own
// elements; bars are tested in mirrored bar coordinates and buttons in plain frame coordinates.
int CSKSkinObjectFrame::HitTestFrame(int x, int y)
{
    POINT point{x, y};
    ScreenToFrame(&point);
    POINT barPoint{x, y};
    ScreenToBarFrame(&barPoint);
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    // A bar counts only while both its style bit is set and it is visible.
    if ((style & WS_VSCROLL) && m_vertBar.visible && ::PtInRect(&m_vertBar.rect, barPoint))
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && m_horzBar.visible && ::PtInRect(&m_horzBar.rect, barPoint))
        return HTHSCROLL;
    if (m_vertBar.visible && m_horzBar.visible && IsSizeGripActive()) {
        // In a mirrored window the corner box is on the left where a person sees it, so it is
        // reported as the bottom-left corner.
        const RECT corner{m_horzBar.rect.right, m_vertBar.rect.bottom, m_vertBar.rect.right, m_horzBar.rect.bottom};
        if (::PtInRect(&corner, barPoint))
            return (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    }
    if (CCaptionButton* button = ButtonFromPoint(point.x, point.y))
        return button->m_hitCode;
    return 0;
}

// Message handlers.

LRESULT CSKSkinObjectFrame::OnNcPaint(WPARAM wParam, LPARAM lParam)
{
    // Windows with flat scroll bars are painted by the default procedure.
    if (IsFlatScrollBar())
        return PassOn(WM_NCPAINT, wParam, lParam);
    // Caption buttons are brought up to date before the frame is painted.
    UpdateCaptionButtons();
    HDC dc = ::GetWindowDC(m_hWnd);
    if (dc) {
        DrawFrame(CDC::FromHandle(dc));
        ::ReleaseDC(m_hWnd, dc);
    }
    return 0;
}

LRESULT CSKSkinObjectFrame::OnNcCalcSize(WPARAM wParam, LPARAM lParam)
{
    CSKSkinManagerSchema* schema = GetSchema();
    // Without a schema, or with flat scroll bars, both bars are marked hidden and the system
    // calculates the frame.
    if (IsFlatScrollBar() || !schema) {
        m_horzBar.visible = m_vertBar.visible = 0;
        return PassOn(WM_NCCALCSIZE, wParam, lParam);
    }
    RECT* rect = reinterpret_cast<RECT*>(lParam);
    if (!rect)
        return 0;
    // The borders are kept in m_borders for hit tests, the minimum size and maximised MDI
    // children.
    m_borders = schema->FrameBordersForWindow(m_hWnd);
    rect->left += m_borders.left;
    rect->top += m_borders.top;
    rect->right -= m_borders.right;
    rect->bottom -= m_borders.bottom;
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    m_vertBar.visible = (style & WS_VSCROLL) ? 1 : 0;
    m_horzBar.visible = (style & WS_HSCROLL) ? 1 : 0;
    CSKSkinManagerMetrics* metrics = schema->GetMetrics();
    const int vertWidth = metrics ? metrics->m_cxVScroll : GetSystemMetrics(SM_CXVSCROLL);
    const int horzHeight = metrics ? metrics->m_cyHScroll : GetSystemMetrics(SM_CYHSCROLL);
    if (m_vertBar.visible) {
        // A right-to-left window's rectangles are mirrored: its logical right
        // edge is the left one a person sees, where its bar belongs.
        if ((exStyle & WS_EX_LEFTSCROLLBAR) && !(exStyle & WS_EX_LAYOUTRTL))
            rect->left += vertWidth;
        else
            rect->right -= vertWidth;
    }
    if (m_horzBar.visible)
        rect->bottom -= horzHeight;
    // The client rectangle is never left with a negative width or height.
    if (rect->bottom < rect->top)
        rect->bottom = rect->top;
    if (rect->right < rect->left)
        rect->right = rect->left;
    return 0;
}

LRESULT CSKSkinObjectFrame::OnNcHitTest(WPARAM wParam, LPARAM lParam)
{
    // The default result is taken first; the frame's own hit code, when there is one, wins over
    // it.
    const LRESULT standard = PassOn(WM_NCHITTEST, wParam, lParam);
    if (const int own = HitTestFrame(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
        return own;
    switch (standard) {
    // The system's menu and caption-button codes, found where the skin has no element, are
    // reported as caption.
    case HTMENU:
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
        return HTCAPTION;
    case HTHSCROLL:
    case HTVSCROLL:
        // Skinned bars the own test did not hit are reported as client; only flat scroll bars keep
        // the system's code.
        return IsFlatScrollBar() ? standard : HTCLIENT;
    default:
        return standard;
    }
}

LRESULT CSKSkinObjectFrame::OnNcMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (TrackHotElement(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
        return 0;
    return PassOn(WM_NCMOUSEMOVE, wParam, lParam);
}

LRESULT CSKSkinObjectFrame::OnNcMouseLeave(WPARAM wParam, LPARAM lParam)
{
    if (TrackHotElement(-1, -1))
        return 0;
    return PassOn(WM_NCMOUSELEAVE, wParam, lParam);
}

LRESULT CSKSkinObjectFrame::OnNcLButtonDown(WPARAM wParam, LPARAM lParam)
{
    // The message being handled, such as a double-click, is passed on in place of WM_NCLBUTTONDOWN
    // when one is known.
    const UINT message = CurrentDescriptorMessage() ? CurrentDescriptorMessage() : UINT(WM_NCLBUTTONDOWN);
    if (m_hotButton) {
        // The descriptor reference keeps the object while the loop runs.
        InternalAddRef();
        CCaptionButton* button = m_hotButton;
        const UINT command = button->m_command;
        HWND window = m_hWnd;
        // The command is sent only for a completed click and only if the window still exists.
        const BOOL clicked = RunButtonLoop(button);
        if (clicked && ::IsWindow(window))
            ::SendMessageW(window, WM_SYSCOMMAND, command, 0);
        InternalRelease();
        return 0;
    }
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Bars are tested in the mirrored coordinates their rectangles use.
    ScreenToBarFrame(&point);
    SkinScrollBarInfo* bars[] = {&m_horzBar, &m_vertBar};
    for (SkinScrollBarInfo* bar : bars) {
        if (bar->visible && ::PtInRect(&bar->rect, point)) {
            InternalAddRef();
            // GetKeyState is negative while Shift is held.
            RunBarTracking(point, bar, ::GetKeyState(VK_SHIFT) < 0);
            InternalRelease();
            return 0;
        }
    }
    // The system's button codes are swallowed here, since a press on them must not start the
    // system's own button handling.
    switch (wParam) {
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
        return 0;
    default:
        return PassOn(message, wParam, lParam);
    }
}

LRESULT CSKSkinObjectFrame::OnNcRButtonUp(WPARAM wParam, LPARAM lParam)
{
    // A right click on a bar: a nested WM_NCCALCSIZE is sent, then the context menu is raised for
    // the window, and the client area is recalculated afterwards.
    if (wParam != HTVSCROLL && wParam != HTHSCROLL)
        return PassOn(WM_NCRBUTTONUP, wParam, lParam);
    ++m_recalcNesting;
    RECT rect = SKFrameWindowRect(m_hWnd);
    ::SendMessageW(m_hWnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
    --m_recalcNesting;
    ::SendMessageW(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), lParam);
    RecalcClientArea();
    return 0;
}

LRESULT CSKSkinObjectFrame::OnNcActivate(WPARAM wParam, LPARAM lParam)
{
    if (!IsCaptioned())
        return PassOn(WM_NCACTIVATE, wParam, lParam);
    // A dialog of kind 2 has its dialog procedure called directly with WM_NCACTIVATE before the
    // frame is repainted.
    if (GetDialogKind() == 2) {
        const LONG_PTR procedure = ::GetWindowLongPtrW(m_hWnd, DWLP_DLGPROC);
        // Values 0xFFFF0000 to 0xFFFFFFFF are handles of the system's, not
        // procedures.
        const auto value = ULONG_PTR(procedure);
        if (procedure && !(value >= 0xFFFF0000u && value <= 0xFFFFFFFFu))
            reinterpret_cast<DLGPROC>(procedure)(m_hWnd, WM_NCACTIVATE, wParam, lParam);
    }
    BOOL active = wParam != 0;
    // A class-library window flagged to stay active keeps its active look.
    if (!active) {
        CWnd* permanent = CWnd::FromHandlePermanent(m_hWnd);
        if (permanent && (permanent->m_nFlags & WF_STAYACTIVE))
            active = TRUE;
    }
    // A disabled window always takes the inactive look.
    if (!::IsWindowEnabled(m_hWnd))
        active = FALSE;
    // In an MDI frame the active child, if it is not this window, gets the same activation state
    // and a full non-client repaint.
    if (HWND client = GetMDIClientWindow()) {
        auto child = reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
        if (child && child != m_hWnd) {
            ::SendMessageW(child, WM_NCACTIVATE, active, 0);
            ::SendMessageW(child, WM_NCPAINT, 1, 0);
        }
    }
    m_active = active;
    RedrawFrame();
    // TRUE lets the activation change go ahead.
    return TRUE;
}

LRESULT CSKSkinObjectFrame::OnSetText(WPARAM wParam, LPARAM lParam)
{
    if (!IsCaptioned() || !ApplyFrameBit())
        return PassOn(WM_SETTEXT, wParam, lParam);
    // The text is set first, then the caption is redrawn with it.
    const LRESULT result = PassOn(WM_SETTEXT, wParam, lParam);
    RedrawFrame();
    return result;
}

LRESULT CSKSkinObjectFrame::OnStyleChanged(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_STYLECHANGED, wParam, lParam);
    if (CSKSkinManagerSchema* schema = GetSchema())
        m_borders = schema->FrameBordersForWindow(m_hWnd);
    // Zeroing the cached size makes UpdateRegion rebuild the region for the new style.
    m_cachedWidth = m_cachedHeight = 0;
    const RECT rect = SKFrameWindowRect(m_hWnd);
    UpdateRegion(rect.right - rect.left, rect.bottom - rect.top);
    if (IsCaptioned())
        ::PostMessageW(m_hWnd, WM_NCPAINT, 1, 0);
    return result;
}

LRESULT CSKSkinObjectFrame::OnCreateFrame(WPARAM wParam, LPARAM lParam)
{
    // A creation the default procedure refuses (-1) is refused here too, without any adjustment.
    if (PassOn(WM_CREATE, wParam, lParam) == -1)
        return -1;
    AdjustToSkin();
    return 0;
}

LRESULT CSKSkinObjectFrame::OnWindowPosChanging(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_WINDOWPOSCHANGING, wParam, lParam);
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    // Mirrored windows rebuild their region only in WM_WINDOWPOSCHANGED.
    if (position && !(position->flags & SWP_NOSIZE) &&
        (position->cx != m_cachedWidth || position->cy != m_cachedHeight) &&
        !(::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL))
        UpdateRegion(position->cx, position->cy);
    return result;
}

LRESULT CSKSkinObjectFrame::OnWindowPosChanged(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_WINDOWPOSCHANGED, wParam, lParam);
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (position && !(position->flags & SWP_NOSIZE) &&
        (position->cx != m_cachedWidth || position->cy != m_cachedHeight))
        UpdateRegion(position->cx, position->cy);
    return result;
}

LRESULT CSKSkinObjectFrame::OnPrint(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 1;
    // Unless only the non-client area is asked for, the default procedure prints with nesting
    // raised, so nothing of the skinned frame is drawn through that path; the result is 1
    // otherwise.
    if (DWORD(lParam) != PRF_NONCLIENT) {
        ++m_recalcNesting;
        result = PassOn(WM_PRINT, wParam, lParam);
        --m_recalcNesting;
    }
    if (lParam & PRF_NONCLIENT) {
        const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
        // Bars whose style bit is gone are marked hidden before the frame is printed.
        if (m_vertBar.visible && !(style & WS_VSCROLL))
            m_vertBar.visible = 0;
        if (m_horzBar.visible && !(style & WS_HSCROLL))
            m_horzBar.visible = 0;
        auto dc = reinterpret_cast<HDC>(wParam);
        // A mirrored window's frame is printed into a DC switched to right-to-left layout.
        if ((::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) && !(::GetLayout(dc) & LAYOUT_RTL))
            ::SetLayout(dc, LAYOUT_RTL);
        DrawFrame(CDC::FromHandle(dc));
    }
    return result;
}

LRESULT CSKSkinObjectFrame::OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = PassOn(WM_GETMINMAXINFO, wParam, lParam);
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    if (!info)
        return result;
    if (IsCaptioned() && ApplyFrameBit()) {
        UpdateCaptionButtons();
        // Minimum width: the button count times the top border plus two edges plus one
        // caption-button size. Example: 3 buttons, top 30, edge 2, SM_CYSIZE 22 give 90 + 4 + 22 =
        // 116.
        const LONG width =
            LONG(m_buttons.GetSize()) * m_borders.top + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CYSIZE);
        info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, width);
        info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, m_borders.top + m_borders.bottom);
    }
    // A maximised MDI child is moved up by its top border and made taller by the same amount plus
    // the old top offset, so its caption sits above the MDI client area.
    if ((ApplyFlags() & SK_APPLY_METRICS) && (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
        const LONG oldY = info->ptMaxPosition.y;
        info->ptMaxPosition.y = -m_borders.top;
        info->ptMaxSize.y += m_borders.top + oldY;
    }
    return result;
}

LRESULT CSKSkinObjectFrame::OnSysCommand(WPARAM wParam, LPARAM lParam)
{
    // The low four bits of a system command are used by the system, so they are masked off.
    const UINT command = UINT(wParam) & 0xFFF0;
    const DWORD exStyle = DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    const DWORD both = SK_APPLY_METRICS | SK_APPLY_FRAME;
    // Maximising an MDI child with both the metrics and frame flags set: after the default step,
    // the child is placed so its borders lie outside the parent's client area.
    if (command == SC_MAXIMIZE && (exStyle & WS_EX_MDICHILD) && !::IsZoomed(m_hWnd) && (ApplyFlags() & both) == both) {
        const LRESULT result = PassOn(WM_SYSCOMMAND, wParam, lParam);
        RECT client{};
        ::GetClientRect(::GetParent(m_hWnd), &client);
        ::SetWindowPos(m_hWnd, nullptr, -m_borders.left, -m_borders.top,
                       client.right + m_borders.left + m_borders.right,
                       client.bottom + m_borders.top + m_borders.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        return result;
    }
    if (HandleSysCommand(UINT(wParam), lParam))
        return 0;
    // Moving an icon: the default procedure paints the non-client area first, then the skin draws
    // over it.
    if (command == SC_MOVE && ::IsIconic(m_hWnd) && ApplyFrameBit()) {
        CallDefWindowProc(WM_NCPAINT, 0, 0);
        RedrawFrame();
        return PassOn(WM_SYSCOMMAND, wParam, lParam);
    }
    const LRESULT result = PassOn(WM_SYSCOMMAND, wParam, lParam);
    if (command == SC_MINIMIZE && ApplyFrameBit())
        RedrawFrame();
    return result;
}

// Returns TRUE when the command is swallowed. With the menus flag set, SC_MOUSEMENU always is, and
// SC_KEYMENU is swallowed after a child forwards it to the nearest ancestor that is top-level or
// has a system menu.
BOOL CSKSkinObjectFrame::HandleSysCommand(UINT id, LPARAM lParam)
{
    if (!(ApplyFlags() & SK_APPLY_MENUS))
        return FALSE;
    const UINT command = id & 0xFFF0;
    if (command == SC_MOUSEMENU)
        return TRUE;
    if (command != SC_KEYMENU)
        return FALSE;
    if (!(::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD))
        return TRUE;
    HWND window = m_hWnd;
    while (window) {
        const DWORD style = DWORD(::GetWindowLongW(window, GWL_STYLE));
        if (!(style & WS_CHILD) || (style & WS_SYSMENU))
            break;
        window = ::GetParent(window);
    }
    // The forward happens only when that ancestor has a menu or a system menu and a frame object
    // of its own.
    if (window && window != m_hWnd && (::GetMenu(window) || (::GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU))) {
        if (CSKSkinObjectFrame* other = SKAcquireFrameObject(window)) {
            other->HandleSysCommand(id, lParam);
            other->InternalRelease();
        }
    }
    return TRUE;
}

LRESULT CSKSkinObjectFrame::OnEraseBkgnd(WPARAM wParam, LPARAM lParam)
{
    // Class brush values 1 to 30 are system colour indexes plus one; the skin's brush for that
    // colour is put into the class only for the default erase, then the original value is
    // restored.
    const LONG_PTR brush = ::GetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND);
    CSKSkinManagerMetrics* metrics = GetMetrics();
    if (brush >= 1 && brush <= 30 && metrics && metrics->GetBrush(int(brush) - 1)) {
        ::SetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(metrics->GetBrush(int(brush) - 1)));
        const LRESULT result = PassOn(WM_ERASEBKGND, wParam, lParam);
        ::SetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND, brush);
        return result;
    }
    return PassOn(WM_ERASEBKGND, wParam, lParam);
}

LRESULT CSKSkinObjectFrame::OnSysKeyDown(WPARAM wParam, LPARAM lParam)
{
    // Bit 30 of lParam is set for auto-repeats, so only the first Alt press arms the lone-Alt
    // flag.
    if (wParam == VK_MENU && !(lParam & 0x40000000)) {
        g_frameAltAlone = true;
        return 0;
    }
    g_frameAltAlone = false;
    return PassOn(WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT CSKSkinObjectFrame::OnSysKeyUp(WPARAM wParam, LPARAM lParam)
{
    // Alt released with nothing in between opens the top-level window's menu through SC_KEYMENU.
    if (wParam == VK_MENU && g_frameAltAlone) {
        g_frameAltAlone = false;
        ::SendMessageW(GetTopLevelParent(), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    }
    return PassOn(WM_SYSKEYUP, wParam, lParam);
}
