// The tool tip ("tooltips_class32"): tools, the mouse relayed to it (or
// seen through a subclass of the tool's window), the wait on the clock,
// the text asked of the tool's window, and the tip itself, plain or a
// balloon.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "control.h"
#include "win/codepage.h"
#include "win/region.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

constexpr UINT_PTR kShowTimer = 1;   // the wait before the tip shows
constexpr UINT_PTR kPopTimer = 2;    // how long it shows
constexpr UINT_PTR kLeaveTimer = 3;  // whether the mouse is still on the tool

// A balloon: its stem's height and where it starts, its corners, its margins.
constexpr int kStem = 16;
constexpr int kStemLeft = 16;
constexpr int kCorner = 16;
constexpr int kBalloonMarginX = 8;
constexpr int kBalloonMarginY = 6;
// A plain tip: the frame and the space inside it; how far below the cursor.
constexpr int kMarginX = 4;
constexpr int kMarginY = 2;
constexpr int kBelowCursor = 20;

UINT InitialDelay()
{
    // Every wait is derived from the double-click time. The first show waits the full time, a move
    // to another tool while a tip is up waits a fifth, the leave check runs every fifth, and a tip
    // stays up ten times as long. For example, 500 ms gives 100 ms and 5000 ms.
    return GetDoubleClickTime();
}

struct Tool {
    // Tools are told apart by hwnd and id together, which is the key FindTool and DeleteTool use.
    // callback means the text is asked of hwnd each time the tip shows.
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::wstring text;
    bool callback = false;
    bool ansi = false;  // the window asks for TTN_NEEDTEXTA
    LPARAM lParam = 0;
};

struct TipState : ControlState {
    // The tool under the mouse is kept by its key, not by a pointer, because tools can be inserted
    // or erased, for instance during a notification, and vector storage then moves. CurrentTool
    // looks it up again each time.
    std::vector<Tool> tools;
    bool active = true;
    // The tool under the mouse, by its window and id.
    bool hasCurrent = false;
    HWND currentWindow = nullptr;
    UINT_PTR currentId = 0;
    bool shown = false;
    bool suppressed = false;  // a click or the end of the showing time: not again on this tool
    // The last relayed mouse point in screen coordinates; it starts off the screen, so the first
    // move always counts as a move.
    POINT lastPoint{-1, -1};
    HFONT ownFont = nullptr;
    std::wstring shownText;
    HRGN shape = nullptr;  // the balloon's outline, for painting
};

