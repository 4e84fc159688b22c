// The toolkit's replacements of the system's scroll-bar functions, which
// the function patching puts in place when frames are skinned: they let the
// system keep the scroll information and have the window's frame object
// draw the bar. Each calls the unpatched function it replaces; the patching
// hands those over when it installs them (until then the layer's own).
#pragma once

#include "win/scrollbar.h"

struct SKScrollBarUnpatched {
    int(WINAPI* setScrollInfo)(HWND, int, LPCSCROLLINFO, BOOL) = nullptr;
    int(WINAPI* setScrollPos)(HWND, int, int, BOOL) = nullptr;
    BOOL(WINAPI* getScrollInfo)(HWND, int, LPSCROLLINFO) = nullptr;
    BOOL(WINAPI* enableScrollBar)(HWND, UINT, UINT) = nullptr;
};

// Null members keep the function they had.
void SKSetScrollBarUnpatched(const SKScrollBarUnpatched& unpatched);
SKScrollBarUnpatched SKGetScrollBarUnpatched();

// "SetScrollInfo": a skinned window's own bar (not SB_CTL) asked to redraw is
// set without the system's drawing and redrawn by the frame.
int WINAPI SKSkinSetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
// "SetScrollPos": set without the system's drawing; with redraw, a control
// is invalidated and a window's bar redrawn by the frame.
int WINAPI SKSkinSetScrollPos(HWND window, int bar, int position, BOOL redraw);
// "GetScrollInfo": SIF_TRACKPOS answers the position of the frame's thumb
// drag on that bar.
BOOL WINAPI SKSkinGetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// "EnableScrollBar": the frame redraws the bars it names.
BOOL WINAPI SKSkinEnableScrollBar(HWND window, UINT bars, UINT arrows);
