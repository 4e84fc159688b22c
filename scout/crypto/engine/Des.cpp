/*
 * Implements DES and the three-pass EDE form on 8-byte big-endian blocks. The permutations are
 * built into look-up tables at compile time: IP and its inverse become byte-indexed tables, and
 * each S-box is merged with P into Sp. PLUM_desSetKey stores its sixteen subkeys at slots first +
 * step × round, so one schedule layout covers both directions. PLUM_desCryptBlock always applies
 * the slots in order 0 to 15. The triple form chains three such schedules, each built for its own
 * direction.
 */
#include "scout/crypto/engine/Des.h"

#include <array>

namespace {

// The standard's tables, bit positions counted from 1 at the most significant bit.
constexpr uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
                            14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
                            27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                             35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                             46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                             26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                             51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t Shifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t S[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2,  8, 4, 6, 15, 11, 1, 10, 9, 3,  14, 5,  0, 12, 7, 1, 15, 13, 8, 10, 3,  7, 4,  12, 5,  6, 11, 0, 14, 9, 2,
     7,  11, 4, 1, 9, 12, 14, 2, 0,  6, 10, 13, 15, 3, 5,  8, 2, 1,  14, 7, 4,  10, 8, 13, 15, 12, 9, 0,  3, 5,  6, 11},
};

using Perm64 = std::array<std::array<uint64_t, 256>, 8>;

// table[b][v]: the output bits that byte b of value v contributes, so a 64-bit
// permutation costs eight look-ups.
constexpr Perm64 MakePermutation(const uint8_t* sourceOfOutput)
{
    // Each output bit o takes input bit `in` (0-based here). Every byte value v that has that bit
    // set gets output bit o in the row for the byte holding it. Example: IP[0] = 58 gives in = 57,
    // so row 7 and mask 0x40; every v with 0x40 set contributes bit 63.
    Perm64 t{};
    for (int o = 0; o < 64; ++o) {
        int in = sourceOfOutput[o] - 1;
        for (int v = 0; v < 256; ++v)
            if (v & (0x80 >> (in % 8)))
                t[in / 8][v] |= uint64_t(1) << (63 - o);
    }
    return t;
}

// If output position o takes input bit perm[o], the inverse sends that bit back to o. Example:
// IP[0] = 58 makes inv[57] = 1.
constexpr std::array<uint8_t, 64> InverseOf(const uint8_t* perm)
{
    std::array<uint8_t, 64> inv{};
    for (int o = 0; o < 64; ++o)
        inv[perm[o] - 1] = static_cast<uint8_t>(o + 1);
    return inv;
}

constexpr std::array<uint8_t, 64> FP = InverseOf(IP);
constexpr Perm64 IpTable = MakePermutation(IP);
constexpr Perm64 FpTable = MakePermutation(FP.data());

// SP[i][v]: S-box i on the 6-bit group v, followed by P.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeSp()
{
    std::array<std::array<uint32_t, 64>, 8> t{};
    for (int i = 0; i < 8; ++i)
        for (int v = 0; v < 64; ++v) {
            // The row is the group's outer bits (0x20 and 0x01) and the column its middle four.
            // Example: v = 0x21 gives row 3, column 0.
            int row = ((v & 0x20) >> 4) | (v & 1);
            int col = (v >> 1) & 0xF;
            // The S-box's four output bits go to 1-based bits 4i+1 to 4i+4, with i = 0 in the top
            // nibble. The loop below applies P: output bit j+1 takes input bit P[j], which sits at
            // shift 32 - P[j].
            uint32_t s = uint32_t(S[i][row * 16 + col]) << (28 - 4 * i);
            uint32_t out = 0;
            for (int j = 0; j < 32; ++j)
                if (s & (uint32_t(1) << (32 - P[j])))
                    out |= uint32_t(1) << (31 - j);
            t[i][v] = out;
        }
    return t;
}

constexpr auto Sp = MakeSp();

// Row b of the table is indexed by the b-th byte from the top, so all 64 bits are permuted with
// eight look-ups.
inline uint64_t Permute(const Perm64& t, uint64_t x)
{
    uint64_t r = 0;
    for (int b = 0; b < 8; ++b)
        r |= t[b][(x >> (56 - 8 * b)) & 0xFF];
    return r;
}

// The mask turns a negative count into a right rotation (-1 becomes 31). The zero test avoids a
// 32-bit shift, which C++ leaves undefined.
inline uint32_t Rotl(uint32_t w, int n)
{
    n &= 31;
    return n == 0 ? w : (w << n) | (w >> (32 - n));
}

