// Runs this test program again as a second process, for behaviour that
// spans processes (named mutexes) or needs a fresh environment (the clock's
// time scale). The child runs a registered function before any test starts.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessel::test {

using ChildMain = int (*)();

// At namespace scope: const bool registered = RegisterChildMode("name", main);
// In a process started as Child("name"), main runs at once and its result
// is the exit code.
bool RegisterChildMode(const char* name, ChildMain main);

// In a child: a line to the parent, and the next line from it ("" at its end).
void TellParent(const std::string& line);
std::string HearFromParent();

class Child {
public:
    // env: extra "NAME=value" entries.
    explicit Child(const std::string& mode, const std::vector<std::string>& env = {});
    ~Child();  // kills a child that still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    // The next line the child told; "" when it ended or after 20 s.
    std::string Hear();
    void Tell(const std::string& line);
    void Kill();
    // Exit code, or 128 + signal number.
    int Wait();

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    std::string pending_;
};

}  // namespace tessel::test
