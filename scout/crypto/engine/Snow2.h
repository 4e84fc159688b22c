#pragma once

// The SNOW 2.0 stream cipher: a 16-word linear feedback register over
// GF(2^32) and a two-register finite state machine.

#include <cstdint>

struct PLUM_SnowContext {
    uint32_t s[16];  // indexed modulo 16 from position
    uint32_t r1;
    uint32_t r2;
    uint32_t position;    // index of the current s0
    uint32_t outputFlag;  // clear: words are applied most significant byte first
};

// Key of 16 or 32 bytes and a 16-byte IV (both checked by the caller). 0.
int PLUM_snowInit(PLUM_SnowContext* ctx, const uint8_t* key, uint32_t keyLength, const uint8_t* iv);
// The next 16 key-stream words; the position ends where it started. 0.
int PLUM_snowKeystreamBlock(PLUM_SnowContext* ctx, uint32_t* words16);
// The next key-stream word. 0.
int PLUM_snowKeystreamWord(PLUM_SnowContext* ctx, uint32_t* word);
