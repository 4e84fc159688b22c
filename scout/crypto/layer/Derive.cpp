// AES keys derived by elliptic-curve Diffie-Hellman on secp160r1.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/CurveTable.h"
#include "scout/crypto/layer/PublicKeyOps.h"

namespace {

// Holds a zero-initialised value and wipes its bytes with PLUM_secureZero when it goes out of
// scope. Because of this, every early return in C_DeriveKeyWithSize clears the key parts, the
// scalar and the shared secret.
template <class T> struct Wiped {
    T value{};
    ~Wiped() { PLUM_secureZero(&value, sizeof value); }
};

// A value right-aligned in 20 bytes; false when it does not fit.
bool Place(uint8_t* out, const PLUM_EcComponent& c)
{
    // A component longer than 20 bytes cannot be one of the 20-byte secp160r1 values handed to the
    // engine. The caller turns false into CRAL_KEY_INVALID.
    if (c.length > 20)
        return false;
    // The leading bytes are zero-filled. For example, a 19-byte component gets one zero byte at
    // out[0] and its bytes at out[1..19].
    std::memset(out, 0, 20 - c.length);
    std::memcpy(out + 20 - c.length, c.bytes, c.length);
    return true;
}

// The container's Diffie-Hellman step with its argument checks: 416 or 5.
uint32_t SharedSecret(uint32_t engine, CipherMillContainer* c, const uint8_t* point, const uint8_t* d, uint8_t* out,
                      uint32_t outSize)
{
    // The checks run in this order and only the first failing one is printed; each of them answers
    // 416. The engine is never called unless the output has room for 20 bytes.
    const char* problem = nullptr;
    if (c == nullptr || point == nullptr)
        problem = "Input key is NULL.\n";
    else if (out == nullptr)
        problem = "Out buffer to store authentication key is NULL.\n";
    else if (engine != CRAL_ENGINE_CIPHERMILL)
        problem = "This engine is not supported.\n";
    else if (outSize < 20)
        problem = "Out buffer size must be bigger than 20(bytes) or same in CipherMill.\n";
    else if (d == nullptr)
        problem = "Generated random number is NULL.\n";
    if (problem) {
        CrAL_Print(problem);
        return CRAL_INVALID_PARAMETER;
    }
    // A nonzero return from the container's generateDHKey is a failure (5). On success it has
    // written the 20-byte secret to out.
    if (c->generateDHKey(c, d, point, out)) {
        CrAL_Print("PLUM_generateDHKey is failed.\n");
        return CRAL_FUNCTION_FAILED;
    }
    return CRAL_OK;
}

}  // namespace

uint32_t C_DeriveKeyWithSize(uint32_t session, uint32_t privateKey, uint32_t publicKey, uint32_t keySize, uint32_t* key)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    // Null or zero arguments are rejected before the session lookup, so they answer 416 even when
    // the session handle is also bad.
    if (key == nullptr || privateKey == 0 || publicKey == 0)
        return CRAL_INVALID_PARAMETER;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    // Only these three codes pass. Through CrAL_KeySizeBits, 0xC0, 0xE0 and 0xF0 give n = 16, 24
    // or 32 bytes.
    if (keySize != 0xC0 && keySize != 0xE0 && keySize != 0xF0)
        return CRAL_KEY_SIZE_INVALID;
    const uint32_t n = CrAL_KeySizeBits(keySize) / 8;

    Wiped<PLUM_EcKey> own, peer;
    // Only the private part of our key and only the public part of the peer's key are read. Any
    // error from the reader is returned unchanged.
    if (uint32_t r = CrAL_ReadKeyPart(CRAL_ALG_ECDH, &own.value, privateKey, CRAL_PART_PRIVATE))
        return r;
    if (uint32_t r = CrAL_ReadKeyPart(CRAL_ALG_ECDH, &peer.value, publicKey, CRAL_PART_PUBLIC))
        return r;
    CrAL_Container c(create_CipherMillContainer(PLUM_ID_ECDH));
    if (!c)
        return CRAL_FUNCTION_FAILED;
    const CrAL_Curve* curve = CrAL_FindCurve(CRAL_CURVE_SECP160R1);
    if (curve == nullptr)
        return CRAL_INVALID_PARAMETER;
    // The curve is set as a 160-bit field with 20-byte p, a, b, gx and gy and a 21-byte order n; a
    // nonzero return answers 5.
    if (c->EC_setCurve(c.get(), 160, curve->p, 20, curve->a, 20, curve->b, 20, curve->gx, 20, curve->gy, 20, curve->n,
                       21))
        return CRAL_FUNCTION_FAILED;

    Wiped<uint8_t[20]> d, secret;
    uint8_t point[40];
    // The peer's point is laid out as x followed by y, 20 bytes each.
    if (!Place(point, peer.value.x) || !Place(point + 20, peer.value.y) || !Place(d.value, own.value.d))
        return CRAL_KEY_INVALID;
    // The engine comes from the session's asymmetric mapping word, so any engine other than
    // CipherMill makes SharedSecret answer 416.
    if (uint32_t r = SharedSecret(CrAL_Engine(s->asymmetric), c.get(), point, d.value, secret.value, 20))
        return r;

    // The secret itself, stretched past 20 bytes by the secret XOR the layer's IV.
    Wiped<PLUM_SymmetricKey> record;
    // For n = 24, bytes 0..19 are the secret and bytes 20..23 are secret[0..3] ^
    // CrAL_FixedIv[0..3]. For n = 32, the tail uses secret[0..11]. For n = 16, the key is just the
    // first 16 bytes of the secret.
    for (uint32_t i = 0; i < n; ++i)
        record.value.key[i] = i < 20 ? secret.value[i] : secret.value[i - 20] ^ CrAL_FixedIv[i - 20];
    record.value.flags = PLUM_CLASS_AES | PLUM_KEY_PRIVATE;
    record.value.length = n;
    uint32_t id = 0;
    {
        CrAL_StoreAccess access;
        // A null store or a failed import answers 5, and then no key id is handed out.
        if (access.store() == nullptr ||
            PLUM_kmmImport(access.store(), record.value.flags, &record.value, &id) != PLUM_KMM_OK)
            return CRAL_FUNCTION_FAILED;
    }
    // The derived key also becomes the session's current key.
    s->currentKey = id;
    *key = id;
    return CRAL_OK;
}

uint32_t C_DeriveKey(uint32_t session, uint32_t privateKey, uint32_t publicKey, uint32_t* key)
{
    // 0xC0 gives a 16-byte AES key.
    return C_DeriveKeyWithSize(session, privateKey, publicKey, 0xC0, key);
}
