// The result page (template 145): one overall result, a heading, an icon
// and a message made from the wizard's result code. The sheet keeps it as a
// member and never adds it, so it is not shown; the update page shows each
// printer's result instead.
#pragma once

#include "win/classlib/classlib.h"

class CDlgError : public CPropertyPage {
public:
    enum IconKind { kSuccessIcon = 0, kWarningIcon = 1, kErrorIcon = 2, kNoIcon = 100 };

    CDlgError();
    ~CDlgError() override;

    // Heading, message and icon from the result code (GetWizardResultCode);
    // a code outside the table leaves them as they were.
    void SetErrorMessage();
    const CString& Heading() const { return m_heading; }
    const CString& Message() const { return m_message; }
    int IconKindShown() const { return m_iconKind; }

    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    // The banner and the icon of the result at the hidden marker 1124.
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    CString m_heading;
    CString m_message;
    int m_iconKind = kNoIcon;
    CBrush m_background;
    ULONG_PTR m_gdiplus = 0;
};
