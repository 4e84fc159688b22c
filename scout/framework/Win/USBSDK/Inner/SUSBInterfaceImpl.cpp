/*
 * Bulk reads and writes on the printing interface through the device's shared overlapped handle.
 * The constructor ties the base to the device's interfaceOpened flag, so only one interface object
 * per device can be open. Transfers return MISUSE until open() succeeds. Each request moves at
 * most kMaxRequestSize bytes. A read makes a single request and may return fewer bytes than asked.
 * A write repeats requests until every byte is sent, all within one timeout measured by a
 * stopwatch, and resets the shared event before each request.
 */
#include "scout/framework/Win/USBSDK/Inner/SUSBInterfaceImpl.h"

#include <algorithm>

#include "scout/framework/Cmn/Common/SStopwatch.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBTransfer.h"
#include "win/event.h"

namespace HalvernFramework::USBSDK::Inner {

namespace {

// The printing-class driver moves at most this much per request.
constexpr uint32_t kMaxRequestSize = 4096;

}  // namespace

SUSBInterfaceImpl::SUSBInterfaceImpl(const SSharedPtr<SUSBDeviceImpl>& device)
    : SUSBEndpointImpl(device, &SUSBDeviceImpl::interfaceOpened,
                       L"[ERROR] SUSBInterfaceImpl::open: cannot create event, error 0x%X: %ts")
{
}

SUSBRes::E SUSBInterfaceImpl::bulkRead(void* data, uint32_t size, uint32_t timeout, uint32_t& read)
{
    read = 0;
    if (!isOpened())
        return SUSBRes::MISUSE;
    if (size == 0)
        return SUSBRes::SUCCESS;
    ResetEvent(m_event);
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_event;
    DWORD count = 0;
    // One request only: asking 10000 bytes reads at most 4096, and the caller reads again for the
    // rest.
    const BOOL started = ReadFile(m_handle, data, std::min(size, kMaxRequestSize), &count, &overlapped);
    const SUSBRes::E result = WaitForTransfer(m_handle, started != FALSE, overlapped, timeout, count);
    // Bytes reported for the request are passed on even when the result is a failure.
    read = count;
    if (result == SUSBRes::TIMEOUT) {
        HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBInterfaceImpl::bulkRead: timed out");
    } else if (result != SUSBRes::SUCCESS) {
        const DWORD error = GetLastError();
        HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBInterfaceImpl::bulkRead: error 0x%X: %ts", error,
                   GetSystemErrorText(error).c_str());
    }
    return result;
}

SUSBRes::E SUSBInterfaceImpl::bulkWrite(const void* data, uint32_t size, uint32_t timeout, uint32_t& written)
{
    written = 0;
    if (!isOpened())
        return SUSBRes::MISUSE;
    if (size == 0)
        return SUSBRes::SUCCESS;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const SStopwatch stopwatch;
    DWORD remaining = timeout;
    for (;;) {
        ResetEvent(m_event);
        OVERLAPPED overlapped{};
        overlapped.hEvent = m_event;
        DWORD count = 0;
        const BOOL started =
            WriteFile(m_handle, bytes + written, std::min(size - written, kMaxRequestSize), &count, &overlapped);
        const SUSBRes::E result = WaitForTransfer(m_handle, started != FALSE, overlapped, remaining, count);
        // Counted before the result is checked, so on timeout or error written still tells how
        // many bytes went out.
        written += count;
        if (result == SUSBRes::TIMEOUT) {
            HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBInterfaceImpl::bulkWrite: timed out");
            return result;
        }
        if (result != SUSBRes::SUCCESS) {
            const DWORD error = GetLastError();
            HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBInterfaceImpl::bulkWrite: error 0x%X: %ts", error,
                       GetSystemErrorText(error).c_str());
            return result;
        }
        if (written >= size)
            return SUSBRes::SUCCESS;
        const DWORD elapsed = stopwatch.elapsed();
        // Checked only while bytes remain: with timeout 0, a write larger than one request sends
        // one chunk and then returns TIMEOUT.
        if (elapsed >= timeout) {
            HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBInterfaceImpl::bulkWrite: timed out");
            return SUSBRes::TIMEOUT;
        }
        // Each later request waits only for what is left: with timeout 1000 and 300 already used,
        // the next wait is 700.
        remaining = timeout - elapsed;
    }
}

}  // namespace HalvernFramework::USBSDK::Inner
