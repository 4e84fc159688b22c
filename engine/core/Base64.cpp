/*
 * Converts between bytes and Base64 text in the standard alphabet. Both encoders share
 * EncodeGroup, which turns up to three bytes into four characters, writing "=" where bytes are
 * missing. The decoder looks characters up in a 256-entry table built at compile time from the
 * same alphabet.
 */
#include "engine/core/Base64.h"

#include <array>
#include <new>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte's 6-bit value, or -1 for a byte outside the alphabet.
constexpr std::array<short, 256> MakeDecodingTable()
{
    // Every byte starts at -1; only the 64 alphabet characters then get a value.
    std::array<short, 256> table{};
    for (short& entry : table)
        entry = -1;
    for (short i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<short, 256> kDecodingTable = MakeDecodingTable();

// The four characters of one group of up to three bytes.
template <class Char> void EncodeGroup(const unsigned char* bytes, size_t count, Char* out)
{
    // For "M" (0x4D) with count 1, value is 0x4D0000; the indexes 19 and 16 give "TQ==".
    const unsigned value = (bytes[0] << 16) | ((count > 1 ? bytes[1] : 0) << 8) | (count > 2 ? bytes[2] : 0);
    out[0] = static_cast<Char>(kAlphabet[(value >> 18) & 0x3F]);
    out[1] = static_cast<Char>(kAlphabet[(value >> 12) & 0x3F]);
    out[2] = static_cast<Char>(count > 1 ? kAlphabet[(value >> 6) & 0x3F] : '=');
    out[3] = static_cast<Char>(count > 2 ? kAlphabet[value & 0x3F] : '=');
}

}  // namespace

size_t Base64EncodedLength(size_t length)
{
    // Rounds up to whole groups: 4 bytes give (6 / 3) * 4 = 8 characters.
    return (length + 2) / 3 * 4;
}

void EncodeBase64(const BYTE* source, BYTE* dest, size_t length)
{
    size_t written = 0;
    for (size_t at = 0; at < length; at += 3, written += 4)
        EncodeGroup(source + at, length - at, dest + written);
    dest[written] = 0;
}

std::unique_ptr<BYTE[]> DecodeBase64(const BYTE* source, size_t length, size_t* decodedLength)
{
    // Each kept character yields at most one byte, so length + 1 covers the output and the
    // terminator.
    std::unique_ptr<BYTE[]> decoded(new (std::nothrow) BYTE[length + 1]);
    if (!decoded)
        return nullptr;
    size_t valid = 0;
    size_t out = 0;
    for (size_t at = 0; at < length; ++at) {
        BYTE c = source[at];
        // For "TQ==": T writes 0x4C, and Q completes 0x4D and starts a zero next byte. The "="
        // arrives at valid 2 and stops reading; the terminator then overwrites the partial byte,
        // and the length is 1.
        if (c == '=') {
            // Padding may end a group only after its second character.
            if (valid % 4 == 0 || valid % 4 == 1)
                return nullptr;
            break;
        }
        if (c == ' ')
            c = '+';
        const short bits = kDecodingTable[c];
        if (bits < 0)
            continue;
        switch (valid % 4) {
        case 0:
            decoded[out] = static_cast<BYTE>(bits << 2);
            break;
        case 1:
            decoded[out++] |= static_cast<BYTE>(bits >> 4);
            decoded[out] = static_cast<BYTE>(bits << 4);
            break;
        case 2:
            decoded[out++] |= static_cast<BYTE>(bits >> 2);
            decoded[out] = static_cast<BYTE>(bits << 6);
            break;
        default:
            decoded[out++] |= static_cast<BYTE>(bits);
            break;
        }
        ++valid;
    }
    decoded[out] = 0;
    if (decodedLength)
        *decodedLength = out;
    return decoded;
}

int EncodeBase64Wide(const wchar_t* source, int count, wchar_t* dest, int capacity)
{
    if (capacity > 0)
        dest[0] = 0;
    if (count <= 0)
        return 0;
    int written = 0;
    for (int at = 0; at < count; at += 3) {
        // The group and the terminator must fit.
        if (written + 4 >= capacity)
            return -1;
        unsigned char bytes[3] = {};
        const int inGroup = count - at < 3 ? count - at : 3;
        for (int i = 0; i < inGroup; ++i)
            bytes[i] = static_cast<unsigned char>(source[at + i] & 0xFF);
        EncodeGroup(bytes, static_cast<size_t>(inGroup), dest + written);
        written += 4;
        dest[written] = 0;
    }
    return written;
}
