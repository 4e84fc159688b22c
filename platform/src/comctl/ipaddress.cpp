// The IP address control ("SysIPAddress32"): four "Edit" children, one per
// field, with dots painted between them. The fields are subclassed here to
// take only digits and to move on at a dot or the third digit.
#include <algorithm>
#include <array>
#include <string>

#include "control.h"
#include "win/commctrl.h"
#include "win/font.h"
#include "win/sysmetrics.h"

namespace tessel::platform::comctl {

namespace {

// Keeps the address only in the text of four subclassed edit windows, so every read or write goes
// through them: FieldValue parses a field, SetField writes one, and ReadAddress and SetText
// convert between the fields and a DWORD or dotted string. Typing passes through FieldProc, which
// filters characters and sends kMoveOn to the control so Handle can move the focus to the next
// field. Layout must run after creation, font changes and resizes, because Paint draws each dot at
// the right edge of a field's current rectangle. Blank fields read as 0 in the address and in the
// dotted text, but IPM_GETADDRESS also returns how many fields were filled.
constexpr int kFields = 4;
// Three digits is the most a field holds: EM_LIMITTEXT in WM_CREATE and the move-on test in
// FieldProc both use it.
constexpr int kFieldDigits = 3;

struct IpState : ControlState {
    // Filled by WM_CREATE from left to right; index 0 becomes the address's high byte.
    std::array<HWND, kFields> fields{};
};

// A field's value, -1 when it is blank; more than 255 counts as 255.
int FieldValue(HWND field)
{
    wchar_t text[8] = {};
    int length = static_cast<int>(SendMessageW(field, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)));
    if (length <= 0)
        return -1;
    int value = 0;
    // Only leading digits count, so "12a" reads 12 and text starting with a non-digit reads 0.
    // Capping the running value at 999 keeps long digit runs from overflowing; "300" reads 300 and
    // is returned as 255.
    for (int i = 0; i < length && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min(value * 10 + (text[i] - L'0'), 999);
    return std::min(value, 255);
}

void SetField(HWND field, int value)
{
    // The temporary wstring lives until the end of the full expression, so its c_str stays valid
    // during the send; -1 writes empty text.
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value < 0 ? L"" : std::to_wstring(value).c_str()));
}

// Writes the clamped value back when the text says more than 255.
void ClampField(HWND field)
{
    wchar_t text[8] = {};
    SendMessageW(field, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text));
    int value = FieldValue(field);
    // The comparison also rewrites leading zeros: "007" reads 7, which differs from "007", so the
    // field becomes "7". "300" becomes "255", and a blank field is left alone.
    if (value >= 0 && std::to_wstring(value) != text)
        SetField(field, value);
}

// A field asks its control to put the focus on the next field (wParam the
// field); after the last it stays.
constexpr UINT kMoveOn = WM_USER + 0x7002;

void MoveOn(HWND field)
{
    // The parent is the IP control, whose Handle turns this message into a focus change.
    SendMessageW(GetParent(field), kMoveOn, reinterpret_cast<WPARAM>(field), 0);
}

int TextLength(HWND field)
{
    return static_cast<int>(SendMessageW(field, WM_GETTEXTLENGTH, 0, 0));
}

LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        const wchar_t ch = static_cast<wchar_t>(wParam);
        // A dot or space in an empty field is swallowed without moving on, so a stray separator
        // cannot skip a field.
        if (ch == L'.' || ch == L' ') {
            if (TextLength(field) > 0)
                MoveOn(field);
            return 0;
        }
        if (ch >= L'0' && ch <= L'9') {
            // The edit inserts the digit first, so the length and caret checks below see the text
            // that includes it.
            LRESULT result = CallWindowProcW(EditProc, field, message, wParam, lParam);
            // IsWindow covers the field being destroyed while the edit handled the character, and
            // the field moves on only while it has the focus.
            if (IsWindow(field) && TextLength(field) >= kFieldDigits && GetFocus() == field) {
                DWORD start = 0, end = 0;
                SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                // The selection end must be at or past the third position. Typing 3 with the caret
                // at 1 in "12" gives "132" with end 2, so the focus stays.
                if (end >= static_cast<DWORD>(kFieldDigits)) {
                    ClampField(field);
                    MoveOn(field);
                }
            }
            return result;
        }
        // Control characters below space, such as backspace, fall through to the edit; every other
        // printable character is dropped.
        if (ch >= L' ')
            return 0;  // no other character goes into a field
    } else if (message == WM_KILLFOCUS) {
        // Leaving a field by mouse or Tab clamps it too, just as moving on does.
        ClampField(field);
    }
    return CallWindowProcW(EditProc, field, message, wParam, lParam);
}

// The fields side by side across the client area, a dot's width apart,
// centred vertically.
void Layout(IpState& state)
{
    RECT client;
    GetClientRect(state.window, &client);
    HDC dc = GetDC(state.window);
    // The dot is measured in the control's font so the gap matches the dots Paint draws; the old
    // font goes back in before the DC is released.
    HGDIOBJ previous = state.font ? SelectObject(dc, state.font) : nullptr;
    SIZE dot{0, 0};
    GetTextExtentPoint32W(dc, L".", 1, &dot);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(state.window, dc);
    const int height = std::min<int>(LineHeight(state.window, state.font), client.bottom);
    // For a client 200 wide with a dot 4 wide: (200 − 12) / 4 = 47, so the fields sit at x 0, 51,
    // 102 and 153, each followed by a gap one dot wide.
    const int width = std::max<int>(0, (client.right - (kFields - 1) * dot.cx) / kFields);
    const int top = (client.bottom - height) / 2;
    for (int i = 0; i < kFields; ++i)
        MoveWindow(state.fields[static_cast<size_t>(i)], i * (width + dot.cx), top, width, height, TRUE);
}

