/*
 * Converts OIDs between dotted text and arrays of sub-identifiers and keeps both forms in each
 * SSNMPOid. The text and array constructors run one conversion each and throw
 * CreateFailedException when it fails, before the name is stored.
 */
#include "hfdll/SNMPSDK/SSNMPOid.h"

#include <cstring>
#include <string>

#include "hfdll/HFStringRoutines.h"

namespace HalvernFramework::SNMPSDK {

SSNMPOid::SSNMPOid() : m_size(MAX_SIZE)
{
    std::memset(m_oid, 0, sizeof m_oid);
}

SSNMPOid::SSNMPOid(const Inner::THFString<wchar_t>& text) : m_size(0)
{
    if (stringOid2ByteOid(text, m_oid, m_size) == 0)
        throw CreateFailedException();
    m_name = text;
}

SSNMPOid::SSNMPOid(const unsigned long* oid, unsigned count) : m_size(0)
{
    if (!oid || count > MAX_SIZE || !byteOid2StringOid(oid, count, m_name))
        throw CreateFailedException();
    m_size = count;
    std::memcpy(m_oid, oid, count * sizeof(unsigned long));
}

SSNMPOid::SSNMPOid(const SSNMPOid& other) : m_size(other.m_size), m_name(other.m_name)
{
    // Only the first m_size entries are copied; the rest of the array is not touched.
    std::memcpy(m_oid, other.m_oid, m_size * sizeof(unsigned long));
}

SSNMPOid& SSNMPOid::operator=(const SSNMPOid& other)
{
    if (this != &other) {
        m_size = other.m_size;
        m_name = other.m_name;
        std::memcpy(m_oid, other.m_oid, m_size * sizeof(unsigned long));
    }
    return *this;
}

unsigned SSNMPOid::stringOid2ByteOid(const Inner::THFString<wchar_t>& text, unsigned long* out, unsigned& count)
{
    count = 0;
    const unsigned length = text.length();
    if (length == 0)
        return 0;
    unsigned found = 0;
    unsigned i = 0;
    // The bound is <= so that the last component, which ends at the end of the text rather than at
    // a '.', is read too. Example: "1.3" stores 1 and 3, then i is 4 and the loop ends; "1.3."
    // goes round once more with no digits and gives 0, as do a leading dot and "..".
    while (i <= length) {
        // One component up to the next '.' or the end.
        unsigned long value = 0;
        unsigned digits = 0;
        for (; i < length && text[i] != L'.'; ++i, ++digits) {
            const wchar_t c = text[i];
            if (c < L'0' || c > L'9')
                return 0;
            value = value * 10 + static_cast<unsigned long>(c - L'0');
            if (value > 0xFFFFFFFFul)
                return 0;
        }
        if (digits == 0 || found == MAX_SIZE)
            return 0;
        out[found++] = value;
        ++i;  // past the '.' (or the end)
    }
    count = found;
    return count;
}

bool SSNMPOid::byteOid2StringOid(const unsigned long* oid, unsigned count, Inner::THFString<wchar_t>& out)
{
    out.clear();
    if (count == 0)
        return false;
    std::wstring text;
    text.reserve(256);
    for (unsigned i = 0; i < count; ++i) {
        wchar_t part[16];
        HFStringRoutines::Snprintf(part, 16, L"%u.", static_cast<unsigned>(oid[i]));
        text += part;
    }
    // Each part was written as "N.", so this drops the last dot: {1, 3, 6} gives "1.3.6." and then
    // "1.3.6".
    text.pop_back();
    out.assign(text.c_str());
    return true;
}

}  // namespace HalvernFramework::SNMPSDK
