// DefWindowProcW: the default processing of messages, with the classic
// frame's mouse work (caption buttons, moving by the caption, window scroll
// bars) and system commands.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "frame.h"
#include "menu_internal.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/userdraw.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// Alt went down and up without another key: the menu key.
thread_local bool t_altAlone = false;

// The window's frame fields are copied under the lock so drawing and hit testing can work on the
// copy without holding WmLock. Returns false when the handle is unknown.
bool CopyFrame(HWND handle, FrameState* state, RECT* client)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return false;
    state->style = window->style;
    state->exStyle = window->exStyle;
    // A greyed close item of the system menu greys the close box as CS_NOCLOSE does.
    state->classStyle = window->cls->style | (CloseGreyed(*window) ? CS_NOCLOSE : 0);
    state->menu = window->Child() ? nullptr : window->menu;
    state->width = window->Width();
    state->height = window->Height();
    state->active = window->active;
    state->pressedButton = window->pressedButton;
    state->text = window->text;
    // The icon is chosen in this order: the window's small icon, the class's small icon, the
    // window's big icon, then the class's icon.
    state->icon = window->smallIcon        ? window->smallIcon
                  : window->cls->smallIcon ? window->cls->smallIcon
                  : window->bigIcon        ? window->bigIcon
                                           : window->cls->icon;
    if (client)
        *client = window->client;
    return true;
}

void RedrawFrame(HWND window)
{
    if (!IsWindowVisible(window))
        return;
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    DrawFrame(window, dc);
    ReleaseDC(window, dc);
}

POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

POINT WindowPoint(HWND handle, POINT screen)
{
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(handle);
    if (!window)
        return POINT{-1, -1};
    RECT w = WindowScreenRect(*window);
    // In a right-to-left window, x is measured from the right edge. With the window spanning 100
    // to 300, screen x 120 becomes 300 - 1 - 120 = 179.
    return window->Rtl() ? POINT{w.right - 1 - screen.x, screen.y - w.top} : POINT{screen.x - w.left, screen.y - w.top};
}

LRESULT HitTest(HWND handle, POINT screen)
{
    FrameState state;
    RECT client;
    if (!CopyFrame(handle, &state, &client))
        return HTNOWHERE;
    // WindowPoint takes the lock on its own, so the window may be gone by the time of the lookup
    // below; a missing window falls through to the frame test.
    POINT p = WindowPoint(handle, screen);
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        bool hit = false;
        // The window's scroll bars are tested first; only when they miss does the copied frame
        // decide.
        LRESULT bars = window ? HitTestScrollBars(*window, p, &hit) : HTNOWHERE;
        if (hit)
            return bars;
    }
    return HitTestFrame(state, client, p);
}

void SetPressedButton(HWND handle, int hit)
{
    WmGuard guard(WmLock());
    if (std::shared_ptr<Window> window = FindWindowLocked(handle))
        window->pressedButton = hit;
}

UINT CommandOf(HWND window, int hit)
{
    switch (hit) {
    case HTCLOSE:
        return SC_CLOSE;
    case HTMINBUTTON:
        return IsIconic(window) ? SC_RESTORE : SC_MINIMIZE;
    case HTMAXBUTTON:
        return IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE;
    default:
        // Any other hit, HTHELP among them, maps to SC_CONTEXTHELP.
        return SC_CONTEXTHELP;
    }
}

// A caption button pressed: it shows pushed while the cursor is over it, and
// a release over it runs its command.
void PressCaptionButton(HWND window, int hit, POINT screen)
{
    {
        FrameState state;
        RECT client;
        // Only a button that is in the current layout and enabled starts a press. Otherwise
        // nothing is captured or drawn.
        if (!CopyFrame(window, &state, &client))
            return;
        FrameLayout layout = LayoutFrame(state.style, state.exStyle, state.classStyle, state.width, state.height);
        auto button = std::find_if(layout.buttons.begin(), layout.buttons.end(),
                                   [&](const CaptionButton& b) { return b.hit == hit; });
        if (button == layout.buttons.end() || !button->enabled)
            return;
    }
    SetCapture(window);
    SetPressedButton(window, hit);
    RedrawFrame(window);
    bool over = true;
    bool clicked = false;
    MSG msg;
    // A local message loop runs while this window has capture. It ends on button release, on loss
    // of capture, or on WM_QUIT, which is posted again so the outer loop also sees it.
    while (GetCapture() == window) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // Mouse moves and the release are used here and not dispatched. The pushed look
            // changes only when the cursor crosses the button's edge.
            bool now = HitTest(window, msg.pt) == hit;
            if (now != over) {
                over = now;
                SetPressedButton(window, over ? hit : 0);
                RedrawFrame(window);
            }
            if (msg.message == WM_LBUTTONUP) {
                clicked = over;
                break;
            }
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (GetCapture() == window)
        ReleaseCapture();
    SetPressedButton(window, 0);
    RedrawFrame(window);
    // The command is sent only after capture is released and the frame redrawn. The window may
    // have been destroyed inside the loop, hence the IsWindow check.
    if (clicked && IsWindow(window))
        SendMessageW(window, WM_SYSCOMMAND, CommandOf(window, hit), MAKELPARAM(screen.x, screen.y));
}

