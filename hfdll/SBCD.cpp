/*
 * Converts between dialled-number text and packed binary-coded decimal, using each character's
 * position in m_bcd_codes as its 4-bit value. Packing puts the even-indexed character in the high
 * nibble and the next one in the low nibble; unpacking writes two characters per byte.
 */
#include "hfdll/SBCD.h"

namespace HalvernFramework {
namespace Common {

const wchar_t SBCD::m_bcd_codes[16] = {L'0', L'1', L'2', L'3', L'4', L'5', L'6', L'7',
                                       L'8', L'9', L'*', L'#', L' ', L'-', L'+', L'\0'};

unsigned char SBCD::highNibble(unsigned char b)
{
    return (b >> 4) & 0x0F;
}
unsigned char SBCD::secondNibble(unsigned char b)
{
    return (b >> 4) & 0x0F;
}
unsigned char SBCD::lowNibble(unsigned char b)
{
    return b & 0x0F;
}
unsigned char SBCD::firstNibble(unsigned char b)
{
    return b & 0x0F;
}
unsigned char SBCD::lowNibble2High(unsigned char b)
{
    return static_cast<unsigned char>(b << 4);
}
unsigned char SBCD::lowNibble2Second(unsigned char b)
{
    return static_cast<unsigned char>(b << 4);
}
unsigned char SBCD::lowNibble2First(unsigned char b)
{
    return b;
}

bool SBCD::char2LowBcdNibble(wchar_t ch, unsigned char& nibble)
{
    // A linear search of the 16 codes; the index found is the nibble value, so '*' gives 10 and
    // '#' gives 11.
    for (unsigned char i = 0; i < 16; ++i) {
        if (m_bcd_codes[i] == ch) {
            nibble = i;
            return true;
        }
    }
    return false;
}

void SBCD::Bcd2Char(unsigned char b, wchar_t* out)
{
    out[0] = m_bcd_codes[highNibble(b)];
    out[1] = m_bcd_codes[lowNibble(b)];
}

bool SBCD::char2Bcd(wchar_t ch, bool high, unsigned char& b)
{
    unsigned char nibble = 0;
    if (!char2LowBcdNibble(ch, nibble))
        return false;
    // Only ORs into b, which charString2BcdString clears before each high nibble.
    b |= high ? lowNibble2High(nibble) : lowNibble2First(nibble);
    return true;
}

unsigned char SBCD::Bcd2Number(unsigned char b)
{
    // Reads the byte as two decimal digits: 0x42 gives 4 * 10 + 2 = 42.
    return static_cast<unsigned char>(highNibble(b) * 10 + lowNibble(b));
}

bool SBCD::charString2BcdString(const wchar_t* text, unsigned count, unsigned char* out, unsigned outLen)
{
    // Rounds up: 5 characters need 2 + 1 = 3 bytes.
    const unsigned needed = count / 2 + count % 2;
    if (outLen < needed)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        unsigned char& b = out[i / 2];
        const bool high = (i % 2) == 0;
        if (high)
            b = 0;
        if (!char2Bcd(text[i], high, b))
            return false;
    }
    // An odd count leaves the last low nibble free; it is filled with 0x0F, which unpacking turns
    // into the 0 character.
    if (count % 2)
        out[count / 2] |= 0x0F;
    return true;
}

bool SBCD::BcdString2CharString(const unsigned char* bcd, unsigned len, wchar_t* out, unsigned outLen)
{
    // outLen counts characters, so 3 bytes need at least 6.
    if (outLen / 2 < len)
        return false;
    for (unsigned i = 0; i < len; ++i)
        Bcd2Char(bcd[i], out + 2 * i);
    return true;
}

}  // namespace Common
}  // namespace HalvernFramework
