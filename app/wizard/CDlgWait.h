// The "Searching..." box (template 155): a progress bar that moves one step
// a second (1, 2, ..., 10, 0, 1, ...) to show that something is under way.
// It has no buttons and swallows Esc; Alt+F4 and the dialog manager's cancel
// do not end it either: only its owner ends it, with EndDialog. While
// it runs it dispatches what waits in the thread's queue, so the owner's
// timers keep firing; a quit message met there is posted again for the
// loop outside. The quiet flag leaves caption and message empty. The bar
// stands on a light track in a one-pixel frame, as the skin draws it; every
// other control takes the white background.
#pragma once

#include "app/htmlview/MarkupStatic.h"
#include "win/classlib/classlib.h"

class CDlgWait : public CDialog {
public:
    // Also starts GDI+; the token is one value for the process (two wait
    // dialogs are never alive at once), and the destructor shuts it down.
    CDlgWait(int quiet, CWnd* parent = nullptr);
    ~CDlgWait() override;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Nothing: the search it waits for goes on, and so does the dialog.
    void OnCancel() override;

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void LoadTexts();
    // Dispatches the messages already waiting, one at a time, until none is
    // left; a quit message ends that and is posted again.
    void PumpWaitingMessages();

    int m_quiet = 0;
    CProgressCtrl m_progress;
    CBrush m_background;
    CBrush m_track;
    CFont m_titleFont;
    unsigned m_step = 0;
    CMarkupStatic m_message;
    CFont m_textFont;
};
