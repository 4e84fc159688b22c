// The firewall objects over their record in the registry's database, and
// their test switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tessel/firewall.h"
#include "tessel/registry.h"
#include "win/com.h"
#include "win/comutil.h"
#include "win/netfw.h"

using namespace tessel::platform;
namespace fw = tessel::platform::firewall;

namespace {

class Firewall : public ::testing::Test {
protected:
    // Each test gets its own folder from mkdtemp, which fills in the XXXXXX in place.
    // TESSEL_REGISTRY then points the registry at a database file inside that folder, and
    // SetRegistryDatabase(nullptr) is called only after the variable is set. COM is started
    // apartment-threaded before any firewall object is created.
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-firewall-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("TESSEL_REGISTRY", (dir_ + "/registry.db").c_str(), 1);
        SetRegistryDatabase(nullptr);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    }
    // Undoes SetUp in reverse order and also clears the firewall switches, so a class switched off
    // or a failing call set by one test does not reach the next. The folder and the database in it
    // are deleted last.
    void TearDown() override
    {
        CoUninitialize();
        fw::ResetSwitches();
        SetRegistryDatabase(nullptr);
        unsetenv("TESSEL_REGISTRY");
        std::filesystem::remove_all(dir_);
    }

    // A rule made and added through the policy's collection.
    static HRESULT AddRule(const wchar_t* name, const wchar_t* group, long profiles, bool enabled)
    {
        _com_ptr_t<INetFwPolicy2> policy;
        _com_ptr_t<INetFwRules> rules;
        _com_ptr_t<INetFwRule> rule;
        // These use EXPECT rather than ASSERT because gtest's ASSERT macros return from the
        // function, which only compiles in a void function. A failed creation is therefore
        // reported here and turned into E_FAIL below.
        EXPECT_EQ(policy.CreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        EXPECT_EQ(rule.CreateInstance(CLSID_NetFwRule, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        if (!policy || !rule || FAILED(policy->get_Rules(&rules)))
            return E_FAIL;
        BSTR n = SysAllocString(name);
        BSTR g = SysAllocString(group);
        // Every rule gets this application path, and the rules test reads it back.
        BSTR app = SysAllocString(L"/opt/tessel/TesselApp");
        rule->put_Name(n);
        rule->put_Grouping(g);
        rule->put_ApplicationName(app);
        rule->put_Profiles(profiles);
        rule->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
        SysFreeString(n);
        SysFreeString(g);
        SysFreeString(app);
        // Add's result is returned unchanged, so callers see E_INVALIDARG for an empty name or the
        // HRESULT set by fw::FailCall.
        return rules->Add(rule);
    }

    static bool GroupEnabled(const wchar_t* group, long profiles)
    {
        _com_ptr_t<INetFwPolicy2> policy;
        EXPECT_EQ(policy.CreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER), S_OK);
        BSTR g = SysAllocString(group);
        // Starts as VARIANT_TRUE, so a false result can only come from the call writing
        // VARIANT_FALSE.
        VARIANT_BOOL enabled = VARIANT_TRUE;
        EXPECT_EQ(policy->get_IsRuleGroupEnabled(profiles, g, &enabled), S_OK);
        SysFreeString(g);
        return enabled == VARIANT_TRUE;
    }

    // The authorised applications of a profile, as the manager gives them.
    static HRESULT Applications(NET_FW_PROFILE_TYPE type, INetFwAuthorizedApplications** out)
    {
        _com_ptr_t<INetFwMgr> manager;
        _com_ptr_t<INetFwPolicy> policy;
        _com_ptr_t<INetFwProfile> profile;
        // Each step runs only if every earlier one succeeded. The caller gets the first failing
        // HRESULT, and out is only requested once every step has succeeded.
        HRESULT hr = manager.CreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER);
        if (SUCCEEDED(hr))
            hr = manager->get_LocalPolicy(&policy);
        // The current profile is reached through get_CurrentProfile, not GetProfileByType. A
        // failure set on GetProfileByType therefore leaves NET_FW_PROFILE_CURRENT working, as the
        // last test relies on.
        if (SUCCEEDED(hr))
            hr = type == NET_FW_PROFILE_CURRENT ? policy->get_CurrentProfile(&profile)
                                                : policy->GetProfileByType(type, &profile);
        if (SUCCEEDED(hr))
            hr = profile->get_AuthorizedApplications(out);
        return hr;
    }

    // Adds an application entry to one profile's list. A failure getting the list or creating the
    // entry is returned before any string is allocated.
    static HRESULT AddApplication(NET_FW_PROFILE_TYPE type, const wchar_t* path, const wchar_t* name, bool enabled)
    {
        _com_ptr_t<INetFwAuthorizedApplications> list;
        _com_ptr_t<INetFwAuthorizedApplication> application;
        HRESULT hr = Applications(type, &list);
        if (SUCCEEDED(hr))
            hr = application.CreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER);
        if (FAILED(hr))
            return hr;
        BSTR p = SysAllocString(path);
        BSTR n = SysAllocString(name);
        application->put_ProcessImageFileName(p);
        application->put_Name(n);
        application->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
        SysFreeString(p);
        SysFreeString(n);
        // Add's result is returned unchanged: E_INVALIDARG for an empty image path, and S_OK when
        // the path is already listed, in which case the stored entry is replaced.
        return list->Add(application);
    }

