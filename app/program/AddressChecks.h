// What TesselApp takes as a printer's address. (The engine's AddressUtil.h
// gives the rest: IsDigitChar, StripScopeId and GetIPAddressFromName, which
// passes a dotted IPv4 address back as it is, without a reverse look-up.)
#pragma once

#include "engine/util/AddressUtil.h"

// 7 to 15 characters of four dotted groups of one to three digits, each below
// 256; the first character is not '0' (a later group may begin with one).
inline bool IsValidIPv4Address(const wchar_t* text)
{
    return IsValidIPv4Address(text, true);
}

// '0'-'9' and 'a'-'f'.
bool IsLowerHexDigitChar(wchar_t c);

// A global (2... or 3...) or link-local (fe80..., any case) address of
// lower-case hexadecimal groups of at most four digits: in its compressed form
// (at most 30 characters, exactly one "::", a link-local one may end in a zone
// index "%" and one or two digits) or in its full form (31 to 39 characters,
// no "::").
bool IsValidIPv6Address(const wchar_t* text);

// Not the loopback or broadcast addresses a printer never has.
bool IsUsableIPv4Address(const wchar_t* text);
bool IsUsableIPv6Address(const wchar_t* text);
