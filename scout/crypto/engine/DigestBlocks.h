#pragma once

// The block bookkeeping the digests share; each digest brings its compression.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scout/crypto/engine/ByteOrder.h"

namespace CipherMill {

// MD5 and SHA-1: the bit count in two words (low first) and a one-block buffer.
template <void (*Compress)(uint32_t*, const uint8_t*)>
void CountedUpdate(uint32_t* state, uint32_t count[2], uint8_t buffer[64], const uint8_t* data, size_t length)
{
    if (!length)
        return;
    size_t index = (count[0] >> 3) & 63;
    uint32_t lowBits = uint32_t(length << 3);
    count[0] += lowBits;
    if (count[0] < lowBits)
        ++count[1];
    count[1] += uint32_t(uint64_t(length) >> 29);
    size_t i = 0;
    if (length >= 64 - index) {
        size_t part = 64 - index;
        std::memcpy(buffer + index, data, part);
        Compress(state, buffer);
        for (i = part; i + 64 <= length; i += 64)
            Compress(state, data + i);
        index = 0;
    }
    std::memcpy(buffer + index, data + i, length - i);
}

// SHA-2: whole blocks are compressed and counted, the tail waits in a buffer
// of two blocks, so that the padding can take a second one.
template <size_t Block, class Word, void (*Compress)(Word*, const uint8_t*)>
void BufferedUpdate(Word* H, uint64_t& total, uint32_t& buffered, uint8_t* buffer, const uint8_t* data, size_t length)
{
    if (!length)
        return;
    size_t fill = Block - buffered;
    if (length < fill) {
        std::memcpy(buffer + buffered, data, length);
        buffered += uint32_t(length);
        return;
    }
    std::memcpy(buffer + buffered, data, fill);
    Compress(H, buffer);
    size_t i = fill;
    for (; i + Block <= length; i += Block)
        Compress(H, data + i);
    total += Block + (i - fill);
    buffered = uint32_t(length - i);
    std::memcpy(buffer, data + i, buffered);
}

// The padding: 0x80, zeros, and the message's whole bit length in the last
// Block / 8 bytes (64 bits for SHA-256, 128 for SHA-512).
template <size_t Block, class Word, void (*Compress)(Word*, const uint8_t*)>
void BufferedFinal(Word* H, uint64_t total, uint32_t buffered, uint8_t* buffer)
{
    const size_t lengthField = Block / 8;
    size_t end = buffered + 1 + lengthField <= Block ? Block : 2 * Block;
    std::memset(buffer + buffered, 0, end - buffered);
    buffer[buffered] = 0x80;
    uint64_t bytes = total + buffered;
    if (lengthField == 16)
        StoreBE64(buffer + end - 16, bytes >> 61);
    StoreBE64(buffer + end - 8, bytes << 3);
    for (size_t b = 0; b < end; b += Block)
        Compress(H, buffer + b);
}

}  // namespace CipherMill
