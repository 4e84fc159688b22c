#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cassert>

#include "win/netsnmp.h"
#include "win/winsock.h"

namespace HalvernFramework::SNMPSDK2 {

SMutex s_snmp_mutex;

namespace {

bool s_started = false;
volatile LONG s_openSessions = 0;

}  // namespace

void EnsureNetSnmpStarted()
{
    if (s_started)
        return;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    // net-snmp is shared by every user in the process and started once, by
    // whichever comes first; its log lines never reach standard error.
    tessel::platform::StartNetSnmp("");
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);

    // The user without name, engine id, authentication or privacy; once per
    // process, shared with every other copy of the framework in it.
    tessel::platform::AddNetSnmpUserWithoutName();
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
