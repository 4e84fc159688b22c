// Byte-array routines of the engine's block cipher modes.
#pragma once

#include "win/types.h"

// out[i] = a[i] XOR b[i] for i < n (out may be a or b).
void XorBytes(const BYTE* a, const BYTE* b, BYTE* out, unsigned n);
void FillBytes(BYTE* dest, BYTE value, unsigned n);
void CopyBytes(BYTE* dest, const BYTE* source, unsigned n);
// Each byte becomes its two's complement (0 stays 0, 1 becomes 255); true.
bool NegateBytes(BYTE* data, unsigned n);
