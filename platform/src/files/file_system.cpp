// Names in folders: deleting, attributes, folders, moving and copying.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/disk_file.h"
#include "files/file_info.h"
#include "posix/edge.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace tessel::platform {

namespace {

// Passed as the share mode of the would-be delete, so ShareConflict weighs only how existing opens
// share with delete access.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL FailFromErrno(const std::string& nativePath)
{
    SetLastErrorFromErrno(errno, nativePath);
    return FALSE;
}

// Whether a name may be replaced: not a folder, not read-only, not open
// without delete sharing. Called under the share table's lock.
DWORD ReplaceableError(const struct stat& target)
{
    // Folders and read-only files are never replaced; open handles are checked only after that.
    if (S_ISDIR(target.st_mode) || IsReadOnly(target))
        return ERROR_ACCESS_DENIED;
    if (ShareConflict(target, kDeleteAccess, kShareAll))
        return ERROR_SHARING_VIOLATION;
    return ERROR_SUCCESS;
}

// Copies the content of source into the open target; the error, or ERROR_SUCCESS.
DWORD CopyContent(HANDLE source, HANDLE target)
{
    // Copies in 64 KiB chunks until ReadFile reports zero bytes, which marks the end of the
    // source.
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return GetLastError();
        if (got == 0)
            return ERROR_SUCCESS;
        DWORD put = 0;
        if (!WriteFile(target, buffer.data(), got, &put, nullptr))
            return GetLastError();
    }
}

}  // namespace

}  // namespace tessel::platform

using namespace tessel::platform;

