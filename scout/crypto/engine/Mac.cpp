/*
 * Computes HMAC over the engine's digests and AES-128 CMAC for a container whose state holds the
 * matching context. MacInit, MacUpdate and MacFinal choose the algorithm from the container id and
 * reach the context through PLUM_containerState, and Mac runs the three in order. The started flag
 * set at init gates update and final. Each final step wipes the whole context, so the next message
 * needs a new MacInit. HMAC keeps the zero-padded key between init and final, while CMAC holds
 * back up to one block so that its last block can take k1 or k2.
 */
#include "scout/crypto/engine/Mac.h"

#include <cstring>

#include "scout/crypto/engine/Wipe.h"

namespace {

// The hash id behind an HMAC id: 1032 MD5 ... 1036 SHA-512.
uint32_t HashOf(uint32_t hmacId)
{
    return hmacId - (PLUM_ID_HMAC_MD5 - PLUM_ID_MD5);
}

bool IsHmac(uint32_t id)
{
    return id >= PLUM_ID_HMAC_MD5 && id <= PLUM_ID_HMAC_SHA512;
}

int HmacInit(CipherMillContainer* c, PLUM_HmacContext* h, const uint8_t* key, uint32_t keyLength)
{
    const uint32_t hash = HashOf(c->id);
    const uint32_t block = PLUM_digestBlockLength(hash);
    std::memset(h->keyBlock, 0, sizeof h->keyBlock);
    // Keys longer than the digest block are replaced by their digest and shorter ones are
    // zero-padded, so an empty key leaves all zeros. For example, a 100-byte key with a 64-byte
    // block becomes its digest followed by zeros.
    if (keyLength > block) {
        PLUM_digestInit(hash, &h->digest);
        PLUM_digestUpdate(hash, &h->digest, key, keyLength);
        PLUM_digestFinal(hash, &h->digest, h->keyBlock);
    } else if (keyLength) {
        std::memcpy(h->keyBlock, key, keyLength);
    }
    h->blockLength = block;
    uint8_t pad[128];
    for (uint32_t i = 0; i < block; ++i)
        pad[i] = h->keyBlock[i] ^ 0x36;
    // The digest starts with key XOR 0x36 over the whole block, and MacUpdate feeds message data
    // straight into it. keyBlock itself stays unmixed for HmacFinal.
    PLUM_digestInit(hash, &h->digest);
    PLUM_digestUpdate(hash, &h->digest, pad, block);
    PLUM_secureZero(pad, sizeof pad);
    h->started = 1;
    return PLUM_OK;
}

int HmacFinal(CipherMillContainer* c, PLUM_HmacContext* h, uint8_t* out, uint32_t* outLength)
{
    const uint32_t hash = HashOf(c->id);
    const uint32_t length = PLUM_digestLength(hash);
    uint8_t inner[64];
    // The 64-byte buffer fits the longest of the digests, SHA-512.
    PLUM_digestFinal(hash, &h->digest, inner);
    for (uint32_t i = 0; i < h->blockLength; ++i)
        h->keyBlock[i] ^= 0x5C;
    PLUM_digestInit(hash, &h->digest);
    PLUM_digestUpdate(hash, &h->digest, h->keyBlock, h->blockLength);
    // The tag is the outer digest over the outer pad followed by the inner digest, and it is
    // digestLength bytes long.
    PLUM_digestUpdate(hash, &h->digest, inner, length);
    PLUM_digestFinal(hash, &h->digest, out);
    if (outLength)
        *outLength = length;
    // The context is spent; the key goes with it.
    PLUM_secureZero(h, sizeof *h);
    return PLUM_OK;
}

// One CBC step: chain = AES(chain XOR block).
void CmacStep(PLUM_CmacContext* m, const uint8_t* block)
{
    for (int i = 0; i < 16; ++i)
        m->chain[i] ^= block[i];
    PLUM_aesEncryptBlock(m->roundKeys, 10, m->chain, m->chain);
}

// Doubling in GF(2^128): shift left by one bit, XOR Rb when the top bit fell out.
void Double(uint8_t* out, const uint8_t* in)
{
    uint8_t carry = in[0] >> 7;
    for (int i = 0; i < 15; ++i)
        out[i] = uint8_t(in[i] << 1 | in[i + 1] >> 7);
    out[15] = uint8_t(in[15] << 1);
    if (carry)
        out[15] ^= 0x87;
}

int CmacInit(PLUM_CmacContext* m, const uint8_t* key, uint32_t keyLength)
{
    if (keyLength != 16)
        return PLUM_ERR_INVALID_ARGUMENT;
    std::memset(m, 0, sizeof *m);
    PLUM_aesSetEncryptKey(m->roundKeys, key, 128);
    uint8_t l[16] = {};
    // L is the encryption of the zero block, and the two doublings give k1 = 2L and k2 = 4L in
    // GF(2^128).
    PLUM_aesEncryptBlock(m->roundKeys, 10, l, l);
    Double(m->k1, l);
    Double(m->k2, m->k1);
    PLUM_secureZero(l, sizeof l);
    m->started = 1;
    return PLUM_OK;
}

void CmacUpdate(PLUM_CmacContext* m, const uint8_t* data, uint32_t length)
{
    // Up to 16 bytes stay pending, so a block is encrypted only once more data follows it. A
    // single 16-byte message therefore waits whole for CmacFinal.
    if (m->pendingCount + length <= 16) {
        std::memcpy(m->pending + m->pendingCount, data, length);
        m->pendingCount += length;
        return;
    }
    // Example: with 10 bytes pending and 30 new ones, 6 complete the buffer and it is encrypted.
    // One 16-byte block of the remaining 24 is then encrypted, and the last 8 stay pending.
    uint32_t fill = 16 - m->pendingCount;
    std::memcpy(m->pending + m->pendingCount, data, fill);
    CmacStep(m, m->pending);
    data += fill;
    length -= fill;
    // Every further whole block but the last.
    while (length > 16) {
        CmacStep(m, data);
        data += 16;
        length -= 16;
    }
    std::memcpy(m->pending, data, length);
    m->pendingCount = length;
}

void CmacFinal(PLUM_CmacContext* m, uint8_t* out, uint32_t* outLength)
{
    uint8_t last[16] = {};
    std::memcpy(last, m->pending, m->pendingCount);
    const uint8_t* subkey = m->k1;
    // A full last block takes k1. A partial one, the empty message included, is padded with 0x80
    // and zeros and takes k2.
    if (m->pendingCount < 16) {
        last[m->pendingCount] = 0x80;
        subkey = m->k2;
    }
    for (int i = 0; i < 16; ++i)
        last[i] ^= subkey[i];
    CmacStep(m, last);
    std::memcpy(out, m->chain, 16);
    if (outLength)
        *outLength = 16;
    PLUM_secureZero(m, sizeof *m);
}

int MacInit(CipherMillContainer* c, const uint8_t* key, uint32_t keyLength)
{
    // The container, its state pointer and the pointer that state holds must all be non-null. A
    // null key passes only with zero length.
    if (!c || !c->state || !*c->state || (!key && keyLength))
        return PLUM_ERR_NULL_ARGUMENT;
    // CMAC is tested first; any other id outside the HMAC range is refused.
    if (c->id == PLUM_ID_AES_CMAC)
        return CmacInit(PLUM_containerState<PLUM_CmacContext>(c), key, keyLength);
    if (!IsHmac(c->id))
        return PLUM_ERR_INVALID_ARGUMENT;
    return HmacInit(c, PLUM_containerState<PLUM_HmacContext>(c), key, keyLength);
}

int MacUpdate(CipherMillContainer* c, const uint8_t* data, uint32_t length)
{
    if (!c || !c->state || !*c->state || (!data && length))
        return PLUM_ERR_NULL_ARGUMENT;
    if (!length)
        return PLUM_OK;
    if (c->id == PLUM_ID_AES_CMAC) {
        auto* m = PLUM_containerState<PLUM_CmacContext>(c);
        if (!m->started)
            return PLUM_ERR_INVALID_ARGUMENT;
        CmacUpdate(m, data, length);
        return PLUM_OK;
    }
    auto* h = PLUM_containerState<PLUM_HmacContext>(c);
    if (!IsHmac(c->id) || !h->started)
        return PLUM_ERR_INVALID_ARGUMENT;
    PLUM_digestUpdate(HashOf(c->id), &h->digest, data, length);
    return PLUM_OK;
}

int MacFinal(CipherMillContainer* c, uint8_t* out, uint32_t* outLength)
{
    if (!c || !c->state || !*c->state || !out)
        return PLUM_ERR_NULL_ARGUMENT;
    if (c->id == PLUM_ID_AES_CMAC) {
        auto* m = PLUM_containerState<PLUM_CmacContext>(c);
        if (!m->started)
            return PLUM_ERR_INVALID_ARGUMENT;
        CmacFinal(m, out, outLength);
        return PLUM_OK;
    }
    auto* h = PLUM_containerState<PLUM_HmacContext>(c);
    // A finished context fails here too, because HmacFinal zeroes started along with the rest.
    if (!IsHmac(c->id) || !h->started)
        return PLUM_ERR_INVALID_ARGUMENT;
    return HmacFinal(c, h, out, outLength);
}

int Mac(CipherMillContainer* c, const uint8_t* key, uint32_t keyLength, const uint8_t* data, uint32_t length,
        uint8_t* out, uint32_t* outLength)
{
    // Stops at the first non-zero code and returns it; on success out holds the tag.
    int rc = MacInit(c, key, keyLength);
    if (!rc)
        rc = MacUpdate(c, data, length);
    if (!rc)
        rc = MacFinal(c, out, outLength);
    return rc;
}

}  // namespace

void PLUM_fillMacSlots(CipherMillContainer* c)
{
    c->macInit = MacInit;
    c->macUpdate = MacUpdate;
    c->macFinal = MacFinal;
    c->mac = Mac;
}
