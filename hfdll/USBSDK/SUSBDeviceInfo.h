// One enumerated USB printer: its USB identity, IEEE-1284 device ID and the
// device path of its printing interface. Copies share one state.
#pragma once

#include "hfdll/Common/SSharedPtr.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"
#include "hfdll/USBSDK/SUSBDescriptors.h"

namespace HalvernFramework::USBSDK {

namespace Inner {

class HFDLL_API SUSBDeviceInfoImpl {
public:
    typedef HalvernFramework::Inner::THFString<wchar_t> String;

    SUSBDeviceInfoImpl();
    SUSBDeviceInfoImpl(const String& nativeDevicePath, const SUSBDeviceDescriptor& deviceDescriptor,
                       const String& deviceId, bool valid);

    String nativeDevicePath;
    SUSBDeviceDescriptor deviceDescriptor;
    String deviceId;
    bool valid;
};

}  // namespace Inner

class HFDLL_API SUSBDeviceInfo {
public:
    typedef HalvernFramework::Inner::THFString<wchar_t> String;

    SUSBDeviceInfo();
    explicit SUSBDeviceInfo(const SSharedPtr<Inner::SUSBDeviceInfoImpl>& impl);
    SUSBDeviceInfo(const SUSBDeviceInfo& other);
    SUSBDeviceInfo& operator=(const SUSBDeviceInfo& other);
    ~SUSBDeviceInfo();

    const SUSBDeviceDescriptor& deviceDescriptor() const;
    const String& deviceId() const;
    const String& nativeDevicePath() const;
    // The printer can be opened: its device path is known.
    bool operable() const;
    // Built by an enumeration (and not reset since).
    bool valid() const;
    // Empties the shared state; every copy sees it.
    void reset();

    // The shared state (null when its allocation failed).
    const SSharedPtr<Inner::SUSBDeviceInfoImpl>& impl() const { return m_impl; }

private:
    SSharedPtr<Inner::SUSBDeviceInfoImpl> m_impl;
};

}  // namespace HalvernFramework::USBSDK
