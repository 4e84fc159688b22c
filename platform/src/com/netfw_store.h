// The firewall's record in the registry's database and the test switches
// (tessel/firewall.h). Each call is one registry transaction; failures of the
// database come back as HRESULTs of its Windows error.
#pragma once

#include <string>
#include <string_view>

#include "tessel/firewall.h"

namespace tessel::platform::firewall::store {

// Test switches.
bool AdvancedPolicyAvailable();
bool FirewallManagerAvailable();
// S_OK, or the HRESULT that a test made this call answer.
HRESULT Fault(const wchar_t* call);

HRESULT AddRule(const Rule& rule);
// The oldest rule of that name; S_OK also when there is none.
HRESULT RemoveRule(std::wstring_view name);
HRESULT IsRuleGroupEnabled(DWORD profiles, std::wstring_view group, bool* enabled);

// profile: NET_FW_PROFILE_DOMAIN, _STANDARD or _CURRENT. An application of
// the same image path is replaced.
HRESULT AddApplication(NET_FW_PROFILE_TYPE profile, const AuthorizedApplication& application);
HRESULT RemoveApplication(NET_FW_PROFILE_TYPE profile, std::wstring_view imageFileName);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the profile does not list it.
HRESULT FindApplication(NET_FW_PROFILE_TYPE profile, std::wstring_view imageFileName, AuthorizedApplication* out);
HRESULT UpdateApplication(NET_FW_PROFILE_TYPE profile, const AuthorizedApplication& application);

}  // namespace tessel::platform::firewall::store
