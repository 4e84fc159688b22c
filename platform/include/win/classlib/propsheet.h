// The class library's property sheets and pages (win/prsht.h).
//
// A CPropertySheet runs modally (DoModal) as the class library's dialogs do:
// its owner disabled, every message through the PreTranslateMessage walk,
// the sheet's own keys taken through PSM_ISDIALOGMESSAGE. Its window is
// bound to the object before WM_INITDIALOG, whose default (OnInitDialog)
// makes the first page. A CPropertyPage is a CDialog whose window the sheet
// makes the first time the page shows, when its OnInitDialog runs; the
// sheet's notifications reach its virtual functions.
#pragma once

#include <vector>

#include "win/classlib/dialog.h"
#include "win/classlib/tabctrl.h"
#include "win/prsht.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    // The page's template and the string id of its tab's caption (0: the
    // template's caption), from the current module state's resources.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    PROPSHEETPAGEW m_psp;

    // PSN_SETACTIVE: FALSE refuses to show. The default gives the controls
    // the members again after the first time.
    virtual BOOL OnSetActive();
    // PSN_KILLACTIVE: FALSE keeps the page. The default takes the members
    // from the controls (UpdateData).
    virtual BOOL OnKillActive();
    // PSN_WIZBACK, PSN_WIZNEXT: 0 the page before or after, -1 stays, a
    // template id goes to that page.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // PSN_WIZFINISH: FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish();
    // PSN_QUERYCANCEL: FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();
    // PSN_RESET: the sheet was cancelled.
    virtual void OnReset();
    // A page's OK and Cancel end nothing: the sheet does.
    void OnOK() override;
    void OnCancel() override;
    // The sheet takes the dialog keys of its pages.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    CPropertySheet* GetParentSheet() const;

private:
    bool firstSetActive_ = true;
    friend INT_PTR CALLBACK AfxPropPageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    // The caption as a string id of the current module state's resources,
    // or as a text.
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

    PROPSHEETHEADERW m_psh;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    // The page shown (the start page before the sheet runs).
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(LPCWSTR text, UINT style = 0);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD flags);
    // The sheet's tab control (hidden in a wizard); null before it runs.
    CTabCtrl* GetTabControl();
    BOOL PressButton(int button);

    // IDOK (a wizard: ID_WIZFINISH) or IDCANCEL as the sheet ended, the
    // value given to EndDialog, or -1 when the sheet cannot be made.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL ContinueModal() override;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    afx_msg void OnNcDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CWnd* parent_;
    CString caption_;
    std::vector<CPropertyPage*> pages_;
    std::vector<PROPSHEETPAGEW> records_;
    CTabCtrl tab_;
};

// The dialog procedure of the class library's pages: WM_INITDIALOG binds the
// page's window to its object and runs OnInitDialog.
INT_PTR CALLBACK AfxPropPageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