    // The test's temporary folder, kept so TearDown can remove it.
    std::string dir_;
};

TEST_F(Firewall, EachClassExistsUntilItsSwitchRemovesIt)
{
    // advanced marks the two classes that SetAdvancedPolicyAvailable(false) removes. The other two
    // go only once the manager is switched off as well.
    struct Case {
        const CLSID& clsid;
        const IID& iid;
        bool advanced;
    };
    const Case cases[] = {{CLSID_NetFwPolicy2, IID_INetFwPolicy2, true},
                          {CLSID_NetFwRule, IID_INetFwRule, true},
                          {CLSID_NetFwMgr, IID_INetFwMgr, false},
                          {CLSID_NetFwAuthorizedApplication, IID_INetFwAuthorizedApplication, false}};
    for (const Case& c : cases) {
        _com_ptr_t<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, reinterpret_cast<void**>(&object)),
                  S_OK);
        _com_ptr_t<IUnknown> other;
        // Each class answers only for its own interfaces: asking for INetFwMgr succeeds for the
        // manager class and gives E_NOINTERFACE for the other three.
        EXPECT_EQ(
            CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr, reinterpret_cast<void**>(&other)),
            IsEqualIID(c.iid, IID_INetFwMgr) ? S_OK : E_NOINTERFACE);
    }
    // Switches stay in force until ResetSwitches. The next loop therefore runs with the advanced
    // classes gone, and the last loop runs with both switches off.
    fw::SetAdvancedPolicyAvailable(false);
    for (const Case& c : cases) {
        _com_ptr_t<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, reinterpret_cast<void**>(&object)),
                  c.advanced ? REGDB_E_CLASSNOTREG : S_OK);
    }
    fw::SetFirewallManagerAvailable(false);
    for (const Case& c : cases) {
        _com_ptr_t<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, reinterpret_cast<void**>(&object)),
                  REGDB_E_CLASSNOTREG);
        // A class that is not registered leaves the out pointer null.
        EXPECT_EQ(object.GetInterfacePtr(), nullptr);
    }
}

