#pragma once

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/NetSDK/SEndpoint.h"
#include "scout/framework/Cmn/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

// Owns one system socket; the concrete kind says which socket open() makes.
class SSocket : private SNoncopyable {
public:
    SSocket();
    virtual ~SSocket();

    // MISUSE when already open.
    SNetRes::E open(SNet::Family family);
    void close();
    bool isOpen() const { return m_socket != INVALID_SOCKET; }
    SOCKET handle() const { return m_socket; }
    // Closes the current socket and owns the given one.
    void attach(SOCKET socket);
    // Hands the socket over; this object will not close it.
    SOCKET detach();

    // On success a socket held before is closed and replaced; on failure it is kept.
    SNetRes::E createSocket(SNet::Family family, int type, int protocol);
    SNetRes::E setSockOptRaw(int level, int name, const void* value, int length);
    SNetRes::E getSockOptRaw(int level, int name, void* value, int* length);
    SNetRes::E setSockOpt(int level, int name, int value);
    SNetRes::E getSockOpt(int level, int name, int& value);
    SNetRes::E getReuseAddress(bool& reuse);
    // Opens the socket for the endpoint's family when it is closed; a socket
    // opened here is closed again when the bind fails, one that was open
    // before stays open.
    SNetRes::E bindSocket(const SEndpoint& endpoint, bool reuseAddress);
    SNetRes::E getLocalEndpoint(SEndpoint& endpoint);

    // A Winsock error number to the layer's result.
    static SNetRes::E TranslateError(int error);

protected:
    virtual SNetRes::E doOpen(SNet::Family family) = 0;

private:
    SOCKET m_socket;
};

}  // namespace HalvernFramework::NetSDK
