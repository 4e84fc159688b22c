// The gallery's dialog page: class-library dialogs from the gallery's own
// resources (gallery/resources/resources.txt): the wizard's question, login
// and wait dialogs (templates 172, 235 and 155) and one with a button of
// every kind, a scroll bar, a marquee and a read-only edit.
#pragma once

#include <memory>
#include <vector>

#include "win/classlib/classlib.h"

namespace gallery {

constexpr UINT kQuestionDialog = 172;
constexpr UINT kLoginDialog = 235;
constexpr UINT kWaitDialog = 155;
constexpr UINT kButtonsDialog = 300;

// A white dialog: every control asks its colours of it and gets white.
class CWhiteDialog : public CDialog {
public:
    CWhiteDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

protected:
    BOOL OnInitDialog() override;
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    // Texts of the gallery's string table.
    static CString Text(UINT id);

    CBrush m_brush;
    DECLARE_MESSAGE_MAP()
};

// Template 172: a question answered by its two buttons only (Esc does
// nothing); the answer is 1 for OK, 0 for Cancel.
class CQuestionDialog : public CWhiteDialog {
public:
    explicit CQuestionDialog(CWnd* parent = nullptr) : CWhiteDialog(kQuestionDialog, parent) {}
    BYTE GetAnswer() const { return m_answer; }

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override {}
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedCancel();

    BYTE m_answer = 1;
    DECLARE_MESSAGE_MAP()
};

// Template 235: an ID and a password of at most 18 characters each; OK
// with either empty shows the error line and stays, Esc is swallowed.
class CLoginDialog : public CWhiteDialog {
public:
    explicit CLoginDialog(CWnd* parent = nullptr) : CWhiteDialog(kLoginDialog, parent) {}
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strLoginId;
    CString m_strLoginPassword;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedCancel();

    CEdit m_idEdit;
    CEdit m_passwordEdit;
    CStatic m_errorLine;
    DECLARE_MESSAGE_MAP()
};

// Template 155: a bar from 0 to 10 that moves one step a second (1, 2, ...,
// 10, 0, 1, ...); in the gallery it ends itself after one round.
class CWaitDialog : public CWhiteDialog {
public:
    explicit CWaitDialog(CWnd* parent = nullptr) : CWhiteDialog(kWaitDialog, parent) {}
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR id);

    CProgressCtrl m_progress;
    UINT m_nStep = 1;
    DECLARE_MESSAGE_MAP()
};

// An owner-drawn button that paints itself.
class CSwatchButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override;
};

class CButtonsDialog : public CDialog {
public:
    explicit CButtonsDialog(CWnd* parent = nullptr) : CDialog(kButtonsDialog, parent) {}

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

    CSwatchButton m_swatch;
    CButton m_bitmapButton;
    CScrollBar m_scroll;
    CProgressCtrl m_marquee;
    CBitmap m_bitmap;
    DECLARE_MESSAGE_MAP()
};

// The four dialogs shown modeless side by side, with every face the test
// font (for the page's picture); null entries for those that failed.
std::vector<std::unique_ptr<CDialog>> ShowDialogsPage();

// Runs the dialog of the template modally and prints how it ended, as
// "<template> <result>" and for the login dialog " <id> <password>".
int RunDialog(UINT templateId);

}  // namespace gallery
