// Test control of the debugger output (win/debug.h): capturing what the
// process sends there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/debug.h"

namespace tessel::platform {

// Collects the debugger output of all threads while it exists. Each
// OutputDebugString call is one message, kept as it was sent.
class PLATFORM_API DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::vector<std::wstring> Messages() const;
    void Clear();

    struct State;  // what the sink fills

private:
    State* state_;
};

// A line for the person who runs the program, which no window can show
// them: written on stderr as one line (line breaks inside become spaces)
// and sent to the debugger output as well, yet on stderr once when the
// debugger output goes there too.
PLATFORM_API void NoticeOnStderr(std::wstring_view text);

}  // namespace tessel::platform
