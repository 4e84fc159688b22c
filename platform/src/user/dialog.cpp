// Dialogs: the "#32770" class and DefDlgProcW, creating a dialog and its
// controls from a template, dialog units, the modal loop and EndDialog.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "dialog_internal.h"
#include "menu_internal.h"
#include "template_reader.h"
#include "win/error.h"
#include "win/muldiv.h"
#include "win/paint.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/userdraw.h"

namespace tessel::platform::user {

// Only the template's font is deleted here; a font that arrived later through WM_SETFONT sits in
// font and is not deleted by the state.
DialogState::~DialogState()
{
    if (ownedFont)
        DeleteObject(ownedFont);
}

std::shared_ptr<DialogState> DialogOf(HWND dialog)
{
    // The window-manager lock is held only for the lookup. The returned shared_ptr keeps the state
    // alive after the lock is released and after the window is destroyed.
    WmGuard guard(WmLock());
    std::shared_ptr<Window> window = FindWindowLocked(dialog);
    return window ? window->dialog : nullptr;
}

namespace {

// Messages whose answer is the dialog procedure's own, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    // Every other message that a dialog procedure handles is answered from DWLP_MSGRESULT in
    // DefDlgProcW.
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
    case 0x0039:  // WM_COMPAREITEM
        return true;
    default:
        return false;
    }
}

void EnsureDialogClass()
{
    static std::once_flag once;
    // call_once registers the class once per process, even when several threads create their first
    // dialog at the same time.
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
        wc.lpfnWndProc = DefDlgProcW;
        // DLGWINDOWEXTRA reserves the window extra bytes that DefDlgProcW reads through
        // DWLP_DLGPROC and DWLP_MSGRESULT.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"#32770";
        RegisterClassW(&wc);
    });
}

// The dialog units of a font: the average width of the 52 letters, rounded,
// and the cell height.
void MeasureBaseUnits(HFONT font, int* x, int* y)
{
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    TEXTMETRICW metrics{};
    // The extent covers all 52 letters, so cx / 26 is twice the average width, and adding 1 before
    // halving rounds it. For cx = 364: 364 / 26 = 14, (14 + 1) / 2 = 7.
    GetTextExtentPoint32W(dc, kLetters, 52, &size);
    GetTextMetricsW(dc, &metrics);
    // The previous object is selected back before the DC is deleted, so the caller's font is not
    // left selected in a deleted DC.
    SelectObject(dc, previous);
    DeleteDC(dc);
    *x = std::max<int>(1, (size.cx / 26 + 1) / 2);
    *y = std::max<int>(1, metrics.tmHeight);
}

HFONT CreateTemplateFont(const DialogTemplateData& t)
{
    LOGFONTW font{};
    if (t.points == 0x7FFF) {
        // The message font of the system.
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        font = metrics.lfMessageFont;
    } else {
        // Points are converted to pixels at 96 per inch, so 9 points gives 12. A negative lfHeight
        // asks for the character height rather than the cell height.
        font.lfHeight = -MulDiv(t.points, 96, 72);
        font.lfWeight = t.weight;
        font.lfItalic = t.italic;
        font.lfCharSet = t.charset;
        // The face name is cut to LF_FACESIZE - 1 characters so the zero-initialised LOGFONTW
        // keeps its terminator.
        size_t n = std::min<size_t>(t.face.size(), LF_FACESIZE - 1);
        std::wmemcpy(font.lfFaceName, t.face.c_str(), n);
    }
    return CreateFontIndirectW(&font);
}

// Template class ordinals 0x80 to 0x85 name the predefined control classes; any other ordinal is
// passed on as an atom.
LPCWSTR PredefinedClass(WORD number)
{
    switch (number) {
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    case 0x83:
        return L"ListBox";
    case 0x84:
        return L"ScrollBar";
    case 0x85:
        return L"ComboBox";
    default:
        return MAKEINTATOM(number);
    }
}

