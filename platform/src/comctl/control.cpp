// The helpers the standard controls share.
#include "control.h"

#include <algorithm>

#include "win/codepage.h"
#include "win/font.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

UINT ControlId(HWND window)
{
    return static_cast<UINT>(GetWindowLongPtrW(window, GWLP_ID));
}

// The control's id goes in the low word of wParam and the code in the high word, with the
// control's own handle as lParam. A control without a parent sends nothing.
void NotifyParent(HWND window, UINT code)
{
    HWND parent = GetParent(window);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(ControlId(window), code), reinterpret_cast<LPARAM>(window));
}

// The caller's header is filled in place, so a larger notification structure that begins with an
// NMHDR reaches the parent whole. The parent's LRESULT is passed back as its answer.
LRESULT SendNotify(HWND window, UINT code, NMHDR* header)
{
    header->hwndFrom = window;
    header->idFrom = ControlId(window);
    header->code = code;
    HWND parent = GetParent(window);
    return parent ? SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

int CopyText(const std::wstring& text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One character of room is kept for the terminator. For example, with size 4 and text "hello",
    // count is 3, the buffer holds "hel" and 3 is returned.
    const int count = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
    return count;
}

int CopyTextA(const std::wstring& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    int used = 0;
    for (size_t i = 0; i < text.size();) {
        // A surrogate pair converts as one character.
        const int units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        char bytes[8];
        // Each character is first converted alone into an 8-byte scratch buffer, so a character
        // whose bytes would not all fit is left out whole rather than cut.
        const int n = WideCharToMultiByte(CP_ACP, 0, &text[i], units, bytes, sizeof(bytes), nullptr, nullptr);
        // A failed conversion ends the copy, as does a character that would pass size - 1 bytes.
        // For example, with size 4 and two 2-byte characters, the first uses bytes 0 and 1; the
        // second would make used 4, which is more than 3, so the result is 2.
        if (n <= 0 || used + n > size - 1)
            break;
        std::copy_n(bytes, n, buffer + used);
        used += n;
        i += static_cast<size_t>(units);
    }
    buffer[used] = '\0';
    return used;
}

std::wstring TextArgument(LPCWSTR text)
{
    // LPSTR_TEXTCALLBACKW is recognised by comparing the pointer itself, not by reading the text
    // behind it.
    if (!text || text == LPSTR_TEXTCALLBACKW)
        return std::wstring();
    return text;
}

HBRUSH ParentBrush(HWND window, HDC dc, UINT message)
{
    // Only a child asks its parent. A top-level control, or one whose parent answers 0, gets the
    // brush from the default processing, which runs for the parent when there is one.
    HWND parent = (StyleOf(window) & WS_CHILD) ? GetParent(window) : nullptr;
    LRESULT brush = 0;
    if (parent)
        brush = SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    if (!brush)
        brush = DefWindowProcW(parent ? parent : window, message, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(window));
    return reinterpret_cast<HBRUSH>(brush);
}

std::wstring WindowText(HWND window)
{
    // The length sizes a buffer with one extra character for the terminator. WM_GETTEXT's count
    // then trims it, and a negative count gives empty text.
    int length = static_cast<int>(DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = static_cast<int>(DefWindowProcW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    return text;
}

bool HidesFocus(HWND window)
{
    return SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS;
}

bool HidesAccelerators(HWND window)
{
    return SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL;
}

UINT OutsideFlags(HWND window, POINT point, UINT toLeft, UINT toRight, UINT above, UINT below)
{
    RECT client;
    GetClientRect(window, &client);
    UINT flags = 0;
    // The right and bottom edges count as outside. For example, with a client width of 100, x =
    // 100 gives toRight and x = 99 gives nothing.
    if (point.x < client.left)
        flags |= toLeft;
    else if (point.x >= client.right)
        flags |= toRight;
    if (point.y < client.top)
        flags |= above;
    else if (point.y >= client.bottom)
        flags |= below;
    return flags;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    COLORREF previous = SetBkColor(dc, color);
    // An opaque ExtTextOutW with no characters fills the rectangle with the background colour. The
    // previous colour is put back afterwards, so the caller's DC keeps its own.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
    SetBkColor(dc, previous);
}

int LineHeight(HWND window, HFONT font)
{
    HDC dc = GetDC(window);
    // SelectObject hands back the font that was selected, which is put back before the DC is
    // released.
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

bool FontMessage(ControlState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SETFONT) {
        state.font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is WM_SETFONT's redraw flag.
        if (LOWORD(lParam))
            InvalidateRect(state.window, nullptr, TRUE);
        *result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        *result = reinterpret_cast<LRESULT>(state.font);
        return true;
    }
    return false;
}

}  // namespace tessel::platform::comctl
