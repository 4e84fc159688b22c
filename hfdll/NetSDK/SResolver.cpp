/*
 * Turns host and service names into endpoints and back. The resolve members first try the text as
 * a numeric address or port and answer without a system call. Otherwise lookup calls getaddrinfo
 * with hints built from the resolver's family and protocol, and folds the records into a map keyed
 * by endpoint. The Single variants run the list form through FirstEntry and keep its first
 * element. The static Resolve and GetHostName go to getnameinfo and gethostname.
 */
#include "hfdll/NetSDK/SResolver.h"

#include <string>

#include "hfdll/Common/SAutoHandle.h"
#include "hfdll/Common/SNarrowText.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/HFStringConversion.h"
#include "hfdll/HFStringRoutines.h"
#include "win/winsock.h"

namespace HalvernFramework::NetSDK {

namespace {

typedef Inner::THFString<wchar_t> WString;

// Null or empty text gives an empty string without calling the converter.
WString Widen(const char* text)
{
    WString wide;
    if (text && *text)
        HFStringConversion::Ansi2WString(wide, text);
    return wide;
}

// Shared by the getaddrinfo and getnameinfo paths; any code not listed gives UNKNOWN.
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

// A port number from 1 to 65535 written in decimal, the whole text.
bool ParsePort(const WString& text, unsigned short& port)
{
    const unsigned length = text.length();
    // The length limit is checked before accumulating, so value stays at most 99999. "65536" and
    // "0" fail here and go to getaddrinfo as service names, while "080" is accepted as 80.
    if (length == 0 || length > 5)
        return false;
    unsigned value = 0;
    for (unsigned i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<unsigned short>(value);
    return true;
}

// The first entry of a resolving member; its error as it is, UNKNOWN when
// it found nothing.
template <class Entry, class Resolve> SNetRes::E FirstEntry(Resolve resolve, Entry& entry)
{
    // The whole list is built, and all but the first entry are dropped.
    std::vector<Entry> entries;
    const SNetRes::E result = resolve(entries);
    if (result != SNetRes::SUCCESS)
        return result;
    if (entries.empty())
        return SNetRes::UNKNOWN;
    entry = entries.front();
    return SNetRes::SUCCESS;
}

}  // namespace

// m_family is read only when m_familySet is true, so the IPv4 set here is never consulted; an
// unset family means both families.
SResolver::SResolver() : m_family(SNet::IPv4), m_familySet(false), m_protocol(SNet::PROTOCOL_ANY)
{
}

SResolver::SResolver(SNet::Family family) : m_family(family), m_familySet(true), m_protocol(SNet::PROTOCOL_ANY)
{
}

SResolver::SResolver(SNet::Protocol protocol) : m_family(SNet::IPv4), m_familySet(false), m_protocol(protocol)
{
}

SResolver::SResolver(SNet::Family family, SNet::Protocol protocol)
    : m_family(family), m_familySet(true), m_protocol(protocol)
{
}

bool SResolver::parseLiteral(const WString& host, SIPAddress& address) const
{
    return m_familySet ? SIPAddress::FromString(host, m_family, address) : SIPAddress::FromString(host, address);
}

SNetRes::E SResolver::resolveHost(const WString& host, std::vector<SHostEntry>& entries) const
{
    entries.clear();
    if (host.isEmpty())
        return SNetRes::MISUSE;
    // A literal address needs no lookup and yields one entry with port 0 and the resolver's
    // protocol.
    SIPAddress literal;
    if (parseLiteral(host, literal)) {
        entries.push_back(SHostEntry(SEndpoint(literal, 0), m_protocol));
        return SNetRes::SUCCESS;
    }
    Merged merged;
    const SNetRes::E result = lookup(host, WString(), false, false, merged);
    if (result != SNetRes::SUCCESS)
        return result;
    for (const auto& item : merged)
        entries.push_back(SHostEntry(item.first, item.second));
    // lookup can succeed yet leave nothing when every record was filtered out; that case is
    // ADDRESS_ERROR, not SUCCESS.
    return entries.empty() ? SNetRes::ADDRESS_ERROR : SNetRes::SUCCESS;
}

SNetRes::E SResolver::resolveHostSingle(const WString& host, SHostEntry& entry) const
{
    return FirstEntry([&](std::vector<SHostEntry>& entries) { return resolveHost(host, entries); }, entry);
}

SNetRes::E SResolver::resolveService(const WString& service, std::vector<SServiceEntry>& entries) const
{
    entries.clear();
    if (service.isEmpty())
        return SNetRes::MISUSE;
    unsigned short port = 0;
    // A numeric port yields one entry for each allowed family, IPv4 before IPv6, so an unset
    // family gives two.
    if (ParsePort(service, port)) {
        if (!m_familySet || m_family == SNet::IPv4)
            entries.push_back(SServiceEntry(port, SNet::IPv4, m_protocol));
        if (!m_familySet || m_family == SNet::IPv6)
            entries.push_back(SServiceEntry(port, SNet::IPv6, m_protocol));
        return SNetRes::SUCCESS;
    }
    Merged merged;
    // With no host, lookup strips the address from each record, so the entries differ only by
    // port, family and protocol.
    const SNetRes::E result = lookup(WString(), service, false, false, merged);
    if (result != SNetRes::SUCCESS)
        return result;
    for (const auto& item : merged)
        entries.push_back(SServiceEntry(item.first.port(), item.first.family(), item.second));
    return entries.empty() ? SNetRes::ADDRESS_ERROR : SNetRes::SUCCESS;
}

SNetRes::E SResolver::resolveServiceSingle(const WString& service, SServiceEntry& entry) const
{
    return FirstEntry([&](std::vector<SServiceEntry>& entries) { return resolveService(service, entries); }, entry);
}

SNetRes::E SResolver::resolve(const WString& host, const WString& service, std::vector<SHostEntry>& entries) const
{
    entries.clear();
    if (host.isEmpty() || service.isEmpty())
        return SNetRes::MISUSE;
    SIPAddress literal;
    unsigned short port = 0;
    const bool numericHost = parseLiteral(host, literal);
    const bool numericService = ParsePort(service, port);
    // Only when both parts are numeric is the lookup skipped. A single numeric part still goes to
    // lookup with its numeric flag, so getaddrinfo does not try to resolve it as a name.
    if (numericHost && numericService) {
        entries.push_back(SHostEntry(SEndpoint(literal, port), m_protocol));
        return SNetRes::SUCCESS;
    }
    Merged merged;
    const SNetRes::E result = lookup(host, service, numericHost, numericService, merged);
    if (result != SNetRes::SUCCESS)
        return result;
    for (const auto& item : merged)
        entries.push_back(SHostEntry(item.first, item.second));
    return entries.empty() ? SNetRes::ADDRESS_ERROR : SNetRes::SUCCESS;
}

SNetRes::E SResolver::resolveSingle(const WString& host, const WString& service, SHostEntry& entry) const
{
    return FirstEntry([&](std::vector<SHostEntry>& entries) { return resolve(host, service, entries); }, entry);
}

SNetRes::E SResolver::lookup(const WString& host, const WString& service, bool numericHost, bool numericService,
                             Merged& merged) const
{
    if (host.isEmpty() && service.isEmpty()) {
        Inner::Report(L"HF_NET_SDK",
                      L"[ERROR] NET ResolveInternal: either host_name or service_name must be specified");
        return SNetRes::MISUSE;
    }
    addrinfo hints = {};
    if (!host.isEmpty() && numericHost)
        hints.ai_flags |= AI_NUMERICHOST;
    if (!service.isEmpty() && numericService)
        hints.ai_flags |= AI_NUMERICSERV;
    // An unset family asks for both. PROTOCOL_ANY leaves socket type and protocol at 0, so records
    // of every type come back.
    hints.ai_family = m_familySet ? (m_family == SNet::IPv6 ? AF_INET6 : AF_INET) : AF_UNSPEC;
    if (m_protocol == SNet::PROTOCOL_TCP) {
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
    } else if (m_protocol == SNet::PROTOCOL_UDP) {
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_protocol = IPPROTO_UDP;
    }
    const std::string narrowHost = Inner::NarrowText(host);
    const std::string narrowService = Inner::NarrowText(service);
    addrinfo* found = nullptr;
    // Empty text becomes a null pointer, which is how getaddrinfo is told that a host or service
    // is absent.
    const int error = getaddrinfo(narrowHost.empty() ? nullptr : narrowHost.c_str(),
                                  narrowService.empty() ? nullptr : narrowService.c_str(), &hints, &found);
    SAutoAddrInfo list(found);
    if (error != 0) {
        Inner::Report(L"HF_NET_SDK", L"[ERROR] NET ResolveInternal: getaddrinfo error: %d", error);
        return TranslateLookupError(error);
    }
    const bool forService = host.isEmpty();
    for (const addrinfo* record = list.get(); record; record = record->ai_next) {
        if (!record->ai_addr)
            continue;
        SNet::Protocol protocol;
        // Records for protocols other than TCP and UDP are dropped; protocol 0 stays as any
        // protocol.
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
        // With a fixed protocol, records of the other protocol are dropped, but records with
        // protocol 0 are kept and stored as the fixed protocol.
        if (m_protocol != SNet::PROTOCOL_ANY && protocol != SNet::PROTOCOL_ANY && protocol != m_protocol)
            continue;
        SEndpoint endpoint;
        if (!SEndpoint::FromRaw(record->ai_addr, static_cast<int>(record->ai_addrlen), endpoint))
            continue;
        if (forService)
            endpoint = SEndpoint(endpoint.port(), endpoint.family());
        // Each endpoint once; one offered for several protocols ends up as any protocol.
        const auto stored = merged.find(endpoint);
        if (stored == merged.end()) {
            merged.emplace(endpoint, m_protocol != SNet::PROTOCOL_ANY ? m_protocol : protocol);
        } else if (m_protocol == SNet::PROTOCOL_ANY && (protocol == SNet::PROTOCOL_ANY || protocol != stored->second)) {
            stored->second = SNet::PROTOCOL_ANY;
        }
    }
    return SNetRes::SUCCESS;
}

SNetRes::E SResolver::Resolve(const SEndpoint& endpoint, bool fullyQualified, WString* host, WString* service)
{
    if (!host && !service)
        return SNetRes::MISUSE;
    // The sizes match the usual NI_MAXHOST and NI_MAXSERV limits.
    char hostText[1025] = {};
    char serviceText[32] = {};
    int flags = 0;
    // An output that was not asked for is requested in numeric form, so no reverse lookup is made
    // for it. Without fullyQualified, NI_NOFQDN shortens local host names.
    if (!host)
        flags |= NI_NUMERICHOST;
    if (!service)
        flags |= NI_NUMERICSERV;
    if (!fullyQualified)
        flags |= NI_NOFQDN;
    const int error = getnameinfo(endpoint.raw(), static_cast<socklen_t>(endpoint.rawLength()), hostText,
                                  sizeof hostText, serviceText, sizeof serviceText, flags);
    if (error != 0) {
        Inner::Report(L"HF_NET_SDK", L"[ERROR] NET SResolver::Resolve: getnameinfo error: %d", error);
        return TranslateLookupError(error);
    }
    if (host)
        *host = Widen(hostText);
    if (service)
        *service = Widen(serviceText);
    return SNetRes::SUCCESS;
}

SNetRes::E SResolver::Resolve(const SIPAddress& address, bool fullyQualified, WString& host)
{
    // Wraps the address in an endpoint with port 0 and asks only for the host name, so the service
    // side stays numeric.
    return Resolve(SEndpoint(address, 0), fullyQualified, &host, nullptr);
}

SNetRes::E SResolver::GetHostName(WString& name)
{
    char buffer[1024] = {};
    // One byte less than the zeroed buffer is passed, so the last byte stays a terminator even if
    // the name fills the rest; any failure gives UNKNOWN.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return SNetRes::UNKNOWN;
    name = Widen(buffer);
    return SNetRes::SUCCESS;
}

}  // namespace HalvernFramework::NetSDK
