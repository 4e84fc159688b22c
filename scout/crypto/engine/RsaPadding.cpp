/*
 * Encodes and checks the RSA padding blocks used by the RSA slots: PKCS #1 v1.5 for encryption and
 * for SHA-1 signatures, OAEP with SHA-1 and an empty label, and PSS with SHA-1 and a 20-byte salt.
 * Each function takes a mode, works in a scratch block of the encoded length, and succeeds without
 * touching anything for any other mode. Decoding first right-aligns the input with Align, and
 * masking goes through XorMask and PLUM_mgf1Sha1. OAEP seeds and PSS salts come from the hook set
 * by PLUM_setPadRandomHook, or from CipherMill::RandomBytes when no hook is set.
 */
#include "scout/crypto/engine/RsaPadding.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "scout/crypto/engine/ByteOrder.h"
#include "scout/crypto/engine/PlumResult.h"
#include "scout/crypto/engine/RandomSource.h"
#include "scout/crypto/engine/Scratch.h"
#include "scout/crypto/engine/Sha1.h"

namespace {

constexpr uint32_t kHashLength = 20;

// DigestInfo prefix of SHA-1 for EMSA-PKCS1-v1_5.
constexpr uint8_t kSha1Prefix[15] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E,
                                     0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14};

// SHA-1 of the empty label.
constexpr uint8_t kEmptyLabelHash[20] = {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
                                         0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09};

// Null means the engine generator is used. The hook is atomic so that a hook set on one thread is
// seen by padding on another.
std::atomic<PLUM_PadRandomHook> padRandomHook{nullptr};

void SeedOrSalt(uint8_t* out, size_t count)
{
    if (PLUM_PadRandomHook hook = padRandomHook.load())
        hook(out, count);
    else
        CipherMill::RandomBytes(out, count);
}

// Bytes from the C library's allocator, freed on every path.

// The block in (inLength bytes) right-aligned in block (length bytes);
// false when it has significant bytes beyond that length.
bool Align(uint8_t* block, uint32_t length, const uint8_t* in, uint32_t inLength)
{
    // Leading zero bytes beyond length are dropped, so with length 4 the input 00 00 12 34 56
    // becomes 00 12 34 56. A shorter input is zero-filled on the left.
    uint32_t skip = 0;
    while (inLength - skip > length) {
        if (in[skip])
            return false;
        ++skip;
    }
    uint32_t n = inLength - skip;
    std::memset(block, 0, length - n);
    std::memcpy(block + length - n, in + skip, n);
    return true;
}

void Xor(uint8_t* r, const uint8_t* mask, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        r[i] ^= mask[i];
}

void Sha1(const uint8_t* a, size_t an, const uint8_t* b, size_t bn, const uint8_t* c, size_t cn, uint8_t* out)
{
    PLUM_Sha1Ctx ctx;
    PLUM_sha1Init(&ctx);
    PLUM_sha1Update(&ctx, a, an);
    PLUM_sha1Update(&ctx, b, bn);
    PLUM_sha1Update(&ctx, c, cn);
    PLUM_sha1Final(&ctx, out);
}

// r ^= MGF1(seed, n)
int XorMask(uint8_t* r, size_t n, const uint8_t* seed, uint32_t seedLength)
{
    // The mask needs its own n-byte scratch because MGF1 writes the whole mask before the XOR.
    CipherMill::ByteScratch mask(n);
    if (!mask.p)
        return PLUM_ERR_NO_MEMORY;
    int rc = PLUM_mgf1Sha1(mask.p, seed, seedLength, uint32_t(n));
    if (!rc)
        Xor(r, mask.p, n);
    return rc;
}

}  // namespace

void PLUM_setPadRandomHook(PLUM_PadRandomHook hook)
{
    padRandomHook.store(hook);
}

int PLUM_mgf1Sha1(uint8_t* out, const uint8_t* seed, uint32_t seedLength, uint32_t maskLength)
{
    if (!out || (!seed && seedLength))
        return PLUM_ERR_NULL_ARGUMENT;
    uint8_t digest[kHashLength];
    uint8_t counter[4];
    // Block c is SHA-1 of the seed followed by c as four big-endian bytes, counting from 0, and
    // the last block is cut short. Example: 45 bytes take counters 0, 1 and 2 and copy 20, 20 and
    // 5 bytes.
    for (uint32_t done = 0, c = 0; done < maskLength; done += kHashLength, ++c) {
        CipherMill::StoreBE32(counter, c);
        Sha1(seed, seedLength, counter, 4, nullptr, 0, digest);
        uint32_t n = maskLength - done < kHashLength ? maskLength - done : kHashLength;
        std::memcpy(out + done, digest, n);
    }
    return PLUM_OK;
}

