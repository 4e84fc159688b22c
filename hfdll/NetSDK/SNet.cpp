/*
 * Parses IPv4 and IPv6 text into socket address structures and prints them back as wide text, by
 * hand rather than through the system converters. ParseIPv6 hands a dotted tail to ParseIPv4 in
 * strict mode. The two printers share the digit appenders, and the public SNet members only pick
 * the char or wchar_t instantiation. The parsers write out only after the whole text has been
 * accepted.
 */
#include "hfdll/NetSDK/SNet.h"

#include <cstring>

namespace HalvernFramework::NetSDK {

namespace {

template <class T> bool IsSpace(T ch)
{
    return ch == T(' ') || ch == T('\t') || ch == T('\n') || ch == T('\v') || ch == T('\f') || ch == T('\r');
}

template <class T> bool IsDecimal(T ch)
{
    return ch >= T('0') && ch <= T('9');
}

// Digit value of ch in base, or -1.
template <class T> int DigitValue(T ch, unsigned base)
{
    int value = -1;
    if (ch >= T('0') && ch <= T('9'))
        value = static_cast<int>(ch - T('0'));
    else if (ch >= T('a') && ch <= T('f'))
        value = static_cast<int>(ch - T('a')) + 10;
    else if (ch >= T('A') && ch <= T('F'))
        value = static_cast<int>(ch - T('A')) + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// Each part's base comes from its prefix, and digits accumulate in 64 bits, so a part over 32 bits
// fails rather than wrapping.
template <class T> bool ParseIPv4(bool strict, const T* text, in_addr& out)
{
    if (!text)
        return false;
    uint32_t parts[4] = {};
    unsigned count = 0;
    const T* p = text;
    for (;;) {
        if (!IsDecimal(*p))
            return false;
        unsigned base = 10;
        // 0x or 0X selects base 16, and a 0 before another digit other than 9 selects base 8, with
        // the prefix skipped; strict mode rejects both.
        if (p[0] == T('0') && (p[1] == T('x') || p[1] == T('X'))) {
            base = 16;
            p += 2;
        } else if (p[0] == T('0') && IsDecimal(p[1]) && p[1] != T('9')) {
            base = 8;
            ++p;
        }
        if (strict && base != 10)
            return false;
        uint64_t value = 0;
        for (int digit; (digit = DigitValue(*p, base)) >= 0; ++p) {
            value = value * base + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFu)
                return false;
        }
        if (count == 4)
            return false;  // a fifth part
        parts[count++] = static_cast<uint32_t>(value);
        if (*p == T('.')) {
            ++p;
            continue;
        }
        if (*p == 0 || IsSpace(*p))
            break;
        return false;
    }
    if (strict && count != 4)
        return false;
    uint32_t result = 0;
    // Fewer parts fold the last one into the low bytes: "10.1" gives 10<<24|1 = 0x0A000001, that
    // is 10.0.0.1. Earlier parts must each fit a byte, and the last part must fit the bytes left
    // over.
    switch (count) {
    case 1:
        result = parts[0];
        break;
    case 2:
        if (parts[0] > 0xFF || parts[1] > 0xFFFFFF)
            return false;
        result = parts[0] << 24 | parts[1];
        break;
    case 3:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF)
            return false;
        result = parts[0] << 24 | parts[1] << 16 | parts[2];
        break;
    default:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFF || parts[3] > 0xFF)
            return false;
        result = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
        break;
    }
    out.s_addr = htonl(result);
    return true;
}

// Fills a 16-byte buffer left to right, noting in gap the byte offset of "::". It then slides the
// bytes after that offset to the end and zeroes the hole.
template <class T> bool ParseIPv6(const T* text, in6_addr& out)
{
    if (!text)
        return false;
    unsigned char bytes[16] = {};
    unsigned at = 0;  // bytes written
    int gap = -1;     // where "::" stood
    const T* p = text;
    // A leading colon is allowed only as part of "::"; it is consumed here, and the loop sees the
    // second colon as an empty group.
    if (*p == T(':') && *++p != T(':'))
        return false;
    const T* group = p;  // start of the current group
    unsigned digits = 0;
    uint32_t value = 0;
    for (T ch; (ch = *p++) != 0;) {
        const int digit = DigitValue(ch, 16);
        if (digit >= 0) {
            value = value << 4 | static_cast<unsigned>(digit);
            if (++digits > 4)
                return false;
            continue;
        }
        if (ch == T(':')) {
            group = p;
            // A colon with no digits before it is the second colon of "::".
            if (digits == 0) {
                if (gap >= 0)
                    return false;  // a second "::"
                gap = static_cast<int>(at);
                continue;
            }
            if (*p == 0)
                return false;  // a single ":" at the end
            if (at + 2 > 16)
                return false;
            bytes[at++] = static_cast<unsigned char>(value >> 8);
            bytes[at++] = static_cast<unsigned char>(value);
            digits = 0;
            value = 0;
            continue;
        }
        // A dot makes the current group the start of an IPv4 tail. The strict parser rereads it
        // from group, which points after the last colon, and the tail must fill the next four
        // bytes.
        if (ch == T('.') && at + 4 <= 16) {
            in_addr tail;
            if (!ParseIPv4(true, group, tail))
                return false;
            std::memcpy(bytes + at, &tail, 4);
            at += 4;
            digits = 0;
            break;
        }
        return false;
    }
    if (digits > 0) {
        if (at + 2 > 16)
            return false;
        bytes[at++] = static_cast<unsigned char>(value >> 8);
        bytes[at++] = static_cast<unsigned char>(value);
    }
    // For "::1": gap is 0 and bytes 00 01 sit at offset 0, so tail is 2. They move to offsets 14
    // and 15, and offsets 0 to 13 are zeroed.
    if (gap >= 0) {
        if (at == 16)
            return false;  // "::" that stands for nothing
        const unsigned tail = at - static_cast<unsigned>(gap);
        std::memmove(bytes + 16 - tail, bytes + gap, tail);
        std::memset(bytes + gap, 0, 16 - tail - static_cast<unsigned>(gap));
        at = 16;
    }
    if (at != 16)
        return false;
    std::memcpy(out.s6_addr, bytes, 16);
    return true;
}

