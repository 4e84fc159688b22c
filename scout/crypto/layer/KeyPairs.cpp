// Key pairs: RSA through its engine container, the elliptic-curve kinds on
// secp160r1; C_GenerateKeyPair and the key store's generate for pair classes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scout/crypto/engine/Rsa.h"
#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/CurveTable.h"
#include "scout/crypto/layer/PublicKeyOps.h"

namespace {

// Wipes the whole key record, whichever kind it holds, before freeing it.
struct RecordFree {
    void operator()(PLUM_AnyKey* k) const
    {
        PLUM_secureZero(k, sizeof *k);
        std::free(k);
    }
};

uint32_t GenerateRsa(uint32_t bits, PLUM_RsaKey& record)
{
    // Any size other than 1024 picks the 2048-bit container; the only caller passes 1024 or 2048.
    CrAL_Container c(create_CipherMillContainer(bits == 1024 ? PLUM_ID_RSA1024 : PLUM_ID_RSA2048));
    if (!c)
        return CRAL_FUNCTION_FAILED;
    PLUM_RsaComponent &n = record.c[PLUM_RSA_N], &e = record.c[PLUM_RSA_E], &d = record.c[PLUM_RSA_D];
    // Only n, e and d are generated here. The other components keep the zeroes from the calloc in
    // CrAL_GenerateKeyPairOfClass.
    int rc = c->rsaGenerateKey(c.get(), PLUM_RSA_PAD_OAEP, n.bytes, &n.length, e.bytes, &e.length, d.bytes, &d.length);
    return rc ? CRAL_FUNCTION_FAILED : CRAL_OK;
}

// Checks run in this order: session, then curve by bit size, then the engine of the session's sign
// word. Each refusal prints a line and returns CRAL_INVALID_PARAMETER.
uint32_t GenerateEc(uint32_t session, uint32_t cls, uint32_t bits, PLUM_EcKey& record)
{
    const bool agreement = cls == PLUM_CLASS_ECDH;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr) {
        CrAL_Print("Session ID is invalid.\n");
        return CRAL_INVALID_PARAMETER;
    }
    uint32_t curveId = CrAL_CurveForBits(bits);
    if (curveId == 0) {
        CrAL_Print("EC_ID is invalid.\n");
        return CRAL_INVALID_PARAMETER;
    }
    if (CrAL_Engine(s->sign) != CRAL_ENGINE_CIPHERMILL) {
        CrAL_Print(agreement ? "This engine is not supported in generate_ECDH_keypair function.\n"
                             : "This engine is not supported in generate_EC_keypair function.\n");
        return CRAL_INVALID_PARAMETER;
    }
    const CrAL_Curve* curve = CrAL_FindCurve(curveId);
    CrAL_Container c(create_CipherMillContainer(agreement ? PLUM_ID_ECDH : PLUM_ID_ECDSA));
    // A missing curve or container becomes a nonzero rc and so ends in the same failure as an
    // engine error. The curve is passed as 20-byte field values and a 21-byte order.
    int rc = !curve || !c ? PLUM_ERR_NULL_ARGUMENT
                          : c->EC_setCurve(c.get(), 160, curve->p, 20, curve->a, 20, curve->b, 20, curve->gx, 20,
                                           curve->gy, 20, curve->n, 21);
    if (!rc && agreement) {
        // Key agreement yields one 40-byte point, split into x (first 20 bytes) and y (last 20),
        // with all three lengths fixed at 20. The signing path gets its lengths from the engine
        // instead.
        uint8_t point[40];
        rc = c->generateDHKeyPair(c.get(), record.d.bytes, point);
        std::memcpy(record.x.bytes, point, 20);
        std::memcpy(record.y.bytes, point + 20, 20);
        record.d.length = record.x.length = record.y.length = 20;
    } else if (!rc) {
        rc = c->ecGenerateKey(c.get(), record.d.bytes, &record.d.length, record.x.bytes, &record.x.length,
                              record.y.bytes, &record.y.length);
    }
    if (rc) {
        CrAL_Print("CipherMill_gen_EC_keypair is failed.\n");
        return CRAL_FUNCTION_FAILED;
    }
    // The curve id is recorded only on success.
    record.curve = curveId;
    return CRAL_OK;
}

}  // namespace

// RSA accepts only 1024 or 2048 bits, while EC sizes are checked by the curve lookup in
// GenerateEc. Any other class returns CRAL_FUNCTION_FAILED, and the record is wiped and freed on
// every return.
uint32_t CrAL_GenerateKeyPairOfClass(uint32_t session, uint32_t flags, uint32_t bits, uint32_t* id)
{
    uint32_t cls = PLUM_keyClass(flags);
    std::unique_ptr<PLUM_AnyKey, RecordFree> record(static_cast<PLUM_AnyKey*>(std::calloc(1, sizeof(PLUM_AnyKey))));
    if (!record)
        return CRAL_FUNCTION_FAILED;
    uint32_t r;
    if (cls == PLUM_CLASS_RSA && (bits == 1024 || bits == 2048))
        r = GenerateRsa(bits, record->rsa);
    else if (cls == PLUM_CLASS_ECDSA || cls == PLUM_CLASS_ECDH)
        r = GenerateEc(session, cls, bits, record->ec);
    else
        return CRAL_FUNCTION_FAILED;
    if (r != CRAL_OK)
        return r;
    // The flag word sits at the same place in every record.
    record->rsa.flags = flags & ~uint32_t(PLUM_KEY_USE_ID);
    // The layer lock is held across the import. *id is set to 0 before the import, so it reads 0
    // when no store exists.
    CrAL_StoreAccess access;
    *id = 0;
    if (access.store() == nullptr || PLUM_kmmImport(access.store(), record->rsa.flags, record.get(), id) != PLUM_KMM_OK)
        return CRAL_FUNCTION_FAILED;
    return CRAL_OK;
}

// RSA needs the CipherMill engine, OAEP or no padding, and 1024 or 2048 bits; any other RSA size
// reports CRAL_ENGINE_INVALID. The EC kinds are checked later against the session's sign word.
uint32_t C_GenerateKeyPair(uint32_t session, uint32_t* key)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (key == nullptr)
        return CRAL_INVALID_PARAMETER;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    const uint32_t word = s->asymmetric;
    const uint32_t bits = CrAL_KeySizeBits(CrAL_KeySizeField(word));
    if (bits == 0)
        return CRAL_KEY_SIZE_INVALID;
    const uint32_t algorithm = CrAL_Algorithm(word);
    if (algorithm == CRAL_ALG_RSA) {
        if (CrAL_Engine(word) != CRAL_ENGINE_CIPHERMILL)
            return CRAL_ENGINE_INVALID;
        if (CrAL_Padding(word) != CRAL_PAD_RSA_OAEP && CrAL_Padding(word) != CRAL_PAD_NONE)
            return CRAL_PADDING_INVALID;
        if (bits != 1024 && bits != 2048)
            return CRAL_ENGINE_INVALID;
    } else if (algorithm != CRAL_ALG_ECDSA && algorithm != CRAL_ALG_ECDH) {
        return CRAL_ALGORITHM_INVALID;
    }
    uint32_t id = 0;
    // The pair is stored with both the public and the private flag.
    uint32_t flags = CrAL_KeyClass(algorithm) | PLUM_KEY_PUBLIC | PLUM_KEY_PRIVATE;
    if (uint32_t r = CrAL_GenerateKeyPairOfClass(session, flags, bits, &id))
        return r;
    // The new pair becomes the session's current key, ready for the next init.
    s->currentKey = id;
    *key = id;
    return CRAL_OK;
}
