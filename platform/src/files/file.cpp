// Opening files and the calls on file handles.
#include "win/file.h"

#include "files/device_openers.h"
#include "files/disk_file.h"
#include "tessel/fileobject.h"
#include "tessel/handle.h"
#include "win/error.h"
#include "win/event.h"
#include "win/path.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// NTSTATUS values kept in OVERLAPPED::Internal, which OverlappedError maps back to the Windows
// errors.
constexpr DWORD kStatusEndOfFile = 0xC0000011u;
constexpr DWORD kStatusCancelled = 0xC0000120u;
// A status that carries a Windows error number (facility 7).
constexpr DWORD kStatusFromError = 0xC0070000u;

// Matches the "\\?\" and "\\.\" prefixes; such paths go to the registered device openers instead
// of the disk.
bool IsDevicePath(std::wstring_view path)
{
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
           path[3] == L'\\';
}

// Yields null with ERROR_INVALID_FUNCTION for a valid handle that is not a disk file; for an
// unknown handle, the error left by LookupHandleAs stands.
std::shared_ptr<DiskFile> DiskFileOf(HANDLE file)
{
    std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
    if (!object)
        return nullptr;
    std::shared_ptr<DiskFile> disk = std::dynamic_pointer_cast<DiskFile>(object);
    if (!disk)
        SetLastError(ERROR_INVALID_FUNCTION);
    return disk;
}

}  // namespace

// InternalHigh is cleared before the release store of STATUS_PENDING, and the event is reset, so
// waiters block until CompleteOverlapped signals.
void StartOverlapped(OVERLAPPED* overlapped)
{
    overlapped->InternalHigh = 0;
    __atomic_store_n(&overlapped->Internal, ULONG_PTR(STATUS_PENDING), __ATOMIC_RELEASE);
    if (overlapped->hEvent)
        ResetEvent(overlapped->hEvent);
}

// The error becomes a status with its low 16 bits kept, so ERROR_ACCESS_DENIED (5) is stored as
// 0xC0070005. The byte count is written before the release store, so a reader that acquires a
// finished status also sees the bytes; the event is set last.
void CompleteOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes)
{
    DWORD status = error == ERROR_SUCCESS             ? 0
                   : error == ERROR_HANDLE_EOF        ? kStatusEndOfFile
                   : error == ERROR_OPERATION_ABORTED ? kStatusCancelled
                                                      : kStatusFromError | (error & 0xFFFF);
    overlapped->InternalHigh = bytes;
    __atomic_store_n(&overlapped->Internal, ULONG_PTR(status), __ATOMIC_RELEASE);
    if (overlapped->hEvent)
        SetEvent(overlapped->hEvent);
}

// Reverses CompleteOverlapped's mapping, so 0xC0070005 gives 5, and a still-pending operation
// reads as ERROR_IO_INCOMPLETE. Any status outside these forms gives ERROR_GEN_FAILURE.
DWORD OverlappedError(const OVERLAPPED* overlapped)
{
    DWORD status = static_cast<DWORD>(__atomic_load_n(&overlapped->Internal, __ATOMIC_ACQUIRE));
    if (status == 0)
        return ERROR_SUCCESS;
    if (status == STATUS_PENDING)
        return ERROR_IO_INCOMPLETE;
    if (status == kStatusEndOfFile)
        return ERROR_HANDLE_EOF;
    if (status == kStatusCancelled)
        return ERROR_OPERATION_ABORTED;
    if ((status & 0xFFFF0000u) == kStatusFromError)
        return status & 0xFFFF;
    return ERROR_GEN_FAILURE;
}

}  // namespace tessel::platform

