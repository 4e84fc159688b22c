/*
 * Produces the SNOW 2.0 key stream. The alpha and alpha-inverse multiplication tables and the four
 * S tables are all built at compile time. Clock advances the register and the machine by one step,
 * and both public generators clock once per word. The register is a ring of 16 words read through
 * At relative to position, so a step writes one word and moves position instead of shifting all of
 * them. PLUM_snowInit loads the key and IV and runs 32 clocks with the machine's output fed back
 * in; it must run before any key-stream call.
 */
#include "scout/crypto/engine/Snow2.h"

#include <array>

#include "scout/crypto/engine/AesTables.h"

namespace {

// GF(2^8) of the register words, modulo x^8 + x^7 + x^5 + x^3 + 1; beta = x.
constexpr uint8_t MulBeta(uint8_t c, int power)
{
    // Multiplies by beta power times. Each step is a shift, and when the top bit falls out, an XOR
    // with 0xA9, the low terms of the polynomial. With c = 0x80 and power 1, the result is 0xA9.
    for (int k = 0; k < power; ++k)
        c = static_cast<uint8_t>((c << 1) ^ ((c & 0x80) ? 0xA9 : 0));
    return c;
}

// alpha * w = (w << 8) ^ MulA[w >> 24]; alpha^-1 * w = (w >> 8) ^ DivA[w & 0xFF].
constexpr std::array<uint32_t, 256> MakeAlphaTable(int p3, int p2, int p1, int p0)
{
    // Entry c packs c times beta^p3, beta^p2, beta^p1 and beta^p0, from the high byte down.
    std::array<uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<uint8_t>(c);
        t[c] = uint32_t(MulBeta(b, p3)) << 24 | uint32_t(MulBeta(b, p2)) << 16 | uint32_t(MulBeta(b, p1)) << 8 |
               MulBeta(b, p0);
    }
    return t;
}

constexpr auto MulA = MakeAlphaTable(23, 245, 48, 239);
constexpr auto DivA = MakeAlphaTable(16, 39, 6, 64);

// S(w): the AES S-box on each byte, then the AES column mixing, byte 0 being
// the least significant one. T[k][x] is byte k's share.
constexpr std::array<std::array<uint32_t, 256>, 4> MakeSTables()
{
    using CipherMill::AesTables::Mul;
    using CipherMill::AesTables::Sbox;
    constexpr uint8_t M[4][4] = {{2, 3, 1, 1}, {1, 2, 3, 1}, {1, 1, 2, 3}, {3, 1, 1, 2}};
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < 256; ++x) {
            uint32_t w = 0;
            for (int row = 0; row < 4; ++row)
                w |= uint32_t(Mul(Sbox[x], M[row][k])) << (8 * row);
            t[k][x] = w;
        }
    return t;
}

constexpr auto T = MakeSTables();

inline uint32_t S(uint32_t w)
{
    return T[0][w & 0xFF] ^ T[1][(w >> 8) & 0xFF] ^ T[2][(w >> 16) & 0xFF] ^ T[3][w >> 24];
}

inline uint32_t Load(const uint8_t* p)
{
    // Big-endian: key and IV bytes are read most significant first.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline uint32_t& At(PLUM_SnowContext* ctx, uint32_t i)
{
    // Index i is relative to the current s0. With position 14, At(ctx, 3) is s[1].
    return ctx->s[(ctx->position + i) & 15];
}

// One clock: shift the register (feeding in `extra`), then step the machine.
inline void Clock(PLUM_SnowContext* ctx, uint32_t extra)
{
    uint32_t s0 = At(ctx, 0);
    uint32_t s11 = At(ctx, 11);
    // The new word goes into s0's slot, which becomes index 15, the newest word, once position
    // advances below.
    At(ctx, 0) = ((s0 << 8) ^ MulA[s0 >> 24]) ^ At(ctx, 2) ^ ((s11 >> 8) ^ DivA[s11 & 0xFF]) ^ extra;
    // Both machine registers update from their old values. r1's new value is computed before r2 is
    // overwritten, and r2 takes S of the old r1.
    uint32_t r1 = ctx->r2 + At(ctx, 5);
    ctx->r2 = S(ctx->r1);
    ctx->r1 = r1;
    ctx->position = (ctx->position + 1) & 15;
}

}  // namespace

int PLUM_snowInit(PLUM_SnowContext* ctx, const uint8_t* key, uint32_t keyLength, const uint8_t* iv)
{
    uint32_t* s = ctx->s;
    if (keyLength == 32) {
        for (int i = 0; i < 8; ++i) {
            // A 32-byte key puts its words in s15 down to s8, first word in s15, and their
            // complements in s7 down to s0. Any other length is read as 16 bytes: its four words
            // are written twice, alternating plain and complemented.
            s[15 - i] = Load(key + 4 * i);
            s[7 - i] = ~s[15 - i];
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            uint32_t k = Load(key + 4 * i);
            s[15 - i] = k;
            s[11 - i] = ~k;
            s[7 - i] = k;
            s[3 - i] = ~k;
        }
    }
    s[15] ^= Load(iv + 12);
    s[12] ^= Load(iv + 8);
    s[10] ^= Load(iv + 4);
    s[9] ^= Load(iv);
    ctx->r1 = 0;
    ctx->r2 = 0;
    ctx->position = 0;
    // The 32 initial clocks feed the machine's output into the register, so key and IV reach every
    // word before any key stream is produced.
    for (int i = 0; i < 32; ++i) {
        uint32_t f = (At(ctx, 15) + ctx->r1) ^ ctx->r2;
        Clock(ctx, f);
    }
    ctx->position = 0;
    ctx->outputFlag = 0;
    return 0;
}

int PLUM_snowKeystreamWord(PLUM_SnowContext* ctx, uint32_t* word)
{
    // The register is clocked before the word is formed, so the first word after Init comes from
    // the 33rd step.
    Clock(ctx, 0);
    *word = (At(ctx, 15) + ctx->r1) ^ ctx->r2 ^ At(ctx, 0);
    return 0;
}

int PLUM_snowKeystreamBlock(PLUM_SnowContext* ctx, uint32_t* words16)
{
    // Sixteen clocks go once round the ring, which is why the position ends where it started.
    for (int i = 0; i < 16; ++i)
        PLUM_snowKeystreamWord(ctx, &words16[i]);
    return 0;
}
