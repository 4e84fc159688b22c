#pragma once

#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/ISDevicePort.h"
#include "platform/vordevm/vordevm.h"
#include "win/types.h"

namespace HalvernFramework::Common::DM {

// The plain port over the device-port library, loaded by the constructor and
// freed by the destructor. All such ports of a process share one lock and
// one port-in-use mark, so only one of them holds the printer port at a time.
class HFDLL_API SDMDevicePort : public ISDevicePort {
public:
    explicit SDMDevicePort(const SDMDeviceInfo& info);
    ~SDMDevicePort() override;

    bool releasePort() override;
    SDevicePortRes::E open() override;
    bool isOpened() const override;
    // Any failure of the library is CORRUPTED: there is no partial success.
    SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) override;
    SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) override;
    bool resetReadBuffer() override;
    SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request, unsigned short value,
                                            unsigned short index, void* data, unsigned short length,
                                            uint32_t& transferred, uint32_t timeout) override;
    bool close() override;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const override;
    bool getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const override;
    bool getLocalIpAddress(Inner::THFString<wchar_t>& address) const override;

private:
    SDMDevicePort(const SDMDevicePort&);
    SDMDevicePort& operator=(const SDMDevicePort&);

    void loadDM();
    void setTimeout(uint32_t timeout);

    SDMDeviceInfo m_info;
    uint32_t m_lastTimeout;
    bool m_acquired;
    bool m_opened;
    HMODULE m_library;
    DeviceOpenFunc m_deviceOpen;
    DeviceCloseFunc m_deviceClose;
    DeviceReadFunc m_deviceRead;
    DeviceWriteFunc m_deviceWrite;
    SetDeviceTimeoutFunc m_setDeviceTimeout;
    PortAcquireFunc m_portAcquire;
    PortReleaseFunc m_portRelease;
};

}  // namespace HalvernFramework::Common::DM
