// What the wizard's sheet and pages share for their look: the "Segoe UI"
// fonts in the language's character set, the pictures of the program's
// resources drawn with GDI+, the page-seen flags and the mirrored layout.
#pragma once

#include <initializer_list>

#include "win/classlib/classlib.h"

// "Segoe UI" of a pixel height and weight in gAppSettings.fontCharset.
void CreateWizardFont(CFont& font, int height, int weight);
// The PNG resource of that name at (x, y) in its own size grown by the
// extras (negative ones shrink it). Nothing is drawn for a missing picture.
// The picture's own size, (0, 0) when missing.
SIZE DrawWizardPng(HDC dc, LPCWSTR name, int x, int y, int extraWidth = 0, int extraHeight = 0);
// Adds WS_EX_LAYOUTRTL to the window (nothing for none).
void MirrorWizardWindow(CWnd* window);
// The top-left corner of a page's hidden marker control relative to the
// page's window rectangle, in the page's own drawing coordinates (from the
// right edge when the page is mirrored).
POINT WizardMarker(CWnd* page, int id);

// Grows the page's markup statics, downwards, to hold a line of the markup
// font they show: its size in points is the font's height (12 is a 16-pixel
// cell at 96 dpi), and a 10-unit box would cut off the cell's descent, an
// underscore among it.
void FitMarkupLines(CWnd* page, std::initializer_list<int> ids, int points);

// Set by the welcome and agreement pages when they show; the device-list
// page clears them when it shows and chooses its buttons by them.
extern BYTE gWelcomePageSeen;
extern BYTE gLicensePageSeen;

// The window skin on a window tree (the sheet's, the welcome page's): the
// skin file "Application.hskin" in folder with its ini text
// "ZIZ_popupwindow.ini", apply flags 7, made current and its schema set on
// the tree. False, and the window keeps the standard look, when the skin
// does not open.
bool StartWizardSkin(HWND window, const CString& folder);
