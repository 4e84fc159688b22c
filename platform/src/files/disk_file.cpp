/*
 * Opens ordinary files with CreateFileW's rules and serves handle I/O on them. Open maps the
 * access mask and disposition to open(2) flags. Under the process-wide share table lock it checks
 * for a folder, the read-only attribute and share conflicts, then records the open under a fresh
 * id, which the destructor erases. Read and Write run synchronously under the handle's own lock.
 * They take the offset from the OVERLAPPED or from the handle's position, and they complete the
 * OVERLAPPED before returning. So Cancel has nothing to do, and OverlappedResult only reads back
 * the stored status. Seek and SetEnd work on the same position.
 */
#include "files/disk_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "posix/edge.h"
#include "tessel/fileobject.h"
#include "win/error.h"
#include "win/file.h"

namespace tessel::platform {

namespace {

// Internal summary bits of an access mask, not Windows rights; Conflict compares them against the
// FILE_SHARE_* flags of the other side.
constexpr DWORD kRead = 1, kWrite = 2, kDelete = 4;

// Collapses an access mask into these bits; GENERIC_ALL gives all three, and
// GENERIC_READ|FILE_APPEND_DATA gives kRead|kWrite.
DWORD Rights(DWORD access)
{
    DWORD rights = 0;
    if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE))
        rights |= kRead;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        rights |= kWrite;
    if (access & (GENERIC_ALL | kDeleteAccess))
        rights |= kDelete;
    return rights;
}

// One live open. The file is identified by device and inode, so opens through different paths to
// the same file are checked against each other.
struct ShareEntry {
    dev_t device;
    ino_t inode;
    DWORD rights;
    DWORD shareMode;
};

// nextId only grows, so an id erased by a destructor is never handed to a later open.
struct ShareTable {
    std::mutex lock;
    std::map<uint64_t, ShareEntry> opens;
    uint64_t nextId = 1;
};

ShareTable& Table()
{
    static ShareTable* table = new ShareTable;  // handles may outlive static destructors
    return *table;
}

// Opens without read, write or delete access (attribute queries) take part in
// no sharing check, on either side.
bool Conflict(const ShareEntry& open, DWORD rights, DWORD shareMode)
{
    if (open.rights == 0 || rights == 0)
        return false;
    // The check runs both ways. For example, an existing reader that shares only FILE_SHARE_READ
    // refuses a new writer, and a new reader that shares nothing is refused by an existing reader.
    auto denies = [](DWORD wanted, DWORD allowed) {
        return ((wanted & kRead) && !(allowed & FILE_SHARE_READ)) ||
               ((wanted & kWrite) && !(allowed & FILE_SHARE_WRITE)) ||
               ((wanted & kDelete) && !(allowed & FILE_SHARE_DELETE));
    };
    return denies(rights, open.shareMode) || denies(open.rights, shareMode);
}

// Transfers the whole request unless the end of the file or an error stops it.
ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, size - done, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        // An error after some bytes is reported as a short read, so the failure surfaces only when
        // nothing was read.
        if (n < 0)
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        if (n == 0)
            break;
        done += n;
    }
    return static_cast<ssize_t>(done);
}

// Bytes written before a failure; errno tells the failure when fewer than
// size. A negative offset writes where the descriptor stands (at the end,
// for one opened with O_APPEND).
size_t WriteAt(int fd, const void* buffer, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const char* next = static_cast<const char*>(buffer) + done;
        ssize_t n = offset < 0 ? write(fd, next, size - done) : pwrite(fd, next, size - done, offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero-byte write would repeat forever; it is reported as a full disk with the short
            // count.
            if (n == 0)
                errno = ENOSPC;
            break;
        }
        done += n;
    }
    return done;
}

// True only for FILE_APPEND_DATA with no plain write right; FILE_APPEND_DATA|GENERIC_WRITE is not
// append-only.
bool IsAppendOnly(DWORD access)
{
    return (access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA));
}

}  // namespace

// ShareConflict reads the table without locking, so its caller must hold this lock through the
// check and the insert that follows.
std::unique_lock<std::mutex> LockShareTable()
{
    return std::unique_lock<std::mutex>(Table().lock);
}

bool ShareConflict(const struct stat& file, DWORD access, DWORD shareMode)
{
    DWORD rights = Rights(access);
    for (const auto& [id, open] : Table().opens)
        if (open.device == file.st_dev && open.inode == file.st_ino && Conflict(open, rights, shareMode))
            return true;
    return false;
}

