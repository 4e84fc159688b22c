/*
 * Reads the local address a socket is bound to. It hands the address out as a 16-byte IPv6 buffer,
 * a 4-byte IPv4 buffer or text. The helper LocalIp does the socket query that all three forms
 * share.
 */
#include "hfdll/Common/Net/SNetPortAddress.h"

namespace HalvernFramework::Common::Net {

using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNet;
using NetSDK::SNetRes;

namespace {

// Returns false before querying when the socket is not open. address is written only on success.
bool LocalIp(const NetSDK::SSocket& socket, SIPAddress& address)
{
    SEndpoint endpoint;
    if (!socket.isOpened() || socket.getLocalEndpoint(endpoint) != SNetRes::SUCCESS)
        return false;
    address = endpoint.address();
    return true;
}

}  // namespace

bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 16, 0>& address)
{
    SIPAddress ip;
    // An IPv4 socket yields false here rather than some 16-byte form of its address; the result of
    // assign is passed on unchanged.
    if (!LocalIp(socket, ip) || ip.family() != SNet::IPv6)
        return false;
    return address.assign(ip.raw(), 16);
}

bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 4, 0>& address)
{
    SIPAddress ip;
    if (!LocalIp(socket, ip) || ip.family() != SNet::IPv4)
        return false;
    return address.assign(ip.raw(), 4);
}

bool SocketLocalAddress(const NetSDK::SSocket& socket, HalvernFramework::Inner::THFString<wchar_t>& address)
{
    SIPAddress ip;
    if (!LocalIp(socket, ip))
        return false;
    address = ip.toString(true);
    return true;
}

}  // namespace HalvernFramework::Common::Net
