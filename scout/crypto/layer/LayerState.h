#pragma once

#include <cstdint>

// Views of the layer's state for its tests.
// The 16-byte state behind C_GenerateRandom.
void CrAL_RandomState(uint8_t* out);
uint32_t CrAL_OpenSessionCount();
