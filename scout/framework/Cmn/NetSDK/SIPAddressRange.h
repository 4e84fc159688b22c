#pragma once

#include "scout/framework/Cmn/NetSDK/SIPAddress.h"

namespace HalvernFramework::NetSDK {

// An inclusive range of addresses, walked address by address.
class SIPAddressRange {
public:
    // Forward from the first address; it knows when it has passed the last
    // one, so a range that ends at the highest address of its family still
    // yields every address.
    class iterator {
    public:
        const SIPAddress& operator*() const { return m_current; }
        const SIPAddress* operator->() const { return &m_current; }
        iterator& operator++();
        bool operator==(const iterator& other) const
        {
            return m_passed == other.m_passed && (m_passed || m_current == other.m_current);
        }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        friend class SIPAddressRange;
        iterator(const SIPAddress& current, const SIPAddress& last, bool passed)
            : m_current(current), m_last(last), m_passed(passed)
        {
        }

        SIPAddress m_current;
        SIPAddress m_last;
        bool m_passed;
    };

    SIPAddressRange() : m_valid(false) {}
    // Valid when both ends have one family and one scope id and first <= last.
    SIPAddressRange(const SIPAddress& first, const SIPAddress& last);

    bool isValid() const { return m_valid; }
    const SIPAddress& first() const { return m_first; }
    const SIPAddress& last() const { return m_last; }
    // An invalid range yields no address.
    iterator begin() const { return iterator(m_first, m_last, !m_valid); }
    iterator end() const { return iterator(m_last.following(), m_last, true); }

private:
    SIPAddress m_first;
    SIPAddress m_last;
    bool m_valid;
};

}  // namespace HalvernFramework::NetSDK