// The window a tool lies on.
HWND ToolWindow(const Tool& tool)
{
    // With TTF_IDISHWND, id holds the window handle and the tool is that window's whole client
    // area. Otherwise rect is taken in hwnd's client coordinates.
    return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

// The tool's area in screen coordinates.
RECT ToolScreenRect(const Tool& tool)
{
    // Both corners are mapped to the screen, so the result is the same size as the client-space
    // rectangle, only moved.
    HWND window = ToolWindow(tool);
    RECT rect{};
    if (tool.flags & TTF_IDISHWND)
        GetClientRect(window, &rect);
    else
        rect = tool.rect;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

Tool* FindTool(TipState& state, HWND hwnd, UINT_PTR id)
{
    // The first tool with the key wins. AddTool does not check for duplicates, so a second tool
    // with the same key is never found here.
    for (Tool& tool : state.tools) {
        if (tool.hwnd == hwnd && tool.id == id)
            return &tool;
    }
    return nullptr;
}

Tool* CurrentTool(TipState& state)
{
    return state.hasCurrent ? FindTool(state, state.currentWindow, state.currentId) : nullptr;
}

// The tool under a point of a window's client area.
const Tool* ToolAt(const TipState& state, HWND window, POINT point)
{
    // Tools are tried in the order they were added, so where areas overlap, the earliest one wins.
    // A TTF_IDISHWND tool matches by the window in its id, not by hwnd.
    for (const Tool& tool : state.tools) {
        if (tool.flags & TTF_IDISHWND) {
            RECT client;
            if (reinterpret_cast<HWND>(tool.id) == window && GetClientRect(window, &client) && PtInRect(&client, point))
                return &tool;
        } else if (tool.hwnd == window && PtInRect(&tool.rect, point)) {
            return &tool;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// TTF_SUBCLASS: the tool's window procedure passes its mouse messages on.

struct Hook {
    // previous is the window procedure that RelayProc passes every message on to; tips lists the
    // tip windows that hear of the mouse.
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
};

std::mutex& HookLock()
{
    // A heap object that static destruction never runs on, so it stays valid however late a window
    // procedure calls in.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::unordered_map<HWND, Hook>& Hooks()
{
    // All subclassed windows, shared by every tip in the process and touched only under HookLock.
    static auto* hooks = new std::unordered_map<HWND, Hook>;
    return *hooks;
}

bool IsRelayed(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK RelayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hook's data is copied under the lock, and the lock is released before any message is
    // sent. A tip or the previous procedure may call AddHook or RemoveHook, which would block on a
    // mutex already held.
    WNDPROC previous = nullptr;
    std::vector<HWND> tips;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        auto it = Hooks().find(window);
        if (it != Hooks().end()) {
            previous = it->second.previous;
            tips = it->second.tips;
        }
    }
    // A window without an entry (already erased) falls back to DefWindowProcW.
    if (!previous)
        return DefWindowProcW(window, message, wParam, lParam);
    if (IsRelayed(message)) {
        // The tip reads only hwnd, message and lParam from the MSG, so pt is left zero.
        MSG msg{window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), POINT{}};
        for (HWND tip : tips) {
            // Tips destroyed since the copy are skipped.
            if (IsWindow(tip))
                SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        }
    }
    LRESULT result = CallWindowProcW(previous, window, message, wParam, lParam);
    // The entry is dropped only after the previous procedure has handled WM_NCDESTROY, so the
    // window's own teardown still runs through it.
    if (message == WM_NCDESTROY) {
        std::lock_guard<std::mutex> guard(HookLock());
        Hooks().erase(window);
    }
    return result;
}

void AddHook(HWND window, HWND tip)
{
    if (!IsWindow(window))
        return;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        auto it = Hooks().find(window);
        // A window already hooked only gains the tip in its list, at most once; it is not
        // subclassed a second time.
        if (it != Hooks().end()) {
            if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
                it->second.tips.push_back(tip);
            return;
        }
    }
    // Subclassing happens outside the lock. A null result means no previous procedure was
    // obtained, so nothing is recorded.
    auto previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayProc)));
    if (!previous)
        return;
    std::lock_guard<std::mutex> guard(HookLock());
    Hooks()[window] = Hook{previous, {tip}};
}

// The tip stops hearing of the window; the hook goes when no tip is left
// and nothing has subclassed the window over it (else it stays, passing
// everything on, until the window goes).
void RemoveHook(HWND window, HWND tip)
{
    WNDPROC restore = nullptr;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        auto it = Hooks().find(window);
        if (it == Hooks().end())
            return;
        auto& tips = it->second.tips;
        tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
        if (!tips.empty())
            return;
        // The old procedure is restored only while RelayProc is still on top. Otherwise restoring
        // would cut out whatever subclassed the window later, so the entry stays, with no tips,
        // passing messages on.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == &RelayProc) {
            restore = it->second.previous;
            Hooks().erase(it);
        }
    }
    // SetWindowLongPtrW is called after the lock is released.
    if (restore)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(restore));
}

bool StillSubclassed(const TipState& state, HWND window)
{
    // DeleteTool calls this after erasing the removed tool, so it tells whether any other
    // subclassing tool of this tip still uses the window.
    for (const Tool& tool : state.tools) {
        if ((tool.flags & TTF_SUBCLASS) && ToolWindow(tool) == window)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The text

// What the tool's window wrote: a text in the 80-character buffer (from its
// start or further in) is read only to the buffer's end; a text of its own
// to its terminator; a resource id or a call-back give nothing.
template <class Char> std::basic_string<Char> WrittenText(const Char* text, const Char (&buffer)[80])
{
    // The test is on addresses: a pointer anywhere in the buffer's bytes reads only to its end.
    // For wchar_t, the buffer is 160 bytes, so text starting 20 bytes in is read for at most
    // (160-20)/2 = 70 characters.
    const auto at = reinterpret_cast<uintptr_t>(text);
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    if (at >= start && at < start + sizeof buffer) {
        const Char* end = text + (start + sizeof buffer - at) / sizeof(Char);
        return std::basic_string<Char>(text, std::find(text, end, Char(0)));
    }
    // Null, the call-back marker or a resource id yield an empty text, which Show treats as
    // nothing to show.
    if (!text || text == reinterpret_cast<const Char*>(LPSTR_TEXTCALLBACKW) || IS_INTRESOURCE(text))
        return std::basic_string<Char>();
    return text;
}

// TTN_NEEDTEXTW or TTN_NEEDTEXTA to the tool's window, its buffer offered.
template <class Info> void AskWindow(const TipState& state, const Tool& tool, UINT code, Info& info)
{
    // The struct is zeroed, and lpszText points at its own szText, so a window that only fills the
    // buffer is read through it. The tool's flags and lParam go along, and the id is passed in
    // wParam as well.
    info = Info{};
    info.hdr.hwndFrom = state.window;
    info.hdr.idFrom = tool.id;
    info.hdr.code = code;
    info.lpszText = info.szText;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
}

std::wstring Widened(const std::string& narrow)
{
    // The size is asked first and the text converted after, from the ANSI code page. A failed
    // conversion gives a count of 0 and so an empty text.
    if (narrow.empty())
        return std::wstring();
    const int count = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(std::max(count, 0)), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), text.data(), count);
    return text;
}

