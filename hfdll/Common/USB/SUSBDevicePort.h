#pragma once

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/USBSDK/SUSBDevice.h"
#include "hfdll/USBSDK/SUSBDeviceControl.h"
#include "hfdll/USBSDK/SUSBInterface.h"

namespace HalvernFramework::Common::USB {

// The plain USB port: finds the printer (or takes the record it was given),
// opens it and the channels its port type asks for, and carries bulk
// transfers over the printing interface and control requests over endpoint zero.
class HFDLL_API SUSBDevicePort : public ISDevicePort {
public:
    SUSBDevicePort(const SUSBDeviceInfo& info, SUSBDeviceInfo::PortType portType, const USBSDK::SUSBDeviceInfo& given);
    ~SUSBDevicePort() override;

    bool releasePort() override;
    SDevicePortRes::E open() override;
    bool isOpened() const override;
    // A time-out of 0 is 5000 ms.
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

    // The USB layer's results in open and in transfers (where a vanished
    // device or a broken pipe makes the port unusable).
    static SDevicePortRes::E TranslateOpenError(USBSDK::SUSBRes::E result);
    static SDevicePortRes::E TranslateIOError(USBSDK::SUSBRes::E result);

private:
    SUSBDevicePort(const SUSBDevicePort&);
    SUSBDevicePort& operator=(const SUSBDevicePort&);

    // Destroys the channels, then the device (each closes what it opened).
    void destroyObjects();

    SUSBDeviceInfo m_info;
    SUSBDeviceInfo::PortType m_portType;
    USBSDK::SUSBDeviceInfo m_given;
    USBSDK::SUSBDeviceInfo m_found;
    USBSDK::SUSBDevice* m_device;
    USBSDK::SUSBDeviceControl* m_control;
    USBSDK::SUSBInterface* m_interface;
};

}  // namespace HalvernFramework::Common::USB
