#pragma once

#include <cstdint>
#include <vector>

#include "scout/framework/Cmn/NetSDK/SIPAddress.h"
#include "scout/framework/Cmn/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

// One address of a local interface. IPv6 entries carry their interface's
// index (the zone); IPv4 entries carry index 0 and their network mask.
class SNetInterface {
public:
    SNetInterface(const SIPAddress& address, const SIPAddress& netMask, uint32_t index)
        : m_address(address), m_netMask(netMask), m_index(index)
    {
    }

    const SIPAddress& address() const { return m_address; }
    const SIPAddress& netMask() const { return m_netMask; }
    uint32_t index() const { return m_index; }

    // The IPv4 list, then the IPv6 list (not tried when the IPv4 list fails).
    static SNetRes::E GetLocalInterfaces(std::vector<SNetInterface>& interfaces);
    static SNetRes::E GetLocalInterfaces(SNet::Family family, std::vector<SNetInterface>& interfaces);

private:
    SIPAddress m_address;
    SIPAddress m_netMask;
    uint32_t m_index;
};

// Append one family's interfaces; SUCCESS or UNKNOWN. What was appended
// before a failure stays.
SNetRes::E GetLocalInterfacesV4(std::vector<SNetInterface>& interfaces);
SNetRes::E GetLocalInterfacesV6(std::vector<SNetInterface>& interfaces);

}  // namespace HalvernFramework::NetSDK
