// The wizard's second page (template 129): the firmware update notice with
// its warning in red on a grey panel (the hidden group box), the warning
// icon at its hidden marker. A text page: Next always goes on.
#pragma once

#include "app/htmlview/MarkupStatic.h"
#include "win/classlib/classlib.h"

class CDlgLicense : public CPropertyPage {
public:
    CDlgLicense();
    ~CDlgLicense() override;

    BOOL OnSetActive() override;
    // The notice's markup: the agreement text, the warning in red.
    static CString NoticeText();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();

    CBrush m_background;
    CBrush m_panel;
    CWnd* m_sheet = nullptr;
    CMarkupStatic m_title, m_notice, m_intro, m_last;
    CFont m_heading, m_normal;
    ULONG_PTR m_gdiplus = 0;
};
