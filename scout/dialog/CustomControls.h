// The search dialog's small controls: the range search's address fields,
// the address and login edits, and the search-mode button windows.
#pragma once

#include "win/classlib/classlib.h"

// An address field that takes keys only while the flag it points at is 1
// (the dialog's idle flag: no search runs), and never Ctrl+A, C, V, X or Z.
// Its digits show light grey while it refuses keys.
class CMyIPAddressCtrl : public CIPAddressCtrl {
public:
    explicit CMyIPAddressCtrl(int* pEnabled);
    ~CMyIPAddressCtrl() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    int* m_pEnabled;

protected:
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    bool Enabled() const { return m_pEnabled && *m_pEnabled; }
};

// An edit painted through a memory DC on grey with a white foot; with the
// owner's look it draws its text itself, in bold (password characters as
// they are), and with the enabled look off it is read-only to keys and
// light grey.
class CBrisk2_MyEdit : public CEdit {
public:
    CBrisk2_MyEdit();
    ~CBrisk2_MyEdit() override;

    void SetEnabledLook(int on);
    void SetOwnerText(int on) { m_bOwnerText = on; }
    BOOL PreTranslateMessage(MSG* msg) override;

    CFont m_fontText;
    CString m_strText;
    int m_bFocused = 0;
    int m_bOwnerText = 0;
    int m_bFontApplied = 0;
    int m_bEnabledLook = 1;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* previous);
    afx_msg void OnKillFocus(CWnd* next);
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_ownerBack;
};

// A button that draws a title and a description over its standard look,
// double-buffered.
class CAdvanceButton : public CButton {
public:
    CAdvanceButton();
    ~CAdvanceButton() override;

    CString m_strTitle = L"Plz Input Text";
    CString m_strDescription = L"Plz Input Text\r\nINput Text!";
    CFont m_fontDescription;
    CFont m_fontTitle;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
