/*
 * Implements AES key expansion and single-block encryption and decryption with the 32-bit lookup
 * tables Te, Td and the S-boxes from AesTables. Key setup writes 4 × (rounds + 1) big-endian words
 * into a caller buffer of up to 60 words and returns the round count. The block functions need
 * that same count passed back in. The decryption schedule is the encryption one with its round
 * keys reversed and InvMixColumns applied to the inner keys, so decryption runs the same round
 * shape over Td. Each block function reads the whole input into s0..s3 before writing any output.
 */
#include "scout/crypto/engine/Aes.h"

#include "scout/crypto/engine/AesTables.h"

using namespace CipherMill::AesTables;

namespace {

inline uint32_t Load(const uint8_t* p)
{
    // Big-endian: the bytes 01 02 03 04 load as 0x01020304, and Store writes them back in the same
    // order.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void Store(uint8_t* p, uint32_t w)
{
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

inline uint32_t SubWord(uint32_t w)
{
    return Word(Sbox[w >> 24], Sbox[(w >> 16) & 0xFF], Sbox[(w >> 8) & 0xFF], Sbox[w & 0xFF]);
}

}  // namespace

int PLUM_aesSetEncryptKey(uint32_t* rk, const uint8_t* key, int bits)
{
    int nk;
    int rounds;
    // nk is the key length in words. For example, 192 bits gives nk = 6 and 12 rounds, so the
    // schedule has 52 words.
    switch (bits) {
    case 128:
        nk = 4;
        rounds = 10;
        break;
    case 192:
        nk = 6;
        rounds = 12;
        break;
    case 256:
        nk = 8;
        rounds = 14;
        break;
    default:
        // On an unsupported length, rk is left untouched and 0 tells the caller to stop.
        return 0;
    }
    for (int i = 0; i < nk; ++i)
        rk[i] = Load(key + 4 * i);
    uint8_t rcon = 1;
    // Each new word is the word nk places back XORed with a transform of the previous word.
    for (int i = nk; i < 4 * (rounds + 1); ++i) {
        uint32_t t = rk[i - 1];
        if (i % nk == 0) {
            // Every nk-th word gets RotWord (rotate left one byte), SubWord and rcon in the top
            // byte. rcon doubles in GF(2^8) each time: 1, 2, 4, …, 0x80, then Xtime gives 0x1B and
            // 0x36.
            t = SubWord((t << 8) | (t >> 24)) ^ (uint32_t(rcon) << 24);
            rcon = Xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            // Only 256-bit keys (nk = 8) get this extra SubWord, at i % 8 == 4.
            t = SubWord(t);
        }
        rk[i] = rk[i - nk] ^ t;
    }
    return rounds;
}

int PLUM_aesSetDecryptKey(uint32_t* rk, const uint8_t* key, int bits)
{
    int rounds = PLUM_aesSetEncryptKey(rk, key, bits);
    if (rounds == 0)
        return 0;
    // Round keys in reverse order ...
    for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4)
        for (int k = 0; k < 4; ++k) {
            // Swaps four-word groups from both ends. With 10 rounds, i runs 0..16 and j runs
            // 40..24, so the middle group 20 stays in place.
            uint32_t t = rk[i + k];
            rk[i + k] = rk[j + k];
            rk[j + k] = t;
        }
    // ... and InvMixColumns on every inner one (Td undoes the S-box first).
    for (int i = 4; i < 4 * rounds; ++i) {
        // Words 0..3 and the last group are skipped because the first and last AddRoundKey are not
        // next to a MixColumns step.
        uint32_t w = rk[i];
        rk[i] =
            Td[0][Sbox[w >> 24]] ^ Td[1][Sbox[(w >> 16) & 0xFF]] ^ Td[2][Sbox[(w >> 8) & 0xFF]] ^ Td[3][Sbox[w & 0xFF]];
    }
    return rounds;
}

void PLUM_aesEncryptBlock(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out)
{
    const auto& T0 = Te[0];
    const auto& T1 = Te[1];
    const auto& T2 = Te[2];
    const auto& T3 = Te[3];
    uint32_t s0 = Load(in) ^ rk[0];
    uint32_t s1 = Load(in + 4) ^ rk[1];
    uint32_t s2 = Load(in + 8) ^ rk[2];
    uint32_t s3 = Load(in + 12) ^ rk[3];
    // These are rounds − 1 full rounds. Output column i takes row 0 from column i, row 1 from i+1,
    // row 2 from i+2 and row 3 from i+3, which is ShiftRows folded into the table lookups.
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        uint32_t t0 = T0[s0 >> 24] ^ T1[(s1 >> 16) & 0xFF] ^ T2[(s2 >> 8) & 0xFF] ^ T3[s3 & 0xFF] ^ rk[0];
        uint32_t t1 = T0[s1 >> 24] ^ T1[(s2 >> 16) & 0xFF] ^ T2[(s3 >> 8) & 0xFF] ^ T3[s0 & 0xFF] ^ rk[1];
        uint32_t t2 = T0[s2 >> 24] ^ T1[(s3 >> 16) & 0xFF] ^ T2[(s0 >> 8) & 0xFF] ^ T3[s1 & 0xFF] ^ rk[2];
        uint32_t t3 = T0[s3 >> 24] ^ T1[(s0 >> 16) & 0xFF] ^ T2[(s1 >> 8) & 0xFF] ^ T3[s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    // The final round has no MixColumns, so it uses plain S-box bytes and the last four key words.
    rk += 4;
    const auto& S = Sbox;
    Store(out, Word(S[s0 >> 24], S[(s1 >> 16) & 0xFF], S[(s2 >> 8) & 0xFF], S[s3 & 0xFF]) ^ rk[0]);
    Store(out + 4, Word(S[s1 >> 24], S[(s2 >> 16) & 0xFF], S[(s3 >> 8) & 0xFF], S[s0 & 0xFF]) ^ rk[1]);
    Store(out + 8, Word(S[s2 >> 24], S[(s3 >> 16) & 0xFF], S[(s0 >> 8) & 0xFF], S[s1 & 0xFF]) ^ rk[2]);
    Store(out + 12, Word(S[s3 >> 24], S[(s0 >> 16) & 0xFF], S[(s1 >> 8) & 0xFF], S[s2 & 0xFF]) ^ rk[3]);
}

void PLUM_aesDecryptBlock(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out)
{
    const auto& T0 = Td[0];
    const auto& T1 = Td[1];
    const auto& T2 = Td[2];
    const auto& T3 = Td[3];
    uint32_t s0 = Load(in) ^ rk[0];
    uint32_t s1 = Load(in + 4) ^ rk[1];
    uint32_t s2 = Load(in + 8) ^ rk[2];
    uint32_t s3 = Load(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // The inverse shift goes the other way: row 1 comes from column i−1, so t0 reads s3.
        uint32_t t0 = T0[s0 >> 24] ^ T1[(s3 >> 16) & 0xFF] ^ T2[(s2 >> 8) & 0xFF] ^ T3[s1 & 0xFF] ^ rk[0];
        uint32_t t1 = T0[s1 >> 24] ^ T1[(s0 >> 16) & 0xFF] ^ T2[(s3 >> 8) & 0xFF] ^ T3[s2 & 0xFF] ^ rk[1];
        uint32_t t2 = T0[s2 >> 24] ^ T1[(s1 >> 16) & 0xFF] ^ T2[(s0 >> 8) & 0xFF] ^ T3[s3 & 0xFF] ^ rk[2];
        uint32_t t3 = T0[s3 >> 24] ^ T1[(s2 >> 16) & 0xFF] ^ T2[(s1 >> 8) & 0xFF] ^ T3[s0 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto& S = InverseSbox;
    Store(out, Word(S[s0 >> 24], S[(s3 >> 16) & 0xFF], S[(s2 >> 8) & 0xFF], S[s1 & 0xFF]) ^ rk[0]);
    Store(out + 4, Word(S[s1 >> 24], S[(s0 >> 16) & 0xFF], S[(s3 >> 8) & 0xFF], S[s2 & 0xFF]) ^ rk[1]);
    Store(out + 8, Word(S[s2 >> 24], S[(s1 >> 16) & 0xFF], S[(s0 >> 8) & 0xFF], S[s3 & 0xFF]) ^ rk[2]);
    Store(out + 12, Word(S[s3 >> 24], S[(s2 >> 16) & 0xFF], S[(s1 >> 8) & 0xFF], S[s0 & 0xFF]) ^ rk[3]);
}
