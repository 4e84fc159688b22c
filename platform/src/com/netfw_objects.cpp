// The firewall's component objects over its record (com/netfw_store.h).
#include <new>
#include <string>

#include "com/com_classes.h"
#include "com/com_object.h"
#include "com/netfw_store.h"
#include "win/oleauto.h"

namespace tessel::platform::firewall {
namespace {

template <class I> using FwObject = ComObject<I>;

// A null BSTR reads as an empty string, so callers test emptiness once for both cases.
std::wstring Text(BSTR text)
{
    return text ? std::wstring(text) : std::wstring();
}

// Hands a new object (reference count 1) to the caller.
template <class I, class Object> HRESULT Give(Object* object, I** out)
{
    // A failed nothrow new arrives here as null and is reported as E_OUTOFMEMORY. *out is left as
    // the caller set it, and the getters clear it beforehand.
    if (!object)
        return E_OUTOFMEMORY;
    *out = object;
    return S_OK;
}

// Asks a new object for iid; the creation's own reference is dropped.
template <class Object> HRESULT Create(REFIID iid, void** object)
{
    Object* made = new (std::nothrow) Object();
    if (!made)
        return E_OUTOFMEMORY;
    // On success the reference added by QueryInterface is the caller's. The Release right after
    // drops the creation reference, so a failed QueryInterface leaves no reference from this call.
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
}

// Asks the store's test switches about this call by name and returns any injected failure from the
// enclosing method. The name must match the one given to FailCall exactly. Where it stands before
// argument checks, an injected fault wins over invalid arguments.
#define FW_FAULT(call)                                                                                                 \
    if (const HRESULT hr = store::Fault(call); FAILED(hr))                                                             \
    return hr

// ---- The advanced-security policy ----------------------------------------

class FwRule : public FwObject<INetFwRule> {
public:
    // With the advanced-policy switch off, creation fails as if the class were not registered.
    static HRESULT New(REFIID iid, void** object)
    {
        if (!store::AdvancedPolicyAvailable())
            return REGDB_E_CLASSNOTREG;
        return Create<FwRule>(iid, object);
    }

