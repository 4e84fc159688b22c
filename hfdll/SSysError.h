// Texts of the system's error numbers.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework {

class HFDLL_API SSysError {
public:
    // The calling thread's last error.
    static uint32_t GetLastErrorCode();
    // The system message of code without its final line break and full
    // stop; empty when there is none (also for a message with inserts).
    static Inner::THFString<wchar_t> ToString(uint32_t code);
    static Inner::THFString<wchar_t> GetLastErrorString();
};

}  // namespace HalvernFramework
