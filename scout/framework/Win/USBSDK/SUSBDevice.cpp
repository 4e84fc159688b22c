/*
 * Public USB device, interface and control objects that forward each call to an Inner
 * implementation created with nothrow new. When that allocation fails, m_impl stays null and each
 * call answers UNKNOWN instead: the transfers also set their count to zero, and isOpened answers
 * false. Interfaces and controls are built from the device's implementation.
 */
#include <new>

#include "scout/framework/Cmn/USBSDK/SUSBDevice.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceControl.h"
#include "scout/framework/Cmn/USBSDK/SUSBInterface.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBDeviceControlImpl.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBDeviceImpl.h"
#include "scout/framework/Win/USBSDK/Inner/SUSBInterfaceImpl.h"

namespace HalvernFramework::USBSDK {

// A failed allocation leaves m_impl null rather than throwing, and open then answers UNKNOWN.
SUSBDevice::SUSBDevice(const SUSBDeviceInfo& info) : m_impl(new (std::nothrow) Inner::SUSBDeviceImpl(info.impl()))
{
}

SUSBDevice::~SUSBDevice() = default;

SUSBRes::E SUSBDevice::open()
{
    return m_impl ? m_impl->open() : SUSBRes::UNKNOWN;
}

SUSBInterface::SUSBInterface(const SUSBDevice& device)
    : m_impl(new (std::nothrow) Inner::SUSBInterfaceImpl(device.impl()))
{
}

SUSBInterface::~SUSBInterface()
{
    // Deleting a null m_impl does nothing, so an object whose allocation failed is still destroyed
    // without harm.
    delete m_impl;
}

SUSBRes::E SUSBInterface::open()
{
    return m_impl ? m_impl->open() : SUSBRes::UNKNOWN;
}

bool SUSBInterface::isOpened() const
{
    return m_impl && m_impl->isOpened();
}

SUSBRes::E SUSBInterface::bulkRead(void* data, uint32_t size, uint32_t timeout, uint32_t& read)
{
    if (!m_impl) {
        // The count is set even on failure, so callers can read it after any return.
        read = 0;
        return SUSBRes::UNKNOWN;
    }
    return m_impl->bulkRead(data, size, timeout, read);
}

SUSBRes::E SUSBInterface::bulkWrite(const void* data, uint32_t size, uint32_t timeout, uint32_t& written)
{
    if (!m_impl) {
        written = 0;
        return SUSBRes::UNKNOWN;
    }
    return m_impl->bulkWrite(data, size, timeout, written);
}

SUSBDeviceControl::SUSBDeviceControl(const SUSBDevice& device)
    : m_impl(new (std::nothrow) Inner::SUSBDeviceControlImpl(device.impl()))
{
}

SUSBDeviceControl::~SUSBDeviceControl()
{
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

SUSBRes::E SUSBDeviceControl::controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                              void* data, uint16_t length, uint32_t timeout, uint16_t& transferred)
{
    if (!m_impl) {
        transferred = 0;
        return SUSBRes::UNKNOWN;
    }
    // All arguments are handed through unchanged; the implementation fills transferred.
    return m_impl->controlTransfer(requestType, request, value, index, data, length, timeout, transferred);
}

}  // namespace HalvernFramework::USBSDK
