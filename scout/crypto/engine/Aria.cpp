/*
 * Implements the ARIA key schedule and block cipher over 16-byte arrays, with byte 0 as the most
 * significant. The second S-box and its inverse are built at compile time, and the AES S-box is
 * reused. Each round adds a key, applies the odd or even substitution layer, then the diffusion
 * layer. Key expansion runs three rounds over the two key halves to get W0..W3, and each round key
 * is one W XORed with a rotated neighbour. Decryption reuses PLUM_ariaCryptBlock with a schedule
 * reversed and diffused by PLUM_ariaExpandDecKey. The round-key buffer must hold 16 × (rounds + 1)
 * bytes.
 */
#include "scout/crypto/engine/Aria.h"

#include <array>
#include <cstring>

#include "scout/crypto/engine/AesTables.h"

namespace {

using Block = std::array<uint8_t, 16>;
using CipherMill::AesTables::InverseSbox;
using CipherMill::AesTables::Mul;
using CipherMill::AesTables::Sbox;

// The second S-box: x^247 in the AES field, then an affine map whose matrix
// columns (images of bits 0 to 7) are below, plus 0xE2.
constexpr std::array<uint8_t, 256> MakeSbox2()
{
    // Each set bit b of the power y XORs Columns[b] into r, which starts at the constant.
    constexpr uint8_t Columns[8] = {0xAC, 0xC5, 0x12, 0xCF, 0x5B, 0x5F, 0x85, 0xEE};
    std::array<uint8_t, 256> s{};
    for (int x = 0; x < 256; ++x) {
        uint8_t y = 1;
        uint8_t base = static_cast<uint8_t>(x);
        // Square-and-multiply over the bits of 247, lowest bit first. base is squared at each step
        // and multiplied into y where the bit is set.
        for (int e = 247; e; e >>= 1) {
            if (e & 1)
                y = Mul(y, base);
            base = Mul(base, base);
        }
        // Zero maps to zero before the affine step, so Sbox2[0] is 0xE2.
        if (x == 0)
            y = 0;
        uint8_t r = 0xE2;
        for (int b = 0; b < 8; ++b)
            if (y & (1 << b))
                r ^= Columns[b];
        s[x] = r;
    }
    return s;
}

constexpr std::array<uint8_t, 256> Sbox2 = MakeSbox2();

// The inverse is complete only if s is a permutation; any value s never produces would stay 0.
constexpr std::array<uint8_t, 256> InvertBox(const std::array<uint8_t, 256>& s)
{
    std::array<uint8_t, 256> inv{};
    for (int x = 0; x < 256; ++x)
        inv[s[x]] = static_cast<uint8_t>(x);
    return inv;
}

constexpr std::array<uint8_t, 256> InverseSbox2 = InvertBox(Sbox2);

// Substitution layers: type 1 is (SB1, SB2, SB1^-1, SB2^-1) repeated, type 2
// is (SB1^-1, SB2^-1, SB1, SB2).
void SubstituteOdd(Block& x)
{
    // The same four-box pattern repeats over each group of four bytes.
    for (int i = 0; i < 16; i += 4) {
        x[i] = Sbox[x[i]];
        x[i + 1] = Sbox2[x[i + 1]];
        x[i + 2] = InverseSbox[x[i + 2]];
        x[i + 3] = InverseSbox2[x[i + 3]];
    }
}

void SubstituteEven(Block& x)
{
    for (int i = 0; i < 16; i += 4) {
        x[i] = InverseSbox[x[i]];
        x[i + 1] = InverseSbox2[x[i + 1]];
        x[i + 2] = Sbox[x[i + 2]];
        x[i + 3] = Sbox2[x[i + 3]];
    }
}

// The diffusion layer, an involution: each output byte is the sum of seven inputs.
constexpr uint8_t Diffusion[16][7] = {
    {3, 4, 6, 8, 9, 13, 14},  {2, 5, 7, 8, 9, 12, 15},  {1, 4, 6, 10, 11, 12, 15}, {0, 5, 7, 10, 11, 13, 14},
    {0, 2, 5, 8, 11, 14, 15}, {1, 3, 4, 9, 10, 14, 15}, {0, 2, 7, 9, 10, 12, 13},  {1, 3, 6, 8, 11, 12, 13},
    {0, 1, 4, 7, 10, 13, 15}, {0, 1, 5, 6, 11, 12, 14}, {2, 3, 5, 6, 8, 13, 15},   {2, 3, 4, 7, 9, 12, 14},
    {1, 2, 6, 7, 9, 11, 12},  {0, 3, 6, 7, 8, 10, 13},  {0, 3, 4, 5, 9, 11, 14},   {1, 2, 4, 5, 8, 10, 15},
};

// Builds a new block, so x is only read. Byte i of the output is the XOR of the seven listed bytes
// of x.
Block Diffuse(const Block& x)
{
    Block y{};
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 7; ++k)
            y[i] ^= x[Diffusion[i][k]];
    return y;
}

Block Xor(const Block& a, const Block& b)
{
    Block r;
    for (int i = 0; i < 16; ++i)
        r[i] = a[i] ^ b[i];
    return r;
}

// Round shape: key XOR, then substitution, then diffusion.
Block RoundOdd(const Block& d, const Block& k)
{
    Block x = Xor(d, k);
    SubstituteOdd(x);
    return Diffuse(x);
}

Block RoundEven(const Block& d, const Block& k)
{
    Block x = Xor(d, k);
    SubstituteEven(x);
    return Diffuse(x);
}

