// What the list view's files share: its state, its geometry and the work
// each file does for the others.
#pragma once

#include <string>
#include <vector>

#include "control.h"

namespace tessel::platform::comctl::listview {

struct Item {
    std::vector<std::wstring> texts;  // by column; texts[0] is the label
    int image = 0;
    UINT state = 0;
    LPARAM lParam = 0;
    int indent = 0;
};

// The list keeps what the header does not: widths, texts and order of the
// columns are the header's items.
struct Column {
    int fmt = LVCFMT_LEFT;
    int subItem = 0;
    int image = I_IMAGENONE;
};

struct State : ControlState {
    HWND header = nullptr;
    std::vector<Column> columns;
    std::vector<Item> items;
    DWORD exStyle = 0;
    COLORREF bk = 0;
    COLORREF text = 0;
    COLORREF textBk = 0;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST checkImages = nullptr;  // made for LVS_EX_CHECKBOXES, always the control's
    int top = 0;                       // the first row shown
    int scrollX = 0;                   // pixels scrolled to the right
    int origin = 0;                    // where the rows start, below the header
    int rowHeight = 1;
    int mark = -1;  // the selection mark
    bool focus = false;
    int wheel = 0;  // wheel delta not yet scrolled
    bool layingOut = false;
    bool painting = false;
    bool sizedAgain = false;
    // A left press on the control, reported as NM_CLICK at its release.
    bool pressed = false;
    LVHITTESTINFO press{};
    UINT pressKeys = 0;
    // The info tip: its tool tip and what it shows for.
    HWND tip = nullptr;
    int tipItem = -1;
    int tipSubItem = -1;
    std::wstring tipText;
};

// Texts are drawn this far into their columns.
constexpr int kTextInset = 6;

inline int Count(const State& s)
{
    return static_cast<int>(s.items.size());
}

inline bool ValidItem(const State& s, int i)
{
    return i >= 0 && i < Count(s);
}

inline bool ValidSubItem(const State& s, int sub)
{
    return sub == 0 || (sub > 0 && sub < static_cast<int>(s.columns.size()));
}

// Geometry (listview_paint.cpp). Column rectangles are in client
// coordinates, as wide as the header's items, over the whole row height of
// the row they are asked for; columns come in display order in Columns.
struct ColumnPlace {
    int index;
    int left;
    int right;
};
std::vector<ColumnPlace> Columns(const State& s);
int TotalWidth(const State& s);
int RowTop(const State& s, int i);
int PerPage(const State& s);
RECT ItemBounds(const State& s, int i);
// Column 0's parts in a row: the state image, the small image and the label.
struct Parts {
    RECT cell;
    RECT stateImage;
    RECT icon;
    RECT label;
};
Parts ColumnZeroParts(const State& s, int i);
// LVM_GETSUBITEMRECT's rectangle; false for an item or sub-item out of range.
bool SubItemRect(const State& s, int i, int sub, int code, RECT* rect);
LVHITTESTINFO HitTest(const State& s, POINT point);
int RowHeight(const State& s);

// Painting (listview_paint.cpp): the background in the list's colour,
// then the rows as custom draw lets them be drawn.
void Paint(State& s, HDC dc);

// Layout (listview.cpp): the scroll bars set to the rows and the columns;
// an item scrolled into view (or, with partialOk, partly into view).
void UpdateScrollBars(State& s);
bool EnsureVisible(State& s, int i, bool partialOk);

// States (listview_items.cpp). Every change is asked of the parent and
// reported to it; the parent may refuse it, or take the item or the list
// away meanwhile.
bool ChangeState(State& s, int i, UINT newState);
void ClearOthers(State& s, int keep, UINT mask);
bool SetItemState(State& s, int i, UINT value, UINT mask);
int FocusedItem(const State& s);
void SelectRange(State& s, int first, int last, int focused);
void MoveFocus(State& s, int i);
void ToggleCheck(State& s, int i);

// Items and columns (listview_items.cpp), as the LVM_ messages ask for them.
int InsertItem(State& s, const LVITEMW* source);
bool DeleteItem(State& s, int i);
void DeleteAllItems(State& s);
bool SetText(State& s, int i, int sub, LPCWSTR text);
bool SetItem(State& s, const LVITEMW* source);
bool GetItem(const State& s, LVITEMW* target);
int GetItemText(const State& s, int i, LVITEMW* target);
int InsertColumn(State& s, int position, const LVCOLUMNW* source);
bool GetColumn(const State& s, int i, LVCOLUMNW* target);
int ColumnWidth(const State& s, int i);
bool SetColumnWidth(State& s, int i, int width);
int NextItem(const State& s, int start, UINT flags);

// Input (listview_input.cpp): the mouse, the keyboard and the info tip that
// follows the mouse, with the text it asks for (TTN_NEEDTEXTW).
void ButtonDown(State& s, WPARAM keys, POINT point);
void ButtonUp(State& s);
bool KeyDown(State& s, WPARAM key);
void TrackInfoTip(State& s, const MSG& msg);
void InfoTipText(State& s, NMTTDISPINFOW* info);

}  // namespace tessel::platform::comctl::listview
