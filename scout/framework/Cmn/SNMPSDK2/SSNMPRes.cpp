/*
 * Turns result codes into their names for logs, and net-snmp SNMPERR_ codes into the layer's
 * result codes.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRes.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace HalvernFramework::SNMPSDK2 {

const wchar_t* SSNMPRes::ToString(int value)
{
    // The names are indexed by enum value, so their order must stay that of SSNMPRes::E, from
    // SUCCESS = 0 to SECURITY_ERROR = 8.
    static const wchar_t* const kNames[] = {L"SUCCESS",  L"UNKNOWN",        L"MISUSE",
                                            L"TIMEOUT",  L"ADDRESS_ERROR",  L"BAD_PDU",
                                            L"IO_ERROR", L"PROTOCOL_ERROR", L"SECURITY_ERROR"};
    // A negative value, or one at or past the 9 names, gives "UNDEFINED" rather than reading
    // outside the table.
    if (value < 0 || value >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return L"UNDEFINED";
    return kNames[value];
}

SSNMPRes::E SSNMPRes::FromNetSnmpError(int error)
{
    // Errors in building a PDU map to BAD_PDU, parse errors to PROTOCOL_ERROR, and USM and
    // security errors to SECURITY_ERROR. MISUSE never comes from here.
    switch (error) {
    case SNMPERR_SUCCESS:
        return SUCCESS;
    case SNMPERR_TIMEOUT:
        return TIMEOUT;
    case SNMPERR_BAD_ADDRESS:
        return ADDRESS_ERROR;
    case SNMPERR_TOO_LONG:
    case SNMPERR_V2_IN_V1:
    case SNMPERR_V1_IN_V2:
    case SNMPERR_BAD_REPEATERS:
    case SNMPERR_BAD_REPETITIONS:
    case SNMPERR_BAD_ASN1_BUILD:
    case SNMPERR_NO_VARS:
        return BAD_PDU;
    case SNMPERR_BAD_SENDTO:
        return IO_ERROR;
    case SNMPERR_BAD_PARSE:
    case SNMPERR_ASN_PARSE_ERR:
    case SNMPERR_USM_PARSEERROR:
    case SNMPERR_PROTOCOL:
        return PROTOCOL_ERROR;
    case SNMPERR_UNKNOWN_SEC_MODEL:
    case SNMPERR_INVALID_MSG:
    case SNMPERR_UNKNOWN_ENG_ID:
    case SNMPERR_UNKNOWN_USER_NAME:
    case SNMPERR_UNSUPPORTED_SEC_LEVEL:
    case SNMPERR_AUTHENTICATION_FAILURE:
    case SNMPERR_NOT_IN_TIME_WINDOW:
    case SNMPERR_DECRYPTION_ERR:
    case SNMPERR_SC_NOT_CONFIGURED:
    case SNMPERR_UNKNOWN_REPORT:
    case SNMPERR_USM_GENERICERROR:
    case SNMPERR_USM_UNKNOWNSECURITYNAME:
    case SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL:
    case SNMPERR_USM_ENCRYPTIONERROR:
    case SNMPERR_USM_AUTHENTICATIONFAILURE:
    case SNMPERR_USM_UNKNOWNENGINEID:
    case SNMPERR_USM_NOTINTIMEWINDOW:
    case SNMPERR_USM_DECRYPTIONERROR:
    case SNMPERR_KRB5:
        return SECURITY_ERROR;
    default:
        return UNKNOWN;
    }
}

}  // namespace HalvernFramework::SNMPSDK2
