// Dialog data exchange.
#include "win/classlib/datax.h"

#include "win/classlib/exception.h"
#include "win/dialog.h"

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

// Looks up the control by id in the dialog, throwing CInvalidArgException when it is absent, and
// records its handle as the last control so that Fail and DDV_MaxChars act on it. The edit flag is
// cleared so that only PrepareEditCtrl marks a control as an edit.
HWND CDataExchange::PrepareCtrl(int id)
{
    CWnd* control = m_pDlgWnd->GetDlgItem(id);
    if (!control)
        AfxThrowInvalidArgException();  // a control the window does not have
    m_hWndLastControl = control->m_hWnd;
    m_bEditLastControl = FALSE;
    return m_hWndLastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // This is set after PrepareCtrl because PrepareCtrl resets the flag. It lets Fail select the
    // text and lets DDV_MaxChars set a limit.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // Focus moves only while saving, when a validation has failed. For an edit control, all of its
    // text is selected (0 to -1). The CUserException is thrown in either case.
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // A control already bound to a window is left as it is, so repeated exchanges do not subclass
    // it again.
    if (control.m_hWnd)
        return;
    HWND window = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(window))
        AfxThrowInvalidArgException();  // bound to another object already
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    CWnd* window = CWnd::FromHandle(control);
    // Saving copies the control's text into value. Loading writes value into the control.
    if (dx->m_bSaveAndValidate) {
        window->GetWindowText(value);
        return;
    }
    // Setting an unchanged text would still tell the parent of a change.
    CString current;
    window->GetWindowText(current);
    if (current != value)
        window->SetWindowText(value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    // Saving stores the BM_GETCHECK state. Besides checked and unchecked, this can be
    // BST_INDETERMINATE for a three-state box.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    // Saving starts from -1, which stays when no button in the group is checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    // The group: from the first control up to the next with WS_GROUP.
    int index = 0;
    for (HWND radio = control; radio; radio = ::GetWindow(radio, GW_HWNDNEXT)) {
        if (radio != control && (::GetWindowLongW(radio, GWL_STYLE) & WS_GROUP))
            break;
        // Controls that are not radio buttons are skipped and take no index.
        if (!(::SendMessageW(radio, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            // The index counts radio buttons only: with three buttons and the third checked, value
            // becomes 2. If more than one is checked, the last one wins. Loading with -1 unchecks
            // every button.
            if (::SendMessageW(radio, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
                value = index;
        } else {
            ::SendMessageW(radio, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count)
{
    // Loading sets the edit control's limit, so this call must follow the DDX_Text of the same
    // control. Saving checks the length.
    if (!dx->m_bSaveAndValidate) {
        if (dx->m_hWndLastControl && dx->m_bEditLastControl)
            ::SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
        return;
    }
    // A length equal to count passes. With count 10, an 11-character string fails.
    if (value.GetLength() > count) {
        // The user is told, with the count as the only thing formatted.
        CString prompt;
        prompt.Format(L"Please enter no more than %d characters.", count);
        LPCWSTR caption = AfxGetAppName();
        ::MessageBoxW(dx->m_pDlgWnd->m_hWnd, prompt, caption ? caption : L"", MB_OK | MB_ICONEXCLAMATION);
        // Fail throws, so nothing after this call runs.
        dx->Fail();
    }
}
