// The debug-help library's dump writer, in its own module "DbgHelp.dll"
// (libDbgHelp.so), loaded by name as on the original. The dump is a small
// text of this platform's own: the process, the thread, the exception record,
// the machine registers and the call stack of the thread that calls the writer
// (the crashing thread when the writer runs in the exception filter), and the
// loaded modules with their load addresses.
#pragma once

#include "win/exception.h"
#include "win/types.h"

enum MINIDUMP_TYPE {
    MiniDumpNormal = 0x00000000,
    MiniDumpWithDataSegs = 0x00000001,
    MiniDumpWithFullMemory = 0x00000002,
    MiniDumpWithHandleData = 0x00000004,
};

struct MINIDUMP_EXCEPTION_INFORMATION {
    DWORD ThreadId;
    PEXCEPTION_POINTERS ExceptionPointers;
    BOOL ClientPointers;
};
typedef MINIDUMP_EXCEPTION_INFORMATION* PMINIDUMP_EXCEPTION_INFORMATION;

struct MINIDUMP_USER_STREAM_INFORMATION;
typedef MINIDUMP_USER_STREAM_INFORMATION* PMINIDUMP_USER_STREAM_INFORMATION;
struct MINIDUMP_CALLBACK_INFORMATION;
typedef MINIDUMP_CALLBACK_INFORMATION* PMINIDUMP_CALLBACK_INFORMATION;

// Writes the dump of the own process (process and processId name it; another
// process fails with ERROR_INVALID_PARAMETER) to the open file. The type, the
// user streams and the callback are accepted and not used. FALSE with the
// file's error when the write fails.
typedef BOOL(WINAPI* MINIDUMPWRITEDUMP)(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE dumpType,
                                        PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                                        PMINIDUMP_USER_STREAM_INFORMATION userStreamParam,
                                        PMINIDUMP_CALLBACK_INFORMATION callbackParam);