using namespace tessel::platform;

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<FileObject> object;
    DWORD outcome = ERROR_SUCCESS;
    // Device openers set their own last error. For disk files the error that Open left is saved
    // and restored after RegisterHandle, so a non-zero error Open reports alongside a successful
    // open survives the registration.
    if (IsDevicePath(fileName)) {
        object = OpenDevicePath(fileName, access, shareMode, flagsAndAttributes);
    } else {
        object = DiskFile::Open(NativePathUtf8(fileName), access, shareMode, creation, flagsAndAttributes);
        outcome = GetLastError();
    }
    if (!object)
        return INVALID_HANDLE_VALUE;
    HANDLE handle = RegisterHandle(std::move(object));
    SetLastError(outcome);
    return handle;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The narrow name is taken as UTF-8 and widened, and all other arguments pass through
    // unchanged.
    return CreateFileW(Utf8ToWide(fileName).c_str(), access, shareMode, security, creation, flagsAndAttributes,
                       templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped)
{
    // The count is zeroed before the handle lookup, so it reads 0 even when the handle is invalid.
    if (done)
        *done = 0;
    std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
    return object ? object->Read(buffer, size, done, overlapped) : FALSE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped)
{
    if (done)
        *done = 0;
    std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
    return object ? object->Write(buffer, size, done, overlapped) : FALSE;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                     LPOVERLAPPED overlapped)
{
    if (returned)
        *returned = 0;
    std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(device);
    return object ? object->IoControl(code, in, inSize, out, outSize, returned, overlapped) : FALSE;
}

BOOL CancelIo(HANDLE file)
{
    std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
    return object ? object->Cancel() : FALSE;
}

BOOL CancelIoEx(HANDLE file, LPOVERLAPPED)
{
    // The OVERLAPPED argument is ignored, so all pending I/O on the handle is cancelled, not just
    // one request.
    return CancelIo(file);
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD done, BOOL wait)
{
    std::shared_ptr<FileObject> object = LookupHandleAs<FileObject>(file);
    return object ? object->OverlappedResult(overlapped, done, wait) : FALSE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    std::shared_ptr<DiskFile> disk = DiskFileOf(file);
    ULONGLONG size;
    // On failure the last error comes from DiskFileOf or Size.
    if (!disk || !disk->Size(&size))
        return INVALID_FILE_SIZE;
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    // A size whose low part equals INVALID_FILE_SIZE is told apart by the last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    std::shared_ptr<DiskFile> disk = DiskFileOf(file);
    ULONGLONG value;
    if (!disk || !disk->Size(&value))
        return FALSE;
    if (size)
        size->QuadPart = static_cast<LONGLONG>(value);
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    std::shared_ptr<DiskFile> disk = DiskFileOf(file);
    if (!disk)
        return INVALID_SET_FILE_POINTER;
    // With a high part the two halves form one signed 64-bit distance, so high 1 and low 0 give
    // 0x100000000. The low part is taken as unsigned, so it is not sign-extended.
    LONGLONG move = distanceHigh ? static_cast<LONGLONG>((ULONGLONG(DWORD(*distanceHigh)) << 32) | DWORD(distance))
                                 : static_cast<LONGLONG>(distance);
    ULONGLONG position;
    // The current position is saved first so it can be restored if the move would land beyond 4
    // GiB.
    if (!distanceHigh) {
        // Without a high part the new position must fit in 32 bits; check before moving.
        ULONGLONG current;
        if (!disk->Seek(0, FILE_CURRENT, &current))
            return INVALID_SET_FILE_POINTER;
        if (!disk->Seek(move, method, &position))
            return INVALID_SET_FILE_POINTER;
        if (position > 0xFFFFFFFFu) {
            // Puts the file pointer back where it was, so a refused move leaves the position
            // unchanged.
            disk->Seek(static_cast<LONGLONG>(current), FILE_BEGIN, nullptr);
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
    } else {
        if (!disk->Seek(move, method, &position))
            return INVALID_SET_FILE_POINTER;
        *distanceHigh = static_cast<LONG>(position >> 32);
    }
    // A returned low part can equal INVALID_SET_FILE_POINTER, so success clears the last error to
    // tell the two cases apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    std::shared_ptr<DiskFile> disk = DiskFileOf(file);
    ULONGLONG position;
    // A null handle result and a failed Seek both return FALSE with the error already set.
    if (!disk || !disk->Seek(distance.QuadPart, method, &position))
        return FALSE;
    if (newPosition)
        newPosition->QuadPart = static_cast<LONGLONG>(position);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    std::shared_ptr<DiskFile> disk = DiskFileOf(file);
    return disk ? disk->SetEnd() : FALSE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    std::shared_ptr<DiskFile> disk = DiskFileOf(file);
    return disk ? disk->Flush() : FALSE;
}
