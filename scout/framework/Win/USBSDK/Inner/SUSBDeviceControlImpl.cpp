/*
 * Carries control requests to an opened printer through the printing driver's device I/O codes.
 * controlTransfer maps the request type and number to a code and packs the request into a small
 * input block. It then starts overlapped I/O on the device's handle and waits for it with the
 * shared transfer helper.
 */
#include "scout/framework/Win/USBSDK/Inner/SUSBDeviceControlImpl.h"

#include "scout/framework/Win/USBSDK/Inner/SUSBTransfer.h"
#include "win/event.h"
#include "win/usbprint.h"

namespace HalvernFramework::USBSDK::Inner {

namespace {

constexpr uint8_t kControlVendorInterfaceIn = 0xC1;
constexpr uint8_t kClassInterfaceIn = 0xA1;
// The printing class's device-to-host requests.
constexpr uint8_t kGetDeviceId = 0;
constexpr uint8_t kGetPortStatus = 1;

}  // namespace

// Hands the base the device's controlOpened member and the message it logs when the event cannot
// be made.
SUSBDeviceControlImpl::SUSBDeviceControlImpl(const SSharedPtr<SUSBDeviceImpl>& device)
    : SUSBEndpointImpl(device, &SUSBDeviceImpl::controlOpened,
                       L"[ERROR] SUSBDeviceControlImpl::open: cannot create event, error 0x%X: %ts")
{
}

SUSBRes::E SUSBDeviceControlImpl::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                                  void* data, uint16_t length, uint32_t timeout, uint16_t& transferred)
{
    transferred = 0;
    if (!isOpened())
        return SUSBRes::MISUSE;
    // A zero-length request succeeds without any I/O.
    if (length == 0)
        return SUSBRes::SUCCESS;
    // The driver passes only these requests on; each class request has a
    // code of its own, so the request number picks it.
    DWORD code;
    if (requestType == kControlVendorInterfaceIn)
        code = IOCTL_USBPRINT_VENDOR_GET_COMMAND;
    else if (requestType == kClassInterfaceIn && request == kGetDeviceId)
        code = IOCTL_USBPRINT_GET_1284_ID;
    else if (requestType == kClassInterfaceIn && request == kGetPortStatus)
        code = IOCTL_USBPRINT_GET_LPT_STATUS;
    else
        return SUSBRes::PIPE;
    // The request number comes first, then value and index, each high byte first: value 0x0100
    // with index 0 packs as request, 0x01, 0x00, 0x00, 0x00.
    unsigned char input[5] = {request, static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value),
                              static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    // Reset before each transfer so a signal left by an earlier one cannot end this wait.
    ResetEvent(m_event);
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_event;
    DWORD count = 0;
    const BOOL started = DeviceIoControl(m_handle, code, input, sizeof input, data, length, &count, &overlapped);
    const SUSBRes::E result = WaitForTransfer(m_handle, started != FALSE, overlapped, timeout, count);
    // Only the low 16 bits of the byte count are kept, matching the 16-bit length.
    transferred = static_cast<uint16_t>(count & 0xFFFF);
    // A timeout is returned without a log line; other failures are logged at trace level.
    if (result != SUSBRes::SUCCESS && result != SUSBRes::TIMEOUT) {
        const DWORD error = GetLastError();
        HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBDeviceControlImpl::controlTransfer: error 0x%X: %ts", error,
                   GetSystemErrorText(error).c_str());
    }
    return result;
}

}  // namespace HalvernFramework::USBSDK::Inner
