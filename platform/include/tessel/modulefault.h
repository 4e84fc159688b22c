// Test seams: make a library, or one entry point, look absent, so that tests
// reach the fallbacks of code that loads libraries at run time; or put a
// test library in the place of a system library the layer does not have.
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

// While it exists, the system library of that name that the layer does not
// have ("UXTHEME.DLL", "dwmapi.dll", "oleacc.dll"; matched without case,
// ".dll" optional) is the library file given (a full path): LoadLibrary of
// the name loads it, and GetModuleHandle of the name finds it while it is
// loaded. The stand-in does not unload the library; the loads are the
// caller's to free.
class PLATFORM_API ModuleStandIn {
public:
    ModuleStandIn(const char* moduleName, const wchar_t* file);
    ~ModuleStandIn();
    ModuleStandIn(const ModuleStandIn&) = delete;
    ModuleStandIn& operator=(const ModuleStandIn&) = delete;

    struct Entry;  // the name and the file

private:
    Entry* entry_;
};

}  // namespace tessel::platform
