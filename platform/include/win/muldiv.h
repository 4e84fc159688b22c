// Scaling by a fraction, as the system scales dialog units, fonts and sizes.
#pragma once

#include "win/types.h"

// number × numerator / denominator, computed in 64 bits and rounded to the
// nearest integer, halves away from zero; -1 when denominator is 0 or the
// result does not fit in 32 bits.
PLATFORM_API int MulDiv(int number, int numerator, int denominator);
