// Test controls of the shell's open (ShellExecuteW, win/shellapi.h).
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace tessel::platform {

// The argument vectors (UTF-8, the program first) of the opens this process
// started, oldest first, and the way to forget them.
PLATFORM_API std::vector<std::vector<std::string>> ShellOpenLaunches();
PLATFORM_API void ClearShellOpenLaunches();

// The program that opens targets: "xdg-open", looked up on PATH, until a test
// names a program of its own (a path); an empty name restores the default.
PLATFORM_API void SetShellOpenProgram(const std::string& program);

}  // namespace tessel::platform
