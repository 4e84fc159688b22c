/*
 * Keeps the process's one SSNMPApp behind a reference count: the first Initialize builds it and
 * starts net-snmp, later calls only count, and the last Deinitialize closes net-snmp's sessions
 * and deletes it. Each of these steps runs under the application lock, which a static holder
 * creates when the library loads.
 */
#include "hfdll/SNMPSDK/SSNMPApp.h"

#include <new>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "hfdll/Common/SReport.h"
#include "hfdll/HFStringConversion.h"
#include "win/codepage.h"
#include "win/netsnmp.h"

namespace HalvernFramework::SNMPSDK {

namespace {

// The application lock exists from library load to unload.
struct LockHolder {
    LockHolder() { SSNMPAppLockStorage = new CriticalSection(); }
    ~LockHolder()
    {
        delete SSNMPAppLockStorage;
        SSNMPAppLockStorage = nullptr;
    }
    static CriticalSection* SSNMPAppLockStorage;
};
CriticalSection* LockHolder::SSNMPAppLockStorage = nullptr;
// Defined before s_critical_section below, so within this translation unit it is constructed first
// and s_critical_section copies the new lock rather than the null the storage starts with.
const LockHolder g_lockHolder;

}  // namespace

const wchar_t* const SSNMPApp::m_default_name = L"Halvern_Framework_SNMP_SDK";
SSNMPApp* SSNMPApp::s_instance = nullptr;
CriticalSection* SSNMPApp::s_critical_section = LockHolder::SSNMPAppLockStorage;

SSNMPApp::SSNMPApp(const Inner::THFString<wchar_t>& name) : m_name(name), m_references(1)
{
}

// The name counts only on the first call; once an instance exists, a call just adds a reference.
bool SSNMPApp::Initialize(const Inner::THFString<wchar_t>& name)
{
    CriticalSectionLock lock(s_critical_section);
    if (s_instance) {
        ++s_instance->m_references;
        return true;
    }
    SSNMPApp* instance = new (std::nothrow) SSNMPApp(name);
    if (!instance) {
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPApp::Initialize: can't create instance");
        return false;
    }
    // A failed init leaves s_instance null, so the next Initialize starts again from scratch.
    if (!instance->init()) {
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPApp::Initialize: can't initialize instance");
        delete instance;
        return false;
    }
    s_instance = instance;
    return true;
}

bool SSNMPApp::Initialize()
{
    return Initialize(Inner::THFString<wchar_t>(m_default_name));
}

bool SSNMPApp::Deinitialize()
{
    CriticalSectionLock lock(s_critical_section);
    if (!s_instance) {
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPApp::Deinitialize: instance is NULL already");
        return false;
    }
    // Example: after two Initialize calls, the first Deinitialize takes the count from 2 to 1 and
    // returns; only the second reaches zero and tears down.
    if (--s_instance->m_references > 0)
        return true;
    SSNMPApp* instance = s_instance;
    s_instance = nullptr;
    // A failed deinit is only reported; the instance is still deleted and the call still returns
    // true.
    if (!instance->deinit())
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPApp::Deinitialize: deinit() failed");
    delete instance;
    return true;
}

bool SSNMPApp::IsInitialized()
{
    CriticalSectionLock lock(s_critical_section);
    return s_instance != nullptr;
}

const wchar_t* SSNMPApp::GetSnmpName()
{
    CriticalSectionLock lock(s_critical_section);
    // The pointer is into the instance's name, so it stays valid only until the last Deinitialize
    // deletes the instance.
    return s_instance ? &s_instance->getSnmpName()[0] : nullptr;
}

bool SSNMPApp::init()
{
    Inner::THFString<char> name;
    if (!HFStringConversion::Wide2AString(name, &m_name[0]))
        name.assign("snmpapp");
    // One start of net-snmp per process, shared with its other users; its
    // log lines never reach standard error.
    tessel::platform::StartNetSnmp(&name[0]);
    // net-snmp's start-up switches the C runtime to the user's locale; the
    // framework's text conversions follow it.
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::User);

    // A non-zero result fails init, so Initialize deletes the instance and reports failure.
    const int result = netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);
    if (result != 0) {
        Inner::Report(kSnmpReportModule, L"ERROR ::netsnmp_ds_set_boolean failed with error %i", result);
        return false;
    }
    Inner::Report(kSnmpReportModule, L"SSNMPApp: init successful");
    return true;
}

bool SSNMPApp::deinit()
{
    snmp_close_sessions();
    Inner::Report(kSnmpReportModule, L"SSNMPApp: deinit successful");
    return true;
}

}  // namespace HalvernFramework::SNMPSDK
