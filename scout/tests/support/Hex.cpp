/*
 * Converts between hex text and byte vectors, and draws random bytes from OpenSSL for test
 * messages and keys.
 */
#include "support/Hex.h"

#include <openssl/rand.h>

#include <stdexcept>

// Builds each byte from two digits of either case and skips blanks and newlines even between them,
// so "a b" gives {0xab}. A last unpaired digit is dropped ("abc" gives {0xab}); any other
// character throws.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c == ' ' || c == '\n')
            continue;
        else
            throw std::invalid_argument("hex");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

std::string ToHex(const uint8_t* data, size_t length)
{
    // Output is lowercase: {0xab, 0x01} gives "ab01".
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

Bytes RandomTestBytes(size_t count)
{
    Bytes b(count);
    // A count of zero skips the generator and returns an empty vector.
    if (count)
        RAND_bytes(b.data(), static_cast<int>(count));
    return b;
}
