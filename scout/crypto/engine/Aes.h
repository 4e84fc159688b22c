#pragma once

// FIPS-197 AES with 128-, 192- and 256-bit keys, table-driven.

#include <cstdint>

// Round keys: 4 x (rounds + 1) words, 60 at most.
constexpr int PLUM_AES_ROUND_KEY_WORDS = 60;

// Rounds (10, 12 or 14) for 128, 192 or 256 bits; 0 for any other length.
int PLUM_aesSetEncryptKey(uint32_t* roundKeys, const uint8_t* key, int bits);
// The equivalent inverse cipher's schedule; rounds as above.
int PLUM_aesSetDecryptKey(uint32_t* roundKeys, const uint8_t* key, int bits);

// One block; out may be in.
void PLUM_aesEncryptBlock(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out);
void PLUM_aesDecryptBlock(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out);
