// The asymmetric cipher, sign and verify slots: the session's mappings pick
// RSA (by key size) or ECDSA, and an RSA or elliptic-curve container of the
// engine does the work. A container lives from the init slot to the final.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scout/crypto/engine/KeyRecord.h"
#include "scout/crypto/engine/Rsa.h"
#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/CurveTable.h"
#include "scout/crypto/layer/PublicKeyOps.h"

namespace {

// Prints the code through the format and flushes stdout at once. Every engine failure passed
// through here becomes the layer's function-failed result.
uint32_t Failed(const char* format, int code)
{
    std::printf(format, code);
    std::fflush(stdout);
    return CRAL_FUNCTION_FAILED;
}

// The RSA container of a mapping's key-size code, 0 for a size without one.
uint32_t RsaContainerId(uint32_t word)
{
    // Only three key sizes have a container: 0x100 gives the 512-bit one, 0x110 the 1024-bit one
    // and 0x120 the 2048-bit one. For any other size the 0 makes Attach fail.
    switch (CrAL_KeySizeField(word)) {
    case 0x100:
        return PLUM_ID_RSA512;
    case 0x110:
        return PLUM_ID_RSA1024;
    case 0x120:
        return PLUM_ID_RSA2048;
    default:
        return 0;
    }
}

// 8 for an algorithm the triple does not serve, 9 for an engine other than 2.
uint32_t Check(uint32_t word, bool ecdsaToo)
{
    // With ecdsaToo clear, only RSA passes. The algorithm is checked before the engine, so a wrong
    // algorithm reports 8 even on another engine.
    uint32_t algorithm = CrAL_Algorithm(word);
    if (algorithm != CRAL_ALG_RSA && !(ecdsaToo && algorithm == CRAL_ALG_ECDSA))
        return CRAL_ALGORITHM_INVALID;
    return CrAL_Engine(word) == CRAL_ENGINE_CIPHERMILL ? CRAL_OK : CRAL_ENGINE_INVALID;
}

uint32_t Attach(CrAL_Session* s, uint32_t id)
{
    // The new container is made before the old one is released, so on failure (id 0, or creation
    // fails) the session keeps its previous container. The session holds a single container for
    // cipher, sign and verify, so an init of one replaces whatever another init made.
    CipherMillContainer* c = id ? create_CipherMillContainer(id) : nullptr;
    if (c == nullptr)
        return CRAL_FUNCTION_FAILED;
    release_CipherMillContainer(s->engine.container);
    s->engine.container = c;
    return CRAL_OK;
}

uint32_t Release(CrAL_Session* s)
{
    release_CipherMillContainer(s->engine.container);
    // The slot is cleared after release, so the session no longer refers to the released
    // container.
    s->engine.container = nullptr;
    return CRAL_OK;
}

// Makes the container of a triple: RSA by key size, ECDSA 1062.
uint32_t SignatureInit(CrAL_Session* s, uint32_t word)
{
    if (uint32_t r = Check(word, true))
        return r;
    return Attach(s, CrAL_Algorithm(word) == CRAL_ALG_RSA ? RsaContainerId(word) : PLUM_ID_ECDSA);
}

const PLUM_RsaComponent* Part(const PLUM_RsaKey* key, int i)
{
    return &key->c[i];
}

int SetRsaKey(CipherMillContainer* c, uint32_t padding, const PLUM_RsaKey* key, bool withE, bool withD)
{
    // All three lengths are checked against their arrays even when a part is not passed, so an
    // oversized unused component still makes the key fail. withE and withD pass null bytes but
    // keep the lengths.
    const PLUM_RsaComponent *n = Part(key, PLUM_RSA_N), *e = Part(key, PLUM_RSA_E), *d = Part(key, PLUM_RSA_D);
    if (n->length > sizeof n->bytes || e->length > sizeof e->bytes || d->length > sizeof d->bytes)
        return PLUM_ERR_INVALID_ARGUMENT;
    return c->rsaSetKey(c, padding, n->bytes, n->length, withE ? e->bytes : nullptr, e->length,
                        withD ? d->bytes : nullptr, d->length);
}

// The curve of an elliptic-curve key set into the container. 416 for a curve
// id the layer does not know.
uint32_t SetCurve(CipherMillContainer* c, const PLUM_EcKey* key)
{
    const CrAL_Curve* curve = CrAL_FindCurve(key->curve);
    if (curve == nullptr)
        return CRAL_INVALID_PARAMETER;
    // Every curve field is passed as 20 bytes, matching the 160 bits, and the order n as 21 bytes.
    if (c->EC_setCurve(c, 160, curve->p, 20, curve->a, 20, curve->b, 20, curve->gx, 20, curve->gy, 20, curve->n, 21)) {
        CrAL_Print("CipherMill EC_setCurve is failed.\n");
        return CRAL_FUNCTION_FAILED;
    }
    return CRAL_OK;
}

bool Fits(const PLUM_EcComponent& c)
{
    return c.length <= sizeof c.bytes;
}

// The engine padding of the mapping's asymmetric padding, 0 for none.
uint32_t EnginePadding(uint32_t padding)
{
    // Only OAEP and no padding map to an engine padding. Any other padding gives 0, and the
    // operation then reports invalid padding.
    switch (padding) {
    case CRAL_PAD_RSA_OAEP:
        return PLUM_RSA_PAD_OAEP;
    case CRAL_PAD_NONE:
        return PLUM_RSA_PAD_NONE;
    default:
        return 0;
    }
}

// Direction and key are not used here; the key is set on every operation call instead.
uint32_t AsymmetricInit(CrAL_Session* s, int, const PLUM_RsaKey*)
{
    if (uint32_t r = Check(s->asymmetric, false))
        return r;
    return Attach(s, RsaContainerId(s->asymmetric));
}

// *outLength holds the output's room on entry.
uint32_t AsymmetricOperation(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength,
                             int direction, int part, const PLUM_RsaKey* key)
{
    // The mapping is checked on every call, independent of the init.
    if (uint32_t r = Check(s->asymmetric, false))
        return r;
    uint32_t padding = EnginePadding(s->params.asymmetricPadding);
    if (padding == 0)
        return CRAL_PADDING_INVALID;
    CipherMillContainer* c = s->engine.container;
    // A container without rsaSetKey cannot take the key, so the call fails before using it.
    if (c == nullptr || c->rsaSetKey == nullptr)
        return CRAL_FUNCTION_FAILED;
    bool encrypting = direction == CRAL_ENCRYPT;
    // The part chooses the exponent: CRAL_PART_PUBLIC passes e, and any other part passes d, never
    // both.
    int rc = SetRsaKey(c, padding, key, part == CRAL_PART_PUBLIC, part != CRAL_PART_PUBLIC);
    if (rc)
        return Failed(encrypting ? "CIPHER MILL Encrypt RSA Key Set fail!! check error code[%d]\n"
                                 : "CIPHER MILL Decrypt RSA Key Set fail!! check error code[%d]\n",
                      rc);
    // The engine writes up to a whole block; the caller's room is checked after.
    uint8_t block[512];
    uint32_t produced = 0;
    if (encrypting) {
        rc = c->rsaEncrypt(c, in, length, block, &produced);
        if (rc) {
            CrAL_Print("CIPHER MILL RSA Encrypt fail!! check error code\n");
            return CRAL_FUNCTION_FAILED;
        }
    } else {
        rc = c->rsaDecrypt(c, in, length, block, &produced);
        if (rc)
            return Failed("CIPHER MILL RSA Decrypt fail!! check error code[%d]\n", rc);
    }
    // The needed length is reported even when the room is too small, so the caller can learn the
    // size. For example, 256 bytes produced into 128 of room gives invalid parameter with
    // *outLength set to 256.
    uint32_t room = *outLength;
    *outLength = produced;
    uint32_t r = CRAL_OK;
    if (produced > room)
        r = CRAL_INVALID_PARAMETER;
    else
        std::memcpy(out, block, produced);
    // The block is cleared on both the success path and the too-small path, since it may hold a
    // decrypted message.
    PLUM_secureZero(block, sizeof block);
    return r;
}

uint32_t AsymmetricFinal(CrAL_Session* s, uint8_t*, uint32_t*, int, int)
{
    // Ending releases the container whatever the direction, so a further operation needs a new
    // init.
    return Release(s);
}

uint32_t SignInit(CrAL_Session* s, const void*)
{
    return SignatureInit(s, s->sign);
}
uint32_t VerifyInit(CrAL_Session* s, const void*)
{
    return SignatureInit(s, s->verify);
}
uint32_t SignatureFinal(CrAL_Session* s)
{
    return Release(s);
}

uint32_t Sign(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength, uint8_t* signature,
              uint32_t* signatureLength, const void* key)
{
    if (uint32_t r = Check(s->sign, true))
        return r;
    CipherMillContainer* c = s->engine.container;
    if (c == nullptr)
        return CRAL_FUNCTION_FAILED;
    uint8_t out[512];
    uint32_t produced = 0;
    int rc;
    if (CrAL_Algorithm(s->sign) == CRAL_ALG_RSA) {
        // Signing sets RSA to PSS with both exponents, and the digest goes straight to the
        // engine's sign.
        if ((rc = SetRsaKey(c, PLUM_RSA_PAD_PSS, static_cast<const PLUM_RsaKey*>(key), true, true)))
            return Failed("CIPHER MILL Sign RSA Key Set fail!! check error code[%d]\n", rc);
        if ((rc = c->sign(c, digest, digestLength, out, &produced)))
            return Failed("CIPHER MILL RSA Sign fail!! check error code[%d]\n", rc);
    } else {
        // Any other algorithm that passed Check is ECDSA, and key is then read as an
        // elliptic-curve key.
        auto* ec = static_cast<const PLUM_EcKey*>(key);
        if (uint32_t r = SetCurve(c, ec))
            return r;
        // Only the private scalar d is set for signing. An oversized d fails as an invalid
        // argument without reaching the engine.
        if ((rc = Fits(ec->d) ? c->ecSetKey(c, ec->d.bytes, ec->d.length, nullptr, 0, nullptr, 0)
                              : PLUM_ERR_INVALID_ARGUMENT))
            return Failed("CIPHER MILL Sign ECDSA Key Set fail!! check error code[%d]\n", rc);
        if ((rc = c->sign(c, digest, digestLength, out, &produced)))
            return Failed("CIPHER MILL ECDSA Sign fail!! check error code[%d]\n", rc);
    }
    // As with the cipher, the needed size is reported before the room check, and out is copied
    // only when it fits.
    uint32_t room = *signatureLength;
    *signatureLength = produced;
    if (produced > room)
        return CRAL_INVALID_PARAMETER;
    std::memcpy(signature, out, produced);
    return CRAL_OK;
}

uint32_t Verify(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength, const uint8_t* signature,
                uint32_t signatureLength, const void* key)
{
    if (uint32_t r = Check(s->verify, true))
        return r;
    CipherMillContainer* c = s->engine.container;
    if (c == nullptr)
        return CRAL_FUNCTION_FAILED;
    // outcome starts as a failure, so an engine that returns without setting it does not pass the
    // signature.
    int outcome = PLUM_ERR_VERIFY_FAILED;
    int rc;
    if (CrAL_Algorithm(s->verify) == CRAL_ALG_RSA) {
        if ((rc = SetRsaKey(c, PLUM_RSA_PAD_PSS, static_cast<const PLUM_RsaKey*>(key), true, false)))
            return Failed("CIPHER MILL Verify RSA Key Set fail!! check error code[%d]\n", rc);
        // Either a call error or a nonzero outcome fails the check. The message carries the call's
        // code when there is one, and otherwise the outcome.
        rc = c->verify(c, digest, digestLength, signature, signatureLength, &outcome);
        if (rc || outcome)
            return Failed("CIPHER MILL RSA Verify fail!! check error code[%d]\n", rc ? rc : outcome);
        return CRAL_OK;
    }
    auto* ec = static_cast<const PLUM_EcKey*>(key);
    if (uint32_t r = SetCurve(c, ec))
        return r;
    // Verification sets only the public point x, y, and both coordinates must fit their arrays.
    if ((rc = Fits(ec->x) && Fits(ec->y)
                  ? c->ecSetKey(c, nullptr, 0, ec->x.bytes, ec->x.length, ec->y.bytes, ec->y.length)
                  : PLUM_ERR_INVALID_ARGUMENT))
        return Failed("CIPHER MILL Verify ECDSA Key Set fail!! check error code[%d]\n", rc);
    if ((rc = c->verify(c, digest, digestLength, signature, signatureLength, &outcome)))
        return Failed("CIPHER MILL ECDSA Verify fail!! check error code[%d]\n", rc);
    return CRAL_OK;
}

}  // namespace

void CrAL_FillAsymmetricSlots(CrAL_OperationSlots* slots)
{
    // Every slot is a function from this file. Sign and verify share the same final, which
    // releases the session's one container.
    slots->asymmetricInit = AsymmetricInit;
    slots->asymmetricOperation = AsymmetricOperation;
    slots->asymmetricFinal = AsymmetricFinal;
    slots->signInit = SignInit;
    slots->sign = Sign;
    slots->signFinal = SignatureFinal;
    slots->verifyInit = VerifyInit;
    slots->verify = Verify;
    slots->verifyFinal = SignatureFinal;
}
