// The digest, sign and verify entry points: their argument and state rules
// and the order of their slots. The slots belong to the public-key engine; a
// null slot answers 6.

#include <cstdlib>
#include <memory>

#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/Session.h"

namespace {

bool Active(uint32_t state)
{
    return state >= CRAL_STATE_DIGEST_INIT && state <= CRAL_STATE_VERIFY;
}

bool IsEc(uint32_t algorithm)
{
    return algorithm == CRAL_ALG_ECDSA || algorithm == CRAL_ALG_ECDH;
}

uint32_t DigestUpdate(CrAL_Session* s, const uint8_t* data, uint32_t length)
{
    return s->slots.digestUpdate ? s->slots.digestUpdate(s, data, length) : CRAL_FUNCTION_NOT_SUPPORTED;
}

uint32_t DigestFinal(CrAL_Session* s, uint8_t* digest, uint32_t* length)
{
    return s->slots.digestFinal ? s->slots.digestFinal(s, digest, length) : CRAL_FUNCTION_NOT_SUPPORTED;
}

// Opens a digest, sign or verify operation: the ARIA cell, then the digest init slot.
uint32_t Begin(CrAL_Session* s, uint32_t nextState)
{
    if (uint32_t r = CrAL_BeginOperation(s))
        return r;
    uint32_t r = s->slots.digestInit ? s->slots.digestInit(s) : CRAL_FUNCTION_NOT_SUPPORTED;
    if (r != CRAL_OK) {
        uint32_t state = s->state;
        CrAL_AbandonOperation(s);
        s->state = state;
        return r;
    }
    s->state = nextState;
    return CRAL_OK;
}

// A step in the middle: a failure ends the operation (its container is gone).
uint32_t Continue(CrAL_Session* s, uint32_t r, uint32_t nextState)
{
    if (r != CRAL_OK) {
        CrAL_AbandonOperation(s);
        return r;
    }
    s->state = nextState;
    return CRAL_OK;
}

// The last step: done, or abandoned with nothing left.
uint32_t Finish(CrAL_Session* s, uint32_t r, uint32_t doneState)
{
    if (r != CRAL_OK) {
        CrAL_AbandonOperation(s);
        return r;
    }
    CrAL_FreeAriaCell(s);
    s->state = doneState;
    return CRAL_OK;
}

CrAL_Session* Lookup(uint32_t session, uint32_t* r)
{
    CrAL_Session* s = CrAL_FindSession(session);
    *r = s ? CRAL_OK : CRAL_SESSION_HANDLE_INVALID;
    return s;
}

struct KeyDeleter {
    void operator()(PLUM_AnyKey* k) const
    {
        PLUM_secureZero(k, sizeof *k);
        std::free(k);
    }
};

// The current key's parts by the algorithm of the sign or verify mapping.
uint32_t ReadSignatureKey(uint32_t algorithm, uint32_t key, std::unique_ptr<PLUM_AnyKey, KeyDeleter>& out)
{
    out.reset(static_cast<PLUM_AnyKey*>(std::calloc(1, sizeof(PLUM_AnyKey))));
    if (!out)
        return CRAL_FUNCTION_FAILED;
    if (algorithm == CRAL_ALG_RSA)
        return CrAL_ReadRsaKey(key, &out->rsa);
    if (!IsEc(algorithm))
        return CRAL_ALGORITHM_INVALID;
    if (uint32_t r = CrAL_ReadKeyPart(algorithm, &out->ec, key, CRAL_PART_PUBLIC))
        return r;
    PLUM_EcKey secret;
    uint32_t r = CrAL_ReadKeyPart(algorithm, &secret, key, CRAL_PART_PRIVATE);
    if (r == CRAL_OK)
        out->ec.d = secret.d;
    PLUM_secureZero(&secret, sizeof secret);
    return r;
}

// Signs a computed digest with the current key: init, sign and final slots.
uint32_t SignDigest(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength, uint8_t* signature,
                    uint32_t* signatureLength)
{
    std::unique_ptr<PLUM_AnyKey, KeyDeleter> key;
    if (uint32_t r = ReadSignatureKey(CrAL_Algorithm(s->sign), s->currentKey, key))
        return r;
    if (!s->slots.signInit || !s->slots.sign || !s->slots.signFinal)
        return CRAL_FUNCTION_NOT_SUPPORTED;
    if (uint32_t r = s->slots.signInit(s, key.get()))
        return r;
    if (uint32_t r = s->slots.sign(s, digest, digestLength, signature, signatureLength, key.get()))
        return r;
    return s->slots.signFinal(s);
}

uint32_t VerifyDigest(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength, const uint8_t* signature,
                      uint32_t signatureLength)
{
    std::unique_ptr<PLUM_AnyKey, KeyDeleter> key;
    if (uint32_t r = ReadSignatureKey(CrAL_Algorithm(s->verify), s->currentKey, key))
        return r;
    if (!s->slots.verifyInit || !s->slots.verify || !s->slots.verifyFinal)
        return CRAL_FUNCTION_NOT_SUPPORTED;
    if (uint32_t r = s->slots.verifyInit(s, key.get()))
        return r;
    if (uint32_t r = s->slots.verify(s, digest, digestLength, signature, signatureLength, key.get()))
        return r;
    return s->slots.verifyFinal(s);
}

// Digest buffer of the sign and verify steps.
struct Digest {
    uint8_t bytes[128];
    uint32_t length = sizeof bytes;
};

uint32_t SignatureInit(uint32_t session, uint32_t key, uint32_t CrAL_Session::*word, uint32_t nextState)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (Active(s->state))
        return CRAL_OPERATION_ACTIVE;
    // Signatures are made over 20-byte digests: none takes MD5.
    uint32_t algorithm = CrAL_Algorithm(s->*word);
    if ((IsEc(algorithm) || algorithm == CRAL_ALG_RSA) && CrAL_Algorithm(s->digest) == CRAL_ALG_MD5)
        return CRAL_ALGORITHM_INVALID;
    uint32_t previousKey = s->currentKey;
    s->currentKey = key;
    r = Begin(s, nextState);
    if (r != CRAL_OK)
        s->currentKey = previousKey;
    return r;
}