// Rotating left by 4i - 1 brings R's 1-based bit 4i to the top, so the top six bits are E's group
// i. For i = 0 that is bits 32, 1, 2, 3, 4, 5. Each group is XORed with the matching subkey group
// and looked up in Sp.
inline uint32_t F(uint32_t r, const uint32_t* k)
{
    // Group i of E(R) is R's bits 4i .. 4i+5 (1-based, wrapping).
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        uint32_t group = Rotl(r, 4 * i - 1) >> 26;
        // Subkey group i sits in the low six bits of byte i % 4, counted from the top, of word i /
        // 4. This is the layout PLUM_desSetKey writes.
        uint32_t key = (k[i / 4] >> (24 - 8 * (i % 4))) & 0x3F;
        out |= Sp[i][group ^ key];
    }
    return out;
}

// Big-endian: p[0] becomes the most significant byte.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i)
        x = x << 8 | p[i];
    return x;
}

inline void Store64(uint8_t* p, uint64_t x)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = uint8_t(x);
        x >>= 8;
    }
}

// Position 1 is the top bit of a value `width` bits wide, matching the numbering of the tables.
inline int Bit(uint64_t x, int position, int width)  // 1-based from the top
{
    return int((x >> (width - position)) & 1);
}

}  // namespace

// PC1 picks 56 of the 64 key bits, dropping the parity bits, and splits them into the 28-bit
// halves C and D. Each round rotates both halves by its Shifts count, and PC2 selects 48 bits,
// which are packed as eight 6-bit groups. With (15, -1), round 0's key lands in slot 15, which
// reverses the order for decryption. Always returns 0.
int PLUM_desSetKey(PLUM_DesSchedule* schedule, const uint8_t* key8, int first, int step)
{
    uint64_t key = Load64(key8);
    uint64_t cd = 0;
    for (int i = 0; i < 56; ++i)
        cd = cd << 1 | uint64_t(Bit(key, PC1[i], 64));
    // C is the top 28 of the 56 selected bits, D the bottom 28.
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = uint32_t(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < Shifts[round]; ++s) {
            // A 28-bit rotation; the mask drops the bit shifted out past bit 27.
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t joined = uint64_t(c) << 28 | d;
        uint64_t k = 0;
        for (int i = 0; i < 48; ++i)
            k = k << 1 | uint64_t(Bit(joined, PC2[i], 56));
        uint32_t words[2] = {0, 0};
        for (int g = 0; g < 8; ++g)
            words[g / 4] |= uint32_t((k >> (42 - 6 * g)) & 0x3F) << (24 - 8 * (g % 4));
        int slot = first + step * round;
        schedule->subkeys[2 * slot] = words[0];
        schedule->subkeys[2 * slot + 1] = words[1];
    }
    return 0;
}

// The whole input is loaded before anything is stored, so in and out may be the same buffer.
int PLUM_desCryptBlock(const PLUM_DesSchedule* schedule, const uint8_t* in, uint8_t* out)
{
    uint64_t x = Permute(IpTable, Load64(in));
    uint32_t l = uint32_t(x >> 32);
    uint32_t r = uint32_t(x);
    for (int round = 0; round < 16; ++round) {
        uint32_t t = l ^ F(r, schedule->subkeys + 2 * round);
        l = r;
        r = t;
    }
    // Putting r in the high half undoes the swap of the last round before the final permutation.
    Store64(out, Permute(FpTable, uint64_t(r) << 32 | l));
    return 0;
}

// Any length other than 24 reuses K1 as K3, so the key must hold at least 16 bytes. A direction of
// 0 or more builds E(K1), D(K2), E(K3); a negative direction builds D(K3), E(K2), D(K1), so each
// pass gets the schedule order it needs.
int PLUM_tdesSetKey(PLUM_TdesSchedule* schedule, const uint8_t* key, int keyLength, int direction)
{
    const uint8_t* k1 = key;
    const uint8_t* k2 = key + 8;
    const uint8_t* k3 = keyLength == 24 ? key + 16 : key;
    if (direction >= 0) {
        PLUM_desSetKey(&schedule->pass[0], k1, 0, 1);
        PLUM_desSetKey(&schedule->pass[1], k2, 15, -1);
        PLUM_desSetKey(&schedule->pass[2], k3, 0, 1);
    } else {
        PLUM_desSetKey(&schedule->pass[0], k3, 15, -1);
        PLUM_desSetKey(&schedule->pass[1], k2, 0, 1);
        PLUM_desSetKey(&schedule->pass[2], k1, 15, -1);
    }
    return 0;
}

int PLUM_tdesCryptBlock(const PLUM_TdesSchedule* schedule, const uint8_t* in, uint8_t* out)
{
    // The middle pass reads and writes t in place, which PLUM_desCryptBlock permits.
    uint8_t t[8];
    PLUM_desCryptBlock(&schedule->pass[0], in, t);
    PLUM_desCryptBlock(&schedule->pass[1], t, t);
    PLUM_desCryptBlock(&schedule->pass[2], t, out);
    return 0;
}
