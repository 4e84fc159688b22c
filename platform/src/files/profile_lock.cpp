#include "files/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix/edge.h"

namespace tessel::platform {

ProfileWriteLock::ProfileWriteLock(const std::string& nativePath) : file_(nativePath)
{
    error_ = FollowLink(file_);
    if (error_ != ERROR_SUCCESS)
        return;
    const size_t slash = file_.rfind('/');
    lock_ = file_.substr(0, slash + 1) + "." + file_.substr(slash + 1) + ".lock";
    // The holder removes the lock file before it lets go, so that none stays
    // beside the ini file; a waiter that then gets the removed file's lock
    // opens the path again.
    for (;;) {
        // Read access is enough to lock, also another user's lock file.
        fd_ = open(lock_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0) {
            const int error = errno;
            if (error != EACCES && error != EPERM && error != EROFS)
                error_ = ErrorFromErrno(error, lock_);
            return;
        }
        int locked;
        do
            locked = flock(fd_, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat held, named;
        if (locked == 0 && fstat(fd_, &held) == 0 && stat(lock_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return;
        const int error = errno;
        close(fd_);
        fd_ = -1;
        if (locked != 0) {
            error_ = ErrorFromErrno(error, lock_);
            return;
        }
    }
}

ProfileWriteLock::~ProfileWriteLock()
{
    if (fd_ < 0)
        return;
    unlink(lock_.c_str());
    close(fd_);
}

}  // namespace tessel::platform
