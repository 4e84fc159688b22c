#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 (FIPS 180-4) over a caller-owned context.
struct PLUM_Sha1Ctx {
    uint32_t H[5];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
};

enum { PLUM_SHA1_DIGEST_SIZE = 20 };

void PLUM_sha1Init(PLUM_Sha1Ctx* ctx);
void PLUM_sha1Update(PLUM_Sha1Ctx* ctx, const uint8_t* data, size_t length);
void PLUM_sha1Final(PLUM_Sha1Ctx* ctx, uint8_t* digest);
