#pragma once

// One-block steps of the block-cipher modes over AES (1041, 1047, 1048), DES
// (1042) and TDES (1043). Each answers 0, or -3003 for another id (then
// nothing is written). out may be in. The chaining block is one block of the
// cipher's size; the caller owns every piece of state.

#include <cstdint>

int PLUM_ecbEncryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule);
int PLUM_ecbDecryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule);
int PLUM_cbcEncryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain);
int PLUM_cbcDecryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain);
// Full-block feedback (128-bit CFB for AES, 64-bit for DES and TDES).
int PLUM_cfbEncryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain);
int PLUM_cfbDecryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain);
int PLUM_ofbCryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain);
// Writes the counter big-endian into the last four bytes of the counter block
// only (no carry into the bytes before them), then out = E(counter block) ^ in.
int PLUM_ctrCryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* counterBlock,
                       uint32_t counter);
