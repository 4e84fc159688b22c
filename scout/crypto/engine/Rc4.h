#pragma once

// RC4 over a 256-byte permutation; the indexes carry over between calls, so a
// message may be processed in pieces of any length.

#include <cstdint>

struct PLUM_Rc4Context {
    uint32_t keyLength;  // 1 to 32
    uint32_t i;
    uint32_t j;
    uint8_t S[256];
    uint8_t key[32];
};

// 0; -3003 for a key length of 0 or above 32 (nothing to schedule from).
int PLUM_rc4SetKey(PLUM_Rc4Context* ctx, const uint8_t* key, uint32_t keyLength);
// out[n] = in[n] ^ next key-stream byte. 0.
int PLUM_rc4Crypt(PLUM_Rc4Context* ctx, const uint8_t* in, uint32_t length, uint8_t* out);
