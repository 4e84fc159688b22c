/*
 * Byte- and bit-order conversions for 16-, 32- and 64-bit unsigned values: bytes swaps byte order
 * with the compiler's byte-swap builtins, and the endian helpers are built on it or return the
 * value unchanged.
 */
#include "hfdll/SReverse.h"

namespace HalvernFramework {
namespace Common {

namespace {

// Takes bits from the low end of value and pushes them into the low end of result, one per pass
// over all sizeof(U)*8 bits, so the first bit read ends highest: for uint16_t, 0x0001 gives 0x8000
// and 0x00F0 gives 0x0F00.
template <typename U> U reverseBits(U value)
{
    U result = 0;
    for (unsigned i = 0; i < sizeof(U) * 8; ++i) {
        // The casts keep each shift within U, since uint16_t operands are promoted to int before
        // shifting.
        result = static_cast<U>((result << 1) | (value & 1));
        value = static_cast<U>(value >> 1);
    }
    return result;
}

}  // namespace

uint16_t SReverse::bytes(uint16_t value)
{
    return __builtin_bswap16(value);
}
uint32_t SReverse::bytes(uint32_t value)
{
    return __builtin_bswap32(value);
}
uint64_t SReverse::bytes(uint64_t value)
{
    return __builtin_bswap64(value);
}

uint16_t SReverse::bytes_inverse(uint16_t value)
{
    return value;
}
uint32_t SReverse::bytes_inverse(uint32_t value)
{
    return value;
}
uint64_t SReverse::bytes_inverse(uint64_t value)
{
    return value;
}

uint16_t SReverse::bytesAndBits(uint16_t value)
{
    return bytes(value);
}
uint32_t SReverse::bytesAndBits(uint32_t value)
{
    return bytes(value);
}

uint16_t SReverse::bytesAndBits_inverse(uint16_t value)
{
    return reverseBits(value);
}
uint32_t SReverse::bytesAndBits_inverse(uint32_t value)
{
    return reverseBits(value);
}

// ToBigEndian and FromBigEndian both swap bytes, so each undoes the other: uint32_t 0x11223344
// becomes 0x44332211.
uint16_t SReverse::ToBigEndian(uint16_t value)
{
    return bytes(value);
}
uint32_t SReverse::ToBigEndian(uint32_t value)
{
    return bytes(value);
}
uint64_t SReverse::ToBigEndian(uint64_t value)
{
    return bytes(value);
}
uint16_t SReverse::FromBigEndian(uint16_t value)
{
    return bytes(value);
}
uint32_t SReverse::FromBigEndian(uint32_t value)
{
    return bytes(value);
}
uint64_t SReverse::FromBigEndian(uint64_t value)
{
    return bytes(value);
}

uint16_t SReverse::ToLittleEndian(uint16_t value)
{
    return value;
}
uint32_t SReverse::ToLittleEndian(uint32_t value)
{
    return value;
}
uint64_t SReverse::ToLittleEndian(uint64_t value)
{
    return value;
}
uint16_t SReverse::FromLittleEndian(uint16_t value)
{
    return value;
}
uint32_t SReverse::FromLittleEndian(uint32_t value)
{
    return value;
}
uint64_t SReverse::FromLittleEndian(uint64_t value)
{
    return value;
}

}  // namespace Common
}  // namespace HalvernFramework
