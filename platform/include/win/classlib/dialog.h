// The class library's dialogs: CDialog over the dialog manager
// (win/dialog.h), modal with DoModal or modeless with Create.
//
// A modal dialog disables its owner (the parent given, else the main
// window, the top-level window of either) and runs the class library's
// nested loop, each message going through the PreTranslateMessage walk, the
// dialog's own taking the dialog keys (IsDialogMessageW); the loop ends with
// EndDialog, with WM_QUIT (posted again for the loop outside) or when the
// dialog's window goes (its owner destroyed, say). WM_INITDIALOG reaches
// OnInitDialog, whose default moves the members to the controls
// (UpdateData(FALSE)); OnOK moves them back and ends the dialog with IDOK,
// OnCancel ends it with IDCANCEL.
#pragma once

#include "win/classlib/datax.h"
#include "win/dialog.h"
#include "win/resource.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCWSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless: the dialog from the module's resources (the current module
    // state's resource module) or from a template in memory.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCWSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr, HINSTANCE instance = nullptr);
    // Modal: the template of the constructor, or one given here.
    BOOL InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent = nullptr);
    // The result given to EndDialog; -1 when the dialog could not be made or
    // its loop ended without EndDialog.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;

protected:
    // The dialog's window from the template, bound to this object;
    // EndDialog inside WM_INITDIALOG makes it fail (after OnInitDialog).
    BOOL CreateDlgIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, HINSTANCE instance);
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);

    LPCWSTR m_lpszTemplateName = nullptr;
    LPCDLGTEMPLATEW m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    HWND m_hWndTop = nullptr;  // the top-level window disabled while modal

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the class library's dialogs: WM_INITDIALOG goes to
// the dialog object's OnInitDialog; everything else is the window
// procedure's.
INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
