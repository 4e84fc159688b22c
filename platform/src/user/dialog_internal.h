// The dialog manager's state of a dialog and what its parts share: the
// template reader, creation and the modal loop (dialog.cpp), the keyboard
// and items (dialog_navigation.cpp) and the message box (message_box.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/dialog.h"
#include "window_manager.h"

namespace tessel::platform::user {

struct DialogState {
    ~DialogState();
    HFONT font = nullptr;       // what WM_GETFONT answers
    HFONT ownedFont = nullptr;  // the template's font, deleted with the dialog
    int baseX = 0;              // dialog units of the font
    int baseY = 0;
    HWND savedFocus = nullptr;  // the control to give the focus back to on activation
    UINT defaultId = 0;         // DM_SETDEFID, or the template's default push button
    bool ended = false;         // EndDialog was called
    INT_PTR result = 0;
    bool modal = false;
    HWND owner = nullptr;  // a modal dialog's owner, disabled while its loop runs
    bool ownerDisabled = false;
};

// A dialog's state; null for another window.
std::shared_ptr<DialogState> DialogOf(HWND dialog);

// One item of a template, and the template.
struct DialogItemTemplate {
    DWORD help = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring cls;
    WORD clsNumber = 0;
    std::wstring title;
    WORD titleNumber = 0;
    std::vector<BYTE> creationData;  // its size as a WORD, then the bytes; empty for none
};
struct DialogTemplateData {
    bool extended = false;
    DWORD help = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu;
    WORD menuNumber = 0;
    std::wstring cls;
    WORD clsNumber = 0;
    std::wstring title;
    WORD points = 0;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::wstring face;
    std::vector<DialogItemTemplate> items;
};
// False for a template that is cut short or inconsistent.
bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplateData* out);

// A dialog from its template with the state the caller keeps (a modal loop
// reads the result from it even when the dialog is gone); null when it
// cannot be made or did not survive WM_INITDIALOG.
HWND CreateDialogFrom(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC procedure,
                      LPARAM initParam, const std::shared_ptr<DialogState>& state);
// Runs a modal dialog made for the state to its end; its result.
INT_PTR RunModal(HWND dialog, const std::shared_ptr<DialogState>& state);

// The focus to a control of the dialog as Tab gives it: an edit's text is
// selected, and the default push button follows the focus.
void SetDialogFocus(HWND dialog, HWND control);
// The dialog's default push button shows the default frame: the focused
// push button, else the default id's button.
void UpdateDefaultButton(HWND dialog, HWND focus);

}  // namespace tessel::platform::user
