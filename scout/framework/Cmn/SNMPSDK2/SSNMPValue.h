#pragma once

#include <cstddef>
#include <cstdint>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPOid.h"

namespace HalvernFramework::SNMPSDK2 {

// The value of one variable binding. Numbers live in the payload; octet and
// bit strings and object identifiers are bytes that the value may or may not
// own. Copies always own their bytes.
class SSNMPValue {
public:
    enum Type : uint32_t {
        Undefined = 0,
        Null = 1,
        NoSuchObject = 2,
        NoSuchInstance = 3,
        EndOfMibView = 4,
        Integer = 5,
        Gauge32 = 6,
        Counter32 = 7,
        Counter64 = 8,
        OctetString = 9,
        BitString = 10,
        ObjectIdentifier = 11,
        IpAddress = 12,
        TimeTicks = 13,
    };

    SSNMPValue() : m_type(Null), m_payload(0), m_data(nullptr), m_length(0), m_owned(false) {}
    SSNMPValue(const SSNMPValue& other);
    SSNMPValue& operator=(const SSNMPValue& other);
    ~SSNMPValue() { reset(); }

    static SSNMPValue makeUndefined() { return Make(Undefined, 0); }
    static SSNMPValue makeNull() { return Make(Null, 0); }
    static SSNMPValue makeNoSuchObject() { return Make(NoSuchObject, 0); }
    static SSNMPValue makeNoSuchInstance() { return Make(NoSuchInstance, 0); }
    static SSNMPValue makeEndOfMibView() { return Make(EndOfMibView, 0); }
    static SSNMPValue makeInteger(int32_t value) { return Make(Integer, static_cast<uint32_t>(value)); }
    static SSNMPValue makeGauge32(uint32_t value) { return Make(Gauge32, value); }
    static SSNMPValue makeCounter32(uint32_t value) { return Make(Counter32, value); }
    static SSNMPValue makeCounter64(uint32_t low, uint32_t high)
    {
        return Make(Counter64, static_cast<uint64_t>(high) << 32 | low);
    }
    static SSNMPValue makeObjectIdentifier(const SSNMPOid& value);
    // The number with the first address byte most significant.
    static SSNMPValue makeIpAddress(uint32_t value) { return Make(IpAddress, value); }
    static SSNMPValue makeTimeTicks(uint32_t value) { return Make(TimeTicks, value); }

    // Refer to the caller's bytes without owning them.
    void setOctetString(const void* data, unsigned length) { setBytes(OctetString, data, length); }
    void setBitString(const void* data, unsigned length) { setBytes(BitString, data, length); }

    // Frees owned bytes; the value becomes Null.
    void reset();

    Type getType() const { return m_type; }
    bool isException() const { return m_type == NoSuchObject || m_type == NoSuchInstance || m_type == EndOfMibView; }
    bool hasValue() const { return m_type > EndOfMibView; }

    // The 32-bit number (the low word of a Counter64); 0 for other types.
    uint32_t toUInt32() const;
    // Integer sign-extended, other numbers zero-extended; 0 for other types.
    int64_t toInt64() const;
    // The stored number (4 bytes, 8 for Counter64, in the machine's order) or
    // the bytes; null and 0 for other types.
    const void* getRawData(size_t& length) const;
    // Object identifiers only; otherwise empty.
    SSNMPOid toOid() const;
    // Octet and bit strings decoded as UTF-8; otherwise, or when not UTF-8, empty.
    HFString toString() const;

private:
    static SSNMPValue Make(Type type, uint64_t payload);
    void setBytes(Type type, const void* data, unsigned length);
    void copyFrom(const SSNMPValue& other);

    Type m_type;
    uint64_t m_payload;
    const unsigned char* m_data;
    unsigned m_length;
    bool m_owned;
};

}  // namespace HalvernFramework::SNMPSDK2
