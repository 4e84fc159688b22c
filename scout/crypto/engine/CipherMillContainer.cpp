#include "scout/crypto/engine/CipherMillContainer.h"

#include <cstdio>
#include <cstdlib>

#include "scout/crypto/engine/CipherContext.h"
#include "scout/crypto/engine/Wipe.h"

namespace {

struct Family {
    uint32_t id;
    size_t stateSize;  // 0: no state yet
    void (*fill)(CipherMillContainer*);
};

// Every id of the engine. The public-key families (digests, MACs, random
// numbers, RSA, DSA, elliptic curves) add their slot fillers and state sizes here.
const Family Families[] = {
    {PLUM_ID_RANDOM, 16, nullptr},
    {PLUM_ID_MD5, 88, nullptr},
    {PLUM_ID_SHA1, 156, nullptr},
    {PLUM_ID_SHA256, 168, nullptr},
    {PLUM_ID_SHA384, 328, nullptr},
    {PLUM_ID_SHA512, 328, nullptr},
    {PLUM_ID_AES_CMAC, 244, nullptr},
    {PLUM_ID_HMAC_MD5, 32, nullptr},
    {PLUM_ID_HMAC_SHA1, 32, nullptr},
    {PLUM_ID_HMAC_SHA256, 32, nullptr},
    {PLUM_ID_HMAC_SHA384, 32, nullptr},
    {PLUM_ID_HMAC_SHA512, 32, nullptr},
    {PLUM_ID_AES128, 288, PLUM_fillCipherSlots},
    {PLUM_ID_DES, 168, PLUM_fillCipherSlots},
    {PLUM_ID_TDES, 440, PLUM_fillCipherSlots},
    {PLUM_ID_RC4, 300, PLUM_fillCipherSlots},
    {PLUM_ID_SNOW2, 88, PLUM_fillCipherSlots},
    {PLUM_ID_AES192, 288, PLUM_fillCipherSlots},
    {PLUM_ID_AES256, 288, PLUM_fillCipherSlots},
    {PLUM_ID_RSA1024_A, 0, nullptr},
    {PLUM_ID_RSA1024, 0, nullptr},
    {PLUM_ID_RSA2048, 0, nullptr},
    {PLUM_ID_RSA3072, 0, nullptr},
    {PLUM_ID_RSA512, 0, nullptr},
    {PLUM_ID_DSA, 0, nullptr},
    {PLUM_ID_ECDSA, 0, nullptr},
    {PLUM_ID_ECDH, 0, nullptr},
};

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
    auto* c = static_cast<CipherMillContainer*>(std::calloc(1, sizeof(CipherMillContainer)));
    if (c == nullptr) {
        std::printf("[CrAL] create_CipherMillContainer : CMMalloc(crt) fail.\n");
        return nullptr;
    }
    c->state = static_cast<void**>(std::calloc(1, sizeof(void*)));
    if (c->state == nullptr) {
        std::printf("[CrAL] create_CipherMillContainer : CMMalloc(crt->ctx) fail.\n");
        std::free(c);
        return nullptr;
    }
    c->id = id;
    const Family* family = Find(id);
    if (family == nullptr) {
        std::free(c->state);
        std::free(c);
        return nullptr;
    }
    // A state that cannot be had leaves the holder empty; the family's
    // functions then answer PLUM_ERR_NULL_ARGUMENT.
    if (family->stateSize > 0)
        *c->state = std::calloc(1, family->stateSize);
    if (family->fill != nullptr)
        family->fill(c);
    return c;
}

void release_CipherMillContainer(CipherMillContainer* c)
{
    if (c == nullptr)
        return;
    if (c->id != 0) {
        if (c->state != nullptr && *c->state != nullptr) {
            // Contexts hold key schedules: clear them before they go.
            const Family* family = Find(c->id);
            if (family != nullptr)
                PLUM_secureZero(*c->state, family->stateSize);
            std::free(*c->state);
        }
        std::free(c->state);
        c->id = 0;
    }
    std::free(c);
}
