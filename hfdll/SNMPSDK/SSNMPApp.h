// The process's one SNMP application: starts net-snmp and stops it, under the
// application lock that also guards every use of net-snmp's shared state.
// Each Initialize takes a reference and each Deinitialize gives one back;
// net-snmp runs from the first reference to the last release.
#pragma once

#include "hfdll/Common/CriticalSection.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {

// The module name the SNMP library's reports carry.
inline constexpr const wchar_t* kSnmpReportModule = L"HF_SNMP_SDK";

class HFDLL_API SSNMPApp {
public:
    static const wchar_t* const m_default_name;

    // The lock of net-snmp's shared state (see above); lives from library
    // load to unload.
    static CriticalSection* getCriticalSection() { return s_critical_section; }

protected:
    friend class SSNMP;

    static bool Initialize(const Inner::THFString<wchar_t>& name);
    static bool Initialize();
    static bool Deinitialize();
    static bool IsInitialized();
    static const wchar_t* GetSnmpName();

private:
    explicit SSNMPApp(const Inner::THFString<wchar_t>& name);
    SSNMPApp(const SSNMPApp&) = delete;
    SSNMPApp& operator=(const SSNMPApp&) = delete;

    bool init();
    bool deinit();
    const Inner::THFString<wchar_t>& getSnmpName() const { return m_name; }

    Inner::THFString<wchar_t> m_name;
    unsigned m_references;

    static SSNMPApp* s_instance;
    static CriticalSection* s_critical_section;
};

// Holds the application lock for a scope.
class SSNMPAppLock {
public:
    SSNMPAppLock() { SSNMPApp::getCriticalSection()->lock(); }
    ~SSNMPAppLock() { SSNMPApp::getCriticalSection()->unlock(); }
    SSNMPAppLock(const SSNMPAppLock&) = delete;
    SSNMPAppLock& operator=(const SSNMPAppLock&) = delete;
};

}  // namespace HalvernFramework::SNMPSDK
