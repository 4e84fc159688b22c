#pragma once

// The AES S-box, its inverse and the round tables that follow from FIPS-197,
// computed at compile time. Also used by ARIA (its first S-box) and SNOW 2.0
// (its S function).

#include <array>
#include <cstdint>

namespace CipherMill::AesTables {

constexpr uint8_t Xtime(uint8_t a)
{
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t Mul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = Xtime(a);
        b >>= 1;
    }
    return r;
}

constexpr uint8_t Inverse(uint8_t a)
{
    // a^254 = a^-1 (and 0 for 0).
    uint8_t r = 1;
    uint8_t base = a;
    for (int e = 254; e; e >>= 1) {
        if (e & 1)
            r = Mul(r, base);
        base = Mul(base, base);
    }
    return a ? r : 0;
}

constexpr std::array<uint8_t, 256> MakeSbox()
{
    std::array<uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        uint8_t b = Inverse(static_cast<uint8_t>(x));
        uint8_t r = b;
        for (int i = 1; i < 5; ++i)
            r ^= static_cast<uint8_t>((b << i) | (b >> (8 - i)));
        s[x] = r ^ 0x63;
    }
    return s;
}

inline constexpr std::array<uint8_t, 256> Sbox = MakeSbox();

constexpr std::array<uint8_t, 256> MakeInverseSbox()
{
    std::array<uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x)
        s[Sbox[x]] = static_cast<uint8_t>(x);
    return s;
}

inline constexpr std::array<uint8_t, 256> InverseSbox = MakeInverseSbox();

constexpr uint32_t Word(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}

constexpr uint32_t Rotr(uint32_t w, int n)
{
    return n == 0 ? w : (w >> n) | (w << (32 - n));
}

// Te[k][x]: SubBytes and MixColumns of byte x in row k, as a big-endian column.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeEncryptTables()
{
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = Sbox[x];
        uint32_t w = Word(Mul(s, 2), s, s, Mul(s, 3));
        for (int k = 0; k < 4; ++k)
            t[k][x] = Rotr(w, 8 * k);
    }
    return t;
}

// Td[k][x]: InvSubBytes and InvMixColumns of byte x in row k.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeDecryptTables()
{
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = InverseSbox[x];
        uint32_t w = Word(Mul(s, 14), Mul(s, 9), Mul(s, 13), Mul(s, 11));
        for (int k = 0; k < 4; ++k)
            t[k][x] = Rotr(w, 8 * k);
    }
    return t;
}

inline constexpr std::array<std::array<uint32_t, 256>, 4> Te = MakeEncryptTables();
inline constexpr std::array<std::array<uint32_t, 256>, 4> Td = MakeDecryptTables();

}  // namespace CipherMill::AesTables
