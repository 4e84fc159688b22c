/*
 * Implements SSNMPValue's copy and ownership rules and its conversions. copyFrom duplicates any
 * referenced bytes into a new owned array, so a copy outlives the source's buffer. reset frees
 * only owned bytes before returning the value to Null; assignment runs reset, then copyFrom.
 * Object identifiers are stored as packed four-byte sub-identifiers, and numbers sit in the 64-bit
 * payload.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPValue.h"

#include <cstring>
#include <vector>

#include "scout/framework/Cmn/Common/SStringConverters.h"

namespace HalvernFramework::SNMPSDK2 {

// Delegating to the default constructor leaves data null and unowned before copyFrom runs.
// copyFrom sets data only when the source has bytes.
SSNMPValue::SSNMPValue(const SSNMPValue& other) : SSNMPValue()
{
    copyFrom(other);
}

SSNMPValue& SSNMPValue::operator=(const SSNMPValue& other)
{
    // Without this check, reset would free the very bytes copyFrom is about to read.
    if (this != &other) {
        reset();
        copyFrom(other);
    }
    return *this;
}

void SSNMPValue::copyFrom(const SSNMPValue& other)
{
    m_type = other.m_type;
    m_payload = other.m_payload;
    // A source with null data or zero length leaves this value with no bytes and nothing owned. An
    // empty octet string therefore copies to a null pointer.
    if (other.m_data && other.m_length) {
        unsigned char* bytes = new unsigned char[other.m_length];
        std::memcpy(bytes, other.m_data, other.m_length);
        m_data = bytes;
        m_length = other.m_length;
        m_owned = true;
    }
}

void SSNMPValue::reset()
{
    if (m_owned)
        delete[] m_data;
    m_type = Null;
    m_payload = 0;
    m_data = nullptr;
    m_length = 0;
    m_owned = false;
}

SSNMPValue SSNMPValue::Make(Type type, uint64_t payload)
{
    SSNMPValue value;
    value.m_type = type;
    value.m_payload = payload;
    return value;
}

SSNMPValue SSNMPValue::makeObjectIdentifier(const SSNMPOid& oid)
{
    SSNMPValue value = Make(ObjectIdentifier, 0);
    if (oid.size()) {
        // Four bytes per sub-identifier, as toOid reads them back. A 3-part OID takes 12 bytes.
        const unsigned length = oid.size() * 4;
        unsigned char* bytes = new unsigned char[length];
        std::memcpy(bytes, oid.data(), length);
        value.m_data = bytes;
        value.m_length = length;
        value.m_owned = true;
    }
    return value;
}

void SSNMPValue::setBytes(Type type, const void* data, unsigned length)
{
    // reset frees any previously owned bytes. The new bytes are not owned, so the caller must keep
    // them alive while this value refers to them.
    reset();
    m_type = type;
    m_data = static_cast<const unsigned char*>(data);
    m_length = length;
}

uint32_t SSNMPValue::toUInt32() const
{
    switch (m_type) {
    case Integer:
    case Gauge32:
    case Counter32:
    case Counter64:
    case IpAddress:
    case TimeTicks:
        // Counter64 yields only its low 32 bits. An Integer holds its bits unsigned, so
        // makeInteger(-1) returns 0xFFFFFFFF here.
        return static_cast<uint32_t>(m_payload);
    default:
        return 0;
    }
}

int64_t SSNMPValue::toInt64() const
{
    switch (m_type) {
    case Integer:
        // The double cast restores the sign: payload 0xFFFFFFFF becomes int32 -1, then int64 -1.
        return static_cast<int32_t>(static_cast<uint32_t>(m_payload));
    case Gauge32:
    case Counter32:
    case IpAddress:
    case TimeTicks:
        return static_cast<uint32_t>(m_payload);
    case Counter64:
        // A counter above 2^63 - 1 comes out negative.
        return static_cast<int64_t>(m_payload);
    default:
        return 0;
    }
}

const void* SSNMPValue::getRawData(size_t& length) const
{
    switch (m_type) {
    case Integer:
    case Gauge32:
    case Counter32:
    case IpAddress:
    case TimeTicks: {
        // The stored 32-bit number: the low half of the payload.
        length = 4;
        const unsigned char* payload = reinterpret_cast<const unsigned char*>(&m_payload);
        // On a big-endian machine the low 32 bits of the payload start at byte offset 4.
        return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? payload : payload + 4;
    }
    case Counter64:
        length = 8;
        return &m_payload;
    case OctetString:
    case BitString:
    case ObjectIdentifier:
        length = m_length;
        return m_data;
    default:
        length = 0;
        return nullptr;
    }
}

SSNMPOid SSNMPValue::toOid() const
{
    if (m_type != ObjectIdentifier || !m_data)
        return SSNMPOid();
    // Integer division drops any trailing bytes short of a full sub-identifier.
    std::vector<uint32_t> subIds(m_length / 4);
    std::memcpy(subIds.data(), m_data, subIds.size() * 4);
    return SSNMPOid(subIds.data(), static_cast<unsigned>(subIds.size()));
}

HFString SSNMPValue::toString() const
{
    HFString text;
    // A failed decode may have filled text partway, so it is cleared to return empty.
    if ((m_type == OctetString || m_type == BitString) &&
        !HalvernFramework::Inner::Utf8ToWide(reinterpret_cast<const char*>(m_data), m_length, text))
        text.clear();
    return text;
}

}  // namespace HalvernFramework::SNMPSDK2
