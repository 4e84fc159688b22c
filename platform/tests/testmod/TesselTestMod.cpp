// A small library for the module tests: found by LoadLibraryW(L"TesselTestMod.dll").
#include "win/error.h"
#include "win/path.h"
#include "win/sysmetrics.h"

// The library's initialiser leaves a mark in the process's environment, so
// that a test sees whether its code ran.
__attribute__((constructor)) static void MarkTesselTestModStarted()
{
    SetEnvironmentVariableW(L"TESSEL_TESTMOD_STARTED", L"1");
}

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

// A system colour as this library's own import table gives it.
extern "C" __attribute__((visibility("default"))) DWORD TesselTestModSysColor(int index)
{
    return GetSysColor(index);
}

// GetSysColor used as a value in this library: its import slot's value.
extern "C" __attribute__((visibility("default"))) void* TesselTestModSysColorFunction()
{
    return reinterpret_cast<void*>(GetSysColor);
}
