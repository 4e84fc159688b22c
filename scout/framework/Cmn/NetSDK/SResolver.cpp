/*
 * Turns a host name or address literal into a sorted list of endpoints without a service, each
 * with a protocol and each endpoint listed once. Literals skip the name service. Other names go
 * through getaddrinfo, and its results are gathered in a std::map keyed by endpoint, which sorts
 * them by SEndpoint's order and merges an address listed for several protocols. resolveHostSingle
 * takes the first of that list.
 */
#include "scout/framework/Cmn/NetSDK/SResolver.h"

#include <map>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"

namespace HalvernFramework::NetSDK {

namespace {

// 0 means any protocol; a protocol other than TCP or UDP makes the entry be skipped.
bool ToProtocol(int protocol, SNet::Protocol& out)
{
    switch (protocol) {
    case 0:
        out = SNet::PROTOCOL_ANY;
        return true;
    case IPPROTO_TCP:
        out = SNet::PROTOCOL_TCP;
        return true;
    case IPPROTO_UDP:
        out = SNet::PROTOCOL_UDP;
        return true;
    default:
        return false;
    }
}

SNetRes::E ResolveInternal(const HFString& name, SNet::Protocol wanted, std::map<SEndpoint, SNet::Protocol>& found)
{
    HFNarrowString narrow;
    // If conversion fails, getaddrinfo gets no node name and no service, which it refuses.
    const bool converted = Inner::WideToNarrow(name.c_str(), narrow);

    addrinfo hints = {};
    // AF_UNSPEC asks for IPv4 and IPv6 alike; socket type and protocol are set only for TCP or
    // UDP, so for PROTOCOL_ANY an address may come back once per socket type.
    hints.ai_family = AF_UNSPEC;
    if (wanted == SNet::PROTOCOL_TCP) {
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
    } else if (wanted == SNet::PROTOCOL_UDP) {
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_protocol = IPPROTO_UDP;
    }
    addrinfo* list = nullptr;
    // A Winsock number, which is also the thread's last socket error.
    const int error = getaddrinfo(converted ? narrow.c_str() : nullptr, nullptr, &hints, &list);
    if (error != 0) {
        HF_LOG(L"HF_NET_SDK", Logger::LEVEL_TRACE, L"[ERROR] NET ResolveInternal: getaddrinfo error: %d", error);
        // Bad arguments give MISUSE, an unsupported family or socket type gives NOT_SUPPORTED, an
        // unknown host or type gives ADDRESS_ERROR, and anything else gives UNKNOWN.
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

    for (const addrinfo* item = list; item; item = item->ai_next) {
        SNet::Protocol protocol;
        if (!item->ai_addr || !ToProtocol(item->ai_protocol, protocol))
            continue;
        // An entry of any protocol matches every request.
        if (wanted != SNet::PROTOCOL_ANY && protocol != SNet::PROTOCOL_ANY && protocol != wanted)
            continue;
        SEndpoint endpoint;
        // Only sockaddr_in or sockaddr_in6 of their exact lengths are kept.
        if (!SEndpoint::FromRaw(item->ai_addr, static_cast<int>(item->ai_addrlen), endpoint))
            continue;
        auto stored = found.find(endpoint);
        if (stored == found.end()) {
            // An entry without a protocol takes the requested one, so for a TCP request it is
            // stored as TCP.
            found.emplace(endpoint, protocol == SNet::PROTOCOL_ANY ? wanted : protocol);
            continue;
        }
        // An address listed for TCP and for UDP is one entry for any protocol.
        if (wanted == SNet::PROTOCOL_ANY && (protocol == SNet::PROTOCOL_ANY || protocol != stored->second))
            stored->second = SNet::PROTOCOL_ANY;
    }
    freeaddrinfo(list);
    return SNetRes::SUCCESS;
}

}  // namespace

SNetRes::E SResolver::resolveHost(const HFString& name, std::vector<SHostEntry>& entries) const
{
    // entries is emptied first, so every failure leaves it empty.
    entries.clear();
    if (name.empty())
        return SNetRes::MISUSE;
    SIPAddress literal;
    // A literal is returned with the resolver's protocol and no lookup.
    if (SIPAddress::FromString(name, literal)) {
        entries.push_back(SHostEntry{SEndpoint(literal, 0), m_protocol});
        return SNetRes::SUCCESS;
    }
    std::map<SEndpoint, SNet::Protocol> found;
    const SNetRes::E result = ResolveInternal(name, m_protocol, found);
    if (result != SNetRes::SUCCESS)
        return result;
    // The map's order gives entries sorted by address, then port.
    for (const auto& [endpoint, protocol] : found)
        entries.push_back(SHostEntry{endpoint, protocol});
    // A successful lookup with no usable entry becomes ADDRESS_ERROR, so SUCCESS always comes with
    // at least one entry.
    return entries.empty() ? SNetRes::ADDRESS_ERROR : SNetRes::SUCCESS;
}

SNetRes::E SResolver::resolveHostSingle(const HFString& name, SHostEntry& entry) const
{
    std::vector<SHostEntry> entries;
    const SNetRes::E result = resolveHost(name, entries);
    // SUCCESS guarantees an element for front(); on failure entry is left unchanged.
    if (result == SNetRes::SUCCESS)
        entry = entries.front();
    return result;
}

}  // namespace HalvernFramework::NetSDK
