// The lock files that carry a named mutex across processes (see win/mutex.h).
#pragma once

#include <memory>
#include <string>

#include "win/types.h"

namespace tessel::platform::detail {

class MutexLockFiles {
public:
    // Opens the files of a name and marks this process as holding it open.
    // create: make the name when no process has it (else ERROR_FILE_NOT_FOUND).
    // existed: another process has it open. own: take the ownership lock at
    // once when the name is new. Null with the last error set on failure.
    static std::unique_ptr<MutexLockFiles> Open(const std::wstring& name, bool create, bool own, bool* existed);

    ~MutexLockFiles();
    MutexLockFiles(const MutexLockFiles&) = delete;
    MutexLockFiles& operator=(const MutexLockFiles&) = delete;

    bool Owned() const { return owned_; }
    // Takes the ownership lock unless another process has it; abandoned: the
    // last owner died without releasing.
    bool TryOwn(bool* abandoned);
    // Records that a thread of this process owns the mutex.
    void MarkOwned();
    // Lets go of the ownership lock; clean: the owner released it (rather
    // than abandoning it or leaving it unused).
    void Disown(bool clean);

private:
    MutexLockFiles(std::string base, int existenceFd, int ownerFd, bool owned);

    std::string base_;  // path without suffix
    int existenceFd_;
    int ownerFd_;
    bool owned_;
};

}  // namespace tessel::platform::detail
