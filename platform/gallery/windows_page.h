// The gallery's windows page: a captioned top-level window with scroll bars
// and nested children of a painting class (clipping children and not), one
// of them shaped by a window region.
#pragma once

#include "win/window.h"

namespace gallery {

constexpr const wchar_t* kWindowsTitle = L"Tessel gallery: windows";

// Makes and shows the page's windows (test font for every face); the
// top-level window, or null. Clicks on its panes are told on standard
// output as "WM_LBUTTONDOWN <pane> <x> <y>" (client coordinates); closing
// the window posts WM_QUIT.
HWND ShowWindowsPage();

}  // namespace gallery
