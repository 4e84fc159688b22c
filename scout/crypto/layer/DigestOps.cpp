// The digest slots: the session's digest mapping (type 2) picks MD5 or SHA-1,
// and a digest container of the engine does the work.

#include <cstdio>

#include "scout/crypto/layer/PublicKeyOps.h"

namespace {

// Per-algorithm data: the engine container id, the digest length in bytes, and printf formats that
// report the engine's error code.
struct DigestAdapter {
    uint32_t container;
    uint32_t length;
    const char* init;
    const char* update;
    const char* final;
};

const DigestAdapter Md5 = {PLUM_ID_MD5, 16, "CIPHER MILL MD5 Init fail!! check error code[%d]\n",
                           "CIPHER MILL MD5 Update fail!! check error code[%d]\n",
                           "CIPHER MILL MD5 Final fail!! check error code[%d]\n"};
const DigestAdapter Sha1 = {PLUM_ID_SHA1, 20, "CIPHER MILL SHA1 Init fail!! check error code[%d]\n",
                            "CIPHER MILL SHA1 Update fail!! check error code[%d]\n",
                            "CIPHER MILL SHA1 Final fail!! check error code[%d]\n"};

// 8 for an algorithm other than MD5 and SHA-1, 9 for an engine other than 2.
uint32_t AdapterOf(const CrAL_Session* s, const DigestAdapter** a)
{
    // The algorithm is checked before the engine. An unknown algorithm answers 8 whatever the
    // engine; MD5 or SHA-1 on another engine answers 9.
    switch (CrAL_Algorithm(s->digest)) {
    case CRAL_ALG_MD5:
        *a = &Md5;
        break;
    case CRAL_ALG_SHA1:
        *a = &Sha1;
        break;
    default:
        return CRAL_ALGORITHM_INVALID;
    }
    return CrAL_Engine(s->digest) == CRAL_ENGINE_CIPHERMILL ? CRAL_OK : CRAL_ENGINE_INVALID;
}

uint32_t Failed(const char* format, int code)
{
    // Prints the engine's error code and flushes, then maps every engine failure to 5.
    std::printf(format, code);
    std::fflush(stdout);
    return CRAL_FUNCTION_FAILED;
}

uint32_t DigestInit(CrAL_Session* s)
{
    const DigestAdapter* a;
    if (uint32_t r = AdapterOf(s, &a))
        return r;
    CipherMillContainer* c = create_CipherMillContainer(a->container);
    if (c == nullptr)
        return CRAL_FUNCTION_FAILED;
    // The new container is created before the old one is released, so a failed creation leaves the
    // session's container untouched.
    release_CipherMillContainer(s->engine.container);
    s->engine.container = c;
    int rc = c->hashInit(c);
    return rc ? Failed(a->init, rc) : CRAL_OK;
}

uint32_t DigestUpdate(CrAL_Session* s, const uint8_t* data, uint32_t length)
{
    const DigestAdapter* a;
    if (uint32_t r = AdapterOf(s, &a))
        return r;
    CipherMillContainer* c = s->engine.container;
    // A missing container or a missing hashUpdate is reported as PLUM_ERR_NULL_ARGUMENT through
    // Failed, which answers 5.
    int rc = c && c->hashUpdate ? c->hashUpdate(c, data, length) : PLUM_ERR_NULL_ARGUMENT;
    return rc ? Failed(a->update, rc) : CRAL_OK;
}

// *digestLength holds the buffer's room on entry and the digest's length after.
uint32_t DigestFinal(CrAL_Session* s, uint8_t* digest, uint32_t* digestLength)
{
    const DigestAdapter* a;
    if (uint32_t r = AdapterOf(s, &a))
        return r;
    uint32_t room = *digestLength;
    *digestLength = a->length;
    if (room < a->length)
        return CRAL_INVALID_PARAMETER;
    CipherMillContainer* c = s->engine.container;
    int rc = c && c->hashFinal ? c->hashFinal(c, digest) : PLUM_ERR_NULL_ARGUMENT;
    if (rc)
        return Failed(a->final, rc);
    // The container is released only after a successful final. On failure it stays in the session.
    release_CipherMillContainer(c);
    s->engine.container = nullptr;
    return CRAL_OK;
}

}  // namespace

// These slots are what the digest, sign and verify entry points call through CrAL_Session::slots.
void CrAL_FillDigestSlots(CrAL_OperationSlots* slots)
{
    slots->digestInit = DigestInit;
    slots->digestUpdate = DigestUpdate;
    slots->digestFinal = DigestFinal;
}
