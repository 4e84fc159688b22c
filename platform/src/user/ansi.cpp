// The A forms of the message calls: the messages that carry text carry
// code-page text (UTF-8) to and from A procedures.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "win/dialog.h"
#include "win/wtext.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

using Call = std::function<LRESULT(UINT, WPARAM, LPARAM)>;

std::string Narrow(LPCWSTR text)
{
    return text ? WideToUtf8(text) : std::string();
}

std::wstring Widen(LPCSTR text)
{
    return text ? Utf8ToWide(text) : std::wstring();
}

// Cuts UTF-8 text to at most size - 1 bytes without splitting a character.
size_t FitUtf8(const std::string& text, size_t size)
{
    // The limit of size - 1 leaves room for the terminator, so size must be at least 1; the one
    // caller returns early when the buffer size is 0. While the byte at the cut is a UTF-8
    // continuation byte (10xxxxxx), the cut moves back. For example, "aé" is the three bytes 61 C3
    // A9; with size 3, n starts at 2, text[2] is a continuation byte, so n becomes 1 and only "a"
    // is kept.
    size_t n = std::min(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace

// An A procedure called with a message whose text is wide.
LRESULT CallAnsiProcedure(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only WM_SETTEXT, WM_GETTEXT, WM_NCCREATE and WM_CREATE are converted from wide to UTF-8
    // before the A procedure sees them. Every other message passes through unchanged.
    switch (message) {
    case WM_SETTEXT: {
        // The converted string lives until the procedure returns, so the pointer handed over stays
        // valid for the whole call. A null lParam stays null.
        std::string text = Narrow(reinterpret_cast<LPCWSTR>(lParam));
        return procedure(window, message, wParam, lParam ? reinterpret_cast<LPARAM>(text.c_str()) : 0);
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        // A null or empty buffer is passed on unconverted, so the procedure gets the caller's own
        // arguments.
        if (!buffer || wParam == 0)
            return procedure(window, message, wParam, lParam);
        // Every UTF-16 unit takes at most three bytes.
        std::string narrow(wParam * 3 + 1, '\0');
        // The A procedure is told the capacity of the narrow buffer, wParam * 3 + 1. For wParam 10
        // that is 31 bytes. Its return value is ignored, and the text's length is taken from where
        // the terminator lands.
        procedure(window, message, narrow.size(), reinterpret_cast<LPARAM>(narrow.data()));
        narrow.resize(std::strlen(narrow.c_str()));
        std::wstring wide = Widen(narrow.c_str());
        // The wide result is cut to wParam - 1 units so the terminator fits. The return value
        // counts the units copied, without the terminator.
        size_t copied = std::min<size_t>(wide.size(), wParam - 1);
        std::wmemcpy(buffer, wide.data(), copied);
        buffer[copied] = L'\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_NCCREATE:
    case WM_CREATE: {
        auto* wide = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (!wide)
            return procedure(window, message, wParam, lParam);
        // Integer-resource names are not strings, so they are cast through unchanged rather than
        // converted. The converted strings are locals that outlive the call below.
        std::string name = IS_INTRESOURCE(wide->lpszName) ? std::string() : Narrow(wide->lpszName);
        std::string cls = IS_INTRESOURCE(wide->lpszClass) ? std::string() : Narrow(wide->lpszClass);
        CREATESTRUCTA narrow{wide->lpCreateParams,
                             wide->hInstance,
                             wide->hMenu,
                             wide->hwndParent,
                             wide->cy,
                             wide->cx,
                             wide->y,
                             wide->x,
                             wide->style,
                             IS_INTRESOURCE(wide->lpszName) ? reinterpret_cast<LPCSTR>(wide->lpszName) : name.c_str(),
                             IS_INTRESOURCE(wide->lpszClass) ? reinterpret_cast<LPCSTR>(wide->lpszClass) : cls.c_str(),
                             wide->dwExStyle};
        // The procedure gets a pointer to this local copy, so changes it makes to the structure do
        // not reach the caller's wide structure.
        return procedure(window, message, wParam, reinterpret_cast<LPARAM>(&narrow));
    }
    default:
        return procedure(window, message, wParam, lParam);
    }
}

// A wide call made for a message whose text is code-page text.
LRESULT CallWithWideText(const Call& call, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is the reverse of CallAnsiProcedure: code-page text coming from the caller is made wide
    // for the wide callee, and wide results are made narrow on the way back.
    switch (message) {
    case WM_SETTEXT: {
        std::wstring text = Widen(reinterpret_cast<LPCSTR>(lParam));
        return call(message, wParam, lParam ? reinterpret_cast<LPARAM>(text.c_str()) : 0);
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        // Unlike the A-procedure path, a null or zero-sized buffer returns 0 here without calling
        // through at all.
        if (!buffer || wParam == 0)
            return 0;
        // The wide buffer gets one unit per byte of the caller's buffer, so the callee has already
        // cut the text to about the right length before FitUtf8 cuts it to whole characters in
        // wParam - 1 bytes.
        std::wstring wide(wParam, L'\0');
        call(message, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
        std::string narrow = Narrow(wide.c_str());
        size_t copied = FitUtf8(narrow, wParam);
        std::memcpy(buffer, narrow.data(), copied);
        buffer[copied] = '\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH: {
        // The wide length counts UTF-16 units, but an A caller needs bytes, so the text itself is
        // fetched into a buffer one unit longer and its UTF-8 length is returned. For "é" the wide
        // length is 1 and the result is 2.
        LRESULT length = call(message, wParam, lParam);
        std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
        call(WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
        return static_cast<LRESULT>(Narrow(wide.c_str()).size());
    }
    case WM_NCCREATE:
    case WM_CREATE: {
        auto* narrow = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (!narrow)
            return call(message, wParam, lParam);
        std::wstring name = IS_INTRESOURCE(narrow->lpszName) ? std::wstring() : Widen(narrow->lpszName);
        std::wstring cls = IS_INTRESOURCE(narrow->lpszClass) ? std::wstring() : Widen(narrow->lpszClass);
        CREATESTRUCTW wide{
            narrow->lpCreateParams,
            narrow->hInstance,
            narrow->hMenu,
            narrow->hwndParent,
            narrow->cy,
            narrow->cx,
            narrow->y,
            narrow->x,
            narrow->style,
            IS_INTRESOURCE(narrow->lpszName) ? reinterpret_cast<LPCWSTR>(narrow->lpszName) : name.c_str(),
            IS_INTRESOURCE(narrow->lpszClass) ? reinterpret_cast<LPCWSTR>(narrow->lpszClass) : cls.c_str(),
            narrow->dwExStyle};
        return call(message, wParam, reinterpret_cast<LPARAM>(&wide));
    }
    default:
        return call(message, wParam, lParam);
    }
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWithWideText([&](UINT m, WPARAM w, LPARAM l) { return SendMessageW(window, m, w, l); }, message, wParam,
                            lParam);
}

// A null procedure gives 0. An A procedure is called directly because the caller's text is already
// narrow; any other procedure gets its text made wide.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!procedure)
        return 0;
    if (IsAnsiProcedure(procedure))
        return procedure(window, message, wParam, lParam);
    return CallWithWideText([&](UINT m, WPARAM w, LPARAM l) { return procedure(window, m, w, l); }, message, wParam,
                            lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWithWideText([&](UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(window, m, w, l); }, message,
                            wParam, lParam);
}

// The MDI client argument is ignored, and the message goes to the same processing as
// DefWindowProcA.
LRESULT DefFrameProcA(HWND window, HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Same as DefWindowProcA, with no MDI-specific handling.
LRESULT DefMDIChildProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWithWideText([&](UINT m, WPARAM w, LPARAM l) { return DefDlgProcW(dialog, m, w, l); }, message, wParam,
                            lParam);
}
