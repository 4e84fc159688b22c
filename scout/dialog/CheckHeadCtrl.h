// The device list's header: 18 pixels high, painted from the library's
// strip pictures, with a hot look for the column under the mouse, the sort
// arrow of the sort column and the check-all box in column 0; and the
// off-screen DC it paints through.
#pragma once

#include "scout/service/PrinterInfo.h"
#include "win/classlib/classlib.h"

class CCheckListCtrl;

// A memory DC over a rectangle of a target DC: what is drawn into it reaches
// the target, at the same place, when the object goes.
class CMemDC : public CDC {
public:
    CMemDC(CDC* target, const CRect& rect);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

private:
    CBitmap* m_pBitmap = nullptr;
    CBitmap* m_pOldBitmap = nullptr;
    CDC* m_pTargetDC = nullptr;
    CRect m_rect;
};

class CCheckHeadCtrl : public CHeaderCtrl {
public:
    CCheckHeadCtrl();
    ~CCheckHeadCtrl() override;

    static constexpr int kHeight = 18;
    static constexpr int kColumns = 6;

    void SetDialogMode(int mode) { m_nDialogMode = mode; }
    // The column under the last mouse position, -1 for none.
    int HitTestColumn();
    // Appends the parent list's selected rows, lowest first; true when it
    // appended one.
    bool GetSelectedRows(std::vector<int>& rows);
    // Notes the parent list's check, selection and current row on their
    // records, then, with a sort column, puts the records in its order and
    // rewrites the rows from them.
    void ApplySort();

    // The check-all box's pictures: 0 unchecked, 1 unchecked hot, 2 checked,
    // 3 checked hot.
    CImageList m_imageList;
    int m_nHeight = 0;
    CPoint m_ptMouse{-1, -1};
    int m_nHoverColumn = -1;
    int m_nPressedColumn = -1;
    int m_bTracking = 0;
    int m_bHot = 0;
    CFont m_textFont;
    int m_bButtonDown = 0;
    int m_nSortColumn = -1;
    int m_nSortOrder[kColumns] = {-1, -1, -1, -1, -1, -1};
    int m_bSortEnabled = 1;
    int m_nDialogMode = 1;
    PrinterInfoList* m_pRows = nullptr;

protected:
    void PreSubclassWindow() override;

    afx_msg void OnItemClick(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg LRESULT OnMouseHoverMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CCheckListCtrl* List() const;
    int ItemWidth(int item);
    int ItemImage(int item);
    void SetItemImage(int item, int image);
    // A strip picture drawn into dc: at its own size, stretched over width,
    // or with white left out.
    void DrawStrip(CDC* dc, UINT id, int x, int width);
    void DrawArrow(CDC* dc, UINT id, int x, int y);

    friend class CCheckListCtrl;
};
