#pragma once

namespace HalvernFramework::SNMPSDK2 {

struct SSNMPRes {
    enum E {
        SUCCESS = 0,
        UNKNOWN = 1,
        MISUSE = 2,
        TIMEOUT = 3,
        ADDRESS_ERROR = 4,
        BAD_PDU = 5,
        IO_ERROR = 6,
        PROTOCOL_ERROR = 7,
        SECURITY_ERROR = 8,
    };
    // "UNDEFINED" for any other value.
    static const wchar_t* ToString(int value);
    // A net-snmp SNMPERR_ code; codes without a better result are UNKNOWN.
    static E FromNetSnmpError(int error);
};

}  // namespace HalvernFramework::SNMPSDK2
