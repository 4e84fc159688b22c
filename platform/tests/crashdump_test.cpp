/*
 * Checks the process-wide unhandled exception filter, which here receives raised signals and
 * memory faults, and the dump writer bound from DbgHelp.dll. A filter that continues lets the
 * raising code go on; one that asks for the handler ends the process. That ending is checked in
 * gtest death tests, which match the child's stderr. The dump test writes through a real file in a
 * temporary folder and reads the dump back as text.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "testing/temp_folder.h"
#include "win/dbghelp.h"
#include "win/error.h"
#include "win/exception.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/process.h"
#include "win/thread.h"

namespace {

// Written by Continue and read by the first test, which zeroes gCalls before installing the
// filter.
DWORD gSeenCode = 0;
int gCalls = 0;

// Records the call and its code, then asks to continue, so raise returns and the test goes on.
LONG WINAPI Continue(EXCEPTION_POINTERS* pointers)
{
    ++gCalls;
    gSeenCode = pointers->ExceptionRecord->ExceptionCode;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Prints the code and the accessed address, ExceptionInformation[1], for the death test to match.
// It then asks for the handler, which ends the process.
LONG WINAPI SayAndEnd(EXCEPTION_POINTERS* pointers)
{
    fprintf(stderr, "filter saw %08X at %p\n", pointers->ExceptionRecord->ExceptionCode,
            reinterpret_cast<void*>(pointers->ExceptionRecord->ExceptionInformation[1]));
    return EXCEPTION_EXECUTE_HANDLER;
}

void WriteThroughNull()
{
    // Both volatile qualifiers keep the store from being optimized away; address 16 appears as
    // 0x10 in the filter's message.
    volatile int* volatile nowhere = reinterpret_cast<int*>(16);
    *nowhere = 1;
}

// The process did not end normally: killed by the signal, or ended by the
// sanitizer's own report that runs as the earlier handling.
bool Crashed(int status)
{
    // Only exit status 0 counts as a normal end; a signal or any other exit code counts as a
    // crash.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Loads the library at run time and returns its MiniDumpWriteDump, or null when the load fails.
// The module goes back through the out-parameter so the caller can free it.
MINIDUMPWRITEDUMP BindWriter(HMODULE* module)
{
    *module = LoadLibraryW(L"DbgHelp.dll");
    if (!*module)
        return nullptr;
    return reinterpret_cast<MINIDUMPWRITEDUMP>(reinterpret_cast<void*>(GetProcAddress(*module, "MiniDumpWriteDump")));
}

}  // namespace

TEST(UnhandledExceptionFilter, ContinueExecutionReturnsToTheCode)
{
    gCalls = 0;
    // SetUnhandledExceptionFilter returns the previous filter, which must be none at the start.
    ASSERT_EQ(SetUnhandledExceptionFilter(Continue), nullptr);
    raise(SIGFPE);
    raise(SIGABRT);
    // Removing the filter hands back Continue, so it stayed installed through both signals.
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), Continue);
    EXPECT_EQ(gCalls, 2);
    // Each signal reached the filter once; the last one, SIGABRT, arrives as
    // STATUS_FATAL_APP_EXIT.
    EXPECT_EQ(gSeenCode, STATUS_FATAL_APP_EXIT);
}

TEST(UnhandledExceptionFilterDeathTest, FaultReachesTheFilterAndEndsTheProcess)
{
    // The threadsafe style runs the child as a fresh run of the test binary rather than a bare
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(SayAndEnd);
            WriteThroughNull();
        },
        Crashed, "filter saw C0000005 at 0x10");
}

TEST(UnhandledExceptionFilterDeathTest, FaultOfAnotherThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fault on a second thread must still reach the process-wide filter.
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(SayAndEnd);
            HANDLE thread = CreateThread(
                nullptr, 0,
                [](LPVOID) -> DWORD {
                    WriteThroughNull();
                    return 0;
                },
                nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
        },
        Crashed, "filter saw C0000005");
}

TEST(MiniDumpWriteDump, WritesTheExceptionStackAndModules)
{
    HMODULE module = nullptr;
    MINIDUMPWRITEDUMP write = BindWriter(&module);
    ASSERT_NE(write, nullptr) << GetLastError();

    TempFolder folder;
    const std::wstring path = folder.Path(L"TESSELAPP.dmp");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.NumberParameters = 2;
    record.ExceptionInformation[1] = 0x10;
    EXCEPTION_POINTERS pointers{&record, nullptr};
    // Thread id, the exception pointers, and ClientPointers TRUE, which marks the pointers as
    // belonging to the process being dumped.
    MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), &pointers, TRUE};
    EXPECT_TRUE(write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr));
    // A process id that does not match the handle fails with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(write(GetCurrentProcess(), GetCurrentProcessId() + 1, file, MiniDumpNormal, &info, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(file);
    FreeLibrary(module);

    const std::string dump = folder.Read("TESSELAPP.dmp");
    // rfind from position 0 tests only whether the dump starts with the header and this process's
    // id.
    EXPECT_EQ(dump.rfind("TESSEL DUMP 1\nprocess: " + std::to_string(getpid()) + " ", 0), 0u) << dump;
    EXPECT_NE(dump.find("thread: " + std::to_string(GetCurrentThreadId()) + "\n"), std::string::npos);
    // The record's ExceptionAddress stays zero and prints as (nil); the accessed value comes from
    // ExceptionInformation[1].
    EXPECT_NE(dump.find("exception: code=0xC0000005 address=(nil) accessed=0x10\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("libtessel_platform.so"), std::string::npos);
    EXPECT_NE(dump.find("stack:\n  #0 "), std::string::npos);
}
