// The notice pop-up of the device list: a balloon under a row whose device
// has an error or a warning, with its icon, one line of text and a small
// close button (template 5001). The list control creates it once, then
// moves, fills, shows and hides it.
#pragma once

#include "win/classlib/classlib.h"
#include "win/classlib/tooltipctrl.h"
#include "win/cstring.h"

constexpr UINT IDD_NOTICE_POPUP = 5001;

// A button drawn from a strip of four frames side by side: 0 normal, 1
// pressed, 2 hovered, 3 disabled.
class CBrisk2_HoverButton : public CBitmapButton {
    DECLARE_DYNAMIC(CBrisk2_HoverButton)

public:
    CBrisk2_HoverButton() = default;
    ~CBrisk2_HoverButton() override;
    // Loads the strip from the library's module and sizes the button to one
    // frame.
    BOOL LoadFrames(UINT bitmapId);
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The frame DrawItem puts for the state (item state flags).
    int FrameFor(UINT itemState) const;

    int m_bHover = 0;
    CSize m_sizeFrame{0, 0};
    CBitmap m_frameStrip;
    int m_bTracking = 0;
    CToolTipCtrl m_toolTip;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnMouseHoverMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// A static that fills itself and draws its text in one of three fonts in a
// text rectangle of its own.
class CBrisk2_Static : public CStatic {
public:
    CBrisk2_Static();
    ~CBrisk2_Static() override;

    void SetTextRight(int right) { m_nTextRight = right; }
    void SetTextBottom(int bottom) { m_nTextBottom = bottom; }
    void SetTextLeft(int left)
    {
        m_nTextLeft = left;
        m_bTextLeftSet = 1;
    }
    void SetFillColor(COLORREF color) { m_crFill = color; }
    void SetFontChoice(int choice) { m_nFontChoice = choice; }

    CFont m_fontLarge;
    CFont m_fontSmall;
    CFont m_fontNormal;
    COLORREF m_crFill = RGB(214, 214, 214);
    int m_nTextLeft = 25;
    int m_nFontChoice = 1;
    int m_nTextRight = 150;
    int m_nTextBottom = 19;
    int m_bTextLeftSet = 0;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CBrisk2_ToolTipDlg : public CDialog {
    DECLARE_DYNAMIC(CBrisk2_ToolTipDlg)

public:
    CBrisk2_ToolTipDlg(int kind, CWnd* parent);
    ~CBrisk2_ToolTipDlg() override;
    CBrisk2_ToolTipDlg(const CBrisk2_ToolTipDlg&) = delete;
    CBrisk2_ToolTipDlg& operator=(const CBrisk2_ToolTipDlg&) = delete;

    void SetKind(int kind) { m_nKind = kind; }
    void SetState(int state) { m_nState = state; }
    void SetAnchorRect(int left, int top, int right, int bottom) { m_rcAnchor = CRect(left, top, right, bottom); }
    void SetText(const CString& text) { m_strText = text; }
    void SetTopIndex(int top) { m_nTopIndex = top; }
    void ApplyText();
    // The background for the row (5016 under the selection, else by kind)
    // and the icon for the state.
    void LoadBitmaps(int rowSelected);
    // Under list row `row`: left = anchor left + 24, top = anchor top + 38 +
    // 28 x (row - top index), 342 x 90.
    void Relayout(int row);
    // The window region that leaves the frame out.
    void ApplyRegion();

    BOOL OnInitDialog() override;

    CButton m_btnOk;
    CButton m_btnCancel;
    CBrisk2_Static m_staticText;
    CBrisk2_HoverButton m_btnClose;
    HBITMAP m_hBackground = nullptr;
    HBITMAP m_hIcon = nullptr;
    int m_nTopIndex = 0;
    int m_nKind;
    int m_nState = 0;
    CRect m_rcAnchor{0, 0, 0, 0};
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnBnClickedClose();
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
