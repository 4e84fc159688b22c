#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/SDevicePortRes.h"
#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::Common {

// Moves bytes to and from one printer. Made by its description's createPort
// and ended by that description's deletePort or by its own releasePort.
// Time-outs are in milliseconds.
class ISDevicePort {
public:
    virtual ~ISDevicePort() = default;

    // close, then the port's description copy destroys it; close's result.
    virtual bool releasePort() = 0;
    virtual SDevicePortRes::E open() = 0;
    virtual bool isOpened() const = 0;
    virtual SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) = 0;
    virtual SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) = 0;
    virtual bool resetReadBuffer() = 0;
    virtual SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request,
                                                    unsigned short value, unsigned short index, void* data,
                                                    unsigned short length, uint32_t& transferred, uint32_t timeout) = 0;
    virtual bool close() = 0;
    virtual bool getLocalIpAddress(unsigned char (&address)[16]) const = 0;
    virtual bool getLocalIpAddress(unsigned char (&address)[4]) const = 0;
    virtual bool getLocalIpAddress(HFString& address) const = 0;
};

}  // namespace HalvernFramework::Common
