/*
 * USB printer access over Windows file handles. SUSBDevice opens the device path for exclusive,
 * overlapped I/O. A control channel and an interface channel each borrow that handle and set a
 * claim flag on the shared device state; the device refuses to close while either flag is set. So
 * the order is: open the device, open the channels, close the channels, close the device. Control
 * requests become printer-class IOCTLs, and bulk transfers become ReadFile/WriteFile calls
 * finished by WaitOverlapped. The public classes forward to implementations allocated without
 * throwing; a failed allocation makes calls return UNKNOWN or false.
 */
#include "hfdll/USBSDK/SUSBDevice.h"

#include <algorithm>
#include <new>

#include "hfdll/USBSDK/SUSBDeviceControl.h"
#include "hfdll/USBSDK/SUSBDeviceImpl.h"
#include "hfdll/USBSDK/SUSBInterface.h"
#include "hfdll/USBSDK/SUSBOverlapped.h"
#include "hfdll/USBSDK/USBReport.h"
#include "win/clock.h"
#include "win/error.h"
#include "win/event.h"
#include "win/file.h"
#include "win/usbprint.h"

namespace HalvernFramework::USBSDK {

namespace Inner {

namespace {
// Largest single read or write request. A 10000-byte bulkWrite goes out as 4096, 4096 and 1808
// bytes.
constexpr DWORD kPieceSize = 4096;
}  // namespace

SUSBDeviceImpl::SUSBDeviceImpl(const SUSBDeviceInfo& deviceInfo)
    : info(deviceInfo), controlClaimed(false), interfaceClaimed(false)
{
}

SUSBRes::E SUSBDeviceImpl::open()
{
    // MISUSE when already open, when the info has no implementation, or when the path is empty.
    if (isOpened() || !info.impl() || info.nativeDevicePath().isEmpty())
        return SUSBRes::MISUSE;
    // Share mode 0 keeps other opens out. The overlapped flag is needed because every transfer
    // waits on an OVERLAPPED event.
    SAutoFileHandle opened(CreateFileW(&info.nativeDevicePath()[0], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    handle = std::move(opened);
    if (!isOpened()) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] SUSBDeviceImpl::open: cannot open device, error 0x%X: %ts", error, &ErrorText(error)[0]);
        return SysError2USBRes(error);
    }
    return SUSBRes::SUCCESS;
}

// Refused while a channel is open, because each channel keeps a copy of the raw handle, which
// reset would close.
bool SUSBDeviceImpl::close()
{
    if (!isOpened() || controlClaimed || interfaceClaimed)
        return false;
    handle.reset();
    return true;
}

// claim names the device flag this channel holds. This lets one class serve both channel kinds,
// with at most one open channel of each kind per device.
SUSBChannelImpl::SUSBChannelImpl(const SSharedPtr<SUSBDeviceImpl>& owner, bool SUSBDeviceImpl::*claim,
                                 const wchar_t* eventErrorFormat)
    : device(owner), handle(INVALID_HANDLE_VALUE), m_claim(claim), m_eventErrorFormat(eventErrorFormat)
{
}

SUSBChannelImpl::~SUSBChannelImpl()
{
    close();
}

// MISUSE also when another channel of the same kind already holds the flag.
SUSBRes::E SUSBChannelImpl::open()
{
    if (!device || !device->isOpened() || isOpened() || (*device).*m_claim)
        return SUSBRes::MISUSE;
    if (event.get() == nullptr) {
        // A manual-reset event, created once and kept across reopens; each transfer resets it
        // before starting.
        SAutoEventHandle created(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        event = std::move(created);
        if (event.get() == nullptr) {
            DWORD error = GetLastError();
            USB_REPORT(m_eventErrorFormat, error, &ErrorText(error)[0]);
            return SUSBRes::UNKNOWN;
        }
    }
    (*device).*m_claim = true;
    // Borrowed, not owned: close only forgets it, and the device alone closes the handle.
    handle = device->handle.get();
    return SUSBRes::SUCCESS;
}

void SUSBChannelImpl::close()
{
    if (!isOpened())
        return;
    (*device).*m_claim = false;
    handle = INVALID_HANDLE_VALUE;
}

SUSBDeviceControlImpl::SUSBDeviceControlImpl(const SSharedPtr<SUSBDeviceImpl>& owner)
    : SUSBChannelImpl(owner, &SUSBDeviceImpl::controlClaimed,
                      L"[ERROR] SUSBDeviceControlImpl::open: cannot create event, error 0x%X: %ts")
{
}

// transferred is zeroed first, so it stays 0 on every early return.
SUSBRes::E SUSBDeviceControlImpl::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                                  void* data, uint16_t length, DWORD timeoutMs, uint16_t& transferred)
{
    transferred = 0;
    if (!isOpened())
        return SUSBRes::MISUSE;
    if (length == 0)
        return SUSBRes::SUCCESS;
    DWORD code;
    // Only these two request types are mapped; any other yields PIPE without touching the device.
    if (requestType == 0xC1)
        code = IOCTL_USBPRINT_VENDOR_GET_COMMAND;
    else if (requestType == 0xA1)
        code = IOCTL_USBPRINT_GET_1284_ID;
    else
        return SUSBRes::PIPE;
    // The request byte, then value and index with the high byte first. For example, value 0x0102
    // and index 0x0003 give {request, 0x01, 0x02, 0x00, 0x03}.
    BYTE input[5] = {request, static_cast<BYTE>(value >> 8), static_cast<BYTE>(value & 0xFF),
                     static_cast<BYTE>(index >> 8), static_cast<BYTE>(index & 0xFF)};
    ResetEvent(event.get());
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    DWORD count = 0;
    BOOL started = DeviceIoControl(handle, code, input, sizeof input, data, length, &count, &overlapped);
    SUSBRes::E result = WaitOverlapped(handle, started, overlapped, timeoutMs, count);
    // Timeouts are returned without a report line; other failures log the thread's last error.
    if (result != SUSBRes::SUCCESS && result != SUSBRes::TIMEOUT) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] SUSBDeviceControlImpl::controlTransfer: error 0x%X: %ts", error, &ErrorText(error)[0]);
    }
    transferred = static_cast<uint16_t>(count & 0xFFFF);
    return result;
}

