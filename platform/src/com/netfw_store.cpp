// The firewall's record: one subkey per rule below "FirewallRules" and one per
// authorised application below "<Profile>\AuthorizedApplications\List",
// named by a sequence number so that enumeration gives the order of adding.
// The value helpers of the spooler's store serve here too.
#include "com/netfw_store.h"

#include <map>
#include <mutex>

#include "registry/registry_store.h"
#include "spool/spool_store.h"

namespace tessel::platform::firewall {
namespace {

using spool::FindKey;
using spool::NumberValue;
using spool::SetNumber;
using spool::SetText;
using spool::SubkeyNames;
using spool::TextValue;

// ---- Test switches ------------------------------------------------------

struct CallFault {
    // hr is the injected result. skip counts the calls that pass before failing starts, and times
    // counts the failing calls, with UINT_MAX meaning no end.
    HRESULT hr = S_OK;
    unsigned skip = 0;
    unsigned times = 0;
};

// One mutex guards every switch; both classes start available, with no faults set.
struct Switches {
    std::mutex lock;
    bool advancedPolicy = true;
    bool firewallManager = true;
    std::map<std::wstring, CallFault> faults;
};

Switches& TheSwitches()
{
    // A function-local static created on first use, so the switches exist before any caller
    // touches them.
    static Switches switches;
    return switches;
}

// ---- The record -----------------------------------------------------------

constexpr const wchar_t* kNextEntry = L"NextEntry";

int64_t PolicyKey(RegistryDb& db, bool create)
{
    // With create false a missing path is not made; the callers below treat 0 as absent and pass
    // it on.
    return FindKey(db, RegistryDb::kLocalMachine,
                   {L"SYSTEM", L"CurrentControlSet", L"Services", L"SharedAccess", L"Parameters", L"FirewallPolicy"},
                   create);
}

int64_t RulesKey(RegistryDb& db, bool create)
{
    const int64_t policy = PolicyKey(db, create);
    // Returns 0 at once when the policy root is missing, so a read creates nothing.
    return policy ? FindKey(db, policy, {L"FirewallRules"}, create) : 0;
}

int64_t ApplicationsKey(RegistryDb& db, NET_FW_PROFILE_TYPE profile, bool create)
{
    const int64_t policy = PolicyKey(db, create);
    // Every profile other than DOMAIN, CURRENT included, shares the standard profile's list.
    const wchar_t* name = profile == NET_FW_PROFILE_DOMAIN ? L"DomainProfile" : L"StandardProfile";
    return policy ? FindKey(db, policy, {name, L"AuthorizedApplications", L"List"}, create) : 0;
}

// A new entry below parent, named after the parent's counter.
int64_t AddEntry(RegistryDb& db, int64_t parent)
{
    // The counter lives in the parent beside its entries and only grows, so the numbers of removed
    // entries are not reused. A counter of 41 gives the entry "0000000042".
    const DWORD number = NumberValue(db, parent, kNextEntry) + 1;
    SetNumber(db, parent, kNextEntry, number);
    std::wstring name = std::to_wstring(number);
    // Padding to ten digits, the width of the largest DWORD, makes text order match numeric order:
    // "0000000009" sorts before "0000000010".
    name.insert(0, 10 - name.size(), L'0');
    return db.AddChild(parent, name, L"");
}

Rule ReadRule(RegistryDb& db, int64_t key)
{
    Rule rule;
    rule.name = TextValue(db, key, L"Name");
    rule.grouping = TextValue(db, key, L"Grouping");
    rule.description = TextValue(db, key, L"Description");
    rule.applicationName = TextValue(db, key, L"ApplicationName");
    rule.direction = NumberValue(db, key, L"Direction");
    rule.action = NumberValue(db, key, L"Action");
    rule.profiles = NumberValue(db, key, L"Profiles");
    rule.enabled = NumberValue(db, key, L"Enabled") != 0;
    return rule;
}

AuthorizedApplication ReadApplication(RegistryDb& db, int64_t key)
{
    AuthorizedApplication application;
    application.imageFileName = TextValue(db, key, L"ProcessImageFileName");
    application.name = TextValue(db, key, L"Name");
    application.enabled = NumberValue(db, key, L"Enabled") != 0;
    return application;
}

// Add and Update both use this, so they write the same three values under the same names.
void WriteApplication(RegistryDb& db, int64_t key, const AuthorizedApplication& application)
{
    SetText(db, key, L"ProcessImageFileName", application.imageFileName);
    SetText(db, key, L"Name", application.name);
    SetNumber(db, key, L"Enabled", application.enabled ? 1 : 0);
}

// The subkey of the application with that image path (exact), or 0.
int64_t FindApplicationKey(RegistryDb& db, int64_t list, std::wstring_view imageFileName)
{
    // Scans in order of adding, and the first match wins. The comparison is exact and
    // case-sensitive, so paths that differ only in case are separate entries.
    for (const std::wstring& name : SubkeyNames(db, list)) {
        const int64_t key = db.FindChild(list, name);
        if (TextValue(db, key, L"ProcessImageFileName") == imageFileName)
            return key;
    }
    return 0;
}

template <class Body> HRESULT Run(bool write, Body body)
{
    // write selects a read or a write transaction. The body's Win32 code becomes an HRESULT:
    // ERROR_FILE_NOT_FOUND becomes HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
    const LONG rc = RegistryStore::Instance().Run(write, [&](RegistryDb& db) -> LONG { return body(db); });
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

// The three profiles of the advanced policy that a bitmask can name.
constexpr DWORD kKnownProfiles = NET_FW_PROFILE2_DOMAIN | NET_FW_PROFILE2_PRIVATE | NET_FW_PROFILE2_PUBLIC;

}  // namespace

// New of the advanced-policy classes reads this switch.
void SetAdvancedPolicyAvailable(bool available)
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    s.advancedPolicy = available;
}

void SetFirewallManagerAvailable(bool available)
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    s.firewallManager = available;
}

