/*
 * Decides whether a text may be a printer's address. An IPv6 text is checked by its prefix and its
 * length, then by one of two character scans. The usability checks reject a few fixed loopback,
 * broadcast and multicast texts by direct comparison.
 */
#include "app/program/AddressChecks.h"

#include <cwchar>
#include <cwctype>

#include "win/cstring.h"

namespace {

// Reads four characters. IsValidIPv6Address calls it only after counting at least three, so the
// fourth read is at worst the terminator.
bool StartsLinkLocal(const wchar_t* text)
{
    return towlower(text[0]) == L'f' && towlower(text[1]) == L'e' && text[2] == L'8' && text[3] == L'0';
}

// The compressed form: exactly one "::"; a link-local address may end in a zone.
bool IsCompressedForm(const wchar_t* text, size_t length, bool linkLocal)
{
    int compressions = 0;
    int digits = 0;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L':') {
            if (i + 1 < length && text[i + 1] == L':') {
                if (++compressions > 1)
                    return false;
                ++i;
            }
            digits = 0;
        } else if (IsLowerHexDigitChar(c)) {
            if (++digits > 4)
                return false;
        } else if (c == L'%' && linkLocal && i + 3 >= length && i + 1 < length) {
            for (size_t j = i + 1; j < length; ++j)
                if (!IsDigitChar(text[j]))
                    return false;
            break;
        } else {
            return false;
        }
    }
    return compressions == 1;
}

bool IsFullForm(const wchar_t* text, size_t length)
{
    int digits = 0;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L':') {
            if (i + 1 < length && text[i + 1] == L':')
                return false;
            digits = 0;
        } else if (!IsLowerHexDigitChar(c) || ++digits > 4) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsLowerHexDigitChar(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
}

bool IsValidIPv6Address(const wchar_t* text)
{
    if (!text)
        return false;
    const size_t length = wcslen(text);
    if (length < 3 || length > 39)
        return false;
    const bool linkLocal = StartsLinkLocal(text);
    if (!linkLocal && text[0] != L'2' && text[0] != L'3')
        return false;
    if (text[length - 1] == L':')
        return false;
    // The length picks the form. Thirty characters or fewer must be compressed, and 31 to 39 must
    // be full; eight four-digit groups and seven colons make 39.
    return length <= 30 ? IsCompressedForm(text, length, linkLocal) : IsFullForm(text, length);
}

bool IsUsableIPv4Address(const wchar_t* text)
{
    const CString address(text);
    return address != L"127.0.0.1" && address != L"255.255.255.255" && address != L"255.255.255.1";
}

bool IsUsableIPv6Address(const wchar_t* text)
{
    const CString address(text);
    return address != L"::1" && address.CompareNoCase(L"ff02::1") != 0 && address.CompareNoCase(L"ff02::2") != 0;
}
