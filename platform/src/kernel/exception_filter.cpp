/*
 * Maps fatal POSIX signals onto an unhandled-exception filter. SetUnhandledExceptionFilter swaps
 * the filter pointer, installs one handler for the five signals when the first filter is set, and
 * restores the saved handlers when the filter is cleared. OnFatalSignal builds an EXCEPTION_RECORD
 * from the signal and its siginfo, calls the filter, and either resumes or re-raises under the
 * earlier disposition. gPrevious is filled at install time and is read both by the handler and by
 * the restore.
 */
#include "win/exception.h"

#include <signal.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tessel::platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Atomic because the signal handler reads it without taking gInstallLock.
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
std::mutex gInstallLock;
bool gInstalled = false;
struct sigaction gPrevious[kSignalCount];

// The installing thread's stack for the handler, so that a stack overflow
// there still reaches the filter; big enough for the filter's work (a dump).
constexpr size_t kAltStackSize = 256 * 1024;
alignas(16) char gAltStack[kAltStackSize];

DWORD CodeOf(int signal, int code)
{
    switch (signal) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
        return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        // Only integer division by zero gets its own code; every other SIGFPE cause reports an
        // invalid floating-point operation.
        return code == FPE_INTDIV ? EXCEPTION_INT_DIVIDE_BY_ZERO : EXCEPTION_FLT_INVALID_OPERATION;
    default:
        return STATUS_FATAL_APP_EXIT;
    }
}

int IndexOf(int signal)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            return i;
    return -1;
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    EXCEPTION_RECORD record{};
    record.ExceptionCode = CodeOf(signal, info ? info->si_code : 0);
    // SIGABRT carries no faulting address. The two-parameter form applies only to memory faults,
    // and parameter 0 stays zero from the value-initialization.
    if (info && signal != SIGABRT) {
        record.ExceptionAddress = info->si_addr;
        if (signal == SIGSEGV || signal == SIGBUS) {
            record.NumberParameters = 2;
            record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
        }
    }
    EXCEPTION_POINTERS pointers{&record, static_cast<CONTEXT*>(context)};
    LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load();
    // A filter returning EXCEPTION_CONTINUE_EXECUTION makes the handler return, and the
    // interrupted code resumes.
    if (filter && filter(&pointers) == EXCEPTION_CONTINUE_EXECUTION)
        return;
    // End by the same signal under its earlier handling (by default the end
    // of the process): raised again, it is delivered as the handler returns.
    const int index = IndexOf(signal);
    if (index >= 0)
        sigaction(signal, &gPrevious[index], nullptr);
    raise(signal);
}

void InstallHandlers()
{
    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = kAltStackSize;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK runs the handler on the alternate stack where one is set; SA_SIGINFO supplies the
    // siginfo and context that are passed to the filter.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
}

void RestoreHandlers()
{
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    std::lock_guard<std::mutex> guard(gInstallLock);
    LPTOP_LEVEL_EXCEPTION_FILTER previous = gFilter.exchange(filter);
    // Replacing one non-null filter with another only swaps the pointer. Handlers are installed
    // once, so gPrevious keeps the dispositions from before the first install.
    if (filter && !gInstalled) {
        InstallHandlers();
        gInstalled = true;
    } else if (!filter && gInstalled) {
        RestoreHandlers();
        gInstalled = false;
    }
    return previous;
}
