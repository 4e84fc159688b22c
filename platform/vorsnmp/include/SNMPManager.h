// Sending requests, and the library's start and end.
//
// SNMPStartup and SNMPCleanup count the library's users across the process
// (thread-safe); requests are sent only while the count is above 0, and a
// surplus SNMPCleanup does nothing. Each is used as a statement:
// "SNMPStartup();" ... "SNMPCleanup();". The first SNMPStartup starts
// net-snmp, which then stays up until the process ends: net-snmp loses memory
// at every start after a shutdown, and users start and clean up around every
// request. It is started with the application name "vorsnmp" and reads no
// configuration, MIB or persistent file: its MIB and persistent folders are a
// private temporary folder, removed when the library is unloaded. When
// net-snmp was already started by another part of the process, the library
// uses it as it is.
#pragma once

#include "ReqRespPDU.h"
#include "Target.h"

// Results of SNMPManager::get other than the agent's error statuses (1 to 18).
enum SNMPResult : int {
    SNMP_RESULT_SUCCESS = 0,
    SNMP_RESULT_TIMEOUT = -1,      // no answer after all tries
    SNMP_RESULT_BAD_ADDRESS = -2,  // no agent address, or one net-snmp cannot open
    SNMP_RESULT_NOT_STARTED = -3,  // no SNMPStartup in force
    SNMP_RESULT_SEND_FAILED = -4,
    SNMP_RESULT_BAD_REQUEST = -5,  // no bindings, or an invalid OID
};

class VORSNMP_API SNMPStartup {
public:
    SNMPStartup();
    // Users counted now (for tests).
    static int getUseCount();
};

class VORSNMP_API SNMPCleanup {
public:
    SNMPCleanup();
};

class VORSNMP_API SNMPManager {
public:
    SNMPManager();
    virtual ~SNMPManager();

    // A GET of the PDU's bindings, waiting for the answer on this thread.
    // 0 when the agent answered without error: each binding then holds its
    // value (in v2c a missing object answers with an exception value). An
    // agent's error status (2 noSuchName for a missing object in v1) is
    // returned as it is, the values left NULL; negative: SNMPResult.
    int get(ReqRespPDU& pdu, Target& target);

    // A text for any result of get.
    static const char* errorToString(int code);
};
