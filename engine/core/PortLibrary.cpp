/*
 * Instantiates the port-library template once with the engine's tracing rule and forwards each
 * engine-wide function to the matching static member, so all callers share one module handle and
 * entry table.
 */
#include "engine/core/PortLibrary.h"

#include "engine/core/DebugTrace.h"
#include "engine/util/PortLibraryImpl.h"

void EnginePortLibraryRules::Trace(const wchar_t* text)
{
    DebugTrace(L"%s", text);
}

// The template's members are compiled here only, matching the extern declaration in the header.
template class PortLibraryT<EnginePortLibraryRules>;

bool LoadPortLibrary()
{
    return EnginePortLibrary::Load();
}

void BindPortLibrary()
{
    EnginePortLibrary::Bind();
}

PortLibraryTable BoundPortLibrary()
{
    return EnginePortLibrary::Table();
}

int PortAcquire(unsigned char flags)
{
    return EnginePortLibrary::PortAcquire(flags);
}

int PortRelease(unsigned char flags)
{
    return EnginePortLibrary::PortRelease(flags);
}

int DeviceCheck(const CString& portName)
{
    return EnginePortLibrary::DeviceCheck(portName);
}

int DeviceWrite(const void* data, int length)
{
    return EnginePortLibrary::DeviceWrite(data, length);
}

int DeviceRead(void* buffer, int length)
{
    return EnginePortLibrary::DeviceRead(buffer, length);
}

void DeviceClose()
{
    EnginePortLibrary::DeviceClose();
}

int OpenPortLibraryDevice(const CString& portName)
{
    // When the library cannot be loaded no open is tried and 0 is returned.
    if (!LoadPortLibrary())
        return 0;
    return EnginePortLibrary::OpenDevice(portName, portName);
}
