// The engine's AES (FIPS-197) with 128-, 192- and 256-bit keys, table
// driven, and the block modes the USB handshake uses: ECB and CBC without
// padding. Round-key words hold four key bytes big-endian (byte 0 on top).
#pragma once

#include <cstdint>

#include "win/types.h"

// Round keys of the longest key (Nr = 14): 4 * (14 + 1) words.
constexpr int kAesMaxRoundKeyWords = 60;

// The encryption schedule; Nr (10, 12 or 14), or 0 for another key length.
int AesExpandEncryptKey(uint32_t* roundKeys, const BYTE* key, int keyBits);
// The schedule of the equivalent inverse cipher; Nr, or 0.
int AesExpandDecryptKey(uint32_t* roundKeys, const BYTE* key, int keyBits);
void AesEncryptBlock(const uint32_t* roundKeys, int rounds, const BYTE input[16], BYTE output[16]);
void AesDecryptBlock(const uint32_t* roundKeys, int rounds, const BYTE input[16], BYTE output[16]);

struct AesContext {
    int rounds = 0;
    int encryptOnly = 0;
    uint32_t encryptKeys[kAesMaxRoundKeyWords] = {};
    uint32_t decryptKeys[kAesMaxRoundKeyWords] = {};
};

// 0, or -1 for a key length that is not supported.
int AesInitEncrypt(AesContext* context, const BYTE* key, int keyBits);
// Both schedules; 0, or -1.
int AesInitBoth(AesContext* context, const BYTE* key, int keyBits);
void AesContextEncryptBlock(const AesContext* context, const BYTE input[16], BYTE output[16]);
void AesContextDecryptBlock(const AesContext* context, const BYTE input[16], BYTE output[16]);

// Modes: 1 is CBC; 0, 2, 3 and 4 treat each block alone (ECB).
constexpr BYTE kAesModeCbc = 1;

// direction 0 enciphers, 1 deciphers; length a multiple of 16 (0 does
// nothing); iv 16 bytes or null for zeros. Input and output may be one
// buffer. 0, or -1 for bad arguments (nothing written).
int AesCrypt(int direction, const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode,
             const BYTE* iv);
int AesEncryptWithIv(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode,
                     const BYTE* iv);
int AesDecryptWithIv(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode,
                     const BYTE* iv);
int AesEncrypt(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode);
int AesDecrypt(const BYTE* key, int keyBits, const BYTE* input, BYTE* output, uint32_t length, BYTE mode);
// AES-128 in CBC mode with a zero IV.
int AesEncrypt128Cbc(const BYTE* key, const BYTE* input, BYTE* output, uint32_t length);
int AesDecrypt128Cbc(const BYTE* key, const BYTE* input, BYTE* output, uint32_t length);
