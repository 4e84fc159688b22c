// TrackPopupMenu(Ex): a plain pop-up menu, one "#32768" window per open
// level, run by its own message loop. The mouse highlights and chooses, the
// keys move, open, close and choose; nothing takes the activation.
#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "menu_internal.h"
#include "win/error.h"
#include "win/font.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace tessel::platform::user {

namespace {

// Runs a pop-up menu modally. Track checks the owner and menu, sends WM_ENTERMENULOOP, and makes a
// Tracker the thread's t_tracker so PopupProc can route WM_PAINT to it while Tracker::Run pumps
// messages. Open pushes each level as a Level, holding a snapshot of its items from MenuItemsOf,
// their cells and its highlighted index, and shows it in its own "#32768" window that never
// activates. Closing pops the top level and destroys its window. Run captures the mouse on the
// first level's window and handles mouse and keys itself until an item is chosen or the menu is
// left; Track then returns the id or posts it as WM_COMMAND.
constexpr int kFrame = 3;  // the raised edge and a pixel inside it
constexpr int kSeparatorHeight = 7;

// items is copied when the level opens, so edits to the menu while it is shown are not seen.
// rects[i] is the cell of items[i], and hot is the highlighted index or -1.
struct Level {
    HMENU menu = nullptr;
    std::vector<MenuItemData> items;
    std::vector<RECT> rects;  // client coordinates of the level's window
    HWND window = nullptr;
    int hot = -1;
};

class Tracker {
public:
    Tracker(HWND owner, UINT flags) : owner_(owner), flags_(flags)
    {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        // Uses the menu font from the system's nonclient metrics for both measuring and painting.
        font_ = CreateFontIndirectW(&metrics.lfMenuFont);
    }
    ~Tracker()
    {
        // Closing from the top destroys every level window still open, so no pop-up outlives the
        // tracker.
        while (!levels_.empty())
            CloseTop();
        if (font_)
            DeleteObject(font_);
    }

    // The chosen id; 0 when the menu was left without a choice.
    UINT Run(HMENU menu, int x, int y);
    void Paint(HWND window);

private:
    // TPM_NONOTIFY silences WM_INITMENUPOPUP and WM_MENUSELECT, and Track also uses it to skip the
    // loop messages and WM_COMMAND.
    bool Notify() const { return !(flags_ & TPM_NONOTIFY); }
    bool Open(HMENU menu, int x, int y, UINT align, int itemIndex);
    void CloseTop();
    void SetHot(size_t level, int hot);
    // The level and item under a screen point; false when outside every level.
    bool At(POINT screen, size_t* level, int* item) const;
    // Only separators are unselectable, so greyed items can be highlighted by mouse or arrow keys;
    // Activate is what refuses them.
    bool Selectable(const MenuItemData& item) const { return !item.Separator(); }
    // Acts on an item: opens its pop-up or chooses it; true when chosen.
    bool Activate(size_t level, int item, bool openedByKey);
    void MoveHot(int direction);
    bool Mnemonic(wchar_t c);

    HWND owner_;
    UINT flags_;
    HFONT font_ = nullptr;
    std::vector<Level> levels_;
    // chosen_ stays 0 until Activate picks a command item, and done_ ends Run's loop.
    UINT chosen_ = 0;
    bool done_ = false;
};

// The tracker whose levels a "#32768" window shows (one loop runs per thread).
thread_local Tracker* t_tracker = nullptr;

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // Painting is handed to the thread's tracker, which finds the level by window.
        if (t_tracker) {
            t_tracker->Paint(window);
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE:
        // Clicking a level must not take activation from the owner.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // Erasing is skipped because Paint fills the whole client area itself.
        return 1;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void EnsurePopupClass()
{
    static std::once_flag once;
    // Registered at most once per process. If registration fails, Open's CreateWindowExW fails and
    // Run returns 0.
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
        wc.lpfnWndProc = PopupProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"#32768";
        RegisterClassW(&wc);
    });
}

