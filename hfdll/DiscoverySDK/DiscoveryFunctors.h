// The call-backs of USB and network discovery: each is told of one device
// description at a time.
#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common::USB {
class SUSBDeviceInfo;
}
namespace HalvernFramework::Common::Net {
class SNetDeviceInfo;
}

namespace HalvernFramework::DiscoverySDK {

class HFDLL_API ISUSBForEachFunctor {
public:
    virtual ~ISUSBForEachFunctor() {}
    virtual void operator()(const Common::USB::SUSBDeviceInfo& info) = 0;
};

// True: this is the device searched for.
class HFDLL_API ISUSBSearchFunctor {
public:
    virtual ~ISUSBSearchFunctor() {}
    virtual bool operator()(const Common::USB::SUSBDeviceInfo& info) = 0;
};

class HFDLL_API ISNetForEachFunctor {
public:
    virtual ~ISNetForEachFunctor() {}
    virtual void operator()(const Common::Net::SNetDeviceInfo& info) = 0;
};

// True: this is the device searched for.
class HFDLL_API ISNetSearchFunctor {
public:
    virtual ~ISNetSearchFunctor() {}
    virtual bool operator()(const Common::Net::SNetDeviceInfo& info) = 0;
};

}  // namespace HalvernFramework::DiscoverySDK
