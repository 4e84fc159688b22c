// The state shared by an SUSBDevice and the channels opened on it, and the
// state of one channel.
#pragma once

#include "hfdll/Common/SAutoHandle.h"
#include "hfdll/Common/SSharedPtr.h"
#include "hfdll/USBSDK/SUSBDeviceInfo.h"
#include "hfdll/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK::Inner {

class SUSBDeviceImpl {
public:
    explicit SUSBDeviceImpl(const SUSBDeviceInfo& info);

    SUSBRes::E open();
    bool close();
    bool isOpened() const { return handle.get() != INVALID_HANDLE_VALUE; }

    SUSBDeviceInfo info;
    SAutoFileHandle handle;  // closed with the last holder of this state
    bool controlClaimed;
    bool interfaceClaimed;
};

// A control channel or an interface: a claim on the device, a copy of its
// handle while open, and one event reused by every transfer.
class SUSBChannelImpl {
public:
    SUSBChannelImpl(const SSharedPtr<SUSBDeviceImpl>& device, bool SUSBDeviceImpl::*claim,
                    const wchar_t* eventErrorFormat);
    ~SUSBChannelImpl();

    SUSBRes::E open();
    void close();
    bool isOpened() const { return handle != INVALID_HANDLE_VALUE; }

    SSharedPtr<SUSBDeviceImpl> device;
    HANDLE handle;
    SAutoEventHandle event;

private:
    bool SUSBDeviceImpl::*m_claim;
    const wchar_t* m_eventErrorFormat;
};

class SUSBDeviceControlImpl : public SUSBChannelImpl {
public:
    explicit SUSBDeviceControlImpl(const SSharedPtr<SUSBDeviceImpl>& device);

    SUSBRes::E controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* data,
                               uint16_t length, DWORD timeoutMs, uint16_t& transferred);
};

class SUSBInterfaceImpl : public SUSBChannelImpl {
public:
    explicit SUSBInterfaceImpl(const SSharedPtr<SUSBDeviceImpl>& device);

    SUSBRes::E bulkRead(void* data, DWORD size, DWORD timeoutMs, DWORD& read);
    SUSBRes::E bulkWrite(const void* data, DWORD size, DWORD timeoutMs, DWORD& written);
};

}  // namespace HalvernFramework::USBSDK::Inner
