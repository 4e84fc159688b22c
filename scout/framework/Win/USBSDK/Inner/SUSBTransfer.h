// What every USB call of the framework shares: its log category, the
// system's error texts and numbers, and the wait for an overlapped request.
#pragma once

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/THFString.h"
#include "scout/framework/Cmn/USBSDK/SUSBRes.h"
#include "win/file.h"

#define HF_USB_LOG(level, ...) HF_LOG(L"HF_USB_SDK", level, __VA_ARGS__)

namespace HalvernFramework::USBSDK {

// The system's message for an error number without its closing full stop and
// line break; empty when there is none.
HFString GetSystemErrorText(DWORD error);

namespace Inner {

// The system error number of a failed call as a USB result.
SUSBRes::E SysErrorToUSBRes(DWORD error);

// Waits up to timeout ms for an overlapped request started on handle with
// overlapped.hEvent; callSucceeded is what the call that started it answered.
// A request still running at the time-out is cancelled and waited for, so
// none stays outstanding. count receives the bytes the request moved.
SUSBRes::E WaitForTransfer(HANDLE handle, bool callSucceeded, OVERLAPPED& overlapped, DWORD timeout, DWORD& count);

}  // namespace Inner
}  // namespace HalvernFramework::USBSDK
