// Test seam: makes a library, or one entry point, look absent, so that tests
// reach the fallbacks of code that loads libraries at run time.
#pragma once

#include "win/types.h"

namespace tessel::platform {

// While it exists, LoadLibrary of the module name (matched without case)
// fails with ERROR_MOD_NOT_FOUND, or, when an entry point is named,
// GetProcAddress of that name fails with ERROR_PROC_NOT_FOUND in every module.
class PLATFORM_API ModuleFault {
public:
    explicit ModuleFault(const char* moduleName, const char* entryPoint = nullptr);
    ~ModuleFault();
    ModuleFault(const ModuleFault&) = delete;
    ModuleFault& operator=(const ModuleFault&) = delete;

    struct Entry;  // what the fault hides

private:
    Entry* entry_;
};

}  // namespace tessel::platform