TEST_F(Firewall, RulesAreStoredInOrderAndRemovedOldestFirst)
{
    // Checked before any rule exists.
    EXPECT_FALSE(GroupEnabled(L"Scan", NET_FW_PROFILE2_ALL)) << "a group without rules";
    ASSERT_EQ(AddRule(L"Scan", L"Scan", NET_FW_PROFILE2_ALL, true), S_OK);
    // Both rules carry the name Scan; only their group and profiles tell them apart.
    ASSERT_EQ(AddRule(L"Scan", L"Other", NET_FW_PROFILE2_DOMAIN, false), S_OK);
    std::vector<fw::Rule> rules = fw::Rules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].grouping, L"Scan");
    EXPECT_EQ(rules[0].applicationName, L"/opt/tessel/TesselApp");
    // AddRule never set direction or action, so these are the values a new rule stores by default.
    EXPECT_EQ(rules[0].direction, static_cast<DWORD>(NET_FW_RULE_DIR_IN));
    EXPECT_EQ(rules[0].action, static_cast<DWORD>(NET_FW_ACTION_ALLOW));
    EXPECT_EQ(rules[0].profiles, static_cast<DWORD>(NET_FW_PROFILE2_ALL));
    EXPECT_TRUE(rules[0].enabled);
    EXPECT_EQ(rules[1].profiles, static_cast<DWORD>(NET_FW_PROFILE2_DOMAIN));

    _com_ptr_t<INetFwPolicy2> policy;
    _com_ptr_t<INetFwRules> collection;
    ASSERT_EQ(policy.CreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(policy->get_Rules(&collection), S_OK);
    BSTR name = SysAllocString(L"Scan");
    // Remove by name takes the oldest rule of that name first: the Scan-group rule goes and the
    // Other-group rule stays. The second Remove then takes that one.
    EXPECT_EQ(collection->Remove(name), S_OK);
    ASSERT_EQ(fw::Rules().size(), 1u);
    EXPECT_EQ(fw::Rules()[0].grouping, L"Other");
    EXPECT_EQ(collection->Remove(name), S_OK);
    EXPECT_EQ(collection->Remove(name), S_OK) << "a name no rule carries";
    EXPECT_TRUE(fw::Rules().empty());
    SysFreeString(name);

    // A rule needs a name.
    EXPECT_EQ(AddRule(L"", L"Scan", NET_FW_PROFILE2_ALL, true), E_INVALIDARG);
    // The rejected rule is not stored, so the list stays empty.
    EXPECT_TRUE(fw::Rules().empty());
}