// The dialog's window rectangle on the screen (or in its parent) for the
// template, in pixels of its dialog units.
RECT PlaceDialog(const DialogTemplateData& t, DWORD style, DWORD exStyle, bool menu, HWND owner, int baseX, int baseY)
{
    // Horizontal dialog units are quarters of baseX and vertical ones are eighths of baseY. With
    // baseX = 8, a cx of 200 gives 400 pixels.
    RECT r{MulDiv(t.x, baseX, 4), MulDiv(t.y, baseY, 8), 0, 0};
    r.right = r.left + MulDiv(t.cx, baseX, 4);
    r.bottom = r.top + MulDiv(t.cy, baseY, 8);
    // The template size is the client area, so the rectangle is grown by the frame, the caption
    // and the menu bar for the given styles.
    AdjustWindowRectEx(&r, style, menu, exStyle);
    // A child dialog keeps its template position in its parent's client coordinates, without
    // centering or clamping.
    if (style & WS_CHILD)
        return r;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    POINT at{r.left, r.top};
    if (style & DS_CENTER) {
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        at = POINT{work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2};
    } else if (style & DS_CENTERMOUSE) {
        GetCursorPos(&at);
        at.x -= width / 2;
        at.y -= height / 2;
    } else if (!(style & DS_ABSALIGN) && owner) {
        ClientToScreen(owner, &at);
    }
    // The dialog stays on the screen.
    at.x = std::max(0, std::min<int>(at.x, ScreenWidth() - width));
    // When the dialog is wider or taller than the screen, the min gives a negative value and the
    // max turns it into 0, which keeps the top-left corner visible.
    at.y = std::max(0, std::min<int>(at.y, ScreenHeight() - height));
    return RECT{at.x, at.y, at.x + width, at.y + height};
}

// Creates the controls in template order, mapping their dialog units with the state's base units.
// It returns the dialog, or null when the dialog vanished or a control failed without
// DS_NOFAILCREATE.
HWND CreateControls(HWND dialog, HINSTANCE instance, const DialogTemplateData& t, DialogState& state)
{
    for (const DialogItemTemplate& item : t.items) {
        LPCWSTR cls = item.clsNumber ? PredefinedClass(item.clsNumber) : item.cls.c_str();
        // An ordinal title is passed as 0xFFFF followed by the number, which is the form the
        // control receives instead of text.
        const wchar_t number[3] = {0xFFFF, item.titleNumber, 0};
        LPCWSTR title = item.titleNumber ? number : item.title.c_str();
        void* data = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        HWND control = CreateWindowWith(
            item.exStyle | WS_EX_NOPARENTNOTIFY, cls, title, item.style | WS_CHILD, MulDiv(item.x, state.baseX, 4),
            MulDiv(item.y, state.baseY, 8), MulDiv(item.cx, state.baseX, 4), MulDiv(item.cy, state.baseY, 8), dialog,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, data, nullptr, true);
        // Creating a control sends messages that can reach code able to destroy the dialog, so the
        // dialog is checked after each control.
        if (!IsWindow(dialog))
            return nullptr;
        if (!control) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            return nullptr;
        }
        if (state.font)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        // The first control whose WM_GETDLGCODE reports DLGC_DEFPUSHBUTTON becomes the default id,
        // unless one was already set.
        if (!state.defaultId && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            state.defaultId = item.id;
    }
    return dialog;
}

// Only a focus inside the dialog is remembered, so RestoreFocus never pulls the focus back from
// another window.
void SaveFocus(HWND dialog, DialogState& state)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        state.savedFocus = focus;
}

