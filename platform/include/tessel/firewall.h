// Test controls of the firewall objects (win/netfw.h): which classes exist,
// which calls fail, and what the store holds. The switches are process-wide
// and hold until reset.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "win/netfw.h"

namespace tessel::platform::firewall {

// A system without the advanced-security policy (CLSID_NetFwPolicy2 and
// CLSID_NetFwRule are not registered), or without the older firewall manager
// (CLSID_NetFwMgr and CLSID_NetFwAuthorizedApplication).
PLATFORM_API void SetAdvancedPolicyAvailable(bool available);
PLATFORM_API void SetFirewallManagerAvailable(bool available);

// The member named "Interface::member" ("INetFwRules::Add",
// "INetFwRule::put_Name", "INetFwPolicy::GetProfileByType") answers hr and
// does nothing: the first `skip` calls work, the `times` calls after them fail.
PLATFORM_API void FailCall(const std::wstring& call, HRESULT hr, unsigned skip = 0, unsigned times = UINT_MAX);
// Every class available, no call failing.
PLATFORM_API void ResetSwitches();

struct Rule {
    std::wstring name;
    std::wstring grouping;
    std::wstring description;
    std::wstring applicationName;
    DWORD direction = 0;
    DWORD action = 0;
    DWORD profiles = 0;
    bool enabled = false;
};

struct AuthorizedApplication {
    std::wstring imageFileName;
    std::wstring name;
    bool enabled = false;
};

// The store's entries in the order they were added.
PLATFORM_API std::vector<Rule> Rules();
// NET_FW_PROFILE_DOMAIN or NET_FW_PROFILE_STANDARD (NET_FW_PROFILE_CURRENT is the standard one).
PLATFORM_API std::vector<AuthorizedApplication> AuthorizedApplications(NET_FW_PROFILE_TYPE profile);

}  // namespace tessel::platform::firewall
