// Binary-coded decimal of dialled numbers: two characters per byte, the first
// in the high nibble, from the 16 codes of m_bcd_codes.
#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {
namespace Common {

class HFDLL_API SBCD {
public:
    // "0123456789*# -+" and the 0 character for nibble 15.
    static const wchar_t m_bcd_codes[16];

    // out[0] and out[1] receive the codes of the high and the low nibble; no terminator.
    static void Bcd2Char(unsigned char b, wchar_t* out);
    // ORs the index of ch into b (into the high nibble when high is true);
    // false when ch is not a code, b untouched. The nibble is not cleared first.
    static bool char2Bcd(wchar_t ch, bool high, unsigned char& b);
    static unsigned char Bcd2Number(unsigned char b);
    // Packs count characters into (count + 1) / 2 bytes; an odd count ends in nibble 0x0F.
    static bool charString2BcdString(const wchar_t* text, unsigned count, unsigned char* out, unsigned outLen);
    // Unpacks len bytes into 2 x len characters, no terminator.
    static bool BcdString2CharString(const unsigned char* bcd, unsigned len, wchar_t* out, unsigned outLen);

private:
    static unsigned char highNibble(unsigned char b);
    static unsigned char secondNibble(unsigned char b);
    static unsigned char lowNibble(unsigned char b);
    static unsigned char firstNibble(unsigned char b);
    static unsigned char lowNibble2High(unsigned char b);
    static unsigned char lowNibble2Second(unsigned char b);
    static unsigned char lowNibble2First(unsigned char b);
    static bool char2LowBcdNibble(wchar_t ch, unsigned char& nibble);
};

}  // namespace Common
}  // namespace HalvernFramework
