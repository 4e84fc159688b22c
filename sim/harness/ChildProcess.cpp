#include "sim/harness/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tessel::netns {

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int DecodeStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Only async-signal-safe calls between fork and exec: the test may have threads.
[[noreturn]] void ExecChild(char* const* argv, char* const* env, int netnsFd, int outFd)
{
    if (netnsFd >= 0 && ::setns(netnsFd, CLONE_NEWNET) != 0)
        ::_exit(126);
    if (outFd >= 0) {
        ::dup2(outFd, 1);
        ::close(outFd);
    }
    // The child must not outlive a test that died without cleaning up.
    ::signal(SIGPIPE, SIG_DFL);
    if (std::strchr(argv[0], '/'))
        ::execve(argv[0], argv, env);
    else
        ::execvpe(argv[0], argv, env);
    ::_exit(127);
}

struct ArgBlock {
    std::vector<std::string> storage;
    std::vector<char*> argv;
    std::vector<std::string> envStorage;
    std::vector<char*> env;

    ArgBlock(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
        : storage(args)
    {
        for (auto& a : storage)
            argv.push_back(a.data());
        argv.push_back(nullptr);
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

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int netnsFd)
{
    if (m_pid > 0 || argv.empty())
        return false;
    ArgBlock block(argv, env);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (pid == 0) {
        ::close(out[0]);
        ExecChild(block.argv.data(), block.env.data(), netnsFd, out[1]);
    }
    ::close(out[1]);
    m_pid = pid;
    m_out = out[0];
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
        if (n <= 0)
            return false;
        char buffer[512];
        ssize_t got = ::read(m_out, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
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
    while (ReadLine(line, Remaining(deadline)))
        if (line == expected)
            return true;
    return false;
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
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
        if (Wait(1000) < 0 && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            if (::waitpid(m_pid, &status, 0) == m_pid)
                m_status = DecodeStatus(status);
            m_pid = -1;
        }
    }
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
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
    while (child.ReadLine(line, Remaining(deadline)))
        if (output)
            *output += line + "\n";
    int code = child.Wait(Remaining(deadline));
    if (code < 0)
        child.Stop();
    return code;
}

}  // namespace tessel::netns
