// A request descriptor: the dotted OID text and the form its value is wanted in.
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {

class HFDLL_API SSNMPOidDesc {
public:
    enum OidValueType {
        OID_VALUE_STRING = 0,
        OID_VALUE_BYTE_BUFFER = 1,
        OID_VALUE_INTEGER = 2,
    };

    SSNMPOidDesc();
    explicit SSNMPOidDesc(OidValueType type);
    SSNMPOidDesc(const wchar_t* name, OidValueType type);
    SSNMPOidDesc(const Inner::THFString<wchar_t>& name, OidValueType type);
    SSNMPOidDesc(const SSNMPOidDesc& other);
    SSNMPOidDesc& operator=(const SSNMPOidDesc& other);
    ~SSNMPOidDesc();

    // A null or empty text gives an empty name.
    void setName(const wchar_t* name);
    void setName(const Inner::THFString<wchar_t>& name);
    void setType(OidValueType type) { m_type = type; }
    const Inner::THFString<wchar_t>& getName() const { return m_name; }
    OidValueType getType() const { return m_type; }

private:
    Inner::THFString<wchar_t> m_name;
    OidValueType m_type;
};

}  // namespace HalvernFramework::SNMPSDK
