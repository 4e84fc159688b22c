/*
 * Keys and runs RC4. PLUM_rc4SetKey builds the permutation S from the key and zeroes the indexes.
 * PLUM_rc4Crypt then advances i and j through S and stores them back, so later calls continue the
 * same key stream.
 */
#include "scout/crypto/engine/Rc4.h"

#include <cstring>

#include "scout/crypto/engine/PlumResult.h"

int PLUM_rc4SetKey(PLUM_Rc4Context* ctx, const uint8_t* key, uint32_t keyLength)
{
    if (keyLength == 0 || keyLength > sizeof ctx->key)
        return PLUM_ERR_INVALID_ARGUMENT;
    for (int n = 0; n < 256; ++n)
        ctx->S[n] = static_cast<uint8_t>(n);
    std::memcpy(ctx->key, key, keyLength);
    ctx->keyLength = keyLength;
    uint8_t j = 0;
    for (uint32_t n = 0; n < 256; ++n) {
        // The uint8_t casts keep j mod 256, and the key repeats cyclically: a 5-byte key is read
        // as key[n % 5].
        j = static_cast<uint8_t>(j + ctx->S[n] + ctx->key[n % keyLength]);
        uint8_t t = ctx->S[n];
        ctx->S[n] = ctx->S[j];
        ctx->S[j] = t;
    }
    ctx->i = 0;
    ctx->j = 0;
    return 0;
}

int PLUM_rc4Crypt(PLUM_Rc4Context* ctx, const uint8_t* in, uint32_t length, uint8_t* out)
{
    uint8_t i = static_cast<uint8_t>(ctx->i);
    uint8_t j = static_cast<uint8_t>(ctx->j);
    uint8_t* S = ctx->S;
    for (uint32_t n = 0; n < length; ++n) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + S[i]);
        uint8_t t = S[i];
        S[i] = S[j];
        S[j] = t;
        // Encryption and decryption are the same XOR, so one call serves both.
        out[n] = in[n] ^ S[static_cast<uint8_t>(S[i] + S[j])];
    }
    ctx->i = i;
    ctx->j = j;
    return 0;
}
