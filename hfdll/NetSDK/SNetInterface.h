#pragma once

#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SNet.h"
#include "hfdll/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

// One local address with its net mask (IPv4 0.0.0.0 for IPv6 addresses).
class HFDLL_API SNetInterface {
public:
    SNetInterface() {}
    SNetInterface(const SIPAddress& address, const SIPAddress& netMask) : m_address(address), m_netMask(netMask) {}

    const SIPAddress& address() const { return m_address; }
    const SIPAddress& netMask() const { return m_netMask; }

    // The IPv4 interfaces that are up, with their masks, in the system's
    // order, then the IPv6 addresses with their scope ids. An IPv4 failure
    // gives UNKNOWN without the IPv6 list.
    static SNetRes::E GetLocalInterfaces(std::vector<SNetInterface>& out);
    // One family's list.
    static SNetRes::E GetLocalInterfaces(SNet::Family family, std::vector<SNetInterface>& out);

private:
    SIPAddress m_address;
    SIPAddress m_netMask;
};

}  // namespace HalvernFramework::NetSDK
