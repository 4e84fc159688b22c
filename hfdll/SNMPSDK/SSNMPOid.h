// An SNMP object identifier: its sub-identifiers held in the object and its
// dotted text ("1.3.6.1.2.1.1.1.0", no leading dot).
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::SNMPSDK {

class HFDLL_API SSNMPOid {
public:
    class CreateFailedException {};

    static const unsigned MAX_SIZE = 128;

    // 128 sub-identifiers 0 and no name: an output buffer.
    SSNMPOid();
    // Throws CreateFailedException for a text that is not an OID (see stringOid2ByteOid).
    explicit SSNMPOid(const Inner::THFString<wchar_t>& text);
    // Throws CreateFailedException for count 0 or above MAX_SIZE.
    SSNMPOid(const unsigned long* oid, unsigned count);
    SSNMPOid(const SSNMPOid& other);
    SSNMPOid& operator=(const SSNMPOid& other);

    unsigned long* getOid() { return m_oid; }
    const unsigned long* getConstOid() const { return m_oid; }
    unsigned getSize() const { return m_size; }
    const Inner::THFString<wchar_t>& getName() const { return m_name; }

    // Reads the dotted text into out, which must hold MAX_SIZE sub-identifiers;
    // returns the count (also stored in count). A text with more than
    // MAX_SIZE components, or with a component that is not a decimal number
    // up to 4294967295, gives 0.
    static unsigned stringOid2ByteOid(const Inner::THFString<wchar_t>& text, unsigned long* out, unsigned& count);
    // The dotted text, each sub-identifier unsigned; false and empty for count 0.
    static bool byteOid2StringOid(const unsigned long* oid, unsigned count, Inner::THFString<wchar_t>& out);

private:
    unsigned m_size;
    unsigned long m_oid[MAX_SIZE];
    Inner::THFString<wchar_t> m_name;
};

}  // namespace HalvernFramework::SNMPSDK
