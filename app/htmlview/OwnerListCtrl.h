// The owner-drawn report list of the wizard's update page: a list view that
// draws every cell itself. Each cell keeps its own text and background
// colours, a bold flag, an image of the small image list, a check box, a
// progress bar with a caption and a tool tip; a whole row can be disabled
// (grey text, clicks ignored, the arrow keys pass over it).
//
// Every row owns one cell record per column that existed when it was
// inserted (so columns come first); the records are the row's item data and
// go with the row, with DeleteAllItems and with the window. A row index
// must lie in 0 .. count - 1 and a column index in 0 .. columns - 1 and
// below the row's record count; other indexes change nothing and give 0
// (-1 for the inserts, an empty text for the text getters).
//
// The list draws through its parent's reflected NM_CUSTOMDRAW, so the
// parent must be a class-library window. Tool tips show once the page calls
// EnableToolTips on the list: one tool per cell, id row x 1000 + column + 1.
// In-place editing and drop-down choice cells are kept as marks only (the
// cell is marked, its choices and the initial edit text kept); no editor is
// shown.
#pragma once

#include <vector>

#include "win/classlib/listctrl.h"
#include "win/cstring.h"

// One cell of a row. Fields meaningful per row live in the first record.
struct OwnerListCell {
    BOOL enabled = TRUE;  // first record: the row is enabled
    BOOL bold = FALSE;
    BOOL modified = FALSE;  // the user toggled the check box
    int image = -1;         // small image list index, -1 none
    CString toolTip;
    BOOL combo = FALSE;
    BOOL comboSorted = FALSE;
    std::vector<CString>* comboList = nullptr;  // not owned
    int comboListHeight = 10;
    int comboInitialSel = -1;
    BOOL edit = FALSE;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;  // also the bar colour of a progress cell
    BOOL progress = FALSE;
    int progressPos = 0;   // per cent; negative shows the field only
    CString progressText;  // caption; "%d" is the position, "%%" a per-cent sign
    BOOL progressShowText = TRUE;
    int checkState = -1;     // -1 no box, 0 unchecked, 1 checked
    DWORD_PTR itemData = 0;  // first record: the caller's value
};

// The orders of SortChoices.
enum ChoiceOrder {
    kChoiceAscending = 0,
    kChoiceDescending = 1,
    kChoiceAscendingNoCase = 2,
    kChoiceDescendingNoCase = 3,
};

class COwnerListCtrl : public CListCtrl {
public:
    COwnerListCtrl();
    ~COwnerListCtrl() override;

    // Rows.
    int InsertItem(int index, LPCWSTR text);
    int InsertItem(int index, LPCWSTR text, COLORREF textColor, COLORREF bkColor);
    int InsertItem(const LVITEMW* item);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    int GetColumns() const;

    // Cells.
    int SetItem(const LVITEMW* item);
    BOOL SetItemImage(int row, int column, int image);
    BOOL SetItemText(int row, int column, LPCWSTR text);
    // A null text keeps the text; a colour of -1 is the window text or window colour.
    BOOL SetItemText(int row, int column, LPCWSTR text, COLORREF textColor, COLORREF bkColor);
    BOOL SetItemColors(int row, int column, COLORREF textColor, COLORREF bkColor);
    BOOL GetItemColors(int row, int column, COLORREF& textColor, COLORREF& bkColor) const;
    BOOL SetBold(int row, int column, BOOL bold);
    BOOL GetBold(int row, int column) const;
    BOOL SetModified(int row, int column, BOOL modified);
    BOOL GetModified(int row, int column) const;
    BOOL SetRowEnabled(int row, BOOL enabled);
    BOOL GetRowEnabled(int row) const;
    BOOL SetCheckbox(int row, int column, int state);
    int GetCheckbox(int row, int column) const;
    int CountCheckedItems(int column) const;
    // The cell becomes a progress bar at 0 in the colour (red, green, blue);
    // any non-zero showCaption draws the caption.
    BOOL SetCellProgress(int row, int column, int showCaption, LPCWSTR caption, int red, int green, int blue);
    BOOL SetCellProgressPos(int row, int column, int position, int red, int green, int blue);
    BOOL DeleteProgress(int row, int column);
    BOOL SetCellToolTip(int row, int column, LPCWSTR text);
    CString GetCellToolTip(int row, int column) const;
    void DeleteAllToolTips();
    BOOL SetEdit(int row, int column);
    BOOL SetComboBox(int row, int column, BOOL enable, std::vector<CString>* choices, int listHeight, int initialChoice,
                     BOOL sort);
    CString GetComboText(int row, int column) const;
    BOOL SetItemData(int row, DWORD_PTR data);
    DWORD_PTR GetItemData(int row) const;
    int FindRowByItemData(DWORD_PTR data) const;
    // The row's record, or null: for the page's own reading.
    const OwnerListCell* GetCell(int row, int column) const;

