// CWnd: binding windows to objects, the window procedure and message
// dispatch, reflection, the PreTranslateMessage walk, modal loops and data
// exchange; the wrappers of the window calls are in wnd_wrappers.cpp.
#include <cwchar>

#include "handle_maps.h"
#include "win/classlib/datax.h"
#include "win/classlib/exception.h"
#include "win/classlib/tooltipctrl.h"
#include "win/classlib/winapp.h"
#include "win/module.h"
#include "win/thread.h"

using tessel::classlib::Maps;

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_CTLCOLOR()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// At HCBT_CREATEWND, before WM_NCCREATE reaches the window, the window being made is bound to the
// object given to AfxHookWindowCreate. Every creation message then goes through AfxWndProc to that
// object.
LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (code == HCBT_CREATEWND && state->m_pWndInit) {
        CWnd* window = state->m_pWndInit;
        // m_pWndInit is cleared first, so only the first window created is bound and not windows
        // made during its creation.
        state->m_pWndInit = nullptr;
        HWND handle = reinterpret_cast<HWND>(wParam);
        // If the object already holds a window, or the handle is already bound, nothing is bound.
        if (!window->Attach(handle))
            return CallNextHookEx(state->m_hHookOldCbtFilter, code, wParam, lParam);
        window->PreSubclassWindow();
        WNDPROC* super = window->GetSuperWndProcAddr();
        auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc())));
        // When the class procedure is already AfxWndProc, the saved procedure is left as it was,
        // so DefWindowProc cannot call back into AfxWndProc.
        if (previous != AfxGetAfxWndProc())
            *super = previous;
    }
    return CallNextHookEx(state->m_hHookOldCbtFilter, code, wParam, lParam);
}

// User's own DefDlgProcW, whatever the module's slot holds now.
WNDPROC UserDefDlgProc()
{
    static const auto procedure = reinterpret_cast<WNDPROC>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"USER32.DLL"), "DefDlgProcW")));
    return procedure;
}

// Paint and repeated mouse moves do not count as activity. lastMove remembers the last move, so a
// move to (10,20) after one to (10,20) returns false, and a move to (11,20) returns true.
bool IsIdleMessage(const MSG& msg, MSG& lastMove)
{
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        // Moves that go nowhere start no idle work.
        bool same = lastMove.message == msg.message && lastMove.pt.x == msg.pt.x && lastMove.pt.y == msg.pt.y;
        lastMove = msg;
        return !same;
    }
    return msg.message != WM_PAINT && msg.message != 0x0118;
}

BOOL PumpMessage()
{
    // The thread's own pump is used when there is one. Otherwise a plain pump walks from the
    // message's window to its top without a stop window.
    if (CWinThread* thread = AfxGetThread())
        return thread->PumpMessage();
    MSG& msg = AfxGetThreadState()->m_msgCur;
    if (!GetMessageW(&msg, nullptr, 0, 0))
        return FALSE;
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return TRUE;
}

}  // namespace

LRESULT AfxCallWndProc(CWnd* window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // The previous last-sent message is saved and restored, so Default in an outer handler still
    // sees its own message after nested sends.
    MSG previous = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = handle;
    state->m_lastSentMsg.message = message;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;
    LRESULT result = 0;
    try {
        result = window->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        // The class library's exceptions end the message here.
        e->Delete();
        result = 0;
    }
    // A window whose object missed WM_NCDESTROY's handling lets go of it.
    if (message == WM_NCDESTROY) {
        // If OnNcDestroy already detached the object, nothing is found here.
        if (CWnd* still = Maps().windows.Permanent(handle)) {
            Maps().windows.Remove(handle);
            still->m_hWnd = nullptr;
        }
    }
    state->m_lastSentMsg = previous;
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The module's windows handle their messages under its own state.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Only windows with a permanent object are dispatched. Any other window goes to
    // DefWindowProcW.
    CWnd* window = CWnd::FromHandlePermanent(handle);
    if (!window)
        return DefWindowProcW(handle, message, wParam, lParam);
    return AfxCallWndProc(window, handle, message, wParam, lParam);
}

WNDPROC AfxGetAfxWndProc()
{
    return &AfxWndProc;
}

