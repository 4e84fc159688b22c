#pragma once

#include <vector>

#include "scout/framework/Cmn/NetSDK/SHostEntry.h"
#include "scout/framework/Cmn/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

// Host names to addresses of any family, one entry per distinct endpoint,
// IPv4 before IPv6 and then by address.
class SResolver {
public:
    explicit SResolver(SNet::Protocol protocol) : m_protocol(protocol) {}

    // An empty name is MISUSE; a literal address resolves without a look-up.
    SNetRes::E resolveHost(const HFString& name, std::vector<SHostEntry>& entries) const;
    SNetRes::E resolveHostSingle(const HFString& name, SHostEntry& entry) const;

private:
    SNet::Protocol m_protocol;
};

}  // namespace HalvernFramework::NetSDK
