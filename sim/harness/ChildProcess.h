// A program run as a child of the test, optionally inside a network namespace
// other than the test's, or the test program itself run again in a mode of
// its own (for behaviour that spans processes, or that needs a fresh
// environment). The child is ended when the object goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessel::harness {

using ChildMain = int (*)();

// How long a test waits for a child (its answer, its end) unless it says
// otherwise: long enough for a machine that is busy with other builds and
// tests. A wait that is answered sooner ends sooner; only a child that hangs
// costs the whole time.
constexpr int kChildWaitMs = 120000;

// At namespace scope of a test program:
//     const bool registered = RegisterChildMode("name", main);
// In a process started as ChildProcess("name"), main runs at once, before any
// test, and its result is the exit code.
bool RegisterChildMode(const char* name, ChildMain main);

// In such a child: a line to the parent (which reads it with Hear or
// ReadLine), and the next line the parent told ("" at the end of its input).
void TellParent(const std::string& line);
std::string HearFromParent();

class ChildProcess {
public:
    ChildProcess() = default;
    // Runs this test program again in the mode, with env ("NAME=value")
    // added to the environment.
    explicit ChildProcess(const std::string& mode, const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (looked up on PATH when it has no '/'). env entries
    // "NAME=value" are added to the test's environment. netnsFd >= 0: the
    // child joins that network namespace before it runs the program.
    // Standard output is kept for ReadLine; standard error stays the test's.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, int netnsFd = -1);

    bool Started() const { return m_started; }

    // The standard error of the children started from now on goes to the
    // file at path (made anew), not to the test's.
    void SendStandardErrorTo(const std::string& path) { m_errorPath = path; }

    // The next line of the child's standard output without its line break;
    // false at its end or after timeoutMs.
    bool ReadLine(std::string& line, int timeoutMs);
    // Reads lines until one equals expected.
    bool WaitForLine(const std::string& expected, int timeoutMs);
    // The next line, or "" at the end of the output or after kChildWaitMs.
    std::string Hear();
    // A line to the standard input of a child started in a mode; a child
    // that has gone does not end the test.
    void Tell(const std::string& line);

    pid_t Pid() const { return m_pid; }
    bool Running();
    void Kill();  // SIGKILL
    // SIGTERM, then SIGKILL when the child has not ended within a second.
    // Returns the exit code, or 128 + the signal number.
    int Stop();
    // Waits for the child to end by itself; -1 after timeoutMs (it keeps running).
    int Wait(int timeoutMs);

private:
    bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int netnsFd, bool withInput);

    pid_t m_pid = -1;
    bool m_started = false;
    int m_out = -1;
    int m_in = -1;
    int m_status = -1;
    std::string m_pending;
    std::string m_errorPath;
};

// Runs argv to its end (at most timeoutMs) inside netnsFd (-1: here).
// Returns the exit code, -1 when it could not run or did not end in time
// (then it is killed, and standard error says what was waited for).
int RunToEnd(const std::vector<std::string>& argv, int netnsFd = -1, int timeoutMs = kChildWaitMs,
             std::string* output = nullptr);

}  // namespace tessel::harness
