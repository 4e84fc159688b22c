/*
 * Opens a UDP socket of the requested family through the doOpen override, and adds binding and the
 * broadcast option on top of SSocket's calls.
 */
#pragma once

#include "scout/framework/Cmn/NetSDK/SSocket.h"

namespace HalvernFramework::NetSDK {

// A UDP socket.
class SDatagramSocket : public SSocket {
public:
    SNetRes::E bind(const SEndpoint& endpoint, bool reuseAddress) { return bindSocket(endpoint, reuseAddress); }
    // SO_BROADCAST is set as the int 1 or 0.
    SNetRes::E setBroadcast(bool broadcast) { return setSockOpt(SOL_SOCKET, SO_BROADCAST, broadcast ? 1 : 0); }
    SNetRes::E getBroadcast(bool& broadcast);

protected:
    SNetRes::E doOpen(SNet::Family family) override { return createSocket(family, SOCK_DGRAM, IPPROTO_UDP); }
};

}  // namespace HalvernFramework::NetSDK
