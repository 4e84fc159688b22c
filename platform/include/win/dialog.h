// The dialog manager and message boxes (user, "USER32.DLL").
//
// A dialog is a window of the class "#32770" (or the template's class) whose
// procedure is DefDlgProcW; DefDlgProcW gives each message to the dialog
// procedure first (DWLP_DLGPROC) and does the default work when that answers
// FALSE. Templates are DLGTEMPLATEEX or the classic DLGTEMPLATE, read in
// 16-bit units with bounds checks (a template inside a resource is bounded
// by the resource, one in global memory by its block): a truncated or
// inconsistent template fails the creation (null, ERROR_INVALID_DATA).
// Controls are made by class name in template order; the first item is the
// first child (GW_CHILD) and the tab order follows the template. A title
// given as a resource number reaches the control's creation as the text
// {0xFFFF, number}.
//
// Modal dialogs and message boxes run nested GetMessageW loops with the
// owner disabled; a WM_QUIT seen inside ends the loop and is posted again.
#pragma once

#include "win/font.h"
#include "win/input.h"
#include "win/winmsg.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The classic template header; DLGITEMTEMPLATE items follow, each on a
// 4-byte boundary. The structures are packed to 2 bytes as in the
// original's resources.
#pragma pack(push, 2)
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)

// Dialog styles. DS_LOCALEDIT, DS_NOIDLEMSG, DS_3DLOOK and DS_FIXEDSYS are
// accepted and change nothing.
#define DS_ABSALIGN 0x01u  // the position is on the screen, not in the owner
#define DS_SYSMODAL 0x02u  // topmost
#define DS_LOCALEDIT 0x20u
#define DS_SETFONT 0x40u  // the template names a font (through the face aliases)
#define DS_MODALFRAME 0x80u
#define DS_NOIDLEMSG 0x100u
#define DS_SETFOREGROUND 0x200u  // brought to the foreground when made
#define DS_3DLOOK 0x0004u
#define DS_FIXEDSYS 0x0008u
#define DS_NOFAILCREATE 0x0010u
#define DS_CONTROL 0x0400u  // a dialog inside another: WS_EX_CONTROLPARENT, no caption
#define DS_CENTER 0x0800u   // centred on the screen's work area
#define DS_CENTERMOUSE 0x1000u
#define DS_CONTEXTHELP 0x2000u  // WS_EX_CONTEXTHELP
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog's extra bytes (GetWindowLongPtrW).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DLGWINDOWEXTRA 30

// Messages of the dialog manager.
#define WM_INITDIALOG 0x0110
#define WM_NEXTDLGCTL 0x0028
#define WM_GETDLGCODE 0x0087
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B  // the high word of a DM_GETDEFID answer

// WM_GETDLGCODE answers: what a control wants of the keyboard and what it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008  // an edit: EM_SETSEL selects its text when Tab brings the focus
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Command ids of the standard buttons; what DialogBox and MessageBoxW answer.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// MessageBoxW (MB_OK and the icons are in win/input.h).
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u  // every top-level window of the thread is disabled
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u

extern "C" {

// A modeless dialog; null when the template is bad, a control cannot be made
// or WM_CREATE fails. Sends WM_SETFONT (DS_SETFONT) to the dialog and its
// controls, then WM_INITDIALOG (wParam the first tab-stop control): an
// answer TRUE puts the focus on it. Shown when the template has WS_VISIBLE.
PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                             DLGPROC procedure, LPARAM initParam);
PLATFORM_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                                     LPARAM initParam);
// A modal dialog: its owner (the top-level window of the one given) is
// disabled while the dialog's loop runs; the value given to EndDialog, -1
// when the dialog cannot be made, 0 when the loop ends without EndDialog
// (WM_QUIT, or the dialog destroyed with its owner).
PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                             DLGPROC procedure, LPARAM initParam);
PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                                     LPARAM initParam);
// Ends a modal dialog's loop with the result (the dialog is hidden, its
// owner enabled again, and destroyed when the loop returns); a modeless
// dialog is only hidden. Safe from inside the dialog's own handlers.
PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);

// The default processing of dialogs. After a dialog procedure answered TRUE
// the result is DWLP_MSGRESULT, except for WM_INITDIALOG, WM_CTLCOLOR* and
// the few messages whose answer is the procedure's own.
IMPORTED_API(LRESULT, DefDlgProcW, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam));
IMPORTED_API(LRESULT, DefDlgProcA, (HWND dialog, UINT message, WPARAM wParam, LPARAM lParam));

// The keyboard of a dialog: Tab and Shift+Tab through the tab stops, arrows
// through a group (an auto radio button taking the focus is clicked), Enter
// to the default button (IDOK without one), Esc to IDCANCEL, Alt+mnemonic
// (and the mnemonic alone when the focus does not want characters). A
// control that answers WM_GETDLGCODE with DLGC_WANT* keeps those keys.
// TRUE when the message was for the dialog (it has been dispatched then).
PLATFORM_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

// Items.
PLATFORM_API HWND GetDlgItem(HWND dialog, int id);
PLATFORM_API int GetDlgCtrlID(HWND control);
PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
PLATFORM_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count);
PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// BM_SETCHECK to the buttons first..last: checked for check, unchecked for the others.
PLATFORM_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
PLATFORM_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// BM_GETCHECK of the button.
PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, int id);
// The next (or previous) visible, enabled control of the control's group
// (from a WS_GROUP control to the one before the next WS_GROUP control),
// wrapping inside the group; the control itself when it is alone.
PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled WS_TABSTOP control, wrapping; the
// controls of WS_EX_CONTROLPARENT children count as the dialog's own. A null
// control starts before the first (after the last).
PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);

// Dialog units: x × base width / 4 and y × base height / 8 of the dialog's
// font (the average width of the 52 letters, rounded, and its cell height).
PLATFORM_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font, width in the low word.
PLATFORM_API LONG GetDialogBaseUnits();

// A "#32770" dialog made from user's own template (its "Static" and
// "Button" controls come from comctl, which the box loads when they are not
// registered yet): the text, the icon the flags name (stop, question,
// exclamation, information, drawn by the layer) and the buttons of MB_OK,
// MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO or
// MB_RETRYCANCEL. The pressed button's id; 0 when the box cannot be made. A
// box whose buttons have no Cancel ignores Esc and the close box, except
// MB_OK, which answers IDOK to both. Every box is recorded for tests, and a
// responder set by the test interface answers without showing it
// (tessel/ui.h). Where nobody can see a window (win/winsta.h) the box is
// not shown: its caption and text go to stderr as one line, and it answers
// at once with IDCANCEL when it has Cancel, else IDNO, else IDABORT, else
// IDOK.
PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
PLATFORM_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

}  // extern "C"