// Digits are gathered in reverse and then copied out; ten places cover any 32-bit value. No
// terminator is written.
wchar_t* AppendDecimal(wchar_t* out, unsigned value)
{
    wchar_t digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *out++ = digits[--n];
    return out;
}

wchar_t* AppendHex(wchar_t* out, unsigned value)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    wchar_t digits[8];
    int n = 0;
    do {
        digits[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value);
    while (n)
        *out++ = digits[--n];
    return out;
}

wchar_t* AppendDotted(wchar_t* out, const unsigned char* bytes)
{
    for (int i = 0; i < 4; ++i) {
        if (i)
            *out++ = L'.';
        out = AppendDecimal(out, bytes[i]);
    }
    return out;
}

}  // namespace

const wchar_t* SNet::ToString(Family family)
{
    switch (family) {
    case IPv4:
        return L"IPv4";
    case IPv6:
        return L"IPv6";
    }
    return L"UNDEFINED";
}

const wchar_t* SNet::ToString(Protocol protocol)
{
    switch (protocol) {
    case PROTOCOL_ANY:
        return L"PROTOCOL_ANY";
    case PROTOCOL_TCP:
        return L"PROTOCOL_TCP";
    case PROTOCOL_UDP:
        return L"PROTOCOL_UDP";
    }
    return L"UNDEFINED";
}

bool SNet::inet_pton4(bool strict, const char* text, in_addr& out)
{
    return ParseIPv4(strict, text, out);
}

bool SNet::inet_pton4(bool strict, const wchar_t* text, in_addr& out)
{
    return ParseIPv4(strict, text, out);
}

bool SNet::inet_pton6(const char* text, in6_addr& out)
{
    return ParseIPv6(text, out);
}

bool SNet::inet_pton6(const wchar_t* text, in6_addr& out)
{
    return ParseIPv6(text, out);
}

uint32_t SNet::inet_ntop4(const in_addr& address, wchar_t* out)
{
    *AppendDotted(out, reinterpret_cast<const unsigned char*>(&address.s_addr)) = 0;
    return 30;
}

uint32_t SNet::inet_ntop6(const in6_addr& address, wchar_t* out)
{
    const unsigned char* bytes = address.s6_addr;
    unsigned words[8];
    for (int i = 0; i < 8; ++i)
        words[i] = static_cast<unsigned>(bytes[2 * i]) << 8 | bytes[2 * i + 1];

    // The first of the longest runs of two or more zero groups becomes "::".
    int best = -1, bestLength = 0;
    for (int i = 0; i < 8;) {
        if (words[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && words[j] == 0)
            ++j;
        // Only a strictly longer run replaces the best one, so the first of equal runs wins:
        // 1:0:0:2:0:0:3:4 prints as 1::2:0:0:3:4.
        if (j - i >= 2 && j - i > bestLength) {
            best = i;
            bestLength = j - i;
        }
        i = j;
    }

    wchar_t* p = out;
    for (int i = 0; i < 8; ++i) {
        // Only the run's first group writes a colon, which joins the colon written before the next
        // group to form "::": fe80:0:0:0:0:0:0:1 gives fe80::1.
        if (best >= 0 && i >= best && i < best + bestLength) {
            if (i == best)
                *p++ = L':';
            continue;
        }
        if (i != 0)
            *p++ = L':';
        // A zero run of exactly groups 0 to 5, or of groups 0 to 4 followed by ffff, prints groups
        // 6 and 7 in dotted form (::a.b.c.d, ::ffff:a.b.c.d). ::1 is untouched because its run
        // covers group 6.
        if (i == 6 && best == 0 && (bestLength == 6 || (bestLength == 5 && words[5] == 0xFFFF))) {
            p = AppendDotted(p, bytes + 12);
            break;
        }
        p = AppendHex(p, words[i]);
    }
    // A run reaching group 7 has no later group to supply the second colon, so one is added here:
    // all zeros give "::" and 1:0:0:0:0:0:0:0 gives "1::".
    if (best >= 0 && best + bestLength == 8)
        *p++ = L':';
    *p = 0;
    return 90;
}

}  // namespace HalvernFramework::NetSDK
