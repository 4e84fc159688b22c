// Stand-ins for the standard "Button", "Edit" and "Static" controls, with
// just what the dialog manager asks of them (WM_GETDLGCODE, BM_GETCHECK,
// BM_SETCHECK, BM_SETSTYLE, BM_CLICK, a click giving BN_CLICKED, EM_SETSEL,
// typed characters), for dialog tests that run without comctl. Registered
// once, as global classes, unless the real ones are.
#pragma once

#include "win/window.h"

void RegisterTestControls();

// The selection an Edit stand-in was given last (EM_SETSEL), as (start, end).
POINT TestEditSelection(HWND edit);