void AfxHookWindowCreate(CWnd* window)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // Hooking the same object twice does nothing. The hook is installed once per thread and stays
    // until AfxUnhookWindowCreate.
    if (state->m_pWndInit == window)
        return;
    if (!state->m_hHookOldCbtFilter)
        state->m_hHookOldCbtFilter = SetWindowsHookExW(WH_CBT, CbtFilterHook, nullptr, GetCurrentThreadId());
    state->m_pWndInit = window;
}

BOOL AfxUnhookWindowCreate()
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_hHookOldCbtFilter) {
        UnhookWindowsHookEx(state->m_hHookOldCbtFilter);
        state->m_hHookOldCbtFilter = nullptr;
    }
    // m_pWndInit still set means the hook never bound a window, so FALSE is returned. The hook
    // clears it when it binds.
    if (state->m_pWndInit) {
        state->m_pWndInit = nullptr;
        return FALSE;
    }
    return TRUE;
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // One name per set of values, kept for the module's life.
    static thread_local wchar_t name[96];
    HINSTANCE instance = AfxGetInstanceHandle();
    // The class name encodes the instance, style, cursor, brush and icon, so the same set of
    // values always gives the same name. The text lives in a per-thread buffer that the next call
    // on that thread rewrites.
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), classStyle,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A class already registered under this name is reused, not registered again.
    if (GetClassInfoExW(instance, name, &existing))
        return name;
    WNDCLASSW windowClass{};
    windowClass.style = classStyle;
    // DefWindowProcW is the class procedure. The CBT hook replaces it with AfxWndProc for each
    // window that is hooked.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass) ? name : nullptr;
}

BOOL AfxRegisterClass(WNDCLASSW* windowClass)
{
    if (!windowClass)
        return FALSE;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A class that is already registered counts as success.
    if (GetClassInfoExW(windowClass->hInstance, windowClass->lpszClassName, &existing))
        return TRUE;
    return RegisterClassW(windowClass) != 0;
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The window must not reach a gone object: it gets its default
    // procedure back and is destroyed.
    if (m_hWnd && Maps().windows.Permanent(m_hWnd) == this) {
        HWND window = m_hWnd;
        WNDPROC super = *GetSuperWndProcAddr();
        // The procedure is restored only if it is still AfxWndProc, so a procedure installed later
        // by someone else is left in place.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == AfxGetAfxWndProc())
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super ? super : DefWindowProcW));
        // Detaching before DestroyWindow means the destroy messages reach no part of this object.
        Detach();
        ::DestroyWindow(window);
    }
}

CWnd* CWnd::FromHandle(HWND window)
{
    if (!window)
        return nullptr;
    // A handle with no object gets a temporary CWnd. It stays in the map until the temporaries are
    // freed at the next first idle pass or AfxUnlockTempMaps, so the pointer must not be kept.
    return Maps().windows.Find(window, [](void* handle) {
        auto* made = new CWnd;
        made->m_hWnd = static_cast<HWND>(handle);
        return made;
    });
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    // Looks at permanent objects only and never makes a temporary.
    return window ? Maps().windows.Permanent(window) : nullptr;
}

