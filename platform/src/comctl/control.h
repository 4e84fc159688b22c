// What the standard controls share: their state kept per window, painting
// into a given DC or through BeginPaint, the parent's colours, fonts,
// notifications and the UI state.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "comctl_internal.h"
#include "win/commctrl.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/userdraw.h"

namespace tessel::platform::comctl {

// What every control keeps.
struct ControlState {
    HWND window = nullptr;
    HFONT font = nullptr;  // from WM_SETFONT; null: the DC's own font
    // Set at WM_NCDESTROY: a handler that sent a notification checks it
    // before it goes on, as the parent may have destroyed the control.
    bool destroyed = false;
};

// The states of one control class, by window. A message's handler holds a
// reference to its state for the whole call, so a control destroyed inside
// its own handler (by the parent, in a notification) is freed afterwards.
template <class State> class StateTable {
public:
    std::shared_ptr<State> Make(HWND window)
    {
        auto state = std::make_shared<State>();
        state->window = window;
        std::lock_guard<std::mutex> guard(lock_);
        states_[window] = state;
        return state;
    }
    std::shared_ptr<State> Find(HWND window)
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = states_.find(window);
        return it == states_.end() ? nullptr : it->second;
    }
    void Remove(HWND window)
    {
        std::lock_guard<std::mutex> guard(lock_);
        states_.erase(window);
    }

private:
    std::mutex lock_;
    std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

// WM_PAINT (into the DC of wParam, or through BeginPaint) and
// WM_PRINTCLIENT (with PRF_CLIENT) both run paint(dc), the DC's state
// saved around it; other messages give false.
template <class Paint> bool PaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Paint paint)
{
    auto run = [&](HDC dc) {
        int saved = SaveDC(dc);
        paint(dc);
        RestoreDC(dc, saved);
    };
    if (message == WM_PAINT) {
        if (wParam) {
            run(reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            if (HDC dc = BeginPaint(window, &ps)) {
                run(dc);
                EndPaint(window, &ps);
            }
        }
        return true;
    }
    if (message == WM_PRINTCLIENT) {
        if (lParam & PRF_CLIENT)
            run(reinterpret_cast<HDC>(wParam));
        return true;
    }
    return false;
}

// WM_SETFONT and WM_GETFONT; false for other messages.
bool FontMessage(ControlState& state, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// What every control answers alike: painting (PaintMessage); WM_ERASEBKGND
// erases nothing (painting fills what it needs); WM_GETFONT; WM_SETFONT
// keeps the font and redraws as asked, then goes on to the control's own
// handling too. False for the messages left to the control.
template <class Paint>
bool StandardMessage(ControlState& state, UINT message, WPARAM wParam, LPARAM lParam, Paint paint, LRESULT* result)
{
    *result = 0;
    if (PaintMessage(state.window, message, wParam, lParam, paint))
        return true;
    switch (message) {
    case WM_ERASEBKGND:
        *result = 1;
        return true;
    case WM_GETFONT:
    case WM_SETFONT:
        return FontMessage(state, message, wParam, lParam, result) && message == WM_GETFONT;
    default:
        return false;
    }
}

// A control's window procedure over its state: the state is made at
// WM_NCCREATE and dropped after WM_NCDESTROY; the standard messages are
// answered with Paint, and Handle answers the others.
template <class State, void (*Paint)(State&, HDC), LRESULT (*Handle)(State&, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    static StateTable<State>* table = new StateTable<State>;  // controls may go after the module's statics
    std::shared_ptr<State> state = message == WM_NCCREATE ? table->Make(window) : table->Find(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    if (!StandardMessage(
            *state, message, wParam, lParam, [&](HDC dc) { Paint(*state, dc); }, &result))
        result = Handle(*state, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        state->destroyed = true;
        table->Remove(window);
    }
    return result;
}

DWORD StyleOf(HWND window);
// The control's id, as its notifications carry it.
UINT ControlId(HWND window);
// WM_COMMAND with the code to the parent.
void NotifyParent(HWND window, UINT code);
// WM_NOTIFY to the parent with the header filled in (the window, its id and
// the code); the parent's answer, 0 without a parent.
LRESULT SendNotify(HWND window, UINT code, NMHDR* header);
// The text copied into a caller's buffer of size characters, cut to fit and
// terminated; the characters copied (0 for no buffer).
int CopyText(const std::wstring& text, LPWSTR buffer, int size);
// The narrow form: whole characters of the code page that fit in size - 1
// bytes, terminated; the bytes copied (0 for no buffer).
int CopyTextA(const std::wstring& text, LPSTR buffer, int size);
// WM_GETTEXT's buffer size (wParam) as CopyText takes it.
inline int TextSize(WPARAM size)
{
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}
// A caller's text as the control keeps it: empty for null and for
// LPSTR_TEXTCALLBACKW, which the controls do not call back for.
std::wstring TextArgument(LPCWSTR text);
// The brush (and the DC's colours) the parent gives for the message
// (WM_CTLCOLORBTN, ...); the default processing's when it gives none.
HBRUSH ParentBrush(HWND window, HDC dc, UINT message);
// The window's text as the default processing keeps it.
std::wstring WindowText(HWND window);
// The focus rectangle and mnemonics shown, as WM_QUERYUISTATE says.
bool HidesFocus(HWND window);
bool HidesAccelerators(HWND window);
// Where a point lies outside the window's client area, as the flags given
// for each side say; 0 inside.
UINT OutsideFlags(HWND window, POINT point, UINT toLeft, UINT toRight, UINT above, UINT below);
// A rectangle filled with one colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF color);
// The height of a line of text in the font (the DC's own font for null).
int LineHeight(HWND window, HFONT font);

// What a combo box and its list ("ComboLBox", made with the combo box as
// its creation parameter) tell each other: the combo box drops (wParam
// TRUE) or closes the list; the list says it is done, with the item under
// the mouse picked (wParam TRUE) or without a pick.
constexpr const wchar_t* kComboListClass = L"ComboLBox";
constexpr UINT kComboListDrop = WM_USER + 0x7000;
constexpr UINT kComboListDone = WM_USER + 0x7001;

// The classes' procedures.
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK IpAddressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tessel::platform::comctl