    // Selection.
    BOOL SetCurSel(int row, BOOL ensureVisible = FALSE);
    int GetCurSel() const;

    // The cell's rectangle: the sub-item's bounds, column 0 cut at the left
    // edge of the first later column with a width (column 1's without one).
    using CListCtrl::GetSubItemRect;
    BOOL GetSubItemRect(int row, int column, CRect& rect) const;
    // Invalidates the cell (the row for column -1) grown by 2 pixels and
    // updates the window.
    void UpdateSubItem(int row, int column);

    // Sets the width, then again the width the control reports.
    virtual void UpdateColumnWidth(int column, int width);
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;
    // TTN_NEEDTEXTW / TTN_NEEDTEXTA: the cell's tool tip under the cursor
    // into the notification's 80-character buffer.
    virtual BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

    // The choices in place, in one of the four orders.
    static void SortChoices(std::vector<CString>& choices, ChoiceOrder order);

    // The text the empty list shows.
    static const wchar_t* const kEmptyText;
    // The progress caption at a position: "%d" replaced by the position,
    // "%%" by "%", the rest as written; empty gives "<position>%".
    static CString ProgressCaption(const CString& caption, int position);

protected:
    afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
    afx_msg int OnCreate(LPCREATESTRUCTW create);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    using Records = std::vector<OwnerListCell>;

    Records* RecordsOf(int row) const;
    OwnerListCell* CellAt(int row, int column) const;
    Records* MakeRecords(COLORREF textColor, COLORREF bkColor) const;
    void FreeRecords(int row);
    void FreeAllRecords();
    void ReadSystemColors();
    // The colours of a cell with the selection applied.
    void SelectionColors(int row, int column, COLORREF& text, COLORREF& bk) const;
    void DrawCellText(HDC dc, int row, int column, const CRect& cell, COLORREF text, COLORREF bk);
    int DrawCellImage(HDC dc, int row, int column, const CRect& cell, COLORREF bk);
    void DrawCellCheckBox(HDC dc, int row, int column, const CRect& cell, COLORREF text, COLORREF bk);
    void DrawCellProgress(HDC dc, const OwnerListCell& cell, const CRect& rect);
    void StartEdit(int row, int column);

    // System colours, read at construction and on WM_SYSCOLORCHANGE.
    COLORREF colorFace_ = 0, colorHighlightFace_ = 0, colorShadow_ = 0, colorActiveCaption_ = 0;
    COLORREF colorFace2_ = 0, colorShadow2_ = 0, colorButtonText_ = 0, colorGrayText_ = 0;
    COLORREF colorHighlight_ = 0, colorHighlightText_ = 0, colorInactiveCaption_ = 0;
    COLORREF colorInactiveCaptionText_ = 0, colorWindow_ = 0, colorWindowText_ = 0;
    int padding_ = 2;
    BOOL endEllipsis_ = TRUE;
    CString initialEditText_;
};
