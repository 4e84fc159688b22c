/*
 * Holds one result of a service lookup as a plain value: a port in host byte order, with the
 * family and protocol it was found for; the default is port 0, IPv4 and any protocol.
 */
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SNet.h"

namespace HalvernFramework::NetSDK {

// One resolved service: its port (host order), family and protocol.
class HFDLL_API SServiceEntry {
public:
    SServiceEntry() : m_port(0), m_family(SNet::IPv4), m_protocol(SNet::PROTOCOL_ANY) {}
    SServiceEntry(unsigned short port, SNet::Family family, SNet::Protocol protocol)
        : m_port(port), m_family(family), m_protocol(protocol)
    {
    }

    unsigned short port() const { return m_port; }
    SNet::Family family() const { return m_family; }
    SNet::Protocol protocol() const { return m_protocol; }

private:
    unsigned short m_port;
    SNet::Family m_family;
    SNet::Protocol m_protocol;
};

}  // namespace HalvernFramework::NetSDK
