// net-snmp is one library per process shared by all its users (the SNMP class
// library, both device frameworks, the simulator's agent): it is started
// once, by whichever user comes first, with the same settings, and stays up
// until the process ends; none shuts it down under another.
#pragma once

#include "win/export.h"

namespace tessel::platform {

// Starts net-snmp as a client, once per process: no configuration files, no
// MIB modules and no saved state of the machine or the user (a private folder
// for the state it insists on, removed at exit). A start by another part of
// the process is kept as it is. Then as RouteNetSnmpLog.
PLATFORM_API void StartNetSnmp(const char* application);

// net-snmp's log lines go to the debugger output (win/debug.h), never to
// standard error, where net-snmp writes them when no log of its own is on.
// For a process that starts net-snmp itself (an agent): call it before the
// start, so that the start's own lines are caught too; it may be called again.
PLATFORM_API void RouteNetSnmpLog();

// Adds net-snmp's user without name, engine id, authentication or privacy,
// once per process, however many users of net-snmp ask for it: net-snmp
// keeps it until the process ends and crashes on a second one.
PLATFORM_API void AddNetSnmpUserWithoutName();

}  // namespace tessel::platform
