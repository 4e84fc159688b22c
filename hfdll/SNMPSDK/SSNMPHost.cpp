/*
 * Holds an answering agent's addresses and values; findOidValue looks a value up by its exact
 * dotted OID text, so "1.3.6" and ".1.3.6" are different keys.
 */
#include "hfdll/SNMPSDK/SSNMPHost.h"

namespace HalvernFramework::SNMPSDK {

SSNMPHost::SSNMPHost(const Inner::THFString<wchar_t>& ipAddress, const Inner::THFString<wchar_t>& localIpAddress)
    : m_ipAddress(ipAddress), m_localIpAddress(localIpAddress)
{
}

SSNMPHost::SSNMPHost(const SSNMPHost& other) = default;

SSNMPHost& SSNMPHost::operator=(const SSNMPHost& other) = default;

SSNMPHost::~SSNMPHost() = default;

bool SSNMPHost::findOidValue(const Inner::THFString<wchar_t>& oid, SSNMPOidValue& value) const
{
    const auto found = m_oidValues.find(oid);
    if (found == m_oidValues.end())
        return false;
    value = found->second;
    return true;
}

}  // namespace HalvernFramework::SNMPSDK
