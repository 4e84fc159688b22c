#pragma once

// The engine's random generator: an ANSI X9.31-style generator whose block
// function is the AES-128 inverse cipher under a fixed key of the build. The
// date-time vector comes from the system's generator on every call.

#include <cstddef>
#include <cstdint>

constexpr int PLUM_RANDOM_STATE_BYTES = 16;

// Writes ceil(bits / 8) bytes and advances the 16-byte state. Always 0.
int PLUM_randomGenerate(uint8_t* state, uint32_t bits, uint8_t* out);

// A fresh 16-byte state from the system's generator.
void PLUM_randomFreshState(uint8_t* state);
