// AddFirewallException and RemoveFirewallException against the layer's
// firewall record, with and without the advanced-security policy, and with
// steps that fail.
#include <gtest/gtest.h>

#include "support/ScoutDlgHost.h"
#include "tessel/firewall.h"
#include "win/com.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;
namespace fw = tessel::platform::firewall;

// The test records compare these texts against the rule and list entries, so the defaults of Add
// and Remove use them.
const wchar_t kImage[] = L"/opt/tessel/TesselApp";
const wchar_t kName[] = L"TesselApp";

class Firewall : public ScoutDlgHost {
protected:
    void TearDown() override
    {
        // Clears injected failures and availability switches, so no test inherits another test's
        // firewall state.
        fw::ResetSwitches();
        ScoutDlgHost::TearDown();
    }

    int Add(const wchar_t* image = kImage, const wchar_t* name = kName)
    {
        return Call(&Exports::AddFirewallException, image, name);
    }
    int Remove(const wchar_t* image = kImage, const wchar_t* name = kName)
    {
        return Call(&Exports::RemoveFirewallException, image, name);
    }

    // Formats each entry as "image=name" and adds " (off)" when it is disabled, so a disabled
    // entry never equals Listed().
    static std::vector<std::wstring> Applications(NET_FW_PROFILE_TYPE profile)
    {
        std::vector<std::wstring> listed;
        for (const fw::AuthorizedApplication& application : fw::AuthorizedApplications(profile))
            listed.push_back(application.imageFileName + L"=" + application.name +
                             (application.enabled ? L"" : L" (off)"));
        return listed;
    }
    static std::vector<std::wstring> Listed(const wchar_t* image = kImage, const wchar_t* name = kName)
    {
        return {std::wstring(image) + L"=" + name};
    }

    // A disabled entry of the program in the domain profile, as an
    // administrator might have left it.
    static void DisabledInDomainProfile()
    {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        INetFwMgr* manager = nullptr;
        INetFwPolicy* policy = nullptr;
        INetFwProfile* profile = nullptr;
        INetFwAuthorizedApplications* list = nullptr;
        INetFwAuthorizedApplication* application = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                   reinterpret_cast<void**>(&manager)),
                  S_OK);
        ASSERT_EQ(manager->get_LocalPolicy(&policy), S_OK);
        ASSERT_EQ(policy->GetProfileByType(NET_FW_PROFILE_DOMAIN, &profile), S_OK);
        ASSERT_EQ(profile->get_AuthorizedApplications(&list), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_INetFwAuthorizedApplication, reinterpret_cast<void**>(&application)),
                  S_OK);
        BSTR path = SysAllocString(kImage);
        BSTR name = SysAllocString(kName);
        application->put_ProcessImageFileName(path);
        application->put_Name(name);
        application->put_Enabled(VARIANT_FALSE);
        EXPECT_EQ(list->Add(application), S_OK);
        SysFreeString(path);
        SysFreeString(name);
        for (IUnknown* object : std::initializer_list<IUnknown*>{application, list, profile, policy, manager})
            object->Release();
        CoUninitialize();
    }
};

// With the advanced policy, one enabled inbound allow rule covers all profiles, and the
// per-profile lists are left untouched.
TEST_F(Firewall, TheAdvancedPolicyGetsOneInboundRuleForEveryProfileOnce)
{
    EXPECT_EQ(Add(), 0);
    std::vector<fw::Rule> rules = fw::Rules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].name, kName);
    EXPECT_EQ(rules[0].grouping, kName);
    EXPECT_EQ(rules[0].description, kName);
    EXPECT_EQ(rules[0].applicationName, kImage);
    EXPECT_EQ(rules[0].direction, static_cast<DWORD>(NET_FW_RULE_DIR_IN));
    EXPECT_EQ(rules[0].action, static_cast<DWORD>(NET_FW_ACTION_ALLOW));
    EXPECT_EQ(rules[0].profiles, static_cast<DWORD>(NET_FW_PROFILE2_ALL));
    EXPECT_TRUE(rules[0].enabled);
    EXPECT_TRUE(Applications(NET_FW_PROFILE_DOMAIN).empty());
    EXPECT_TRUE(Applications(NET_FW_PROFILE_STANDARD).empty());

    // The group is enabled already: nothing is added.
    EXPECT_EQ(Add(), 0);
    EXPECT_EQ(fw::Rules().size(), 1u);

    EXPECT_EQ(Remove(), 0);
    EXPECT_TRUE(fw::Rules().empty());
}

