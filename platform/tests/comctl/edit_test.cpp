/*
 * Exercises single-line edit controls through typing, keys, mouse input, clipboard messages and
 * edit messages. It then checks the text, the selection read by EM_GETSEL, and the EN_CHANGE and
 * EN_MAXTEXT counts recorded by the fixture's log. Keys and With inject key presses and pump
 * pending messages, so the edit has acted before any check. The table test makes a fresh edit per
 * case and clears the log after creating it. Other tests cover password display, a subclass seeing
 * WM_CHAR first, caret placement and drag selection under a virtual clock, destruction inside
 * EN_UPDATE, and cut, copy and paste through the system clipboard.
 */
#include "testing/control_fixture.h"

#include "tessel/clock.h"
#include "win/clipboard.h"
#include "win/globalmem.h"
#include "win/input.h"

using namespace tessel::platform;

namespace {

class Edits : public ControlTest {};

// The offsets EM_GETSEL writes: the first selected character, and the position just past the last
// one.
struct Selection {
    DWORD start, end;
};

Selection SelectionOf(HWND edit)
{
    Selection s{};
    // EM_GETSEL fills the two DWORDs through the pointers passed in wParam and lParam; s starts
    // zeroed.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
    return s;
}

// Injects each key in order and pumps only once afterwards.
void Keys(std::initializer_list<BYTE> keys)
{
    for (BYTE key : keys)
        InjectKeyPress(key);
    ProcessPendingMessages();
}

// A key pressed while Shift (or Control) is held.
void With(BYTE modifier, BYTE key)
{
    // The modifier is released again so later input is not affected by it.
    InjectKey(modifier, true);
    InjectKeyPress(key);
    InjectKey(modifier, false);
    ProcessPendingMessages();
}

LRESULT CALLBACK SwallowSpaces(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The edit's own procedure, stored in GWLP_USERDATA by the test that installs this one; every
    // message other than a space goes on to it.
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A typed space is dropped before the edit sees it, and returning 0 marks the WM_CHAR as
    // handled.
    if (message == WM_CHAR && wParam == L' ')
        return 0;
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

}  // namespace

TEST_F(Edits, TypingAndMessagesGiveTheirTextSelectionAndNotifications)
{
    // Besides the text and selection, each case gives its EN_CHANGE and EN_MAXTEXT counts. Without
    // ES_AUTOHSCROLL, for example, only 16 of the 40 characters fit the width, which gives 16
    // changes and 24 EN_MAXTEXT, one per refused character.
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
        std::wstring text;
        Selection selection;
        size_t changes;  // EN_CHANGE
        size_t full;     // EN_MAXTEXT
    } cases[] = {
        {"typed text", ES_AUTOHSCROLL, [](HWND e) { Type(e, L"Hello world"); }, L"Hello world", {11, 11}, 11, 0},
        {"a limit of 18 takes 18 characters",
         ES_AUTOHSCROLL,
         [](HWND e) {
             // Nineteen letters meet a limit of 18: 18 are taken, each with an EN_CHANGE, and the
             // refused nineteenth raises the single EN_MAXTEXT.
             SendMessageW(e, EM_LIMITTEXT, 18, 0);
             Type(e, L"abcdefghijklmnopqrs");
         },
         L"abcdefghijklmnopqr",
         {18, 18},
         18,
         1},
        {"without auto-scroll the text stops at the width",
         0,
         [](HWND e) { Type(e, std::wstring(40, L'x')); },
         std::wstring(16, L'x'),
         {16, 16},
         16,
         24},
        {"auto-scroll takes text past the width",
         ES_AUTOHSCROLL,
         [](HWND e) { Type(e, std::wstring(40, L'y')); },
         std::wstring(40, L'y'),
         {40, 40},
         40,
         0},
        {"a selection is replaced",
         ES_AUTOHSCROLL,
         [](HWND e) {
             // "abcdef" gives 6 changes. Selecting 1 to 4 and typing X then replaces "bcd" as the
             // seventh change and leaves the caret at 2.
             Type(e, L"abcdef");
             SendMessageW(e, EM_SETSEL, 1, 4);
             Type(e, L"X");
         },
         L"aXef",
         {2, 2},
         7,
         0},
        {"backspace, delete and the arrows with shift",
         ES_AUTOHSCROLL,
         [](HWND e) {
             Type(e, L"abcdef");
             // From "abcdef", Back removes f; Home and then Delete remove a, giving "bcde" after 8
             // changes. Right puts the caret at 1, and Shift+Right extends the selection to 2.
             Keys({VK_BACK, VK_HOME, VK_DELETE, VK_RIGHT});
             With(VK_SHIFT, VK_RIGHT);
         },
         L"bcde",
         {1, 2},
         8,
         0},
        {"select all and type over it",
         ES_AUTOHSCROLL,
         [](HWND e) {
             Type(e, L"abc");
             // Start 0 with end -1 selects all, so typing z replaces "abc" in one change, making 4
             // in all.
             SendMessageW(e, EM_SETSEL, 0, -1);
             Type(e, L"z");
         },
         L"z",
         {1, 1},
         4,
         0},
        {"read-only text takes no typing", ES_READONLY, [](HWND e) { Type(e, L"abc\b"); }, L"start", {0, 0}, 0, 0},
        {"numbers only", ES_NUMBER, [](HWND e) { Type(e, L"1a2"); }, L"12", {2, 2}, 2, 0},
        {"upper case", ES_UPPERCASE | ES_AUTOHSCROLL, [](HWND e) { Type(e, L"aB"); }, L"AB", {2, 2}, 2, 0},
        {"setting the text ignores the limit",
         ES_AUTOHSCROLL,
         [](HWND e) {
             SendMessageW(e, EM_LIMITTEXT, 2, 0);
             // SetWindowText counts as one change, and the limit of 2 does not cut it.
             SetWindowTextW(e, L"longer");
         },
         L"longer",
         {0, 0},
         1,
         0},
        {"replacing the selection stops at the limit",
         ES_AUTOHSCROLL,
         [](HWND e) {
             SendMessageW(e, EM_LIMITTEXT, 4, 0);
             SetWindowTextW(e, L"ab");
             SendMessageW(e, EM_SETSEL, 2, 2);
             // With a limit of 4 and two characters present, only "cd" of "cdef" fits. This gives
             // one change for the replacement, one from SetWindowText, and one EN_MAXTEXT.
             SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"cdef"));
         },
         L"abcd",
         {4, 4},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the read-only case starts with text, so it can show that typing leaves that text as
        // it was.
        HWND edit = Make(WC_EDITW, c.style & ES_READONLY ? L"start" : L"", c.style | WS_BORDER, RECT{10, 10, 110, 30});
        log.Clear();
        c.act(edit);
        EXPECT_EQ(Text(edit), c.text);
        Selection s = SelectionOf(edit);
        EXPECT_EQ(s.start, c.selection.start);
        EXPECT_EQ(s.end, c.selection.end);
        EXPECT_EQ(Count(edit, EN_CHANGE), c.changes);
        EXPECT_EQ(Count(edit, EN_MAXTEXT), c.full);
        DestroyWindow(edit);
    }
}

