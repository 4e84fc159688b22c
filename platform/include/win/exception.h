// The process-wide filter for unhandled exceptions. Here an unhandled
// exception is a fatal signal: SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT
// raised in any thread. The filter sees it as the original's exception record;
// the context record is the signal's machine context (ucontext_t).
#pragma once

#include "win/types.h"

#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define STATUS_FATAL_APP_EXIT 0x40000015u

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_MAXIMUM_PARAMETERS 15

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    PVOID ExceptionAddress;  // the faulting instruction, when the signal tells it
    DWORD NumberParameters;
    // Access violations: [0] 0 read / 1 write (0 here: the signal does not
    // tell), [1] the address that was accessed.
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};
typedef EXCEPTION_RECORD* PEXCEPTION_RECORD;

struct CONTEXT;  // the signal's ucontext_t
typedef CONTEXT* PCONTEXT;

struct EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    PCONTEXT ContextRecord;
};
typedef EXCEPTION_POINTERS* PEXCEPTION_POINTERS;

typedef LONG(WINAPI* PTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* exceptionInfo);
typedef PTOP_LEVEL_EXCEPTION_FILTER LPTOP_LEVEL_EXCEPTION_FILTER;

// Installs the filter and returns the one it replaces (null at first). The
// filter runs in the signal's thread. EXCEPTION_CONTINUE_EXECUTION returns to
// the faulting code; any other answer ends the process by the signal, as it
// would have ended without a filter, so a parent still sees the crash. A null
// filter gives the signals back their earlier handling.
PLATFORM_API LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