int PLUM_pkcs1v15EncPad(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength, int mode, uint32_t k)
{
    if (!out || !outLength || (!in && inLength))
        return PLUM_ERR_NULL_ARGUMENT;
    if (mode == PLUM_PAD_MODE_ENCODE) {
        // The layout is 00 02 PS 00 M with at least 8 padding bytes, hence the limit of k - 11.
        if (k < 11 || inLength > k - 11)
            return PLUM_ERR_MESSAGE_TOO_LONG;
        // Example: k = 128 and a 16-byte message give separator 111, with padding bytes at
        // positions 2 to 110.
        const uint32_t separator = k - inLength - 1;
        out[0] = 0x00;
        out[1] = 0x02;
        CipherMill::RandomBytes(out + 2, separator - 2);
        // The padding holds no zero byte: a zero at position p becomes
        // p x (p - 1) mod 256, and 1 where that is zero too.
        out[separator - 1] = 0;
        for (uint32_t p = 2; p < separator; ++p) {
            if (out[p])
                continue;
            uint8_t v = uint8_t(p * (p - 1));
            out[p] = v ? v : 1;
        }
        out[separator] = 0x00;
        if (inLength)
            std::memcpy(out + separator + 1, in, inLength);
        *outLength = k;
        return PLUM_OK;
    }
    if (mode != PLUM_PAD_MODE_DECODE)
        return PLUM_OK;
    if (k < 11)
        return PLUM_ERR_INVALID_ARGUMENT;
    CipherMill::ByteScratch block(k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    if (!Align(block.p, k, in, inLength) || block.p[0] != 0x00 || block.p[1] != 0x02)
        return PLUM_ERR_INVALID_ARGUMENT;
    uint32_t separator = 2;
    // The message starts after the first zero from index 2; a block with no zero is malformed.
    while (separator < k && block.p[separator])
        ++separator;
    if (separator == k)
        return PLUM_ERR_INVALID_ARGUMENT;
    *outLength = k - separator - 1;
    std::memcpy(out, block.p + separator + 1, *outLength);
    return PLUM_OK;
}

int PLUM_oaepPad(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength, int mode, uint32_t k)
{
    if (!out || !outLength || (!in && inLength))
        return PLUM_ERR_NULL_ARGUMENT;
    if (mode != PLUM_PAD_MODE_ENCODE && mode != PLUM_PAD_MODE_DECODE)
        return PLUM_OK;
    // OAEP needs room for two hashes and two more bytes.
    if (k <= 2 * kHashLength + 2)
        return PLUM_ERR_INVALID_ARGUMENT;
    // The block is 00, then the masked 20-byte seed, then the masked DB of k - 21 bytes.
    const uint32_t dbLength = k - kHashLength - 1;
    CipherMill::ByteScratch block(k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    uint8_t* seed = block.p + 1;
    uint8_t* db = seed + kHashLength;
    int rc;
    if (mode == PLUM_PAD_MODE_ENCODE) {
        // Example: k = 128 gives a 107-byte DB and at most 86 message bytes.
        if (inLength > k - 2 * kHashLength - 2)
            return PLUM_ERR_MESSAGE_TOO_LONG;
        std::memcpy(db, kEmptyLabelHash, kHashLength);
        // DB is the label hash, zeros, 0x01 and then the message, with the 0x01 just before the
        // message.
        db[dbLength - inLength - 1] = 0x01;
        if (inLength)
            std::memcpy(db + dbLength - inLength, in, inLength);
        SeedOrSalt(seed, kHashLength);
        // DB is masked from the seed first, then the seed from the masked DB; decoding undoes
        // these in reverse order.
        if ((rc = XorMask(db, dbLength, seed, kHashLength)) || (rc = XorMask(seed, kHashLength, db, dbLength)))
            return rc;
        std::memcpy(out, block.p, k);
        *outLength = k;
        return PLUM_OK;
    }
    if (!Align(block.p, k, in, inLength) || block.p[0] != 0x00)
        return PLUM_ERR_INVALID_ARGUMENT;
    if ((rc = XorMask(seed, kHashLength, db, dbLength)) || (rc = XorMask(db, dbLength, seed, kHashLength)))
        return rc;
    // Decoding checks the label hash, then skips zeros up to the 0x01 that marks the start of the
    // message.
    if (std::memcmp(db, kEmptyLabelHash, kHashLength) != 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    uint32_t i = kHashLength;
    while (i < dbLength && db[i] == 0)
        ++i;
    if (i == dbLength || db[i] != 0x01)
        return PLUM_ERR_INVALID_ARGUMENT;
    *outLength = dbLength - i - 1;
    std::memcpy(out, db + i + 1, *outLength);
    return PLUM_OK;
}

int PLUM_pkcs1v15SigPad(uint8_t* out, const uint8_t* in, uint32_t inLength, const uint8_t* hash, int mode, uint32_t k)
{
    if (!hash)
        return PLUM_ERR_NULL_ARGUMENT;
    if (mode != PLUM_PAD_MODE_ENCODE && mode != PLUM_PAD_MODE_DECODE)
        return PLUM_OK;
    constexpr uint32_t tLength = sizeof kSha1Prefix + kHashLength;
    // The block is 00 01, a run of 0xFF, 00, the 15-byte prefix and the 20-byte hash, so k needs
    // at least 38 bytes.
    if (k < tLength + 3)
        return PLUM_ERR_INVALID_ARGUMENT;
    CipherMill::ByteScratch expected(k);
    if (!expected.p)
        return PLUM_ERR_NO_MEMORY;
    expected.p[0] = 0x00;
    expected.p[1] = 0x01;
    // Example: k = 128 gives 90 0xFF bytes, the zero at 92, the prefix at 93 and the hash at 108.
    std::memset(expected.p + 2, 0xFF, k - tLength - 3);
    expected.p[k - tLength - 1] = 0x00;
    std::memcpy(expected.p + k - tLength, kSha1Prefix, sizeof kSha1Prefix);
    std::memcpy(expected.p + k - kHashLength, hash, kHashLength);
    if (mode == PLUM_PAD_MODE_ENCODE) {
        if (!out)
            return PLUM_ERR_NULL_ARGUMENT;
        std::memcpy(out, expected.p, k);
        return PLUM_OK;
    }
    if (!in && inLength)
        return PLUM_ERR_NULL_ARGUMENT;
    // The whole block must be the one this hash gives: nothing may hide in
    // the padding or after the hash.
    CipherMill::ByteScratch block(k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    // A wrong header is a malformed block; any other difference is a failed verification.
    if (!Align(block.p, k, in, inLength) || block.p[0] != 0x00 || block.p[1] != 0x01)
        return PLUM_ERR_INVALID_ARGUMENT;
    return std::memcmp(block.p, expected.p, k) == 0 ? PLUM_OK : PLUM_ERR_VERIFY_FAILED;
}

int PLUM_pssPad(uint8_t* out, const uint8_t* in, uint32_t inLength, const uint8_t* mHash, uint32_t bits, int mode)
{
    if (!mHash)
        return PLUM_ERR_NULL_ARGUMENT;
    if (mode != PLUM_PAD_MODE_ENCODE && mode != PLUM_PAD_MODE_DECODE)
        return PLUM_OK;
    // The encoded message has one bit less than the modulus.
    if (bits < 2)
        return PLUM_ERR_INVALID_ARGUMENT;
    // Example: a 1024-bit modulus gives emBits 1023, emLength 128 and topMask 0x7F. A 1025-bit one
    // gives emLength 128 and topMask 0xFF.
    const uint32_t emBits = bits - 1;
    const uint32_t emLength = (emBits + 7) / 8;
    if (emLength <= 2 * kHashLength + 2)
        return PLUM_ERR_INVALID_ARGUMENT;
    const uint8_t topMask = uint8_t(0xFF >> (8 * emLength - emBits));
    const uint32_t dbLength = emLength - kHashLength - 1;
    static const uint8_t zeros[8] = {};
    CipherMill::ByteScratch em(emLength);
    if (!em.p)
        return PLUM_ERR_NO_MEMORY;
    // em is maskedDB of emLength - 21 bytes, then the 20-byte H, then the trailer 0xBC.
    uint8_t* db = em.p;
    uint8_t* h = em.p + dbLength;
    int rc;
    if (mode == PLUM_PAD_MODE_ENCODE) {
        if (!out)
            return PLUM_ERR_NULL_ARGUMENT;
        // The salt fills the last 20 DB bytes with 0x01 just before it, and H is SHA-1 of eight
        // zero bytes, mHash and the salt.
        uint8_t* salt = db + dbLength - kHashLength;
        SeedOrSalt(salt, kHashLength);
        Sha1(zeros, 8, mHash, kHashLength, salt, kHashLength, h);
        salt[-1] = 0x01;
        if ((rc = XorMask(db, dbLength, h, kHashLength)))
            return rc;
        // Clearing the bits above emBits keeps the encoded message below the modulus.
        db[0] &= topMask;
        em.p[emLength - 1] = 0xBC;
        std::memcpy(out, em.p, emLength);
        return PLUM_OK;
    }
    if (!in && inLength)
        return PLUM_ERR_NULL_ARGUMENT;
    if (!Align(em.p, emLength, in, inLength) || em.p[emLength - 1] != 0xBC)
        return PLUM_ERR_VERIFY_FAILED;
    if ((rc = XorMask(db, dbLength, h, kHashLength)))
        return rc;
    db[0] &= topMask;
    uint32_t i = 0;
    // After unmasking, zeros lead up to the 0x01, and whatever follows is taken as the salt, at
    // any length.
    while (i < dbLength && db[i] == 0)
        ++i;
    if (i == dbLength || db[i] != 0x01)
        return PLUM_ERR_VERIFY_FAILED;
    uint8_t check[kHashLength];
    // H is recomputed with the recovered salt and must equal the H in the block.
    Sha1(zeros, 8, mHash, kHashLength, db + i + 1, dbLength - i - 1, check);
    return std::memcmp(check, h, kHashLength) == 0 ? PLUM_OK : PLUM_ERR_VERIFY_FAILED;
}
