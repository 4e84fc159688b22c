/*
 * Computes SHA-1 over a caller-owned context. PLUM_sha1Update passes the state, the bit count and
 * the buffer to the shared CountedUpdate helper, with Transform as the block function.
 * PLUM_sha1Final pads the last block with the length and writes the five state words big-endian.
 * Transform unrolls all 80 rounds through macros that rename the five working variables instead of
 * moving them, and it builds the message schedule in a 16-word ring. Calls go Init, any number of
 * Updates, then Final; Final changes H and the buffer, so a context needs Init again before
 * another message.
 */
#include "scout/crypto/engine/Sha1.h"

#include <cstring>

#include "scout/crypto/engine/ByteOrder.h"
#include "scout/crypto/engine/DigestBlocks.h"

using CipherMill::LoadBE32;
using CipherMill::Rotl32;
using CipherMill::StoreBE32;

namespace {

// One round with the variables in their rotated roles: no moves between rounds.
#define SHA1_ROUND(a, b, c, d, e, f, k, x)                                                                             \
    e += Rotl32(a, 5) + (f) + (k) + (x);                                                                               \
    b = Rotl32(b, 30)
// These are the three round functions: choice for rounds 0 to 19, majority for 40 to 59, and
// parity for both 20 to 39 and 60 to 79.
#define SHA1_F1(b, c, d) (d ^ (b & (c ^ d)))
#define SHA1_F2(b, c, d) (b ^ c ^ d)
#define SHA1_F3(b, c, d) ((b & c) | (d & (b | c)))
// The message schedule in place, 16 words at a time.
#define SHA1_W(i) (w[(i)&15] = Rotl32(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i)&15], 1))
// Five rounds shift the roles by one each time, so after five the variables are back in their
// starting roles and the next group reuses the same pattern. The SHA1_W arguments are evaluated in
// round order, and that order matters because each one overwrites the word 16 positions back.
#define SHA1_FIVE(F, k, x0, x1, x2, x3, x4)                                                                            \
    SHA1_ROUND(a, b, c, d, e, F(b, c, d), k, x0);                                                                      \
    SHA1_ROUND(e, a, b, c, d, F(a, b, c), k, x1);                                                                      \
    SHA1_ROUND(d, e, a, b, c, F(e, a, b), k, x2);                                                                      \
    SHA1_ROUND(c, d, e, a, b, F(d, e, a), k, x3);                                                                      \
    SHA1_ROUND(b, c, d, e, a, F(c, d, e), k, x4)

// Compresses one 64-byte block into H. The block is read as sixteen big-endian words.
void Transform(uint32_t* H, const uint8_t* block)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBE32(block + 4 * i);
    uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4];
    SHA1_FIVE(SHA1_F1, 0x5a827999, w[0], w[1], w[2], w[3], w[4]);
    SHA1_FIVE(SHA1_F1, 0x5a827999, w[5], w[6], w[7], w[8], w[9]);
    SHA1_FIVE(SHA1_F1, 0x5a827999, w[10], w[11], w[12], w[13], w[14]);
    // From round 16 on, each word is built from W[i-3], W[i-8], W[i-14] and W[i-16], found at
    // slots (i+13), (i+8), (i+2) and i modulo 16. It overwrites W[i-16], which is no longer
    // needed.
    SHA1_FIVE(SHA1_F1, 0x5a827999, w[15], SHA1_W(16), SHA1_W(17), SHA1_W(18), SHA1_W(19));
    SHA1_FIVE(SHA1_F2, 0x6ed9eba1, SHA1_W(20), SHA1_W(21), SHA1_W(22), SHA1_W(23), SHA1_W(24));
    SHA1_FIVE(SHA1_F2, 0x6ed9eba1, SHA1_W(25), SHA1_W(26), SHA1_W(27), SHA1_W(28), SHA1_W(29));
    SHA1_FIVE(SHA1_F2, 0x6ed9eba1, SHA1_W(30), SHA1_W(31), SHA1_W(32), SHA1_W(33), SHA1_W(34));
    SHA1_FIVE(SHA1_F2, 0x6ed9eba1, SHA1_W(35), SHA1_W(36), SHA1_W(37), SHA1_W(38), SHA1_W(39));
    SHA1_FIVE(SHA1_F3, 0x8f1bbcdc, SHA1_W(40), SHA1_W(41), SHA1_W(42), SHA1_W(43), SHA1_W(44));
    SHA1_FIVE(SHA1_F3, 0x8f1bbcdc, SHA1_W(45), SHA1_W(46), SHA1_W(47), SHA1_W(48), SHA1_W(49));
    SHA1_FIVE(SHA1_F3, 0x8f1bbcdc, SHA1_W(50), SHA1_W(51), SHA1_W(52), SHA1_W(53), SHA1_W(54));
    SHA1_FIVE(SHA1_F3, 0x8f1bbcdc, SHA1_W(55), SHA1_W(56), SHA1_W(57), SHA1_W(58), SHA1_W(59));
    SHA1_FIVE(SHA1_F2, 0xca62c1d6, SHA1_W(60), SHA1_W(61), SHA1_W(62), SHA1_W(63), SHA1_W(64));
    SHA1_FIVE(SHA1_F2, 0xca62c1d6, SHA1_W(65), SHA1_W(66), SHA1_W(67), SHA1_W(68), SHA1_W(69));
    SHA1_FIVE(SHA1_F2, 0xca62c1d6, SHA1_W(70), SHA1_W(71), SHA1_W(72), SHA1_W(73), SHA1_W(74));
    SHA1_FIVE(SHA1_F2, 0xca62c1d6, SHA1_W(75), SHA1_W(76), SHA1_W(77), SHA1_W(78), SHA1_W(79));
    // Feed-forward: the block's result is added to the previous state rather than replacing it.
    H[0] += a;
    H[1] += b;
    H[2] += c;
    H[3] += d;
    H[4] += e;
}

}  // namespace

