// A test program's folder, filled like a package, is one test's at a time:
// ctest runs the tests as processes side by side. Each test also gets a
// runtime folder of its own, so the single-instance mutex of one test's
// start sequence is not another's second instance.
#pragma once

#include <filesystem>
#include <string>

#include "testing/temp_folder.h"

class ProgramFolderTurn {
public:
    // Waits for the lock file (created when missing) and takes the turn.
    explicit ProgramFolderTurn(const std::filesystem::path& lockFile);
    ~ProgramFolderTurn();  // gives the turn and the runtime folder back
    ProgramFolderTurn(const ProgramFolderTurn&) = delete;
    ProgramFolderTurn& operator=(const ProgramFolderTurn&) = delete;

private:
    int lock_ = -1;
    TempFolder runtime_;
    std::string savedRuntime_;
};
