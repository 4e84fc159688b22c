#pragma once

#include <cstddef>
#include <cstdint>

// Fills a buffer in a way the compiler keeps even when the buffer is freed or
// goes out of scope right after: key bytes never outlive their use.
inline void PLUM_secureFill(void* p, uint8_t value, size_t n)
{
    volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
    while (n--)
        *v++ = value;
}

inline void PLUM_secureZero(void* p, size_t n)
{
    PLUM_secureFill(p, 0, n);
}