// Moving a window by its caption: it follows the cursor until the button
// comes up; Esc puts it back.
void MoveLoop(HWND window, POINT start)
{
    RECT origin;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> w = FindWindowLocked(window);
        if (!w)
            return;
        // Each new position is the starting rectangle moved by the cursor's distance from start.
        // With origin.left 50, start.x 200 and the cursor at 230, the window goes to left 80.
        origin = w->rect;
    }
    SetCapture(window);
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    MSG msg;
    while (GetCapture() == window) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            SetWindowPos(window, nullptr, origin.left + msg.pt.x - start.x, origin.top + msg.pt.y - start.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (msg.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            // Esc puts the window back at its starting position.
            SetWindowPos(window, nullptr, origin.left, origin.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (GetCapture() == window)
        ReleaseCapture();
    // WM_EXITSIZEMOVE is sent however the loop ended, so it always pairs with WM_ENTERSIZEMOVE.
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT CalcSize(HWND handle, WPARAM calcValid, LPARAM lParam)
{
    // A nonzero wParam means lParam points to NCCALCSIZE_PARAMS and the first rectangle is
    // adjusted; otherwise lParam is a plain RECT. The result is written in place.
    RECT* r = calcValid ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    if (!r)
        return 0;
    DWORD style, exStyle;
    bool menu;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        style = window->style;
        exStyle = window->exStyle;
        menu = window->menu && !window->Child();
    }
    RECT inset = FrameInsets(style, exStyle, menu);
    r->left += inset.left;
    r->top += inset.top;
    r->right -= inset.right;
    r->bottom -= inset.bottom;
    const int vertical = GetSystemMetrics(SM_CXVSCROLL);
    const int horizontal = GetSystemMetrics(SM_CYHSCROLL);
    // A scroll bar takes space only when the rectangle is at least its width or height.
    // WS_EX_LEFTSCROLLBAR takes the vertical one from the left side.
    if ((style & WS_VSCROLL) && r->right - r->left >= vertical) {
        if (exStyle & WS_EX_LEFTSCROLLBAR)
            r->left += vertical;
        else
            r->right -= vertical;
    }
    if ((style & WS_HSCROLL) && r->bottom - r->top >= horizontal)
        r->bottom -= horizontal;
    // These keep the client rectangle from inverting when the frame insets are larger than the
    // window.
    r->right = std::max(r->right, r->left);
    r->bottom = std::max(r->bottom, r->top);
    return 0;
}

// Edit and list box controls get window colours; scroll bars get window text and background with
// the scroll-bar brush; all other controls get the 3D face colour.
LRESULT ControlColor(UINT message, HDC dc)
{
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORSCROLLBAR:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    default:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
}

// WM_PRINT: the frame, background, client area and children into the DC,
// whose origin is the window's top-left corner.
LRESULT Print(HWND handle, HDC dc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(handle))
        return 0;
    RECT client;
    std::vector<std::pair<HWND, RECT>> children;  // bottom first, with their rectangles in client coordinates
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        client = window->client;
        // Children are collected in reverse list order, with their rectangles, while the lock is
        // held; the messages are sent after it is released.
        for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
            if (std::shared_ptr<Window> child = FindWindowLocked(*it))
                children.emplace_back(*it, child->rect);
        }
    }
    if (flags & PRF_NONCLIENT)
        DrawFrame(handle, dc);
    POINT origin{};
    // Each part is drawn with the viewport moved to its own origin and clipped to its size; SaveDC
    // and RestoreDC undo both afterwards.
    GetViewportOrgEx(dc, &origin);
    auto inside = [&](int x, int y, int width, int height, auto draw) {
        int saved = SaveDC(dc);
        SetViewportOrgEx(dc, origin.x + x, origin.y + y, nullptr);
        IntersectClipRect(dc, 0, 0, width, height);
        draw();
        RestoreDC(dc, saved);
    };
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (flags & PRF_ERASEBKGND)
        inside(client.left, client.top, width, height,
               [&] { SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0); });
    if (flags & PRF_CLIENT)
        inside(client.left, client.top, width, height,
               [&] { SendMessageW(handle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags); });
    if (flags & PRF_CHILDREN) {
        for (const auto& [child, rect] : children) {
            inside(client.left + rect.left, client.top + rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   [&] { SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_CHECKVISIBLE); });
        }
    }
    return 0;
}

