/*
 * Converts between wide text and in_addr or in6_addr. Parsing walks the text once, collecting
 * numeric parts or 16-bit groups, checks each range and packs the result in network order.
 * Formatting writes dotted decimal, or colon-hex with the longest zero run shortened to "::". The
 * IPv6 parser hands a trailing dotted part to the strict IPv4 parser.
 */
#include "scout/framework/Cmn/NetSDK/SNet.h"

#include <cstdint>
#include <cstring>

#include "scout/framework/Cmn/Common/HFStringRoutines.h"

namespace HalvernFramework::NetSDK {

namespace {

bool IsSpace(wchar_t ch)
{
    // A space, or tab, line feed, vertical tab, form feed and carriage return (\t to \r).
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

// A hex digit's value if it is below base, else -1: 'a' gives 10 in base 16 but -1 in base 10.
int DigitValue(wchar_t ch, unsigned base)
{
    int value = -1;
    if (ch >= L'0' && ch <= L'9')
        value = ch - L'0';
    else if (ch >= L'a' && ch <= L'f')
        value = ch - L'a' + 10;
    else if (ch >= L'A' && ch <= L'F')
        value = ch - L'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

int HexDigit(wchar_t ch)
{
    return DigitValue(ch, 16);
}

}  // namespace

bool SNet::inet_pton4(bool strict, const wchar_t* text, in_addr& out)
{
    if (!text)
        return false;
    uint64_t parts[4] = {};
    unsigned count = 0;
    const wchar_t* p = text;
    for (;;) {
        // Each part must start with a decimal digit, so a leading dot or an empty part, as in
        // "1..2", is refused.
        if (*p < L'0' || *p > L'9')
            return false;
        if (count == 4)
            return false;  // a fifth part
        unsigned base = 10;
        // A "0x" prefix means hex and a 0 before a digit 0-8 means octal: "0x7f" is 127 and "010"
        // is 8, while "09" stays decimal 9.
        if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == L'0' && p[1] >= L'0' && p[1] <= L'8') {
            base = 8;
            ++p;
        }
        if (strict && base != 10)
            return false;
        uint64_t value = 0;
        for (int digit; (digit = DigitValue(*p, base)) >= 0; ++p) {
            value = value * base + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFull)
                value = 0x100000000ull;  // too large for any part; keeps counting bounded
        }
        parts[count++] = value;
        if (*p == L'.') {
            ++p;
            continue;
        }
        if (*p == L'\0' || IsSpace(*p))
            break;
        return false;
    }

    uint32_t address = 0;
    if (strict && count != 4)
        return false;
    switch (count) {
    case 1:
        if (parts[0] > 0xFFFFFFFFull)
            return false;
        address = static_cast<uint32_t>(parts[0]);
        break;
    case 2:
        if (parts[0] > 0xFF || parts[1] > 0xFFFFFF)
            return false;
        address = static_cast<uint32_t>(parts[0] << 24 | parts[1]);
        break;
    case 3:
        if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF)
            return false;
        address = static_cast<uint32_t>(parts[0] << 24 | parts[1] << 16 | parts[2]);
        break;
    default:
        for (uint64_t part : parts)
            if (part > 0xFF)
                return false;
        address = static_cast<uint32_t>(parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]);
        break;
    }
    // address is host order, and htonl stores it in network order.
    out.s_addr = htonl(address);
    return true;
}