void Paint(IpState& state, HDC dc)
{
    HWND window = state.window;
    RECT client;
    GetClientRect(window, &client);
    const bool enabled = IsWindowEnabled(window);
    // The parent's brush is asked for as an edit's when enabled and as static text's when
    // disabled, the same messages the fields send through WM_CTLCOLOR.
    FillRect(dc, &client, ParentBrush(window, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC));
    if (state.font)
        SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    for (int i = 0; i + 1 < kFields; ++i) {
        RECT field;
        GetWindowRect(state.fields[static_cast<size_t>(i)], &field);
        // GetWindowRect gives screen coordinates; mapping both corners into the control's client
        // area puts each dot just after its field, in the gap Layout left.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&field), 2);
        TextOutW(dc, field.right, field.top, L".", 1);
    }
}

// The address of the fields, blank ones as 0, and the number filled.
int ReadAddress(const IpState& state, DWORD* address)
{
    int filled = 0;
    DWORD value = 0;
    for (HWND field : state.fields) {
        int v = FieldValue(field);
        filled += v >= 0;
        // Fields shift in from the low end, so the first one ends in the top byte: 192, 168,
        // blank, 1 gives 0xC0A80001 and a return of 3.
        value = (value << 8) | static_cast<DWORD>(std::max(v, 0));
    }
    if (address)
        *address = value;
    return filled;
}

// WM_SETTEXT's dotted text: up to four parts, each the number its digits
// make (clamped), an empty or missing part blank.
void SetText(IpState& state, const wchar_t* text)
{
    std::wstring rest = text ? text : L"";
    for (HWND field : state.fields) {
        // Each pass takes the text up to the next dot. Once no dot is left, the whole rest is
        // taken and later fields get empty parts; anything after a fourth dot is ignored.
        size_t dot = rest.find(L'.');
        std::wstring part = rest.substr(0, dot);
        rest = dot == std::wstring::npos ? std::wstring() : rest.substr(dot + 1);
        int value = -1;
        for (wchar_t ch : part) {
            if (ch < L'0' || ch > L'9')
                break;
            // Clamping at every digit prevents overflow: "999" goes 9, 99, 255. A part with no
            // leading digit stays -1 and is blanked.
            value = std::min(std::max(value, 0) * 10 + (ch - L'0'), 255);
        }
        SetField(field, value);
    }
}

LRESULT Handle(IpState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = state.window;
    switch (message) {
    case WM_SETFONT:
        for (HWND field : state.fields)
            SendMessageW(field, WM_SETFONT, wParam, lParam);
        Layout(state);
        return 0;
    case WM_CREATE:
        for (HWND& field : state.fields) {
            field = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_CENTER, 0, 0, 0, 0, window, nullptr,
                                    Instance(), nullptr);
            // Returning -1 from WM_CREATE makes the control's creation fail.
            if (!field)
                return -1;
            SendMessageW(field, EM_LIMITTEXT, kFieldDigits, 0);
            SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FieldProc));
        }
        Layout(state);
        return 0;
    case WM_SIZE:
        Layout(state);
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        // The focus never rests on the control itself; it goes to the first field with its text
        // selected, so typing replaces it.
        SetFocus(state.fields[0]);
        SendMessageW(state.fields[0], EM_SETSEL, 0, -1);
        return 0;
    case WM_ENABLE:
        for (HWND field : state.fields)
            EnableWindow(field, static_cast<BOOL>(wParam));
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // The fields' colours are the parent's.
        HWND parent = GetParent(window);
        // The parent gets the field's DC and handle unchanged, so its colours apply to the fields;
        // DefWindowProcW supplies a brush when the parent returns none.
        LRESULT brush = parent ? SendMessageW(parent, message, wParam, lParam) : 0;
        return brush ? brush : DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_COMMAND:
        return 0;  // the fields' notifications stay inside
    case kMoveOn: {
        // When the sender is the last field, at + 1 is the end and the focus stays; a handle that
        // is not one of the fields is ignored.
        auto at = std::find(state.fields.begin(), state.fields.end(), reinterpret_cast<HWND>(wParam));
        if (at != state.fields.end() && at + 1 != state.fields.end()) {
            SetFocus(*(at + 1));
            SendMessageW(*(at + 1), EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case IPM_CLEARADDRESS:
        for (HWND field : state.fields)
            SetField(field, -1);
        return 0;
    case IPM_SETADDRESS: {
        const DWORD address = static_cast<DWORD>(lParam);
        for (int i = 0; i < kFields; ++i)
            SetField(state.fields[static_cast<size_t>(i)], static_cast<int>((address >> (8 * (3 - i))) & 0xFF));
        return TRUE;
    }
    case IPM_GETADDRESS:
        return ReadAddress(state, reinterpret_cast<DWORD*>(lParam));
    case WM_SETTEXT:
        SetText(state, reinterpret_cast<const wchar_t*>(lParam));
        return TRUE;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
        DWORD address = 0;
        ReadAddress(state, &address);
        std::wstring text =
            std::to_wstring(FIRST_IPADDRESS(address)) + L"." + std::to_wstring(SECOND_IPADDRESS(address)) + L"." +
            std::to_wstring(THIRD_IPADDRESS(address)) + L"." + std::to_wstring(FOURTH_IPADDRESS(address));
        return message == WM_GETTEXTLENGTH ? static_cast<LRESULT>(text.size())
                                           : CopyText(text, reinterpret_cast<LPWSTR>(lParam), TextSize(wParam));
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT CALLBACK IpAddressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ControlProc<IpState, Paint, Handle>(window, message, wParam, lParam);
}

}  // namespace tessel::platform::comctl
