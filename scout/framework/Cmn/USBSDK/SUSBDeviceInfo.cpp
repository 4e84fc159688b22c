/*
 * Reads the shared device record through accessors that allow for an absent record. The default
 * constructor allocates with nothrow new, so the record may be null, and each accessor then
 * returns a static empty value.
 */
#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"

#include <new>

namespace HalvernFramework::USBSDK {

namespace {

const HFString& EmptyText()
{
    static const HFString empty;
    return empty;
}

}  // namespace

SUSBDeviceInfo::SUSBDeviceInfo() : m_impl(new (std::nothrow) Inner::SUSBDeviceInfoImpl())
{
}

const HFString& SUSBDeviceInfo::nativeDevicePath() const
{
    return m_impl ? m_impl->nativeDevicePath : EmptyText();
}

const SUSBDeviceDescriptor& SUSBDeviceInfo::deviceDescriptor() const
{
    static const SUSBDeviceDescriptor none;
    return m_impl ? m_impl->deviceDescriptor : none;
}

const HFString& SUSBDeviceInfo::deviceId() const
{
    return m_impl ? m_impl->deviceId : EmptyText();
}

const SMiscInfoMap& SUSBDeviceInfo::getMiscInfo() const
{
    static const SMiscInfoMap none;
    return m_impl ? m_impl->miscInfo : none;
}

// A default-constructed record is not valid either, since its data starts with valid set to false.
bool SUSBDeviceInfo::valid() const
{
    return m_impl && m_impl->valid;
}

bool SUSBDeviceInfo::operable() const
{
    return m_impl && !m_impl->nativeDevicePath.empty();
}

void SUSBDeviceInfo::reset()
{
    if (m_impl)
        m_impl->reset();
}

}  // namespace HalvernFramework::USBSDK
