// The replacements of TrackPopupMenu, TrackPopupMenuEx and DrawMenuBar that
// the redirection of system functions puts in place: the skinned menus run
// while the manager applies menus (apply flag 8), a skinned frame redraws
// its own menu bar (apply flag 2); otherwise the system function runs.
#pragma once

#include "win/menu.h"

class CSKSkinObject;

// The system functions the replacements fall back on: the entry points
// before redirection. Null (the start) calls the imported functions.
struct SKMenuSystemFunctions {
    BOOL(WINAPI* trackPopupMenu)(HMENU, UINT, int, int, int, HWND, const RECT*) = nullptr;
    BOOL(WINAPI* trackPopupMenuEx)(HMENU, UINT, int, int, HWND, LPTPMPARAMS) = nullptr;
    BOOL(WINAPI* drawMenuBar)(HWND) = nullptr;
};
void SKSetMenuSystemFunctions(const SKMenuSystemFunctions& functions);

// How a skinned window's frame refreshes itself (its menu bar with it).
// Null (the start) asks the window to recompute and redraw its frame.
typedef void (*SKFrameRefresher)(CSKSkinObject* object);
void SKSetFrameRefresher(SKFrameRefresher refresher);

BOOL WINAPI SKSkinTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect);
BOOL WINAPI SKSkinTrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS params);
BOOL WINAPI SKSkinDrawMenuBar(HWND window);
