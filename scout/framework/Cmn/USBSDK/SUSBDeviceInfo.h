#pragma once

#include <cstdint>
#include <map>

#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/Common/THFString.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceDescriptor.h"

namespace HalvernFramework::USBSDK {

// One registry value of a printer's printing interface.
struct SMiscInfoValue {
    enum Type { UINT32 = 0, UINT64 = 1, STRING = 2 };

    SMiscInfoValue() : type(UINT32), number(0) {}
    SMiscInfoValue(Type type, uint64_t number) : type(type), number(number) {}
    explicit SMiscInfoValue(const HFString& text) : type(STRING), number(0), text(text) {}

    Type type;
    uint64_t number;  // 0 for text
    HFString text;    // empty for a number
};

typedef std::map<HFString, SMiscInfoValue> SMiscInfoMap;

namespace Inner {

// The record one enumeration makes of a printer; shared by every copy of
// the SUSBDeviceInfo values made from it.
class SUSBDeviceInfoImpl {
public:
    SUSBDeviceInfoImpl() : valid(false) {}
    SUSBDeviceInfoImpl(const HFString& nativeDevicePath, const SUSBDeviceDescriptor& deviceDescriptor,
                       const HFString& deviceId, const SMiscInfoMap& miscInfo, bool valid)
        : nativeDevicePath(nativeDevicePath), deviceDescriptor(deviceDescriptor), deviceId(deviceId),
          miscInfo(miscInfo), valid(valid)
    {
    }

    // Forgets the device; the registry values stay.
    void reset()
    {
        nativeDevicePath.clear();
        deviceDescriptor = SUSBDeviceDescriptor();
        deviceId.clear();
        valid = false;
    }

    HFString nativeDevicePath;
    SUSBDeviceDescriptor deviceDescriptor;
    HFString deviceId;
    SMiscInfoMap miscInfo;
    bool valid;
};

}  // namespace Inner

// A USB printer as the enumeration found it. Copies share the record, so a
// reset through one copy is seen by all.
class SUSBDeviceInfo {
public:
    SUSBDeviceInfo();
    explicit SUSBDeviceInfo(const SSharedPtr<Inner::SUSBDeviceInfoImpl>& impl) : m_impl(impl) {}
    SUSBDeviceInfo(const SUSBDeviceInfo& other) = default;
    SUSBDeviceInfo& operator=(const SUSBDeviceInfo& other) = default;

    const HFString& nativeDevicePath() const;
    const SUSBDeviceDescriptor& deviceDescriptor() const;
    const HFString& deviceId() const;
    const SMiscInfoMap& getMiscInfo() const;
    // Made by the enumeration and not reset since.
    bool valid() const;
    // The printer can be opened: its device path is known.
    bool operable() const;
    void reset();

    const SSharedPtr<Inner::SUSBDeviceInfoImpl>& impl() const { return m_impl; }

    // An ID the printer reports through its vendor request (the info extender).
    HFString externalDeviceId;

private:
    SSharedPtr<Inner::SUSBDeviceInfoImpl> m_impl;
};

}  // namespace HalvernFramework::USBSDK
