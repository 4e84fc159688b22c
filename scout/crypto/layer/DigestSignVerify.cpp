// The digest, sign and verify entry points: their argument and state rules
// and the order of their slots. The slots belong to the public-key engine; a
// null slot answers 6.

#include <cstdlib>
#include <memory>

#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/Session.h"

namespace {

bool IsEc(uint32_t algorithm)
{
    return algorithm == CRAL_ALG_ECDSA || algorithm == CRAL_ALG_ECDH;
}

uint32_t DigestUpdate(CrAL_Session* s, const uint8_t* data, uint32_t length)
{
    // A session whose slot is null answers 6 instead of calling through.
    return s->slots.digestUpdate ? s->slots.digestUpdate(s, data, length) : CRAL_FUNCTION_NOT_SUPPORTED;
}

uint32_t DigestFinal(CrAL_Session* s, uint8_t* digest, uint32_t* length)
{
    return s->slots.digestFinal ? s->slots.digestFinal(s, digest, length) : CRAL_FUNCTION_NOT_SUPPORTED;
}

// Opens a digest, sign or verify operation: the ARIA cell, then the digest init slot.
uint32_t Begin(CrAL_Session* s, uint32_t nextState)
{
    // An active operation is refused before CrAL_BeginOperation runs. If the digest init slot then
    // fails, CrAL_UndoInit reverses the begin step and the state is left as it was.
    if (CrAL_OperationActive(s->state))
        return CRAL_OPERATION_ACTIVE;
    if (uint32_t r = CrAL_BeginOperation(s))
        return r;
    uint32_t r = s->slots.digestInit ? s->slots.digestInit(s) : CRAL_FUNCTION_NOT_SUPPORTED;
    if (r != CRAL_OK) {
        CrAL_UndoInit(s);
        return r;
    }
    s->state = nextState;
    return CRAL_OK;
}

// Entry points that test their arguments between the started flag and the session.
CrAL_Session* EnterWithArguments(uint32_t session, bool argumentsOk, uint32_t* r)
{
    // The order is: started flag, then arguments, then session. A bad argument therefore answers
    // 416 even when the handle is also invalid.
    if (!CrAL_Started()) {
        *r = CRAL_NOT_INITIALIZED;
        return nullptr;
    }
    if (!argumentsOk) {
        *r = CRAL_INVALID_PARAMETER;
        return nullptr;
    }
    return CrAL_EnterSession(session, r);
}

struct KeyDeleter {
    void operator()(PLUM_AnyKey* k) const
    {
        // The key is wiped before it is freed, on every path that drops the pointer.
        PLUM_secureZero(k, sizeof *k);
        std::free(k);
    }
};

// The current key's parts by the algorithm of the sign or verify mapping.
uint32_t ReadSignatureKey(uint32_t algorithm, uint32_t key, std::unique_ptr<PLUM_AnyKey, KeyDeleter>& out)
{
    // calloc zero-fills, so the key fields not read below stay zero.
    out.reset(static_cast<PLUM_AnyKey*>(std::calloc(1, sizeof(PLUM_AnyKey))));
    if (!out)
        return CRAL_FUNCTION_FAILED;
    // RSA reads the whole key. EC reads the public part into out->ec, then copies only d from the
    // private part.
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
    // The temporary is wiped whether or not the private read succeeded.
    PLUM_secureZero(&secret, sizeof secret);
    return r;
}

// What a sign or verify step does with the finished digest.
struct SignatureStep {
    bool verifying;
    uint8_t* signature;             // signing
    uint32_t* signatureLength;      // signing
    const uint8_t* givenSignature;  // verifying
    uint32_t givenSignatureLength;  // verifying
};

uint32_t UseDigest(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength, const SignatureStep& step)
{
    std::unique_ptr<PLUM_AnyKey, KeyDeleter> key;
    // Signing uses the sign mapping and verifying uses the verify mapping. The key is always the
    // session's current key, as set by SignatureInit.
    uint32_t word = step.verifying ? s->verify : s->sign;
    if (uint32_t r = ReadSignatureKey(CrAL_Algorithm(word), s->currentKey, key))
        return r;
    if (!step.verifying) {
        // All three slots must exist before any is called. The first nonzero result is returned at
        // once, which skips the later steps including the final slot.
        if (!s->slots.signInit || !s->slots.sign || !s->slots.signFinal)
            return CRAL_FUNCTION_NOT_SUPPORTED;
        if (uint32_t r = s->slots.signInit(s, key.get()))
            return r;
        if (uint32_t r = s->slots.sign(s, digest, digestLength, step.signature, step.signatureLength, key.get()))
            return r;
        return s->slots.signFinal(s);
    }
    if (!s->slots.verifyInit || !s->slots.verify || !s->slots.verifyFinal)
        return CRAL_FUNCTION_NOT_SUPPORTED;
    if (uint32_t r = s->slots.verifyInit(s, key.get()))
        return r;
    if (uint32_t r =
            s->slots.verify(s, digest, digestLength, step.givenSignature, step.givenSignatureLength, key.get()))
        return r;
    return s->slots.verifyFinal(s);
}

// The last sign or verify step: the rest of the data (none for the finals),
// the digest into a buffer of its own, then the signature slots.
uint32_t SignatureLastStep(uint32_t session, bool argumentsOk, uint32_t expectedState, const uint8_t* in,
                           uint32_t length, const SignatureStep& step, uint32_t doneState)
{
    uint32_t r;
    CrAL_Session* s = EnterWithArguments(session, argumentsOk, &r);
    if (s == nullptr)
        return r;
    if (s->state != expectedState)
        return CRAL_OPERATION_NOT_INITIALIZED;
    // 128 bytes of room is passed in, so the digest slot's length check cannot fail for the 16- or
    // 20-byte digests.
    uint8_t digest[128];
    uint32_t digestLength = sizeof digest;
    // The finals pass a null input, which skips the update; C_Sign and C_Verify pass their data.
    // Every result, success or not, goes through CrAL_FinishOperation with doneState.
    r = in != nullptr ? DigestUpdate(s, in, length) : CRAL_OK;
    if (r == CRAL_OK)
        r = DigestFinal(s, digest, &digestLength);
    if (r == CRAL_OK)
        r = UseDigest(s, digest, digestLength, step);
    return CrAL_FinishOperation(s, r, doneState);
}

uint32_t SignatureInit(uint32_t session, uint32_t key, uint32_t CrAL_Session::*word, uint32_t nextState)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    if (CrAL_OperationActive(s->state))
        return CRAL_OPERATION_ACTIVE;
    // Signatures are made over 20-byte digests: none takes MD5.
    uint32_t algorithm = CrAL_Algorithm(s->*word);
    // MD5 with an RSA or EC mapping answers 8 before the key or state is touched.
    if ((IsEc(algorithm) || algorithm == CRAL_ALG_RSA) && CrAL_Algorithm(s->digest) == CRAL_ALG_MD5)
        return CRAL_ALGORITHM_INVALID;
    // The key is set before Begin and restored if Begin fails, so a failed init keeps the previous
    // current key.
    uint32_t previousKey = s->currentKey;
    s->currentKey = key;
    r = Begin(s, nextState);
    if (r != CRAL_OK)
        s->currentKey = previousKey;
    return r;
}

