#pragma once

#include "hfdll/NetSDK/SSocket.h"

namespace HalvernFramework::NetSDK {

// A UDP socket.
class HFDLL_API SDatagramSocket : public SSocket {
public:
    SNetRes::E bind(const SEndpoint& endpoint, bool reuseAddress);
    SNetRes::E connect(const SEndpoint& endpoint);
    SNetRes::E send(const void* data, uint32_t size, uint32_t timeout, uint32_t& sent);
    SNetRes::E receive(void* data, uint32_t size, uint32_t timeout, uint32_t& received);
    SNetRes::E sendTo(const void* data, uint32_t size, uint32_t timeout, const SEndpoint& to, uint32_t& sent);
    // With a null from the source is not asked for. A source that is no
    // socket address of ours gives ADDRESS_ERROR with received set.
    SNetRes::E receiveFrom(void* data, uint32_t size, uint32_t timeout, uint32_t& received, SEndpoint* from);
    SNetRes::E setBroadcast(bool broadcast);
    SNetRes::E getBroadcast(bool& broadcast) const;

protected:
    SNetRes::E doOpen(SNet::Family family) override;
};

}  // namespace HalvernFramework::NetSDK
