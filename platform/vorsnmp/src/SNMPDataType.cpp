/*
 * One tagged value carries every SNMP syntax: type_ selects which of number_, bytes_ or subIds_
 * holds the value, and toString formats by that tag. Signed integers are kept sign-extended in the
 * 64-bit number_, unsigned kinds zero-extended. Each subclass's assignment from any SNMPDataType
 * copies the whole base, forces its own tag, and keeps the payload only when the source already
 * had that syntax, clearing the other payload fields. OID text is limited to 32-bit arcs and
 * 2..128 arcs.
 */
#include "SNMPDataType.h"

#include <string_view>

namespace {

std::string Decimal(uint64_t number)
{
    return std::to_string(number);
}

}  // namespace

SNMPDataType::SNMPDataType() : SNMPDataType(SNMP_SYNTAX_NULL)
{
}

SNMPDataType::SNMPDataType(int type) : type_(type), number_(0)
{
}

SNMPDataType::SNMPDataType(const SNMPDataType& other) = default;

SNMPDataType& SNMPDataType::operator=(const SNMPDataType& other) = default;

SNMPDataType::~SNMPDataType() = default;

int SNMPDataType::getDataType() const
{
    return type_;
}

std::string SNMPDataType::toString() const
{
    switch (type_) {
    case SNMP_SYNTAX_INTEGER:
        // number_ is read back as signed, so -5 stored sign-extended prints "-5".
        return std::to_string(static_cast<int64_t>(number_));
    case SNMP_SYNTAX_OCTET_STRING:
    case SNMP_SYNTAX_OPAQUE:
        return bytes_;
    case SNMP_SYNTAX_COUNTER32:
    case SNMP_SYNTAX_GAUGE32:
    case SNMP_SYNTAX_TIMETICKS:
    case SNMP_SYNTAX_COUNTER64:
        return Decimal(number_);
    case SNMP_SYNTAX_OID: {
        std::string text;
        // Arcs are joined with no leading dot, so {1,3,6} prints "1.3.6".
        for (uint32_t id : subIds_)
            text += (text.empty() ? "" : ".") + std::to_string(id);
        return text;
    }
    case SNMP_SYNTAX_IPADDRESS: {
        std::string text;
        for (unsigned char byte : bytes_)
            text += (text.empty() ? "" : ".") + std::to_string(byte);
        return text;
    }
    default:
        return "";
    }
}

OctetString::OctetString() : SNMPDataType(SNMP_SYNTAX_OCTET_STRING)
{
}

OctetString::OctetString(const char* text) : OctetString()
{
    if (text)
        bytes_ = text;
}

OctetString::OctetString(const unsigned char* data, size_t length) : OctetString()
{
    // Exactly length bytes are copied, zero bytes included, and null data leaves the string empty
    // whatever the length.
    if (data)
        bytes_.assign(reinterpret_cast<const char*>(data), length);
}

OctetString& OctetString::operator=(const SNMPDataType& other)
{
    if (this != &other) {
        bool same = other.getDataType() == SNMP_SYNTAX_OCTET_STRING;
        SNMPDataType::operator=(other);
        type_ = SNMP_SYNTAX_OCTET_STRING;
        if (!same)
            bytes_.clear();
        number_ = 0;
        subIds_.clear();
    }
    return *this;
}

std::string OctetString::toString() const
{
    return bytes_;
}

std::string OctetString::toHexString() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * bytes_.size());
    for (unsigned char byte : bytes_) {
        // High nibble first, uppercase, so byte 0x3A gives "3A" and the result is twice the byte
        // count.
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

size_t OctetString::length() const
{
    return bytes_.size();
}

const unsigned char* OctetString::data() const
{
    return reinterpret_cast<const unsigned char*>(bytes_.data());
}

Integer::Integer(int value) : SNMPDataType(SNMP_SYNTAX_INTEGER)
{
    // Sign extension lets getValue round-trip negatives such as -1.
    number_ = static_cast<uint64_t>(static_cast<int64_t>(value));
}

Integer& Integer::operator=(const SNMPDataType& other)
{
    if (this != &other) {
        // Only a source that is already INTEGER keeps its number; any other syntax gives 0.
        bool same = other.getDataType() == SNMP_SYNTAX_INTEGER;
        SNMPDataType::operator=(other);
        type_ = SNMP_SYNTAX_INTEGER;
        if (!same)
            number_ = 0;
        bytes_.clear();
        subIds_.clear();
    }
    return *this;
}

int Integer::getValue() const
{
    return static_cast<int>(static_cast<int64_t>(number_));
}

namespace {

constexpr size_t kMaxSubIds = 128;

// Accepts an optional leading dot, then dot-separated arcs of 1..10 digits, each at most
// UINT32_MAX, with 2..128 arcs: ".1.3.6.1" gives {1,3,6,1}, while "1..3", a trailing dot, "1" or
// "4294967296" fail. A failure may leave ids partly filled.
bool ParseOid(const char* text, std::vector<uint32_t>& ids)
{
    if (!text)
        return false;
    std::string_view rest(text);
    if (!rest.empty() && rest.front() == '.')
        rest.remove_prefix(1);
    ids.clear();
    for (;;) {
        size_t dot = rest.find('.');
        std::string_view arc = rest.substr(0, dot);
        // Ten digits is the longest 32-bit value, so the 64-bit sum cannot overflow before the
        // UINT32_MAX test.
        if (arc.empty() || arc.size() > 10 || arc.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        uint64_t id = 0;
        for (char digit : arc)
            id = id * 10 + static_cast<uint64_t>(digit - '0');
        // The size is checked before the push, so a 129th arc fails the whole parse.
        if (id > UINT32_MAX || ids.size() == kMaxSubIds)
            return false;
        ids.push_back(static_cast<uint32_t>(id));
        if (dot == std::string_view::npos)
            return ids.size() >= 2;
        rest.remove_prefix(dot + 1);
    }
}

}  // namespace

OID::OID() : SNMPDataType(SNMP_SYNTAX_OID)
{
}

OID::OID(const char* dotted) : OID()
{
    // Clearing a partial result makes a bad string an invalid, empty OID.
    if (!ParseOid(dotted, subIds_))
        subIds_.clear();
}

OID::OID(const uint32_t* subIds, size_t count) : OID()
{
    // A count outside 2..128 leaves the OID empty instead of truncating.
    if (subIds && count >= 2 && count <= kMaxSubIds)
        subIds_.assign(subIds, subIds + count);
}

OID& OID::operator=(const SNMPDataType& other)
{
    if (this != &other) {
        bool same = other.getDataType() == SNMP_SYNTAX_OID;
        SNMPDataType::operator=(other);
        type_ = SNMP_SYNTAX_OID;
        if (!same)
            subIds_.clear();
        bytes_.clear();
        number_ = 0;
    }
    return *this;
}

bool OID::isValid() const
{
    return subIds_.size() >= 2;
}

size_t OID::size() const
{
    return subIds_.size();
}

uint32_t OID::operator[](size_t index) const
{
    // Out-of-range indices read as 0 instead of failing.
    return index < subIds_.size() ? subIds_[index] : 0;
}

bool OID::operator==(const OID& other) const
{
    return subIds_ == other.subIds_;
}