BOOL CWnd::Attach(HWND window)
{
    // Fails on a null handle, on an object that already holds a window, or on a window bound to
    // another object, so each window has at most one permanent object.
    if (!window || m_hWnd || FromHandlePermanent(window))
        return FALSE;
    m_hWnd = window;
    Maps().windows.Add(window, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND window = m_hWnd;
    // The map entry is removed only if it belongs to this object. A temporary holding the same
    // handle leaves the permanent entry alone.
    if (window && Maps().windows.Permanent(window) == this)
        Maps().windows.Remove(window);
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window))
        return FALSE;
    // PreSubclassWindow runs after binding and before the procedure is swapped.
    PreSubclassWindow();
    WNDPROC* super = GetSuperWndProcAddr();
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc())));
    // SetWindowLongPtrW returns 0 on failure, and the binding is then undone.
    if (!previous) {
        Detach();
        return FALSE;
    }
    // Subclassing a window whose procedure is already AfxWndProc keeps the saved procedure, so
    // nothing calls itself.
    if (previous != AfxGetAfxWndProc())
        *super = previous;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    WNDPROC* super = GetSuperWndProcAddr();
    // The saved procedure is put back only if there is one. The object is detached either way.
    if (m_hWnd && *super) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*super));
        *super = nullptr;
    }
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    // Without a class name, a class with double-click messages and the arrow cursor is registered
    // and used.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* param)
{
    // Create always adds WS_CHILD.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void* param)
{
    // The rectangle becomes a position and a size. For example, {10,20,110,70} gives x 10, y 20,
    // width 100 and height 50.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, void* param)
{
    // CREATESTRUCTW lists its fields in the reverse order of CreateWindowExW's parameters, hence
    // this order. PreCreateWindow may change any of them.
    CREATESTRUCTW cs{param, AfxGetInstanceHandle(),   idOrMenu,   parent,    height, width, y,
                     x,     static_cast<LONG>(style), windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        // A refused creation still calls PostNcDestroy, so objects that clean up there are cleaned
        // up.
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND window = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                    cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // TRUE means the hook bound the window. If CreateWindowExW failed after that, the window's own
    // WM_NCDESTROY has already run PostNcDestroy.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();  // the creation failed before the window was bound
    return window != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Messages no handler takes go to the saved procedure.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT answer = 0;
    // A handled WM_COMMAND answers 1. An unhandled one returns FALSE, and the default procedure
    // runs.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        answer = 1;
    } else if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a sending window is left to the default procedure.
        if (!header || !header->hwndFrom || !OnNotify(wParam, lParam, &answer))
            return FALSE;
    } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // One entry answers all the colour messages.
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0, false);
        if (!entry)
            return FALSE;
        // The colour kind is the offset from WM_CTLCOLORMSGBOX. For example, WM_CTLCOLOREDIT gives
        // 1.
        AFX_CTLCOLOR color{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        if (!entry->pfn(this, 0, reinterpret_cast<LPARAM>(&color), &answer))
            return FALSE;
    } else {
        // Other messages are looked up along the message map chain. The entry's handler reports
        // whether it handled the message.
        const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, 0, 0, false);
        if (!entry || !entry->pfn(this, wParam, lParam, &answer))
            return FALSE;
    }
    if (result)
        *result = answer;
    return TRUE;
}

WNDPROC* CWnd::GetSuperWndProcAddr()
{
    // DefWindowProc and subclassing both use whichever slot this returns, so a class with its own
    // slot overrides it.
    return &m_pfnSuper;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Uses m_pfnSuper first, then the slot from GetSuperWndProcAddr, and falls back to
    // DefWindowProcW when both are empty.
    WNDPROC super = m_pfnSuper ? m_pfnSuper : *GetSuperWndProcAddr();
    if (!super)
        return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
    // A dialog's default procedure is called as itself.
    if (super == UserDefDlgProc())
        return ::DefDlgProcW(m_hWnd, message, wParam, lParam);
    // CallWindowProcW also accepts procedure values that are not plain function addresses.
    return ::CallWindowProcW(super, m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Replays the message being handled, as AfxCallWndProc recorded it, so Default is meaningful
    // only inside a handler.
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

void CWnd::PreSubclassWindow()
{
}

void CWnd::PostNcDestroy()
{
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    auto control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (AfxGetThreadState()->m_hLockoutNotifyWindow == m_hWnd)
        return TRUE;  // the data exchange is setting the controls
    if (!control) {
        code = CN_COMMAND;  // menus and accelerators
    } else {
        if (ReflectLastMsg(control))
            return TRUE;  // the control handled it itself
        // A control with id 0 cannot be routed as a command.
        if (id == 0)
            return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications are swallowed while UpdateData runs for this window.
    if (AfxGetThreadState()->m_hLockoutNotifyWindow == m_hWnd)
        return TRUE;
    // The child gets the first chance through reflection and may set result.
    if (ReflectLastMsg(header->hwndFrom, result))
        return TRUE;
    AFX_NOTIFY notify{result, header};
    // The code is routed as MAKELONG(notification code, WM_NOTIFY) with the control's id, so map
    // entries can tell notifications from commands.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify,
                    nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Only these messages reflect to the control's own map, as WM_REFLECT_BASE plus the message.
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    case WM_COMMAND:
        // A reflected WM_COMMAND is routed with id 0 and the notification code in the low word.
        // When it is handled, result is set to 1.
        if (CWnd::OnCmdMsg(0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                           nullptr)) {
            if (result)
                *result = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{result, header};
        return CWnd::OnCmdMsg(0, static_cast<int>(MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY)), &notify,
                              nullptr);
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            // The reflected colour record names this control itself, along with the DC from
            // wParam.
            AFX_CTLCOLOR color{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
            return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&color), result);
        }
        return FALSE;
    }
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Only a child with a permanent object can take a reflected message.
    CWnd* window = FromHandlePermanent(child);
    return window && window->SendChildNotifyLastMsg(result);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result)
{
    // The message is copied, so sends made during reflection cannot change what is reflected.
    const MSG msg = AfxGetThreadState()->m_lastSentMsg;
    return OnChildNotify(msg.message, msg.wParam, msg.lParam, result);
}

