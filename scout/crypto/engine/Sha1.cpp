#include "scout/crypto/engine/Sha1.h"

#include <cstring>

#include "scout/crypto/engine/ByteOrder.h"

using CipherMill::LoadBE32;
using CipherMill::Rotl32;
using CipherMill::StoreBE32;

namespace {

void Transform(uint32_t H[5], const uint8_t* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = LoadBE32(block + 4 * i);
    uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4];
    auto schedule = [&w](int i) {
        uint32_t v = Rotl32(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
        w[i & 15] = v;
        return v;
    };
    auto round = [&](uint32_t f, uint32_t k, uint32_t x) {
        uint32_t t = Rotl32(a, 5) + f + e + k + x;
        e = d;
        d = c;
        c = Rotl32(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 16; ++i) round((b & c) | (~b & d), 0x5a827999, w[i]);
    for (int i = 16; i < 20; ++i) round((b & c) | (~b & d), 0x5a827999, schedule(i));
    for (int i = 20; i < 40; ++i) round(b ^ c ^ d, 0x6ed9eba1, schedule(i));
    for (int i = 40; i < 60; ++i) round((b & c) | (b & d) | (c & d), 0x8f1bbcdc, schedule(i));
    for (int i = 60; i < 80; ++i) round(b ^ c ^ d, 0xca62c1d6, schedule(i));
    H[0] += a;
    H[1] += b;
    H[2] += c;
    H[3] += d;
    H[4] += e;
}

}  // namespace

void PLUM_sha1Init(PLUM_Sha1Ctx* ctx) {
    ctx->H[0] = 0x67452301;
    ctx->H[1] = 0xefcdab89;
    ctx->H[2] = 0x98badcfe;
    ctx->H[3] = 0x10325476;
    ctx->H[4] = 0xc3d2e1f0;
    ctx->count[0] = ctx->count[1] = 0;
}

void PLUM_sha1Update(PLUM_Sha1Ctx* ctx, const uint8_t* data, size_t length) {
    if (!length) return;
    size_t index = (ctx->count[0] >> 3) & 63;
    uint32_t lowBits = uint32_t(length << 3);
    ctx->count[0] += lowBits;
    if (ctx->count[0] < lowBits) ++ctx->count[1];
    ctx->count[1] += uint32_t(uint64_t(length) >> 29);
    size_t i = 0;
    if (length >= 64 - index) {
        size_t part = 64 - index;
        std::memcpy(ctx->buffer + index, data, part);
        Transform(ctx->H, ctx->buffer);
        for (i = part; i + 64 <= length; i += 64) Transform(ctx->H, data + i);
        index = 0;
    }
    std::memcpy(ctx->buffer + index, data + i, length - i);
}

void PLUM_sha1Final(PLUM_Sha1Ctx* ctx, uint8_t* digest) {
    size_t index = (ctx->count[0] >> 3) & 63;
    ctx->buffer[index++] = 0x80;
    if (index > 56) {
        std::memset(ctx->buffer + index, 0, 64 - index);
        Transform(ctx->H, ctx->buffer);
        index = 0;
    }
    std::memset(ctx->buffer + index, 0, 56 - index);
    StoreBE32(ctx->buffer + 56, ctx->count[1]);
    StoreBE32(ctx->buffer + 60, ctx->count[0]);
    Transform(ctx->H, ctx->buffer);
    for (int i = 0; i < 5; ++i) StoreBE32(digest + 4 * i, ctx->H[i]);
}
