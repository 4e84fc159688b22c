/*
 * Implements the steps every network port shares outside the transfer templates. These are the
 * checks and name resolution before an open, the fixed reports for control requests and for
 * closing a closed port, and the local-address queries. A port calls BeginNetPortOpen first and
 * goes on to set up its own socket only when it returns true.
 */
#include "hfdll/Common/Net/SNetPortCommon.h"

#include "hfdll/NetSDK/SResolver.h"

namespace HalvernFramework::Common::Net {

using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNet;
using NetSDK::SNetRes;

namespace {

bool LocalIp(const NetSDK::SSocket& socket, SIPAddress& address)
{
    SEndpoint endpoint;
    if (!socket.isOpened() || socket.getLocalEndpoint(endpoint) != SNetRes::SUCCESS)
        return false;
    address = endpoint.address();
    return true;
}

}  // namespace

bool BeginNetPortOpen(const wchar_t* name, bool opened, const SNetDeviceInfo& info, SNet::Protocol protocol,
                      SIPAddress& address, SDevicePortRes::E& result)
{
    using HalvernFramework::Inner::Report;
    // This is checked before the address, so a second open returns SUCCESS without resolving again
    // or touching the socket, and address is left as it was.
    if (opened) {
        Report(kNetPortModule, L"SUCCESS: %ts::open (already open)", name);
        result = SDevicePortRes::SUCCESS;
        return false;
    }
    // An empty address text is rejected before the resolver runs.
    if (info.getIpAddress().isEmpty()) {
        Report(kNetPortModule, L"ERROR: %ts::open (ip address wrong)", name);
        result = SDevicePortRes::MISUSE;
        return false;
    }
    NetSDK::SHostEntry host;
    // The resolver is built for the port's protocol. A failure here writes no report of its own
    // and comes back through TranslateError: TIMEOUT stays TIMEOUT, and ADDRESS_ERROR becomes
    // ACCESS_ERROR.
    const SNetRes::E resolved = NetSDK::SResolver(protocol).resolveHostSingle(info.getIpAddress(), host);
    if (resolved != SNetRes::SUCCESS) {
        result = SNetDevicePortUtils::TranslateError(resolved);
        return false;
    }
    // Only the address of the resolved endpoint is kept; the caller pairs it with the
    // description's port.
    address = host.endpoint().address();
    return true;
}

SDevicePortRes::E NetPortRequestOnEndpointZero(const wchar_t* name)
{
    HalvernFramework::Inner::Report(kNetPortModule, L"NOT SUPPORTED: %ts::requestOnEndpointZero", name);
    return SDevicePortRes::NOT_SUPPORTED;
}

void ReportNetPortAlreadyClosed(const wchar_t* name)
{
    HalvernFramework::Inner::Report(kNetPortModule, L"SUCCESS: %ts::close (already close)", name);
}

bool SocketLocalAddress(const NetSDK::SSocket& socket, SStaticBuffer<unsigned char, 16, 0>& address)
{
    SIPAddress ip;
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

// Unlike the two buffer overloads, this one accepts any address family.
bool SocketLocalAddress(const NetSDK::SSocket& socket, HalvernFramework::Inner::THFString<wchar_t>& address)
{
    SIPAddress ip;
    if (!LocalIp(socket, ip))
        return false;
    address = ip.toString(true);
    return true;
}

}  // namespace HalvernFramework::Common::Net
