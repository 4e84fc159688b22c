#include "hfdll/NetSDK/SResolver.h"

#include <map>

#include "hfdll/Common/SAutoHandle.h"
#include "hfdll/Common/SNarrowText.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

namespace {

SNetRes::E TranslateLookupError(int error)
{
    switch (error) {
    case WSAEINVAL:
        return SNetRes::MISUSE;
    case WSAESOCKTNOSUPPORT:
    case WSAEAFNOSUPPORT:
        return SNetRes::NOT_SUPPORTED;
    case WSATYPE_NOT_FOUND:
    case WSAHOST_NOT_FOUND:
        return SNetRes::ADDRESS_ERROR;
    default:
        return SNetRes::UNKNOWN;
    }
}

}  // namespace

SResolver::SResolver()
    : m_family(SNet::IPv4), m_familySet(false), m_protocol(SNet::PROTOCOL_ANY)
{
}

SResolver::SResolver(SNet::Family family)
    : m_family(family), m_familySet(true), m_protocol(SNet::PROTOCOL_ANY)
{
}

SResolver::SResolver(SNet::Protocol protocol)
    : m_family(SNet::IPv4), m_familySet(false), m_protocol(protocol)
{
}

SResolver::SResolver(SNet::Family family, SNet::Protocol protocol)
    : m_family(family), m_familySet(true), m_protocol(protocol)
{
}

SNetRes::E SResolver::resolveHost(const Inner::THFString<wchar_t>& host, std::vector<SHostEntry>& entries) const
{
    entries.clear();
    if (host.isEmpty())
        return SNetRes::MISUSE;
    SIPAddress literal;
    const bool parsed =
        m_familySet ? SIPAddress::FromString(host, m_family, literal) : SIPAddress::FromString(host, literal);
    if (parsed) {
        entries.push_back(SHostEntry(SEndpoint(literal, 0), m_protocol));
        return SNetRes::SUCCESS;
    }
    const SNetRes::E result = lookup(Inner::NarrowText(host).c_str(), false, entries);
    if (result != SNetRes::SUCCESS)
        return result;
    return entries.empty() ? SNetRes::ADDRESS_ERROR : SNetRes::SUCCESS;
}

SNetRes::E SResolver::resolveHostSingle(const Inner::THFString<wchar_t>& host, SHostEntry& entry) const
{
    std::vector<SHostEntry> entries;
    const SNetRes::E result = resolveHost(host, entries);
    if (result != SNetRes::SUCCESS)
        return result;
    if (entries.empty())
        return SNetRes::UNKNOWN;
    entry = entries.front();
    return SNetRes::SUCCESS;
}

SNetRes::E SResolver::lookup(const char* host, bool numericHost, std::vector<SHostEntry>& entries) const
{
    if (!host || !*host) {
        Inner::Report(L"HF_NET_SDK",
                      L"[ERROR] NET ResolveInternal: either host_name or service_name must be specified");
        return SNetRes::MISUSE;
    }
    addrinfo hints = {};
    hints.ai_flags = numericHost ? AI_NUMERICHOST : 0;
    hints.ai_family = m_familySet ? (m_family == SNet::IPv6 ? AF_INET6 : AF_INET) : AF_UNSPEC;
    if (m_protocol == SNet::PROTOCOL_TCP) {
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
    } else if (m_protocol == SNet::PROTOCOL_UDP) {
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_protocol = IPPROTO_UDP;
    }
    addrinfo* found = nullptr;
    const int error = WSAAddrInfoError(getaddrinfo(host, nullptr, &hints, &found));
    WSASetLastError(error);
    SAutoAddrInfo list(found);
    if (error != 0) {
        Inner::Report(L"HF_NET_SDK", L"[ERROR] NET ResolveInternal: getaddrinfo error: %d", error);
        return TranslateLookupError(error);
    }

    // Each endpoint once, in endpoint order; one offered for several
    // protocols ends up as any protocol.
    std::map<SEndpoint, SNet::Protocol> merged;
    for (const addrinfo* record = list.get(); record; record = record->ai_next) {
        if (!record->ai_addr)
            continue;
        SNet::Protocol protocol;
        switch (record->ai_protocol) {
        case 0:
            protocol = SNet::PROTOCOL_ANY;
            break;
        case IPPROTO_TCP:
            protocol = SNet::PROTOCOL_TCP;
            break;
        case IPPROTO_UDP:
            protocol = SNet::PROTOCOL_UDP;
            break;
        default:
            continue;
        }
        if (m_protocol != SNet::PROTOCOL_ANY && protocol != SNet::PROTOCOL_ANY && protocol != m_protocol)
            continue;
        SEndpoint endpoint;
        if (!SEndpoint::FromRaw(record->ai_addr, static_cast<int>(record->ai_addrlen), endpoint))
            continue;
        const auto stored = merged.find(endpoint);
        if (stored == merged.end()) {
            merged.emplace(endpoint, m_protocol != SNet::PROTOCOL_ANY ? m_protocol : protocol);
        } else if (m_protocol == SNet::PROTOCOL_ANY &&
                   (protocol == SNet::PROTOCOL_ANY || protocol != stored->second)) {
            stored->second = SNet::PROTOCOL_ANY;
        }
    }
    for (const auto& item : merged)
        entries.push_back(SHostEntry(item.first, item.second));
    return SNetRes::SUCCESS;
}

}  // namespace HalvernFramework::NetSDK
