// A printer's web server as a device the engine reads files from.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/types.h"

namespace ZIZ::DeviceIO {

class IHTTPDevice {
public:
    virtual int SetServer(CString host) = 0;
    virtual bool Open() = 0;
    // The number of body bytes received.
    virtual int Read(CString objectPath, std::vector<BYTE>* data) = 0;
    virtual int Write(CString objectPath, std::vector<BYTE>* data) = 0;
    virtual int Close() = 0;

protected:
    ~IHTTPDevice() = default;
};

}  // namespace ZIZ::DeviceIO
