#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SEndpoint.h"
#include "hfdll/NetSDK/SNet.h"

namespace HalvernFramework::NetSDK {

// One resolved address (as an endpoint) with the protocol it serves.
class HFDLL_API SHostEntry {
public:
    SHostEntry() : m_protocol(SNet::PROTOCOL_ANY) {}

    SHostEntry(const SEndpoint& endpoint, SNet::Protocol protocol) : m_endpoint(endpoint), m_protocol(protocol) {}

    const SEndpoint& endpoint() const { return m_endpoint; }
    SNet::Protocol protocol() const { return m_protocol; }

private:
    SEndpoint m_endpoint;
    SNet::Protocol m_protocol;
};

}  // namespace HalvernFramework::NetSDK
