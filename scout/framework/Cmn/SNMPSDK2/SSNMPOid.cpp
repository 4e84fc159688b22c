/*
 * Stores an object identifier either in the object's inline array or, past kInlineCount
 * sub-identifiers, in a heap array it owns. data() returns whichever is live, and assign is the
 * one place that switches between them. Comparison, concatenation and the copy operations all work
 * through data() and m_count. Parsing text goes through net-snmp's read_objid under the shared
 * library mutex, then narrows each sub-identifier to 32 bits.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPOid.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <vector>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"

namespace HalvernFramework::SNMPSDK2 {

SSNMPOid::SSNMPOid(const uint32_t* subIds, unsigned count) : m_heap(nullptr), m_count(0)
{
    assign(subIds, count);
}

SSNMPOid::SSNMPOid(const SSNMPOid& other, unsigned first) : m_heap(nullptr), m_count(0)
{
    if (first < other.m_count)
        assign(other.data() + first, other.m_count - first);
}

SSNMPOid::SSNMPOid(const SSNMPOid& other) : m_heap(nullptr), m_count(0)
{
    assign(other.data(), other.m_count);
}

SSNMPOid& SSNMPOid::operator=(const SSNMPOid& other)
{
    if (this != &other)
        assign(other.data(), other.m_count);
    return *this;
}

void SSNMPOid::assign(const uint32_t* subIds, unsigned count)
{
    // The new storage is filled before the old heap array is freed. For example, assigning 200
    // sub-identifiers allocates a heap array; assigning 5 afterwards copies them inline and frees
    // that array.
    uint32_t* heap = count > kInlineCount ? new uint32_t[count] : nullptr;
    std::copy(subIds, subIds + count, heap ? heap : m_inline);
    delete[] m_heap;
    m_heap = heap;
    m_count = count;
}

bool SSNMPOid::startsWith(const SSNMPOid& prefix) const
{
    return prefix.m_count <= m_count && std::equal(prefix.data(), prefix.data() + prefix.m_count, data());
}

bool SSNMPOid::operator==(const SSNMPOid& other) const
{
    return m_count == other.m_count && std::equal(data(), data() + m_count, other.data());
}

bool SSNMPOid::operator<(const SSNMPOid& other) const
{
    return std::lexicographical_compare(data(), data() + m_count, other.data(), other.data() + other.m_count);
}

SSNMPOid& SSNMPOid::operator+=(const SSNMPOid& other)
{
    *this = *this + other;
    return *this;
}

// The joined sequence is built in a vector, so a sum past 128 moves to the heap through the
// constructor: 100 plus 50 gives a 150-long heap OID.
SSNMPOid SSNMPOid::operator+(const SSNMPOid& other) const
{
    std::vector<uint32_t> all(data(), data() + m_count);
    all.insert(all.end(), other.data(), other.data() + other.m_count);
    return SSNMPOid(all.data(), static_cast<unsigned>(all.size()));
}

bool SSNMPOid::FromString(const HFString& text, SSNMPOid& out)
{
    HFNarrowString narrow;
    if (!HalvernFramework::Inner::WideToNarrow(text.c_str(), narrow))
        return false;
    // read_objid takes count as the buffer's capacity and sets it to the parsed length; the
    // library does not accept text longer than 128 sub-identifiers.
    oid parsed[kInlineCount];
    size_t count = kInlineCount;
    {
        SMutexLocker locker(s_snmp_mutex);
        EnsureNetSnmpStarted();
        if (!read_objid(narrow.c_str(), parsed, &count))
            return false;
    }
    // net-snmp's sub-identifiers are wider than the framework's.
    uint32_t subIds[kInlineCount];
    for (size_t i = 0; i < count; ++i) {
        // net-snmp's oid may be 64 bits wide; 4294967296 is refused rather than wrapped to 0.
        if (parsed[i] > 0xFFFFFFFFu)
            return false;
        subIds[i] = static_cast<uint32_t>(parsed[i]);
    }
    out.assign(subIds, static_cast<unsigned>(count));
    return true;
}

HFString SSNMPOid::toString() const
{
    HFString text;
    wchar_t number[16];
    for (unsigned i = 0; i < m_count; ++i) {
        // Sixteen wide characters hold a dot, the ten digits of 4294967295 and the terminator.
        HFStringRoutines::Snprintf(number, 16, i == 0 ? L"%u" : L".%u", data()[i]);
        text += number;
    }
    return text;
}

}  // namespace HalvernFramework::SNMPSDK2
