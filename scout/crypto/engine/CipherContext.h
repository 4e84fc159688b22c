#pragma once

// Cipher contexts: the engine state of the block-cipher containers (AES, DES,
// TDES) and the stream-cipher containers (RC4, SNOW 2.0), and the container
// slots that run them.

#include <cstdint>

#include "scout/crypto/engine/Aes.h"
#include "scout/crypto/engine/CipherMill.h"
#include "scout/crypto/engine/Des.h"

// Fields in this order; the pending count is 0 to B - 1 after every update.
template <int B, class Schedule> struct PLUM_BlockContext {
    static constexpr int BlockSize = B;
    uint32_t mode;
    uint32_t padding;
    uint8_t chain[B];  // IV, running chaining value, OFB feedback or CTR counter block
    uint8_t pending[B];
    uint32_t pendingCount;
    Schedule schedule;
    uint32_t counter;  // CTR
};

struct PLUM_AesSchedule {
    uint32_t roundKeys[PLUM_AES_ROUND_KEY_WORDS];
};

using PLUM_AesContext = PLUM_BlockContext<16, PLUM_AesSchedule>;
using PLUM_DesContext = PLUM_BlockContext<8, PLUM_DesSchedule>;
using PLUM_TdesContext = PLUM_BlockContext<8, PLUM_TdesSchedule>;

// Fills the cipher slots of a block-cipher container (1041, 1042, 1043, 1047,
// 1048: cipherInit, cipherUpdate, cipherFinal, encryptBlock, decryptBlock) or
// of a stream-cipher container (1045, 1046: cipherInit, cipherUpdate).
void PLUM_fillCipherSlots(CipherMillContainer* c);
