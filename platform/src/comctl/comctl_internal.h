// What the common controls share inside the module.
#pragma once

#include "win/bitmap.h"
#include "win/input.h"
#include "win/window.h"

namespace tessel::platform::comctl {

// The module's own handle: the instance of its classes.
HINSTANCE Instance();
// Registers a global class of the module with its procedure; false when
// the class exists already.
bool RegisterControlClass(const wchar_t* name, WNDPROC procedure, UINT style, int windowExtra, LPCWSTR cursor);
// Each control's class (the classes' own files).
void RegisterStandardClasses();
// The header of a 32-bit top-down DIB of the size.
BITMAPINFO TopDown32(int width, int height);

}  // namespace tessel::platform::comctl
