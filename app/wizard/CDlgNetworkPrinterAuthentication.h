// The network printer's login dialog (template 235): the printer's model and
// address, an ID and a password of at most 18 characters each. OK checks
// them through the wizard sheet's engine binding and hands an accepted login
// to the sheet; a refused one shows the red error line and the dialog stays.
// Esc does nothing; Cancel, the close box and Alt+F4 end it with IDCANCEL.
#pragma once

#include "app/htmlview/MarkupStatic.h"
#include "win/classlib/classlib.h"

class CZELPropertySheet;

class CDlgNetworkPrinterAuthentication : public CDialog {
public:
    // The parent is the wizard sheet; OK relies on it.
    CDlgNetworkPrinterAuthentication(const CString& address, CWnd* parent);
    ~CDlgNetworkPrinterAuthentication() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    // The error line's colour: red 237, green 57, blue 53.
    static constexpr COLORREF kErrorColour = 0x003539ED;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The close box and Alt+F4 (Esc is swallowed before): IDCANCEL, as Cancel.
    void OnCancel() override;
    void OnOK() override;

    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedCancel();
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();

    CFont m_buttonFont;
    CBrush m_background;
    HICON m_icon = nullptr;
    CString m_address;
    CString m_id;
    CString m_password;
    CMarkupStatic m_statics[9];
    CFont m_textFont;
    CZELPropertySheet* m_sheet = nullptr;
};
