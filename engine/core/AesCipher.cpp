/*
 * Implements AES on 32-bit words from lookup tables that are computed on first use rather than
 * stored. It provides key schedules for the forward cipher and the equivalent inverse cipher,
 * single-block transforms, and whole-buffer ECB or CBC processing. AesCrypt checks its arguments,
 * fills an AesContext through AesInitBoth, then passes each 16-byte block through AesEncryptBlock
 * or AesDecryptBlock and does the CBC chaining itself. Every routine reads the one shared Tables
 * instance through T(). The decryption schedule is the encryption schedule reversed and then
 * passed through InvMixColumns, so AesExpandDecryptKey calls AesExpandEncryptKey first.
 */
#include "engine/core/AesCipher.h"

#include "engine/core/ByteRoutines.h"

namespace {

// The round tables, made once from the S-box: four combined tables for each
// direction, the S-box and its inverse, and the round constants.
struct Tables {
    BYTE sbox[256];
    BYTE inverse[256];
    // te[k][a] is the column that SubBytes and MixColumns make from byte a, rotated right by 8k
    // bits, so one round of a column costs four lookups and XORs.
    uint32_t te[4][256];
    // Built the same way from the inverse S-box with the InvMixColumns coefficients.
    uint32_t td[4][256];
    // Each constant sits in the top byte, where it meets the first byte of the rotated word in the
    // key schedule.
    uint32_t rcon[10];
};

// Multiplication in GF(2^8) by shift and add: each set bit of b adds the current a, and a doubles
// with reduction by 0x1B when its top bit falls out. For example, Times(0x57, 0x13) = 0x57 ^ 0xAE
// ^ 0x07 = 0xFE.
BYTE Times(BYTE a, BYTE b)
{
    BYTE product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = static_cast<BYTE>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

uint32_t RotateRight8(uint32_t word)
{
    return (word >> 8) | (word << 24);
}

Tables Build()
{
    Tables t{};
    // The multiplicative inverse through powers of the generator 3, then the affine map.
    BYTE power[255], log[256] = {};
    // 3 generates all 255 nonzero elements, so power and log cover each of them; log[0] is never
    // read, because a == 0 is handled separately below.
    BYTE x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = static_cast<BYTE>(i);
        x = Times(x, 3);
    }
    for (int a = 0; a < 256; ++a) {
        // The inverse is 3 to the power 255 - log a; the % 255 maps a == 1 (log 0) to power[0] =
        // 1.
        BYTE inv = a == 0 ? 0 : power[(255 - log[a]) % 255];
        BYTE s = inv;
        // The affine map XORs the inverse with its left rotations by 1 to 4 and then with 0x63.
        // For a = 1 this is 0x01 ^ 0x02 ^ 0x04 ^ 0x08 ^ 0x10 ^ 0x63 = 0x7C; for a = 0 it is just
        // 0x63.
        for (int shift = 1; shift <= 4; ++shift)
            s ^= static_cast<BYTE>((inv << shift) | (inv >> (8 - shift)));
        s ^= 0x63;
        t.sbox[a] = s;
        // The S-box is a permutation, so this writes every entry of inverse exactly once.
        t.inverse[s] = static_cast<BYTE>(a);
    }
    for (int a = 0; a < 256; ++a) {
        const BYTE s = t.sbox[a];
        // The big-endian column (2s, s, s, 3s) is MixColumns applied to a byte in the top row;
        // rotating it gives the other three rows.
        const uint32_t e = (uint32_t(Times(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | Times(s, 3);
        const BYTE i = t.inverse[a];
        // (14i, 9i, 13i, 11i) is the InvMixColumns column of the inverse-substituted byte.
        const uint32_t d = (uint32_t(Times(i, 14)) << 24) | (uint32_t(Times(i, 9)) << 16) |
                           (uint32_t(Times(i, 13)) << 8) | Times(i, 11);
        t.te[0][a] = e;
        t.td[0][a] = d;
        for (int k = 1; k < 4; ++k) {
            t.te[k][a] = RotateRight8(t.te[k - 1][a]);
            t.td[k][a] = RotateRight8(t.td[k - 1][a]);
        }
    }
    // This yields 0x01 through 0x80 and then 0x1B and 0x36 by doubling with reduction; AES-128
    // needs all ten.
    BYTE r = 1;
    for (uint32_t& c : t.rcon) {
        c = uint32_t(r) << 24;
        r = Times(r, 2);
    }
    return t;
}

const Tables& T()
{
    // A function-local static, so the tables are built once, on the first call from any routine.
    static const Tables tables = Build();
    return tables;
}

// Big-endian, matching the round-key word layout: bytes 00 11 22 33 load as 0x00112233.
uint32_t Load(const BYTE* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Store(BYTE* p, uint32_t w)
{
    p[0] = static_cast<BYTE>(w >> 24);
    p[1] = static_cast<BYTE>(w >> 16);
    p[2] = static_cast<BYTE>(w >> 8);
    p[3] = static_cast<BYTE>(w);
}

uint32_t SubWord(uint32_t w)
{
    const BYTE* s = T().sbox;
    return (uint32_t(s[w >> 24]) << 24) | (uint32_t(s[(w >> 16) & 0xFF]) << 16) | (uint32_t(s[(w >> 8) & 0xFF]) << 8) |
           s[w & 0xFF];
}

// 0 is the sentinel that every caller treats as an unsupported key length.
int RoundsOf(int keyBits)
{
    switch (keyBits) {
    case 128:
        return 10;
    case 192:
        return 12;
    case 256:
        return 14;
    default:
        return 0;
    }
}

}  // namespace

// rk must hold 4 * (rounds + 1) words: 44, 52 or 60. Bad arguments return 0 before anything is
// written.
int AesExpandEncryptKey(uint32_t* rk, const BYTE* key, int keyBits)
{
    const int rounds = RoundsOf(keyBits);
    if (!rounds || !rk || !key)
        return 0;
    const int nk = keyBits / 32;
    const int words = 4 * (rounds + 1);
    for (int i = 0; i < nk; ++i)
        rk[i] = Load(key + 4 * i);
    // Each word is the word nk places back XOR the previous word. At every nk-th word, the
    // previous word is rotated left by a byte, substituted and XORed with a round constant;
    // 256-bit keys also substitute at i % 8 == 4. For a 128-bit key, word 4 = word 0 ^
    // SubWord(RotWord(word 3)) ^ 0x01000000.
    for (int i = nk; i < words; ++i) {
        uint32_t temp = rk[i - 1];
        if (i % nk == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ T().rcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = SubWord(temp);
        rk[i] = rk[i - nk] ^ temp;
    }
    return rounds;
}

int AesExpandDecryptKey(uint32_t* rk, const BYTE* key, int keyBits)
{
    const int rounds = AesExpandEncryptKey(rk, key, keyBits);
    if (!rounds)
        return 0;
    // The round keys in reverse order, by blocks of four words.
    for (int i = 0, j = 4 * rounds; i < j; i += 4, j -= 4)
        for (int k = 0; k < 4; ++k) {
            // With 10 rounds, blocks 0 and 10 swap, then 1 and 9, and so on; block 5 stays in
            // place.
            const uint32_t w = rk[i + k];
            rk[i + k] = rk[j + k];
            rk[j + k] = w;
        }
    // InvMixColumns on every round key but the first and the last.
    const Tables& t = T();
    for (int i = 4; i < 4 * rounds; ++i) {
        const uint32_t w = rk[i];
        // td was built on the inverse S-box, so td[k][sbox[b]] is exactly the InvMixColumns
        // contribution of b. Words 0 to 3 and the last four are skipped because the first and last
        // rounds have no MixColumns.
        rk[i] = t.td[0][t.sbox[w >> 24]] ^ t.td[1][t.sbox[(w >> 16) & 0xFF]] ^ t.td[2][t.sbox[(w >> 8) & 0xFF]] ^
                t.td[3][t.sbox[w & 0xFF]];
    }
    return rounds;
}

// Performs the initial AddRoundKey, then rounds - 1 table-driven rounds, then a last round without
// MixColumns. rounds must match the schedule, because rk advances four words per round.
void AesEncryptBlock(const uint32_t* rk, int rounds, const BYTE input[16], BYTE output[16])
{
    const Tables& t = T();
    uint32_t s0 = Load(input) ^ rk[0], s1 = Load(input + 4) ^ rk[1], s2 = Load(input + 8) ^ rk[2],
             s3 = Load(input + 12) ^ rk[3];
    for (int round = 1; round < rounds; ++round) {
        rk += 4;
        // Taking the top byte from s0, the next from s1 and so on performs ShiftRows; the te
        // tables add SubBytes and MixColumns.
        const uint32_t t0 =
            t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^ t.te[3][s3 & 0xFF] ^ rk[0];
        const uint32_t t1 =
            t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^ t.te[3][s0 & 0xFF] ^ rk[1];
        const uint32_t t2 =
            t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^ t.te[3][s1 & 0xFF] ^ rk[2];
        const uint32_t t3 =
            t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^ t.te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const BYTE* s = t.sbox;
    // The last round substitutes through the S-box alone, since it has no MixColumns, and picks
    // bytes in the same shifted order.
    auto last = [s](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return ((uint32_t(s[a >> 24]) << 24) | (uint32_t(s[(b >> 16) & 0xFF]) << 16) |
                (uint32_t(s[(c >> 8) & 0xFF]) << 8) | s[d & 0xFF]) ^
               k;
    };
    Store(output, last(s0, s1, s2, s3, rk[0]));
    Store(output + 4, last(s1, s2, s3, s0, rk[1]));
    Store(output + 8, last(s2, s3, s0, s1, rk[2]));
    Store(output + 12, last(s3, s0, s1, s2, rk[3]));
}

// Needs the schedule from AesExpandDecryptKey. Taking bytes from s3, s2 and s1 shifts the rows the
// other way.
void AesDecryptBlock(const uint32_t* rk, int rounds, const BYTE input[16], BYTE output[16])
{
    const Tables& t = T();
    uint32_t s0 = Load(input) ^ rk[0], s1 = Load(input + 4) ^ rk[1], s2 = Load(input + 8) ^ rk[2],
             s3 = Load(input + 12) ^ rk[3];
    for (int round = 1; round < rounds; ++round) {
        rk += 4;
        const uint32_t t0 =
            t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^ t.td[3][s1 & 0xFF] ^ rk[0];
        const uint32_t t1 =
            t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^ t.td[3][s2 & 0xFF] ^ rk[1];
        const uint32_t t2 =
            t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^ t.td[3][s3 & 0xFF] ^ rk[2];
        const uint32_t t3 =
            t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^ t.td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    // The final inverse round undoes SubBytes with the inverse S-box alone.
    const BYTE* s = t.inverse;
    auto last = [s](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return ((uint32_t(s[a >> 24]) << 24) | (uint32_t(s[(b >> 16) & 0xFF]) << 16) |
                (uint32_t(s[(c >> 8) & 0xFF]) << 8) | s[d & 0xFF]) ^
               k;
    };
    Store(output, last(s0, s3, s2, s1, rk[0]));
    Store(output + 4, last(s1, s0, s3, s2, rk[1]));
    Store(output + 8, last(s2, s1, s0, s3, rk[2]));
    Store(output + 12, last(s3, s2, s1, s0, rk[3]));
}

// Fills only encryptKeys; decryptKeys keep whatever they held, so AesContextDecryptBlock needs a
// context from AesInitBoth.
int AesInitEncrypt(AesContext* context, const BYTE* key, int keyBits)
{
    const int rounds = AesExpandEncryptKey(context->encryptKeys, key, keyBits);
    if (!rounds)
        return -1;
    context->rounds = rounds;
    context->encryptOnly = 1;
    return 0;
}

int AesInitBoth(AesContext* context, const BYTE* key, int keyBits)
{
    const int forward = AesExpandEncryptKey(context->encryptKeys, key, keyBits);
    const int backward = AesExpandDecryptKey(context->decryptKeys, key, keyBits);
    // On failure, -1 is returned and the context may already hold partial schedules.
    if (!forward || !backward || forward != backward)
        return -1;
    context->rounds = forward;
    context->encryptOnly = 0;
    return 0;
}

void AesContextEncryptBlock(const AesContext* context, const BYTE input[16], BYTE output[16])
{
    AesEncryptBlock(context->encryptKeys, context->rounds, input, output);
}

void AesContextDecryptBlock(const AesContext* context, const BYTE input[16], BYTE output[16])
{
    AesDecryptBlock(context->decryptKeys, context->rounds, input, output);
}

int AesCrypt(int direction, const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode,
             const BYTE* iv)
{
    // All checks run before anything is written. Mode 1 is CBC; 0, 2, 3 and 4 are treated as ECB;
    // 5 and above are rejected. A length of 0 passes and writes nothing.
    if (!key || !input || !output || length % 16 != 0 || !RoundsOf(keyBits) || direction < 0 || direction >= 2 ||
        mode >= 5)
        return -1;
    AesContext context;
    if (const int error = AesInitBoth(&context, key, keyBits))
        return error;
    // A null IV leaves a zero chain. The chain is ignored outside CBC.
    BYTE chain[16] = {};
    if (iv)
        CopyBytes(chain, iv, 16);
    for (uint32_t at = 0; at < length; at += 16) {
        BYTE block[16];
        // The input block is copied first, so input and output may be one buffer and the decrypt
        // path still has the ciphertext it needs for the next chain.
        CopyBytes(block, input + at, 16);
        if (direction == 0) {
            if (mode == kAesModeCbc)
                XorBytes(block, chain, block, 16);
            AesContextEncryptBlock(&context, block, output + at);
            if (mode == kAesModeCbc)
                CopyBytes(chain, output + at, 16);
        } else {
            AesContextDecryptBlock(&context, block, output + at);
            if (mode == kAesModeCbc) {
                // CBC decryption XORs the deciphered block with the previous ciphertext (or the
                // IV).
                XorBytes(output + at, chain, output + at, 16);
                CopyBytes(chain, block, 16);  // the cipher block, kept before it was overwritten
            }
        }
    }
    return 0;
}

int AesEncryptWithIv(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode,
                     const BYTE* iv)
{
    return AesCrypt(0, key, keyBits, input, output, length, mode, iv);
}

int AesDecryptWithIv(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode,
                     const BYTE* iv)
{
    return AesCrypt(1, key, keyBits, input, output, length, mode, iv);
}

// Passes no IV, so CBC starts from a zero block.
int AesEncrypt(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode)
{
    return AesCrypt(0, key, keyBits, input, output, length, mode, nullptr);
}

int AesDecrypt(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode)
{
    return AesCrypt(1, key, keyBits, input, output, length, mode, nullptr);
}

int AesEncrypt128Cbc(const BYTE* key, const BYTE* input, BYTE* output, uint32_t length)
{
    return AesEncrypt(key, 128, input, output, length, kAesModeCbc);
}

int AesDecrypt128Cbc(const BYTE* key, const BYTE* input, BYTE* output, uint32_t length)
{
    return AesDecrypt(key, 128, input, output, length, kAesModeCbc);
}
