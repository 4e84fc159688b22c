// Mutexes. A thread owns a mutex after a wait takes it and may take it again;
// each take needs its own ReleaseMutex. A thread that ends while owning a
// mutex abandons it: the next wait takes it and reports WAIT_ABANDONED_0 + index.
//
// Named mutexes are shared across the processes of a user. Within a process
// the same name gives the same object. Across processes each name has a lock
// file in a per-user runtime folder ($XDG_RUNTIME_DIR/tessel, or
// /tmp/tessel-<uid> with mode 0700 when XDG_RUNTIME_DIR is unset):
//  - "<name>.mutex": every process that has the mutex open holds a shared
//    flock on it, so CreateMutexW in another process sees ERROR_ALREADY_EXISTS
//    exactly while some process has it open; the kernel drops the lock when a
//    process ends, also when it is killed.
//  - "<name>.owner": the process in which a thread owns the mutex holds an
//    exclusive flock on it, and its first byte is '1' while owned, so a wait in
//    another process takes the mutex when it is released (tested every few
//    milliseconds) and reports an owner that died with it as abandoned.
// "<runtime>/.gate" serialises the existence checks. The last process to close
// a name removes its files. Names are UTF-8, other than letters, digits, '-',
// '_' and '.' written as %XX.
#pragma once

#include "win/types.h"
#include "win/wait.h"

#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u

// A name that already exists (in this process or another) returns a handle to
// the existing mutex with the last error ERROR_ALREADY_EXISTS, and initialOwner
// is ignored; otherwise the last error is 0. A name held by an event or a
// semaphore fails with ERROR_INVALID_HANDLE; a runtime folder that cannot be
// made or is not the user's own fails with the file error (e.g. ERROR_ACCESS_DENIED).
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
PLATFORM_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// ERROR_FILE_NOT_FOUND when no process has the name open.
PLATFORM_API HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// ERROR_NOT_OWNER when the calling thread does not own the mutex.
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);
