// The search dialog's device list: one row per found device in report view,
// drawn by the control itself (row stripes, check boxes, status marks, the
// current row in bold blue, chosen rows), with its own click model per
// dialog mode and the header of CheckHeadCtrl.h.
#pragma once

#include <map>
#include <vector>

#include "scout/dialog/CheckHeadCtrl.h"
#include "scout/service/PrinterInfo.h"
#include "win/classlib/classlib.h"

class CBrisk2_ToolTipDlg;

class CCheckListCtrl : public CListCtrl {
public:
    CCheckListCtrl();
    ~CCheckListCtrl() override;

    static constexpr int kRowHeight = 28;
    static constexpr COLORREF kStripeEven = RGB(255, 255, 255);
    static constexpr COLORREF kStripeOdd = RGB(245, 245, 245);

    // The dialog mode (1 to 5) and whether mode 1 shows the Error and
    // Warning marks; the header follows the mode.
    void SetDialogMode(int mode, bool showStatusIcon);
    // Switches sorting by header clicks on or off.
    void EnableHeaderCheck(bool on);
    // While a search fills the list the check rule, the status marks and
    // the notice are off; the end of it redraws the list.
    void SetSearching(int on);
    // Shows the check-all box in the header (once).
    BOOL ShowHeaderCheckBox();
    // While deferred, the check-all box does not follow each change of a
    // row's state; the end of it sets the box once, when a row changed.
    void DeferHeaderCheck(bool defer);

    int GetCurSel() const { return m_nCurSel; }
    void SetCurSel(int row) { m_nCurSel = row; }
    void SelectItem(int row, bool select);
    bool IsItemSelected(int row) const;
    // Item data 1, then the check box.
    void SetItemCheck(int row, bool check);
    void SetFocusItem(int row);
    // Makes a row the chosen one: selected, checked, its texts the chosen
    // address and name. A row outside the list is ignored.
    void SetSelectedItem(int row);
    bool GetSelectedItems(std::vector<int>& rows) const;
    int GetSelectedIndex() const { return m_nSelectedIndex; }
    // Index -1: the chosen row's text; a stored row's text; else empty.
    CString GetSelectedAddress(int index) const;
    CString GetSelectedName(int index) const;
    void SetSelectedAddress(const CString& text, int index);
    void SetSelectedName(const CString& text, int index);
    void RemoveSelectedAddress(const CString& text, int index);
    void RemoveSelectedName(const CString& text, int index);
    // Draws the offline marks of the rows of the device again (update mode).
    void UpdatePrinterInfo(const PrinterInfo& info);
    bool GetStatusRequested() const { return m_bStatusRequested; }
    void SetStatusRequested(bool requested) { m_bStatusRequested = requested; }

    // The notice pop-up of the rows with an error or warning (mode 2): made
    // once (hidden), hidden when it is enabled.
    void CreateNotice();
    void HideNotice();
    CBrisk2_ToolTipDlg* m_pToolTip = nullptr;

    CCheckHeadCtrl m_header;
    int m_bHover = 0;
    int m_bTracking = 0;
    int m_bButtonDown = 0;
    HBITMAP m_hLoginBitmap = nullptr;
    HBITMAP m_hWarningBitmap = nullptr;
    HBITMAP m_hErrorBitmap = nullptr;
    HBITMAP m_hOfflineBitmap = nullptr;
    bool m_bCtrlDown = false;
    bool m_bShiftDown = false;
    bool m_bRightButtonDown = false;
    bool m_bKeyADown = false;
    PrinterInfo m_updatedInfo;
    // The rows' records in display order.
    PrinterInfoList m_rows;
    int m_bHeaderCheckOn = 0;
    COLORREF m_crChosenText = RGB(0, 0, 0);
    COLORREF m_crChosenBack = RGB(214, 227, 235);
    int m_nTipRow = -1;
    CPoint m_ptMouse{0, 0};
    int m_nDialogMode = 1;
    int m_nCurSel = -1;
    int m_nSelectedIndex = -1;
    CString m_strSelectedAddress;
    std::vector<CString> m_selectedAddresses;
    CString m_strSelectedName;
    std::vector<CString> m_selectedNames;
    bool m_bStatusRequested = false;
    bool m_bShowStatusIcon = true;
    CImageList m_checkImages;
    int m_bSearching = 0;
    // The check rule unchecks through changes that come back to it: it runs once.
    bool m_bUnchecking = false;
    // Chosen rows: their number, the set (row to row) and the anchor of
    // Shift-clicks.
    int m_nCheckedCount = 0;
    std::map<int, int> m_selectedRows;
    int m_nLastSelectedRow = -1;

protected:
    void PreSubclassWindow() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnSetFocus(CWnd* previous);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg LRESULT OnMouseHoverMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    int StateImage(int row) const;
    void SetStateImage(int row, int image);
    int FirstColumnWidth() const;
    // The chosen and selected flags of a row while it is painted, keeping
    // the set of chosen rows in line; a selected flag given is the one the
    // row's painting began with.
    void ChosenAndSelected(int row, bool& chosen, bool& selected, const bool* carried);
    void ChosenRowsChanged();
    void DrawCheckBox(CDC* dc, int row);
    // The status mark of one row, over its painted row.
    void DrawStatusMark(CDC* dc, int row, int w0);
    void DrawMark(CDC* dc, HBITMAP bitmap, int x, int y);
    HBITMAP StatusMark(const PrinterInfo& record, int* dx, int* dy) const;
    void ClickMode5(int row, bool ctrl, bool shift, bool keyA);
    // false: the click took the check box alone (the standard handling only).
    bool ClickMode1(int row, int column, CPoint point, bool ctrl, bool shift, bool keyA);
    void TellParentOfClick(CPoint point);
    void StoreRowTexts(int row);
    // The bold copy of the font the rows are drawn with.
    HFONT BoldFont(HDC dc);

    // The check-all box: its update deferred, and a row's state changed meanwhile.
    bool m_bHeaderCheckDeferred = false;
    bool m_bHeaderCheckDue = false;
    void UpdateHeaderCheck();
    bool m_bRowSelected = false;  // from a row's pre-paint to its post-paint
    bool m_bBoldSelected = false;
    HFONT m_hBoldFont = nullptr;
    HFONT m_hBoldSource = nullptr;
};