TEST_F(Firewall, AGroupIsEnabledWhenEveryRuleIsOnForEveryProfileAsked)
{
    ASSERT_EQ(AddRule(L"a", L"Scan", NET_FW_PROFILE2_ALL, true), S_OK);
    ASSERT_EQ(AddRule(L"b", L"Scan", NET_FW_PROFILE2_DOMAIN | NET_FW_PROFILE2_PRIVATE, true), S_OK);
    ASSERT_EQ(AddRule(L"c", L"Off", NET_FW_PROFILE2_ALL, false), S_OK);
    struct Case {
        const wchar_t* group;
        long profiles;
        bool enabled;
    };
    // Rule a covers every profile and rule b only domain and private. DOMAIN and DOMAIN|PRIVATE
    // are therefore true, while PUBLIC and ALL are false because b is off there. The lowercase
    // name misses, so group names are compared by case. The Off group's only rule is disabled, and
    // the empty group has no rules.
    const Case cases[] = {
        {L"Scan", NET_FW_PROFILE2_DOMAIN, true},  {L"Scan", NET_FW_PROFILE2_DOMAIN | NET_FW_PROFILE2_PRIVATE, true},
        {L"Scan", NET_FW_PROFILE2_PUBLIC, false}, {L"Scan", NET_FW_PROFILE2_ALL, false},
        {L"scan", NET_FW_PROFILE2_DOMAIN, false}, {L"Off", NET_FW_PROFILE2_DOMAIN, false},
        {L"", NET_FW_PROFILE2_ALL, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GroupEnabled(c.group, c.profiles), c.enabled) << c.group << " " << c.profiles;
}

TEST_F(Firewall, ProfilesListApplicationsByImagePath)
{
    // NET_FW_PROFILE_CURRENT and NET_FW_PROFILE_STANDARD reach the same list, so the A entry made
    // here is the one A2 replaces below.
    ASSERT_EQ(AddApplication(NET_FW_PROFILE_CURRENT, L"/opt/a/app", L"A", true), S_OK);
    ASSERT_EQ(AddApplication(NET_FW_PROFILE_DOMAIN, L"/opt/b/app", L"B", false), S_OK);
    // The current profile is the standard one; a second add of a path replaces it.
    ASSERT_EQ(AddApplication(NET_FW_PROFILE_STANDARD, L"/opt/a/app", L"A2", true), S_OK);
    auto standard = fw::AuthorizedApplications(NET_FW_PROFILE_STANDARD);
    ASSERT_EQ(standard.size(), 1u);
    EXPECT_EQ(standard[0].name, L"A2");
    // Each profile keeps its own list: B exists only in the domain profile.
    auto domain = fw::AuthorizedApplications(NET_FW_PROFILE_DOMAIN);
    ASSERT_EQ(domain.size(), 1u);
    EXPECT_FALSE(domain[0].enabled);

    // An item is the stored entry: switching it on changes the record.
    _com_ptr_t<INetFwAuthorizedApplications> list;
    ASSERT_EQ(Applications(NET_FW_PROFILE_DOMAIN, &list), S_OK);
    BSTR path = SysAllocString(L"/opt/b/app");
    _com_ptr_t<INetFwAuthorizedApplication> item;
    // Item looks an entry up by its exact image path.
    ASSERT_EQ(list->Item(path, &item), S_OK);
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(item->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    EXPECT_EQ(item->put_Enabled(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(fw::AuthorizedApplications(NET_FW_PROFILE_DOMAIN)[0].enabled);
    // The image path of a listed entry cannot be set again, even to the same value.
    EXPECT_EQ(item->put_ProcessImageFileName(path), E_INVALIDARG);

    EXPECT_EQ(list->Remove(path), S_OK);
    EXPECT_TRUE(fw::AuthorizedApplications(NET_FW_PROFILE_DOMAIN).empty());
    EXPECT_EQ(list->Remove(path), S_OK) << "a path the profile does not list";
    _com_ptr_t<INetFwAuthorizedApplication> missing;
    // Item on a path that is not listed fails with ERROR_FILE_NOT_FOUND as an HRESULT and leaves
    // the out pointer null.
    EXPECT_EQ(list->Item(path, &missing), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(missing.GetInterfacePtr(), nullptr);
    SysFreeString(path);
    // The path is compared exactly.
    EXPECT_EQ(AddApplication(NET_FW_PROFILE_STANDARD, L"/OPT/A/APP", L"upper", true), S_OK);
    // The upper-case path is a second entry beside A2's /opt/a/app, giving two.
    EXPECT_EQ(fw::AuthorizedApplications(NET_FW_PROFILE_STANDARD).size(), 2u);
    // An application needs its image path.
    EXPECT_EQ(AddApplication(NET_FW_PROFILE_STANDARD, L"", L"none", true), E_INVALIDARG);
}

TEST_F(Firewall, AChosenCallFailsAfterTheCallsItSkips)
{
    // FailCall takes the call name, the HRESULT to give, then the number of calls to let through
    // and the number to fail. With 1 and 1, rule a is added, b gets E_ACCESSDENIED and c is added,
    // leaving two rules.
    fw::FailCall(L"INetFwRules::Add", E_ACCESSDENIED, 1, 1);
    EXPECT_EQ(AddRule(L"a", L"G", NET_FW_PROFILE2_ALL, true), S_OK);
    EXPECT_EQ(AddRule(L"b", L"G", NET_FW_PROFILE2_ALL, true), E_ACCESSDENIED);
    EXPECT_EQ(AddRule(L"c", L"G", NET_FW_PROFILE2_ALL, true), S_OK);
    EXPECT_EQ(fw::Rules().size(), 2u);
    // With no counts given, the failure keeps applying: each of the three domain adds fails. The
    // current-profile add still succeeds because it does not go through GetProfileByType.
    fw::FailCall(L"INetFwPolicy::GetProfileByType", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AddApplication(NET_FW_PROFILE_DOMAIN, L"/opt/x", L"x", true),
                  HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(AddApplication(NET_FW_PROFILE_CURRENT, L"/opt/x", L"x", true), S_OK);
    // Clearing the switches removes the failure, so the same domain add now succeeds.
    fw::ResetSwitches();
    EXPECT_EQ(AddApplication(NET_FW_PROFILE_DOMAIN, L"/opt/x", L"x", true), S_OK);
}

}  // namespace
