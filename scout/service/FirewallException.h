// Lets a program through the firewall and takes the permission back: a rule
// of the advanced-security policy where the system has one, else (or when the
// rule cannot be added) the program as an authorised application of the
// older firewall's current, domain and standard profiles. One object per
// export call, on the caller's thread.
#pragma once

#include "win/netfw.h"

class CFirewallException {
public:
    CFirewallException() = default;
    ~CFirewallException() = default;
    CFirewallException(const CFirewallException&) = delete;
    CFirewallException& operator=(const CFirewallException&) = delete;

    // Opens COM and the interfaces; what it cannot open stays null.
    void Initialize();
    // The last failure recorded by the steps, 0 when none failed; a failure
    // code also when nothing could be done at all. An image path or name of
    // 1024 characters or more is refused with E_INVALIDARG.
    HRESULT Add(const wchar_t* imagePath, const wchar_t* name);
    HRESULT Remove(const wchar_t* imagePath, const wchar_t* name);
    // Releases the interfaces and the COM initialisation.
    void Release();

    bool AddRule(const wchar_t* imagePath, const wchar_t* name);
    bool RemoveRule(const wchar_t* imagePath, const wchar_t* name);
    bool AddAuthorizedApplication(INetFwProfile* profile, const wchar_t* imagePath, const wchar_t* name);
    bool RemoveAuthorizedApplication(INetFwProfile* profile, const wchar_t* imagePath);

private:
    void Record(HRESULT hr) { m_hrLastError = hr; }
    // The policy's rule collection; a failure is recorded.
    bool OpenRules(INetFwRules** rules);
    // The recorded failure, or E_FAIL when none was recorded.
    HRESULT Failure() const { return FAILED(m_hrLastError) ? m_hrLastError : E_FAIL; }

    INetFwProfile* m_pDomainProfile = nullptr;
    INetFwProfile* m_pStandardProfile = nullptr;
    INetFwProfile* m_pCurrentProfile = nullptr;
    INetFwPolicy2* m_pPolicy2 = nullptr;
    bool m_bComInitialized = false;
    HRESULT m_hrLastError = 0;
};
