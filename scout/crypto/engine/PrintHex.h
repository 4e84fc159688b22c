#pragma once

#include <cstddef>
#include <cstdint>

// Debugging aids: bytes as "%02x" to standard output, a space after every
// fourth byte but the last, no line end.
void PLUM_printHex(const uint8_t* bytes, size_t count);
void PLUM_printHex16(const uint8_t* bytes);
