// TesselApp's crash dump "%temp%/TESSELAPP.dmp", written by the process-wide
// filter of unhandled exceptions (fatal signals here).
#pragma once

#include "win/exception.h"

// Writes the dump through the debug-help library; nothing when the file
// cannot be made or the library or its writer is missing.
void WriteCrashDump(EXCEPTION_POINTERS* pointers);
// The dump, then EXCEPTION_EXECUTE_HANDLER: the process ends.
LONG WINAPI TopLevelExceptionFilter(EXCEPTION_POINTERS* pointers);
