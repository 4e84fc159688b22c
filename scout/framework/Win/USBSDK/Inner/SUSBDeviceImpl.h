#pragma once

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/USBSDK/SUSBDeviceInfo.h"
#include "scout/framework/Cmn/USBSDK/SUSBRes.h"
#include "win/types.h"

namespace HalvernFramework::USBSDK::Inner {

// The opened device file of one printer, shared by its SUSBDevice and the
// interface and control objects over it; closed when the last one goes.
class SUSBDeviceImpl : private SNoncopyable {
public:
    explicit SUSBDeviceImpl(const SSharedPtr<SUSBDeviceInfoImpl>& record);
    ~SUSBDeviceImpl();

    SUSBRes::E open();
    bool isOpened() const;

    SSharedPtr<SUSBDeviceInfoImpl> record;
    HANDLE file;
    bool controlOpened;
    bool interfaceOpened;
};

// What the interface and the control object share: the device they use,
// their copy of its file handle while open, and the event of their
// overlapped calls. Opening sets the device's flag of the kind (one open
// object of each kind per device); destruction clears it.
class SUSBEndpointImpl : private SNoncopyable {
public:
    SUSBEndpointImpl(const SSharedPtr<SUSBDeviceImpl>& device, bool SUSBDeviceImpl::*openedFlag,
                     const wchar_t* eventErrorFormat);
    ~SUSBEndpointImpl();

    SUSBRes::E open();
    bool isOpened() const;

protected:
    SSharedPtr<SUSBDeviceImpl> m_device;
    HANDLE m_handle;
    HANDLE m_event;

private:
    bool SUSBDeviceImpl::*m_openedFlag;
    const wchar_t* m_eventErrorFormat;
};

}  // namespace HalvernFramework::USBSDK::Inner
