// Waiting on kernel objects. Every object a wait can name derives from
// Waitable (tessel/wait.h). One lock guards the wait state of all of them, so
// a wait on several objects sees and takes them at one instant (wait-all is
// atomic), and
// a signal hands the object to waiters at once, in the order they began to
// wait: a SetEvent on an auto-reset event releases exactly one waiter even
// when the next SetEvent follows before that waiter has run.
// Time-outs run on the layer's clock (win/clock.h), virtual clock included.
#pragma once

#include "win/error.h"
#include "win/handle.h"
#include "win/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
// WAIT_TIMEOUT (258) comes from win/error.h.
#define MAXIMUM_WAIT_OBJECTS 64

#define SYNCHRONIZE 0x00100000u

// WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index, WAIT_TIMEOUT, or WAIT_FAILED
// with the last error set (ERROR_INVALID_HANDLE for a closed, foreign or
// non-waitable handle; ERROR_INVALID_PARAMETER for a count outside 1..64 or,
// in a wait-all, the same object twice). A time-out of 0 only tests the state.
// Wait-any takes the signalled object of lowest index; wait-all takes all of
// them together and reports WAIT_ABANDONED_0 + the lowest abandoned index.
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