void PLUM_sha1Init(PLUM_Sha1Ctx* ctx)
{
    ctx->H[0] = 0x67452301;
    ctx->H[1] = 0xefcdab89;
    ctx->H[2] = 0x98badcfe;
    ctx->H[3] = 0x10325476;
    ctx->H[4] = 0xc3d2e1f0;
    ctx->count[0] = ctx->count[1] = 0;
}

void PLUM_sha1Update(PLUM_Sha1Ctx* ctx, const uint8_t* data, size_t length)
{
    CipherMill::CountedUpdate<Transform>(ctx->H, ctx->count, ctx->buffer, data, length);
}

void PLUM_sha1Final(PLUM_Sha1Ctx* ctx, uint8_t* digest)
{
    // This is the number of bytes already in the partial block. count[0] is in bits, so shifting
    // by 3 gives bytes, and the mask keeps the position within the 64-byte block.
    size_t index = (ctx->count[0] >> 3) & 63;
    ctx->buffer[index++] = 0x80;
    // The 8-byte length must sit at bytes 56 to 63. If the 0x80 pushes the index past 56, the
    // block is finished with zeros and a fresh block takes the length. A 55-byte message ends at
    // index 56 and needs one block; a 56-byte message reaches 57 and needs two.
    if (index > 56) {
        std::memset(ctx->buffer + index, 0, 64 - index);
        Transform(ctx->H, ctx->buffer);
        index = 0;
    }
    std::memset(ctx->buffer + index, 0, 56 - index);
    // The bit length goes big-endian, high word first, into the last eight bytes.
    StoreBE32(ctx->buffer + 56, ctx->count[1]);
    StoreBE32(ctx->buffer + 60, ctx->count[0]);
    Transform(ctx->H, ctx->buffer);
    for (int i = 0; i < 5; ++i)
        StoreBE32(digest + 4 * i, ctx->H[i]);
}