std::shared_ptr<DiskFile> DiskFile::Open(const std::string& nativePath, DWORD access, DWORD shareMode, DWORD creation,
                                         DWORD flagsAndAttributes)
{
    if (nativePath.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    DWORD rights = Rights(access);
    bool truncating = creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING;
    // The range test relies on the five dispositions being consecutive constants.
    // TRUNCATE_EXISTING without write access is refused before anything is opened.
    if (creation < CREATE_NEW || creation > TRUNCATE_EXISTING ||
        (creation == TRUNCATE_EXISTING && !(rights & kWrite))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Truncating needs a writable descriptor even when the handle may not write.
    bool needWrite = (rights & kWrite) || truncating;
    bool needRead = rights & kRead;
    int mode = needRead && needWrite ? O_RDWR : needWrite ? O_WRONLY : O_RDONLY;
    // O_PATH is used only for OPEN_EXISTING, because it ignores O_CREAT, so a disposition that may
    // create the file keeps O_RDONLY.
    if (!needRead && !needWrite && creation == OPEN_EXISTING)
        mode = O_PATH;  // attributes only: no read permission needed, nothing is read
    // An append-only handle's writes go to the end in one step, also when other
    // processes append to the file at the same time.
    if (IsAppendOnly(access))
        mode |= O_APPEND;
    mode |= O_CLOEXEC;
    // The mode applies only when a file is created, and the umask still narrows it.
    mode_t permissions = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    // Held from the open through the table insert, so two opens in this process cannot both pass
    // the share check before either is recorded.
    std::unique_lock<std::mutex> guard = LockShareTable();
    bool existed = true;
    int fd;
    // For CREATE_ALWAYS and OPEN_ALWAYS, the file is first opened as existing. If that fails with
    // ENOENT, it is created exclusively, and an EEXIST from that step loops back. existed records
    // which branch produced the descriptor.
    for (;;) {
        if (creation == CREATE_NEW) {
            fd = open(nativePath.c_str(), mode | O_CREAT | O_EXCL, permissions);
            existed = false;
            break;
        }
        fd = open(nativePath.c_str(), mode);
        // Stops on success, on any error other than a missing file, or when the disposition does
        // not create.
        if (fd >= 0 || errno != ENOENT || (creation != CREATE_ALWAYS && creation != OPEN_ALWAYS))
            break;
        fd = open(nativePath.c_str(), mode | O_CREAT | O_EXCL, permissions);
        existed = false;
        if (fd >= 0 || errno != EEXIST)
            break;
        // Made by someone else between the two calls: open it as existing.
    }
    if (fd < 0) {
        SetLastErrorFromErrno(errno, nativePath);
        return nullptr;
    }
    // Truncation is tried last, so an open refused for being a folder, read-only or shared away
    // never truncates. A file just created skips these checks: it was new, and a 0444 file made by
    // O_CREAT is still writable through this descriptor.
    struct stat st;
    DWORD error = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0)
        error = ErrorFromErrno(errno);
    else if (S_ISDIR(st.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS))
        error = ERROR_ACCESS_DENIED;
    else if (existed && needWrite && IsReadOnly(st))
        error = ERROR_ACCESS_DENIED;
    else if (existed && ShareConflict(st, access, shareMode))
        error = ERROR_SHARING_VIOLATION;
    else if (existed && truncating && ftruncate(fd, 0) != 0)
        error = ErrorFromErrno(errno);
    if (error != ERROR_SUCCESS) {
        // A failed open closes its descriptor and leaves the share table untouched.
        close(fd);
        SetLastError(error);
        return nullptr;
    }
    ShareTable& table = Table();
    uint64_t id = table.nextId++;
    table.opens[id] = ShareEntry{st.st_dev, st.st_ino, rights, shareMode};
    // Released after the insert; building the object needs no table access.
    guard.unlock();

    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                   : ERROR_SUCCESS);
    return std::shared_ptr<DiskFile>(new DiskFile(fd, access, flagsAndAttributes, id));
}

DiskFile::DiskFile(int fd, DWORD access, DWORD flags, uint64_t shareId)
    : fd_(fd), access_(access), flags_(flags), shareId_(shareId)
{
}

// The erase is done under the table lock, so a concurrent Open sees either the full entry or none.
DiskFile::~DiskFile()
{
    close(fd_);
    std::unique_lock<std::mutex> guard = LockShareTable();
    Table().opens.erase(shareId_);
}