uint32_t SignatureUpdate(uint32_t session, const uint8_t* in, uint32_t length, uint32_t initState, uint32_t runState)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (in == nullptr || length == 0)
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != initState && s->state != runState)
        return CRAL_OPERATION_NOT_INITIALIZED;
    return Continue(s, DigestUpdate(s, in, length), runState);
}

}  // namespace

uint32_t C_DigestInit(uint32_t session)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (Active(s->state))
        return CRAL_OPERATION_ACTIVE;
    return Begin(s, CRAL_STATE_DIGEST_INIT);
}

uint32_t C_Digest(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* digest, uint32_t* digestLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_DIGEST_INIT)
        return CRAL_OPERATION_NOT_INITIALIZED;
    if (in == nullptr || length == 0 || digest == nullptr || digestLength == nullptr)
        return CRAL_INVALID_PARAMETER;
    r = DigestUpdate(s, in, length);
    if (r == CRAL_OK)
        r = DigestFinal(s, digest, digestLength);
    return Finish(s, r, CRAL_STATE_DIGEST_DONE);
}

uint32_t C_DigestUpdate(uint32_t session, const uint8_t* in, uint32_t length)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_DIGEST_INIT && s->state != CRAL_STATE_DIGEST)
        return CRAL_OPERATION_NOT_INITIALIZED;
    if (in == nullptr || length == 0)
        return CRAL_INVALID_PARAMETER;
    return Continue(s, DigestUpdate(s, in, length), CRAL_STATE_DIGEST);
}

uint32_t C_DigestKey(uint32_t session)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_DIGEST_INIT)
        return CRAL_OPERATION_NOT_INITIALIZED;
    return Continue(s, DigestUpdate(s, nullptr, 0), CRAL_STATE_DIGEST);
}

uint32_t C_DigestFinal(uint32_t session, uint8_t* digest, uint32_t* digestLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (digest == nullptr || digestLength == nullptr)
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_DIGEST)
        return CRAL_OPERATION_NOT_INITIALIZED;
    return Finish(s, DigestFinal(s, digest, digestLength), CRAL_STATE_DIGEST_DONE);
}

uint32_t C_SignInit(uint32_t session, uint32_t key)
{
    return SignatureInit(session, key, &CrAL_Session::sign, CRAL_STATE_SIGN_INIT);
}

uint32_t C_Sign(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* signature, uint32_t* signatureLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (in == nullptr || length == 0 || signature == nullptr || signatureLength == nullptr)
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_SIGN_INIT)
        return CRAL_OPERATION_NOT_INITIALIZED;
    Digest d;
    r = DigestUpdate(s, in, length);
    if (r == CRAL_OK)
        r = DigestFinal(s, d.bytes, &d.length);
    if (r == CRAL_OK)
        r = SignDigest(s, d.bytes, d.length, signature, signatureLength);
    return Finish(s, r, CRAL_STATE_SIGN_DONE);
}

uint32_t C_SignUpdate(uint32_t session, const uint8_t* in, uint32_t length)
{
    return SignatureUpdate(session, in, length, CRAL_STATE_SIGN_INIT, CRAL_STATE_SIGN);
}

uint32_t C_SignFinal(uint32_t session, uint8_t* signature, uint32_t* signatureLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (signature == nullptr || signatureLength == nullptr)
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_SIGN)
        return CRAL_OPERATION_NOT_INITIALIZED;
    Digest d;
    r = DigestFinal(s, d.bytes, &d.length);
    if (r == CRAL_OK)
        r = SignDigest(s, d.bytes, d.length, signature, signatureLength);
    return Finish(s, r, CRAL_STATE_SIGN_DONE);
}

uint32_t C_VerifyInit(uint32_t session, uint32_t key)
{
    // Decided on the verify mapping, as the verify steps are.
    return SignatureInit(session, key, &CrAL_Session::verify, CRAL_STATE_VERIFY_INIT);
}

uint32_t C_Verify(uint32_t session, const uint8_t* in, uint32_t length, const uint8_t* signature,
                  uint32_t signatureLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (in == nullptr || length == 0 || signature == nullptr || signatureLength == 0)
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_VERIFY_INIT)
        return CRAL_OPERATION_NOT_INITIALIZED;
    Digest d;
    r = DigestUpdate(s, in, length);
    if (r == CRAL_OK)
        r = DigestFinal(s, d.bytes, &d.length);
    if (r == CRAL_OK)
        r = VerifyDigest(s, d.bytes, d.length, signature, signatureLength);
    return Finish(s, r, CRAL_STATE_VERIFY_DONE);
}

uint32_t C_VerifyUpdate(uint32_t session, const uint8_t* in, uint32_t length)
{
    return SignatureUpdate(session, in, length, CRAL_STATE_VERIFY_INIT, CRAL_STATE_VERIFY);
}

uint32_t C_VerifyFinal(uint32_t session, const uint8_t* signature, uint32_t signatureLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (signature == nullptr || signatureLength == 0)
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = Lookup(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_VERIFY)
        return CRAL_OPERATION_NOT_INITIALIZED;
    Digest d;
    r = DigestFinal(s, d.bytes, &d.length);
    if (r == CRAL_OK)
        r = VerifyDigest(s, d.bytes, d.length, signature, signatureLength);
    return Finish(s, r, CRAL_STATE_VERIFY_DONE);
}