// When the rule cannot be added, the program is still listed in the profiles, and Add returns the
// rule's failure instead of 0.
TEST_F(Firewall, ARuleThatCannotBeAddedLeavesTheProfilesToDoItAndItsFailureToTell)
{
    fw::FailCall(L"INetFwRules::Add", E_ACCESSDENIED);
    EXPECT_EQ(Add(), E_ACCESSDENIED);
    EXPECT_TRUE(fw::Rules().empty());
    EXPECT_EQ(Applications(NET_FW_PROFILE_STANDARD), Listed());
    EXPECT_EQ(Applications(NET_FW_PROFILE_DOMAIN), Listed());

    // A property that does not take ends the rule the same way.
    fw::ResetSwitches();
    fw::FailCall(L"INetFwRule::put_Profiles", E_INVALIDARG);
    EXPECT_EQ(Add(L"/opt/other", L"Other"), E_INVALIDARG);
    // Two entries: TesselApp from the first Add and Other from this one, each listed when its rule
    // failed.
    EXPECT_EQ(Applications(NET_FW_PROFILE_DOMAIN).size(), 2u);
}

TEST_F(Firewall, WithoutTheAdvancedPolicyTheProfilesListTheProgram)
{
    fw::SetAdvancedPolicyAvailable(false);
    DisabledInDomainProfile();
    // Add turns the disabled domain entry on, so its " (off)" suffix disappears.
    EXPECT_EQ(Add(), 0);
    EXPECT_EQ(Applications(NET_FW_PROFILE_STANDARD), Listed());
    EXPECT_EQ(Applications(NET_FW_PROFILE_DOMAIN), Listed()) << "the disabled entry is enabled";
    EXPECT_TRUE(fw::Rules().empty());

    // Without a name the program is listed under its file name.
    struct Case {
        const wchar_t* image;
        const wchar_t* shown;
    };
    // The shown name is the text after the last slash or backslash, whichever comes last:
    // "C:\Tools/mixed\last" gives "last", and a text with neither, "bare", is kept whole.
    const Case cases[] = {{L"C:\\Tools\\scan.exe", L"scan.exe"},
                          {L"/opt/tools/scan", L"scan"},
                          {L"C:\\Tools/mixed\\last", L"last"},
                          {L"bare", L"bare"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Add(c.image, L""), 0);
        EXPECT_EQ(Applications(NET_FW_PROFILE_STANDARD).back(), std::wstring(c.image) + L"=" + c.shown);
    }
    // A null name is handled like an empty one.
    EXPECT_EQ(Add(L"/opt/tools/unnamed", nullptr), 0);
    EXPECT_EQ(Applications(NET_FW_PROFILE_STANDARD).back(), L"/opt/tools/unnamed=unnamed");
}

