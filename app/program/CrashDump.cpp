/*
 * Writes a minidump of the crashing process to a fixed file in the temporary folder when the
 * top-level filter runs.
 */
#include "app/program/CrashDump.h"

#include "win/cstring.h"
#include "win/dbghelp.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/path.h"
#include "win/process.h"
#include "win/thread.h"

void WriteCrashDump(EXCEPTION_POINTERS* pointers)
{
    wchar_t temp[4096] = {};
    ExpandEnvironmentStringsW(L"%temp%", temp, 4096);
    CString path = CString(temp) + L"/TESSELAPP.dmp";
    // Backslashes from the expanded folder become forward slashes, matching the appended part.
    path.Replace(L'\\', L'/');
    // CREATE_ALWAYS replaces the dump of an earlier crash, and share mode 0 keeps other openers
    // out while it is written.
    HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HMODULE helper = LoadLibraryW(L"DbgHelp.dll");
    const auto write =
        helper
            ? reinterpret_cast<MINIDUMPWRITEDUMP>(reinterpret_cast<void*>(GetProcAddress(helper, "MiniDumpWriteDump")))
            : nullptr;
    if (file != INVALID_HANDLE_VALUE) {
        if (write) {
            MINIDUMP_EXCEPTION_INFORMATION information{GetCurrentThreadId(), pointers, TRUE};
            // With no exception pointers, the dump is written without exception information.
            write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, pointers ? &information : nullptr,
                  nullptr, nullptr);
        }
        CloseHandle(file);
    }
}

LONG WINAPI TopLevelExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    WriteCrashDump(pointers);
    return EXCEPTION_EXECUTE_HANDLER;
}
