// A program run as a child of the test, optionally inside a network namespace
// other than the test's. The child is ended when the object goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessel::netns {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH when it has no '/'). env entries
    // "NAME=value" are added to the test's environment. netnsFd >= 0: the
    // child joins that network namespace before it runs the program.
    // Standard output is kept for ReadLine; standard error stays the test's.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               int netnsFd = -1);

    // The next line of the child's standard output without its line break;
    // false at its end or after timeoutMs.
    bool ReadLine(std::string& line, int timeoutMs);
    // Reads lines until one equals expected.
    bool WaitForLine(const std::string& expected, int timeoutMs);

    pid_t Pid() const { return m_pid; }
    bool Running();
    // SIGTERM, then SIGKILL when the child has not ended within a second.
    // Returns the exit code, or 128 + the signal number.
    int Stop();
    // Waits for the child to end by itself; -1 after timeoutMs (it keeps running).
    int Wait(int timeoutMs);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_pending;
};

// Runs argv to its end (at most timeoutMs) inside netnsFd (-1: here).
// Returns the exit code, -1 when it could not run or did not end in time.
int RunToEnd(const std::vector<std::string>& argv, int netnsFd = -1, int timeoutMs = 10000,
             std::string* output = nullptr);

}  // namespace tessel::netns
