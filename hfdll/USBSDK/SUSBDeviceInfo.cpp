/*
 * SUSBDeviceInfo is a handle onto a shared SUSBDeviceInfoImpl. The default constructor allocates
 * with nothrow, so m_impl may be null. Each accessor then falls back to a function-local static
 * empty descriptor or string, so the reference it returns is always usable. reset changes the
 * shared state in place rather than detaching this handle.
 */
#include "hfdll/USBSDK/SUSBDeviceInfo.h"

#include <new>

namespace HalvernFramework::USBSDK {

namespace Inner {

SUSBDeviceInfoImpl::SUSBDeviceInfoImpl() : valid(false)
{
}

SUSBDeviceInfoImpl::SUSBDeviceInfoImpl(const String& path, const SUSBDeviceDescriptor& descriptor, const String& id,
                                       bool isValid)
    : nativeDevicePath(path), deviceDescriptor(descriptor), deviceId(id), valid(isValid)
{
}

}  // namespace Inner

namespace {
const SUSBDeviceDescriptor& EmptyDescriptor()
{
    // A function-local static outlives every caller that keeps the returned reference.
    static const SUSBDeviceDescriptor empty;
    return empty;
}

const SUSBDeviceInfo::String& EmptyString()
{
    static const SUSBDeviceInfo::String empty;
    return empty;
}
}  // namespace

SUSBDeviceInfo::SUSBDeviceInfo() : m_impl(new (std::nothrow) Inner::SUSBDeviceInfoImpl())
{
}

SUSBDeviceInfo::SUSBDeviceInfo(const SSharedPtr<Inner::SUSBDeviceInfoImpl>& impl) : m_impl(impl)
{
}

SUSBDeviceInfo::SUSBDeviceInfo(const SUSBDeviceInfo& other) = default;

SUSBDeviceInfo& SUSBDeviceInfo::operator=(const SUSBDeviceInfo& other) = default;

SUSBDeviceInfo::~SUSBDeviceInfo() = default;

const SUSBDeviceDescriptor& SUSBDeviceInfo::deviceDescriptor() const
{
    return m_impl ? m_impl->deviceDescriptor : EmptyDescriptor();
}

const SUSBDeviceInfo::String& SUSBDeviceInfo::deviceId() const
{
    return m_impl ? m_impl->deviceId : EmptyString();
}

const SUSBDeviceInfo::String& SUSBDeviceInfo::nativeDevicePath() const
{
    return m_impl ? m_impl->nativeDevicePath : EmptyString();
}

bool SUSBDeviceInfo::operable() const
{
    // Depends only on the path, not on valid. After reset, both operable and valid are false.
    return m_impl && !m_impl->nativeDevicePath.isEmpty();
}

bool SUSBDeviceInfo::valid() const
{
    return m_impl && m_impl->valid;
}

void SUSBDeviceInfo::reset()
{
    if (!m_impl)
        return;
    m_impl->nativeDevicePath.clear();
    m_impl->deviceId.clear();
    // A default-constructed descriptor replaces the old one, so deviceDescriptor also reads as
    // empty after reset.
    m_impl->deviceDescriptor = SUSBDeviceDescriptor();
    m_impl->valid = false;
}

}  // namespace HalvernFramework::USBSDK
