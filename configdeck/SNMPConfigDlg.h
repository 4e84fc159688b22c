// The SNMP settings page (template 9119): SNMPv1/v2 with a community, or
// SNMPv3 with a user, the authentication algorithm (MD5 or SHA), the
// authentication and privacy passwords and the fixed privacy algorithm DES.
// It loads the vendor's stored settings when it opens, checks the input as
// it is typed, stores the chosen version's settings on OK and closes the
// sheet; Cancel closes the sheet and stores nothing.
#pragma once

#include "configdeck/SNMPEdit.h"
#include "win/classlib/classlib.h"
#include "win/classlib/propsheet.h"
#include "win/classlib/tooltipctrl.h"

class CNetworkConfigDlg;

class CSNMPConfigDlg : public CPropertyPage {
public:
    explicit CSNMPConfigDlg(CNetworkConfigDlg* sheet);
    ~CSNMPConfigDlg() override = default;

    BOOL OnInitDialog() override;
    // Every message passes the tool tip first, so it sees the mouse over
    // the edits.
    BOOL PreTranslateMessage(MSG* msg) override;

    // OK (9040) enabled by the chosen version's rule.
    void ValidateInput();

protected:
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedCancel();
    afx_msg void OnBnClickedSnmpV12();
    afx_msg void OnBnClickedSnmpV3();
    afx_msg void OnBnClickedShowAuth();
    afx_msg void OnBnClickedShowPriv();
    afx_msg void OnEnChange();
    DECLARE_MESSAGE_MAP()

private:
    CString Text(UINT id) const;
    // The hint of an edit whose label is the text id.
    CString EmptyHint(UINT labelId) const;
    void EnableControls(const int* ids, size_t count, BOOL enable);
    void ShowPassword(CSNMPEdit& edit, int checkId);
    // The stored settings into the strings and the combo; the stored version.
    unsigned LoadSettings();

    CNetworkConfigDlg* m_sheet;
    CToolTipCtrl m_toolTip;
    CString m_community;
    CSNMPEdit m_communityEdit;
    CComboBox m_algorithmBox;
    CSNMPEdit m_authPasswordEdit;
    CSNMPEdit m_privPasswordEdit;
    CSNMPEdit m_userNameEdit;
    CString m_userName;
    CString m_privPassword;
    CString m_authPassword;
    WORD m_languageId = 1033;
};
