/*
 * Small byte-array helpers for the cipher code. CopyBytes uses memmove, so overlapping or
 * identical buffers work. FillBytes and CopyBytes skip the library call entirely when n is 0.
 */
#include "engine/core/ByteRoutines.h"

#include <cstring>

void XorBytes(const BYTE* a, const BYTE* b, BYTE* out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = static_cast<BYTE>(a[i] ^ b[i]);
}

void FillBytes(BYTE* dest, BYTE value, unsigned n)
{
    if (n)
        std::memset(dest, value, n);
}

void CopyBytes(BYTE* dest, const BYTE* source, unsigned n)
{
    if (n)
        std::memmove(dest, source, n);
}

bool NegateBytes(BYTE* data, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        data[i] = static_cast<BYTE>(-data[i]);
    return true;
}
