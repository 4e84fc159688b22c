/*
 * Computes SHA-256. Compress runs the 64 steps over one 64-byte block. PLUM_sha256Update and
 * PLUM_sha256Final pass the context's total, buffered count and buffer to the shared
 * BufferedUpdate and BufferedFinal templates, with a 64-byte block and Compress as the block
 * function. Final then writes the eight state words most significant byte first. Init must run
 * before the first Update, since it sets H and both counters.
 */
#include "scout/crypto/engine/Sha256.h"

#include <cstring>

#include "scout/crypto/engine/ByteOrder.h"
#include "scout/crypto/engine/DigestBlocks.h"

using CipherMill::LoadBE32;
using CipherMill::Rotr32;
using CipherMill::StoreBE32;

namespace {

// The 64 round constants, one per step; SHA256_STEP indexes them by step number.
const uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// One step with the variables in their rotated roles: no moves between steps.
#define SHA256_STEP(a, b, c, d, e, f, g, h, i)                                                                         \
    do {                                                                                                               \
        uint32_t t1 = h + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) + (g ^ (e & (f ^ g))) + K[i] + W(i);          \
        d += t1;                                                                                                       \
        h = t1 + (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) | (c & (a | b)));                           \
    } while (0)

// Compresses one block into H. The block's sixteen words are read big-endian.
void Compress(uint32_t* H, const uint8_t* block)
{
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBE32(block + 4 * i);
    // The message schedule in place, 16 words at a time.
    auto W = [&w](int i) {
        // The first 16 words are the block itself. From 16 on, slot i&15 holds W[i-16] and is
        // updated in place to W[i], so W must be called with i in increasing order, as the steps
        // do.
        if (i < 16)
            return w[i];
        // w15 and w2 are W[i-15] and W[i-2] read from the ring. With i = 20 they sit in slots 5
        // and 2.
        uint32_t w15 = w[(i - 15) & 15], w2 = w[(i - 2) & 15];
        uint32_t s0 = Rotr32(w15, 7) ^ Rotr32(w15, 18) ^ (w15 >> 3);
        uint32_t s1 = Rotr32(w2, 17) ^ Rotr32(w2, 19) ^ (w2 >> 10);
        return w[i & 15] += s0 + w[(i - 7) & 15] + s1;
    };
    uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4], f = H[5], g = H[6], h = H[7];
    // Each pass runs eight steps, and each step shifts the eight roles by one. After a pass every
    // variable is back in its starting role, and 64 is a multiple of 8, so the roles line up at
    // the end.
    for (int i = 0; i < 64; i += 8) {
        SHA256_STEP(a, b, c, d, e, f, g, h, i);
        SHA256_STEP(h, a, b, c, d, e, f, g, i + 1);
        SHA256_STEP(g, h, a, b, c, d, e, f, i + 2);
        SHA256_STEP(f, g, h, a, b, c, d, e, i + 3);
        SHA256_STEP(e, f, g, h, a, b, c, d, i + 4);
        SHA256_STEP(d, e, f, g, h, a, b, c, i + 5);
        SHA256_STEP(c, d, e, f, g, h, a, b, i + 6);
        SHA256_STEP(b, c, d, e, f, g, h, a, i + 7);
    }
    // Feed-forward: the block's result is added to the previous state.
    H[0] += a;
    H[1] += b;
    H[2] += c;
    H[3] += d;
    H[4] += e;
    H[5] += f;
    H[6] += g;
    H[7] += h;
}

}  // namespace

void PLUM_sha256Init(PLUM_Sha256Ctx* ctx)
{
    static const uint32_t iv[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    ctx->total = 0;
    ctx->buffered = 0;
    std::memcpy(ctx->H, iv, sizeof iv);
}

void PLUM_sha256Update(PLUM_Sha256Ctx* ctx, const uint8_t* data, size_t length)
{
    // The block size 64 and the 32-bit word type are template arguments, and Compress is the
    // function applied to each full block.
    CipherMill::BufferedUpdate<64, uint32_t, Compress>(ctx->H, ctx->total, ctx->buffered, ctx->buffer, data, length);
}

void PLUM_sha256Final(PLUM_Sha256Ctx* ctx, uint8_t* digest)
{
    // BufferedFinal adds the padding and the length. After it, H holds the final state, which is
    // written out below most significant byte first.
    CipherMill::BufferedFinal<64, uint32_t, Compress>(ctx->H, ctx->total, ctx->buffered, ctx->buffer);
    for (int i = 0; i < 8; ++i)
        StoreBE32(digest + 4 * i, ctx->H[i]);
}
