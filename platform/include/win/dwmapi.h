// The desktop composition library ("dwmapi.dll"): what its functions take.
// The library does not exist here (LoadLibraryW gives ERROR_MOD_NOT_FOUND);
// callers bind DwmDefWindowProc (HWND, UINT, WPARAM, LPARAM, LRESULT*),
// DwmIsCompositionEnabled (BOOL*) and DwmExtendFrameIntoClientArea (HWND,
// const MARGINS*) by name and fall back without them.
#pragma once

#include "win/types.h"
#include "win/uxtheme.h"  // MARGINS

typedef HRESULT(WINAPI* DWMDEFWINDOWPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
typedef HRESULT(WINAPI* DWMISCOMPOSITIONENABLED)(BOOL* enabled);
typedef HRESULT(WINAPI* DWMEXTENDFRAMEINTOCLIENTAREA)(HWND window, const MARGINS* margins);