SUSBInterfaceImpl::SUSBInterfaceImpl(const SSharedPtr<SUSBDeviceImpl>& owner)
    : SUSBChannelImpl(owner, &SUSBDeviceImpl::interfaceClaimed,
                      L"[ERROR] SUSBInterfaceImpl::open: cannot create event, error 0x%X: %ts")
{
}

// One request of at most kPieceSize bytes, so a caller wanting more must call again. read holds
// the bytes received even when the result is a timeout or error.
SUSBRes::E SUSBInterfaceImpl::bulkRead(void* data, DWORD size, DWORD timeoutMs, DWORD& read)
{
    read = 0;
    if (!isOpened())
        return SUSBRes::MISUSE;
    if (size == 0)
        return SUSBRes::SUCCESS;
    ResetEvent(event.get());
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    DWORD count = 0;
    BOOL started = ReadFile(handle, data, std::min(size, kPieceSize), &count, &overlapped);
    SUSBRes::E result = WaitOverlapped(handle, started, overlapped, timeoutMs, count);
    read = count;
    if (result == SUSBRes::TIMEOUT) {
        USB_REPORT(L"[ERROR] SUSBInterfaceImpl::bulkRead: timed out");
    } else if (result != SUSBRes::SUCCESS) {
        DWORD error = GetLastError();
        USB_REPORT(L"[ERROR] SUSBInterfaceImpl::bulkRead: error 0x%X: %ts", error, &ErrorText(error)[0]);
    }
    return result;
}

// Sends the data piece by piece. timeoutMs bounds the whole call, not each piece.
SUSBRes::E SUSBInterfaceImpl::bulkWrite(const void* data, DWORD size, DWORD timeoutMs, DWORD& written)
{
    written = 0;
    if (!isOpened())
        return SUSBRes::MISUSE;
    if (size == 0)
        return SUSBRes::SUCCESS;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    const DWORD start = GetTickCount();
    DWORD left = timeoutMs;
    for (;;) {
        ResetEvent(event.get());
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        DWORD count = 0;
        BOOL started = WriteFile(handle, bytes + written, std::min(size - written, kPieceSize), &count, &overlapped);
        SUSBRes::E result = WaitOverlapped(handle, started, overlapped, left, count);
        // Bytes from a piece that ended in timeout or error still count, so written shows how far
        // the data got.
        written += count;
        if (result == SUSBRes::TIMEOUT) {
            USB_REPORT(L"[ERROR] SUSBInterfaceImpl::bulkWrite: timed out");
            return result;
        }
        if (result != SUSBRes::SUCCESS) {
            DWORD error = GetLastError();
            USB_REPORT(L"[ERROR] SUSBInterfaceImpl::bulkWrite: error 0x%X: %ts", error, &ErrorText(error)[0]);
            return result;
        }
        if (written >= size)
            return SUSBRes::SUCCESS;
        const DWORD now = GetTickCount();
        const DWORD elapsed = now >= start ? now - start : now - start - 1;
        if (elapsed >= timeoutMs) {
            USB_REPORT(L"[ERROR] SUSBInterfaceImpl::bulkWrite: timed out");
            return SUSBRes::TIMEOUT;
        }
        // The next piece waits only for the time left. With 1000 ms and 300 ms already spent, it
        // waits 700 ms.
        left = timeoutMs - elapsed;
    }
}

}  // namespace Inner

