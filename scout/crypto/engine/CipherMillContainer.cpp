/*
 * Creates and releases engine containers. A static table maps each id to the size of its state and
 * to its family's slot filler. Creation allocates a zeroed container (so every slot starts null),
 * the one-word holder and the zeroed state, then lets the filler set that family's slots. Release
 * wipes the state, using the table's size, before freeing it, the holder and the container.
 */
#include "scout/crypto/engine/CipherMillContainer.h"

#include <cstdio>
#include <cstdlib>

#include "scout/crypto/engine/CipherContext.h"
#include "scout/crypto/engine/Digest.h"
#include "scout/crypto/engine/Dsa.h"
#include "scout/crypto/engine/Ec.h"
#include "scout/crypto/engine/Mac.h"
#include "scout/crypto/engine/RandomContainer.h"
#include "scout/crypto/engine/RandomGenerator.h"
#include "scout/crypto/engine/Rsa.h"
#include "scout/crypto/engine/Wipe.h"

namespace {

// The fill function sets the slots of the family that owns the id.
struct Family {
    uint32_t id;
    // For the block and stream ciphers, the literal byte counts are the sizes that the
    // static_asserts in the cipher contexts check against.
    size_t stateSize;  // 0: no state yet
    void (*fill)(CipherMillContainer*);
};

// Every id of the engine with its state size and its family's slot filler.
const Family Families[] = {
    {PLUM_ID_RANDOM, PLUM_RANDOM_STATE_BYTES, PLUM_fillRandomSlots},
    {PLUM_ID_MD5, sizeof(PLUM_DigestContext), PLUM_fillHashSlots},
    {PLUM_ID_SHA1, sizeof(PLUM_DigestContext), PLUM_fillHashSlots},
    {PLUM_ID_SHA256, sizeof(PLUM_DigestContext), PLUM_fillHashSlots},
    {PLUM_ID_SHA384, sizeof(PLUM_DigestContext), PLUM_fillHashSlots},
    {PLUM_ID_SHA512, sizeof(PLUM_DigestContext), PLUM_fillHashSlots},
    {PLUM_ID_AES_CMAC, sizeof(PLUM_CmacContext), PLUM_fillMacSlots},
    {PLUM_ID_HMAC_MD5, sizeof(PLUM_HmacContext), PLUM_fillMacSlots},
    {PLUM_ID_HMAC_SHA1, sizeof(PLUM_HmacContext), PLUM_fillMacSlots},
    {PLUM_ID_HMAC_SHA256, sizeof(PLUM_HmacContext), PLUM_fillMacSlots},
    {PLUM_ID_HMAC_SHA384, sizeof(PLUM_HmacContext), PLUM_fillMacSlots},
    {PLUM_ID_HMAC_SHA512, sizeof(PLUM_HmacContext), PLUM_fillMacSlots},
    {PLUM_ID_AES128, 288, PLUM_fillCipherSlots},
    {PLUM_ID_DES, 168, PLUM_fillCipherSlots},
    {PLUM_ID_TDES, 440, PLUM_fillCipherSlots},
    {PLUM_ID_RC4, 300, PLUM_fillCipherSlots},
    {PLUM_ID_SNOW2, 88, PLUM_fillCipherSlots},
    {PLUM_ID_AES192, 288, PLUM_fillCipherSlots},
    {PLUM_ID_AES256, 288, PLUM_fillCipherSlots},
    {PLUM_ID_RSA1024_A, PLUM_rsaStateSize(128), PLUM_fillRsaSlots},
    {PLUM_ID_RSA1024, PLUM_rsaStateSize(128), PLUM_fillRsaSlots},
    {PLUM_ID_RSA2048, PLUM_rsaStateSize(256), PLUM_fillRsaSlots},
    {PLUM_ID_RSA3072, PLUM_rsaStateSize(384), PLUM_fillRsaSlots},
    {PLUM_ID_RSA512, PLUM_rsaStateSize(64), PLUM_fillRsaSlots},
    {PLUM_ID_DSA, PLUM_dsaStateSize(), PLUM_fillDsaSlots},
    {PLUM_ID_ECDSA, sizeof(PLUM_EcContext), PLUM_fillEcSlots},
    {PLUM_ID_ECDH, sizeof(PLUM_EcContext), PLUM_fillEcSlots},
};

// A linear search; the first entry with the id wins.
const Family* Find(uint32_t id)
{
    for (const Family& f : Families)
        if (f.id == id)
            return &f;
    return nullptr;
}

}  // namespace

CipherMillContainer* create_CipherMillContainer(uint32_t id)
{
    // calloc zeroes the struct, so the slots of every other family stay null.
    auto* c = static_cast<CipherMillContainer*>(std::calloc(1, sizeof(CipherMillContainer)));
    if (c == nullptr) {
        std::printf("[CrAL] create_CipherMillContainer : CMMalloc(crt) fail.\n");
        return nullptr;
    }
    // The holder is allocated apart from the state, so a failed state allocation still leaves a
    // valid holder that reads as empty.
    c->state = static_cast<void**>(std::calloc(1, sizeof(void*)));
    if (c->state == nullptr) {
        std::printf("[CrAL] create_CipherMillContainer : CMMalloc(crt->ctx) fail.\n");
        std::free(c);
        return nullptr;
    }
    c->id = id;
    const Family* family = Find(id);
    // An unknown id releases both allocations and yields null, with no message.
    if (family == nullptr) {
        std::free(c->state);
        std::free(c);
        return nullptr;
    }
    // A state that cannot be had leaves the holder empty; the family's
    // functions then answer PLUM_ERR_NULL_ARGUMENT.
    if (family->stateSize > 0)
        *c->state = std::calloc(1, family->stateSize);
    // The filler runs even when the state allocation failed; the slot functions then find a null
    // state.
    if (family->fill != nullptr)
        family->fill(c);
    return c;
}

void release_CipherMillContainer(CipherMillContainer* c)
{
    if (c == nullptr)
        return;
    // id 0 marks a container whose state has already been released.
    if (c->id != 0) {
        if (c->state != nullptr && *c->state != nullptr) {
            // Contexts hold key schedules: clear them before they go.
            const Family* family = Find(c->id);
            if (family != nullptr)
                PLUM_secureZero(*c->state, family->stateSize);
            std::free(*c->state);
        }
        std::free(c->state);
        // Cleared after freeing, before the container itself is freed.
        c->id = 0;
    }
    std::free(c);
}
