/*
 * Runs child processes for tests: fork and exec with the child's standard output piped back, and
 * optionally standard input piped in, a stderr file and a network namespace. A ChildProcess made
 * with a mode name re-executes the test binary with TESSEL_TEST_CHILD set, and RegisterChildMode
 * in that copy runs the matching main. Parent and child then talk in lines through Tell/Hear and
 * TellParent/HearFromParent. ReadLine buffers what the pipe delivers and hands it out line by
 * line, while Running, Wait and Stop reap the child and keep its decoded status. RunToEnd combines
 * these to run a command to completion within a timeout.
 */
#include "sim/harness/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessel::harness {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kModeVariable = "TESSEL_TEST_CHILD";

// Milliseconds left until the deadline, never negative, so poll gets 0 rather than an endless wait
// once time is up.
int Remaining(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int DecodeStatus(int status)
{
    // Shell-style codes: an exit gives its exit code, a signal gives 128 plus its number (SIGKILL
    // gives 137), anything else gives -1.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Only async-signal-safe calls between fork and exec: the test may have threads.
[[noreturn]] void ExecChild(char* const* argv, char* const* env, int netnsFd, int outFd, int inFd, int errFd)
{
    // Exit code 126 reports a failed namespace switch and 127 a failed exec, both in the shell's
    // manner.
    if (netnsFd >= 0 && ::setns(netnsFd, CLONE_NEWNET) != 0)
        ::_exit(126);
    if (outFd >= 0) {
        ::dup2(outFd, 1);
        ::close(outFd);
    }
    if (errFd >= 0)
        ::dup2(errFd, 2);
    if (inFd >= 0) {
        ::dup2(inFd, 0);
        ::close(inFd);
    }
    // The child must not outlive a test that died without cleaning up.
    ::signal(SIGPIPE, SIG_DFL);
    // A path with a slash is run as given, while a bare name is searched in PATH; SIGPIPE is reset
    // above because a signal set to be ignored stays ignored across exec.
    if (std::strchr(argv[0], '/'))
        ::execve(argv[0], argv, env);
    else
        ::execvpe(argv[0], argv, env);
    ::_exit(127);
}

// Owns copies of the arguments and environment so the char* arrays stay valid; it is built before
// fork because allocating after fork is not async-signal-safe.
struct ArgBlock {
    std::vector<std::string> storage;
    std::vector<char*> argv;
    std::vector<std::string> envStorage;
    std::vector<char*> env;

    ArgBlock(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) : storage(args)
    {
        for (auto& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Inherited variables are kept unless extraEnv names the same variable: with PATH=/usr/bin
        // inherited and PATH=/x given, only PATH=/x reaches the child.
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (auto& x : extraEnv)
                replaced = replaced || x.substr(0, x.find('=')) == name;
            if (!replaced)
                envStorage.push_back(entry);
        }
        for (auto& x : extraEnv)
            envStorage.push_back(x);
        for (auto& e : envStorage)
            env.push_back(e.data());
        env.push_back(nullptr);
    }
};

}  // namespace

ChildProcess::~ChildProcess()
{
    Stop();
}

bool RegisterChildMode(const char* name, ChildMain main)
{
    const char* mode = std::getenv(kModeVariable);
    // In the re-executed child the matching mode runs, and the process exits with its code after
    // stdio is flushed; in any other process the call does nothing and returns true.
    if (mode && std::strcmp(mode, name) == 0) {
        const int code = main();
        std::fflush(nullptr);
        std::exit(code);
    }
    return true;
}

void TellParent(const std::string& line)
{
    const std::string text = line + "\n";
    // One write to descriptor 1 bypasses stdio buffering; a short or failed write ends the child
    // with code 99.
    if (::write(1, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ::_exit(99);
}

std::string HearFromParent()
{
    std::string line;
    char c;
    // Reads one byte at a time so nothing past the newline is consumed; end of input returns
    // whatever was read.
    while (::read(0, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

ChildProcess::ChildProcess(const std::string& mode, const std::vector<std::string>& env)
{
    std::vector<std::string> all = env;
    all.push_back(std::string(kModeVariable) + "=" + mode);
    // A child that died must fail the test when it is told something, not end it.
    ::signal(SIGPIPE, SIG_IGN);
    // The child gets a stdin pipe so Tell can reach it.
    Spawn({"/proc/self/exe"}, all, -1, true);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int netnsFd)
{
    return Spawn(argv, env, netnsFd, false);
}

bool ChildProcess::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int netnsFd,
                         bool withInput)
{
    // Refuses while a child is still owned, or when there is nothing to run.
    if (m_pid > 0 || argv.empty())
        return false;
    ArgBlock block(argv, env);
    int out[2];
    // O_CLOEXEC keeps these descriptors out of other children; the child's dup2 copies onto 0, 1
    // and 2 survive exec.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    int in[2] = {-1, -1};
    if (withInput && ::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    const int err =
        m_errorPath.empty() ? -1 : ::open(m_errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {out[0], out[1], in[0], in[1], err})
            if (fd >= 0)
                ::close(fd);
        return false;
    }
    // The child closes the ends it does not use; the parent closes its copies of the child's ends
    // below, so end of file arrives when the child exits.
    if (pid == 0) {
        ::close(out[0]);
        if (in[1] >= 0)
            ::close(in[1]);
        ExecChild(block.argv.data(), block.env.data(), netnsFd, out[1], in[0], err);
    }
    if (err >= 0)
        ::close(err);
    ::close(out[1]);
    if (in[0] >= 0)
        ::close(in[0]);
    m_pid = pid;
    m_started = true;
    m_out = out[0];
    m_in = in[1];
    m_status = -1;
    m_pending.clear();
    return true;
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            // Complete lines already buffered are served first, even after the pipe has closed;
            // text after the last newline stays pending.
            line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return true;
        }
        if (m_out < 0)
            return false;
        pollfd p{m_out, POLLIN, 0};
        int n = ::poll(&p, 1, Remaining(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        // A timeout or a poll error returns false.
        if (n <= 0)
            return false;
        char buffer[512];
        ssize_t got = ::read(m_out, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file closes the pipe; the loop then returns any remaining buffered line, or
        // false.
        if (got <= 0) {
            ::close(m_out);
            m_out = -1;
            continue;
        }
        m_pending.append(buffer, static_cast<size_t>(got));
    }
}

bool ChildProcess::WaitForLine(const std::string& expected, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    // Lines that do not match are dropped, and all reads share one deadline.
    while (ReadLine(line, Remaining(deadline)))
        if (line == expected)
            return true;
    return false;
}

std::string ChildProcess::Hear()
{
    std::string line;
    // A timeout returns the empty string, the same as an empty line would.
    return ReadLine(line, kChildWaitMs) ? line : std::string();
}

void ChildProcess::Tell(const std::string& line)
{
    const std::string text = line + "\n";
    // The mode constructor ignores SIGPIPE, so a write to a child that has exited fails instead of
    // killing the test.
    if (m_in >= 0 && ::write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        // The child has gone; its exit code tells the test.
    }
}

void ChildProcess::Kill()
{
    // Sends SIGKILL without reaping; Running, Wait or Stop collects the status.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG, 0 means still running; a reaped child stores its status and clears m_pid, and
    // an error also reports not running.
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_status = DecodeStatus(status);
        m_pid = -1;
        return false;
    }
    return r == 0;
}

int ChildProcess::Wait(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 10 ms; returns -1 on timeout, else the stored status, which stays -1 if none was
    // collected.
    while (Running()) {
        if (Remaining(deadline) == 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_status;
}

int ChildProcess::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // SIGTERM gets one second; after that, SIGKILL and a blocking wait collect the status.
        if (Wait(1000) < 0 && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            if (::waitpid(m_pid, &status, 0) == m_pid)
                m_status = DecodeStatus(status);
            m_pid = -1;
        }
    }
    // The pipes are closed whether or not a child was running.
    for (int* fd : {&m_out, &m_in}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    return m_status;
}

int RunToEnd(const std::vector<std::string>& argv, int netnsFd, int timeoutMs, std::string* output)
{
    ChildProcess child;
    if (!child.Start(argv, {}, netnsFd))
        return -1;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    // Output is read until end of file or the deadline, and whatever time remains is left for the
    // exit.
    while (child.ReadLine(line, Remaining(deadline)))
        if (output)
            *output += line + "\n";
    int code = child.Wait(Remaining(deadline));
    if (code < 0) {
        std::string command;
        for (const std::string& argument : argv)
            command += (command.empty() ? "" : " ") + argument;
        if (command.size() > 300)
            command = command.substr(0, 300) + "...";
        // The seconds are whole: a 2500 ms timeout prints 2 s.
        std::fprintf(stderr, "\"%s\" did not end within %d s; it was stopped\n", command.c_str(), timeoutMs / 1000);
        child.Stop();
    }
    // -1 both when the start failed and when the deadline passed.
    return code;
}

}  // namespace tessel::harness
