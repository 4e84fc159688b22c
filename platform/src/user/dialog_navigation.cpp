// A dialog's keyboard (IsDialogMessageW), its tab and group order, the
// default push button, and its items.
#include <algorithm>
#include <cwctype>

#include "dialog_internal.h"
#include "menu_internal.h"
#include "win/error.h"

namespace tessel::platform::user {

namespace {

// GetWindowLongW returns a signed LONG; the cast keeps the bit pattern so that style masks compare
// as unsigned values.
DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

// The control itself is visible and enabled; its dialog may still be hidden.
bool Usable(HWND control)
{
    // Both bits are masked and then compared with WS_VISIBLE alone. A visible but disabled control
    // (both bits set) fails, and so does a hidden one (neither bit set).
    return (StyleOf(control) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

UINT CodeOf(HWND control, const MSG* msg = nullptr)
{
    // When a message is given, its wParam and a pointer to it go along so the control can answer
    // for that particular key. Without one, both are zero and the control gives its general code.
    return static_cast<UINT>(
        SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    // Only direct children are collected, in Z order from GW_CHILD along GW_HWNDNEXT. Because
    // callers get a vector, messages they send later act on a fixed list rather than on the live
    // window chain.
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The dialog's controls in tab order; the controls of a usable
// WS_EX_CONTROLPARENT child stand in its place.
void Flatten(HWND parent, std::vector<HWND>* controls, int depth = 0)
{
    for (HWND child : ChildrenOf(parent)) {
        // The depth check stops descent below 16 nested control parents; a deeper one is then kept
        // as a single entry. A hidden or disabled control parent is also kept whole, so tab and
        // mnemonic walks never reach its inner controls.
        if (depth < 16 && (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(child))
            Flatten(child, controls, depth + 1);
        else
            controls->push_back(child);
    }
}

std::wstring TextOf(HWND window)
{
    int length = GetWindowTextLengthW(window);
    // One extra wchar_t leaves room for the terminator that GetWindowTextW writes, and a negative
    // length counts as 0.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    // Resizing to the copied count drops the terminator, and any slack if the text shrank between
    // the two calls.
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void ShowFocusCues(HWND dialog)
{
    // Clearing UISF_HIDEFOCUS makes focus rectangles visible once the keyboard has been used to
    // move.
    SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// A command from a button as a click gives it.
void Command(HWND dialog, int id, HWND control)
{
    // lParam carries the control's handle, which is null when the id has no window.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter: the focused push button, else the default button, else IDOK.
void PressDefault(HWND dialog, HWND focus, UINT focusCode)
{
    // A focused push button that reports DLGC_DEFPUSHBUTTON is pressed with its own id, and
    // DM_GETDEFID is not asked.
    if (focus && (focusCode & DLGC_DEFPUSHBUTTON) && IsWindowEnabled(focus)) {
        Command(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // For example, a high word equal to DC_HASDEFID with a low word of 5 gives id 5. Any other
    // high word falls back to IDOK.
    int id = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
    HWND button = GetDlgItem(dialog, id);
    // A missing button still gets the command sent, with a null lParam. Only a button that exists
    // but is disabled makes a beep and sends nothing.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    Command(dialog, id, button);
}

// Alt+character or a character the focus does not want: the control whose
// text holds that mnemonic, after the focus first.
bool Mnemonic(HWND dialog, HWND focus, wchar_t c)
{
    // The typed character is upper-cased before it is compared with MnemonicOf's result for each
    // control's text.
    const wchar_t wanted = static_cast<wchar_t>(std::towupper(c));
    std::vector<HWND> controls;
    Flatten(dialog, &controls);
    if (controls.empty())
        return false;
    auto at = std::find(controls.begin(), controls.end(), focus);
    // Starting after the focus makes repeated presses of a shared mnemonic cycle. For example,
    // with the focus at index 2 of 5, the order tried is 3, 4, 0, 1, 2, the focus itself last. A
    // focus outside the list starts the walk at 0.
    size_t start = at == controls.end() ? 0 : static_cast<size_t>(at - controls.begin()) + 1;
    for (size_t n = 0; n < controls.size(); ++n) {
        HWND control = controls[(start + n) % controls.size()];
        if (!Usable(control))
            continue;
        UINT code = CodeOf(control);
        // A static with SS_NOPREFIX shows '&' literally and so has no mnemonic. A control that
        // also reports DLGC_BUTTON is still considered.
        if ((code & DLGC_STATIC) && (StyleOf(control) & SS_NOPREFIX) && !(code & DLGC_BUTTON))
            continue;
        if (MnemonicOf(TextOf(control)) != wanted)
            continue;
        if (code & DLGC_STATIC) {
            // A label gives the focus to the control after it.
            if (HWND next = GetNextDlgTabItem(dialog, control, FALSE); next && next != control)
                SetDialogFocus(dialog, next);
        } else if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
            // Buttons take the focus first and are then sent BM_CLICK, so the press goes through
            // the button's own click handling.
            SetDialogFocus(dialog, control);
            SendMessageW(control, BM_CLICK, 0, 0);
        } else {
            SetDialogFocus(dialog, control);
        }
        // The first match ends the search, even when a label has no other tab item to hand the
        // focus to.
        return true;
    }
    return false;
}

// The arrow keys inside a group; an auto radio button that takes the focus
// is clicked.
void Arrow(HWND dialog, HWND focus, bool previous)
{
    // previous is true for Left and Up. When the group has no other usable control, the focus
    // itself comes back and nothing happens.
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    if (!next || next == focus)
        return;
    UINT code = CodeOf(next);
    if (code & DLGC_RADIOBUTTON) {
        SetDialogFocus(dialog, next);
        // Only an auto radio button that is not already checked is clicked. A manual radio button
        // just takes the focus.
        if ((StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
            SendMessageW(next, BM_CLICK, 0, 0);
    } else {
        SetDialogFocus(dialog, next);
    }
}

}  // namespace

void UpdateDefaultButton(HWND dialog, HWND focus)
{
    std::shared_ptr<DialogState> state = DialogOf(dialog);
    // Windows that have no DialogState are left untouched.
    if (!state)
        return;
    // A focus outside the dialog counts as no focus, so the stored default id decides.
    UINT focusCode = focus && IsChild(dialog, focus) ? CodeOf(focus) : 0;
    HWND target = nullptr;
    // A focused push button, default or not, becomes the default while it has the focus. Otherwise
    // a nonzero defaultId names the target.
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        target = focus;
    else if (state->defaultId)
        target = GetDlgItem(dialog, static_cast<int>(state->defaultId));
    std::vector<HWND> controls;
    Flatten(dialog, &controls);
    // Every other flattened control that currently shows the default look is reset to
    // BS_PUSHBUTTON. This includes buttons inside usable control parents, so among them only the
    // target can keep that look.
    for (HWND control : controls) {
        if (control != target && (CodeOf(control) & DLGC_DEFPUSHBUTTON))
            SendMessageW(control, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    // The target is restyled only if it reports DLGC_UNDEFPUSHBUTTON, so an item that is not a
    // button, or one that is already default, is not touched. TRUE asks for a redraw.
    if (target && (CodeOf(target) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(target, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void SetDialogFocus(HWND dialog, HWND control)
{
    // Controls that report DLGC_HASSETSEL get their whole text selected, from 0 to -1, before the
    // focus arrives.
    if (CodeOf(control) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    // This runs after SetFocus so that the default-button look follows the new focus.
    UpdateDefaultButton(dialog, control);
}

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    // Messages for windows outside the dialog return FALSE, leaving the caller to dispatch them.
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    // Only these three message kinds can be dialog keys; every other message goes straight to
    // translate and dispatch.
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (key) {
        HWND focus = msg->hwnd;
        // The message's own window is taken as the focus, and the message is passed along so the
        // control can claim this key.
        UINT code = CodeOf(focus, msg);
        // A control that reports DLGC_WANTMESSAGE receives every key unchanged.
        if (!(code & DLGC_WANTMESSAGE)) {
            // The high bit of GetKeyState is set while Shift is down; for Tab it selects the
            // previous control.
            const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
            switch (msg->message) {
            case WM_KEYDOWN:
                switch (msg->wParam) {
                case VK_TAB:
                    // A control that wants tabs keeps Tab: break leaves the switch and the key is
                    // dispatched normally.
                    if (code & DLGC_WANTTAB)
                        break;
                    // A nonzero wParam with lParam 0 tells WM_NEXTDLGCTL to move backwards rather
                    // than to a given window.
                    SendMessageW(dialog, WM_NEXTDLGCTL, shift, 0);
                    ShowFocusCues(dialog);
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if (code & DLGC_WANTARROWS)
                        break;
                    Arrow(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                    ShowFocusCues(dialog);
                    return TRUE;
                case VK_ESCAPE:
                case VK_CANCEL:
                    // Escape and VK_CANCEL always send IDCANCEL, with a null control handle when
                    // the dialog has no such item.
                    Command(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
                    return TRUE;
                case VK_RETURN:
                    // Return is always taken here once the control has not asked for the message.
                    PressDefault(dialog, focus, code);
                    return TRUE;
                default:
                    break;
                }
                break;
            case WM_CHAR:
                // The characters of the keys handled above are eaten; another
                // is a mnemonic when the focus does not want characters.
                if ((msg->wParam == L'\t' && !(code & DLGC_WANTTAB)) || msg->wParam == L'\r' || msg->wParam == 0x1B)
                    return TRUE;
                // A character the focus wants (DLGC_WANTCHARS) is typed into it. Otherwise a
                // mnemonic match moves the focus and eats the character; with no match the
                // character is dispatched.
                if (!(code & DLGC_WANTCHARS) && Mnemonic(dialog, focus, static_cast<wchar_t>(msg->wParam)))
                    return TRUE;
                break;
            case WM_SYSCHAR:
                if (Mnemonic(dialog, focus, static_cast<wchar_t>(msg->wParam))) {
                    // A matched Alt mnemonic also makes the underlines and the focus cues visible.
                    SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
                    return TRUE;
                }
                break;
            default:
                break;
            }
        }
    }
    // Keys not handled above, and every non-key message for the dialog, are translated and
    // dispatched here. The function still reports TRUE for them.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    std::vector<HWND> controls;
    Flatten(dialog, &controls);
    if (controls.empty())
        return nullptr;
    const size_t count = controls.size();
    // A null control, or one not in the flattened list, leaves at at the end.
    auto at = control ? std::find(controls.begin(), controls.end(), control) : controls.end();
    // The walk starts just after (before) the control, or at the first (last) one.
    size_t index = at != controls.end() ? static_cast<size_t>(at - controls.begin()) : previous ? 0 : count - 1;
    for (size_t n = 0; n < count; ++n) {
        // For example, with 4 controls and the control at index 1, going forward visits 2, 3, 0,
        // 1. With no control and going forward, the start index is 3, so index 0 is visited first.
        index = previous ? (index + count - 1) % count : (index + 1) % count;
        HWND candidate = controls[index];
        if ((StyleOf(candidate) & WS_TABSTOP) && Usable(candidate))
            return candidate;
    }
    // If no control has WS_TABSTOP and is usable, the given control comes back, which may be null.
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog) || !control || !IsChild(dialog, control)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only siblings under the control's own parent are used, so a group inside a control parent
    // stays within it.
    std::vector<HWND> siblings = ChildrenOf(GetParent(control));
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return control;
    // The group: from the WS_GROUP control at or before it to the one before the next WS_GROUP control.
    size_t index = static_cast<size_t>(at - siblings.begin());
    size_t first = index;
    // Index 0 acts as the start of a group even without WS_GROUP.
    while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP))
        --first;
    size_t last = index;
    while (last + 1 < siblings.size() && !(StyleOf(siblings[last + 1]) & WS_GROUP))
        ++last;
    const size_t size = last - first + 1;
    for (size_t n = 1; n < size; ++n) {
        // The offset is relative to first and wraps within the group. For example, with first 2,
        // last 5 (size 4) and the control at 3, forward tries 4, 5, 2 and backward tries 2, 5, 4.
        // Only Usable is checked, not WS_TABSTOP.
        size_t offset = previous ? (index - first + size - n) % size : (index - first + n) % size;
        HWND candidate = siblings[first + offset];
        if (Usable(candidate))
            return candidate;
    }
    // A group with no other usable member returns the control itself.
    return control;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!IsWindow(dialog))
        return nullptr;
    // Only direct children are searched, in Z order, and the first child with the id wins.
    // Controls inside a control parent are not found here.
    for (HWND child : ChildrenOf(dialog)) {
        if (static_cast<int>(GetWindowLongPtrW(child, GWLP_ID)) == id)
            return child;
    }
    // The error is set only when the dialog is a window but no child has the id.
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    if (!IsWindow(control))
        return 0;
    // A window without WS_CHILD reports 0 whatever its GWLP_ID slot holds.
    return (StyleOf(control) & WS_CHILD) ? static_cast<int>(GetWindowLongPtrW(control, GWLP_ID)) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count)
{
    // The buffer is emptied first, so callers see an empty string when the id is not found.
    if (text && count > 0)
        text[0] = L'\0';
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextW(control, text, count)) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing item gives 0, the same as a message that answers 0.
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!IsWindow(dialog) || first > last)
        return FALSE;
    // The dialog's buttons, not every id of the range: the range may be as wide as an int.
    for (HWND button : ChildrenOf(dialog)) {
        const int id = static_cast<int>(GetWindowLongPtrW(button, GWLP_ID));
        if (id >= first && id <= last)
            SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : 0, 0);
    }
    // TRUE comes back even when no child lies in the range.
    return TRUE;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return FALSE;
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A missing button gives 0, the same value as BST_UNCHECKED.
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}
