/*
 * Holds an exclusive flock on the lock file for the object's lifetime and points XDG_RUNTIME_DIR
 * at the object's own temporary folder, putting the earlier value back on destruction.
 */
#include "ProgramFolderTurn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

ProgramFolderTurn::ProgramFolderTurn(const std::filesystem::path& lockFile)
{
    lock_ = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0)
        flock(lock_, LOCK_EX);
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = runtime ? runtime : "";
    setenv("XDG_RUNTIME_DIR", runtime_.Native().c_str(), 1);
}

ProgramFolderTurn::~ProgramFolderTurn()
{
    // An earlier value that was set but empty ends up unset, since only emptiness is recorded.
    savedRuntime_.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    if (lock_ >= 0)
        close(lock_);  // gives the lock back
}