bool DiskFile::AcceptRequest(DWORD right, const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    if (!(Rights(access_) & right)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // An overlapped handle has no file pointer; without an OVERLAPPED the count has to go somewhere.
    if ((!overlapped && (flags_ & FILE_FLAG_OVERLAPPED)) || (!overlapped && !done) || (!buffer && size > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

BOOL DiskFile::Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    if (!AcceptRequest(kRead, buffer, size, done, overlapped))
        return FALSE;
    std::lock_guard<std::mutex> guard(lock_);
    // The two halves form one 64-bit offset, e.g. OffsetHigh 1 and Offset 0x10 give 0x100000010.
    ULONGLONG offset = overlapped ? (ULONGLONG(overlapped->OffsetHigh) << 32 | overlapped->Offset) : position_;
    ssize_t n = ReadAt(fd_, buffer, size, static_cast<off_t>(offset));
    if (n < 0) {
        DWORD error = ErrorFromErrno(errno);
        if (overlapped)
            CompleteOverlapped(overlapped, error, 0);
        SetLastError(error);
        return FALSE;
    }
    if (done)
        *done = static_cast<DWORD>(n);
    // Only handles opened without FILE_FLAG_OVERLAPPED keep a position. There, an OVERLAPPED read
    // still moves the position to its end.
    if (!(flags_ & FILE_FLAG_OVERLAPPED))
        position_ = offset + n;
    if (overlapped) {
        // A positioned read that starts at or beyond the end reports the end.
        DWORD error = n == 0 && size > 0 ? ERROR_HANDLE_EOF : ERROR_SUCCESS;
        CompleteOverlapped(overlapped, error, static_cast<DWORD>(n));
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL DiskFile::Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped)
{
    if (!AcceptRequest(kWrite, buffer, size, done, overlapped))
        return FALSE;
    std::lock_guard<std::mutex> guard(lock_);
    ULONGLONG offset = overlapped ? (ULONGLONG(overlapped->OffsetHigh) << 32 | overlapped->Offset) : position_;
    size_t n;
    // The write lands at the end, and its start is recovered from the new end. For example, a
    // 100-byte file given 20 bytes leaves lseek at 120, so offset is 100 and the position becomes
    // 120. errno is saved because lseek may change it before the error is read.
    if (IsAppendOnly(access_)) {
        n = WriteAt(fd_, buffer, size, -1);
        const int error = errno;
        const off_t end = lseek(fd_, 0, SEEK_CUR);
        offset = end >= static_cast<off_t>(n) ? static_cast<ULONGLONG>(end) - n : 0;
        errno = error;
    } else {
        // An offset of all ones in both halves writes at the current end of the file, taken from
        // fstat.
        if (overlapped && overlapped->Offset == 0xFFFFFFFFu && overlapped->OffsetHigh == 0xFFFFFFFFu) {
            struct stat st;
            if (fstat(fd_, &st) != 0) {
                SetLastErrorFromErrno(errno);
                return FALSE;
            }
            offset = st.st_size;
        }
        n = WriteAt(fd_, buffer, size, static_cast<off_t>(offset));
    }
    // A short count is an error, yet the bytes already written are still reported through done and
    // the OVERLAPPED.
    DWORD error = n < size ? ErrorFromErrno(errno) : ERROR_SUCCESS;
    if (done)
        *done = static_cast<DWORD>(n);
    if (!(flags_ & FILE_FLAG_OVERLAPPED))
        position_ = offset + n;
    if (overlapped)
        CompleteOverlapped(overlapped, error, static_cast<DWORD>(n));
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL DiskFile::Cancel()
{
    return TRUE;  // requests complete before their call returns: nothing is ever pending
}

// The wait flag is not used: each request finished before Read or Write returned, so the
// OVERLAPPED already holds its status and count.
BOOL DiskFile::OverlappedResult(OVERLAPPED* overlapped, DWORD* done, BOOL)
{
    if (!overlapped || !done) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = OverlappedError(overlapped);
    *done = static_cast<DWORD>(overlapped->InternalHigh);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL DiskFile::Size(ULONGLONG* size)
{
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    *size = static_cast<ULONGLONG>(st.st_size);
    return TRUE;
}

// The position may pass the end of the file; only a negative or overflowing target is refused. For
// example, FILE_CURRENT at 100 with distance -150 gives -50, which sets ERROR_NEGATIVE_SEEK and
// leaves the position unchanged.
BOOL DiskFile::Seek(LONGLONG distance, DWORD method, ULONGLONG* newPosition)
{
    std::lock_guard<std::mutex> guard(lock_);
    LONGLONG base;
    if (method == FILE_BEGIN) {
        base = 0;
    } else if (method == FILE_CURRENT) {
        base = static_cast<LONGLONG>(position_);
    } else if (method == FILE_END) {
        struct stat st;
        if (fstat(fd_, &st) != 0) {
            SetLastErrorFromErrno(errno);
            return FALSE;
        }
        base = st.st_size;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONGLONG target;
    if (__builtin_add_overflow(base, distance, &target) || target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    position_ = static_cast<ULONGLONG>(target);
    if (newPosition)
        *newPosition = position_;
    return TRUE;
}

// Cuts or extends the file to the handle's position. lock_ keeps a concurrent Read, Write or Seek
// from moving the position in between.
BOOL DiskFile::SetEnd()
{
    if (!(Rights(access_) & kWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (ftruncate(fd_, static_cast<off_t>(position_)) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// Refused without write access even though fsync itself would work on a read-only descriptor.
BOOL DiskFile::Flush()
{
    if (!(Rights(access_) & kWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (fsync(fd_) != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

}  // namespace tessel::platform
