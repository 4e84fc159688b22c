#pragma once

#include <map>
#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SEndpoint.h"
#include "hfdll/NetSDK/SHostEntry.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SNet.h"
#include "hfdll/NetSDK/SNetRes.h"
#include "hfdll/NetSDK/SServiceEntry.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::NetSDK {

// Names to addresses and ports, for one family (or any) and one protocol (or
// any). Results come sorted by endpoint, each endpoint once; every output
// vector is cleared first.
class HFDLL_API SResolver {
public:
    SResolver();
    explicit SResolver(SNet::Family family);
    explicit SResolver(SNet::Protocol protocol);
    SResolver(SNet::Family family, SNet::Protocol protocol);

    // A literal address gives its one entry without a lookup; names are
    // looked up, IPv4 before IPv6.
    SNetRes::E resolveHost(const Inner::THFString<wchar_t>& host, std::vector<SHostEntry>& entries) const;
    SNetRes::E resolveHostSingle(const Inner::THFString<wchar_t>& host, SHostEntry& entry) const;
    // A port number 1-65535 needs no lookup and gives an IPv4 and an IPv6
    // entry (as the family allows); names are looked up.
    SNetRes::E resolveService(const Inner::THFString<wchar_t>& service, std::vector<SServiceEntry>& entries) const;
    SNetRes::E resolveServiceSingle(const Inner::THFString<wchar_t>& service, SServiceEntry& entry) const;
    SNetRes::E resolve(const Inner::THFString<wchar_t>& host, const Inner::THFString<wchar_t>& service,
                       std::vector<SHostEntry>& entries) const;
    SNetRes::E resolveSingle(const Inner::THFString<wchar_t>& host, const Inner::THFString<wchar_t>& service,
                             SHostEntry& entry) const;

    // Reverse look-up into the texts that are not null; fullyQualified asks
    // for fully qualified names.
    static SNetRes::E Resolve(const SEndpoint& endpoint, bool fullyQualified, Inner::THFString<wchar_t>* host,
                              Inner::THFString<wchar_t>* service);
    static SNetRes::E Resolve(const SIPAddress& address, bool fullyQualified, Inner::THFString<wchar_t>& host);
    static SNetRes::E GetHostName(Inner::THFString<wchar_t>& name);

private:
    typedef std::map<SEndpoint, SNet::Protocol> Merged;

    SNetRes::E lookup(const Inner::THFString<wchar_t>& host, const Inner::THFString<wchar_t>& service, bool numericHost,
                      bool numericService, Merged& merged) const;
    bool parseLiteral(const Inner::THFString<wchar_t>& host, SIPAddress& address) const;

    SNet::Family m_family;
    bool m_familySet;
    SNet::Protocol m_protocol;
};

}  // namespace HalvernFramework::NetSDK