// Replaces any fault already set for the same call name, counters included.
void FailCall(const std::wstring& call, HRESULT hr, unsigned skip, unsigned times)
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    s.faults[call] = CallFault{hr, skip, times};
}

// Restores both classes and drops every fault.
void ResetSwitches()
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    s.advancedPolicy = true;
    s.firewallManager = true;
    s.faults.clear();
}

// Returns the rules in order of adding, read in one read transaction; the transaction's result is
// not passed on.
std::vector<Rule> Rules()
{
    std::vector<Rule> rules;
    Run(false, [&](RegistryDb& db) -> LONG {
        // The list is cleared inside the body, so it holds only what the last run of the body
        // collected.
        rules.clear();
        const int64_t list = RulesKey(db, false);
        for (const std::wstring& name : SubkeyNames(db, list))
            rules.push_back(ReadRule(db, db.FindChild(list, name)));
        return ERROR_SUCCESS;
    });
    return rules;
}

std::vector<AuthorizedApplication> AuthorizedApplications(NET_FW_PROFILE_TYPE profile)
{
    std::vector<AuthorizedApplication> applications;
    Run(false, [&](RegistryDb& db) -> LONG {
        applications.clear();
        // Reads the list of the profile as ApplicationsKey maps it, so CURRENT reads the standard
        // list.
        const int64_t list = ApplicationsKey(db, profile, false);
        for (const std::wstring& name : SubkeyNames(db, list))
            applications.push_back(ReadApplication(db, db.FindChild(list, name)));
        return ERROR_SUCCESS;
    });
    return applications;
}

namespace store {

bool AdvancedPolicyAvailable()
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.advancedPolicy;
}

bool FirewallManagerAvailable()
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.firewallManager;
}

HRESULT Fault(const wchar_t* call)
{
    Switches& s = TheSwitches();
    std::lock_guard<std::mutex> guard(s.lock);
    // Calls with no fault entry pass.
    auto found = s.faults.find(call);
    if (found == s.faults.end())
        return S_OK;
    CallFault& fault = found->second;
    // skip is counted down first, then times; an entry whose times reached 0 stays in the map but
    // passes. With skip 1 and times 2 the calls give S_OK, hr, hr, then S_OK from then on.
    if (fault.skip > 0) {
        --fault.skip;
        return S_OK;
    }
    if (fault.times == 0)
        return S_OK;
    // UINT_MAX is never decremented, so such a fault fails every call after the skipped ones.
    if (fault.times != UINT_MAX)
        --fault.times;
    return fault.hr;
}

