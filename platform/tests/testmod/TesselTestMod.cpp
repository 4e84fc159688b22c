// A small library for the module tests: found by LoadLibraryW(L"TesselTestMod.dll").
#include "win/error.h"

extern "C" __attribute__((visibility("default"))) int TesselTestModAnswer()
{
    return 42;
}

// Sets the last error inside the library: the test sees it only when the
// library and the program share the one platform layer.
extern "C" __attribute__((visibility("default"))) void TesselTestModSetLastError(DWORD error)
{
    SetLastError(error);
}
