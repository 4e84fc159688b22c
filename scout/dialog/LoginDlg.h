// The small modal dialog that asks for the ID and password of a printer's
// web login (template 252). It edits three variables of its caller in place
// and checks nothing itself: the caller runs the login with what was typed.
#pragma once

#include "scout/dialog/CustomControls.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"

constexpr UINT IDD_LOGIN_DIALOG = 252;

class CBrisk2_LoginDlg : public CDialog {
    DECLARE_DYNAMIC(CBrisk2_LoginDlg)

public:
    // The three variables must outlive DoModal; they are written on OK only.
    CBrisk2_LoginDlg(CString* id, CString* password, int* saveId, WORD langId, CWnd* parent = nullptr);
    ~CBrisk2_LoginDlg() override;
    CBrisk2_LoginDlg(const CBrisk2_LoginDlg&) = delete;
    CBrisk2_LoginDlg& operator=(const CBrisk2_LoginDlg&) = delete;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    CString* m_pstrId;
    CString* m_pstrPassword;
    int* m_pnSaveId;
    HBRUSH m_hCtlBrush = nullptr;
    CFont m_fontButton;
    CFont m_fontMessage;
    CFont m_fontLabel;
    WORD m_wLangId;
    CBrisk2_MyEdit m_editId;
    CBrisk2_MyEdit m_editPassword;
    CButton m_checkSaveId;
    CStatic m_staticIdLabel;
    CStatic m_staticPasswordLabel;
    CStatic m_staticMessage;
    CButton m_btnOk;
    CButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnBnClickedOk();
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
