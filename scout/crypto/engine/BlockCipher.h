#pragma once

// Key schedules of the block ciphers by container id, and their one-block
// functions by id.

#include <cstdint>

#include "scout/crypto/engine/Aes.h"
#include "scout/crypto/engine/Des.h"

// Id understood only by the key-schedule functions: TDES with a 24-byte key
// (1043 means a 16-byte key there).
constexpr uint32_t PLUM_ID_TDES_3KEY = 1044;

// Room for the schedule of any block cipher of the engine.
union PLUM_KeySchedule {
    uint32_t aes[PLUM_AES_ROUND_KEY_WORDS];
    PLUM_DesSchedule des;
    PLUM_TdesSchedule tdes;
};

// Ids 1041, 1047, 1048 (AES-128/192/256), 1042 (DES), 1043 (TDES, 16-byte
// key), 1044 (TDES, 24-byte key). -3002 for a missing key or schedule, -3003
// for another id, else 0.
int PLUM_setEncryptKey(uint32_t id, const uint8_t* key, void* schedule);
int PLUM_setDecryptKey(uint32_t id, const uint8_t* key, void* schedule);

// Block size of a mode-step id (16 or 8), 0 for an id the steps do not serve.
int PLUM_blockSize(uint32_t id);

// The forward block function of an id, and the inverse one (for DES and TDES
// the same function: their schedule carries the direction). -3003 for an id
// other than 1041, 1042, 1043, 1047, 1048.
int PLUM_blockEncrypt(uint32_t id, const void* schedule, const uint8_t* in, uint8_t* out);
int PLUM_blockDecrypt(uint32_t id, const void* schedule, const uint8_t* in, uint8_t* out);