// Nothrow: when allocation fails m_impl stays null, and every member reports UNKNOWN or false.
SUSBDevice::SUSBDevice(const SUSBDeviceInfo& info) : m_impl(new (std::nothrow) Inner::SUSBDeviceImpl(info))
{
}

// Copies hold the same implementation, so opening through one shows as open in all.
SUSBDevice::SUSBDevice(const SUSBDevice& other) = default;

SUSBDevice& SUSBDevice::operator=(const SUSBDevice& other) = default;

SUSBDevice::~SUSBDevice() = default;

SUSBRes::E SUSBDevice::open()
{
    return m_impl ? m_impl->open() : SUSBRes::UNKNOWN;
}

bool SUSBDevice::isOpened() const
{
    return m_impl && m_impl->isOpened();
}

bool SUSBDevice::close()
{
    return m_impl && m_impl->close();
}

// Always false; the descriptor argument is left untouched.
bool SUSBDevice::getConfigurationDescriptor(uint8_t, SUSBConfigurationDescriptor&) const
{
    return false;
}

// The channel shares the device's implementation, so the device state outlives this wrapper's
// user.
SUSBDeviceControl::SUSBDeviceControl(const SUSBDevice& device)
    : m_impl(new (std::nothrow) Inner::SUSBDeviceControlImpl(device.impl()))
{
}

SUSBDeviceControl::~SUSBDeviceControl()
{
    // Destroying the implementation closes it, which releases the device's control claim.
    delete m_impl;
}

SUSBRes::E SUSBDeviceControl::open()
{
    return m_impl ? m_impl->open() : SUSBRes::UNKNOWN;
}

bool SUSBDeviceControl::isOpened() const
{
    return m_impl && m_impl->isOpened();
}

void SUSBDeviceControl::close()
{
    if (m_impl)
        m_impl->close();
}

SUSBRes::E SUSBDeviceControl::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                              void* data, uint16_t length, uint32_t timeoutMs, uint16_t& transferred)
{
    if (!m_impl) {
        transferred = 0;
        return SUSBRes::UNKNOWN;
    }
    return m_impl->controlTransfer(requestType, request, value, index, data, length, timeoutMs, transferred);
}

SUSBRes::E SUSBDeviceControl::reset()
{
    // With an implementation present these operations are not supported; UNKNOWN only means
    // allocation failed.
    return m_impl ? SUSBRes::NOT_SUPPORTED : SUSBRes::UNKNOWN;
}

SUSBRes::E SUSBDeviceControl::setActiveConfiguration(uint8_t)
{
    return m_impl ? SUSBRes::NOT_SUPPORTED : SUSBRes::UNKNOWN;
}

SUSBInterface::SUSBInterface(const SUSBDevice& device)
    : m_impl(new (std::nothrow) Inner::SUSBInterfaceImpl(device.impl()))
{
}

SUSBInterface::~SUSBInterface()
{
    delete m_impl;
}

SUSBRes::E SUSBInterface::open()
{
    return m_impl ? m_impl->open() : SUSBRes::UNKNOWN;
}

// Selecting an interface by number is not supported; only the plain open claims the channel.
SUSBRes::E SUSBInterface::open(uint8_t)
{
    return m_impl ? SUSBRes::NOT_SUPPORTED : SUSBRes::UNKNOWN;
}

bool SUSBInterface::isOpened() const
{
    return m_impl && m_impl->isOpened();
}

void SUSBInterface::close()
{
    if (m_impl)
        m_impl->close();
}

SUSBRes::E SUSBInterface::bulkRead(void* data, uint32_t size, uint32_t timeoutMs, uint32_t& read)
{
    if (!m_impl) {
        read = 0;
        return SUSBRes::UNKNOWN;
    }
    return m_impl->bulkRead(data, size, timeoutMs, read);
}

SUSBRes::E SUSBInterface::bulkWrite(const void* data, uint32_t size, uint32_t timeoutMs, uint32_t& written)
{
    if (!m_impl) {
        written = 0;
        return SUSBRes::UNKNOWN;
    }
    return m_impl->bulkWrite(data, size, timeoutMs, written);
}

SUSBRes::E SUSBInterface::setAltSetting(uint8_t)
{
    return m_impl ? SUSBRes::NOT_SUPPORTED : SUSBRes::UNKNOWN;
}

// Always reports nothing transferred; only bulkRead and bulkWrite move data.
SUSBRes::E SUSBInterface::bulkTransfer(uint8_t, void*, uint32_t, uint32_t, uint32_t& transferred)
{
    transferred = 0;
    return m_impl ? SUSBRes::NOT_SUPPORTED : SUSBRes::UNKNOWN;
}

}  // namespace HalvernFramework::USBSDK
