// The wizard's two-button message box (template 172): caption, message,
// button texts and answer chosen by a code. 0 asks whether to leave the
// wizard, 4 and 5 whether to try a USB or network printer again, 9 is the
// about box; 1 and 2 offer the download of a newer version (OK opens it in
// the browser). Only its two buttons end it: Esc, Alt+F4 and the dialog
// manager's cancel leave it open, so every way out sets or keeps an answer.
#pragma once

#include "app/htmlview/MarkupStatic.h"
#include "app/wizard/CZELClientHelper.h"
#include "win/classlib/classlib.h"

class CDlgMinVer : public CDialog {
public:
    CDlgMinVer(int* code, CWnd* parent = nullptr);
    CDlgMinVer(const VersionRecord& version, int* code, CWnd* parent = nullptr);
    ~CDlgMinVer() override;

    // 1 after construction; what the last button made of it (see the
    // answer table in OnBnClickedOk and OnBnClickedCancel).
    BYTE GetAnswer() const { return m_answer; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Does nothing: this dialog ends through its buttons only.
    void OnCancel() override;

    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedCancel();
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();
    // Puts the OK button in the middle, its bottom 10 pixels above the
    // client area's bottom (codes without a Cancel button).
    void CentreOkButton();
    void OpenDownloadUrl();

    CFont m_buttonFont;
    CBrush m_background;
    HICON m_icon = nullptr;
    BYTE m_answer = 1;
    CString m_versionTexts[6];
    int m_code = 0;
    CMarkupStatic m_message;
    CFont m_textFont;
};
