// MessageBoxW: a "#32770" dialog from user's own template MESSAGEBOX, laid
// out for its text, with the icon the flags name drawn by the layer. Every
// box is recorded for tests; a responder set by a test answers instead.
// Where nobody can see a window (win/winsta.h), the box is a line on stderr
// and answers at once with the button that changes nothing.
#include <algorithm>
#include <functional>
#include <mutex>

#include "dialog_internal.h"
#include "icon_internal.h"
#include "tessel/debug.h"
#include "tessel/ui.h"
#include "win/error.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/path.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/userdraw.h"
#include "win/wtext.h"

namespace tessel::platform::user {

namespace {

// The id under which both BoxProc and Layout look up the dialog's text control with GetDlgItem.
constexpr int kTextId = 0xFFFF;

// Per-call state handed to the dialog as its init parameter and kept in DWLP_USER. text and
// caption point at strings owned by ShowBox's caller, so a Box must not outlive that call. buttons
// is in left-to-right order, and iconAt is filled by Layout and read by WM_PAINT.
struct Box {
    const std::wstring* text;
    const std::wstring* caption;
    UINT type;
    HICON icon = nullptr;
    std::vector<int> buttons;
    POINT iconAt{};
};

// The test log and the responder, both guarded by lock; every MessageBoxW call appends one record
// before anything else happens.
struct Records {
    std::mutex lock;
    std::vector<MessageBoxRecord> boxes;
    std::function<int(const MessageBoxRecord&)> responder;
};

Records& TheRecords()
{
    // Allocated once and never deleted, so calls made while other statics are being destroyed can
    // still use it.
    static auto* records = new Records;
    return *records;
}

// Maps the MB_TYPEMASK bits to the offered buttons in display order; the same order is indexed by
// MB_DEFBUTTONn. For example, MB_YESNOCANCEL with MB_DEFBUTTON2 makes IDNO the default. MB_OK and
// any unknown type give OK alone.
std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// Gives a stock icon for the MB_ICONMASK bits. The aliases MB_ICONERROR, MB_ICONWARNING and
// MB_ICONINFORMATION share these values. Any other value gives no icon, and Layout then reserves
// no room for one.
HICON IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return LoadIconW(nullptr, IDI_HAND);
    case MB_ICONQUESTION:
        return LoadIconW(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION:
        return LoadIconW(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK:
        return LoadIconW(nullptr, IDI_ASTERISK);
    default:
        return nullptr;
    }
}

// Converts dialog units to pixels through the dialog's font. Callers read right for a width and
// bottom for a height.
RECT DialogUnits(HWND dialog, int x, int y)
{
    RECT r{0, 0, x, y};
    MapDialogRect(dialog, &r);
    return r;
}

// Places the text, the icon and the shown buttons, and sizes the box to them.
void Layout(HWND dialog, Box& box)
{
    // All sizes here are pixels derived from dialog units, so the box scales with the template
    // font.
    const int margin = DialogUnits(dialog, 7, 7).right;
    const RECT button = DialogUnits(dialog, 50, 14);
    const int gap = DialogUnits(dialog, 4, 4).right;
    const int icon = box.icon ? GetSystemMetrics(SM_CXICON) : 0;
    HWND textControl = GetDlgItem(dialog, kTextId);

    // The text is measured at no more than 5/8 of the screen width; a 1024-pixel screen allows
    // 640. DT_CALCRECT grows bottom to fit the wrapped lines and narrows right to the widest line.
    RECT text{0, 0, ScreenWidth() * 5 / 8, 0};
    HDC dc = GetDC(dialog);
    // The dialog's font is selected so the measurement matches what the static control will draw.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    DrawTextW(dc, box.text->c_str(), static_cast<int>(box.text->size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);

    // The buttons' widths plus a gap between each pair. For example, three 75-pixel buttons with a
    // 6-pixel gap give 3 * 81 - 6 = 237.
    const int rowWidth = static_cast<int>(box.buttons.size()) * (button.right + gap) - gap;
    const int textLeft = margin + (icon ? icon + margin : 0);
    // The text is centred vertically against the icon, which is one SM_CXICON square, whichever is
    // taller.
    const int bodyHeight = std::max<int>(text.bottom, icon);
    // The box is as wide as the wider of the icon-and-text row and the button row, each with its
    // margins.
    const int width = std::max(textLeft + text.right + margin, rowWidth + 2 * margin);
    const int height = margin + bodyHeight + margin + button.bottom + margin;

    box.iconAt = POINT{margin, margin};
    MoveWindow(textControl, textLeft, margin + (bodyHeight - text.bottom) / 2, text.right + 1, text.bottom, FALSE);
    int x = (width - rowWidth) / 2;
    for (int id : box.buttons) {
        MoveWindow(GetDlgItem(dialog, id), x, height - margin - button.bottom, button.right, button.bottom, FALSE);
        x += button.right + gap;
    }

    // Turns the client size into the outer size, caption and borders included, for SetWindowPos.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    RECT around{0, 0, ScreenWidth(), ScreenHeight()};
    if (HWND owner = GetWindow(dialog, GW_OWNER))
        GetWindowRect(owner, &around);
    // The box is centred on its owner, or on the screen when it has none, then clamped so it stays
    // on screen. The max(0, ...) keeps the clamp range valid when the box is wider than the
    // screen, pinning it to 0.
    int left = std::clamp<int>(around.left + (around.right - around.left - outerWidth) / 2, 0,
                               std::max(0, ScreenWidth() - outerWidth));
    int top = std::clamp<int>(around.top + (around.bottom - around.top - outerHeight) / 2, 0,
                              std::max(0, ScreenHeight() - outerHeight));
    SetWindowPos(dialog, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The answer of a box that nobody sees: Cancel where the box offers it,
// else No, else Abort (which stops rather than retries or goes on), else OK.
int UnseenAnswer(UINT type)
{
    const std::vector<int> buttons = ButtonsOf(type);
    // The order matters. MB_YESNOCANCEL answers IDCANCEL rather than IDNO, MB_YESNO answers IDNO,
    // and MB_ABORTRETRYIGNORE answers IDABORT.
    for (int id : {IDCANCEL, IDNO, IDABORT}) {
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end())
            return id;
    }
    // Only the lone-OK button list reaches this line.
    return IDOK;
}

bool HasCancel(const Box& box)
{
    return std::find(box.buttons.begin(), box.buttons.end(), IDCANCEL) != box.buttons.end();
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is null for messages that arrive before WM_INITDIALOG stores the pointer, which is why
    // the paint and command cases check it.
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        box = reinterpret_cast<Box*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // Texts are set as they are: never read as a format.
        SetWindowTextW(dialog, box->caption->c_str());
        HWND text = GetDlgItem(dialog, kTextId);
        SetWindowTextW(text, box->text->c_str());
        // Right-to-left reading applies to both the frame and the text. Right alignment is used
        // for either MB_RIGHT or MB_RTLREADING.
        if (box->type & MB_RTLREADING) {
            SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | WS_EX_RTLREADING);
            SetWindowLongW(text, GWL_EXSTYLE, GetWindowLongW(text, GWL_EXSTYLE) | WS_EX_RTLREADING);
        }
        if (box->type & (MB_RIGHT | MB_RTLREADING))
            SetWindowLongW(text, GWL_STYLE, GetWindowLongW(text, GWL_STYLE) | SS_RIGHT);
        // Each standard button the box does not offer is hidden and also disabled, so neither
        // clicks nor the keyboard can reach it.
        for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
            if (std::find(box->buttons.begin(), box->buttons.end(), id) == box->buttons.end()) {
                HWND unused = GetDlgItem(dialog, id);
                ShowWindow(unused, SW_HIDE);
                EnableWindow(unused, FALSE);
            }
        }
        // Without a Cancel button, the close command is greyed. A lone OK is the exception,
        // because WM_COMMAND turns IDCANCEL into IDOK for it.
        if (!HasCancel(*box) && (box->type & MB_TYPEMASK) != MB_OK)
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        Layout(dialog, *box);
        // MB_DEFBUTTONn shifted down gives a 0-based index. An out-of-range index falls back to
        // the first button; for example, MB_OKCANCEL with MB_DEFBUTTON3 gives index 2 and
        // therefore IDOK.
        size_t chosen = ((box->type & MB_DEFMASK) >> 8);
        int id = box->buttons[chosen < box->buttons.size() ? chosen : 0];
        SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
        SetDialogFocus(dialog, GetDlgItem(dialog, id));
        // FALSE tells the dialog manager that focus was already set here, so it does not move
        // focus to the first tab stop.
        return FALSE;
    }
    case WM_PAINT: {
        if (!box)
            return FALSE;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        if (dc && box->icon)
            DrawIconEx(dc, box->iconAt.x, box->iconAt.y, box->icon, 0, 0, 0, nullptr, DI_NORMAL);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!box)
            return FALSE;
        int id = LOWORD(wParam);
        // A button the box offers ends the dialog with its own id. Esc therefore gives IDCANCEL
        // when Cancel is offered. Other ids are swallowed but reported as handled.
        if (std::find(box->buttons.begin(), box->buttons.end(), id) != box->buttons.end())
            EndDialog(dialog, id);
        else if (id == IDCANCEL && (box->type & MB_TYPEMASK) == MB_OK)
            EndDialog(dialog, IDOK);  // Esc and the close box answer a lone OK
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Finds the module containing this code from BoxProc's address without adding a reference. ShowBox
// loads the MESSAGEBOX template from it.
HMODULE UserModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&BoxProc), &module);
    return module;
}

