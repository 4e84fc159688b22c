// The shell's open: the desktop's opener program started with an argument
// vector, never through a shell.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cwctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tessel/shell.h"
#include "win/error.h"
#include "win/path.h"
#include "win/shellapi.h"
#include "win/wtext.h"

// Passed to posix_spawnp so that the opener inherits this process's environment.
extern char** environ;

namespace tessel::platform {
namespace {

// The program started when none has been set, and again after SetShellOpenProgram is given an
// empty string.
constexpr const char* kDefaultOpener = "xdg-open";

// State that ShellExecuteW shares with the three functions below; every read or write of program
// and launches holds lock. launches keeps the argument vector of each opener started, in start
// order.
struct Opens {
    std::mutex lock;
    std::string program = kDefaultOpener;
    std::vector<std::vector<std::string>> launches;
};

Opens& TheOpens()
{
    // Never deleted, so the object stays valid through static destruction.
    static Opens* opens = new Opens;
    return *opens;
}

// ascii must already be lowercase, since only text is lowered: "OPEN" matches "open".
bool EqualsIgnoringCase(const wchar_t* text, const wchar_t* ascii)
{
    for (; *text && *ascii; ++text, ++ascii) {
        if (std::towlower(static_cast<wint_t>(*text)) != static_cast<wint_t>(*ascii))
            return false;
    }
    // Equal only when both strings end together, so "opener" does not match "open".
    return *text == *ascii;
}

// "scheme:" with a scheme of two or more characters: an address, not a path
// (a one-letter scheme is a drive letter).
bool IsAddress(std::wstring_view text)
{
    size_t colon = text.find(L':');
    if (colon == std::wstring_view::npos || colon < 2 || !std::iswalpha(static_cast<wint_t>(text[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        wchar_t c = text[i];
        if (!(std::iswalnum(static_cast<wint_t>(c)) || c == L'+' || c == L'-' || c == L'.'))
            return false;
    }
    return true;
}

std::wstring Target(const wchar_t* file, const wchar_t* directory)
{
    std::wstring_view text(file);
    if (IsAddress(text))
        return std::wstring(text);
    std::wstring path = NativePath(text);
    // A relative path is joined to directory when one is given; an empty or absolute path is kept
    // as it is.
    if (!path.empty() && path[0] != L'/' && directory && *directory)
        path = JoinPath(NativePath(directory), path);
    return path;
}

// Sets the last error and hands back the SE_ERR code as the handle value, which callers compare
// numerically.
HINSTANCE Failure(DWORD error, INT_PTR result)
{
    SetLastError(error);
    return reinterpret_cast<HINSTANCE>(result);
}

}  // namespace

std::vector<std::vector<std::string>> ShellOpenLaunches()
{
    Opens& opens = TheOpens();
    std::lock_guard<std::mutex> guard(opens.lock);
    // Returns a copy made under the lock, so the caller can read it while new launches are
    // recorded.
    return opens.launches;
}

void ClearShellOpenLaunches()
{
    Opens& opens = TheOpens();
    std::lock_guard<std::mutex> guard(opens.lock);
    opens.launches.clear();
}

void SetShellOpenProgram(const std::string& program)
{
    Opens& opens = TheOpens();
    std::lock_guard<std::mutex> guard(opens.lock);
    opens.program = program.empty() ? kDefaultOpener : program;
}

}  // namespace tessel::platform

using namespace tessel::platform;

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
    // Only the open verb (or no verb) without parameters is handled; anything else is reported as
    // having no association.
    if ((verb && *verb && !EqualsIgnoringCase(verb, L"open")) || (parameters && *parameters))
        return Failure(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    if (!file || !*file)
        return Failure(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);

    Opens& opens = TheOpens();
    std::vector<std::string> arguments;
    {
        std::lock_guard<std::mutex> guard(opens.lock);
        // The program name is copied under the lock, so a concurrent SetShellOpenProgram cannot
        // change it midway.
        arguments = {opens.program, WideToUtf8(Target(file, directory))};
    }
    // argv points into arguments, which must stay alive and unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The opener gets no terminal input; its output goes where ours does.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null; standard output and error are inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // A missing program maps to file not found, a denied one to access denied, and every other
        // spawn error to out of memory.
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            return Failure(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
        case EACCES:
        case EPERM:
            return Failure(ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED);
        default:
            return Failure(ERROR_NOT_ENOUGH_MEMORY, SE_ERR_OOM);
        }
    }
    {
        std::lock_guard<std::mutex> guard(opens.lock);
        // Recorded only after a successful spawn.
        opens.launches.push_back(arguments);
    }
    // Nobody waits for the opener; this thread collects its exit.
    std::thread([child] {
        int status;
        // Retries when a signal interrupts the wait, so the child is reaped and does not stay a
        // zombie.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    SetLastError(ERROR_SUCCESS);
    // Any value above 32 means success to ShellExecute callers.
    return reinterpret_cast<HINSTANCE>(INT_PTR(42));
}