uint32_t SignatureUpdate(uint32_t session, const uint8_t* in, uint32_t length, uint32_t initState, uint32_t runState)
{
    uint32_t r;
    // Null or empty input answers 416. Either the init state or the running state is accepted.
    CrAL_Session* s = EnterWithArguments(session, in != nullptr && length != 0, &r);
    if (s == nullptr)
        return r;
    if (s->state != initState && s->state != runState)
        return CRAL_OPERATION_NOT_INITIALIZED;
    // The update's result goes to CrAL_ContinueOperation along with the running state.
    return CrAL_ContinueOperation(s, DigestUpdate(s, in, length), runState);
}

}  // namespace

uint32_t C_DigestInit(uint32_t session)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    // Digest init takes no key and has no argument checks beyond the session.
    return s ? Begin(s, CRAL_STATE_DIGEST_INIT) : r;
}

uint32_t C_Digest(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* digest, uint32_t* digestLength)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    // The state is checked before the arguments here, the reverse of sign and verify. C_Digest is
    // accepted only straight after init; after an update it answers 145.
    if (s->state != CRAL_STATE_DIGEST_INIT)
        return CRAL_OPERATION_NOT_INITIALIZED;
    if (in == nullptr || length == 0 || digest == nullptr || digestLength == nullptr)
        return CRAL_INVALID_PARAMETER;
    r = DigestUpdate(s, in, length);
    if (r == CRAL_OK)
        r = DigestFinal(s, digest, digestLength);
    return CrAL_FinishOperation(s, r, CRAL_STATE_DIGEST_DONE);
}

