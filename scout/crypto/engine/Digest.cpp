/*
 * Routes hash operations by hash id to the MD5, SHA-1, SHA-256 and SHA-512 code, through one union
 * context. It also plugs those operations into container slots. Each slot function fetches the
 * container's state, checks its pointers and passes the container's own id to the dispatchers.
 * SHA-384 shares SHA-512's context and update; only its init and final differ. An id outside the
 * five cases is ignored by the dispatchers and gives 0 lengths.
 */
#include "scout/crypto/engine/Digest.h"

namespace {

int HashInit(CipherMillContainer* c)
{
    auto* ctx = PLUM_containerState<PLUM_DigestContext>(c);
    if (!ctx)
        return PLUM_ERR_NULL_ARGUMENT;
    PLUM_digestInit(c->id, ctx);
    return PLUM_OK;
}

// A null data pointer is accepted only with length 0, which is an empty update.
int HashUpdate(CipherMillContainer* c, const uint8_t* data, uint32_t length)
{
    auto* ctx = PLUM_containerState<PLUM_DigestContext>(c);
    if (!ctx || (!data && length))
        return PLUM_ERR_NULL_ARGUMENT;
    PLUM_digestUpdate(c->id, ctx, data, length);
    return PLUM_OK;
}

int HashFinal(CipherMillContainer* c, uint8_t* out)
{
    auto* ctx = PLUM_containerState<PLUM_DigestContext>(c);
    if (!ctx || !out)
        return PLUM_ERR_NULL_ARGUMENT;
    PLUM_digestFinal(c->id, ctx, out);
    return PLUM_OK;
}

// Stops at the first non-zero code. For example, a null `out` is reported only after init and
// update have already reset and fed the state.
int Hash(CipherMillContainer* c, const uint8_t* data, uint32_t length, uint8_t* out)
{
    int rc = HashInit(c);
    if (!rc)
        rc = HashUpdate(c, data, length);
    if (!rc)
        rc = HashFinal(c, out);
    return rc;
}

}  // namespace

uint32_t PLUM_digestLength(uint32_t hashId)
{
    switch (hashId) {
    case PLUM_ID_MD5:
        return PLUM_MD5_DIGEST_SIZE;
    case PLUM_ID_SHA1:
        return PLUM_SHA1_DIGEST_SIZE;
    case PLUM_ID_SHA256:
        return PLUM_SHA256_DIGEST_SIZE;
    case PLUM_ID_SHA384:
        return PLUM_SHA384_DIGEST_SIZE;
    case PLUM_ID_SHA512:
        return PLUM_SHA512_DIGEST_SIZE;
    default:
        return 0;
    }
}

// MD5, SHA-1 and SHA-256 process 64-byte blocks; SHA-384 and SHA-512 process 128-byte blocks.
uint32_t PLUM_digestBlockLength(uint32_t hashId)
{
    switch (hashId) {
    case PLUM_ID_MD5:
    case PLUM_ID_SHA1:
    case PLUM_ID_SHA256:
        return 64;
    case PLUM_ID_SHA384:
    case PLUM_ID_SHA512:
        return 128;
    default:
        return 0;
    }
}

void PLUM_digestInit(uint32_t hashId, PLUM_DigestContext* ctx)
{
    switch (hashId) {
    case PLUM_ID_MD5:
        PLUM_md5Init(&ctx->md5);
        break;
    case PLUM_ID_SHA1:
        PLUM_sha1Init(&ctx->sha1);
        break;
    case PLUM_ID_SHA256:
        PLUM_sha256Init(&ctx->sha256);
        break;
    case PLUM_ID_SHA384:
        PLUM_sha384Init(&ctx->sha512);
        break;
    case PLUM_ID_SHA512:
        PLUM_sha512Init(&ctx->sha512);
        break;
    }
}

void PLUM_digestUpdate(uint32_t hashId, PLUM_DigestContext* ctx, const uint8_t* data, size_t length)
{
    switch (hashId) {
    case PLUM_ID_MD5:
        PLUM_md5Update(&ctx->md5, data, length);
        break;
    case PLUM_ID_SHA1:
        PLUM_sha1Update(&ctx->sha1, data, length);
        break;
    case PLUM_ID_SHA256:
        PLUM_sha256Update(&ctx->sha256, data, length);
        break;
    // SHA-384 falls through to the SHA-512 update, since both use the same context and
    // compression.
    case PLUM_ID_SHA384:
    case PLUM_ID_SHA512:
        PLUM_sha512Update(&ctx->sha512, data, length);
        break;
    }
}

void PLUM_digestFinal(uint32_t hashId, PLUM_DigestContext* ctx, uint8_t* out)
{
    switch (hashId) {
    case PLUM_ID_MD5:
        PLUM_md5Final(&ctx->md5, out);
        break;
    case PLUM_ID_SHA1:
        PLUM_sha1Final(&ctx->sha1, out);
        break;
    case PLUM_ID_SHA256:
        PLUM_sha256Final(&ctx->sha256, out);
        break;
    case PLUM_ID_SHA384:
        PLUM_sha384Final(&ctx->sha512, out);
        break;
    case PLUM_ID_SHA512:
        PLUM_sha512Final(&ctx->sha512, out);
        break;
    }
}

// Only fills the four function slots; the state is left untouched and is set up by HashInit.
void PLUM_fillHashSlots(CipherMillContainer* c)
{
    c->hashInit = HashInit;
    c->hashUpdate = HashUpdate;
    c->hashFinal = HashFinal;
    c->hash = Hash;
}