// The standard controls live in comctl, which registers them when it loads:
// found beside the program, else beside user, as the system's modules lie
// together.
void EnsureStandardControls()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // If the Button class is already registered, nothing is loaded. Otherwise the plain name is
    // tried first, and the folder of user's module only if that fails.
    if (GetClassInfoExW(nullptr, L"Button", &info) || LoadLibraryW(L"COMCTL32.DLL"))
        return;
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(UserModule(), path, MAX_PATH);
    // A zero length means failure and MAX_PATH means a truncated path; in either case nothing is
    // loaded.
    if (length && length < MAX_PATH)
        LoadLibraryW(JoinPath(PathFolder(path), L"COMCTL32.DLL").c_str());
}

// Returns 0 when the template is missing or the dialog cannot be created; otherwise it returns the
// id the dialog ended with.
int ShowBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    HMODULE user = UserModule();
    HRSRC resource = FindResourceW(user, L"MESSAGEBOX", RT_DIALOG);
    if (!resource)
        return 0;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(user, resource)));
    EnsureStandardControls();
    // The Box lives on this stack frame, which is valid because RunModal does not return until the
    // dialog has ended.
    Box box{&text, &caption, type, IconOf(type), ButtonsOf(type), {}};
    auto state = std::make_shared<DialogState>();
    state->modal = true;
    // The owner is replaced by its root window, so the whole top-level window is the one held off.
    state->owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // A task-modal box without an owner disables every top-level window of the thread.
    std::vector<HWND> disabled;
    if ((type & MB_TASKMODAL) && !state->owner) {
        EnumWindows(
            [](HWND window, LPARAM list) {
                // Only this thread's windows that are still enabled are collected, so the loop at
                // the end re-enables just the ones this call disabled.
                if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && IsWindowEnabled(window))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&disabled));
        for (HWND window : disabled)
            EnableWindow(window, FALSE);
    }
    HWND dialog = CreateDialogFrom(user, data, SizeofResource(user, resource), state->owner, BoxProc,
                                   reinterpret_cast<LPARAM>(&box), state);
    int result = 0;
    if (dialog) {
        if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
            SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (type & MB_SETFOREGROUND)
            SetForegroundWindow(dialog);
        result = static_cast<int>(RunModal(dialog, state));
    }
    // A window destroyed while the box ran is skipped.
    for (HWND window : disabled) {
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    }
    return result;
}

}  // namespace

}  // namespace tessel::platform::user

