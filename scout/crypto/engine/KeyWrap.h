#pragma once

// The key store's AES face and the RFC 3394 AES key wrap over it.

#include <cstdint>

#include "scout/crypto/engine/Aes.h"

struct PLUM_KmmAesKey {
    uint32_t roundKeys[PLUM_AES_ROUND_KEY_WORDS];
    int rounds;
};

// Rounds (10, 12, 14); -1 for a null argument, -2 for a length other than
// 128, 192 or 256 bits.
int PLUM_kmmAesSetEncryptKey(const uint8_t* key, int bits, PLUM_KmmAesKey* ks);
int PLUM_kmmAesSetDecryptKey(const uint8_t* key, int bits, PLUM_KmmAesKey* ks);

// RFC 3394 with the initial value iv8 (A6A6A6A6A6A6A6A6 when null), under an
// encryption schedule. The length is a multiple of 8, at least 8 (a single
// block is accepted). Answers length + 8, or -1.
int PLUM_keyWrap(const PLUM_KmmAesKey* ks, const uint8_t* iv8, uint8_t* out, const uint8_t* in, uint32_t length);
// Under a decryption schedule; the length is a multiple of 8, at least 16.
// Answers length - 8; 0 when the integrity check fails (out then holds
// length - 8 bytes of 0xCC); -1 for a bad length.
int PLUM_keyUnwrap(const PLUM_KmmAesKey* ks, const uint8_t* iv8, uint8_t* out, const uint8_t* in, uint32_t length);

// Size of a wrapped component of n bytes: n rounded up to a multiple of 8,
// plus 8; 0 for an empty component, which is stored without a wrap.
inline uint32_t PLUM_wrappedSize(uint32_t n)
{
    return n == 0 ? 0 : ((n - 1) & ~7u) + 16;
}
