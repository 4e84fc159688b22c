// The list box ("ListBox") and the drop-down list combo box ("ComboBox"),
// with the combo box's own list ("ComboLBox"); their classes come with the
// common controls (win/commctrl.h).
//
// A list box keeps one text and one value for each item and at most one
// selected item. It shows the items one line of its font high (the parent's
// WM_CTLCOLORLISTBOX gives the colours), scrolls with its window scroll bar
// (WS_VSCROLL), the wheel and the keys Up, Down, Home, End, Page Up and
// Page Down, and selects by mouse. With LBS_NOTIFY the parent gets
// LBN_SELCHANGE when the user changes the selection (not when a message
// does). Item indexes are checked: an index out of range gives LB_ERR.
//
// The combo box is a drop-down list (CBS_DROPDOWNLIST; other kinds are
// drawn and act as one): a selection field with a button, whose window is
// one field high, and a list that drops below it as a pop-up ("ComboLBox",
// as high as the height the combo box was created with allows). A click on
// the field, F4 or Alt+Down drops or closes the list; with it dropped the
// mouse picks an item (a press outside closes it unchanged), Up and Down
// move through it, Enter takes the item and Esc closes it unchanged; with it
// closed Up, Down, Home, End, Page Up and Page Down change the selection at
// once. The parent gets CBN_SELCHANGE when the user changes the selection.
// The colours come from the parent's WM_CTLCOLORLISTBOX (WM_CTLCOLORSTATIC
// while disabled); WM_GETTEXT gives the selected item's text.
#pragma once

#include "win/controls.h"

#define WC_LISTBOXW L"ListBox"
#define WC_COMBOBOXW L"ComboBox"

// List box styles. Strings are always kept, with or without LBS_HASSTRINGS.
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u  // items in order of their text, without case
#define LBS_HASSTRINGS 0x0040u

// List box messages.
#define LB_ADDSTRING 0x0180   // lParam the text; the new item's index
#define LB_SETCURSEL 0x0186   // wParam the index, -1 for none; LB_ERR for -1 or a bad index
#define LB_GETCURSEL 0x0188   // LB_ERR when none is selected
#define LB_GETTEXT 0x0189     // wParam the index, lParam a buffer of LB_GETTEXTLEN + 1; the length
#define LB_GETTEXTLEN 0x018A  // the length without the terminator
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E  // the first item shown
#define LB_GETITEMDATA 0x0199  // the item's value
#define LB_SETITEMDATA 0x019A  // wParam the index, lParam the value
#define LB_GETITEMHEIGHT 0x01A1

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// List box notifications (WM_COMMAND's high word).
#define LBN_SELCHANGE 1

// Combo box styles.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u

// Combo box messages.
#define CB_ADDSTRING 0x0143        // lParam the text; the new item's index
#define CB_GETCURSEL 0x0147        // CB_ERR when none is selected
#define CB_SETCURSEL 0x014E        // wParam the index, -1 for none; CB_ERR for -1 or a bad index
#define CB_GETITEMDATA 0x0150      // wParam the index
#define CB_SETITEMDATA 0x0151      // wParam the index, lParam the value
#define CB_GETITEMHEIGHT 0x0154    // wParam -1: the selection field; 0: the list's items
#define CB_GETDROPPEDSTATE 0x0157  // TRUE while the list is dropped

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// Combo box notifications (WM_COMMAND's high word).
#define CBN_SELCHANGE 1