BOOL DeleteFileW(LPCWSTR fileName)
{
    if (!fileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = NativePathUtf8(fileName);
    struct stat st;
    // lstat is used so that a symbolic link is deleted itself, not its target; the read-only test
    // is skipped for links, whose mode bits do not describe writability.
    if (lstat(native.c_str(), &st) != 0)
        return FailFromErrno(native);
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st)))
        return Fail(ERROR_ACCESS_DENIED);
    // The lock is held across both the share check and the unlink, so the share table cannot
    // change between them.
    std::unique_lock<std::mutex> guard = LockShareTable();
    if (ShareConflict(st, kDeleteAccess, kShareAll))
        return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(native.c_str()) != 0)
        return FailFromErrno(native);
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(fileName, GetFileExInfoStandard, &data))
        return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    if (!fileName || !information || level != GetFileExInfoStandard)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = NativePathUtf8(fileName);
    // An empty native path is reported as ERROR_PATH_NOT_FOUND instead of being passed to statx.
    if (native.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    if (!QueryFileInformation(native, static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information)))
        return FailFromErrno(native);
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    if (!fileName || attributes == INVALID_FILE_ATTRIBUTES)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = NativePathUtf8(fileName);
    struct stat st;
    if (stat(native.c_str(), &st) != 0)
        return FailFromErrno(native);
    // Folders report success and are left unchanged.
    if (S_ISDIR(st.st_mode))
        return TRUE;  // a folder's read-only flag means nothing to the original's file system either
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears every write bit and clearing it adds only the owner's, so 0664
    // becomes 0444 and 0444 becomes 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    if (chmod(native.c_str(), mode) != 0)
        return FailFromErrno(native);
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    if (!pathName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = NativePathUtf8(pathName);
    if (native.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    if (mkdir(native.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        // ENOENT means a parent folder is missing, which Windows reports as ERROR_PATH_NOT_FOUND.
        if (errno == ENOENT)
            return Fail(ERROR_PATH_NOT_FOUND);
        return FailFromErrno(native);
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    if (!pathName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = NativePathUtf8(pathName);
    struct stat st;
    if (lstat(native.c_str(), &st) != 0)
        return FailFromErrno(native);
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    std::unique_lock<std::mutex> guard = LockShareTable();
    if (ShareConflict(st, kDeleteAccess, kShareAll))
        return Fail(ERROR_SHARING_VIOLATION);
    // Both EEXIST and ENOTEMPTY can mean a non-empty folder, so both map to ERROR_DIR_NOT_EMPTY.
    if (rmdir(native.c_str()) != 0)
        return errno == EEXIST || errno == ENOTEMPTY ? Fail(ERROR_DIR_NOT_EMPTY) : FailFromErrno(native);
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName)
{
    // MoveFileW permits copying across file systems but never replaces an existing name.
    return MoveFileExW(existingName, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags)
{
    if (!existingName || !newName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from = NativePathUtf8(existingName);
    std::string to = NativePathUtf8(newName);
    struct stat source;
    if (lstat(from.c_str(), &source) != 0)
        return FailFromErrno(from);
    bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    {
        std::unique_lock<std::mutex> guard = LockShareTable();
        // The source counts as deleted by a move, so it must not be open without delete sharing.
        if (ShareConflict(source, kDeleteAccess, kShareAll))
            return Fail(ERROR_SHARING_VIOLATION);
        struct stat target;
        bool targetExists = lstat(to.c_str(), &target) == 0;
        // A target on the same device and inode is the source itself, for example a different
        // spelling of the same name, so it is renamed without any replace checks.
        bool sameFile = targetExists && target.st_dev == source.st_dev && target.st_ino == source.st_ino;
        if (targetExists && !sameFile) {
            if (!replace)
                return Fail(ERROR_ALREADY_EXISTS);
            if (S_ISDIR(source.st_mode))
                return Fail(ERROR_ACCESS_DENIED);
            if (DWORD error = ReplaceableError(target))
                return Fail(error);
        }
        // Without replacing, a name that appears meanwhile must not be overwritten.
        int result = replace || sameFile ? rename(from.c_str(), to.c_str())
                                         : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        // Only EINVAL and ENOSYS, which mean RENAME_NOREPLACE is not supported, fall back to a
        // plain rename.
        if (result != 0 && !replace && !sameFile && (errno == EINVAL || errno == ENOSYS)) {
            // The file system cannot refuse to replace; the check above has to do.
            result = rename(from.c_str(), to.c_str());
        }
        if (result == 0)
            return TRUE;
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        // On ENOENT the error names the destination, whose folder may be missing; every error
        // except EXDEV ends the move here.
        if (errno != EXDEV)
            return FailFromErrno(errno == ENOENT ? to : from);
    }
    // Another file system: files are copied and the original removed.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(source.st_mode))
        return Fail(ERROR_NOT_SAME_DEVICE);
    // When the caller did not ask to replace, the copy is told to fail if the target exists,
    // matching the checks above.
    if (!CopyFileW(existingName, newName, replace ? FALSE : TRUE))
        return FALSE;
    if (!DeleteFileW(existingName)) {
        // The source is read-only or open: keep it as it is and undo the copy.
        DWORD error = GetLastError();
        // The copy carries the source's mode, so a read-only flag is cleared first, because
        // DeleteFileW refuses read-only files.
        SetFileAttributesW(newName, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(newName);
        return Fail(error);
    }
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingName, LPCWSTR newName, BOOL failIfExists)
{
    if (!existingName || !newName)
        return Fail(ERROR_INVALID_PARAMETER);
    // The source is opened for reading while allowing readers and deleters, so the open fails if
    // the file is held open for writing without sharing.
    HANDLE source = CreateFileW(existingName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return FALSE;
    std::string from = NativePathUtf8(existingName);
    std::string to = NativePathUtf8(newName);
    struct stat sourceInfo;
    // The source's times and mode are read now and applied to the copy at the end.
    if (stat(from.c_str(), &sourceInfo) != 0) {
        CloseHandle(source);
        return FailFromErrno(from);
    }

    // Without failIfExists the copy goes to a temp name beside the target and
    // replaces the target only when complete, so a failed copy keeps the old file.
    wchar_t work[MAX_PATH];
    std::wstring folder = PathFolder(newName);
    if (failIfExists) {
        // work is a MAX_PATH buffer, so a longer name is refused before wcscpy.
        if (wcslen(newName) >= MAX_PATH) {
            CloseHandle(source);
            return Fail(ERROR_FILENAME_EXCED_RANGE);
        }
        wcscpy(work, newName);
    } else {
        struct stat target;
        DWORD error = ERROR_SUCCESS;
        // The target is checked before any copying so a doomed copy fails early; the same check is
        // repeated before the final rename, because the target may change in between.
        if (lstat(to.c_str(), &target) == 0) {
            std::unique_lock<std::mutex> guard = LockShareTable();
            error = ReplaceableError(target);
            // Replacing overwrites content, so the target must also admit write access from its
            // current opens.
            if (error == ERROR_SUCCESS && ShareConflict(target, GENERIC_WRITE, kShareAll))
                error = ERROR_SHARING_VIOLATION;
        }
        if (error != ERROR_SUCCESS) {
            CloseHandle(source);  // not under the share table's lock: closing takes it
            return Fail(error);
        }
        // The temp name is made in the target's folder so the final rename stays on one file
        // system; a missing folder surfaces as ERROR_DIRECTORY and is reported as
        // ERROR_PATH_NOT_FOUND.
        if (GetTempFileNameW(folder.empty() ? L"." : folder.c_str(), L"cpy", 0, work) == 0) {
            DWORD error = GetLastError();
            CloseHandle(source);
            return Fail(error == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : error);
        }
    }
    // CREATE_NEW enforces failIfExists; for the temp name, TRUNCATE_EXISTING opens the empty file
    // that GetTempFileNameW created with a unique value of 0. Share mode 0 keeps others out while
    // copying.
    HANDLE target = CreateFileW(work, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        CloseHandle(source);
        if (!failIfExists)
            DeleteFileW(work);
        return Fail(error);
    }
    DWORD error = CopyContent(source, target);
    CloseHandle(source);
    CloseHandle(target);
    std::string workNative = NativePathUtf8(work);
    if (error == ERROR_SUCCESS) {
        // Times and mode are applied by path after both handles close, so later writes through the
        // handle cannot touch them; a failure here is ignored.
        struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
        utimensat(AT_FDCWD, workNative.c_str(), times, 0);
        chmod(workNative.c_str(), sourceInfo.st_mode & 07777);
    }
    if (error == ERROR_SUCCESS && !failIfExists) {
        std::unique_lock<std::mutex> guard = LockShareTable();
        struct stat target;
        if (lstat(to.c_str(), &target) == 0)
            error = ReplaceableError(target);
        // rename swaps the finished copy into place in one step, so readers see either the old
        // file or the complete new one.
        if (error == ERROR_SUCCESS && rename(workNative.c_str(), to.c_str()) != 0)
            error = ErrorFromErrno(errno);
    }
    if (error != ERROR_SUCCESS) {
        // Removes the temp file, or on the failIfExists path the partly written target itself.
        unlink(workNative.c_str());
        return Fail(error);
    }
    return TRUE;
}
