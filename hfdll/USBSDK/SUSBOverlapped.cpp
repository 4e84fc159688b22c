#include "hfdll/USBSDK/SUSBOverlapped.h"

#include "win/error.h"
#include "win/file.h"
#include "win/wait.h"

namespace HalvernFramework::USBSDK::Inner {

SUSBRes::E SysError2USBRes(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DEVICE_NOT_CONNECTED:  // the device has gone: a transfer's port is then corrupted
        return SUSBRes::NOT_FOUND;
    case ERROR_CRC:
        return SUSBRes::PIPE;
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
        return SUSBRes::IO_ERROR;
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
        return SUSBRes::BUSY;
    default:
        return SUSBRes::UNKNOWN;
    }
}

SUSBRes::E WaitOverlapped(HANDLE handle, BOOL callResult, OVERLAPPED& overlapped, DWORD timeoutMs, DWORD& count)
{
    if (callResult)
        return SUSBRes::SUCCESS;
    if (GetLastError() != ERROR_IO_PENDING)
        return SysError2USBRes(GetLastError());
    DWORD wait = WaitForSingleObject(overlapped.hEvent, timeoutMs);
    if (wait == WAIT_OBJECT_0) {
        if (GetOverlappedResult(handle, &overlapped, &count, FALSE))
            return SUSBRes::SUCCESS;
        return SysError2USBRes(GetLastError());
    }
    if (wait == WAIT_TIMEOUT) {
        // A cancelled request ends within a short time whatever the device
        // does; until it has ended the system may still write the OVERLAPPED
        // and the buffer, so the wait is for that end and nothing shorter.
        CancelIo(handle);
        if (WaitForSingleObject(overlapped.hEvent, INFINITE) != WAIT_OBJECT_0)
            return SysError2USBRes(GetLastError());
        if (GetOverlappedResult(handle, &overlapped, &count, FALSE))
            return SUSBRes::SUCCESS;  // it finished after all
        if (GetLastError() == ERROR_OPERATION_ABORTED)
            return SUSBRes::TIMEOUT;
        return SysError2USBRes(GetLastError());
    }
    return SysError2USBRes(GetLastError());
}

}  // namespace HalvernFramework::USBSDK::Inner
