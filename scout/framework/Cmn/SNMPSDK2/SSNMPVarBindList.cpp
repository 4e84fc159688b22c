/*
 * Bridges SSNMPVarBindList to net-snmp's variable_list. The iterator lazily converts each node
 * into a cached SSNMPVarBind. add converts an SSNMPValue into net-snmp's native value layout and
 * appends it with snmp_varlist_add_variable. Every net-snmp call that clones, frees or appends is
 * made holding s_snmp_mutex after EnsureNetSnmpStarted. Copies clone the source into an owned
 * list, assignment is copy-and-swap, and clear frees only an owned list.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPVarBindList.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <vector>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"

namespace HalvernFramework::SNMPSDK2 {

namespace {

// Undefined and Null both map to ASN_NULL, as does any type not listed.
unsigned char AsnTag(SSNMPValue::Type type)
{
    switch (type) {
    case SSNMPValue::NoSuchObject:
        return SNMP_NOSUCHOBJECT;
    case SSNMPValue::NoSuchInstance:
        return SNMP_NOSUCHINSTANCE;
    case SSNMPValue::EndOfMibView:
        return SNMP_ENDOFMIBVIEW;
    case SSNMPValue::Integer:
        return ASN_INTEGER;
    case SSNMPValue::Gauge32:
        return ASN_GAUGE;
    case SSNMPValue::Counter32:
        return ASN_COUNTER;
    case SSNMPValue::Counter64:
        return ASN_COUNTER64;
    case SSNMPValue::OctetString:
        return ASN_OCTET_STR;
    case SSNMPValue::BitString:
        return ASN_BIT_STR;
    case SSNMPValue::ObjectIdentifier:
        return ASN_OBJECT_ID;
    case SSNMPValue::IpAddress:
        return ASN_IPADDRESS;
    case SSNMPValue::TimeTicks:
        return ASN_TIMETICKS;
    default:
        return ASN_NULL;
    }
}

// The binding's value; octet and bit strings refer to the variable's bytes.
void ReadValue(const variable_list& variable, SSNMPValue& value)
{
    switch (variable.type) {
    case ASN_INTEGER:
        // net-snmp stores integers as long. The value is narrowed to 32 bits, matching what
        // makeInteger can hold.
        value = SSNMPValue::makeInteger(static_cast<int32_t>(*variable.val.integer));
        break;
    case ASN_BIT_STR:
        value.setBitString(variable.val.string, static_cast<unsigned>(variable.val_len));
        break;
    case ASN_OCTET_STR:
        value.setOctetString(variable.val.string, static_cast<unsigned>(variable.val_len));
        break;
    case ASN_NULL:
        value = SSNMPValue::makeNull();
        break;
    case ASN_OBJECT_ID: {
        // val_len counts bytes, so it is divided by the size of net-snmp's oid to get the
        // sub-identifier count. Each sub-identifier is narrowed to 32 bits. makeObjectIdentifier
        // copies the result into owned bytes, so unlike strings it does not point into the list.
        std::vector<uint32_t> subIds(variable.val_len / sizeof(oid));
        for (size_t i = 0; i < subIds.size(); ++i)
            subIds[i] = static_cast<uint32_t>(variable.val.objid[i]);
        value = SSNMPValue::makeObjectIdentifier(SSNMPOid(subIds.data(), static_cast<unsigned>(subIds.size())));
        break;
    }
    case ASN_IPADDRESS: {
        uint32_t number = 0;
        for (size_t i = 0; i < 4 && i < variable.val_len; ++i)
            number = number << 8 | variable.val.string[i];
        value = SSNMPValue::makeIpAddress(number);
        break;
    }
    case ASN_COUNTER:
        value = SSNMPValue::makeCounter32(static_cast<uint32_t>(*variable.val.integer));
        break;
    case ASN_GAUGE:
        value = SSNMPValue::makeGauge32(static_cast<uint32_t>(*variable.val.integer));
        break;
    case ASN_TIMETICKS:
        value = SSNMPValue::makeTimeTicks(static_cast<uint32_t>(*variable.val.integer));
        break;
    case ASN_COUNTER64:
        // Each half of net-snmp's counter record is narrowed to 32 bits before being recombined
        // into the 64-bit payload.
        value = SSNMPValue::makeCounter64(static_cast<uint32_t>(variable.val.counter64->low),
                                          static_cast<uint32_t>(variable.val.counter64->high));
        break;
    case SNMP_NOSUCHOBJECT:
        value = SSNMPValue::makeNoSuchObject();
        break;
    case SNMP_NOSUCHINSTANCE:
        value = SSNMPValue::makeNoSuchInstance();
        break;
    case SNMP_ENDOFMIBVIEW:
        value = SSNMPValue::makeEndOfMibView();
        break;
    default:
        value = SSNMPValue::makeUndefined();
        break;
    }
}

}  // namespace

const SSNMPVarBind& SSNMPVarBindList::const_iterator::operator*() const
{
    // Conversion runs once per position. Advancing or copying the iterator clears the flag, so the
    // returned reference is valid only until then.
    if (!m_cached) {
        if (m_current) {
            std::vector<uint32_t> subIds(m_current->name_length);
            for (size_t i = 0; i < subIds.size(); ++i)
                subIds[i] = static_cast<uint32_t>(m_current->name[i]);
            m_cache.oid.assign(subIds.data(), static_cast<unsigned>(subIds.size()));
            ReadValue(*m_current, m_cache.value);
        } else {
            // Dereferencing the end iterator yields an empty OID with a Null value rather than
            // touching a null node.
            m_cache = SSNMPVarBind();
        }
        m_cached = true;
    }
    return m_cache;
}

SSNMPVarBindList::const_iterator& SSNMPVarBindList::const_iterator::operator++()
{
    if (m_current)
        m_current = m_current->next_variable;
    m_cached = false;
    return *this;
}

SSNMPVarBindList::const_iterator SSNMPVarBindList::const_iterator::operator++(int)
{
    // The copy starts uncached, so the returned iterator converts its node again if dereferenced.
    const_iterator before(*this);
    ++*this;
    return before;
}

SSNMPVarBindList::SSNMPVarBindList(const SSNMPVarBindList& other) : m_own(nullptr), m_attached(nullptr)
{
    // An empty source leaves this list owning and empty without starting net-snmp. Copying an
    // attached list also yields an owning list.
    if (!other.head())
        return;
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    m_own = snmp_clone_varbind(other.head());
}

SSNMPVarBindList& SSNMPVarBindList::operator=(const SSNMPVarBindList& other)
{
    // The old contents move into copy and are freed by its destructor when it goes out of scope.
    SSNMPVarBindList copy(other);
    swap(copy);
    return *this;
}

void SSNMPVarBindList::swap(SSNMPVarBindList& other)
{
    std::swap(m_own, other.m_own);
    std::swap(m_attached, other.m_attached);
}

void SSNMPVarBindList::clear()
{
    // An attached list is never freed here and stays attached. An empty owned list needs no lock.
    if (m_attached || !m_own)
        return;
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    snmp_free_varbind(m_own);
    m_own = nullptr;
}

void SSNMPVarBindList::attach(variable_list** head)
{
    // Any owned list is freed before switching. attach(nullptr) makes head() read m_own again,
    // which clear has already set to null if the list was owned.
    clear();
    m_attached = head;
}

void SSNMPVarBindList::add(const SSNMPOid& name, const SSNMPValue& value)
{
    // net-snmp's own forms: long integers, a 64-bit counter record, oid arrays.
    long number = 0;
    struct counter64 counter = {};
    std::vector<oid> subIds;
    unsigned char address[4];
    const void* data = nullptr;
    size_t length = 0;
    switch (value.getType()) {
    case SSNMPValue::Integer:
    case SSNMPValue::Gauge32:
    case SSNMPValue::Counter32:
    case SSNMPValue::TimeTicks:
        // Integer is sign-extended and the unsigned types are zero-extended. A stored -5
        // (0xFFFFFFFB) becomes long -5, while a Gauge32 of 0xFFFFFFFB stays 4294967291.
        number = value.getType() == SSNMPValue::Integer ? static_cast<long>(static_cast<int32_t>(value.toUInt32()))
                                                        : static_cast<long>(value.toUInt32());
        data = &number;
        length = sizeof(number);
        break;
    case SSNMPValue::Counter64:
        // The high word comes from the full 64-bit payload through toInt64, and the low word from
        // toUInt32.
        counter.high = static_cast<u_long>(static_cast<uint64_t>(value.toInt64()) >> 32);
        counter.low = value.toUInt32();
        data = &counter;
        length = sizeof(counter);
        break;
    case SSNMPValue::ObjectIdentifier: {
        const SSNMPOid words = value.toOid();
        // SSNMPOid's 32-bit sub-identifiers are widened into net-snmp's oid type.
        subIds.assign(words.data(), words.data() + words.size());
        data = subIds.data();
        length = subIds.size() * sizeof(oid);
        break;
    }
    case SSNMPValue::IpAddress: {
        const uint32_t ip = value.toUInt32();
        // First address byte is most significant, the reverse of ReadValue, so a value read and
        // re-added keeps its byte order.
        address[0] = static_cast<unsigned char>(ip >> 24);
        address[1] = static_cast<unsigned char>(ip >> 16);
        address[2] = static_cast<unsigned char>(ip >> 8);
        address[3] = static_cast<unsigned char>(ip);
        data = address;
        length = sizeof(address);
        break;
    }
    default:
        // Octet and bit strings pass their bytes directly. Null and exception types get a null
        // pointer and length 0.
        data = value.getRawData(length);
        break;
    }
    std::vector<oid> nameIds(name.data(), name.data() + name.size());

    variable_list* added = nullptr;
    {
        SMutexLocker locker(s_snmp_mutex);
        EnsureNetSnmpStarted();
        // headSlot makes an attached list grow inside its PDU, while an owning list updates m_own.
        added = snmp_varlist_add_variable(headSlot(), nameIds.data(), nameIds.size(), AsnTag(value.getType()), data,
                                          length);
    }
    // A refusal is logged, and the list is left without this variable.
    if (!added)
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_TRACE,
               L"[ERROR] SNMP SSNMPVarBindList::add: net-snmp refused variable %ls of type %u", name.toString().c_str(),
               static_cast<unsigned>(value.getType()));
}

void SSNMPVarBindList::append(const_iterator first, const_iterator last)
{
    // Each binding goes through add, so a refused one is skipped and the rest are still appended.
    for (; first != last; ++first)
        add(*first);
}

std::map<SSNMPOid, SSNMPValue> SSNMPVarBindList::toMap() const
{
    std::map<SSNMPOid, SSNMPValue> map;
    // make_pair copies the value, and SSNMPValue copies own their bytes. The map stays valid after
    // the list is freed.
    for (const_iterator it = begin(); it != end(); ++it)
        map.insert(std::make_pair(it->oid, it->value));
    return map;
}

}  // namespace HalvernFramework::SNMPSDK2
