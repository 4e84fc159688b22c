#pragma once

#include <cstddef>
#include <cstdint>

// SHA-256 (FIPS 180-4) over a caller-owned context.
struct PLUM_Sha256Ctx {
    uint64_t total;     // bytes already compressed
    uint32_t buffered;  // bytes waiting in the buffer
    uint8_t buffer[128];
    uint32_t H[8];
};

enum { PLUM_SHA256_DIGEST_SIZE = 32 };

void PLUM_sha256Init(PLUM_Sha256Ctx* ctx);
void PLUM_sha256Update(PLUM_Sha256Ctx* ctx, const uint8_t* data, size_t length);
void PLUM_sha256Final(PLUM_Sha256Ctx* ctx, uint8_t* digest);