TEST_F(Edits, APasswordEditShowsItsCharacterAndGivesTheText)
{
    HWND password = Make(WC_EDITW, L"", ES_PASSWORD | ES_AUTOHSCROLL, RECT{10, 10, 110, 30});
    HWND plain = Make(WC_EDITW, L"***", ES_AUTOHSCROLL, RECT{10, 40, 110, 60});
    // A new ES_PASSWORD edit uses '*' by default.
    EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), L'*');
    Type(password, L"a b");
    EXPECT_EQ(Text(password), L"a b");
    wchar_t cut[4] = {L'#', L'#', L'#', L'#'};
    // A size of 3 takes 2 characters plus the terminator, and the fourth element keeps its '#'.
    EXPECT_EQ(SendMessageW(password, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(cut)), 2);
    EXPECT_EQ(std::wstring(cut, 4), std::wstring(L"a \0#", 4)) << "cut to the caller's size and terminated";
    // Focus moves to the parent so the password edit's caret is not among the compared pixels.
    SetFocus(parent);
    UpdateWindow(parent);
    // The test font draws a blank narrower than a character, so "a b" shown
    // as itself would differ from "***".
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(ClientPixel(password, x, 5), ClientPixel(plain, x, 5)) << "x " << x;

    // A password character of 0 clears ES_PASSWORD, so the real text is drawn.
    SendMessageW(password, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD);
    UpdateWindow(parent);
    bool differs = false;
    for (int x = 0; x < 100; ++x)
        differs = differs || ClientPixel(password, x, 5) != ClientPixel(plain, x, 5);
    EXPECT_TRUE(differs) << "without its character the text shows";
}

TEST_F(Edits, ASubclassSeesTheCharactersFirst)
{
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, RECT{10, 10, 110, 30});
    // The old procedure must be stored before the swap, because SwallowSpaces reads it from
    // GWLP_USERDATA on its very first call.
    SetWindowLongPtrW(edit, GWLP_USERDATA, GetWindowLongPtrW(edit, GWLP_WNDPROC));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowSpaces));
    Type(edit, L"a b c");
    EXPECT_EQ(Text(edit), L"abc");
}

