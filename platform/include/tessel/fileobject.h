// The objects behind file handles. CreateFileW makes one for a path; ReadFile,
// WriteFile, DeviceIoControl, CancelIo and GetOverlappedResult (win/file.h)
// look the handle up and call the object. Ordinary files are served by the
// file layer itself; device paths ("\\?\..." and "\\.\...") are served by the
// backends that registered an opener for them (the USB layer).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tessel/handle.h"
#include "win/file.h"

namespace tessel::platform {

class PLATFORM_API FileObject : public KernelObject {
public:
    // Each operation behaves as its Windows call for this kind of object and
    // sets the last error. The defaults refuse with ERROR_INVALID_FUNCTION.
    virtual BOOL Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);
    virtual BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped);
    virtual BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                           OVERLAPPED* overlapped);
    // Cancels this object's pending overlapped requests issued by any thread.
    virtual BOOL Cancel();
    virtual BOOL OverlappedResult(OVERLAPPED* overlapped, DWORD* done, BOOL wait);
};

// Opens a device path with CreateFileW's access, share mode and flags. It
// returns null and leaves the last error set when it refuses; an opener that
// does not know the path sets ERROR_FILE_NOT_FOUND, so the next one is asked.
using DeviceOpener =
    std::function<std::shared_ptr<FileObject>(const std::wstring& path, DWORD access, DWORD shareMode, DWORD flags)>;

// Adds an opener; returns an id for UnregisterDeviceOpener.
PLATFORM_API int RegisterDeviceOpener(DeviceOpener opener);
PLATFORM_API void UnregisterDeviceOpener(int id);

// For FileObject implementations: the life of an overlapped request in the
// caller's OVERLAPPED. StartOverlapped marks it pending and resets its event;
// CompleteOverlapped records the outcome (a Windows error number, 0 for
// success) and the bytes transferred, then signals the event.
PLATFORM_API void StartOverlapped(OVERLAPPED* overlapped);
PLATFORM_API void CompleteOverlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes);
// The error a completed request recorded; ERROR_IO_INCOMPLETE while pending.
PLATFORM_API DWORD OverlappedError(const OVERLAPPED* overlapped);

}  // namespace tessel::platform
