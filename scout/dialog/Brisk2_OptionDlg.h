// The SNMP community dialog (template 9083) behind the search dialog's
// "SNMP settings" button: one edit field with the community name that every
// SNMP query of ScoutDlg uses, stored per user under
// HKCU "Software\<vendor>\SNMPCommunityName".
#pragma once

#include "scout/service/IAppHandler.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"

constexpr UINT IDD_COMMUNITY_DIALOG = 9083;

// The community stored under the value valueName of the vendor's key:
// "public" when the key or the value is missing, is no text, is empty or
// does not fit 260 bytes with its terminator (130 characters stored without
// one, as the dialog stores them, count as too long). The search dialog's
// GetSNMPSettings and this dialog read it alike.
CString ReadStoredCommunity(const CString& vendor, const CString& valueName);

class CBrisk2_OptionDlg : public CDialog {
    DECLARE_DYNAMIC(CBrisk2_OptionDlg)

public:
    // The community is longest at this many characters.
    static constexpr int kCommunityLimit = 14;

    CBrisk2_OptionDlg(IAppHandler* handler, HINSTANCE resInstance, WORD langId, CString vendor, CString valueName,
                      CWnd* parent = nullptr);
    ~CBrisk2_OptionDlg() override;
    CBrisk2_OptionDlg(const CBrisk2_OptionDlg&) = delete;
    CBrisk2_OptionDlg& operator=(const CBrisk2_OptionDlg&) = delete;

    // The stored community of the dialog's vendor ("public" when none).
    CString ReadCommunityName(CString valueName);
    // Stores the edit field's text ("public" for an empty field) as the
    // key's default value and as valueName; 1 when the key could be opened
    // or created, else 0 (nothing stored).
    int WriteCommunityName(CString valueName);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg void OnBnClickedOk();
    DECLARE_MESSAGE_MAP()

public:
    // The state, read by the tests.
    CFont m_fontCancelSmall;
    CFont m_fontEdit;
    CFont m_fontText;
    CFont m_fontTitle;
    CFont m_fontButton;
    // The brush of the last colour request it answered itself; deleted at
    // the next request and with the dialog.
    HBRUSH m_hCtlBrush = nullptr;
    WORD m_wLangId = 0;
    // Finnish: its Cancel text takes the smaller font.
    WORD m_wSmallCancelLangId = 1035;
    HINSTANCE m_hResInstance = nullptr;
    CString m_strVendor;
    CString m_strValueName;
    IAppHandler* m_pAppHandler = nullptr;
    CStatic m_staticTitle;
    CStatic m_staticNote;
    CEdit m_editCommunity;
    CButton m_btnOk;
    CButton m_btnCancel;
};
