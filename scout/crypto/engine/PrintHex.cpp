/*
 * Prints bytes as lowercase hex on standard output, with a space after every fourth byte except at
 * the end.
 */
#include "scout/crypto/engine/PrintHex.h"

#include <cstdio>

void PLUM_printHex(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        std::printf("%02x", bytes[i]);
        if (i % 4 == 3 && i + 1 < count)
            std::printf(" ");
    }
}

void PLUM_printHex16(const uint8_t* bytes)
{
    PLUM_printHex(bytes, 16);
}