// On activation the focus goes back to where it was, else to the first tab stop.
void RestoreFocus(HWND dialog, DialogState& state)
{
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        return;
    HWND target = state.savedFocus;
    const DWORD style = target ? static_cast<DWORD>(GetWindowLongW(target, GWL_STYLE)) : 0;
    // The saved control is reused only while it is still a child of the dialog, visible and
    // enabled; otherwise the first tab stop is used.
    if (!target || !IsChild(dialog, target) || (style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE)
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (target)
        SetDialogFocus(dialog, target);
}

LRESULT DefaultDialogProcessing(HWND dialog, const std::shared_ptr<DialogState>& state, UINT message, WPARAM wParam,
                                LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        // The brush comes from WM_CTLCOLORDLG, which passes through DefDlgProcW so that the dialog
        // procedure can supply it. A null brush falls back to the default erase.
        auto brush =
            reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush)
            return DefWindowProcW(dialog, message, wParam, lParam);
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(dc, &client, brush);
        return 1;
    }
    case WM_SHOWWINDOW:
        // The focus is saved as the dialog hides, so showing it again can restore the focus.
        if (!wParam)
            SaveFocus(dialog, *state);
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(dialog, *state);
        else
            RestoreFocus(dialog, *state);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog, *state);
        return 0;
    case DM_SETDEFID:
        state->defaultId = static_cast<UINT>(wParam);
        // The default frame is redrawn at once for the current focus and the new id.
        UpdateDefaultButton(dialog, GetFocus());
        return TRUE;
    case DM_GETDEFID:
        // The high word DC_HASDEFID tells a set id apart from none; 0 means no default.
        return state->defaultId ? MAKELRESULT(state->defaultId, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A nonzero low word of lParam means that wParam is the control itself; otherwise wParam
        // picks the previous (nonzero) or next tab stop.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target && (target == dialog || IsChild(dialog, target)))
            SetDialogFocus(dialog, target);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // Close acts as Cancel. It is suppressed only when an IDCANCEL control exists and is
        // disabled, and is posted so that the dialog procedure receives it as a normal WM_COMMAND.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFONT:
        // Only the handle is stored; the font's ownership stays with its sender.
        state->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_NCDESTROY:
        // A modal dialog destroyed without EndDialog (with its owner, say):
        // its loop wakes and sees it gone.
        if (state->modal && !state->ended)
            PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
        return DefWindowProcW(dialog, message, wParam, lParam);
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

}  // namespace

