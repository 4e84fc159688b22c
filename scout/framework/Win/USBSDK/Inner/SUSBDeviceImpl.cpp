/*
 * Opens a printer's device file for overlapped reading and writing, and lets endpoint objects
 * share that one handle. SUSBDeviceImpl owns the handle and closes it in its destructor.
 * SUSBEndpointImpl::open requires an opened device whose flag for this kind, chosen by the member
 * pointer, is still clear. It then makes its event once, sets that flag and copies the handle. The
 * endpoint never closes its copy. Its destructor only clears the flag and closes the event, and
 * the file stays open while the endpoint's m_device keeps the device alive.
 */
#include "scout/framework/Win/USBSDK/Inner/SUSBDeviceImpl.h"

#include "scout/framework/Win/USBSDK/Inner/SUSBTransfer.h"
#include "win/event.h"
#include "win/handle.h"

namespace HalvernFramework::USBSDK::Inner {

SUSBDeviceImpl::SUSBDeviceImpl(const SSharedPtr<SUSBDeviceInfoImpl>& record)
    : record(record), file(INVALID_HANDLE_VALUE), controlOpened(false), interfaceOpened(false)
{
}

SUSBDeviceImpl::~SUSBDeviceImpl()
{
    if (isOpened())
        CloseHandle(file);
}

bool SUSBDeviceImpl::isOpened() const
{
    return file != INVALID_HANDLE_VALUE;
}

SUSBRes::E SUSBDeviceImpl::open()
{
    if (!record || isOpened() || record->nativeDevicePath.empty())
        return SUSBRes::MISUSE;
    // Share mode 0 refuses any other open of the file while this handle lives.
    // FILE_FLAG_OVERLAPPED means each ReadFile and WriteFile on the handle needs an OVERLAPPED
    // structure.
    file = CreateFileW(record->nativeDevicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
    if (!isOpened()) {
        const DWORD error = GetLastError();
        HF_USB_LOG(Logger::LEVEL_TRACE, L"[ERROR] SUSBDeviceImpl::open: cannot open device, error 0x%X: %ts", error,
                   GetSystemErrorText(error).c_str());
        return SysErrorToUSBRes(error);
    }
    return SUSBRes::SUCCESS;
}

SUSBEndpointImpl::SUSBEndpointImpl(const SSharedPtr<SUSBDeviceImpl>& device, bool SUSBDeviceImpl::*openedFlag,
                                   const wchar_t* eventErrorFormat)
    : m_device(device), m_handle(INVALID_HANDLE_VALUE), m_event(nullptr), m_openedFlag(openedFlag),
      m_eventErrorFormat(eventErrorFormat)
{
}

SUSBEndpointImpl::~SUSBEndpointImpl()
{
    if (isOpened()) {
        (*m_device).*m_openedFlag = false;
        m_handle = INVALID_HANDLE_VALUE;
    }
    if (m_event)
        CloseHandle(m_event);
}

bool SUSBEndpointImpl::isOpened() const
{
    return m_handle != INVALID_HANDLE_VALUE;
}

SUSBRes::E SUSBEndpointImpl::open()
{
    if (!m_device || !m_device->isOpened() || isOpened() || (*m_device).*m_openedFlag)
        return SUSBRes::MISUSE;
    if (!m_event) {
        // Manual-reset and initially unsignaled, so each transfer resets it before starting its
        // request. The event is created once and reused by later opens.
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_event) {
            const DWORD error = GetLastError();
            HF_USB_LOG(Logger::LEVEL_TRACE, m_eventErrorFormat, error, GetSystemErrorText(error).c_str());
            return SUSBRes::UNKNOWN;
        }
    }
    (*m_device).*m_openedFlag = true;
    m_handle = m_device->file;
    return SUSBRes::SUCCESS;
}

}  // namespace HalvernFramework::USBSDK::Inner
