// Threads. A thread handle is signalled when the thread's routine returns, and
// GetExitCodeThread then gives its result (STILL_ACTIVE before). The handle may
// be closed while the thread runs; the thread runs on, detached.
// A thread's mutexes are abandoned when it ends, before its handle is signalled.
// ExitThread and TerminateThread are not provided: a thread ends by returning.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/wait.h"

#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// Starts routine(parameter) on a new thread; *threadId (when not null) gets
// its id. CREATE_SUSPENDED holds the routine back until ResumeThread. A stack
// size below the system's default gets the default (sanitizer builds need it).
IMPORTED_API(HANDLE, CreateThread,
             (LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
              DWORD creationFlags, LPDWORD threadId));
// Lets a suspended thread start; returns the previous suspend count (1, then
// 0 for a running thread), or (DWORD)-1 with ERROR_INVALID_HANDLE.
PLATFORM_API DWORD ResumeThread(HANDLE thread);
// The runtime library's form: the handle as a number, 0 on failure (errno set).
PLATFORM_API uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned(WINAPI* routine)(void*),
                                      void* argument, unsigned initFlag, unsigned* threadId);

PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Priorities are accepted and change nothing: every thread runs at the
// normal priority, which GetThreadPriority reports. A priority outside the
// THREAD_PRIORITY_ values fails with ERROR_INVALID_PARAMETER; a handle that
// is no thread fails with ERROR_INVALID_HANDLE (THREAD_PRIORITY_ERROR_RETURN).
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
PLATFORM_API BOOL SetThreadPriority(HANDLE thread, int priority);
PLATFORM_API int GetThreadPriority(HANDLE thread);

// The calling thread's id: the system's thread id, stable for the thread's
// life and the same from every call (it appears in logs and debuggers).
PLATFORM_API DWORD GetCurrentThreadId();
// A pseudo handle that means the calling thread in the calls that take a
// thread handle (waits, GetExitCodeThread); it needs no CloseHandle.
PLATFORM_API HANDLE GetCurrentThread();
