// libDbgHelp.so: the dump writer of win/dbghelp.h.
#include "win/dbghelp.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <ucontext.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "win/error.h"
#include "win/file.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

// Upper bound on the frames AppendStack records; a deeper stack is cut to its innermost 64.
constexpr int kMaxFrames = 64;

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed 1024-byte line and appends it. vsnprintf returns the full length it wanted,
// so longer output is clipped: a 1500-character line appends its first 1023 characters. A negative
// or zero result appends nothing.
void Append(std::string& out, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

void AppendRegisters(std::string& out, const CONTEXT* context)
{
    // The CONTEXT record is read as a ucontext_t, so the pointer passed in must point at one.
    const auto* uc = reinterpret_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    const greg_t* r = uc->uc_mcontext.gregs;
    Append(out, "registers: rip=%016llx rsp=%016llx rbp=%016llx\n", static_cast<unsigned long long>(r[REG_RIP]),
           static_cast<unsigned long long>(r[REG_RSP]), static_cast<unsigned long long>(r[REG_RBP]));
    Append(out, "           rax=%016llx rbx=%016llx rcx=%016llx rdx=%016llx\n",
           static_cast<unsigned long long>(r[REG_RAX]), static_cast<unsigned long long>(r[REG_RBX]),
           static_cast<unsigned long long>(r[REG_RCX]), static_cast<unsigned long long>(r[REG_RDX]));
    Append(out, "           rsi=%016llx rdi=%016llx\n", static_cast<unsigned long long>(r[REG_RSI]),
           static_cast<unsigned long long>(r[REG_RDI]));
#elif defined(__aarch64__)
    // On AArch64, regs[30] is the link register x30.
    Append(out, "registers: pc=%016llx sp=%016llx lr=%016llx\n", static_cast<unsigned long long>(uc->uc_mcontext.pc),
           static_cast<unsigned long long>(uc->uc_mcontext.sp),
           static_cast<unsigned long long>(uc->uc_mcontext.regs[30]));
#else
    (void)uc;
#endif
}

// Walks the calling thread's own stack, so its first frames are those of the dump writer itself.
// The offset is from the load base of the object that dladdr finds: a frame at 0x7f0000401234 in
// an object loaded at 0x7f0000400000 prints +0x1234. Frames that dladdr cannot place print only
// their address.
void AppendStack(std::string& out)
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    out += "stack:\n";
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) && info.dli_fname) {
            const uintptr_t offset =
                reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase);
            Append(out, "  #%d %p %s+0x%" PRIxPTR " %s\n", i, frames[i], info.dli_fname, offset,
                   info.dli_sname ? info.dli_sname : "");
        } else {
            Append(out, "  #%d %p\n", i, frames[i]);
        }
    }
}

// Callback for dl_iterate_phdr that writes one line per loaded object with its load base. The main
// program comes back with an empty name, printed as (program). Returning 0 keeps the iteration
// going.
int AppendModule(dl_phdr_info* info, size_t, void* data)
{
    auto* out = static_cast<std::string*>(data);
    Append(*out, "  %016" PRIxPTR " %s\n", static_cast<uintptr_t>(info->dlpi_addr),
           info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "(program)");
    return 0;
}

std::string DumpText(PMINIDUMP_EXCEPTION_INFORMATION exception)
{
    std::string out = "TESSEL DUMP 1\n";
    Append(out, "process: %d %s\n", static_cast<int>(getpid()),
           tessel::platform::WideToUtf8(tessel::platform::ProgramPath()).c_str());
    // A null exception information still gives process, stack and modules, but no thread,
    // exception or register lines.
    const PEXCEPTION_POINTERS pointers = exception ? exception->ExceptionPointers : nullptr;
    if (exception)
        Append(out, "thread: %u\n", static_cast<unsigned>(exception->ThreadId));
    if (pointers && pointers->ExceptionRecord) {
        const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
        Append(out, "exception: code=0x%08X address=%p", static_cast<unsigned>(record.ExceptionCode),
               record.ExceptionAddress);
        // For an access violation the second parameter is the accessed address; the count check
        // keeps records with fewer parameters from being read past their end.
        if (record.NumberParameters >= 2)
            Append(out, " accessed=0x%" PRIxPTR, static_cast<uintptr_t>(record.ExceptionInformation[1]));
        out += "\n";
    }
    if (pointers && pointers->ContextRecord)
        AppendRegisters(out, pointers->ContextRecord);
    AppendStack(out);
    out += "modules:\n";
    dl_iterate_phdr(AppendModule, &out);
    return out;
}

// The first backtrace loads the unwinder, which must not happen first inside
// a crash.
[[maybe_unused]] const int gUnwinderLoaded = [] {
    void* frame;
    return backtrace(&frame, 1);
}();

}  // namespace

// Writes the text of DumpText, not a binary minidump; the process handle, dump type, user streams
// and callbacks are ignored. Any process id other than the caller's fails with
// ERROR_INVALID_PARAMETER. Success needs WriteFile to succeed and to report every byte written.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI
MiniDumpWriteDump(HANDLE, DWORD processId, HANDLE file, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION exceptionParam,
                  PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION)
{
    if (processId != static_cast<DWORD>(getpid())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string text = DumpText(exceptionParam);
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}
