// The engine's binding of the maker's device-port library "vordevm.dll"
// (engine/util/PortLibraryT.h): one process-wide module handle and table of
// entry points, traced through DebugTrace, and the engine's wrappers.
#pragma once

#include "engine/util/PortLibraryT.h"
#include "win/cstring.h"
#include "win/types.h"

struct EnginePortLibraryRules {
    static void Trace(const wchar_t* text);
};
extern template class PortLibraryT<EnginePortLibraryRules>;
using EnginePortLibrary = PortLibraryT<EnginePortLibraryRules>;

// Loads the library when it is not loaded; true when it is.
bool LoadPortLibrary();
// Binds the table's six entry points when the library is loaded (a missing one as null).
void BindPortLibrary();
// The table as bound now.
PortLibraryTable BoundPortLibrary();

// Takes the printer port (then binds the table); 1, or 0 when the library
// refuses or is not loaded.
int PortAcquire(unsigned char flags);
int PortRelease(unsigned char flags);
// Whether a printer of that port name is there.
int DeviceCheck(const CString& portName);
// The bytes written, 0 when the library refuses the write.
int DeviceWrite(const void* data, int length);
// The bytes read.
int DeviceRead(void* buffer, int length);
void DeviceClose();
// Loads and binds the library and opens the printer of that port name,
// trying three times; the last open's result.
int OpenPortLibraryDevice(const CString& portName);
