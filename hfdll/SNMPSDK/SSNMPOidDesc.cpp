/*
 * Builds request descriptors: with no type given the value is wanted as a string, and a name may
 * be set from a raw wide pointer or a THFString. The pointer constructor goes through setName, so
 * a null pointer becomes an empty name.
 */
#include "hfdll/SNMPSDK/SSNMPOidDesc.h"

namespace HalvernFramework::SNMPSDK {

SSNMPOidDesc::SSNMPOidDesc() : m_type(OID_VALUE_STRING)
{
}

SSNMPOidDesc::SSNMPOidDesc(OidValueType type) : m_type(type)
{
}

SSNMPOidDesc::SSNMPOidDesc(const wchar_t* name, OidValueType type) : m_type(type)
{
    setName(name);
}

SSNMPOidDesc::SSNMPOidDesc(const Inner::THFString<wchar_t>& name, OidValueType type) : m_name(name), m_type(type)
{
}

SSNMPOidDesc::SSNMPOidDesc(const SSNMPOidDesc& other) = default;

SSNMPOidDesc& SSNMPOidDesc::operator=(const SSNMPOidDesc& other) = default;

SSNMPOidDesc::~SSNMPOidDesc() = default;

void SSNMPOidDesc::setName(const wchar_t* name)
{
    if (Inner::THFString<wchar_t>::isNullOrEmpty(name))
        m_name.clear();
    else
        m_name.assign(name);
}

void SSNMPOidDesc::setName(const Inner::THFString<wchar_t>& name)
{
    m_name = name;
}

}  // namespace HalvernFramework::SNMPSDK