namespace tessel::platform {

// Returns a copy taken under the lock, so a test can read it while other threads keep appending.
std::vector<MessageBoxRecord> MessageBoxes()
{
    user::Records& records = user::TheRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    return records.boxes;
}

void ClearMessageBoxes()
{
    user::Records& records = user::TheRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    records.boxes.clear();
}

// An empty function turns the responder off and brings back the real box, because MessageBoxW
// tests it with if (responder).
void SetMessageBoxResponder(std::function<int(const MessageBoxRecord&)> responder)
{
    user::Records& records = user::TheRecords();
    std::lock_guard<std::mutex> guard(records.lock);
    records.responder = std::move(responder);
}

}  // namespace tessel::platform

using namespace tessel::platform;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // A null text becomes empty and a null caption becomes "Error", both in the record and in the
    // box that is shown.
    MessageBoxRecord record{owner, text ? text : L"", caption ? caption : L"Error", type};
    std::function<int(const MessageBoxRecord&)> responder;
    {
        user::Records& records = user::TheRecords();
        std::lock_guard<std::mutex> guard(records.lock);
        records.boxes.push_back(record);
        // The responder is copied out and called after the lock is released, so it may itself call
        // MessageBoxW or the setters without deadlocking.
        responder = records.responder;
    }
    if (responder)
        return responder(record);
    if (user::TheScreenKind() == user::ScreenKind::Nobody) {
        NoticeOnStderr(record.caption + L": " + record.text);
        return user::UnseenAnswer(type);
    }
    // The record's strings outlive ShowBox, as Box requires.
    return user::ShowBox(owner, record.text, record.caption, type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // Text is converted from UTF-8. A null stays null, so MessageBoxW applies its own defaults.
    std::wstring wideText = text ? Utf8ToWide(text) : std::wstring();
    std::wstring wideCaption = caption ? Utf8ToWide(caption) : std::wstring();
    return MessageBoxW(owner, text ? wideText.c_str() : nullptr, caption ? wideCaption.c_str() : nullptr, type);
}
