#pragma once

#include <vector>

#include "hfdll/HFDLLExport.h"
#include "hfdll/NetSDK/SHostEntry.h"
#include "hfdll/NetSDK/SNet.h"
#include "hfdll/NetSDK/SNetRes.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::NetSDK {

// Name to address, for one family (or any) and one protocol (or any).
class HFDLL_API SResolver {
public:
    SResolver();
    explicit SResolver(SNet::Family family);
    explicit SResolver(SNet::Protocol protocol);
    SResolver(SNet::Family family, SNet::Protocol protocol);

    // A literal address gives its one entry without a lookup; names are
    // looked up, each endpoint once, IPv4 before IPv6.
    SNetRes::E resolveHost(const Inner::THFString<wchar_t>& host, std::vector<SHostEntry>& entries) const;
    // The first entry of resolveHost.
    SNetRes::E resolveHostSingle(const Inner::THFString<wchar_t>& host, SHostEntry& entry) const;

private:
    SNetRes::E lookup(const char* host, bool numericHost, std::vector<SHostEntry>& entries) const;

    SNet::Family m_family;
    bool m_familySet;
    SNet::Protocol m_protocol;
};

}  // namespace HalvernFramework::NetSDK