std::wstring AskText(TipState& state, const Tool& tool)
{
    std::wstring text;
    UINT flags;
    // Which structure and code to send depends on the answer to WM_NOTIFYFORMAT when the tool was
    // added.
    if (tool.ansi) {
        NMTTDISPINFOA info;
        AskWindow(state, tool, TTN_NEEDTEXTA, info);
        text = Widened(WrittenText(info.lpszText, info.szText));
        flags = info.uFlags;
    } else {
        NMTTDISPINFOW info;
        AskWindow(state, tool, TTN_NEEDTEXTW, info);
        text = WrittenText(info.lpszText, info.szText);
        flags = info.uFlags;
    }
    // With TTF_DI_SETITEM the answer is kept and the call-back dropped, so later shows use this
    // text without asking. The tool is looked up again because the list may have changed while the
    // window answered.
    if (flags & TTF_DI_SETITEM) {
        if (Tool* kept = FindTool(state, tool.hwnd, tool.id)) {
            kept->text = text;
            kept->callback = false;
        }
    }
    return text;
}

std::wstring TextOf(TipState& state, const Tool& tool)
{
    return tool.callback ? AskText(state, tool) : tool.text;
}

UINT TextFormat(const TipState& state)
{
    // TTS_NOPREFIX shows & as written; otherwise & is dropped from the text without an underline.
    return (StyleOf(state.window) & TTS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX;
}

HFONT FontOf(const TipState& state)
{
    // ownFont may be null if Create could not read the system metrics.
    return state.font ? state.font : state.ownFont;
}

// ---------------------------------------------------------------------------
// Showing and hiding

void Hide(TipState& state)
{
    // Only the show and pop timers stop. The leave timer and the current tool stay, so the mouse
    // is still watched on that tool.
    KillTimer(state.window, kShowTimer);
    KillTimer(state.window, kPopTimer);
    if (state.shown) {
        state.shown = false;
        ShowWindow(state.window, SW_HIDE);
    }
}

// Nothing under the mouse any more.
void Forget(TipState& state)
{
    // Unlike Hide, this also stops the leave check and clears suppressed, so the next tool the
    // mouse reaches can show its tip.
    Hide(state);
    KillTimer(state.window, kLeaveTimer);
    state.hasCurrent = false;
    state.suppressed = false;
}

// The balloon's outline in window coordinates: a rounded body below a stem
// whose point is at (stemX, 0).
HRGN BalloonRegion(int width, int height, int stemX)
{
    // The stem is built one row at a time: row r covers r+1 pixels from stemX, so it is one pixel
    // wide at the top and 16 wide at row 15, where the body starts. With stemX 20, row 0 is x 20
    // and row 15 spans x 20 to 35.
    HRGN shape = CreateRoundRectRgn(0, kStem, width, height, kCorner, kCorner);
    for (int row = 0; row < kStem; ++row) {
        HRGN line = CreateRectRgn(stemX, row, stemX + row + 1, row + 1);
        CombineRgn(shape, shape, line, RGN_OR);
        DeleteObject(line);
    }
    return shape;
}

void Show(TipState& state)
{
    HWND window = state.window;
    KillTimer(window, kShowTimer);
    Tool* current = CurrentTool(state);
    // An inactive tip, no current tool, or a tool suppressed by a click or a finished showing
    // time, gives no tip.
    if (!state.active || !current || state.suppressed)
        return;
    // The tool is copied because asking for text sends a message, during which the list can change
    // and a pointer into it can go stale.
    const Tool tool = *current;
    // Without TTS_ALWAYSTIP, the tip shows only while the tool's top-level window is the active
    // window.
    if (!(StyleOf(window) & TTS_ALWAYSTIP) && GetActiveWindow() != GetAncestor(ToolWindow(tool), GA_ROOT))
        return;
    std::wstring text = TextOf(state, tool);
    // Answering for the text may have destroyed the tip or deleted the tool, so both are checked
    // again after the call.
    if (state.destroyed || text.empty() || !CurrentTool(state))
        return;
    state.shownText = text;
    // The text's size.
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, FontOf(state));
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT starting from a rectangle at 0,0 leaves the text's width in right and its height
    // in bottom.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | TextFormat(state));
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    // Where it points: the cursor, or the middle of the tool's lower edge.
    POINT anchor;
    GetCursorPos(&anchor);
    const RECT area = ToolScreenRect(tool);
    const bool centred = tool.flags & TTF_CENTERTIP;
    if (centred)
        anchor = POINT{(area.left + area.right) / 2, area.bottom};
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int width;
    int height;
    int x;
    int y;
    if (StyleOf(window) & TTS_BALLOON) {
        width = measured.right + 2 * kBalloonMarginX;
        height = kStem + measured.bottom + 2 * kBalloonMarginY;
        // The stem's point sits on the anchor, and the body starts kStemLeft to its left; both are
        // clamped to the screen. With the anchor at x 100 and a width of 120, x is 84 and stemX
        // 16.
        x = std::clamp(anchor.x - kStemLeft, 0, std::max(0, screenWidth - width));
        y = std::clamp<int>(anchor.y, 0, std::max(0, screenHeight - height));
        // stemX is kept on the straight part of the body's top edge, between the corners; an
        // anchor at x 5 gives x 0 and a stemX clamped to 8.
        const int stemX =
            std::clamp<int>(anchor.x - x, kCorner / 2, std::max(kCorner / 2, width - kCorner / 2 - kStem));
        if (state.shape)
            DeleteObject(state.shape);
        state.shape = BalloonRegion(width, height, stemX);
        // SetWindowRgn takes the region it is given, so a copy goes to the window and state.shape
        // is kept for painting.
        HRGN windowShape = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(windowShape, state.shape, nullptr, RGN_COPY);
        SetWindowRgn(window, windowShape, FALSE);
    } else {
        width = measured.right + 2 * kMarginX;
        height = measured.bottom + 2 * kMarginY;
        // A plain tip sits 20 pixels below the cursor, or centred on the tool's lower edge with
        // TTF_CENTERTIP. A tip wider or taller than the screen is put at 0.
        x = centred ? anchor.x - width / 2 : anchor.x;
        y = centred ? anchor.y : anchor.y + kBelowCursor;
        x = std::clamp(x, 0, std::max(0, screenWidth - width));
        y = std::clamp(y, 0, std::max(0, screenHeight - height));
    }
    SetWindowPos(window, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(window, nullptr, TRUE);
    state.shown = true;
    // When this pop timer fires, the tip hides and stays suppressed until the mouse reaches
    // another tool.
    SetTimer(window, kPopTimer, InitialDelay() * 10, nullptr);
}

void Paint(TipState& state, HDC dc)
{
    RECT client;
    GetClientRect(state.window, &client);
    SelectObject(dc, FontOf(state));
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT text;
    // The balloon is filled and framed along its kept outline. Its text sits below the stem, inset
    // by the balloon margins.
    if ((StyleOf(state.window) & TTS_BALLOON) && state.shape) {
        FillRgn(dc, state.shape, GetSysColorBrush(COLOR_INFOBK));
        FrameRgn(dc, state.shape, GetSysColorBrush(COLOR_WINDOWFRAME), 1, 1);
        text = RECT{kBalloonMarginX, kStem + kBalloonMarginY, client.right - kBalloonMarginX,
                    client.bottom - kBalloonMarginY};
    } else {
        FillSolid(dc, client, GetSysColor(COLOR_INFOBK));
        FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
        text = RECT{kMarginX, kMarginY, client.right - kMarginX, client.bottom - kMarginY};
    }
    // The text drawn is the one captured in Show, so painting never asks the tool's window again.
    DrawTextW(dc, state.shownText.c_str(), static_cast<int>(state.shownText.size()), &text, TextFormat(state));
}

// ---------------------------------------------------------------------------
// The mouse

void Relay(TipState& state, const MSG* msg)
{
    // lParam is taken as a point in msg->hwnd's client area, and its screen form is kept only to
    // tell a real move from a repeated one.
    if (!msg || !IsRelayed(msg->message) || !state.active)
        return;
    HWND window = state.window;
    POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    POINT screen = point;
    ClientToScreen(msg->hwnd, &screen);
    const Tool* tool = ToolAt(state, msg->hwnd, point);
    const bool same = tool && state.hasCurrent && tool->hwnd == state.currentWindow && tool->id == state.currentId;
    // Any button message hides the tip and suppresses it on the tool clicked. The leave check then
    // runs, so moving off that tool, which calls Forget, lifts the suppression.
    if (msg->message != WM_MOUSEMOVE) {
        // A click hides the tip until the mouse comes to another tool.
        Hide(state);
        state.suppressed = tool != nullptr;
        state.hasCurrent = tool != nullptr;
        if (tool) {
            state.currentWindow = tool->hwnd;
            state.currentId = tool->id;
            SetTimer(window, kLeaveTimer, InitialDelay() / 5, nullptr);
        }
    } else if (!same) {
        // Moving onto another tool after a tip was up waits only a fifth of the delay, so sweeping
        // across tools shows tips quickly. Moving onto no tool just forgets.
        const bool wasShown = state.shown;
        Forget(state);
        if (tool) {
            state.hasCurrent = true;
            state.currentWindow = tool->hwnd;
            state.currentId = tool->id;
            SetTimer(window, kShowTimer, wasShown ? InitialDelay() / 5 : InitialDelay(), nullptr);
            SetTimer(window, kLeaveTimer, InitialDelay() / 5, nullptr);
        }
    } else if (!state.shown && !state.suppressed && (screen.x != state.lastPoint.x || screen.y != state.lastPoint.y)) {
        // The mouse must rest for the whole wait.
        SetTimer(window, kShowTimer, InitialDelay(), nullptr);
    }
    state.lastPoint = screen;
}

// Whether the cursor is still on the current tool.
void CheckLeave(TipState& state)
{
    // Runs on each tick of the leave timer, which keeps repeating. The tool is forgotten when it
    // is gone, its window is hidden, or the cursor is outside it.
    Tool* tool = CurrentTool(state);
    POINT cursor;
    GetCursorPos(&cursor);
    if (!tool || !IsWindowVisible(ToolWindow(*tool))) {
        Forget(state);
        return;
    }
    RECT area = ToolScreenRect(*tool);
    if (!PtInRect(&area, cursor))
        Forget(state);
}

// ---------------------------------------------------------------------------
// Tools

bool ReadTool(const TOOLINFOW* info, Tool* tool)
{
    // Any cbSize from the start of lParam up to the full struct is accepted; a smaller struct has
    // no lParam, so it is read only when present. Text is not read here.
    constexpr UINT kWithoutParam = offsetof(TOOLINFOW, lParam);
    if (!info || info->cbSize < kWithoutParam || info->cbSize > sizeof(TOOLINFOW))
        return false;
    tool->flags = info->uFlags;
    tool->hwnd = info->hwnd;
    tool->id = info->uId;
    tool->rect = info->rect;
    if (info->cbSize > kWithoutParam)
        tool->lParam = info->lParam;
    return true;
}

void SetText(Tool& tool, LPCWSTR text)
{
    // The call-back marker and resource ids, and null (which IS_INTRESOURCE accepts), give an
    // empty stored text; only other pointers are copied.
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    tool.text = tool.callback || IS_INTRESOURCE(text) ? std::wstring() : std::wstring(text);
}

BOOL AddTool(TipState& state, const TOOLINFOW* info)
{
    Tool tool;
    // The window the tool lies on must exist. The window on hwnd is asked by WM_NOTIFYFORMAT
    // whether it wants ANSI notifications; with no hwnd, wide is used.
    if (!ReadTool(info, &tool) || !IsWindow(ToolWindow(tool)))
        return FALSE;
    SetText(tool, info->lpszText);
    tool.ansi = tool.hwnd &&
                SendMessageW(tool.hwnd, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(state.window), NF_QUERY) == NFR_ANSI;
    state.tools.push_back(tool);
    if (tool.flags & TTF_SUBCLASS)
        AddHook(ToolWindow(tool), state.window);
    return TRUE;
}

void DeleteTool(TipState& state, const TOOLINFOW* info)
{
    Tool key;
    if (!ReadTool(info, &key))
        return;
    // Only the first tool with the key is removed. If it was the one under the mouse, the tip is
    // forgotten, and the window is unhooked only when no other subclassing tool of this tip
    // remains on it.
    auto it = std::find_if(state.tools.begin(), state.tools.end(),
                           [&](const Tool& tool) { return tool.hwnd == key.hwnd && tool.id == key.id; });
    if (it == state.tools.end())
        return;
    const Tool removed = *it;
    state.tools.erase(it);
    if (state.hasCurrent && state.currentWindow == removed.hwnd && state.currentId == removed.id)
        Forget(state);
    if ((removed.flags & TTF_SUBCLASS) && !StillSubclassed(state, ToolWindow(removed)))
        RemoveHook(ToolWindow(removed), state.window);
}

Tool* ToolOf(TipState& state, const TOOLINFOW* info)
{
    Tool key;
    return ReadTool(info, &key) ? FindTool(state, key.hwnd, key.id) : nullptr;
}

void Create(TipState& state)
{
    HWND window = state.window;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // The tip's own font is the system status font; it is used whenever no other font is set.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        state.ownFont = CreateFontIndirectW(&metrics.lfStatusFont);
    // The tool-window and topmost styles keep the tip off the taskbar and above other windows.
    SetWindowLongW(window, GWL_EXSTYLE,
                   static_cast<LONG>(GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Destroy(TipState& state)
{
    Hide(state);
    KillTimer(state.window, kLeaveTimer);
    // RemoveHook only drops this tip from each window's list, so several tools on one window are
    // harmless.
    for (const Tool& tool : state.tools) {
        if (tool.flags & TTF_SUBCLASS)
            RemoveHook(ToolWindow(tool), state.window);
    }
    state.tools.clear();
    if (state.ownFont)
        DeleteObject(state.ownFont);
    state.ownFont = nullptr;
    if (state.shape)
        DeleteObject(state.shape);
    state.shape = nullptr;
}

LRESULT Handle(TipState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_CREATE:
        Create(state);
        return 0;
    case WM_DESTROY:
        Destroy(state);
        return 0;
    case WM_NCHITTEST:
        // The mouse goes through the tip to the windows beneath it, and clicking it never
        // activates it.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            Show(state);
        } else if (wParam == kPopTimer) {
            Hide(state);
            // After its showing time, the tip stays away until the mouse moves to another tool.
            state.suppressed = true;
        } else if (wParam == kLeaveTimer) {
            CheckLeave(state);
        }
        return 0;
    case TTM_ACTIVATE:
        state.active = wParam != 0;
        if (!state.active)
            Forget(state);
        return 0;
    case TTM_RELAYEVENT:
        Relay(state, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_ADDTOOLW:
        return AddTool(state, reinterpret_cast<const TOOLINFOW*>(lParam));
    case TTM_DELTOOLW:
        DeleteTool(state, reinterpret_cast<const TOOLINFOW*>(lParam));
        return 0;
    case TTM_NEWTOOLRECTW:
        // Only the rectangle changes; text and flags stay as they were.
        if (Tool* tool = ToolOf(state, reinterpret_cast<const TOOLINFOW*>(lParam)))
            tool->rect = reinterpret_cast<const TOOLINFOW*>(lParam)->rect;
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (Tool* tool = ToolOf(state, reinterpret_cast<const TOOLINFOW*>(lParam))) {
            SetText(*tool, reinterpret_cast<const TOOLINFOW*>(lParam)->lpszText);
            // If this tool's tip is up, shown is cleared so Show lays out and paints the new text
            // at once.
            if (state.shown && tool == CurrentTool(state)) {
                state.shown = false;
                Show(state);
            }
        }
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(state.tools.size());
    case TTM_POP:
        // Hides the tip and forgets the tool, so it shows again only after the mouse reaches a
        // tool anew.
        Forget(state);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<TipState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
