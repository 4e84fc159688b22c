#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::SNMPSDK2 {

// An object identifier of 32-bit sub-identifiers: up to 128 inside the
// object, longer ones in a heap array of its own.
class SSNMPOid {
public:
    static const unsigned kInlineCount = 128;

    SSNMPOid() : m_heap(nullptr), m_count(0) {}
    SSNMPOid(const uint32_t* subIds, unsigned count);
    // The sub-identifiers of other from index first to its end.
    SSNMPOid(const SSNMPOid& other, unsigned first);
    SSNMPOid(const SSNMPOid& other);
    ~SSNMPOid() { delete[] m_heap; }
    SSNMPOid& operator=(const SSNMPOid& other);

    void assign(const uint32_t* subIds, unsigned count);
    unsigned size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const uint32_t* data() const { return m_heap ? m_heap : m_inline; }
    const uint32_t* at(unsigned index) const { return data() + index; }

    bool startsWith(const SSNMPOid& prefix) const;
    bool operator==(const SSNMPOid& other) const;
    bool operator!=(const SSNMPOid& other) const { return !(*this == other); }
    // Sub-identifiers compared as unsigned numbers; a prefix sorts first.
    bool operator<(const SSNMPOid& other) const;
    bool operator>=(const SSNMPOid& other) const { return !(*this < other); }
    SSNMPOid& operator+=(const SSNMPOid& other);
    SSNMPOid operator+(const SSNMPOid& other) const;

    // Numeric dotted text, a leading "." allowed; a sub-identifier above
    // 4294967295 is refused. out is unchanged on failure.
    static bool FromString(const HFString& text, SSNMPOid& out);
    HFString toString() const;

private:
    uint32_t* m_heap;
    unsigned m_count;
    uint32_t m_inline[kInlineCount];
};

}  // namespace HalvernFramework::SNMPSDK2
