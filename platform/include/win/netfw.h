// The firewall's component objects: the advanced-security policy with its
// rules (CLSID_NetFwPolicy2, CLSID_NetFwRule) and the older firewall manager
// with its profiles and authorised applications (CLSID_NetFwMgr,
// CLSID_NetFwAuthorizedApplication), created with CoCreateInstance on a
// thread that has initialised COM. Only the members that callers here use
// exist; late binding (IDispatch) is not offered.
//
// The objects keep a record, not a packet filter: rules and authorised
// applications stand in the registry's database (below HKEY_LOCAL_MACHINE:
// SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy, keys
// "FirewallRules" and "<Domain|Standard>Profile\AuthorizedApplications\List",
// one subkey per entry), shared by every process of that database. Nothing
// here changes what the machine lets through.
//
// Behaviour worth knowing:
// - Profiles of the older manager: domain and standard; the current profile
//   is the standard one (the same entries).
// - Rules: a name is required (put_Name with an empty text gives E_INVALIDARG);
//   several rules may carry one name; Remove takes away the oldest rule of that
//   name, and a name that no rule carries is no failure (S_OK).
// - IsRuleGroupEnabled: VARIANT_TRUE when the group has at least one rule and
//   every rule of it is enabled and covers every profile asked for (of domain,
//   private and public; NET_FW_PROFILE2_ALL asks for all three).
// - Authorised applications are keyed by their image path, compared exactly;
//   Item of a path not listed gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
//   Remove of it S_OK. An item's put_Enabled changes the stored entry at once.
// - tessel/firewall.h holds the test switches (a class missing, a call failing).
#pragma once

#include "win/variant.h"

typedef enum NET_FW_RULE_DIRECTION_ {
    NET_FW_RULE_DIR_IN = 1,
    NET_FW_RULE_DIR_OUT = 2,
} NET_FW_RULE_DIRECTION;

typedef enum NET_FW_ACTION_ {
    NET_FW_ACTION_BLOCK = 0,
    NET_FW_ACTION_ALLOW = 1,
} NET_FW_ACTION;

typedef enum NET_FW_PROFILE_TYPE2_ {
    NET_FW_PROFILE2_DOMAIN = 0x1,
    NET_FW_PROFILE2_PRIVATE = 0x2,
    NET_FW_PROFILE2_PUBLIC = 0x4,
    NET_FW_PROFILE2_ALL = 0x7FFFFFFF,
} NET_FW_PROFILE_TYPE2;

typedef enum NET_FW_PROFILE_TYPE_ {
    NET_FW_PROFILE_DOMAIN = 0,
    NET_FW_PROFILE_STANDARD = 1,
    NET_FW_PROFILE_CURRENT = 2,
} NET_FW_PROFILE_TYPE;

// A rule that the advanced-security policy holds or is to hold.
struct INetFwRule : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Description(BSTR description) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ApplicationName(BSTR imageFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Direction(NET_FW_RULE_DIRECTION direction) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Grouping(BSTR group) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Profiles(long profileTypesBitmask) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Action(NET_FW_ACTION action) = 0;
};

struct INetFwRules : IDispatch {
    // Stores a copy of the rule's properties.
    virtual HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(BSTR name) = 0;
};

struct INetFwPolicy2 : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** rules) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRuleGroupEnabled(long profileTypesBitmask, BSTR group,
                                                             VARIANT_BOOL* enabled) = 0;
};

// An application that a profile lets through, or one to be added.
struct INetFwAuthorizedApplication : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR imageFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) = 0;
};

struct INetFwAuthorizedApplications : IDispatch {
    // E_INVALIDARG for an application without an image path.
    virtual HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* application) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(BSTR imageFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(BSTR imageFileName, INetFwAuthorizedApplication** application) = 0;
};

struct INetFwProfile : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications** applications) = 0;
};

struct INetFwPolicy : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** profile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProfileByType(NET_FW_PROFILE_TYPE profileType, INetFwProfile** profile) = 0;
};

struct INetFwMgr : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** localPolicy) = 0;
};

// {E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}
inline constexpr CLSID CLSID_NetFwPolicy2 = {
    0xE2B3C97F, 0x6AE1, 0x41AC, {0x81, 0x7A, 0xF6, 0xF9, 0x21, 0x66, 0xD7, 0xDD}};
// {98325047-C671-4174-8D81-DEFCD3F03186}
inline constexpr IID IID_INetFwPolicy2 = {0x98325047, 0xC671, 0x4174, {0x8D, 0x81, 0xDE, 0xFC, 0xD3, 0xF0, 0x31, 0x86}};
// {304CE942-6E39-40D8-943A-B913C40C9CD4}
inline constexpr CLSID CLSID_NetFwMgr = {0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
// {F7898AF5-CAC4-4632-A2EC-DA06E5111AF2}
inline constexpr IID IID_INetFwMgr = {0xF7898AF5, 0xCAC4, 0x4632, {0xA2, 0xEC, 0xDA, 0x06, 0xE5, 0x11, 0x1A, 0xF2}};
// {2C5BC43E-3369-4C33-AB0C-BE9469677AF4}
inline constexpr CLSID CLSID_NetFwRule = {0x2C5BC43E, 0x3369, 0x4C33, {0xAB, 0x0C, 0xBE, 0x94, 0x69, 0x67, 0x7A, 0xF4}};
// {AF230D27-BABA-4E42-ACED-F524F22CFCE2}
inline constexpr IID IID_INetFwRule = {0xAF230D27, 0xBABA, 0x4E42, {0xAC, 0xED, 0xF5, 0x24, 0xF2, 0x2C, 0xFC, 0xE2}};
// {EC9846B3-2762-4A6B-A214-6ACB603462D2}
inline constexpr CLSID CLSID_NetFwAuthorizedApplication = {
    0xEC9846B3, 0x2762, 0x4A6B, {0xA2, 0x14, 0x6A, 0xCB, 0x60, 0x34, 0x62, 0xD2}};
// {B5E64FFA-C2C5-444E-A301-FB5E00018050}
inline constexpr IID IID_INetFwAuthorizedApplication = {
    0xB5E64FFA, 0xC2C5, 0x444E, {0xA3, 0x01, 0xFB, 0x5E, 0x00, 0x01, 0x80, 0x50}};

TESSEL_DECLARE_UUID(INetFwPolicy2, IID_INetFwPolicy2);
TESSEL_DECLARE_UUID(INetFwMgr, IID_INetFwMgr);
TESSEL_DECLARE_UUID(INetFwRule, IID_INetFwRule);
TESSEL_DECLARE_UUID(INetFwAuthorizedApplication, IID_INetFwAuthorizedApplication);
