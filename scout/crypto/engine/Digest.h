#pragma once

// The digest containers (1021 MD5, 1022 SHA-1, 1023 SHA-256, 1024 SHA-384,
// 1025 SHA-512) and one context type that serves every hash id, for them and
// for HMAC.

#include <cstddef>
#include <cstdint>

#include "scout/crypto/engine/CipherMill.h"
#include "scout/crypto/engine/Md5.h"
#include "scout/crypto/engine/Sha1.h"
#include "scout/crypto/engine/Sha256.h"
#include "scout/crypto/engine/Sha512.h"

union PLUM_DigestContext {
    PLUM_Md5Ctx md5;
    PLUM_Sha1Ctx sha1;
    PLUM_Sha256Ctx sha256;
    PLUM_Sha512Ctx sha512;  // SHA-384 too
};

// Digest and block length in bytes of a hash id; 0 for another id.
uint32_t PLUM_digestLength(uint32_t hashId);
uint32_t PLUM_digestBlockLength(uint32_t hashId);
// The operations of the hash id; nothing for another id.
void PLUM_digestInit(uint32_t hashId, PLUM_DigestContext* ctx);
void PLUM_digestUpdate(uint32_t hashId, PLUM_DigestContext* ctx, const uint8_t* data, size_t length);
void PLUM_digestFinal(uint32_t hashId, PLUM_DigestContext* ctx, uint8_t* out);

// Fills hashInit, hashUpdate, hashFinal and hash.
void PLUM_fillHashSlots(CipherMillContainer* c);
