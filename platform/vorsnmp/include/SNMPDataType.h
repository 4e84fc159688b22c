// Values of variable bindings. Every value is an SNMPDataType that knows its
// ASN.1 type; the typed classes read one kind each and take a copy of any
// value with operator=, keeping their own type (a value of another type
// gives the empty value: "" or 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "VorSNMPExport.h"

// The ASN.1 tags that getDataType answers.
enum SNMPSyntax : int {
    SNMP_SYNTAX_INTEGER = 0x02,
    SNMP_SYNTAX_OCTET_STRING = 0x04,
    SNMP_SYNTAX_NULL = 0x05,
    SNMP_SYNTAX_OID = 0x06,
    SNMP_SYNTAX_IPADDRESS = 0x40,
    SNMP_SYNTAX_COUNTER32 = 0x41,
    SNMP_SYNTAX_GAUGE32 = 0x42,
    SNMP_SYNTAX_TIMETICKS = 0x43,
    SNMP_SYNTAX_OPAQUE = 0x44,
    SNMP_SYNTAX_COUNTER64 = 0x46,
    SNMP_SYNTAX_NO_SUCH_OBJECT = 0x80,    // v2c: the agent has no such object
    SNMP_SYNTAX_NO_SUCH_INSTANCE = 0x81,  // v2c: the object has no such instance
    SNMP_SYNTAX_END_OF_MIB_VIEW = 0x82,
};

class VORSNMP_API SNMPDataType {
public:
    SNMPDataType();  // NULL
    SNMPDataType(const SNMPDataType& other);
    SNMPDataType& operator=(const SNMPDataType& other);
    virtual ~SNMPDataType();

    // The value's ASN.1 tag (SNMPSyntax).
    virtual int getDataType() const;
    // Text form: octet strings as their bytes, numbers in decimal (TimeTicks
    // as the tick count), OIDs and IP addresses dotted; NULL and the v2c
    // exceptions give "".
    virtual std::string toString() const;

protected:
    explicit SNMPDataType(int type);

    int type_;
    std::string bytes_;             // octet string, opaque, IP address
    uint64_t number_;               // numbers; INTEGER as its two's complement
    std::vector<uint32_t> subIds_;  // OID
};

class VORSNMP_API OctetString : public SNMPDataType {
public:
    OctetString();
    OctetString(const char* text);  // null: empty
    OctetString(const unsigned char* data, size_t length);
    OctetString& operator=(const SNMPDataType& other);

    std::string toString() const override;
    // Two upper-case hexadecimal digits per byte, without separators.
    std::string toHexString() const;
    size_t length() const;
    const unsigned char* data() const;
};

class VORSNMP_API Integer : public SNMPDataType {
public:
    Integer(int value = 0);
    Integer& operator=(const SNMPDataType& other);
    int getValue() const;
};

// An object identifier, built from dotted text ("1.3.6.1.2.1.1.5.0", a leading
// dot allowed). Text that is no OID (empty, a non-digit, an empty arc, an
// arc above 4294967295, more than 128 arcs, fewer than 2) gives an invalid OID.
class VORSNMP_API OID : public SNMPDataType {
public:
    OID();
    OID(const char* dotted);
    OID(const uint32_t* subIds, size_t count);
    OID& operator=(const SNMPDataType& other);

    bool isValid() const;
    size_t size() const;
    uint32_t operator[](size_t index) const;  // 0 outside
    bool operator==(const OID& other) const;
};
