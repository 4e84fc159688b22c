#pragma once

#include <cstddef>
#include <cstdint>

// SHA-512 and SHA-384 (FIPS 180-4): one context and one compression; they
// differ in the initial values and in the length of the digest.
struct PLUM_Sha512Ctx {
    uint64_t total;     // bytes already compressed
    uint32_t buffered;  // bytes waiting in the buffer
    uint8_t buffer[256];
    uint64_t H[8];
};

enum { PLUM_SHA384_DIGEST_SIZE = 48, PLUM_SHA512_DIGEST_SIZE = 64 };

void PLUM_sha512Init(PLUM_Sha512Ctx* ctx);
void PLUM_sha512Update(PLUM_Sha512Ctx* ctx, const uint8_t* data, size_t length);
void PLUM_sha512Final(PLUM_Sha512Ctx* ctx, uint8_t* digest);

void PLUM_sha384Init(PLUM_Sha512Ctx* ctx);
void PLUM_sha384Update(PLUM_Sha512Ctx* ctx, const uint8_t* data, size_t length);
void PLUM_sha384Final(PLUM_Sha512Ctx* ctx, uint8_t* digest);
