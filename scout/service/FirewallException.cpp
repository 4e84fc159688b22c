/*
 * Grants a program passage through the Windows Firewall and withdraws it, through the COM
 * interfaces of the firewall API. Initialize must run first: it enters a COM apartment and opens
 * the advanced-security policy and the older firewall's profiles, leaving null whatever cannot be
 * opened. Add tries a policy rule first and falls back to listing the program in each open
 * profile, while Remove tries the rule and every profile. All steps share m_hrLastError, each
 * failure overwriting the one before, and Add and Remove return it. Release drops the interfaces
 * and balances the COM initialisation.
 */
#include "scout/service/FirewallException.h"

#include <cwchar>
#include <initializer_list>

#include "win/com.h"
#include "win/comutil.h"

namespace {

// The longest image path or name the steps take: 1023 characters.
constexpr size_t kLongestText = 1023;

// A null text does not count as too long: 1023 characters pass and 1024 are refused.
bool TooLong(const wchar_t* text)
{
    return text && std::wcslen(text) > kLongestText;
}

// The file name of an image path: what follows its last path separator.
const wchar_t* FileNameOf(const wchar_t* imagePath)
{
    // "C:\dir\app.exe" gives "app.exe". A path without separators is returned whole, and one
    // ending in a separator gives an empty name. imagePath must not be null; the only caller has
    // already checked that it is not empty.
    const wchar_t* name = imagePath;
    for (const wchar_t* c = imagePath; *c; ++c) {
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    }
    return name;
}

template <class I> void ReleaseInterface(I*& p)
{
    if (p)
        p->Release();
    // Nulling the pointer makes a second Release call harmless.
    p = nullptr;
}

}  // namespace

void CFirewallException::Initialize()
{
    // RPC_E_CHANGED_MODE means the thread already has COM in another apartment type: the
    // interfaces are still opened, but no CoUninitialize is owed. Any other failure returns with
    // every interface null.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Every initialisation that succeeded is counted and balanced in Release,
    // also one of a thread that had COM already.
    if (com == S_OK || com == S_FALSE)
        m_bComInitialized = true;
    else if (com != RPC_E_CHANGED_MODE)
        return;

    // A system without the advanced-security policy still has the older firewall.
    if (FAILED(CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                                reinterpret_cast<void**>(&m_pPolicy2))))
        m_pPolicy2 = nullptr;

    // The older firewall is reached through a chain: manager, then local policy, then profiles.
    // Any failure in it stops there and leaves the profile pointers null, while m_pPolicy2 may
    // already be open.
    _com_ptr_t<INetFwMgr> manager;
    if (FAILED(manager.CreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER)) || !manager)
        return;
    _com_ptr_t<INetFwPolicy> policy;
    if (FAILED(manager->get_LocalPolicy(&policy)) || !policy)
        return;
    // Without the current profile, the domain and standard profiles are not fetched either.
    if (FAILED(policy->get_CurrentProfile(&m_pCurrentProfile)) || !m_pCurrentProfile) {
        m_pCurrentProfile = nullptr;
        return;
    }
    // The domain and standard profiles are optional. One that fails stays null, and the
    // per-profile steps return false for it at once.
    if (FAILED(policy->GetProfileByType(NET_FW_PROFILE_DOMAIN, &m_pDomainProfile)))
        m_pDomainProfile = nullptr;
    if (FAILED(policy->GetProfileByType(NET_FW_PROFILE_STANDARD, &m_pStandardProfile)))
        m_pStandardProfile = nullptr;
}

HRESULT CFirewallException::Add(const wchar_t* imagePath, const wchar_t* name)
{
    // Refused before any COM call, leaving m_hrLastError untouched.
    if (TooLong(imagePath) || TooLong(name))
        return E_INVALIDARG;
    // A rule that was added, or whose group is already enabled, ends here without touching the
    // profiles. The result is whatever m_hrLastError holds, 0 if nothing failed before.
    if (AddRule(imagePath, name))
        return m_hrLastError;
    bool done = false;
    // done sits after the call, so every profile is tried even once one has succeeded.
    for (INetFwProfile* profile : {m_pCurrentProfile, m_pDomainProfile, m_pStandardProfile})
        done = AddAuthorizedApplication(profile, imagePath, name) || done;
    // Nothing let the program through: that is never reported as success.
    return done ? m_hrLastError : Failure();
}

HRESULT CFirewallException::Remove(const wchar_t* imagePath, const wchar_t* name)
{
    if (TooLong(imagePath) || TooLong(name))
        return E_INVALIDARG;
    // Both removals are attempted whatever either returns. Failures only overwrite m_hrLastError,
    // so the last failure is the one returned.
    RemoveRule(imagePath, name);
    for (INetFwProfile* profile : {m_pCurrentProfile, m_pDomainProfile, m_pStandardProfile})
        RemoveAuthorizedApplication(profile, imagePath);
    // No firewall could be asked at all: that is never reported as success.
    if (!m_pPolicy2 && !m_pCurrentProfile && !m_pDomainProfile && !m_pStandardProfile)
        return Failure();
    return m_hrLastError;
}

