#pragma once

// Message authentication codes: HMAC (RFC 2104) over the five digests,
// containers 1032 to 1036, and AES-CMAC (RFC 4493) with a 16-byte key,
// container 1031.

#include <cstdint>

#include "scout/crypto/engine/Aes.h"
#include "scout/crypto/engine/CipherMill.h"
#include "scout/crypto/engine/Digest.h"

struct PLUM_HmacContext {
    uint32_t started;  // between macInit and macFinal
    PLUM_DigestContext digest;
    uint8_t keyBlock[128];
    uint32_t blockLength;
};

struct PLUM_CmacContext {
    uint32_t started;
    uint8_t chain[16];
    uint8_t pending[16];
    uint32_t pendingCount;  // 0 to 16: the last block always waits for macFinal
    uint8_t k1[16];
    uint8_t k2[16];
    uint32_t roundKeys[PLUM_AES_ROUND_KEY_WORDS];
};

// Fills macInit, macUpdate, macFinal and mac.
void PLUM_fillMacSlots(CipherMillContainer* c);
