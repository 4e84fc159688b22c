// Debugger output. The original hands these texts to an attached debugger;
// here they go to one process-wide sink: to stderr when the environment has
// TESSEL_DEBUG_OUTPUT=1 (read once, at the first output), and to every
// capture a test has installed.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

PLATFORM_API void OutputDebugStringW(LPCWSTR text);
// The text in the ANSI code page (UTF-8).
PLATFORM_API void OutputDebugStringA(LPCSTR text);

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

}  // namespace tessel::platform
