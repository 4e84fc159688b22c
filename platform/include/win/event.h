// Events. A manual-reset event stays signalled until ResetEvent and releases
// every waiter; an auto-reset event releases one waiter and resets itself.
// Named events live in the process's object namespace (shared with mutexes
// and semaphores); they are not visible to other processes.
#pragma once

#include "win/types.h"
#include "win/wait.h"

#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u

// A name that already names an event returns a new handle to it (the flags are
// then ignored) with the last error ERROR_ALREADY_EXISTS, otherwise the last
// error is 0; a name held by another kind of object fails with ERROR_INVALID_HANDLE.
PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
PLATFORM_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);
// Releases the waiters of the moment (all for manual reset, one for auto
// reset) and leaves the event not signalled.
PLATFORM_API BOOL PulseEvent(HANDLE event);
