/*
 * One-block steps of ECB, CBC, CFB, OFB and CTR, built on the block functions of BlockCipher.h,
 * each taking exactly one block of the id's size (16 or 8 bytes). The caller owns the chaining or
 * counter block, and each step updates it in place so that the next call continues the chain. The
 * schedule must be set in the direction each step uses: CFB, OFB and CTR call only the forward
 * function, even when decrypting. Where the input is still needed after the output is written, it
 * is first copied to a 16-byte stack buffer, so out may point at in.
 */
#include "scout/crypto/engine/BlockModes.h"

#include <cstring>

#include "scout/crypto/engine/BlockCipher.h"
#include "scout/crypto/engine/CipherMill.h"

namespace {

// r may be a or b, since each byte is read before the byte at the same index is written.
inline void Xor(uint8_t* r, const uint8_t* a, const uint8_t* b, int n)
{
    for (int i = 0; i < n; ++i)
        r[i] = a[i] ^ b[i];
}

}  // namespace

int PLUM_ecbEncryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule)
{
    return PLUM_blockEncrypt(id, schedule, in, out);
}

int PLUM_ecbDecryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule)
{
    return PLUM_blockDecrypt(id, schedule, in, out);
}

int PLUM_cbcEncryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain)
{
    int b = PLUM_blockSize(id);
    if (b == 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    // The plaintext is XORed into the chain, and the result is encrypted; the ciphertext then
    // becomes the chain for the next block.
    Xor(chain, chain, in, b);
    PLUM_blockEncrypt(id, schedule, chain, out);
    std::memcpy(chain, out, b);
    return 0;
}

int PLUM_cbcDecryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain)
{
    int b = PLUM_blockSize(id);
    if (b == 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    // The ciphertext is saved before decrypting because out may be in, and it becomes the next
    // chain; 16 bytes covers the largest block size.
    uint8_t save[16];
    std::memcpy(save, in, b);
    PLUM_blockDecrypt(id, schedule, in, out);
    Xor(out, out, chain, b);
    std::memcpy(chain, save, b);
    return 0;
}

int PLUM_cfbEncryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain)
{
    int b = PLUM_blockSize(id);
    if (b == 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    uint8_t save[16];
    std::memcpy(save, in, b);
    // The keystream is E(chain), XORed with the saved input; when encrypting, the chain becomes
    // the ciphertext just produced.
    PLUM_blockEncrypt(id, schedule, chain, out);
    Xor(out, out, save, b);
    std::memcpy(chain, out, b);
    return 0;
}

int PLUM_cfbDecryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain)
{
    int b = PLUM_blockSize(id);
    if (b == 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    uint8_t save[16];
    std::memcpy(save, in, b);
    PLUM_blockEncrypt(id, schedule, chain, out);
    Xor(out, out, save, b);
    // When decrypting, the chain becomes the incoming ciphertext, so both directions feed back the
    // same bytes.
    std::memcpy(chain, save, b);
    return 0;
}

int PLUM_ofbCryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* chain)
{
    int b = PLUM_blockSize(id);
    if (b == 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    uint8_t save[16];
    std::memcpy(save, in, b);
    PLUM_blockEncrypt(id, schedule, chain, out);
    // The chain takes E(chain) before the XOR, so the feedback is pure keystream and the same step
    // serves both directions.
    std::memcpy(chain, out, b);
    Xor(out, out, save, b);
    return 0;
}

int PLUM_ctrCryptBlock(uint32_t id, uint8_t* out, const uint8_t* in, const void* schedule, uint8_t* counterBlock,
                       uint32_t counter)
{
    int b = PLUM_blockSize(id);
    if (b == 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    // Example with AES, b = 16: counter 0x00000102 sets bytes 12 to 15 to 00 00 01 02; with DES, b
    // = 8, bytes 4 to 7 are set instead.
    uint8_t* tail = counterBlock + b - 4;
    tail[0] = uint8_t(counter >> 24);
    tail[1] = uint8_t(counter >> 16);
    tail[2] = uint8_t(counter >> 8);
    tail[3] = uint8_t(counter);
    uint8_t save[16];
    std::memcpy(save, in, b);
    PLUM_blockEncrypt(id, schedule, counterBlock, out);
    Xor(out, out, save, b);
    return 0;
}