const MSG* CWnd::GetCurrentMessage()
{
    MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    // Time and position are read at this call, not when the message was sent.
    msg.time = static_cast<DWORD>(::GetMessageTime());
    const DWORD position = ::GetMessagePos();
    msg.pt = POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    return &msg;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Mouse messages go to the tool tip filter first.
    if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MBUTTONDBLCLK)
        FilterToolTipMessage(msg);
    // Each bound object from the message's window up through its parents may take the message. The
    // walk ends after stop or at the top.
    for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
        if (CWnd* object = FromHandlePermanent(window)) {
            if (object->PreTranslateMessage(msg))
                return TRUE;
        }
        if (window == stop)
            break;
    }
    return FALSE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    // Children are visited in Z order, and the first visible one under the point is the hit.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        RECT rect;
        ::GetWindowRect(child, &rect);
        POINT screen = point;
        ::ClientToScreen(m_hWnd, &screen);
        const int id = static_cast<int>(::GetWindowLongPtrW(child, GWLP_ID));
        // Children whose id has 0xFFFF in its low word are skipped.
        if (!::PtInRect(&rect, screen) || LOWORD(id) == 0xFFFF)
            continue;
        if (info) {
            info->hwnd = m_hWnd;
            // The tool is the child window itself, and its text is asked for later by callback.
            info->uId = reinterpret_cast<UINT_PTR>(child);
            info->uFlags |= TTF_IDISHWND | TTF_CENTERTIP;
            info->lpszText = LPSTR_TEXTCALLBACKW;
        }
        // Returns the control's id as the hit, or -1 when nothing was hit.
        return id;
    }
    return -1;
}

