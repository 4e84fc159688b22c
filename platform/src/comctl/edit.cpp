// The edit control ("Edit"), single line: typed text within a limit, a
// caret and a selection, password characters, read-only text, scrolling
// to the caret and the in-process clipboard (a password edit gives nothing
// to it).
#include <algorithm>
#include <string>

#include "control.h"
#include "win/clipboard.h"
#include "win/font.h"
#include "win/globalmem.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

// The limit a new edit starts with, in characters. EM_LIMITTEXT with 0 raises it to kLargestLimit
// instead.
constexpr UINT kDefaultLimit = 32767;
constexpr UINT kLargestLimit = 0x7FFFFFFE;

// anchor and caret are character indexes into text. MoveCaret, SetSelection and ReplaceSelection
// keep them within 0 to Length(). scroll is measured in pixels of the shown text.
struct EditState : ControlState {
    std::wstring text;
    UINT limit = kDefaultLimit;
    int anchor = 0;  // the selection runs from anchor to caret, either way
    int caret = 0;
    int scroll = 0;  // pixels of text scrolled out at the left
    // With 0 the text shows as it is. Otherwise every character is drawn as this one, and
    // CopySelection puts nothing on the clipboard.
    wchar_t passwordChar = 0;
    // Margins are in pixels, taken off the client area by FormatRect.
    int leftMargin = 1;
    int rightMargin = 1;
    bool focus = false;
    bool tracking = false;  // a mouse press selects
    // ReplaceSelection sets this and WM_SETTEXT clears it. EM_GETMODIFY and EM_SETMODIFY read and
    // write it.
    bool modified = false;

    int Low() const { return std::min(anchor, caret); }
    int High() const { return std::max(anchor, caret); }
    int Length() const { return static_cast<int>(text.size()); }
};

// The text as it shows: one password character for each character.
std::wstring Shown(const EditState& state)
{
    return state.passwordChar ? std::wstring(state.text.size(), state.passwordChar) : state.text;
}