// The text before and after the item's tab.
std::pair<std::wstring, std::wstring> Parts(const std::wstring& text)
{
    // Splits at the first tab only: "&Close\tAlt+F4" gives "&Close" and "Alt+F4", and text without
    // a tab gives an empty second part.
    size_t tab = text.find(L'\t');
    if (tab == std::wstring::npos)
        return {text, std::wstring()};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

}  // namespace

wchar_t MnemonicOf(const std::wstring& text)
{
    // "&&" is skipped as a literal ampersand, and a lone "&" takes the next character. "Save &as"
    // gives 'A', "R&&D" gives 0, and "&&&x" skips the pair and returns 'X'. A trailing "&" has no
    // next character and is ignored.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'&') {
            if (text[i + 1] != L'&')
                return static_cast<wchar_t>(towupper(text[i + 1]));
            ++i;
        }
    }
    return 0;
}

bool Tracker::Open(HMENU menu, int x, int y, UINT align, int itemIndex)
{
    // WM_INITMENUPOPUP goes out before the items are copied, so changes the owner makes in
    // response are shown. The root level passes index 0.
    if (Notify())
        SendMessageW(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(itemIndex < 0 ? 0 : itemIndex, FALSE));
    Level level;
    level.menu = menu;
    // A bad or empty menu opens nothing, although the notification has already been sent.
    if (!MenuItemsOf(menu, &level.items) || level.items.empty())
        return false;
    // Measure the items with the menu font.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    const int itemHeight = std::max<int>(metrics.tmHeight + 6, GetSystemMetrics(SM_CYMENUCHECK) + 4);
    int left = 0, right = 0;
    for (const MenuItemData& item : level.items) {
        auto [text, accelerator] = Parts(item.text);
        SIZE a{}, b{};
        RECT measure{0, 0, 0, 0};
        // Labels are measured with DT_CALCRECT, so "&" prefixes count as DrawTextW will draw them.
        // Accelerators are measured raw, matching the DT_NOPREFIX used when painting them.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
        a.cx = measure.right;
        if (!accelerator.empty())
            GetTextExtentPoint32W(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &b);
        left = std::max<int>(left, a.cx);
        right = std::max<int>(right, b.cx);
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    // The width is a check column on each side, the widest label, and, when any item has an
    // accelerator, a 16-pixel gap plus the widest accelerator. With check 20, labels up to 60 and
    // accelerators up to 40: 20+60+16+40+20=156, and the window is 162.
    const int width = check + left + (right ? 16 + right : 0) + check;
    int top = kFrame;
    for (const MenuItemData& item : level.items) {
        // Cells stack down from the top frame. Separators are kSeparatorHeight tall; other items
        // are the larger of the font height plus 6 and the check mark height plus 4.
        int h = item.Separator() ? kSeparatorHeight : itemHeight;
        level.rects.push_back(RECT{kFrame, top, kFrame + width, top + h});
        top += h;
    }
    const int windowWidth = width + 2 * kFrame;
    const int windowHeight = top + kFrame;
    // Alignment flags move the anchor from the window's left or top edge to its right edge or
    // centre, or to its bottom edge or middle. Submenus pass 0 and open with their top-left corner
    // at the anchor.
    if (align & TPM_RIGHTALIGN)
        x -= windowWidth;
    else if (align & TPM_CENTERALIGN)
        x -= windowWidth / 2;
    if (align & TPM_BOTTOMALIGN)
        y -= windowHeight;
    else if (align & TPM_VCENTERALIGN)
        y -= windowHeight / 2;
    // Clamps the window inside the screen. A window wider or taller than the screen ends up at 0
    // on that axis, since the max is applied last.
    x = std::max(0, std::min(x, ScreenWidth() - windowWidth));
    y = std::max(0, std::min(y, ScreenHeight() - windowHeight));
    // Created hidden with the owner as its owner, then shown topmost without activation so the
    // owner stays active.
    level.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"#32768", L"", WS_POPUP, x, y, windowWidth,
                                   windowHeight, owner_, nullptr, nullptr, nullptr);
    if (!level.window)
        return false;
    // Pushed before it is shown, so any paint of the new window can find its level.
    levels_.push_back(std::move(level));
    SetWindowPos(levels_.back().window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void Tracker::CloseTop()
{
    // Requires at least one open level.
    Level& top = levels_.back();
    // The window may already be gone, so it is destroyed only if it still exists.
    if (IsWindow(top.window))
        DestroyWindow(top.window);
    levels_.pop_back();
}

void Tracker::SetHot(size_t level, int hot)
{
    Level& l = levels_[level];
    // Each change invalidates the whole level window, which also clears the old highlight. A value
    // of -1 clears the highlight without a notification.
    if (l.hot == hot)
        return;
    l.hot = hot;
    InvalidateRect(l.window, nullptr, FALSE);
    if (Notify() && hot >= 0) {
        const MenuItemData& item = l.items[static_cast<size_t>(hot)];
        UINT flags = item.state | (item.submenu ? MF_POPUP : 0) | MF_HILITE;
        // WM_MENUSELECT carries the item's index for a pop-up item and its id otherwise. The high
        // word holds the state plus MF_HILITE, and lParam holds the level's menu handle.
        WPARAM which = item.submenu ? static_cast<WPARAM>(hot) : item.id;
        SendMessageW(owner_, WM_MENUSELECT, MAKEWPARAM(which, flags), reinterpret_cast<LPARAM>(l.menu));
    }
}

bool Tracker::At(POINT screen, size_t* level, int* item) const
{
    // Walks from the newest level down, since submenus open over their parents and the topmost
    // window under the point should win.
    for (size_t i = levels_.size(); i-- > 0;) {
        RECT r;
        GetWindowRect(levels_[i].window, &r);
        if (!PtInRect(&r, screen))
            continue;
        *level = i;
        *item = -1;
        // The screen point is moved into the window's own frame before the cells are tested. A
        // point on the frame border leaves item at -1 but still reports the level.
        POINT p{screen.x - r.left, screen.y - r.top};
        for (size_t k = 0; k < levels_[i].rects.size(); ++k) {
            if (PtInRect(&levels_[i].rects[k], p))
                *item = static_cast<int>(k);
        }
        return true;
    }
    return false;
}

bool Tracker::Activate(size_t level, int index, bool openedByKey)
{
    // Closes every level above this one first, so acting in a parent level closes submenus opened
    // from other items. This happens even when the item then turns out to be unusable.
    while (levels_.size() > level + 1)
        CloseTop();
    const MenuItemData& item = levels_[level].items[static_cast<size_t>(index)];
    if (!item.Enabled() || item.Separator())
        return false;
    if (item.submenu) {
        RECT r;
        GetWindowRect(levels_[level].window, &r);
        const RECT& cell = levels_[level].rects[static_cast<size_t>(index)];
        // The submenu opens against the parent's right edge, with its first cell level with the
        // chosen item. When opened by key, its first selectable item is also highlighted.
        if (Open(item.submenu, r.right - kFrame, r.top + cell.top - kFrame, 0, index) && openedByKey)
            MoveHot(+1);
        // Opening a pop-up is not a choice, so the loop keeps running.
        return false;
    }
    chosen_ = item.id;
    done_ = true;
    return true;
}

void Tracker::MoveHot(int direction)
{
    Level& top = levels_.back();
    const int count = static_cast<int>(top.items.size());
    int hot = top.hot;
    for (int n = 0; n < count; ++n) {
        // Wraps around: with four items and hot 3, +1 gives 0; with nothing hot, +1 starts at 0
        // and -1 at 3. At most count steps are taken, so a level made only of separators keeps its
        // highlight.
        hot = hot < 0 ? (direction > 0 ? 0 : count - 1) : (hot + direction + count) % count;
        if (Selectable(top.items[static_cast<size_t>(hot)])) {
            SetHot(levels_.size() - 1, hot);
            return;
        }
    }
}

bool Tracker::Mnemonic(wchar_t c)
{
    Level& top = levels_.back();
    // Both sides are upper-cased, so matching ignores case. The first non-separator item with that
    // mnemonic is highlighted and activated, which opens its submenu or chooses it.
    const wchar_t wanted = static_cast<wchar_t>(towupper(c));
    for (size_t i = 0; i < top.items.size(); ++i) {
        if (!top.items[i].Separator() && MnemonicOf(top.items[i].text) == wanted) {
            SetHot(levels_.size() - 1, static_cast<int>(i));
            Activate(levels_.size() - 1, static_cast<int>(i), true);
            // Reports a match even when Activate refused a greyed item, so no beep follows.
            return true;
        }
    }
    return false;
}

UINT Tracker::Run(HMENU menu, int x, int y)
{
    // flags_ passes the caller's alignment bits to the first level only.
    if (!Open(menu, x, y, flags_, -1))
        return 0;
    HWND captured = levels_.front().window;
    // Capture on the first level's window sends the thread's mouse messages to it. At tests msg.pt
    // in screen coordinates, so which window receives them does not matter.
    SetCapture(captured);
    const bool rightChooses = flags_ & TPM_RIGHTBUTTON;
    MSG msg;
    while (!done_) {
        // A WM_QUIT is posted again so the caller's own loop still sees it, and the menu closes
        // with no choice.
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        size_t level = 0;
        int item = -1;
        switch (msg.message) {
        case WM_MOUSEMOVE:
            // Hovering only moves the highlight; submenus open on button release or by key.
            if (At(msg.pt, &level, &item) && item >= 0 && Selectable(levels_[level].items[static_cast<size_t>(item)]))
                SetHot(level, item);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
            // A press inside any level waits for its release. A press outside every level ends
            // tracking with no choice.
            if (!At(msg.pt, &level, &item))
                done_ = true;  // a press elsewhere leaves the menu
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // The left button's release always chooses; the right's chooses only with
            // TPM_RIGHTBUTTON. A release on a level's frame, where item is -1, does nothing.
            if ((msg.message == WM_LBUTTONUP || rightChooses) && At(msg.pt, &level, &item) && item >= 0) {
                SetHot(level, item);
                Activate(level, item, false);
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
            case VK_UP:
                MoveHot(-1);
                break;
            case VK_DOWN:
                MoveHot(+1);
                break;
            case VK_RIGHT:
                // Right opens the highlighted pop-up item and does nothing on a command item.
                if (levels_.back().hot >= 0 && levels_.back().items[static_cast<size_t>(levels_.back().hot)].submenu)
                    Activate(levels_.size() - 1, levels_.back().hot, true);
                break;
            case VK_LEFT:
            case VK_ESCAPE:
                // Left and Escape close one submenu level. At the root, Left is ignored and Escape
                // leaves the menu.
                if (levels_.size() > 1)
                    CloseTop();
                else if (msg.wParam == VK_ESCAPE)
                    done_ = true;
                break;
            case VK_RETURN:
                // Enter acts on the highlighted item, choosing it or opening its submenu. With
                // nothing highlighted it is ignored.
                if (levels_.back().hot >= 0)
                    Activate(levels_.size() - 1, levels_.back().hot, true);
                break;
            case VK_MENU:
            case VK_F10:
                done_ = true;
                break;
            default:
                // The key itself is not dispatched. Translating it posts the WM_CHAR that Mnemonic
                // handles on a later pass.
                TranslateMessage(&msg);  // a character may be a mnemonic
                break;
            }
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            // A character that is no mnemonic in the top level beeps and changes nothing.
            if (!Mnemonic(static_cast<wchar_t>(msg.wParam)))
                MessageBeep(0);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            // Key releases and double-clicks are swallowed, so they reach neither the owner nor
            // the level windows.
            break;
        default:
            // Everything else, including WM_PAINT for the level windows, is dispatched normally.
            DispatchMessageW(&msg);
            break;
        }
        // Losing capture ends tracking with no choice. The check runs after every message, so a
        // window that takes capture while handling a dispatched message closes the menu.
        if (!done_ && GetCapture() != captured)
            done_ = true;  // something else took the mouse
    }
    // Capture is released only if this loop still owns it, so a window that took it keeps it.
    if (GetCapture() == captured)
        ReleaseCapture();
    return chosen_;
}

void Tracker::Paint(HWND window)
{
    // A window with no level left still gets its background and edge painted.
    auto level = std::find_if(levels_.begin(), levels_.end(), [&](const Level& l) { return l.window == window; });
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    if (level != levels_.end()) {
        HGDIOBJ previous = SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        const int check = GetSystemMetrics(SM_CXMENUCHECK) + 4;
        for (size_t i = 0; i < level->items.size(); ++i) {
            const MenuItemData& item = level->items[i];
            RECT r = level->rects[i];
            if (item.Separator()) {
                // The etched line runs across the middle of the separator cell, one pixel in from
                // each side.
                RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
                DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
                continue;
            }
            const bool hot = static_cast<int>(i) == level->hot;
            if (hot)
                FillRect(dc, &r, GetSysColorBrush(COLOR_MENUHILIGHT));
            // Grey text wins over the highlight colour, so a disabled hot item keeps grey text on
            // the highlight fill.
            SetTextColor(dc, GetSysColor(!item.Enabled() ? COLOR_GRAYTEXT
                                         : hot           ? COLOR_HIGHLIGHTTEXT
                                                         : COLOR_MENUTEXT));
            if (item.state & MF_CHECKED) {
                RECT mark{r.left + 2, r.top + 2, r.left + check - 2, r.bottom - 2};
                // MFT_RADIOCHECK draws a bullet instead of a tick in the left check column.
                DrawFrameControl(dc, &mark, DFC_MENU, (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
            }
            auto [text, accelerator] = Parts(item.text);
            // Text runs between the two check columns. The label is drawn left-aligned with prefix
            // handling, and the accelerator right-aligned in the same rectangle.
            RECT textRect{r.left + check, r.top, r.right - check, r.bottom};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!accelerator.empty())
                DrawTextW(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &textRect,
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
            if (item.submenu) {
                // The submenu arrow fills the right check column.
                RECT arrow{r.right - check + 2, r.top + 2, r.right - 2, r.bottom - 2};
                DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
            }
        }
        SelectObject(dc, previous);
    }
    EndPaint(window, &paint);
}

namespace {

BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    // The owner must be a live window; it receives the notifications and the WM_COMMAND.
    if (!IsWindow(owner))
        return FALSE;
    std::vector<MenuItemData> items;
    // The menu handle is checked before anything is sent. The copied items are not used further.
    if (!MenuItemsOf(menu, &items)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    EnsurePopupClass();
    const bool notify = !(flags & TPM_NONOTIFY);
    if (notify)
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    UINT chosen = 0;
    {
        Tracker tracker(owner, flags);
        // Saves and restores any tracker already set on this thread. A menu tracked from inside
        // another menu's dispatched message gets its own painting, and the outer one resumes
        // afterwards.
        Tracker* outer = std::exchange(t_tracker, &tracker);
        chosen = tracker.Run(menu, x, y);
        t_tracker = outer;
    }
    // The tracker's scope has ended, so every level window is destroyed before the owner hears
    // that the loop ended.
    if (notify) {
        // A WM_MENUSELECT with flags 0xFFFF and no menu tells the owner the menu has closed.
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    // TPM_RETURNCMD returns the chosen id itself, 0 when none, and posts nothing.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // Otherwise a choice is posted as WM_COMMAND unless TPM_NONOTIFY is set, and the result only
    // says whether anything was chosen.
    if (chosen && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND window, const RECT*)
{
    // The reserved argument and the rectangle are ignored.
    return Track(menu, flags, x, y, window);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS)
{
    // TPMPARAMS is ignored, so no exclusion rectangle applies.
    return Track(menu, flags, x, y, window);
}