    // Properties live only in rule_ until INetFwRules::Add copies them to the record; later puts
    // do not change a rule that was already added.
    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override
    {
        FW_FAULT(L"INetFwRule::put_Name");
        // Null and empty names are refused, so a rule can only have a name that is non-empty.
        if (Text(name).empty())
            return E_INVALIDARG;
        rule_.name = Text(name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Description(BSTR description) override
    {
        FW_FAULT(L"INetFwRule::put_Description");
        rule_.description = Text(description);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ApplicationName(BSTR imageFileName) override
    {
        FW_FAULT(L"INetFwRule::put_ApplicationName");
        rule_.applicationName = Text(imageFileName);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Direction(NET_FW_RULE_DIRECTION direction) override
    {
        FW_FAULT(L"INetFwRule::put_Direction");
        // Only the two defined directions are accepted; any other value leaves the rule unchanged.
        if (direction != NET_FW_RULE_DIR_IN && direction != NET_FW_RULE_DIR_OUT)
            return E_INVALIDARG;
        rule_.direction = direction;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) override
    {
        FW_FAULT(L"INetFwRule::put_Enabled");
        // Any value other than VARIANT_FALSE counts as enabled, not only VARIANT_TRUE.
        rule_.enabled = enabled != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Grouping(BSTR group) override
    {
        FW_FAULT(L"INetFwRule::put_Grouping");
        rule_.grouping = Text(group);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Profiles(long profileTypesBitmask) override
    {
        FW_FAULT(L"INetFwRule::put_Profiles");
        // Zero is refused; any other value, including bits outside the known profiles, is stored
        // as given.
        if (profileTypesBitmask == 0)
            return E_INVALIDARG;
        rule_.profiles = static_cast<DWORD>(profileTypesBitmask);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Action(NET_FW_ACTION action) override
    {
        FW_FAULT(L"INetFwRule::put_Action");
        if (action != NET_FW_ACTION_BLOCK && action != NET_FW_ACTION_ALLOW)
            return E_INVALIDARG;
        rule_.action = action;
        return S_OK;
    }

    // Lets FwRules::Add read the properties, which have no getters here.
    const Rule& Record() const { return rule_; }

private:
    // A new rule lets traffic in for every profile, and is off until enabled.
    Rule rule_{L"", L"", L"", L"", NET_FW_RULE_DIR_IN, NET_FW_ACTION_ALLOW, NET_FW_PROFILE2_ALL, false};
};

// Holds no state: each get_Rules makes a fresh one, and every call goes straight to the record.
class FwRules : public FwObject<INetFwRules> {
public:
    HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) override
    {
        FW_FAULT(L"INetFwRules::Add");
        if (!rule)
            return E_POINTER;
        // Only the layer's own rule objects carry properties it can read.
        auto* own = dynamic_cast<FwRule*>(rule);
        // Objects from another implementation, or ones never given a name, get E_INVALIDARG. A
        // second rule with the same name is stored beside the first.
        if (!own || own->Record().name.empty())
            return E_INVALIDARG;
        return store::AddRule(own->Record());
    }
    HRESULT STDMETHODCALLTYPE Remove(BSTR name) override
    {
        FW_FAULT(L"INetFwRules::Remove");
        // A null name becomes empty; removing a name that is not there still succeeds.
        return store::RemoveRule(Text(name));
    }
};

class FwPolicy2 : public FwObject<INetFwPolicy2> {
public:
    static HRESULT New(REFIID iid, void** object)
    {
        if (!store::AdvancedPolicyAvailable())
            return REGDB_E_CLASSNOTREG;
        return Create<FwPolicy2>(iid, object);
    }

    HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** rules) override
    {
        if (!rules)
            return E_POINTER;
        *rules = nullptr;
        // The fault check comes after clearing, so an injected fault still leaves *rules null.
        FW_FAULT(L"INetFwPolicy2::get_Rules");
        return Give(new (std::nothrow) FwRules(), rules);
    }
    HRESULT STDMETHODCALLTYPE get_IsRuleGroupEnabled(long profileTypesBitmask, BSTR group,
                                                     VARIANT_BOOL* enabled) override
    {
        if (!enabled)
            return E_POINTER;
        *enabled = VARIANT_FALSE;
        FW_FAULT(L"INetFwPolicy2::get_IsRuleGroupEnabled");
        bool answer = false;
        // The store compares only the profile bits it knows. On failure *enabled stays
        // VARIANT_FALSE.
        const HRESULT hr = store::IsRuleGroupEnabled(static_cast<DWORD>(profileTypesBitmask), Text(group), &answer);
        if (SUCCEEDED(hr))
            *enabled = answer ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }
};

// ---- The older firewall manager ------------------------------------------

// A new application (detached) or one that a profile lists (bound: its
// changes go to the record at once).
class FwAuthorizedApplication : public FwObject<INetFwAuthorizedApplication> {
public:
    // Creatable only while the firewall-manager switch is on, and the object it makes starts
    // detached.
    static HRESULT New(REFIID iid, void** object)
    {
        if (!store::FirewallManagerAvailable())
            return REGDB_E_CLASSNOTREG;
        return Create<FwAuthorizedApplication>(iid, object);
    }
    FwAuthorizedApplication() = default;
    // The bound form, made by Item, carries the profile and a snapshot of the entry; its image
    // path is its key into the record.
    FwAuthorizedApplication(NET_FW_PROFILE_TYPE profile, AuthorizedApplication application)
        : bound_(true), profile_(profile), application_(std::move(application))
    {
    }

    HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override
    {
        FW_FAULT(L"INetFwAuthorizedApplication::put_Name");
        // A detached object just keeps the name; a bound one writes it through at once.
        return Change([&](AuthorizedApplication& a) { a.name = Text(name); });
    }
    HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR imageFileName) override
    {
        FW_FAULT(L"INetFwAuthorizedApplication::put_ProcessImageFileName");
        // A listed application is known by its image path; it keeps it.
        if (bound_ || Text(imageFileName).empty())
            return E_INVALIDARG;
        // A detached object may change its path freely until it is added.
        application_.imageFileName = Text(imageFileName);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override
    {
        if (!enabled)
            return E_POINTER;
        FW_FAULT(L"INetFwAuthorizedApplication::get_Enabled");
        // A bound object rereads its entry first, so the answer reflects changes made through
        // other objects. If the entry was removed meanwhile, the store's not-found HRESULT comes
        // back and *enabled is not written.
        if (bound_) {
            const HRESULT hr = store::FindApplication(profile_, application_.imageFileName, &application_);
            if (FAILED(hr))
                return hr;
        }
        *enabled = application_.enabled ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) override
    {
        FW_FAULT(L"INetFwAuthorizedApplication::put_Enabled");
        return Change([&](AuthorizedApplication& a) { a.enabled = enabled != VARIANT_FALSE; });
    }

    const AuthorizedApplication& Record() const { return application_; }

private:
    // Detached: the local copy is edited. Bound: the current entry is read by image path, edited
    // and written back, and it becomes the new snapshot only if the write succeeded, so a failed
    // write leaves the snapshot as it was.
    template <class Edit> HRESULT Change(Edit edit)
    {
        if (!bound_) {
            edit(application_);
            return S_OK;
        }
        AuthorizedApplication current;
        // Reads the entry again so that values changed through other objects are not overwritten
        // with stale ones from the snapshot.
        HRESULT hr = store::FindApplication(profile_, application_.imageFileName, &current);
        if (FAILED(hr))
            return hr;
        edit(current);
        hr = store::UpdateApplication(profile_, current);
        if (SUCCEEDED(hr))
            application_ = current;
        return hr;
    }

    // profile_ is used only when bound_ is true.
    bool bound_ = false;
    NET_FW_PROFILE_TYPE profile_ = NET_FW_PROFILE_STANDARD;
    // A new application is let through unless it is switched off.
    AuthorizedApplication application_{L"", L"", true};
};

// Serves one profile's list; Add, Remove and Item each go straight to the record for that profile.
class FwAuthorizedApplications : public FwObject<INetFwAuthorizedApplications> {
public:
    explicit FwAuthorizedApplications(NET_FW_PROFILE_TYPE profile) : profile_(profile) {}

    HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* application) override
    {
        FW_FAULT(L"INetFwAuthorizedApplications::Add");
        if (!application)
            return E_POINTER;
        auto* own = dynamic_cast<FwAuthorizedApplication*>(application);
        // Needs one of this layer's objects with an image path, bound or detached. An application
        // already listed under the same path is overwritten in place.
        if (!own || own->Record().imageFileName.empty())
            return E_INVALIDARG;
        return store::AddApplication(profile_, own->Record());
    }
    HRESULT STDMETHODCALLTYPE Remove(BSTR imageFileName) override
    {
        FW_FAULT(L"INetFwAuthorizedApplications::Remove");
        // Removing a path that is not listed still succeeds.
        return store::RemoveApplication(profile_, Text(imageFileName));
    }
    HRESULT STDMETHODCALLTYPE Item(BSTR imageFileName, INetFwAuthorizedApplication** application) override
    {
        if (!application)
            return E_POINTER;
        *application = nullptr;
        FW_FAULT(L"INetFwAuthorizedApplications::Item");
        AuthorizedApplication found;
        const HRESULT hr = store::FindApplication(profile_, Text(imageFileName), &found);
        if (FAILED(hr))
            return hr;
        // The returned object is bound, so its puts update this entry directly.
        return Give(new (std::nothrow) FwAuthorizedApplication(profile_, found), application);
    }

private:
    NET_FW_PROFILE_TYPE profile_;
};

class FwProfile : public FwObject<INetFwProfile> {
public:
    // FwPolicy passes only DOMAIN or STANDARD here.
    explicit FwProfile(NET_FW_PROFILE_TYPE profile) : profile_(profile) {}

    HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications** applications) override
    {
        if (!applications)
            return E_POINTER;
        *applications = nullptr;
        FW_FAULT(L"INetFwProfile::get_AuthorizedApplications");
        return Give(new (std::nothrow) FwAuthorizedApplications(profile_), applications);
    }

private:
    NET_FW_PROFILE_TYPE profile_;
};

class FwPolicy : public FwObject<INetFwPolicy> {
public:
    HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** profile) override
    {
        if (!profile)
            return E_POINTER;
        *profile = nullptr;
        FW_FAULT(L"INetFwPolicy::get_CurrentProfile");
        // The current profile is always the standard one.
        return Give(new (std::nothrow) FwProfile(NET_FW_PROFILE_STANDARD), profile);
    }
    HRESULT STDMETHODCALLTYPE GetProfileByType(NET_FW_PROFILE_TYPE profileType, INetFwProfile** profile) override
    {
        if (!profile)
            return E_POINTER;
        *profile = nullptr;
        FW_FAULT(L"INetFwPolicy::GetProfileByType");
        // CURRENT is accepted and treated as STANDARD; every other type is refused.
        if (profileType != NET_FW_PROFILE_DOMAIN && profileType != NET_FW_PROFILE_STANDARD &&
            profileType != NET_FW_PROFILE_CURRENT)
            return E_INVALIDARG;
        const NET_FW_PROFILE_TYPE stored =
            profileType == NET_FW_PROFILE_DOMAIN ? NET_FW_PROFILE_DOMAIN : NET_FW_PROFILE_STANDARD;
        return Give(new (std::nothrow) FwProfile(stored), profile);
    }
};

class FwMgr : public FwObject<INetFwMgr> {
public:
    static HRESULT New(REFIID iid, void** object)
    {
        if (!store::FirewallManagerAvailable())
            return REGDB_E_CLASSNOTREG;
        return Create<FwMgr>(iid, object);
    }

    HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** localPolicy) override
    {
        if (!localPolicy)
            return E_POINTER;
        *localPolicy = nullptr;
        FW_FAULT(L"INetFwMgr::get_LocalPolicy");
        // Each call makes a new policy object, which holds no state.
        return Give(new (std::nothrow) FwPolicy(), localPolicy);
    }
};

#undef FW_FAULT

// Maps four class ids to their factories. The rules collection, the policy, the profile and the
// application collection have no factory and are reached only through the getters above.
const ComClassRegistration registerPolicy2(CLSID_NetFwPolicy2, FwPolicy2::New);
const ComClassRegistration registerRule(CLSID_NetFwRule, FwRule::New);
const ComClassRegistration registerManager(CLSID_NetFwMgr, FwMgr::New);
const ComClassRegistration registerApplication(CLSID_NetFwAuthorizedApplication, FwAuthorizedApplication::New);

}  // namespace
}  // namespace tessel::platform::firewall
