// Completion of the layer's overlapped requests under a time-out, and the
// mapping of Windows error numbers to its results.
#pragma once

#include "hfdll/USBSDK/SUSBRes.h"
#include "win/types.h"

namespace HalvernFramework::USBSDK::Inner {

SUSBRes::E SysError2USBRes(DWORD error);

// Completes a request started on handle with the OVERLAPPED's event (callResult
// is what the starting call returned). On time-out the request is cancelled
// and waited for: it may still have completed. count receives the bytes moved.
SUSBRes::E WaitOverlapped(HANDLE handle, BOOL callResult, OVERLAPPED& overlapped, DWORD timeoutMs, DWORD& count);

}  // namespace HalvernFramework::USBSDK::Inner
