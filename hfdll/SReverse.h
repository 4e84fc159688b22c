// Byte and bit order of integers. The host is little-endian, so the
// big-endian forms reverse and the little-endian forms pass values through.
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {
namespace Common {

class HFDLL_API SReverse {
public:
    static uint16_t bytes(uint16_t value);
    static uint32_t bytes(uint32_t value);
    static uint64_t bytes(uint64_t value);

    static uint16_t bytes_inverse(uint16_t value);
    static uint32_t bytes_inverse(uint32_t value);
    static uint64_t bytes_inverse(uint64_t value);

    static uint16_t bytesAndBits(uint16_t value);
    static uint32_t bytesAndBits(uint32_t value);

    // Bit i moves to bit (width - 1 - i).
    static uint16_t bytesAndBits_inverse(uint16_t value);
    static uint32_t bytesAndBits_inverse(uint32_t value);

    static uint16_t ToBigEndian(uint16_t value);
    static uint32_t ToBigEndian(uint32_t value);
    static uint64_t ToBigEndian(uint64_t value);
    static uint16_t FromBigEndian(uint16_t value);
    static uint32_t FromBigEndian(uint32_t value);
    static uint64_t FromBigEndian(uint64_t value);

    static uint16_t ToLittleEndian(uint16_t value);
    static uint32_t ToLittleEndian(uint32_t value);
    static uint64_t ToLittleEndian(uint64_t value);
    static uint16_t FromLittleEndian(uint16_t value);
    static uint32_t FromLittleEndian(uint32_t value);
    static uint64_t FromLittleEndian(uint64_t value);
};

}  // namespace Common
}  // namespace HalvernFramework
