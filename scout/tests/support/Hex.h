#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// "00 11aa" -> {0x00, 0x11, 0xaa}; blanks are skipped.
Bytes FromHex(const std::string& hex);
std::string ToHex(const uint8_t* data, size_t length);
inline std::string ToHex(const Bytes& b)
{
    return ToHex(b.data(), b.size());
}
// Bytes from the system's generator, for random messages and keys.
Bytes RandomTestBytes(size_t count);
