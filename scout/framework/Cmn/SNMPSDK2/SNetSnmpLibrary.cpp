#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cassert>
#include <vector>

#include "win/error.h"
#include "win/path.h"
#include "win/winsock.h"

namespace HalvernFramework::SNMPSDK2 {

SMutex s_snmp_mutex;

namespace {

bool s_started = false;
bool s_emptyUserAdded = false;
netsnmp_log_handler* s_quiet = nullptr;
volatile LONG s_openSessions = 0;

// net-snmp reads the MIB modules to load only from the environment. None is
// wanted: OIDs are numeric, and the search would print "Cannot find module".
void InitWithoutMibs()
{
    std::vector<wchar_t> saved(256);
    SetLastError(ERROR_SUCCESS);  // an empty value reads as 0 characters too
    DWORD length = GetEnvironmentVariableW(L"MIBS", saved.data(), static_cast<DWORD>(saved.size()));
    if (length >= saved.size()) {
        saved.resize(length);
        length = GetEnvironmentVariableW(L"MIBS", saved.data(), static_cast<DWORD>(saved.size()));
    }
    const bool wasSet = length != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    SetEnvironmentVariableW(L"MIBS", L"");
    init_snmp("");
    SetEnvironmentVariableW(L"MIBS", wasSet ? saved.data() : nullptr);
}

}  // namespace

void EnsureNetSnmpStarted()
{
    if (s_started)
        return;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    // net-snmp is shared by every user in the process: one that started it
    // before the framework keeps its own start.
    if (!netsnmp_ds_get_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE)) {
        for (int setting : {NETSNMP_DS_LIB_DONT_READ_CONFIGS, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG,
                            NETSNMP_DS_LIB_DONT_PERSIST_STATE, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD,
                            NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE})
            netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, setting, 1);
        InitWithoutMibs();
    }
    snmp_disable_syslog();
    snmp_disable_filelog();
    snmp_disable_stderrlog();
    snmp_disable_calllog();
    snmp_disable_log();
    // With every log switched off net-snmp still writes to the standard error
    // stream; an enabled handler that drops everything keeps it quiet.
    if (!s_quiet)
        s_quiet = netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
    if (s_quiet)
        netsnmp_enable_this_loghandler(s_quiet);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);

    // The user without name, engine id, authentication or privacy; once per
    // process, as net-snmp keeps it until it shuts down.
    if (!s_emptyUserAdded) {
        if (usmUser* user = usm_create_user()) {
            usm_add_user(user);
            s_emptyUserAdded = true;
        }
    }
    s_started = true;
}

bool NetSnmpStart()
{
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    return true;
}

// net-snmp itself stays up: other users in the process (the SNMP class
// library, framework v1) share it, and none shuts it down under another.
void NetSnmpStop()
{
    SMutexLocker locker(s_snmp_mutex);
    if (!s_started)
        return;
    assert(s_openSessions == 0 && "framework SNMP sessions must be closed before the SNMP library stops");
    WSACleanup();
    s_started = false;
}

void NoteSessionOpened()
{
    InterlockedIncrement(&s_openSessions);
}

void NoteSessionClosed()
{
    InterlockedDecrement(&s_openSessions);
}

}  // namespace HalvernFramework::SNMPSDK2
