// Dialog data exchange: DoDataExchange (CWnd::UpdateData) moves values
// between a window's controls and its members, in the direction
// m_bSaveAndValidate says, with the DDX_ functions below; a value that does
// not validate ends the exchange (UpdateData gives FALSE).
#pragma once

#include "win/classlib/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls to members
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    // The control with the id; the exchange fails when there is none.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange: the last control gets the focus back (its text
    // selected for an edit), then CUserException.
    [[noreturn]] void Fail();
};

// Binds the control with the id to the object (subclassing it) once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The control's text.
void DDX_Text(CDataExchange* dx, int id, CString& value);
// An edit's limit: set on the control when values go to the controls;
// checked when they come back (a longer text fails with a message).
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
// A check box's state (BST_ values).
void DDX_Check(CDataExchange* dx, int id, int& value);
// The group of radio buttons starting at the id (it has WS_GROUP): the
// index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
