#pragma once

#include <cstddef>
#include <cstdint>

// MD5 (RFC 1321) over a caller-owned context.
struct PLUM_Md5Ctx {
    uint32_t state[4];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
};

enum { PLUM_MD5_DIGEST_SIZE = 16 };

void PLUM_md5Init(PLUM_Md5Ctx* ctx);
void PLUM_md5Update(PLUM_Md5Ctx* ctx, const uint8_t* data, size_t length);
// Writes 16 bytes and clears the context.
void PLUM_md5Final(PLUM_Md5Ctx* ctx, uint8_t* digest);
