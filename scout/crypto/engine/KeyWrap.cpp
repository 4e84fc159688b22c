/*
 * Builds the AES schedules the key store uses and runs the RFC 3394 key wrap and unwrap with them.
 * Wrap makes six passes over the 64-bit blocks: each step encrypts the running value A with one
 * block and XORs a step counter into A. Unwrap retraces the same steps backwards under a
 * decryption schedule and checks that A ends equal to the initial value.
 */
#include "scout/crypto/engine/KeyWrap.h"

#include <cstring>
#include <memory>

#include "scout/crypto/engine/Wipe.h"

namespace {

constexpr uint8_t DefaultIv[8] = {0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6};

int SetKey(const uint8_t* key, int bits, PLUM_KmmAesKey* ks, bool decrypt)
{
    if (key == nullptr || ks == nullptr)
        return -1;
    if (bits != 128 && bits != 192 && bits != 256)
        return -2;
    ks->rounds =
        decrypt ? PLUM_aesSetDecryptKey(ks->roundKeys, key, bits) : PLUM_aesSetEncryptKey(ks->roundKeys, key, bits);
    return ks->rounds;
}

// XORs t into A as a big-endian 64-bit number: t = 0x0102 changes a[6] by 1 and a[7] by 2.
inline void XorCounter(uint8_t* a, uint64_t t)
{
    for (int k = 7; k >= 0; --k) {
        a[k] ^= uint8_t(t);
        t >>= 8;
    }
}

}  // namespace

int PLUM_kmmAesSetEncryptKey(const uint8_t* key, int bits, PLUM_KmmAesKey* ks)
{
    return SetKey(key, bits, ks, false);
}

int PLUM_kmmAesSetDecryptKey(const uint8_t* key, int bits, PLUM_KmmAesKey* ks)
{
    return SetKey(key, bits, ks, true);
}

int PLUM_keyWrap(const PLUM_KmmAesKey* ks, const uint8_t* iv8, uint8_t* out, const uint8_t* in, uint32_t length)
{
    if (ks == nullptr || out == nullptr || in == nullptr || length < 8 || length % 8 != 0)
        return -1;
    uint32_t n = length / 8;
    uint8_t b[16];
    std::memcpy(b, iv8 ? iv8 : DefaultIv, 8);
    // memmove is used because out and in may overlap; out's first 8 bytes are left free for A.
    std::memmove(out + 8, in, length);
    for (uint32_t j = 0; j < 6; ++j)
        for (uint32_t i = 1; i <= n; ++i) {
            uint8_t* r = out + 8 * i;
            std::memcpy(b + 8, r, 8);
            PLUM_aesEncryptBlock(ks->roundKeys, ks->rounds, b, b);
            // The counter n*j+i runs from 1 to 6n; with n = 2 the steps use 1, 2, 3 and so on up
            // to 12.
            XorCounter(b, uint64_t(n) * j + i);
            std::memcpy(r, b + 8, 8);
        }
    std::memcpy(out, b, 8);
    PLUM_secureZero(b, sizeof b);
    return int(length + 8);
}

int PLUM_keyUnwrap(const PLUM_KmmAesKey* ks, const uint8_t* iv8, uint8_t* out, const uint8_t* in, uint32_t length)
{
    if (ks == nullptr || out == nullptr || in == nullptr || length < 16 || length % 8 != 0)
        return -1;
    uint32_t n = length / 8 - 1;
    uint8_t b[16];
    std::memcpy(b, in, 8);
    std::memmove(out, in + 8, length - 8);
    // Walks the same counters from 6n down to 1.
    for (int j = 5; j >= 0; --j)
        for (uint32_t i = n; i >= 1; --i) {
            uint8_t* r = out + 8 * (i - 1);
            XorCounter(b, uint64_t(n) * uint32_t(j) + i);
            std::memcpy(b + 8, r, 8);
            PLUM_aesDecryptBlock(ks->roundKeys, ks->rounds, b, b);
            std::memcpy(r, b + 8, 8);
        }
    bool intact = std::memcmp(b, iv8 ? iv8 : DefaultIv, 8) == 0;
    PLUM_secureZero(b, sizeof b);
    // On a failed check the output is filled with 0xCC instead of keeping the unwrapped bytes.
    if (!intact) {
        PLUM_secureFill(out, 0xCC, length - 8);
        return 0;
    }
    return int(length - 8);
}