// Widths in the control's font.
class TextMeasure {
public:
    // The window's DC is borrowed for the object's lifetime, and the control's font is selected
    // into it so that widths match what Paint draws. The destructor puts the old font back and
    // releases the DC, which is why copying is deleted.
    explicit TextMeasure(const EditState& state) : window_(state.window), dc_(GetDC(state.window))
    {
        if (state.font)
            previous_ = SelectObject(dc_, state.font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc_, &metrics);
        height_ = metrics.tmHeight;
    }
    ~TextMeasure()
    {
        if (previous_)
            SelectObject(dc_, previous_);
        ReleaseDC(window_, dc_);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The width of the first count characters. For count 0 or less it is 0, and GDI is not called.
    int Width(const std::wstring& text, int count) const
    {
        SIZE size{0, 0};
        if (count > 0)
            GetTextExtentPoint32W(dc_, text.c_str(), count, &size);
        return size.cx;
    }
    int Height() const { return height_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
    int height_ = 0;
};

// Where the text runs: the client area inside the margins.
RECT FormatRect(const EditState& state)
{
    RECT rect;
    GetClientRect(state.window, &rect);
    rect.left += state.leftMargin;
    // The right edge never goes left of the left edge. A window narrower than its margins gives an
    // empty rectangle, not a negative width.
    rect.right = std::max(rect.left, rect.right - state.rightMargin);
    return rect;
}

// The x of the text's first character: aligned while it fits, else as
// scrolled.
int Origin(const EditState& state, const TextMeasure& measure, const std::wstring& shown)
{
    RECT format = FormatRect(state);
    const int width = measure.Width(shown, static_cast<int>(shown.size()));
    const int room = format.right - format.left;
    const DWORD align = StyleOf(state.window) & (ES_CENTER | ES_RIGHT);
    // Alignment applies only while the whole text fits. For example, with room 100, width 40 and
    // ES_CENTER, the text starts at format.left + 30. Wider text starts scroll pixels left of the
    // format rectangle, whatever the alignment.
    if (width <= room && align == ES_CENTER)
        return format.left + (room - width) / 2;
    if (width <= room && align == ES_RIGHT)
        return format.right - width;
    return format.left - state.scroll;
}

int TextTop(const EditState& state, const TextMeasure& measure)
{
    RECT client;
    GetClientRect(state.window, &client);
    // The text sits one pixel down when the client area is taller than a line, and at the top
    // otherwise.
    return client.bottom - client.top > measure.Height() ? 1 : 0;
}

// Keeps the caret inside the format rectangle (ES_AUTOHSCROLL), and no
// more scrolled than the text needs.
void ScrollToCaret(EditState& state)
{
    // Without ES_AUTOHSCROLL the text never scrolls; ReplaceSelection keeps it within the width
    // instead.
    if (!(StyleOf(state.window) & ES_AUTOHSCROLL)) {
        state.scroll = 0;
        return;
    }
    TextMeasure measure(state);
    std::wstring shown = Shown(state);
    RECT format = FormatRect(state);
    const int room = format.right - format.left;
    const int caretX = measure.Width(shown, state.caret);
    const int width = measure.Width(shown, static_cast<int>(shown.size()));
    // For example, with room 100, scroll 0 and the caret at x 150, scroll becomes 51 and the caret
    // lands on the last pixel column. Moving back to x 30 then gives scroll 30.
    if (caretX < state.scroll)
        state.scroll = caretX;
    else if (caretX >= state.scroll + room)
        state.scroll = caretX - room + 1;
    // The clamp limits scroll to width - room + 1, so at most one pixel past the text's end comes
    // into view. It gives 0 when the text fits. With width 160 and room 100 the largest scroll is
    // 61.
    state.scroll = std::clamp(state.scroll, 0, std::max(0, width - room + 1));
}

void PlaceCaret(EditState& state)
{
    // The caret exists only while the control has focus, from WM_SETFOCUS to WM_KILLFOCUS, so
    // nothing is placed without focus.
    if (!state.focus)
        return;
    TextMeasure measure(state);
    std::wstring shown = Shown(state);
    SetCaretPos(Origin(state, measure, shown) + measure.Width(shown, state.caret), TextTop(state, measure));
}

void Refresh(EditState& state)
{
    // FALSE asks for no erase: WM_ERASEBKGND erases nothing and Paint fills the whole client area.
    InvalidateRect(state.window, nullptr, FALSE);
    PlaceCaret(state);
}

// The character boundary nearest to a client x.
int CharAt(const EditState& state, int x)
{
    TextMeasure measure(state);
    std::wstring shown = Shown(state);
    const int offset = x - Origin(state, measure, shown);
    int best = 0;
    int bestDistance = std::abs(offset);
    // Every boundary from 0 to Length() is measured and the nearest wins, with ties going to the
    // lower index. For example, with boundaries at 0, 7 and 14 pixels and an offset of 10, the
    // answer is 1, at distance 3. An x left of the text gives 0, and one past its end gives
    // Length().
    for (int i = 1; i <= state.Length(); ++i) {
        int distance = std::abs(measure.Width(shown, i) - offset);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void MoveCaret(EditState& state, int position, bool extend)
{
    // Clamping to 0..Length() keeps Left at the start and Right at the end in place. Without
    // extend the anchor follows the caret and the selection collapses.
    state.caret = std::clamp(position, 0, state.Length());
    if (!extend)
        state.anchor = state.caret;
    ScrollToCaret(state);
    Refresh(state);
}

// Tells the parent of a change: EN_UPDATE before it shows, EN_CHANGE after.
void Changed(EditState& state)
{
    NotifyParent(state.window, EN_UPDATE);
    // The parent may destroy the control while it handles EN_UPDATE. The handler's reference keeps
    // the state alive, and the flag set at WM_NCDESTROY stops the refresh and EN_CHANGE.
    if (state.destroyed)
        return;
    Refresh(state);
    NotifyParent(state.window, EN_CHANGE);
}

// Replaces the selection. Typed and pasted text, and EM_REPLACESEL, stop at
// the limit (and without ES_AUTOHSCROLL at the control's width); what does
// not fit is left out and the parent gets EN_MAXTEXT.
void ReplaceSelection(EditState& state, std::wstring inserted)
{
    const int low = state.Low();
    const int high = state.High();
    // kept is the number of characters outside the selection, which stay whatever is inserted.
    const size_t kept = state.text.size() - static_cast<size_t>(high - low);
    bool full = false;
    // For example, with limit 10 and a text of 8 characters with 2 selected, kept is 6, so at most
    // 4 inserted characters are taken. When kept is already at or past the limit, none are taken;
    // this can happen after WM_SETTEXT, which ignores the limit.
    if (kept + inserted.size() > state.limit) {
        inserted.resize(kept >= state.limit ? 0 : state.limit - kept);
        full = true;
    }
    std::wstring text = state.text.substr(0, static_cast<size_t>(low)) + inserted + state.text.substr(high);
    if (!(StyleOf(state.window) & ES_AUTOHSCROLL)) {
        TextMeasure measure(state);
        RECT format = FormatRect(state);
        auto fits = [&](const std::wstring& candidate) {
            std::wstring shown = state.passwordChar ? std::wstring(candidate.size(), state.passwordChar) : candidate;
            return measure.Width(shown, static_cast<int>(shown.size())) <= format.right - format.left;
        };
        // Characters come off the end of the inserted text one at a time until the whole text fits
        // the format rectangle's width. It is measured as it would be drawn, password characters
        // included.
        while (!inserted.empty() && !fits(text)) {
            inserted.pop_back();
            text = state.text.substr(0, static_cast<size_t>(low)) + inserted + state.text.substr(high);
            full = true;
        }
    }
    // Inserting nothing over an empty selection changes nothing. No EN_UPDATE or EN_CHANGE is
    // sent, only EN_MAXTEXT when the limit or the width cut the text to nothing.
    if (inserted.empty() && low == high) {
        if (full)
            NotifyParent(state.window, EN_MAXTEXT);
        return;
    }
    state.text = std::move(text);
    // The caret lands after the inserted text, and the selection collapses.
    state.anchor = state.caret = low + static_cast<int>(inserted.size());
    state.modified = true;
    ScrollToCaret(state);
    Changed(state);
    // EN_MAXTEXT comes after EN_CHANGE, and is skipped when the parent destroyed the control in
    // between.
    if (full && !state.destroyed)
        NotifyParent(state.window, EN_MAXTEXT);
}

bool ReadOnly(const EditState& state)
{
    return StyleOf(state.window) & ES_READONLY;
}

void TypeCharacter(EditState& state, wchar_t ch)
{
    DWORD style = StyleOf(state.window);
    // ES_NUMBER accepts only the ASCII digits and beeps for anything else. The case styles change
    // only ASCII letters.
    if ((style & ES_NUMBER) && (ch < L'0' || ch > L'9')) {
        MessageBeep(MB_OK);
        return;
    }
    if ((style & ES_UPPERCASE) && ch >= L'a' && ch <= L'z')
        ch = static_cast<wchar_t>(ch - L'a' + L'A');
    if ((style & ES_LOWERCASE) && ch >= L'A' && ch <= L'Z')
        ch = static_cast<wchar_t>(ch - L'A' + L'a');
    ReplaceSelection(state, std::wstring(1, ch));
}

int WordLeft(const EditState& state, int from)
{
    // Spaces before the position are skipped, then the word before them, landing at that word's
    // start. Only the space character separates words; for example, from the end of "ab cd" the
    // result is 3.
    while (from > 0 && state.text[from - 1] == L' ')
        --from;
    while (from > 0 && state.text[from - 1] != L' ')
        --from;
    return from;
}

int WordRight(const EditState& state, int from)
{
    // The rest of the current word is skipped, then the spaces after it, landing at the next
    // word's start. From 0 in "ab cd" the result is 3.
    while (from < state.Length() && state.text[from] != L' ')
        ++from;
    while (from < state.Length() && state.text[from] == L' ')
        ++from;
    return from;
}

void DeleteSelection(EditState& state)
{
    // Deleting goes through ReplaceSelection, so the parent is notified just as for typing.
    if (state.anchor != state.caret)
        ReplaceSelection(state, std::wstring());
}

// The selection onto the clipboard as CF_UNICODETEXT; never a password's.
bool CopySelection(EditState& state)
{
    // The function also returns false when the clipboard cannot be opened, and WM_CUT then keeps
    // the selection.
    if (state.passwordChar || state.anchor == state.caret || !OpenClipboard(state.window))
        return false;
    std::wstring text =
        state.text.substr(static_cast<size_t>(state.Low()), static_cast<size_t>(state.High() - state.Low()));
    EmptyClipboard();
    // One extra character of room is kept for the terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (auto* bits = block ? static_cast<wchar_t*>(GlobalLock(block)) : nullptr) {
        std::copy(text.begin(), text.end(), bits);
        bits[text.size()] = L'\0';
        GlobalUnlock(block);
        // A block that SetClipboardData does not take is freed here.
        if (!SetClipboardData(CF_UNICODETEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
    return true;
}

// The clipboard's text up to its first line break, read no further than
// its block goes.
std::wstring ClipboardLine(HWND window)
{
    std::wstring text;
    if (!OpenClipboard(window))
        return text;
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (auto* bits = block ? static_cast<const wchar_t*>(GlobalLock(block)) : nullptr) {
        // GlobalSize bounds the scan, so text without a terminator stops at the block's end.
        const size_t room = GlobalSize(block) / sizeof(wchar_t);
        for (size_t i = 0; i < room && bits[i] && bits[i] != L'\r' && bits[i] != L'\n'; ++i)
            text += bits[i];
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void Paint(EditState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    const bool enabled = IsWindowEnabled(window);
    // A disabled or read-only edit asks its parent with WM_CTLCOLORSTATIC, and an enabled one with
    // WM_CTLCOLOREDIT. The parent's answer may also set the text colour used below.
    HBRUSH brush = ParentBrush(window, dc, !enabled || ReadOnly(state) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &client, brush);
    // The font is selected into the paint DC itself; PaintMessage restores the DC afterwards.
    if (state.font)
        SelectObject(dc, state.font);
    TextMeasure measure(state);
    std::wstring shown = Shown(state);
    const int x = Origin(state, measure, shown);
    const int y = TextTop(state, measure);
    RECT format = FormatRect(state);
    // Clipping to the format rectangle keeps scrolled text off the margins.
    IntersectClipRect(dc, format.left, client.top, format.right, client.bottom);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TextOutW(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
    const bool showSelection = state.focus || (StyleOf(window) & ES_NOHIDESEL);
    // The selected part is drawn a second time over a highlight fill, in the highlight text
    // colour. This happens only with focus or ES_NOHIDESEL, and never while the control is
    // disabled.
    if (state.anchor != state.caret && showSelection && enabled) {
        const int low = state.Low(), high = state.High();
        RECT selection{x + measure.Width(shown, low), y, x + measure.Width(shown, high), y + measure.Height()};
        FillSolid(dc, selection, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutW(dc, selection.left, y, shown.c_str() + low, high - low);
    }
}

// WM_KEYDOWN: moving the caret, extending the selection with Shift,
// deleting, and the clipboard keys of Delete and Insert.
void KeyDown(EditState& state, WPARAM key)
{
    // GetKeyState gives a negative value while the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_LEFT:
        MoveCaret(state, control ? WordLeft(state, state.caret) : state.caret - 1, shift);
        break;
    case VK_RIGHT:
        MoveCaret(state, control ? WordRight(state, state.caret) : state.caret + 1, shift);
        break;
    case VK_HOME:
        MoveCaret(state, 0, shift);
        break;
    case VK_END:
        MoveCaret(state, state.Length(), shift);
        break;
    case VK_DELETE:
        // Shift+Delete cuts through WM_CUT, so the rules for read-only and password text apply to
        // it.
        if (shift) {
            SendMessageW(state.window, WM_CUT, 0, 0);
        } else if (!ReadOnly(state)) {
            // With no selection, Delete selects the one character after the caret and removes it.
            // At the end of the text it does nothing.
            if (state.anchor == state.caret && state.caret < state.Length())
                state.anchor = state.caret + 1;
            DeleteSelection(state);
        }
        break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes, each through its message.
        if (control)
            SendMessageW(state.window, WM_COPY, 0, 0);
        else if (shift)
            SendMessageW(state.window, WM_PASTE, 0, 0);
        break;
    default:
        break;
    }
}

// WM_CHAR: typed characters, Backspace and the control keys of the
// clipboard and of selecting everything.
void Char(EditState& state, wchar_t ch)
{
    switch (ch) {
    case 0x01:  // Ctrl+A
        // The anchor goes to 0 and the caret extends to the end, selecting everything, read-only
        // or not.
        state.anchor = 0;
        MoveCaret(state, state.Length(), true);
        return;
    case 0x03:  // Ctrl+C
        SendMessageW(state.window, WM_COPY, 0, 0);
        return;
    case 0x16:  // Ctrl+V
        SendMessageW(state.window, WM_PASTE, 0, 0);
        return;
    case 0x18:  // Ctrl+X
        SendMessageW(state.window, WM_CUT, 0, 0);
        return;
    case VK_BACK:
        if (ReadOnly(state))
            return;
        // With no selection, Backspace selects the character before the caret and removes it. At
        // position 0 it does nothing.
        if (state.anchor == state.caret && state.caret > 0)
            state.anchor = state.caret - 1;
        DeleteSelection(state);
        return;
    default:
        break;
    }
    if (ch < 0x20 || ch == 0x7F || ReadOnly(state))
        return;  // other control characters, and Enter, Tab and Esc of a single line
    TypeCharacter(state, ch);
}

LRESULT SetSelection(EditState& state, WPARAM wParam, LPARAM lParam)
{
    const int start = static_cast<int>(wParam);
    const int end = static_cast<int>(lParam);
    // A start of -1 collapses the selection onto the caret. Otherwise start is clamped, and an end
    // below 0 or past the text means the end, so EM_SETSEL(0, -1) selects everything. The caret
    // goes to end, so a start after end selects backward.
    if (start == -1) {
        state.anchor = state.caret;
    } else {
        state.anchor = std::clamp(start, 0, state.Length());
        state.caret = end < 0 || end > state.Length() ? state.Length() : end;
    }
    ScrollToCaret(state);
    Refresh(state);
    return 0;
}

LRESULT Handle(EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_SETFONT:
        // The standard handling keeps the font; the text is measured anew.
        ScrollToCaret(state);
        PlaceCaret(state);
        return 0;
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The text given at creation becomes the control's text before WM_CREATE. A resource id in
        // lpszName is ignored.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName))
            state.text = create->lpszName;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CREATE:
        // ES_PASSWORD at creation shows '*'; EM_SETPASSWORDCHAR can change it later.
        if (StyleOf(window) & ES_PASSWORD)
            state.passwordChar = L'*';
        return 0;
    case WM_DESTROY:
        // The caret exists only while the control has focus, so it is destroyed only then.
        if (state.focus)
            DestroyCaret();
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
        // The edit asks a dialog for characters and arrow keys, and says that it understands
        // EM_SETSEL.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_GETTEXTLENGTH:
        return state.Length();
    case WM_GETTEXT:
        // TextSize caps wParam so that it fits an int.
        return CopyText(state.text, reinterpret_cast<LPWSTR>(lParam), TextSize(wParam));
    case WM_SETTEXT:
        // The whole text, whatever the limit says.
        state.text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        // Setting the text also collapses the selection at 0, clears the modified flag and sends
        // EN_UPDATE and EN_CHANGE.
        state.anchor = state.caret = 0;
        state.scroll = 0;
        state.modified = false;
        Changed(state);
        return TRUE;
    case WM_SIZE:
        ScrollToCaret(state);
        Refresh(state);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        InvalidateRect(window, nullptr, FALSE);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS: {
        state.focus = true;
        TextMeasure measure(state);
        // The caret is one pixel wide and one line high.
        CreateCaret(window, nullptr, 1, measure.Height());
        PlaceCaret(state);
        ShowCaret(window);
        InvalidateRect(window, nullptr, FALSE);
        NotifyParent(window, EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
        state.focus = false;
        DestroyCaret();
        InvalidateRect(window, nullptr, FALSE);
        NotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != window)
            SetFocus(window);
        // SetFocus may send messages during which the parent destroys the control, so the state is
        // checked before it is used further.
        if (state.destroyed)
            return 0;
        int at = CharAt(state, GET_X_LPARAM(lParam));
        // A double click selects a word. The anchor goes to WordLeft of the position after the
        // click and the caret to WordRight of it, taking the spaces after the word too. For
        // example, a click at 1 in "ab cd" selects "ab ".
        if (message == WM_LBUTTONDBLCLK) {
            state.anchor = WordLeft(state, std::min(at + 1, state.Length()));
            MoveCaret(state, WordRight(state, at), true);
            return 0;
        }
        // Capture keeps the mouse moves coming while a drag goes outside the window, so the
        // selection follows.
        SetCapture(window);
        state.tracking = true;
        MoveCaret(state, at, GetKeyState(VK_SHIFT) < 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state.tracking)
            MoveCaret(state, CharAt(state, GET_X_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (state.tracking) {
            state.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture any other way also ends the drag.
        state.tracking = false;
        return 0;
    case WM_KEYDOWN:
        KeyDown(state, wParam);
        return 0;
    case WM_CHAR:
        Char(state, static_cast<wchar_t>(wParam));
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(state))
            DeleteSelection(state);
        return 0;
    case WM_COPY:
        CopySelection(state);
        return 0;
    case WM_CUT:
        // A cut deletes only what CopySelection put on the clipboard, so a password edit's
        // selection is neither copied nor removed.
        if (!ReadOnly(state) && CopySelection(state))
            DeleteSelection(state);
        return 0;
    case WM_PASTE:
        if (!ReadOnly(state)) {
            // Only the clipboard's first line is pasted, and it keeps to the limit and width just
            // as typing does.
            std::wstring line = ClipboardLine(window);
            if (!line.empty())
                ReplaceSelection(state, line);
        }
        return 0;
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(state.Low());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(state.High());
        // The low end goes in the low word of the result and the high end in the high word,
        // whichever way the selection runs.
        return MAKELONG(state.Low(), state.High());
    case EM_SETSEL:
        return SetSelection(state, wParam, lParam);
    case EM_REPLACESEL:
        ReplaceSelection(state, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
        return 0;
    case EM_LIMITTEXT:
        // 0 asks for the largest limit, and larger values are capped at kLargestLimit. The current
        // text is not shortened.
        state.limit = wParam ? static_cast<UINT>(std::min<WPARAM>(wParam, kLargestLimit)) : kLargestLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return state.limit;
    case EM_SETPASSWORDCHAR: {
        state.passwordChar = static_cast<wchar_t>(wParam);
        DWORD style = StyleOf(window);
        // The ES_PASSWORD style follows the character: it is set for a non-zero one and cleared
        // for 0. The style is written only when it changes.
        DWORD wanted = state.passwordChar ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD);
        if (wanted != style)
            SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wanted));
        ScrollToCaret(state);
        Refresh(state);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return state.passwordChar;
    case EM_SETREADONLY: {
        DWORD style = StyleOf(window);
        // ReadOnly reads the style every time, so changing the style is all that is needed.
        SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    }
    case EM_GETMODIFY:
        return state.modified;
    case EM_SETMODIFY:
        state.modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
    case EM_UNDO:
    case EM_EMPTYUNDOBUFFER:
        return FALSE;  // nothing is kept to undo
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINELENGTH:
        return state.Length();
    case EM_SCROLLCARET:
        ScrollToCaret(state);
        Refresh(state);
        return TRUE;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            state.leftMargin = wParam == EC_USEFONTINFO ? 1 : std::max(0, static_cast<int>(LOWORD(lParam)));
        if (wParam & EC_RIGHTMARGIN)
            state.rightMargin = wParam == EC_USEFONTINFO ? 1 : std::max(0, static_cast<int>(HIWORD(lParam)));
        ScrollToCaret(state);
        Refresh(state);
        return 0;
    case EM_GETMARGINS:
        return MAKELONG(state.leftMargin, state.rightMargin);
    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = FormatRect(state);
        return 0;
    case EM_POSFROMCHAR: {
        const int index = static_cast<int>(wParam);
        // An index outside 0..Length() gives -1. Otherwise x goes in the low word of the result
        // and y in the high word.
        if (index < 0 || index > state.Length())
            return -1;
        TextMeasure measure(state);
        std::wstring shown = Shown(state);
        return MAKELONG(Origin(state, measure, shown) + measure.Width(shown, index), TextTop(state, measure));
    }
    case EM_CHARFROMPOS:
        // Only x is used; the line in the high word is always 0.
        return MAKELONG(CharAt(state, GET_X_LPARAM(lParam)), 0);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // ControlProc makes an EditState at WM_NCCREATE and answers painting and fonts with the shared
    // handling. Everything else, WM_SETFONT included, goes to Handle.
    return ControlProc<EditState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
