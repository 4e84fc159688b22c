#pragma once

// ARIA (RFC 5794) with 128-, 192- and 256-bit keys.

#include <cstdint>

// Round keys: rounds + 1 keys of 16 bytes, 17 at most.
constexpr int PLUM_ARIA_ROUND_KEY_BYTES = 17 * 16;

// Rounds (bits + 256) / 32, that is 12, 14 or 16, with rounds + 1 encryption
// (or decryption) round keys written; 0 for another length, nothing written.
int PLUM_ariaExpandEncKey(const uint8_t* key, uint8_t* roundKeys, int bits);
int PLUM_ariaExpandDecKey(const uint8_t* key, uint8_t* roundKeys, int bits);
// Encrypts with encryption round keys, decrypts with decryption ones; out may be in.
void PLUM_ariaCryptBlock(const uint8_t* in, int rounds, const uint8_t* roundKeys, uint8_t* out);