TEST_F(Firewall, RemoveRunsEveryStepAndTellsTheLastFailure)
{
    fw::FailCall(L"INetFwRules::Add", E_ACCESSDENIED, 0, 1);
    // The injected failure hits the first rule add only; the test's comments record the profiles
    // listing the program and then a rule holding it.
    ASSERT_EQ(Add(), E_ACCESSDENIED);  // the profiles list the program
    ASSERT_EQ(Add(), 0);               // and a rule holds it
    ASSERT_EQ(fw::Rules().size(), 1u);

    const HRESULT ruleFailure = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const HRESULT domainFailure = HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
    fw::FailCall(L"INetFwRules::Remove", ruleFailure);
    // The current profile's removal works, the domain profile's fails, the standard profile's works.
    fw::FailCall(L"INetFwAuthorizedApplications::Remove", domainFailure, 1, 1);
    // Every step runs despite the rule's failure, and the value returned is the domain profile's
    // failure, which comes after the rule step.
    EXPECT_EQ(Remove(), domainFailure);
    EXPECT_EQ(fw::Rules().size(), 1u);
    EXPECT_EQ(Applications(NET_FW_PROFILE_DOMAIN), Listed());
    EXPECT_TRUE(Applications(NET_FW_PROFILE_STANDARD).empty());

    fw::ResetSwitches();
    EXPECT_EQ(Remove(), 0);
    EXPECT_TRUE(fw::Rules().empty());
    EXPECT_TRUE(Applications(NET_FW_PROFILE_DOMAIN).empty());
}

// With neither interface available, both calls report E_FAIL.
TEST_F(Firewall, NoFirewallAtAllIsAFailure)
{
    fw::SetAdvancedPolicyAvailable(false);
    fw::SetFirewallManagerAvailable(false);
    EXPECT_EQ(Add(), E_FAIL);
    EXPECT_EQ(Remove(), E_FAIL);

    // A manager without its profiles is no firewall either.
    fw::SetFirewallManagerAvailable(true);
    fw::FailCall(L"INetFwPolicy::get_CurrentProfile", E_ACCESSDENIED);
    // A failed current-profile lookup is reported as E_FAIL, not as the access-denied code that
    // caused it.
    EXPECT_EQ(Add(), E_FAIL);
    EXPECT_EQ(Remove(), E_FAIL);
    // A profile that does not take the program: its failure.
    fw::ResetSwitches();
    fw::SetAdvancedPolicyAvailable(false);
    fw::FailCall(L"INetFwAuthorizedApplications::Add", E_ACCESSDENIED);
    EXPECT_EQ(Add(), E_ACCESSDENIED);
    EXPECT_TRUE(Applications(NET_FW_PROFILE_STANDARD).empty());
}

// After Add and Remove the caller's single CoUninitialize must leave the thread without COM, which
// the next initialisation's S_OK shows.
TEST_F(Firewall, ACallerWithCOMKeepsItsOwnInitialisationOnly)
{
    // Each initialisation the object makes is undone, also on a thread that had COM.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(Add(), 0);
    EXPECT_EQ(Remove(), 0);
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "the thread has left its apartment";
    CoUninitialize();
    // A thread of the other apartment kind is served as it is.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(Add(), 0);
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

// 1023 characters are accepted and 1024 refused. The path "/" plus 1023 characters is 1024 long,
// and the empty rule list confirms that nothing was tried first.
TEST_F(Firewall, TextsOf1024CharactersAreRefusedBeforeAnyStep)
{
    const std::wstring longest(1023, L'a');
    const std::wstring tooLong(1024, L'a');
    const std::wstring longPath = L"/" + std::wstring(1023, L'p');
    EXPECT_EQ(Add(kImage, tooLong.c_str()), E_INVALIDARG);
    EXPECT_EQ(Add(longPath.c_str(), kName), E_INVALIDARG);
    EXPECT_EQ(Remove(longPath.c_str(), kName), E_INVALIDARG);
    EXPECT_EQ(Remove(kImage, tooLong.c_str()), E_INVALIDARG);
    EXPECT_TRUE(fw::Rules().empty());
    EXPECT_EQ(Add(kImage, longest.c_str()), 0);
    ASSERT_EQ(fw::Rules().size(), 1u);
    EXPECT_EQ(fw::Rules()[0].name, longest);
}

}  // namespace
}  // namespace scout_test