namespace {

// The thread's tool tip, made again when its window went with its owner.
CToolTipCtrl* ThreadToolTip(HWND owner)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (state->m_pToolTip && ::IsWindow(state->m_pToolTip->m_hWnd))
        return state->m_pToolTip;
    // The old object is deleted, and the filter's last tool is forgotten, since it belonged to the
    // tool tip that is gone.
    delete state->m_pToolTip;
    state->m_pToolTip = nullptr;
    state->m_hLastToolWindow = nullptr;
    state->m_nLastHit = -1;
    auto* tip = new CToolTipCtrl;
    // The tool tip is owned by the top-level window, so it goes with that window, which is why it
    // can need remaking.
    HWND top = ::GetAncestor(owner, GA_ROOT);
    if (!tip->Create(CWnd::FromHandle(top ? top : owner), TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        delete tip;
        return nullptr;
    }
    tip->Activate(TRUE);
    state->m_pToolTip = tip;
    return tip;
}

// Takes the filter's last tool out of the tool tip.
void ForgetLastTool(_AFX_THREAD_STATE* state)
{
    // A tool is removed only from a live tool tip. The record is cleared either way.
    if (state->m_nLastHit != -1 && state->m_pToolTip && ::IsWindow(state->m_pToolTip->m_hWnd)) {
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = state->m_hLastToolWindow;
        info.uId = state->m_lastToolId;
        info.uFlags = state->m_lastToolFlags;
        state->m_pToolTip->SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    state->m_hLastToolWindow = nullptr;
    state->m_lastToolId = 0;
    state->m_lastToolFlags = 0;
    state->m_nLastHit = -1;
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL enable)
{
    if (!m_hWnd)
        return FALSE;
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    if (!enable) {
        m_nFlags &= ~WF_TOOLTIPS;
        // Disabling pops and forgets the current tip only when its tool belongs to this window or
        // one of its descendants.
        if (state->m_hLastToolWindow == m_hWnd ||
            (state->m_hLastToolWindow && ::IsChild(m_hWnd, state->m_hLastToolWindow))) {
            if (state->m_pToolTip && ::IsWindow(state->m_pToolTip->m_hWnd))
                state->m_pToolTip->Pop();
            ForgetLastTool(state);
        }
        return TRUE;
    }
    // Enabling needs the thread's tool tip, and a failure leaves the flag clear.
    if (!ThreadToolTip(m_hWnd))
        return FALSE;
    m_nFlags |= WF_TOOLTIPS;
    return TRUE;
}

void CWnd::FilterToolTipMessage(MSG* msg)
{
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    // Nothing happens until some window has enabled tool tips.
    if (!state->m_pToolTip || !msg->hwnd)
        return;
    CWnd* owner = nullptr;
    // The nearest ancestor with tool tips enabled does the hit test.
    for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
        CWnd* object = FromHandlePermanent(window);
        if (object && (object->m_nFlags & WF_TOOLTIPS)) {
            owner = object;
            break;
        }
    }
    if (!owner) {
        if (state->m_nLastHit != -1 && ::IsWindow(state->m_pToolTip->m_hWnd))
            state->m_pToolTip->Pop();
        ForgetLastTool(state);
        return;
    }
    CToolTipCtrl* tip = ThreadToolTip(owner->m_hWnd);
    if (!tip)
        return;
    // A last tool whose window has gone is forgotten.
    if (state->m_hLastToolWindow && !::IsWindow(state->m_hLastToolWindow))
        ForgetLastTool(state);
    // Mouse coordinates are in msg->hwnd's client area and are mapped into the owner's for the hit
    // test.
    POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    ::MapWindowPoints(msg->hwnd, owner->m_hWnd, &point, 1);
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    const INT_PTR hit = owner->OnToolHitTest(CPoint(point), &info);
    // The same tool is kept while the mouse stays over it, so it is not added again on every move.
    const bool same = hit == state->m_nLastHit &&
                      (hit == -1 || (info.hwnd == state->m_hLastToolWindow && info.uId == state->m_lastToolId));
    if (!same) {
        ForgetLastTool(state);
        if (hit != -1 && info.hwnd) {
            if (!info.lpszText)
                info.lpszText = LPSTR_TEXTCALLBACKW;
            // The filter relays the mouse itself.
            info.uFlags &= ~TTF_SUBCLASS;
            // The tool is recorded only when the tool tip accepted it.
            if (tip->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))) {
                state->m_hLastToolWindow = info.hwnd;
                state->m_lastToolId = info.uId;
                state->m_lastToolFlags = info.uFlags;
                state->m_nLastHit = hit;
            }
        }
    }
    if (state->m_nLastHit == -1)
        return;
    // The tool tip finds the tool by the window the message names.
    MSG relayed = *msg;
    relayed.hwnd = (state->m_lastToolFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(state->m_lastToolId)
                                                           : state->m_hLastToolWindow;
    POINT there{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    ::MapWindowPoints(msg->hwnd, relayed.hwnd, &there, 1);
    relayed.lParam = MAKELPARAM(there.x, there.y);
    tip->RelayEvent(&relayed);
}

int CWnd::RunModalLoop(DWORD flags)
{
    // WF_MODALLOOP lets OnNcDestroy end this loop if the window is destroyed while it runs.
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    bool idle = true;
    LONG idleCount = 0;
    // A hidden window with MLF_SHOWONIDLE is shown at the first idle moment or on some keyboard
    // messages.
    bool showOnIdle = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND self = m_hWnd;
    HWND parent = ::GetParent(self);
    MSG& msg = AfxGetThreadState()->m_msgCur;
    MSG lastMove{};
    auto show = [&] {
        ::ShowWindow(self, SW_SHOWNORMAL);
        ::UpdateWindow(self);
        showOnIdle = false;
    };
    for (;;) {
        while (idle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (showOnIdle)
                show();
            // WM_ENTERIDLE goes to the parent once per lull, at idle count 0.
            if (!(flags & MLF_NOIDLEMSG) && parent && idleCount == 0)
                ::SendMessageW(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(self));
            // The window's WM_KICKIDLE handler returns nonzero to get more idle passes.
            if ((flags & MLF_NOKICKIDLE) || !::SendMessageW(self, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = false;
            if (!::IsWindow(self))
                break;
        }
        do {
            // A window destroyed while it runs ends its loop, as EndModalLoop would.
            if (!::IsWindow(self))
                return -1;
            if (!PumpMessage()) {
                // WM_QUIT ends the loop and goes on to the loop outside.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return -1;
            }
            if (!::IsWindow(self))
                return -1;
            if (showOnIdle && (msg.message == 0x0118 || msg.message == WM_SYSKEYDOWN))
                show();
            // ContinueModal is checked after each message, so EndModalLoop takes effect at once.
            // The flags are then cleared and m_nModalResult is returned.
            if (!ContinueModal()) {
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return m_nModalResult;
            }
            // Mouse moves to the same place do not restart idle work.
            if (IsIdleMessage(msg, lastMove)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int result)
{
    m_nModalResult = result;
    // Only the first EndModalLoop posts. The WM_NULL wakes GetMessageW so the loop sees the
    // cleared flag.
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    // The lockout makes OnCommand and OnNotify ignore the notifications controls send while they
    // are being set. The previous window is saved, so exchanges nest.
    CDataExchange dx(this, saveAndValidate);
    _AFX_THREAD_STATE* state = AfxGetThreadState();
    HWND previous = state->m_hLockoutNotifyWindow;
    state->m_hLockoutNotifyWindow = m_hWnd;
    BOOL done = FALSE;
    try {
        DoDataExchange(&dx);
        done = TRUE;
    } catch (CException* e) {
        // A value that does not validate (the user has been told), or a
        // control that is not there: the exchange ends here.
        e->Delete();
    }
    // The previous window is restored whether the exchange finished or threw.
    state->m_hLockoutNotifyWindow = previous;
    return done;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* window, UINT)
{
    LRESULT result = 0;
    // A control that handles its reflected colour message supplies the brush. Otherwise the
    // default procedure does.
    if (window && ReflectLastMsg(window->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT item)
{
    // Menu items have no control window to reflect to.
    if (item && item->CtlType != ODT_MENU && ReflectLastMsg(item->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT)
{
    // An id of 0 means a menu. Controls are found by their id in this window.
    if (id && ReflectLastMsg(::GetDlgItem(m_hWnd, id)))
        return;
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* scrollBar)
{
    auto* bar = reinterpret_cast<CWnd*>(scrollBar);
    // A null bar means the window's own scroll bar, which has nothing to reflect to.
    if (bar && ReflectLastMsg(bar->m_hWnd))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* scrollBar)
{
    auto* bar = reinterpret_cast<CWnd*>(scrollBar);
    // A null bar means the window's own scroll bar, which has nothing to reflect to.
    if (bar && ReflectLastMsg(bar->m_hWnd))
        return;
    Default();
}

void CWnd::OnNcDestroy()
{
    if (CWinThread* thread = AfxGetThread()) {
        if (thread->m_pMainWnd == this) {
            // The program ends with its main window.
            if (!AfxGetModuleState()->m_bDLL && thread == AfxGetApp())
                ::PostQuitMessage(0);
            thread->m_pMainWnd = nullptr;
        }
        // The active window pointer is cleared too, so GetMainWnd never returns this object once
        // it is gone.
        if (thread->m_pActiveWnd == this)
            thread->m_pActiveWnd = nullptr;
    }
    // A window destroyed while its modal loop runs ends the loop: the
    // thread's queue gets a message for the loop to wake to.
    if (m_nFlags & WF_MODALLOOP) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageW(nullptr, WM_NULL, 0, 0);
    }
    // The procedure is read before Default. If the default handling left it unchanged, the saved
    // procedure is put back, so the window ends with the procedure it had before subclassing.
    auto procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
    Default();
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == procedure) {
        if (WNDPROC super = *GetSuperWndProcAddr())
            ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    }
    // Detach comes before PostNcDestroy, which may delete this object, so no member is touched
    // after it.
    Detach();
    PostNcDestroy();
}