LRESULT CopyText(HWND handle, WPARAM size, LPWSTR buffer)
{
    if (!buffer || size == 0)
        return 0;
    std::wstring text;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (window)
            text = window->text;
    }
    // At most size - 1 units are copied, so the terminator always fits. The return value excludes
    // the terminator.
    size_t copied = std::min<size_t>(text.size(), size - 1);
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<LRESULT>(copied);
}

void UpdateUiState(HWND handle, WPARAM wParam)
{
    std::vector<HWND> children;
    {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return;
        // Only the focus, accelerator and active bits are kept from the high word.
        WORD bits = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL | UISF_ACTIVE);
        switch (LOWORD(wParam)) {
        case UIS_SET:
            window->uiState |= bits;
            break;
        case UIS_CLEAR:
            window->uiState &= static_cast<WORD>(~bits);
            break;
        case UIS_INITIALIZE:
            window->uiState = bits;
            break;
        default:
            // An unknown action changes nothing and is not passed on to children.
            return;
        }
        children = window->children;
    }
    // Each child is sent the same message after the lock is released, so the change spreads
    // through every descendant that uses default processing.
    for (HWND child : children)
        SendMessageW(child, WM_UPDATEUISTATE, wParam, 0);
}

}  // namespace

// Draws the frame from a snapshot of the window, then the window's scroll bars.
void DrawFrame(HWND window, HDC dc)
{
    FrameState state;
    if (!CopyFrame(window, &state, nullptr))
        return;
    DrawFrameParts(dc, state);
    DrawScrollBars(window, dc);
}

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An unknown handle gets 0 for every message.
    if (!FindWindowObject(handle))
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // An integer-resource name is not stored as text.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) {
            WmGuard guard(WmLock());
            if (std::shared_ptr<Window> window = FindWindowLocked(handle))
                window->text = create->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE:
        return CalcSize(handle, wParam, lParam);
    case WM_NCHITTEST:
        return HitTest(handle, PointOf(lParam));
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(handle);
        if (dc) {
            DrawFrame(handle, dc);
            ReleaseDC(handle, dc);
        }
        return 0;
    }
    case WM_NCACTIVATE: {
        {
            WmGuard guard(WmLock());
            if (std::shared_ptr<Window> window = FindWindowLocked(handle))
                window->active = wParam != 0;
        }
        RedrawFrame(handle);
        return TRUE;
    }
    case WM_ISACTIVEICON: {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        return window && window->active ? 1 : 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(handle);
            brush = window ? window->cls->background : nullptr;
        }
        // A class with no background brush returns 0, which means the background was not erased.
        if (!brush)
            return 0;
        RECT client;
        GetClientRect(handle, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint validate the update region, so the same WM_PAINT does not come
        // again.
        if (BeginPaint(handle, &paint))
            EndPaint(handle, &paint);
        return 0;
    }
    case WM_PRINT:
        return Print(handle, reinterpret_cast<HDC>(wParam), lParam);
    case WM_SETTEXT: {
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(handle);
            if (!window)
                return FALSE;
            window->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        }
        // Only a window with a full caption shows its text in the frame, so only such a window is
        // redrawn.
        if ((GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            RedrawFrame(handle);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(handle, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_SETREDRAW: {
        // Drawing stops by clearing the visible bit without hiding the window.
        WmGuard guard(WmLock());
        if (std::shared_ptr<Window> window = FindWindowLocked(handle)) {
            if (wParam)
                window->style |= WS_VISIBLE;
            else
                window->style &= ~WS_VISIBLE;
        }
        return 0;
    }
    case WM_SYSCOMMAND: {
        POINT pt = PointOf(lParam);
        // The low four bits are masked off the command. SC_MOVE carries a hit-test code in those
        // bits, which is checked below.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: {
            bool greyed;
            {
                WmGuard guard(WmLock());
                std::shared_ptr<Window> window = FindWindowLocked(handle);
                // A missing window counts as greyed, so nothing is closed.
                greyed = !window || CloseGreyed(*window);
            }
            if (!greyed)
                SendMessageW(handle, WM_CLOSE, 0, 0);
            break;
        }
        case SC_MOVE:
            if ((wParam & 0x0F) == HTCAPTION)
                MoveLoop(handle, pt);
            break;
        case SC_MINIMIZE:
            ShowWindow(handle, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(handle, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(handle, SW_RESTORE);
            break;
        case SC_VSCROLL:
            TrackScrollBar(handle, SB_VERT, pt);
            break;
        case SC_HSCROLL:
            TrackScrollBar(handle, SB_HORZ, pt);
            break;
        case SC_KEYMENU:
            // There is no menu to open for a key; a mnemonic that finds nothing beeps.
            if (lParam && lParam != L' ')
                MessageBeep(0);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN: {
        POINT pt = PointOf(lParam);
        switch (wParam) {
        case HTCAPTION:
            // The press goes through WM_SYSCOMMAND so a window procedure can intercept it.
            // HTCAPTION in the low bits is what lets SC_MOVE start the move loop.
            SendMessageW(handle, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
            break;
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON:
        case HTHELP:
            PressCaptionButton(handle, static_cast<int>(wParam), pt);
            break;
        case HTVSCROLL:
            SendMessageW(handle, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
            break;
        case HTHSCROLL:
            SendMessageW(handle, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
            break;
        case HTSYSMENU:
            // SC_MOUSEMENU reaches the default case of WM_SYSCOMMAND above and does nothing there.
            SendMessageW(handle, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        switch (wParam) {
        case HTCAPTION:
            // A double click on the caption toggles between maximized and restored, but only when
            // the window has a maximize box.
            if (GetWindowLongW(handle, GWL_STYLE) & WS_MAXIMIZEBOX)
                SendMessageW(handle, WM_SYSCOMMAND, IsZoomed(handle) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            break;
        case HTSYSMENU:
            // A double click on the system menu closes the window.
            SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, lParam);
            break;
        case HTVSCROLL:
        case HTHSCROLL:
            // A double click on a scroll bar acts as a second press.
            return DefWindowProcW(handle, WM_NCLBUTTONDOWN, wParam, lParam);
        default:
            break;
        }
        return 0;
    case WM_RBUTTONUP: {
        POINT pt = PointOf(lParam);
        // WM_RBUTTONUP gives client coordinates, but WM_CONTEXTMENU carries screen coordinates;
        // the non-client message below already has screen ones.
        ClientToScreen(handle, &pt);
        SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        SendMessageW(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle), lParam);
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // Children pass these to their parents.
        if (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD)
            return SendMessageW(GetParent(handle), message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt going down starts an Alt-alone press. Any other system key, or any WM_KEYDOWN, ends
        // it. Bit 29 of lParam is set when Alt is held, so Alt+F4 closes the top-level window.
        t_altAlone = wParam == VK_MENU;
        if (wParam == VK_F4 && (lParam & (1L << 29)))
            SendMessageW(GetAncestor(handle, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // Alt released with no key in between, or F10, sends the menu command to the top-level
        // window.
        if ((wParam == VK_MENU && t_altAlone) || wParam == VK_F10)
            SendMessageW(GetAncestor(handle, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        t_altAlone = false;
        return 0;
    case WM_KEYDOWN:
        t_altAlone = false;
        return 0;
    case WM_SYSCHAR:
        // The mnemonic character goes to SC_KEYMENU in lParam.
        SendMessageW(GetAncestor(handle, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimized, so focus is not set then.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(handle);
        return 0;
    case WM_MOUSEACTIVATE:
        if (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD) {
            // A parent's nonzero answer is returned as it is; otherwise the window is activated.
            if (LRESULT answer = SendMessageW(GetParent(handle), WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD) {
            if (SendMessageW(GetParent(handle), WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // Outside the client area the left and right borders get the horizontal sizing cursor and
        // everything else the arrow, and FALSE is returned. Inside, the class cursor is used when
        // there is one.
        if (LOWORD(lParam) != HTCLIENT) {
            SetCursor(
                LoadCursorW(nullptr, LOWORD(lParam) == HTLEFT || LOWORD(lParam) == HTRIGHT ? IDC_SIZEWE : IDC_ARROW));
            return FALSE;
        }
        HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(handle, GCLP_HCURSOR));
        if (!cursor)
            return FALSE;
        SetCursor(cursor);
        return TRUE;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        DWORD style = GetWindowLongW(handle, GWL_STYLE);
        // Only a resizable top-level window that is not minimized and is changing size is limited.
        // The window procedure may change the limits in WM_GETMINMAXINFO. The std::max keeps the
        // upper bound no lower than the lower one: with a minimum of 112 and a maximum of 100, cx
        // is clamped to exactly 112.
        if (pos && !(pos->flags & SWP_NOSIZE) && !(style & (WS_CHILD | WS_MINIMIZE)) && (style & WS_THICKFRAME)) {
            MINMAXINFO limits{};
            limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
            limits.ptMaxTrackSize = POINT{ScreenWidth() + 12, ScreenHeight() + 12};
            limits.ptMaxSize = POINT{ScreenWidth(), ScreenHeight()};
            SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            pos->cx = std::clamp(pos->cx, static_cast<int>(limits.ptMinTrackSize.x),
                                 std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
            pos->cy = std::clamp(pos->cy, static_cast<int>(limits.ptMinTrackSize.y),
                                 std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        RECT client{};
        RECT rect{};
        DWORD style = 0;
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(handle);
            if (!window)
                return 0;
            client = window->client;
            rect = window->rect;
            style = window->style;
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            // The WM_SIZE kind comes from the window's style after the change.
            WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                          : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                  : SIZE_RESTORED;
            SendMessageW(handle, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
        }
        if (!(pos->flags & SWP_NOMOVE))
            SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(rect.left + client.left, rect.top + client.top));
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return ControlColor(message, reinterpret_cast<HDC>(wParam));
    case WM_NOTIFYFORMAT:
        // Windows using default processing ask for wide notifications.
        return NFR_UNICODE;
    case WM_QUERYUISTATE: {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        return window ? window->uiState : 0;
    }
    case WM_UPDATEUISTATE:
        UpdateUiState(handle, wParam);
        return 0;
    case WM_CHANGEUISTATE:
        if (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD)
            return SendMessageW(GetParent(handle), WM_CHANGEUISTATE, wParam, lParam);
        // A child passes the change up to its parent. A top-level window applies it to itself, and
        // UpdateUiState then passes it down to every child.
        return SendMessageW(handle, WM_UPDATEUISTATE, wParam, lParam);
    case WM_SETICON: {
        HICON previous;
        {
            WmGuard guard(WmLock());
            std::shared_ptr<Window> window = FindWindowLocked(handle);
            if (!window)
                return 0;
            // Any wParam other than ICON_BIG sets the small icon. The previous icon is returned,
            // and the frame is redrawn when the window has a full caption.
            HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
            previous = std::exchange(slot, reinterpret_cast<HICON>(lParam));
        }
        if ((GetWindowLongW(handle, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            RedrawFrame(handle);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON: {
        WmGuard guard(WmLock());
        std::shared_ptr<Window> window = FindWindowLocked(handle);
        if (!window)
            return 0;
        HICON icon = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
        // Only ICON_SMALL2 falls back, first to the class's small icon and then to the window's
        // big icon.
        if (!icon && wParam == ICON_SMALL2)
            icon = window->cls->smallIcon ? window->cls->smallIcon : window->bigIcon;
        return reinterpret_cast<LRESULT>(icon);
    }
    default:
        return 0;
    }
}

LRESULT DefFrameProcW(HWND window, HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The MDI client argument is ignored; this is plain default processing.
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // No MDI-specific handling; this is plain default processing.
    return DefWindowProcW(window, message, wParam, lParam);
}
