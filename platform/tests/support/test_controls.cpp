/*
 * Registers minimal window classes named Button, Edit and Static, skipping any name that is
 * already registered. Their procedures answer WM_GETDLGCODE and the few button and edit messages
 * that dialog tests send. Check state and the edit selection live in each window's extra bytes,
 * and the button type is the low four bits of the window style. A click, by message or by mouse
 * release, goes through Click, which updates the check state and sends WM_COMMAND to the parent.
 */
#include "support/test_controls.h"

#include <string>

#include "win/dialog.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"

namespace {

constexpr UINT kGetCheck = 0x00F0, kSetCheck = 0x00F1, kSetStyle = 0x00F4, kClick = 0x00F5, kSetSel = 0x00B1;
// The check sits in the first extra slot and the selection one LONG_PTR further in, which is why
// Edit reserves two slots.
constexpr UINT kCheckIndex = 0, kSelectionIndex = sizeof(LONG_PTR);

DWORD ButtonType(HWND button)
{
    // ButtonProc and Click switch on these four bits; the set-style message replaces only them.
    return static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & 0xF;
}

void Notify(HWND control)
{
    // The high word, notification code 0, is sent with the control's ID; SendMessageW delivers it
    // to the parent before returning.
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), 0),
                 reinterpret_cast<LPARAM>(control));
}

// An auto radio button that is clicked checks itself and unchecks the
// other radio buttons of its group.
void Click(HWND button)
{
    const DWORD type = ButtonType(button);
    if (type == 9) {
        HWND dialog = GetParent(button);
        HWND other = button;
        // Walks the group from the button onward and clears every type 4 or 9 control, stopping
        // when the walk returns to the button or yields null.
        while ((other = GetNextDlgGroupItem(dialog, other, FALSE)) != button && other) {
            DWORD t = ButtonType(other);
            if (t == 4 || t == 9)
                SetWindowLongPtrW(other, kCheckIndex, 0);
        }
        SetWindowLongPtrW(button, kCheckIndex, 1);
    } else if (type == 3) {
        // Type 3 toggles its check; any other type keeps its state but still notifies.
        SetWindowLongPtrW(button, kCheckIndex, !GetWindowLongPtrW(button, kCheckIndex));
    }
    Notify(button);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // The dialog manager picks default-button and radio handling from these codes: types 0 and
        // 1 are push buttons, 4 and 9 radio buttons, and 7 reports itself as static.
        switch (ButtonType(window)) {
        case 0:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case 1:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case 4:
        case 9:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case 7:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    }
    case kGetCheck:
        return GetWindowLongPtrW(window, kCheckIndex);
    case kSetCheck:
        SetWindowLongPtrW(window, kCheckIndex, static_cast<LONG_PTR>(wParam));
        return 0;
    case kSetStyle: {
        DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
        SetWindowLongW(window, GWL_STYLE, static_cast<LONG>((style & ~0xFu) | (wParam & 0xF)));
        return 0;
    }
    case kClick:
        Click(window);
        return 0;
    case WM_LBUTTONDOWN:
        // A press only takes focus; the check change and the notification happen on release.
        SetFocus(window);
        return 0;
    case WM_LBUTTONUP:
        Click(window);
        return 0;
    case WM_SETFONT:
        // Fonts are accepted and ignored.
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case kSetSel:
        // Start and end are each cut to 16 bits; TestEditSelection sign-extends them, so -1 comes
        // back as -1.
        SetWindowLongPtrW(window, kSelectionIndex, MAKELONG(wParam, lParam));
        return 0;
    case WM_CHAR: {
        int length = GetWindowTextLengthW(window);
        // The buffer has one extra element for GetWindowTextW's terminator and is trimmed before
        // the character is appended, always at the end of the text whatever the selection.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(window, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        text += static_cast<wchar_t>(wParam);
        SetWindowTextW(window, text.c_str());
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProcW(window, message, wParam, lParam);
}

void Register(LPCWSTR name, WNDPROC procedure, int extra)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A name already registered, for real or by an earlier call, is left alone, so calling
    // RegisterTestControls again is harmless.
    if (GetClassInfoExW(nullptr, name, &existing))
        return;
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = extra;
    // Adding 1 to COLOR_BTNFACE follows the Win32 rule for giving a system colour as a class
    // background brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

}  // namespace

void RegisterTestControls()
{
    Register(L"Button", ButtonProc, sizeof(LONG_PTR));
    Register(L"Edit", EditProc, 2 * sizeof(LONG_PTR));
    Register(L"Static", StaticProc, 0);
}

POINT TestEditSelection(HWND edit)
{
    LONG_PTR value = GetWindowLongPtrW(edit, kSelectionIndex);
    // For example, start 2 and end 0xFFFF come back as (2, -1).
    return POINT{static_cast<SHORT>(LOWORD(value)), static_cast<SHORT>(HIWORD(value))};
}
