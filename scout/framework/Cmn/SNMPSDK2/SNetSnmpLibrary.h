#pragma once

#include "scout/framework/Cmn/Common/SMutex.h"

namespace HalvernFramework::SNMPSDK2 {

// The one lock under which the framework calls net-snmp, made when the
// library loads.
extern SMutex s_snmp_mutex;

// Start routine: once per process, run under s_snmp_mutex before the first
// net-snmp call of any SNMP operation.
void EnsureNetSnmpStarted();
// For the framework start-up; each takes the lock itself. Always true.
bool NetSnmpStart();
void NetSnmpStop();

// The framework's open sessions: the stop routine expects none.
void NoteSessionOpened();
void NoteSessionClosed();

}  // namespace HalvernFramework::SNMPSDK2
