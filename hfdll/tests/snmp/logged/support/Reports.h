// Whether the debugger output holds a report.
#pragma once

#include <string>

#include "tessel/debug.h"

namespace snmptest {

inline bool Saw(const tessel::platform::DebugOutputCapture& capture, const std::wstring& text)
{
    for (const std::wstring& line : capture.Messages())
        if (line.find(text) != std::wstring::npos)
            return true;
    return false;
}

}  // namespace snmptest
