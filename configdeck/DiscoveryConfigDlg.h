// The discovery settings page (template 9120): four discovery protocols to
// tick. It only presents them: nothing is loaded or stored, the boxes start
// unticked at every opening, and OK and Cancel both close the sheet.
#pragma once

#include "win/classlib/classlib.h"
#include "win/classlib/propsheet.h"

class CNetworkConfigDlg;

class CDiscoveryConfigDlg : public CPropertyPage {
public:
    explicit CDiscoveryConfigDlg(CNetworkConfigDlg* sheet);
    ~CDiscoveryConfigDlg() override = default;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CNetworkConfigDlg* m_sheet;
    WORD m_languageId = 1033;
};
