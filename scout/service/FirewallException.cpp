#include "scout/service/FirewallException.h"

#include <cwchar>
#include <initializer_list>

#include "win/com.h"

namespace {

// The longest image path or name the steps take: 1023 characters.
constexpr size_t kLongestText = 1023;

// Releases an interface when the scope ends.
template <class I> class Held {
public:
    Held() = default;
    ~Held()
    {
        if (p_)
            p_->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    I** operator&() { return &p_; }
    I* operator->() const { return p_; }
    I* get() const { return p_; }
    void** out() { return reinterpret_cast<void**>(&p_); }

private:
    I* p_ = nullptr;
};

// A string for the COM calls, freed when the scope ends.
class Text {
public:
    explicit Text(const wchar_t* text) : b_(SysAllocString(text)) {}
    ~Text() { SysFreeString(b_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR get() const { return b_; }

private:
    BSTR b_;
};

bool TooLong(const wchar_t* text)
{
    return text && std::wcslen(text) > kLongestText;
}

// The file name of an image path: what follows its last path separator.
const wchar_t* FileNameOf(const wchar_t* imagePath)
{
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
    p = nullptr;
}

}  // namespace

void CFirewallException::Initialize()
{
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

    Held<INetFwMgr> manager;
    if (FAILED(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr, manager.out())) ||
        !manager.get())
        return;
    Held<INetFwPolicy> policy;
    if (FAILED(manager->get_LocalPolicy(&policy)) || !policy.get())
        return;
    if (FAILED(policy->get_CurrentProfile(&m_pCurrentProfile)) || !m_pCurrentProfile) {
        m_pCurrentProfile = nullptr;
        return;
    }
    if (FAILED(policy->GetProfileByType(NET_FW_PROFILE_DOMAIN, &m_pDomainProfile)))
        m_pDomainProfile = nullptr;
    if (FAILED(policy->GetProfileByType(NET_FW_PROFILE_STANDARD, &m_pStandardProfile)))
        m_pStandardProfile = nullptr;
}

HRESULT CFirewallException::Add(const wchar_t* imagePath, const wchar_t* name)
{
    if (TooLong(imagePath) || TooLong(name))
        return E_INVALIDARG;
    if (AddRule(imagePath, name))
        return m_hrLastError;
    bool done = false;
    for (INetFwProfile* profile : {m_pCurrentProfile, m_pDomainProfile, m_pStandardProfile})
        done = AddAuthorizedApplication(profile, imagePath, name) || done;
    // Nothing let the program through: that is never reported as success.
    return done ? m_hrLastError : Failure();
}

HRESULT CFirewallException::Remove(const wchar_t* imagePath, const wchar_t* name)
{
    if (TooLong(imagePath) || TooLong(name))
        return E_INVALIDARG;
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
    const Text group(name);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    m_pPolicy2->get_IsRuleGroupEnabled(NET_FW_PROFILE2_ALL, group.get(), &enabled);
    if (enabled == VARIANT_TRUE)
        return true;

    const Text ruleName(name);
    const Text application(imagePath);
    if (!ruleName.get() && !application.get())
        return false;
    Held<INetFwRules> rules;
    if (!OpenRules(&rules))
        return false;
    Held<INetFwRule> rule;
    HRESULT hr = CoCreateInstance(CLSID_NetFwRule, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwRule, rule.out());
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
    if (!checked(rule->put_Name(ruleName.get())))
        return false;
    rule->put_Grouping(ruleName.get());
    rule->put_Description(ruleName.get());
    rule->put_Direction(NET_FW_RULE_DIR_IN);
    if (!checked(rule->put_Action(NET_FW_ACTION_ALLOW)) || !checked(rule->put_ApplicationName(application.get())) ||
        !checked(rule->put_Profiles(NET_FW_PROFILE2_ALL)))
        return false;
    rule->put_Enabled(VARIANT_TRUE);
    return checked(rules->Add(rule.get()));
}

bool CFirewallException::OpenRules(INetFwRules** rules)
{
    const HRESULT hr = m_pPolicy2->get_Rules(rules);
    if (FAILED(hr))
        Record(hr);
    return SUCCEEDED(hr) && *rules;
}

bool CFirewallException::RemoveRule(const wchar_t* imagePath, const wchar_t* name)
{
    (void)imagePath;
    if (!m_pPolicy2)
        return false;
    const Text ruleName(name);
    if (!ruleName.get())
        return false;
    Held<INetFwRules> rules;
    if (!OpenRules(&rules))
        return false;
    const HRESULT hr = rules->Remove(ruleName.get());
    if (FAILED(hr)) {
        Record(hr);
        return false;
    }
    return true;
}

bool CFirewallException::AddAuthorizedApplication(INetFwProfile* profile, const wchar_t* imagePath, const wchar_t* name)
{
    if (!profile || !imagePath || !*imagePath)
        return false;
    Held<INetFwAuthorizedApplications> applications;
    if (FAILED(profile->get_AuthorizedApplications(&applications)) || !applications.get())
        return false;
    const Text path(imagePath);
    Held<INetFwAuthorizedApplication> listed;
    if (SUCCEEDED(applications->Item(path.get(), &listed)) && listed.get()) {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        listed->get_Enabled(&enabled);
        if (enabled == VARIANT_TRUE)
            return true;
        return listed->put_Enabled(VARIANT_TRUE) == S_OK;
    }
    Held<INetFwAuthorizedApplication> application;
    if (FAILED(CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                IID_INetFwAuthorizedApplication, application.out())))
        return false;
    if (FAILED(application->put_ProcessImageFileName(path.get())))
        return false;
    const Text shownName(name && *name ? name : FileNameOf(imagePath));
    if (FAILED(application->put_Name(shownName.get())))
        return false;
    const HRESULT hr = applications->Add(application.get());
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
    Held<INetFwAuthorizedApplications> applications;
    HRESULT hr = profile->get_AuthorizedApplications(&applications);
    if (FAILED(hr) || !applications.get()) {
        Record(FAILED(hr) ? hr : E_POINTER);
        return false;
    }
    const Text path(imagePath);
    hr = applications->Remove(path.get());
    if (FAILED(hr)) {
        Record(hr);
        return false;
    }
    return true;
}

void CFirewallException::Release()
{
    ReleaseInterface(m_pCurrentProfile);
    ReleaseInterface(m_pDomainProfile);
    ReleaseInterface(m_pStandardProfile);
    ReleaseInterface(m_pPolicy2);
    if (m_bComInitialized)
        CoUninitialize();
    m_bComInitialized = false;
}
