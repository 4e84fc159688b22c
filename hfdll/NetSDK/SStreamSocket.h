#pragma once

#include "hfdll/NetSDK/SSocket.h"

namespace HalvernFramework::NetSDK {

// A TCP connection.
class HFDLL_API SStreamSocket : public SSocket {
public:
    // Connects within timeout ms (opening the socket on demand) and leaves
    // the socket blocking; any failure leaves it closed.
    SNetRes::E connect(const SEndpoint& endpoint, uint32_t timeout);
    SNetRes::E bind(const SEndpoint& endpoint, bool reuseAddress);
    SNetRes::E send(const void* data, uint32_t size, uint32_t timeout, uint32_t& sent);
    SNetRes::E receive(void* data, uint32_t size, uint32_t timeout, uint32_t& received);

protected:
    SNetRes::E doOpen(SNet::Family family) override;
};

}  // namespace HalvernFramework::NetSDK
