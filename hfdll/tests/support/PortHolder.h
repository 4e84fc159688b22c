// A port made by a description's createPort, given back as SDevice gives it
// back: through its own releasePort.
#pragma once

#include <memory>

#include "hfdll/Common/ISDevicePort.h"

struct PortDeleter {
    void operator()(HalvernFramework::Common::ISDevicePort* port) const
    {
        if (port)
            port->releasePort();
    }
};
typedef std::unique_ptr<HalvernFramework::Common::ISDevicePort, PortDeleter> PortHolder;
