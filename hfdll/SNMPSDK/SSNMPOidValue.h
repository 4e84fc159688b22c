// The decoded value of one OID in a result map. Only the field of its type
// is meaningful; each setter clears the other two.
#pragma once

#include "hfdll/Common/SDynamicBuffer.h"
#include "hfdll/SNMPSDK/SSNMPOidDesc.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {

class SSNMPOidValue {
public:
    // An empty name with string type and integer 0: the state a default-constructed map entry
    // starts in.
    SSNMPOidValue() : m_type(SSNMPOidDesc::OID_VALUE_STRING), m_integerValue(0) {}
    // Takes the name and the wanted type from the descriptor but no value. A later setter may
    // change the type, so getType reports the form actually stored, not necessarily the one asked
    // for.
    explicit SSNMPOidValue(const SSNMPOidDesc& desc) : m_name(desc.getName()), m_type(desc.getType()), m_integerValue(0)
    {
    }
    SSNMPOidValue(const SSNMPOidValue& other) = default;
    SSNMPOidValue& operator=(const SSNMPOidValue& other) = default;

    // Every setter leaves the name as it is; only the type and the three value fields change.
    void setStringValue(const Inner::THFString<wchar_t>& value)
    {
        m_type = SSNMPOidDesc::OID_VALUE_STRING;
        m_stringValue = value;
        m_byteBufferValue.clear();
        m_integerValue = 0;
    }
    void setByteBufferValue(const Common::SDynamicBuffer<unsigned char>& value)
    {
        m_type = SSNMPOidDesc::OID_VALUE_BYTE_BUFFER;
        m_stringValue.clear();
        m_byteBufferValue = value;
        m_integerValue = 0;
    }
    // Example: setIntegerValue(5) after setStringValue(L"x") leaves an empty string, an empty
    // buffer, integer 5 and type OID_VALUE_INTEGER.
    void setIntegerValue(long value)
    {
        m_type = SSNMPOidDesc::OID_VALUE_INTEGER;
        m_stringValue.clear();
        m_byteBufferValue.clear();
        m_integerValue = value;
    }

    const Inner::THFString<wchar_t>& getName() const { return m_name; }
    SSNMPOidDesc::OidValueType getType() const { return m_type; }
    const Inner::THFString<wchar_t>& getStringValue() const { return m_stringValue; }
    const Common::SDynamicBuffer<unsigned char>& getByteBufferValue() const { return m_byteBufferValue; }
    long getIntegerValue() const { return m_integerValue; }

private:
    Inner::THFString<wchar_t> m_name;
    SSNMPOidDesc::OidValueType m_type;
    Inner::THFString<wchar_t> m_stringValue;
    Common::SDynamicBuffer<unsigned char> m_byteBufferValue;
    long m_integerValue;
};

}  // namespace HalvernFramework::SNMPSDK
