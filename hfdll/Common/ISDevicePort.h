#pragma once

#include <cstdint>

#include "hfdll/Common/SDevicePortRes.h"
#include "hfdll/Common/SStaticBuffer.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Common {

class ISDeviceInfo;

// What moves bytes to and from one printer over one kind of connection. A
// port is made by its description's createPort from a copy of the
// description, and ended either by that description's deletePort or by its
// own releasePort (which closes it and destroys it). Destroying a port closes
// it. Time-outs are in milliseconds; what a port cannot do gives
// NOT_SUPPORTED or false.
class HFDLL_API ISDevicePort {
public:
    virtual ~ISDevicePort() {}

    // close(), then the description copy's deletePort(this); the close result.
    virtual bool releasePort() = 0;
    virtual SDevicePortRes::E open() = 0;
    virtual bool isOpened() const = 0;
    // One transfer to the device.
    virtual SDevicePortRes::E write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout) = 0;
    // One transfer from the device.
    virtual SDevicePortRes::E read(void* data, uint32_t size, uint32_t& read, uint32_t timeout) = 0;
    // Drops bytes read ahead; true when there is nothing to drop.
    virtual bool resetReadBuffer() = 0;
    // One USB control transfer on endpoint zero.
    virtual SDevicePortRes::E requestOnEndpointZero(unsigned char requestType, unsigned char request,
                                                    unsigned short value, unsigned short index, void* data,
                                                    unsigned short length, uint32_t& transferred, uint32_t timeout) = 0;
    virtual bool close() = 0;
    // The local address of the connection.
    virtual bool getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>& address) const = 0;
    virtual bool getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>& address) const = 0;
    virtual bool getLocalIpAddress(Inner::THFString<wchar_t>& address) const = 0;

protected:
    // What releasePort does in every port: close, then the description copy
    // the port holds destroys the port. The close result.
    bool releaseThrough(const ISDeviceInfo& info);
};

}  // namespace HalvernFramework::Common