// Order matters: font and base units, then the hidden window, the controls, WM_INITDIALOG, and the
// show. Each step after creation checks that the dialog still exists.
HWND CreateDialogFrom(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC procedure,
                      LPARAM initParam, const std::shared_ptr<DialogState>& state)
{
    DialogTemplateData t;
    if (!ReadDialogTemplate(data, size, &t)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    EnsureDialogClass();
    if (t.style & DS_SETFONT) {
        // The state owns this font, and DialogState's destructor deletes it.
        state->ownedFont = CreateTemplateFont(t);
        state->font = state->ownedFont;
    }
    MeasureBaseUnits(state->font ? state->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &state->baseX,
                     &state->baseY);
    // WS_VISIBLE is removed so the dialog stays hidden while its controls are built and
    // WM_INITDIALOG runs; it is shown at the end only when the template asked for it.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    // A DS_CONTROL dialog is embedded as a control, so it loses its caption and system menu and
    // its children join the parent's tab order.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if (style & DS_CONTEXTHELP)
        exStyle |= WS_EX_CONTEXTHELP;
    if (style & DS_SYSMODAL)
        exStyle |= WS_EX_TOPMOST;
    HMENU menu = nullptr;
    // A child dialog takes no menu. A menu that cannot be loaded fails the whole dialog.
    if (!(style & WS_CHILD) && (t.menuNumber || !t.menu.empty())) {
        menu = LoadMenuW(instance, t.menuNumber ? MAKEINTRESOURCEW(t.menuNumber) : t.menu.c_str());
        if (!menu)
            return nullptr;
    }
    RECT r = PlaceDialog(t, style, exStyle, menu != nullptr, owner, state->baseX, state->baseY);
    // A class ordinal is used as an atom, and an empty class name means the standard dialog class.
    LPCWSTR cls = t.clsNumber ? MAKEINTATOM(t.clsNumber) : t.cls.empty() ? L"#32770" : t.cls.c_str();
    HWND dialog = CreateWindowWith(
        exStyle, cls, t.title.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner, menu, instance,
        nullptr,
        [&](Window& window) {
            // The state and the dialog procedure are attached to the Window through this callback,
            // so that DialogOf and DWLP_DLGPROC can find them.
            window.dialog = state;
            // The procedure is written only when the class's extra bytes reach past DWLP_DLGPROC;
            // a custom class with fewer bytes gets none.
            if (window.extra.size() >= DWLP_DLGPROC + sizeof(DLGPROC))
                std::memcpy(window.extra.data() + DWLP_DLGPROC, &procedure, sizeof(procedure));
        },
        false);
    if (!dialog) {
        // The menu is destroyed here because no window took it.
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    if (state->font)
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    if (!IsWindow(dialog) || !CreateControls(dialog, instance, t, *state)) {
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // wParam carries the first tab stop. A nonzero answer asks the dialog manager to give that
    // control the focus.
    LRESULT focus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog))
        return nullptr;
    if (focus) {
        if (HWND target = GetNextDlgTabItem(dialog, nullptr, FALSE))
            SetDialogFocus(dialog, target);
    }
    // A dialog ended during WM_INITDIALOG is never shown.
    if ((t.style & WS_VISIBLE) && !state->ended && IsWindow(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    if ((t.style & DS_SETFOREGROUND) && IsWindow(dialog))
        SetForegroundWindow(dialog);
    return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR RunModal(HWND dialog, const std::shared_ptr<DialogState>& state)
{
    // A modal dialog is shown even when its template lacked WS_VISIBLE.
    if (!state->ended && IsWindow(dialog) && !IsWindowVisible(dialog))
        ShowWindow(dialog, SW_SHOWNORMAL);
    // The owner is disabled only if it was enabled, and ownerDisabled records it so that only this
    // loop's disabling is undone.
    if (!state->ended && state->owner && IsWindowEnabled(state->owner)) {
        EnableWindow(state->owner, FALSE);
        state->ownerDisabled = true;
    }
    MSG msg;
    // The loop ends on EndDialog, on the dialog's destruction, or on WM_QUIT; WM_NULL posts from
    // EndDialog and WM_NCDESTROY wake GetMessageW so that the condition is rechecked.
    while (!state->ended && IsWindow(dialog)) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // WM_QUIT is posted again so that the enclosing message loop also sees it and stops.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // EndDialog clears ownerDisabled after enabling the owner itself, so the owner is not enabled
    // twice.
    if (state->ownerDisabled) {
        state->ownerDisabled = false;
        if (IsWindow(state->owner))
            EnableWindow(state->owner, TRUE);
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    // A dialog destroyed without EndDialog answers 0.
    return state->ended ? state->result : 0;
}

namespace {

// A modal dialog owned by the owner's top-level window, run to its end; -1
// when it cannot be made.
INT_PTR DialogBoxFrom(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC procedure,
                      LPARAM initParam)
{
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto state = std::make_shared<DialogState>();
    state->modal = true;
    // The owner is replaced by its top-level window, which is the window disabled while the loop
    // runs.
    state->owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = CreateDialogFrom(instance, data, size, state->owner, procedure, initParam, state);
    // A null dialog whose state shows EndDialog was called, for example during WM_INITDIALOG,
    // still returns that result instead of -1.
    if (!dialog)
        return state->ended ? state->result : -1;
    return RunModal(dialog, state);
}

}  // namespace

}  // namespace tessel::platform::user

using namespace tessel::platform;
using namespace tessel::platform::user;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM initParam)
{
    const auto* data = reinterpret_cast<const BYTE*>(dialogTemplate);
    // The indirect template comes with no size, so the reader's bound is used as its limit.
    return CreateDialogFrom(instance, data, TemplateReader::BoundOf(data), owner, procedure, initParam,
                            std::make_shared<DialogState>());
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam)
{
    HRSRC resource = FindResourceW(instance, templateName, RT_DIALOG);
    if (!resource)
        return nullptr;
    // The resource's own size limits what the template reader may read.
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    return CreateDialogFrom(instance, data, SizeofResource(instance, resource), owner, procedure, initParam,
                            std::make_shared<DialogState>());
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM initParam)
{
    const auto* data = reinterpret_cast<const BYTE*>(dialogTemplate);
    return DialogBoxFrom(instance, data, TemplateReader::BoundOf(data), owner, procedure, initParam);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam)
{
    HRSRC resource = FindResourceW(instance, templateName, RT_DIALOG);
    // As with DialogBoxFrom, -1 means the dialog could not be made.
    if (!resource)
        return -1;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    return DialogBoxFrom(instance, data, SizeofResource(instance, resource), owner, procedure, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // A window that is not a dialog sets ERROR_WINDOW_NOT_DIALOG; an invalid handle just returns
    // FALSE.
    std::shared_ptr<DialogState> state = DialogOf(dialog);
    if (!state) {
        if (IsWindow(dialog))
            SetLastError(ERROR_WINDOW_NOT_DIALOG);
        return FALSE;
    }
    // ended and result are set first, so the loop sees them even if the calls below send messages
    // that end it.
    state->ended = true;
    state->result = result;
    // The owner is enabled before the dialog hides, so that it takes the
    // activation: whoever disabled it for the dialog's loop (this layer's
    // DialogBox or a class library's DoModal, which enables it only once its
    // loop has returned). Hidden while its owner is still disabled, the
    // dialog would hand the activation to another window, or to none.
    const bool wasActive = GetActiveWindow() == dialog;
    HWND owner = GetWindow(dialog, GW_OWNER);
    state->ownerDisabled = false;
    if (owner && !IsWindowEnabled(owner))
        EnableWindow(owner, TRUE);
    if (IsWindowVisible(dialog))
        SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (wasActive && owner && IsWindow(owner) && GetActiveWindow() != owner)
        SetActiveWindow(owner);
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<DialogState> state = DialogOf(dialog);
    if (!state)
        return DefWindowProcW(dialog, message, wParam, lParam);
    // The dialog procedure was stored in the window's extra bytes when the window was created.
    auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (procedure) {
        // DWLP_MSGRESULT is reset so that a value left by an earlier message is not returned for
        // this one.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = procedure(dialog, message, wParam, lParam);
        if (handled) {
            if (AnswersDirectly(message))
                return handled;
            // A procedure that destroyed the dialog while handling the message gets 0.
            return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog))
            return 0;
    }
    // Messages the procedure returned 0 for get the dialog manager's defaults.
    return DefaultDialogProcessing(dialog, state, message, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    std::shared_ptr<DialogState> state = DialogOf(dialog);
    // A null rect on a dialog gives ERROR_INVALID_PARAMETER, and any window that is not a dialog
    // gives ERROR_WINDOW_NOT_DIALOG.
    if (!state || !rect) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_WINDOW_NOT_DIALOG);
        return FALSE;
    }
    // With baseX = 7 and baseY = 15, the rect {0, 0, 4, 8} becomes {0, 0, 7, 15}.
    rect->left = MulDiv(rect->left, state->baseX, 4);
    rect->right = MulDiv(rect->right, state->baseX, 4);
    rect->top = MulDiv(rect->top, state->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, state->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    int x = 0, y = 0;
    // The units of the stock system font, with x in the low word and y in the high word,
    // independent of any dialog's font.
    MeasureBaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &x, &y);
    return MAKELONG(x, y);
}