uint32_t C_DigestUpdate(uint32_t session, const uint8_t* in, uint32_t length)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    // An update is allowed right after init or after earlier updates.
    if (s->state != CRAL_STATE_DIGEST_INIT && s->state != CRAL_STATE_DIGEST)
        return CRAL_OPERATION_NOT_INITIALIZED;
    if (in == nullptr || length == 0)
        return CRAL_INVALID_PARAMETER;
    return CrAL_ContinueOperation(s, DigestUpdate(s, in, length), CRAL_STATE_DIGEST);
}

uint32_t C_DigestKey(uint32_t session)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    if (s->state != CRAL_STATE_DIGEST_INIT)
        return CRAL_OPERATION_NOT_INITIALIZED;
    // Feeds a null, zero-length update to the digest slot. Only from the init state, it moves the
    // session to the running digest state, which C_DigestFinal requires.
    return CrAL_ContinueOperation(s, DigestUpdate(s, nullptr, 0), CRAL_STATE_DIGEST);
}

uint32_t C_DigestFinal(uint32_t session, uint8_t* digest, uint32_t* digestLength)
{
    uint32_t r;
    CrAL_Session* s = EnterWithArguments(session, digest != nullptr && digestLength != nullptr, &r);
    if (s == nullptr)
        return r;
    // A final straight after C_DigestInit answers 145; at least one C_DigestUpdate or C_DigestKey
    // must come first.
    if (s->state != CRAL_STATE_DIGEST)
        return CRAL_OPERATION_NOT_INITIALIZED;
    return CrAL_FinishOperation(s, DigestFinal(s, digest, digestLength), CRAL_STATE_DIGEST_DONE);
}

uint32_t C_SignInit(uint32_t session, uint32_t key)
{
    return SignatureInit(session, key, &CrAL_Session::sign, CRAL_STATE_SIGN_INIT);
}

uint32_t C_Sign(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* signature, uint32_t* signatureLength)
{
    bool ok = in != nullptr && length != 0 && signature != nullptr && signatureLength != nullptr;
    // One-shot signing is accepted only from the init state, before any C_SignUpdate.
    return SignatureLastStep(session, ok, CRAL_STATE_SIGN_INIT, in, length,
                             {false, signature, signatureLength, nullptr, 0}, CRAL_STATE_SIGN_DONE);
}

uint32_t C_SignUpdate(uint32_t session, const uint8_t* in, uint32_t length)
{
    return SignatureUpdate(session, in, length, CRAL_STATE_SIGN_INIT, CRAL_STATE_SIGN);
}

uint32_t C_SignFinal(uint32_t session, uint8_t* signature, uint32_t* signatureLength)
{
    bool ok = signature != nullptr && signatureLength != nullptr;
    // The final needs the running state, so at least one C_SignUpdate must precede it.
    return SignatureLastStep(session, ok, CRAL_STATE_SIGN, nullptr, 0, {false, signature, signatureLength, nullptr, 0},
                             CRAL_STATE_SIGN_DONE);
}

uint32_t C_VerifyInit(uint32_t session, uint32_t key)
{
    // Decided on the verify mapping, as the verify steps are.
    return SignatureInit(session, key, &CrAL_Session::verify, CRAL_STATE_VERIFY_INIT);
}

uint32_t C_Verify(uint32_t session, const uint8_t* in, uint32_t length, const uint8_t* signature,
                  uint32_t signatureLength)
{
    // Verify requires a nonzero signature length, where signing instead requires a non-null length
    // pointer.
    bool ok = in != nullptr && length != 0 && signature != nullptr && signatureLength != 0;
    return SignatureLastStep(session, ok, CRAL_STATE_VERIFY_INIT, in, length,
                             {true, nullptr, nullptr, signature, signatureLength}, CRAL_STATE_VERIFY_DONE);
}

uint32_t C_VerifyUpdate(uint32_t session, const uint8_t* in, uint32_t length)
{
    return SignatureUpdate(session, in, length, CRAL_STATE_VERIFY_INIT, CRAL_STATE_VERIFY);
}

uint32_t C_VerifyFinal(uint32_t session, const uint8_t* signature, uint32_t signatureLength)
{
    bool ok = signature != nullptr && signatureLength != 0;
    // The final needs the running verify state, so C_VerifyUpdate must have run at least once
    // after C_VerifyInit.
    return SignatureLastStep(session, ok, CRAL_STATE_VERIFY, nullptr, 0,
                             {true, nullptr, nullptr, signature, signatureLength}, CRAL_STATE_VERIFY_DONE);
}
