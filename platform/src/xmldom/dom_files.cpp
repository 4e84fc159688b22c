// The files the DOM documents read and write.
#include "xmldom/dom_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "posix/edge.h"

namespace tessel::platform::xmldom {

DWORD Win32ErrorOf(int errnoValue, const std::string& path)
{
    // ENOENT goes through MissingPathError with the path; every other errno is mapped directly.
    return errnoValue == ENOENT ? MissingPathError(path) : ErrorFromErrno(errnoValue);
}

HRESULT WriteFileReplacing(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        return E_INVALIDARG;
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    // Temporary names take the form path.~pid-n. O_EXCL turns an existing name into EEXIST, which
    // tries the next counter, up to 100 times. Any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return HRESULT_FROM_WIN32(Win32ErrorOf(errno, path));
    struct stat existing;
    // An existing regular file's permission bits carry over to the replacement.
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(fd, existing.st_mode & 07777);
    size_t written = 0;
    int failure = 0;
    // Loops over short writes and retries on EINTR.
    while (written < bytes.size()) {
        const ssize_t done = write(fd, bytes.data() + written, bytes.size() - written);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += static_cast<size_t>(done);
    }
    // fsync runs before rename, so the renamed file already holds its data.
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    // On any failure the temporary file is removed, and the original file is left untouched.
    if (failure != 0) {
        unlink(temporary.c_str());
        return HRESULT_FROM_WIN32(Win32ErrorOf(failure, path));
    }
    return S_OK;
}

}  // namespace tessel::platform::xmldom
