/*
 * Builds a range, valid only for one family and scope with first not after last, and advances its
 * iterator until it passes the last address.
 */
#include "scout/framework/Cmn/NetSDK/SIPAddressRange.h"

namespace HalvernFramework::NetSDK {

SIPAddressRange::SIPAddressRange(const SIPAddress& first, const SIPAddress& last)
    : m_first(first), m_last(last),
      m_valid(first.isIPv6() == last.isIPv6() && first.scopeId() == last.scopeId() && first <= last)
{
}

SIPAddressRange::iterator& SIPAddressRange::iterator::operator++()
{
    if (m_passed)
        return *this;
    // Reaching the last address marks the iterator passed, which makes it equal to end() whatever
    // the wrapped current value.
    if (m_current == m_last)
        m_passed = true;
    m_current = m_current.following();
    return *this;
}

}  // namespace HalvernFramework::NetSDK
