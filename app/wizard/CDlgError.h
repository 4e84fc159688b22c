// The result page (template 145): one overall result, a heading, an icon
// and a message made from the wizard's result code. The sheet keeps it as a
// member and never adds it, so it is not shown; the update page shows each
// printer's result instead. Shown in a sheet, it offers Finish only, closes
// without asking and, with a wait pending, puts up a quiet wait box at its
// first timer tick that the next tick ends.
#pragma once

#include "app/htmlview/MarkupStatic.h"
#include "win/classlib/classlib.h"

class CDlgWait;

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

    // Whether the page's next activation puts up the quiet wait box.
    void SetPendingWait(bool pending) { m_pendingWait = pending; }
    bool PendingWait() const { return m_pendingWait; }
    // The wait box while it is up, else null.
    CDlgWait* WaitShown() const { return m_wait; }

    BOOL OnSetActive() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    // The banner and the icon of the result at its hidden marker.
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    // Timer 1011: the first tick with a wait pending runs the quiet wait
    // box; a later tick ends it and stops the timer.
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSetFocus(CWnd* previous);
    DECLARE_MESSAGE_MAP()

private:
    CString m_heading;
    CString m_message;
    int m_iconKind = kNoIcon;
    CBrush m_background;
    CMarkupStatic m_headingText;
    CMarkupStatic m_messageText;
    CFont m_pageFont;
    CFont m_headingFont;
    bool m_pendingWait = false;
    CDlgWait* m_wait = nullptr;
    ULONG_PTR m_gdiplus = 0;
};
