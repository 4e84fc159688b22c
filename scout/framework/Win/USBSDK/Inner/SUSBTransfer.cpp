/*
 * Turns Windows error numbers into text and USB results, and finishes overlapped requests.
 * WaitForTransfer picks its result from three things in turn: what the starting call answered, how
 * the event's wait ended, and what GetOverlappedResult reports. Every failure along that path goes
 * through SysErrorToUSBRes.
 */
#include "scout/framework/Win/USBSDK/Inner/SUSBTransfer.h"

#include "win/error.h"
#include "win/errortext.h"
#include "win/globalmem.h"
#include "win/wait.h"

namespace HalvernFramework::USBSDK {

HFString GetSystemErrorText(DWORD error)
{
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    if (length == 0 || !message)
        return HFString();
    // The trailing characters are trimmed in a fixed order, newline then carriage return then full
    // stop: "Denied.\r\n" loses '\n', then '\r', then '.', leaving "Denied".
    size_t end = length;
    for (wchar_t last : {L'\n', L'\r', L'.'}) {
        if (end > 0 && message[end - 1] == last)
            --end;
    }
    HFString text(message, end);
    // The buffer was allocated by FormatMessageW because of FORMAT_MESSAGE_ALLOCATE_BUFFER, so it
    // is released with LocalFree once the text has been built from it.
    LocalFree(message);
    return text;
}

namespace Inner {

SUSBRes::E SysErrorToUSBRes(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DEVICE_NOT_CONNECTED:  // the printer was unplugged under an open handle
        return SUSBRes::NOT_FOUND;
    case ERROR_CRC:
        return SUSBRes::PIPE;
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
        return SUSBRes::IO_ERROR;
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
    case ERROR_SHARING_VIOLATION:  // another program holds the printer open
        return SUSBRes::BUSY;
    // Any number not listed above becomes UNKNOWN.
    default:
        return SUSBRes::UNKNOWN;
    }
}

SUSBRes::E WaitForTransfer(HANDLE handle, bool callSucceeded, OVERLAPPED& overlapped, DWORD timeout, DWORD& count)
{
    if (callSucceeded)
        return SUSBRes::SUCCESS;
    if (GetLastError() != ERROR_IO_PENDING)
        return SysErrorToUSBRes(GetLastError());
    // The request is running, so the event is waited on for at most timeout milliseconds.
    const DWORD wait = WaitForSingleObject(overlapped.hEvent, timeout);
    if (wait == WAIT_OBJECT_0) {
        if (GetOverlappedResult(handle, &overlapped, &count, FALSE))
            return SUSBRes::SUCCESS;
        return SysErrorToUSBRes(GetLastError());
    }
    if (wait != WAIT_TIMEOUT)
        return SysErrorToUSBRes(GetLastError());
    // After a time-out the request is cancelled and then waited for without a bound, so the
    // OVERLAPPED and its buffer are no longer in use when this returns.
    CancelIo(handle);
    if (WaitForSingleObject(overlapped.hEvent, INFINITE) != WAIT_OBJECT_0)
        return SysErrorToUSBRes(GetLastError());
    if (GetOverlappedResult(handle, &overlapped, &count, FALSE))
        return SUSBRes::SUCCESS;  // it finished while being cancelled
    // Only a request that was actually aborted by the cancel reports TIMEOUT; any other failure is
    // mapped like the rest.
    if (GetLastError() == ERROR_OPERATION_ABORTED)
        return SUSBRes::TIMEOUT;
    return SysErrorToUSBRes(GetLastError());
}

}  // namespace Inner
}  // namespace HalvernFramework::USBSDK