HRESULT AddRule(const Rule& rule)
{
    return Run(true, [&](RegistryDb& db) -> LONG {
        // Always makes a new entry, even when a rule of that name exists, and creates the path
        // when it is missing; every value is written in one write transaction.
        const int64_t key = AddEntry(db, RulesKey(db, true));
        // A 0 from AddEntry becomes ERROR_CANTWRITE.
        if (!key)
            return ERROR_CANTWRITE;
        SetText(db, key, L"Name", rule.name);
        SetText(db, key, L"Grouping", rule.grouping);
        SetText(db, key, L"Description", rule.description);
        SetText(db, key, L"ApplicationName", rule.applicationName);
        SetNumber(db, key, L"Direction", rule.direction);
        SetNumber(db, key, L"Action", rule.action);
        SetNumber(db, key, L"Profiles", rule.profiles);
        SetNumber(db, key, L"Enabled", rule.enabled ? 1 : 0);
        return ERROR_SUCCESS;
    });
}

HRESULT RemoveRule(std::wstring_view name)
{
    return Run(true, [&](RegistryDb& db) -> LONG {
        const int64_t list = RulesKey(db, false);
        for (const std::wstring& entry : SubkeyNames(db, list)) {
            const int64_t key = db.FindChild(list, entry);
            // The first match in order of adding is the oldest one, and the break limits each call
            // to one removal.
            if (TextValue(db, key, L"Name") == name) {
                db.DeleteKey(key);
                break;
            }
        }
        return ERROR_SUCCESS;
    });
}

HRESULT IsRuleGroupEnabled(DWORD profiles, std::wstring_view group, bool* enabled)
{
    // Bits outside the three known profiles are dropped before comparing.
    const DWORD asked = profiles & kKnownProfiles;
    return Run(false, [&](RegistryDb& db) -> LONG {
        bool any = false;
        bool all = true;
        const int64_t list = RulesKey(db, false);
        for (const std::wstring& entry : SubkeyNames(db, list)) {
            const Rule rule = ReadRule(db, db.FindChild(list, entry));
            // An empty group name matches nothing, so the answer for it is false.
            if (group.empty() || rule.grouping != group)
                continue;
            any = true;
            // Each rule of the group must be enabled and must cover every asked profile. Asking
            // DOMAIN|PUBLIC with a rule that covers DOMAIN only gives false; if only unknown bits
            // were asked, asked is 0 and only enabled counts.
            all = all && rule.enabled && (rule.profiles & asked) == asked;
        }
        *enabled = any && all;
        return ERROR_SUCCESS;
    });
}

HRESULT AddApplication(NET_FW_PROFILE_TYPE profile, const AuthorizedApplication& application)
{
    return Run(true, [&](RegistryDb& db) -> LONG {
        const int64_t list = ApplicationsKey(db, profile, true);
        // Replacing in place keeps the entry's number and so its position in the list.
        int64_t key = FindApplicationKey(db, list, application.imageFileName);
        if (!key)
            key = AddEntry(db, list);
        if (!key)
            return ERROR_CANTWRITE;
        WriteApplication(db, key, application);
        return ERROR_SUCCESS;
    });
}

HRESULT RemoveApplication(NET_FW_PROFILE_TYPE profile, std::wstring_view imageFileName)
{
    return Run(true, [&](RegistryDb& db) -> LONG {
        // A missing list or entry gives success with nothing removed.
        if (const int64_t key = FindApplicationKey(db, ApplicationsKey(db, profile, false), imageFileName))
            db.DeleteKey(key);
        return ERROR_SUCCESS;
    });
}

HRESULT FindApplication(NET_FW_PROFILE_TYPE profile, std::wstring_view imageFileName, AuthorizedApplication* out)
{
    return Run(false, [&](RegistryDb& db) -> LONG {
        // A missing list also gives ERROR_FILE_NOT_FOUND.
        const int64_t key = FindApplicationKey(db, ApplicationsKey(db, profile, false), imageFileName);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        *out = ReadApplication(db, key);
        return ERROR_SUCCESS;
    });
}

HRESULT UpdateApplication(NET_FW_PROFILE_TYPE profile, const AuthorizedApplication& application)
{
    return Run(true, [&](RegistryDb& db) -> LONG {
        // Never creates an entry; an absent path gives ERROR_FILE_NOT_FOUND.
        const int64_t key = FindApplicationKey(db, ApplicationsKey(db, profile, false), application.imageFileName);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        WriteApplication(db, key, application);
        return ERROR_SUCCESS;
    });
}

}  // namespace store
}  // namespace tessel::platform::firewall
