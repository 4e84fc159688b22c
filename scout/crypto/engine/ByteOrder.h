/*
 * Inline helpers that read and write 32- and 64-bit words in fixed big- or little-endian byte
 * order whatever the host order, plus 32- and 64-bit rotations.
 */
#pragma once

#include <cstdint>

// Fixed-order loads and stores for the engine's byte strings.
namespace CipherMill {

inline uint32_t LoadBE32(const uint8_t* p)
{
    // Bytes 01 02 03 04 load as 0x01020304; LoadLE32 reads the same bytes as 0x04030201.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t LoadBE64(const uint8_t* p)
{
    return uint64_t(LoadBE32(p)) << 32 | LoadBE32(p + 4);
}
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void StoreBE64(uint8_t* p, uint64_t v)
{
    StoreBE32(p, uint32_t(v >> 32));
    StoreBE32(p + 4, uint32_t(v));
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t Rotl32(uint32_t x, unsigned n)
{
    // n is taken as 1 to 31 (1 to 63 for Rotr64), because a shift by the full width is undefined
    // in C++.
    return (x << n) | (x >> (32 - n));
}
inline uint32_t Rotr32(uint32_t x, unsigned n)
{
    return (x >> n) | (x << (32 - n));
}
inline uint64_t Rotr64(uint64_t x, unsigned n)
{
    return (x >> n) | (x << (64 - n));
}

}  // namespace CipherMill
