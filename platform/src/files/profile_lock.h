// Writers of one ini file take turns across processes: each read, change and
// replacement of the file holds an flock on a lock file beside it.
#pragma once

#include <string>

#include "win/error.h"

namespace tessel::platform {

class ProfileWriteLock {
public:
    // Blocks until the lock is held. A link is followed: the lock belongs to
    // the file it names, whatever link a writer came through.
    explicit ProfileWriteLock(const std::string& nativePath);
    ~ProfileWriteLock();
    ProfileWriteLock(const ProfileWriteLock&) = delete;
    ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;

    // ERROR_SUCCESS when the lock is held (or the folder may not be written,
    // so that no writer can replace the file there either).
    DWORD Error() const { return error_; }
    // The file to read and replace: the link's target for a link.
    const std::string& FilePath() const { return file_; }

private:
    std::string file_;
    std::string lock_;
    int fd_ = -1;
    DWORD error_ = ERROR_SUCCESS;
};

}  // namespace tessel::platform