TEST_F(Edits, TheMouseSetsTheCaretAndSelects)
{
    VirtualClock clock;
    // Installing the virtual clock lets the test step past the double-click interval instead of
    // waiting for it.
    clock.Install();
    HWND edit = Make(WC_EDITW, L"abcdefgh", ES_AUTOHSCROLL, RECT{10, 10, 210, 30});
    // The test font at 12 pixels: each character 6 pixels, after a 1-pixel margin.
    POINT p{10 + 1 + 3 * 6, 15};
    // p is in parent client coordinates (the edit starts at x 10) and is converted to screen
    // coordinates for the injected click.
    ClientToScreen(parent, &p);
    InjectClick(p.x, p.y);
    ProcessPendingMessages();
    EXPECT_EQ(GetFocus(), edit);
    // The point lies 1 + 3 * 6 = 19 pixels into the edit, between the third and fourth characters,
    // so the caret goes to offset 3.
    EXPECT_EQ(SelectionOf(edit).start, 3u);
    POINT caret{};
    GetCaretPos(&caret);
    EXPECT_EQ(caret.x, 1 + 3 * 6) << "the caret stands before the fourth character";
    clock.Advance(GetDoubleClickTime() + 1);  // a second press, not a double click
    InjectMouseButton(MouseButton::Left, true);
    // Moving 12 pixels, two characters, drags the selection from 3 to 5.
    InjectMouseMove(p.x + 2 * 6, p.y);
    InjectMouseButton(MouseButton::Left, false);
    ProcessPendingMessages();
    Selection s = SelectionOf(edit);
    EXPECT_EQ(s.start, 3u);
    EXPECT_EQ(s.end, 5u);
    // Offset 2 starts at 1 + 2 * 6 = 13, and x 25 on the next line maps back to character 4.
    EXPECT_EQ(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 2, 0)), 1 + 2 * 6);
    EXPECT_EQ(LOWORD(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(1 + 4 * 6, 5))), 4);
    EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}

TEST_F(Edits, ANotificationThatDestroysTheEditEndsCleanly)
{
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, RECT{10, 10, 110, 30});
    // Destroys the edit at the first EN_UPDATE, while the first typed character is being handled,
    // so the rest of Type runs against a destroyed window.
    log.answer = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE)
            DestroyWindow(edit);
        return std::nullopt;
    };
    Type(edit, L"ab");
    EXPECT_FALSE(IsWindow(edit));
}

TEST_F(Edits, CutCopyAndPasteGoThroughTheClipboard)
{
    auto clipboardText = [] {
        std::wstring text;
        // Opened with no owner window; the lambda returns an empty string if the clipboard cannot
        // be opened or holds no CF_UNICODETEXT.
        if (OpenClipboard(nullptr)) {
            if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
                text = static_cast<const wchar_t*>(GlobalLock(block));
                GlobalUnlock(block);
            }
            CloseClipboard();
        }
        return text;
    };
    auto setClipboard = [](const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // One extra wchar_t holds the terminator, which the copy below includes.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        auto* bits = static_cast<wchar_t*>(GlobalLock(block));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, bits);
        GlobalUnlock(block);
        // Once SetClipboardData has the block, the clipboard owns it, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    };
    HWND edit = Make(WC_EDITW, L"hello world", ES_AUTOHSCROLL, RECT{10, 10, 210, 30});
    SendMessageW(edit, EM_SETSEL, 0, 5);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(), L"hello");
    SendMessageW(edit, EM_SETSEL, 5, 11);
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), L"hello");
    EXPECT_EQ(clipboardText(), L" world");
    // The cut left the caret at 5, the end, so each paste appends " world".
    SendMessageW(edit, WM_PASTE, 0, 0);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), L"hello world world");

    // Set directly so that the Ctrl+V check depends only on this text, which holds two lines.
    setClipboard(L"first line\r\nsecond line");
    SetWindowTextW(edit, L"");
    SetFocus(edit);
    With(VK_CONTROL, 'V');
    EXPECT_EQ(Text(edit), L"first line") << "Ctrl+V pastes; a single line takes the first line";

    HWND password = Make(WC_EDITW, L"secret", ES_PASSWORD, RECT{10, 40, 210, 60});
    SendMessageW(password, EM_SETSEL, 0, -1);
    // Copy and cut from a password edit change neither the clipboard, which still holds what
    // setClipboard put there, nor the text.
    SendMessageW(password, WM_COPY, 0, 0);
    SendMessageW(password, WM_CUT, 0, 0);
    EXPECT_EQ(clipboardText(), L"first line\r\nsecond line") << "a password is never copied";
    EXPECT_EQ(Text(password), L"secret");

    HWND readOnly = Make(WC_EDITW, L"fixed", ES_READONLY, RECT{10, 70, 210, 90});
    SendMessageW(readOnly, EM_SETSEL, 0, -1);
    // Paste and cut are ignored by a read-only edit, while the copy below still works.
    SendMessageW(readOnly, WM_PASTE, 0, 0);
    SendMessageW(readOnly, WM_CUT, 0, 0);
    EXPECT_EQ(Text(readOnly), L"fixed");
    SendMessageW(readOnly, WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(), L"fixed") << "read-only text can still be copied";
}