bool CFirewallException::AddRule(const wchar_t* imagePath, const wchar_t* name)
{
    if (!m_pPolicy2)
        return false;
    // The name serves as the rule group, rule name, grouping and description alike.
    const _bstr_t group(name);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // The HRESULT is not checked. enabled starts false, so a failed query simply goes on to add
    // the rule.
    m_pPolicy2->get_IsRuleGroupEnabled(NET_FW_PROFILE2_ALL, group, &enabled);
    if (enabled == VARIANT_TRUE)
        return true;

    const _bstr_t ruleName(name);
    const _bstr_t application(imagePath);
    // The add is given up here only when both texts are null; a single null text is left to the
    // puts below.
    if (!ruleName && !application)
        return false;
    _com_ptr_t<INetFwRules> rules;
    if (!OpenRules(&rules))
        return false;
    _com_ptr_t<INetFwRule> rule;
    HRESULT hr = rule.CreateInstance(CLSID_NetFwRule, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr)) {
        Record(hr);
        return false;
    }
    // Name, Action, ApplicationName and Profiles must take; the others are not checked.
    auto checked = [this](HRESULT step) {
        if (FAILED(step))
            Record(step);
        return SUCCEEDED(step);
    };
    if (!checked(rule->put_Name(ruleName)))
        return false;
    rule->put_Grouping(ruleName);
    rule->put_Description(ruleName);
    rule->put_Direction(NET_FW_RULE_DIR_IN);
    if (!checked(rule->put_Action(NET_FW_ACTION_ALLOW)) || !checked(rule->put_ApplicationName(application)) ||
        !checked(rule->put_Profiles(NET_FW_PROFILE2_ALL)))
        return false;
    rule->put_Enabled(VARIANT_TRUE);
    // The rule counts as added only when the collection accepts it, and a failure there is
    // recorded too.
    return checked(rules->Add(rule));
}

bool CFirewallException::OpenRules(INetFwRules** rules)
{
    // m_pPolicy2 must not be null; both callers check it first.
    const HRESULT hr = m_pPolicy2->get_Rules(rules);
    if (FAILED(hr))
        Record(hr);
    // A success that yields a null collection returns false without recording anything.
    return SUCCEEDED(hr) && *rules;
}

bool CFirewallException::RemoveRule(const wchar_t* imagePath, const wchar_t* name)
{
    (void)imagePath;
    if (!m_pPolicy2)
        return false;
    const _bstr_t ruleName(name);
    // A null name leaves no rule to remove; imagePath plays no part in removal.
    if (!ruleName)
        return false;
    _com_ptr_t<INetFwRules> rules;
    if (!OpenRules(&rules))
        return false;
    const HRESULT hr = rules->Remove(ruleName);
    if (FAILED(hr)) {
        Record(hr);
        return false;
    }
    return true;
}

bool CFirewallException::AddAuthorizedApplication(INetFwProfile* profile, const wchar_t* imagePath, const wchar_t* name)
{
    // A null profile or a null or empty path does nothing and records nothing.
    if (!profile || !imagePath || !*imagePath)
        return false;
    _com_ptr_t<INetFwAuthorizedApplications> applications;
    if (FAILED(profile->get_AuthorizedApplications(&applications)) || !applications)
        return false;
    const _bstr_t path(imagePath);
    _com_ptr_t<INetFwAuthorizedApplication> listed;
    // A path already listed is enabled again instead of being added twice. The result is true when
    // it was already enabled or when put_Enabled returns exactly S_OK. Failures here, and those of
    // CreateInstance and the puts below, are not recorded; only a failure of Add is.
    if (SUCCEEDED(applications->Item(path, &listed)) && listed) {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        listed->get_Enabled(&enabled);
        if (enabled == VARIANT_TRUE)
            return true;
        return listed->put_Enabled(VARIANT_TRUE) == S_OK;
    }
    _com_ptr_t<INetFwAuthorizedApplication> application;
    if (FAILED(application.CreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER)))
        return false;
    if (FAILED(application->put_ProcessImageFileName(path)))
        return false;
    // A null or empty name falls back to the image's file name, e.g. "app.exe".
    const _bstr_t shownName(name && *name ? name : FileNameOf(imagePath));
    if (FAILED(application->put_Name(shownName)))
        return false;
    const HRESULT hr = applications->Add(application);
    if (FAILED(hr)) {
        Record(hr);
        return false;
    }
    return true;
}

bool CFirewallException::RemoveAuthorizedApplication(INetFwProfile* profile, const wchar_t* imagePath)
{
    if (!profile || !imagePath || !*imagePath)
        return false;
    _com_ptr_t<INetFwAuthorizedApplications> applications;
    HRESULT hr = profile->get_AuthorizedApplications(&applications);
    if (FAILED(hr) || !applications) {
        // A success that yields no collection is recorded as E_POINTER, so Remove still reports a
        // failure.
        Record(FAILED(hr) ? hr : E_POINTER);
        return false;
    }
    const _bstr_t path(imagePath);
    hr = applications->Remove(path);
    if (FAILED(hr)) {
        Record(hr);
        return false;
    }
    return true;
}

void CFirewallException::Release()
{
    // The interfaces are released before CoUninitialize, while the apartment is still open.
    ReleaseInterface(m_pCurrentProfile);
    ReleaseInterface(m_pDomainProfile);
    ReleaseInterface(m_pStandardProfile);
    ReleaseInterface(m_pPolicy2);
    // Only an initialisation this object counted is undone. Resetting the flag keeps a second call
    // from undoing it again.
    if (m_bComInitialized)
        CoUninitialize();
    m_bComInitialized = false;
}