// The 128-bit value rotated right by n bits.
Block RotateRight(const Block& x, int n)
{
    // For n = 19, bytes = 2 and bits = 3, so r[i] = x[i−2] >> 3 | x[i−3] << 5. Adding 16 and 32
    // keeps the indices non-negative: with n = 109, r[0] reads x[3] and x[2].
    Block r{};
    int bytes = n / 8;
    int bits = n % 8;
    for (int i = 0; i < 16; ++i) {
        uint8_t hi = x[(i - bytes + 16) % 16];
        uint8_t lo = x[(i - bytes - 1 + 32) % 16];
        r[i] = bits ? static_cast<uint8_t>((hi >> bits) | (lo << (8 - bits))) : hi;
    }
    return r;
}

// Three 16-byte constants. The key length picks which one is used first.
constexpr uint8_t Constants[3][16] = {
    {0x51, 0x7c, 0xc1, 0xb7, 0x27, 0x22, 0x0a, 0x94, 0xfe, 0x13, 0xab, 0xe8, 0xfa, 0x9a, 0x6e, 0xe0},
    {0x6d, 0xb1, 0x4a, 0xcc, 0x9e, 0x21, 0xc8, 0x20, 0xff, 0x28, 0xb1, 0xd5, 0xef, 0x5d, 0xe2, 0xb0},
    {0xdb, 0x92, 0x37, 0x1d, 0x21, 0x26, 0xe9, 0x70, 0x03, 0x24, 0x97, 0x75, 0x04, 0xe8, 0xc9, 0x0e},
};

// Copies 16 bytes, so p must point to at least that many.
Block ToBlock(const uint8_t* p)
{
    Block b;
    std::memcpy(b.data(), p, 16);
    return b;
}

}  // namespace

int PLUM_ariaExpandEncKey(const uint8_t* key, uint8_t* roundKeys, int bits)
{
    if (bits != 128 && bits != 192 && bits != 256)
        return 0;
    // 128 bits gives 12 rounds, 192 gives 14 and 256 gives 16.
    int rounds = (bits + 256) / 32;
    int first = (bits - 128) / 64;  // constant that starts the cyclic order
    Block kl = ToBlock(key);
    Block kr{};
    // kr takes the key bytes past the first 16: none for 128 bits (kr stays zero), 8 for 192 (the
    // rest stays zero) and 16 for 256.
    std::memcpy(kr.data(), key + 16, (bits - 128) / 8);
    Block c1 = ToBlock(Constants[first]);
    Block c2 = ToBlock(Constants[(first + 1) % 3]);
    Block c3 = ToBlock(Constants[(first + 2) % 3]);
    Block w[4];
    w[0] = kl;
    w[1] = Xor(RoundOdd(w[0], c1), kr);
    w[2] = Xor(RoundEven(w[1], c2), w[0]);
    w[3] = Xor(RoundOdd(w[2], c3), w[1]);
    // ek(4g + i + 1) = W[i] ^ (W[i + 1] rotated), by 19, 31, 67 (<<< 61), 97 (<<< 31) and 109 (<<< 19) bits.
    constexpr int Rotations[5] = {19, 31, 67, 97, 109};
    // Writes rounds + 1 keys. The rotation is chosen by n / 4: keys 0–3 use 19 bits, 4–7 use 31,
    // 8–11 use 67, 12–15 use 97, and only the 16th key of a 256-bit key uses 109. For example, key
    // 5 is w[1] ^ (w[2] rotated right by 31).
    for (int n = 0; n <= rounds; ++n) {
        int i = n % 4;
        Block k = Xor(w[i], RotateRight(w[(i + 1) % 4], Rotations[n / 4]));
        std::memcpy(roundKeys + 16 * n, k.data(), 16);
    }
    return rounds;
}

int PLUM_ariaExpandDecKey(const uint8_t* key, uint8_t* roundKeys, int bits)
{
    int rounds = PLUM_ariaExpandEncKey(key, roundKeys, bits);
    if (rounds == 0)
        return 0;
    uint8_t* first = roundKeys;
    // The outer keys trade places unchanged because they are not next to a diffusion layer.
    uint8_t* last = roundKeys + 16 * rounds;
    for (int i = 0; i < 16; ++i)
        std::swap(first[i], last[i]);
    // Swaps keys k and rounds − k and diffuses both. With an even round count, the middle key (k =
    // 6 when rounds is 12) is written twice with the same single Diffuse.
    for (int k = 1; k <= rounds / 2; ++k) {
        Block a = Diffuse(ToBlock(roundKeys + 16 * k));
        Block b = Diffuse(ToBlock(roundKeys + 16 * (rounds - k)));
        std::memcpy(roundKeys + 16 * k, b.data(), 16);
        std::memcpy(roundKeys + 16 * (rounds - k), a.data(), 16);
    }
    return rounds;
}

void PLUM_ariaCryptBlock(const uint8_t* in, int rounds, const uint8_t* roundKeys, uint8_t* out)
{
    // The input is copied first, so out may equal in.
    Block x = ToBlock(in);
    for (int r = 0; r < rounds - 1; ++r)
        x = (r % 2 == 0) ? RoundOdd(x, ToBlock(roundKeys + 16 * r)) : RoundEven(x, ToBlock(roundKeys + 16 * r));
    // The last round replaces diffusion with a second key XOR.
    x = Xor(x, ToBlock(roundKeys + 16 * (rounds - 1)));
    SubstituteEven(x);
    x = Xor(x, ToBlock(roundKeys + 16 * rounds));
    std::memcpy(out, x.data(), 16);
}
