// The object behind a handle to an ordinary file or folder, and the table of
// the process's opens that enforces the share modes between them.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>

#include "tessel/fileobject.h"

namespace tessel::platform {

// The DELETE standard right, as CreateFileW's access takes it.
constexpr DWORD kDeleteAccess = 0x00010000u;

class DiskFile : public FileObject {
public:
    // Opens or creates nativePath as CreateFileW does; null with the last
    // error set on failure. On success the last error is ERROR_ALREADY_EXISTS
    // when CREATE_ALWAYS or OPEN_ALWAYS found the file, else ERROR_SUCCESS.
    static std::shared_ptr<DiskFile> Open(const std::string& nativePath, DWORD access, DWORD shareMode, DWORD creation,
                                          DWORD flagsAndAttributes);
    ~DiskFile() override;

    BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
    BOOL Cancel() override;
    BOOL OverlappedResult(OVERLAPPED* overlapped, DWORD* done, BOOL wait) override;

    BOOL Size(ULONGLONG* size);
    BOOL Seek(LONGLONG distance, DWORD method, ULONGLONG* newPosition);
    BOOL SetEnd();
    BOOL Flush();

private:
    DiskFile(int fd, DWORD access, DWORD flags, uint64_t shareId);
    // Whether a read or write (right: the one it needs) may start; sets the last error if not.
    bool AcceptRequest(DWORD right, const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);

    const int fd_;
    const DWORD access_;
    const DWORD flags_;
    const uint64_t shareId_;
    std::mutex lock_;  // guards the position and orders the handle's I/O
    ULONGLONG position_ = 0;
};

// The share table's lock, for a check followed by the step it guards.
std::unique_lock<std::mutex> LockShareTable();
// Whether an open of the file with access and shareMode would conflict with
// one of the process's opens. Called under LockShareTable().
bool ShareConflict(const struct stat& file, DWORD access, DWORD shareMode);

// A file's read-only attribute: its owner may not write it.
inline bool IsReadOnly(const struct stat& file)
{
    return (file.st_mode & S_IWUSR) == 0;
}

}  // namespace tessel::platform
