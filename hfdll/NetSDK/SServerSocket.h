#pragma once

#include "hfdll/NetSDK/SSocket.h"
#include "hfdll/NetSDK/SStreamSocket.h"

namespace HalvernFramework::NetSDK {

// A listening TCP socket.
class HFDLL_API SServerSocket : public SSocket {
public:
    SNetRes::E bind(const SEndpoint& endpoint, bool reuseAddress);
    SNetRes::E listen(int backlog);
    // Waits up to timeout ms for a connection to accept.
    SNetRes::E waitConnection(uint32_t timeout);
    // The connection goes to socket; peer receives its address.
    SNetRes::E accept(SStreamSocket& socket, SEndpoint& peer);
    SNetRes::E accept(SStreamSocket& socket);

protected:
    SNetRes::E doOpen(SNet::Family family) override;
};

}  // namespace HalvernFramework::NetSDK
