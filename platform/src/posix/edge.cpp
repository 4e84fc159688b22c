/*
 * Turns errno values into Windows error numbers, splitting ENOENT by whether the folder on the way
 * to the path exists, and builds on that whole-file reads, replacement through a temporary file
 * and a rename, environment reads under one lock, the per-user folders and folder creation. The
 * DWORD functions return ERROR_SUCCESS or the translated error and leave the last error alone;
 * only SetLastErrorFromErrno sets it. ReplaceFileWhole runs FollowLink, RemoveDeadTemporaries and
 * WriteDescriptor in that order. HomeFolder, DataHomeFolder and RuntimeFolder read variables
 * through ReadEnvironment, which takes EnvironmentLock itself.
 */
#include "posix/edge.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "win/error.h"
#include "win/path.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// stat follows links, so a link to a folder counts as a folder; any failure of stat gives false.
bool IsFolder(const std::string& nativePath)
{
    struct stat info;
    return stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT: the file is missing, or already a folder on the way to it is.
DWORD MissingPathError(const std::string& nativePath)
{
    // Trailing slashes are skipped, so "/a/b/" is judged by its parent "/a".
    const size_t end = nativePath.find_last_not_of('/');
    // A path made only of slashes has no parent to check.
    if (end == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    const size_t slash = nativePath.rfind('/', end);
    // A bare name in the current folder has no parent in the path, so the file alone is missing.
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    // Example: "/x/y/z" is missing; when "/x/y" is a folder the answer is ERROR_FILE_NOT_FOUND,
    // when it is not ERROR_PATH_NOT_FOUND. A parent at the root is "/".
    return IsFolder(slash == 0 ? std::string("/") : nativePath.substr(0, slash)) ? ERROR_FILE_NOT_FOUND
                                                                                 : ERROR_PATH_NOT_FOUND;
}

std::string WithoutTrailingSlash(std::string path)
{
    // The root "/" keeps its single slash.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

DWORD ErrorFromErrno(int error, const std::string& nativePath)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        // Without a path there is no parent to test, so ENOENT is always ERROR_FILE_NOT_FOUND.
        return nativePath.empty() ? ERROR_FILE_NOT_FOUND : MissingPathError(nativePath);
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    // A folder opened as a file reads as access denied.
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EFBIG:
        return ERROR_HANDLE_DISK_FULL;
    case ESPIPE:
        return ERROR_SEEK_ON_DEVICE;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENXIO:
    case ENODEV:
        return ERROR_DEV_NOT_EXIST;
    case EIO:
        return ERROR_IO_DEVICE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD SetLastErrorFromErrno(int error, const std::string& nativePath)
{
    const DWORD result = ErrorFromErrno(error, nativePath);
    SetLastError(result);
    return result;
}

int ReadDescriptor(int fd, std::string& bytes)
{
    // Reads in 16 KiB pieces and appends; bytes is not cleared first, and on a failure it keeps
    // what was read up to then.
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

int WriteDescriptor(int fd, const void* data, size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = write(fd, next, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        // A partial write goes on from where it stopped until all size bytes are written.
        next += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return 0;
}

DWORD ReadFileWhole(const std::string& nativePath, std::string& bytes)
{
    const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno, nativePath);
    struct stat info;
    // The failure is taken before close, which may change errno; a folder becomes EISDIR and so
    // ERROR_ACCESS_DENIED.
    int failure = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : ReadDescriptor(fd, bytes);
    close(fd);
    return ErrorFromErrno(failure, nativePath);
}

DWORD FollowLink(std::string& nativePath)
{
    struct stat info;
    // Only a path that is itself a link is resolved; a missing path or a plain file stays as
    // given, with success.
    if (lstat(nativePath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return ERROR_SUCCESS;
    char resolved[PATH_MAX];
    // realpath resolves every link and every "." and ".." on the way, so nativePath becomes an
    // absolute path.
    if (!realpath(nativePath.c_str(), resolved))
        return ErrorFromErrno(errno, nativePath);
    nativePath = resolved;
    return ERROR_SUCCESS;
}

namespace {

// Removes the temporaries of replacements of `name` whose process has ended.
// A temporary of a live process (this one's other threads included) may be
// on its way to becoming the file; one whose process id has since been
// reused stays until that process ends too.
void RemoveDeadTemporaries(const std::string& folder, const std::string& prefix)
{
    // An empty folder means the current one; otherwise folder ends in '/', so folder + entryName
    // is a path.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char* digits = entryName.c_str() + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        // The name must go on with a positive process id in int range and then '-': ".f.tmp-123-4"
        // gives 123; anything else is not one of these temporaries.
        if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid > INT_MAX)
            continue;
        // Signal 0 only tests the process; the file is removed only on ESRCH, so a process of
        // another user (EPERM) keeps its temporary.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        unlink((folder + entryName).c_str());
    }
    closedir(dir);
}

}  // namespace

DWORD ReplaceFileWhole(const std::string& nativePath, const std::string& bytes)
{
    if (nativePath.empty())
        return ERROR_PATH_NOT_FOUND;
    // The replacement works on the link's target, so the link itself stays.
    std::string path = nativePath;
    if (const DWORD followed = FollowLink(path); followed != ERROR_SUCCESS)
        return followed;
    struct stat info;
    // info is used after the write to copy the old permissions.
    const bool exists = stat(path.c_str(), &info) == 0;
    // Shared by every thread of the process and atomic, so two threads never build the same name.
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    // Example: "/a/b.txt" gives folder "/a/", name "b.txt" and prefix ".b.txt.tmp-"; the temporary
    // sits in the same folder so that rename stays on one file system.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string prefix = "." + name + ".tmp-";
    RemoveDeadTemporaries(folder, prefix);
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name that exists (say, left by a reused process id); the next number is
    // tried, up to 100 times. Any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + prefix + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // errno is still that of the last open.
    if (fd < 0)
        return ErrorFromErrno(errno, path);
    // Only a regular file's permission bits, setuid and sticky included, are copied; a new file
    // keeps 0666 less the umask.
    if (exists && S_ISREG(info.st_mode))
        fchmod(fd, info.st_mode & 07777);
    int failure = WriteDescriptor(fd, bytes.data(), bytes.size());
    // On the disk before it takes the name, so that a crash leaves the old file or the whole new one.
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    // A failing close counts only when nothing failed before it, so the first failure is the one
    // reported.
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    // rename replaces the old name in one step, so readers see the old file or the new one.
    if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        // On any failure the temporary goes and the old file is left as it was.
        unlink(temporary.c_str());
        return ErrorFromErrno(failure, path);
    }
    // The folder is flushed so that the rename itself reaches the disk; a failure here is ignored,
    // since the file has already been replaced.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ERROR_SUCCESS;
}

// std::mutex is not recursive: code that holds this lock must not call ReadEnvironment,
// HomeFolder, DataHomeFolder or RuntimeFolder.
std::mutex& EnvironmentLock()
{
    static std::mutex* lock = new std::mutex;  // used until the last static destructor
    return *lock;
}

std::optional<std::string> ReadEnvironment(const std::string& name)
{
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    const char* value = getenv(name.c_str());
    // The value is copied under the lock, so a later setenv cannot change or free what the caller
    // holds.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string HomeFolder()
{
    std::optional<std::string> home = ReadEnvironment("HOME");
    // Only an absolute $HOME is used; an empty or relative one falls through to the password
    // database.
    if (home && !home->empty() && (*home)[0] == '/')
        return *home;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // The entry of the real user id; a failed lookup, a missing entry, a 16 KiB buffer too small
    // for it or a relative pw_dir all give the empty string.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

std::wstring DataHomeFolder()
{
    std::optional<std::string> xdg = ReadEnvironment("XDG_DATA_HOME");
    if (xdg && !xdg->empty() && (*xdg)[0] == '/')
        return Utf8ToWide(WithoutTrailingSlash(*xdg));
    std::string home = HomeFolder();
    if (home.empty())
        return std::wstring();
    return Utf8ToWide(WithoutTrailingSlash(home) + "/.local/share");
}

DWORD RuntimeFolder(std::string& folder)
{
    std::optional<std::string> xdg = ReadEnvironment("XDG_RUNTIME_DIR");
    // $XDG_RUNTIME_DIR is used only when absolute; otherwise the folder is per user id under /tmp.
    const std::string path =
        xdg && !xdg->empty() && (*xdg)[0] == '/' ? *xdg + "/tessel" : "/tmp/tessel-" + std::to_string(getuid());
    // A folder that already exists is fine here; the checks below decide whether it may be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return ErrorFromErrno(errno, path);
    struct stat info {};
    // lstat rather than stat, so a link planted at the path is not a folder and is refused.
    if (lstat(path.c_str(), &info) != 0)
        return ErrorFromErrno(errno, path);
    // Refused unless it is a real folder owned by this user, with no write bit for group or others
    // (022).
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 022) != 0)
        return ERROR_ACCESS_DENIED;
    // folder is written only on success; on failure it keeps its old value.
    folder = path;
    return ERROR_SUCCESS;
}

DWORD CreateFolderLevels(const std::string& nativeFolder, unsigned mode)
{
    const std::string native = WithoutTrailingSlash(nativeFolder);
    // Each prefix up to a slash is made in turn: "/a/b/c" gives "/a", "/a/b", "/a/b/c". Starting
    // the search at 1 skips the root's own slash.
    for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string level = native.substr(0, slash);
        // A level that already exists as a folder is passed over; EEXIST from anything else means
        // a file stands there.
        if (mkdir(level.c_str(), mode) != 0 && !(errno == EEXIST && IsFolder(level))) {
            const int error = errno;
            return error == EEXIST ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error, level);
        }
        // substr with npos gives the whole path, so the last level is made before the loop ends;
        // "/" alone ends after its one step.
        if (slash == std::string::npos || slash + 1 >= native.size())
            return ERROR_SUCCESS;
    }
}

std::wstring NativePath(std::wstring_view path)
{
    // Only a letter followed by ':' counts as a drive, and it is dropped: "C:\dir\file" becomes
    // "/dir/file", "C:foo" becomes the relative "foo".
    const bool drive = path.size() >= 2 && path[1] == L':' &&
                       ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    std::wstring out(drive ? path.substr(2) : path);
    for (wchar_t& c : out)
        if (c == L'\\')
            c = L'/';
    // "C:" alone would be empty; it becomes the current folder ".".
    if (drive && out.empty())
        out = L".";
    return out;
}

std::string NativePathUtf8(std::wstring_view path)
{
    // The same path as NativePath, in UTF-8 for the system calls.
    return WideToUtf8(NativePath(path));
}

}  // namespace tessel::platform