bool SNet::inet_pton6(const wchar_t* text, in6_addr& out)
{
    if (!text)
        return false;
    unsigned char bytes[16] = {};
    int used = 0;
    int gap = -1;  // where "::" stands
    const wchar_t* p = text;
    // A leading colon is allowed only as part of "::"; p stays on the second colon, so the loop
    // records the gap at 0.
    if (*p == L':' && *++p != L':')
        return false;
    const wchar_t* token = p;
    bool sawDigit = false;
    uint32_t value = 0;
    while (wchar_t ch = *p++) {
        const int digit = HexDigit(ch);
        if (digit >= 0) {
            value = value << 4 | static_cast<uint32_t>(digit);
            // A group over 0xFFFF, such as "12345", is refused.
            if (value > 0xFFFF)
                return false;
            sawDigit = true;
            continue;
        }
        if (ch == L':') {
            // token marks where the next group's text begins, for the dotted IPv4 case.
            token = p;
            // A colon with no digits before it is the second colon of "::"; a second "::" is
            // refused.
            if (!sawDigit) {
                if (gap >= 0)
                    return false;
                gap = used;
                continue;
            }
            // A colon that ends the text, as in "1::2:", is refused, as is a ninth group.
            if (*p == L'\0' || used + 2 > 16)
                return false;
            bytes[used++] = static_cast<unsigned char>(value >> 8);
            bytes[used++] = static_cast<unsigned char>(value);
            sawDigit = false;
            value = 0;
            continue;
        }
        in_addr v4;
        // A '.' means the current group starts an IPv4 tail, which is parsed strictly again from
        // token, fills 4 bytes and ends the loop.
        if (ch == L'.' && used + 4 <= 16 && inet_pton4(true, token, v4)) {
            std::memcpy(bytes + used, &v4.s_addr, 4);
            used += 4;
            sawDigit = false;
            break;
        }
        return false;
    }
    // A last group with no colon after it is stored here.
    if (sawDigit) {
        if (used + 2 > 16)
            return false;
        bytes[used++] = static_cast<unsigned char>(value >> 8);
        bytes[used++] = static_cast<unsigned char>(value);
    }
    // The bytes after the gap move to the end and the gap is zero-filled: "1::2" reads 00 01 00 02
    // with gap 2, and becomes 00 01, then twelve zeros, then 00 02.
    if (gap >= 0) {
        // A "::" must stand for at least one zero group, so with all 16 bytes already filled it is
        // refused.
        if (used == 16)
            return false;
        const int moved = used - gap;
        std::memmove(bytes + 16 - moved, bytes + gap, static_cast<size_t>(moved));
        std::memset(bytes + gap, 0, static_cast<size_t>(16 - moved - gap));
        used = 16;
    }
    // Without "::" the text needs eight groups, or six groups and an IPv4 tail.
    if (used != 16)
        return false;
    std::memcpy(out.s6_addr, bytes, 16);
    return true;
}

int SNet::inet_ntop4(const in_addr& address, wchar_t* buffer)
{
    // s_addr is in network order, so its bytes in memory order are the dotted parts in order.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
    HFStringRoutines::Snprintf(buffer, 30, L"%u.%u.%u.%u", unsigned(b[0]), unsigned(b[1]), unsigned(b[2]),
                               unsigned(b[3]));
    return 30;
}

int SNet::inet_ntop6(const in6_addr& address, wchar_t* buffer)
{
    const unsigned char* b = address.s6_addr;
    unsigned groups[8];
    // Groups in host order, e.g. bytes 20 01 give 0x2001.
    for (int i = 0; i < 8; ++i)
        groups[i] = unsigned(b[2 * i]) << 8 | b[2 * i + 1];

    // The longest run of zero groups, the leftmost of equals; two at least.
    int runStart = -1;
    int runLength = 0;
    // For 2001:db8:0:0:1:0:0:0 the runs are at 2 (length 2) and 5 (length 3), and the one at 5
    // wins; on equal lengths the strict test keeps the first.
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0)
            ++j;
        if (j - i > runLength) {
            runStart = i;
            runLength = j - i;
        }
        i = j;
    }
    if (runLength < 2)
        runStart = -1;

    wchar_t* out = buffer;
    const wchar_t* end = buffer + 90;
    for (int i = 0; i < 8; ++i) {
        // Only the run's first position writes a colon; the next group adds its own separator, so
        // 2001:db8:0:0:0:0:0:1 becomes "2001:db8::1".
        if (runStart >= 0 && i >= runStart && i < runStart + runLength) {
            if (i == runStart)
                *out++ = L':';
            continue;
        }
        if (i != 0)
            *out++ = L':';
        // IPv4-compatible (::a.b.c.d) and IPv4-mapped (::ffff:a.b.c.d) forms.
        if (i == 6 && runStart == 0 && (runLength == 6 || (runLength == 5 && groups[5] == 0xFFFF))) {
            out += HFStringRoutines::Snprintf(out, static_cast<unsigned>(end - out), L"%u.%u.%u.%u", unsigned(b[12]),
                                              unsigned(b[13]), unsigned(b[14]), unsigned(b[15]));
            break;
        }
        out += HFStringRoutines::Snprintf(out, static_cast<unsigned>(end - out), L"%x", groups[i]);
    }
    // A run reaching the last group needs a closing colon: all zeros gives "::" and
    // 1:0:0:0:0:0:0:0 gives "1::".
    if (runStart >= 0 && runStart + runLength == 8)
        *out++ = L':';
    *out = L'\0';
    // The longest text, eight four-digit groups with seven colons, is 39 characters, well below
    // the 90 the caller provides.
    return 90;
}

}  // namespace HalvernFramework::NetSDK
