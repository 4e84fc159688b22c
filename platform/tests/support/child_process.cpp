/*
 * Starts this same executable again through /proc/self/exe, with an environment variable naming a
 * child mode. In the child, RegisterChildMode, called from a namespace-scope initializer, runs the
 * matching function and exits with its result before any test starts. Parent and child exchange
 * newline-ended lines: the child writes to descriptor 3 and reads stdin, while the parent reads
 * through Hear and writes with Tell. Wait reaps the child once and sets pid_ to -1, so Kill and
 * the destructor do nothing after it.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessel::test {

namespace {
constexpr const char* kModeVariable = "TESSEL_TEST_CHILD";
constexpr int kReportFd = 3;
}  // namespace

bool RegisterChildMode(const char* name, ChildMain main)
{
    const char* mode = getenv(kModeVariable);
    if (mode && strcmp(mode, name) == 0) {
        int code = main();
        fflush(nullptr);
        exit(code);
    }
    return true;
}

void TellParent(const std::string& line)
{
    std::string text = line + "\n";
    // A short or failed write ends the child with code 99, which the parent sees from Wait.
    if (write(kReportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(99);
}

std::string HearFromParent()
{
    std::string line;
    char c;
    // Reads one byte at a time so nothing past the newline is taken from stdin; at end of input or
    // on an error, the partial line is returned.
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

Child::Child(const std::string& mode, const std::vector<std::string>& env)
{
    signal(SIGPIPE, SIG_IGN);  // a child that died must fail the test, not kill it
    int report[2];
    int command[2];
    // O_CLOEXEC keeps these ends out of other processes; dup2 in the spawn actions gives the child
    // copies without the flag.
    if (pipe2(report, O_CLOEXEC) != 0)
        return;
    if (pipe2(command, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
        return;
    }
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        // Drops every inherited entry that starts with the variable's name, so the child sees only
        // the mode set below.
        if (strncmp(*e, kModeVariable, strlen(kModeVariable)) != 0)
            entries.push_back(*e);
    }
    entries.push_back(std::string(kModeVariable) + "=" + mode);
    entries.insert(entries.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_adddup2(&actions, command[0], STDIN_FILENO);
    // The child's stdout goes to /dev/null, so only descriptor 3 carries messages to the parent.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // On failure pid_ stays -1 and Started is false, but the pipe ends are still stored, and the
    // destructor closes them.
    if (posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copies of the child's ends lets Hear see end of file once the child
    // exits.
    close(report[1]);
    close(command[0]);
    fromChild_ = report[0];
    toChild_ = command[1];
}

Child::~Child()
{
    if (pid_ > 0) {
        Kill();
        Wait();
    }
    if (fromChild_ >= 0)
        close(fromChild_);
    if (toChild_ >= 0)
        close(toChild_);
}

std::string Child::Hear()
{
    for (;;) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd p{fromChild_, POLLIN, 0};
        // Gives up after 20 000 ms with no data and returns "", as at end of file; an incomplete
        // line stays in pending_.
        if (poll(&p, 1, 20000) <= 0)
            return "";
        char buffer[256];
        ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n <= 0)
            return "";
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

void Child::Tell(const std::string& line)
{
    std::string text = line + "\n";
    if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        // The child has gone; its exit code tells the test.
    }
}

void Child::Kill()
{
    if (pid_ > 0)
        kill(pid_, SIGKILL);
}

int Child::Wait()
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // For example, a child ended by Kill's SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tessel::test
