// What the class library's copies in the modules share through the layer
// (each module that uses the class library has a copy of its own, with its
// own module state): the module state that is current on the calling
// thread, and the program's, so that a library's code sees its caller's
// state until it switches to its own, as the original's exported functions
// do. The states are opaque here.
#pragma once

#include "win/export.h"

namespace tessel::platform {

// The calling thread's current module state; null until one is set.
PLATFORM_API void* ClassLibraryCurrentState();
PLATFORM_API void SetClassLibraryCurrentState(void* state);
// The program's module state, set by the program's copy when it loads;
// null when the program has no copy.
PLATFORM_API void* ClassLibraryProgramState();
PLATFORM_API void SetClassLibraryProgramState(void* state);

}  // namespace tessel::platform
