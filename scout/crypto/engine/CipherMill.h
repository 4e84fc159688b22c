/*
 * Numeric ids for the engine's algorithms, cipher modes and paddings; the function-pointer types
 * of each operation family; and the container that pairs an id with a state holder and a table of
 * slots. create_CipherMillContainer allocates the container and its state, then calls the family's
 * filler, which sets only that family's slots. Callers invoke the slots, whose functions reach the
 * state through PLUM_containerState and answer PLUM_ERR_NULL_ARGUMENT when the state is absent.
 * release_CipherMillContainer wipes and frees the state, then frees the container.
 */
#pragma once

// CipherMill, the crypto engine beneath the crypto layer: its numeric ids and
// the engine container that holds one running operation.

#include <cstdint>

#include "scout/crypto/engine/PlumResult.h"

// Container ids: which algorithm a container runs (and the algorithm id the
// one-block mode steps take).
enum : uint32_t {
    // Each id below appears in the container table, which gives its state size and slot filler.
    PLUM_ID_RANDOM = 1011,
    PLUM_ID_MD5 = 1021,
    PLUM_ID_SHA1 = 1022,
    PLUM_ID_SHA256 = 1023,
    PLUM_ID_SHA384 = 1024,
    PLUM_ID_SHA512 = 1025,
    PLUM_ID_AES_CMAC = 1031,
    PLUM_ID_HMAC_MD5 = 1032,
    PLUM_ID_HMAC_SHA1 = 1033,
    PLUM_ID_HMAC_SHA256 = 1034,
    PLUM_ID_HMAC_SHA384 = 1035,
    PLUM_ID_HMAC_SHA512 = 1036,
    // The block-cipher ids are also the ids the block functions and mode steps dispatch on.
    PLUM_ID_AES128 = 1041,
    PLUM_ID_DES = 1042,
    // One container id covers both key lengths; cipher init maps the 24-byte case to the schedule
    // id 1044.
    PLUM_ID_TDES = 1043,  // two-key (16 bytes) or three-key (24 bytes)
    PLUM_ID_RC4 = 1045,
    PLUM_ID_SNOW2 = 1046,
    PLUM_ID_AES192 = 1047,
    PLUM_ID_AES256 = 1048,
    PLUM_ID_RSA1024_A = 1051,
    PLUM_ID_RSA1024 = 1054,
    PLUM_ID_RSA2048 = 1055,
    PLUM_ID_RSA3072 = 1056,
    PLUM_ID_RSA512 = 1057,
    PLUM_ID_DSA = 1061,
    PLUM_ID_ECDSA = 1062,
    PLUM_ID_ECDH = 1072,
};

// Cipher-context mode ids; ids below 1121 encrypt.
enum : uint32_t {
    // Encrypt modes run from 1111 to 1115, and each decrypt mode sits exactly ten above its
    // partner.
    PLUM_MODE_ECB_ENCRYPT = 1111,
    PLUM_MODE_CBC_ENCRYPT = 1112,
    PLUM_MODE_CFB_ENCRYPT = 1113,
    PLUM_MODE_OFB_ENCRYPT = 1114,
    PLUM_MODE_CTR_ENCRYPT = 1115,
    // Any valid mode from 1121 up counts as decrypting; CFB, OFB and CTR still expand only the
    // forward schedule.
    PLUM_MODE_ECB_DECRYPT = 1121,
    PLUM_MODE_CBC_DECRYPT = 1122,
    PLUM_MODE_CFB_DECRYPT = 1123,
    PLUM_MODE_OFB_DECRYPT = 1124,
    PLUM_MODE_CTR_DECRYPT = 1125,
};

// Block padding ids of the cipher contexts (0 acts as 1201).
enum : uint32_t {
    // Passes the padding check and takes the PKCS7 path both when padding and when stripping.
    PLUM_PAD_DEFAULT = 0,
    PLUM_PAD_PKCS7 = 1201,
    // Example, 16-byte block, 10 data bytes: six bytes of 5 are appended.
    PLUM_PAD_COUNT = 1202,  // the last byte counts the padding bytes before it
    // Zero bytes are appended; when decrypting, every trailing zero is stripped.
    PLUM_PAD_ZERO = 1203,
    // A partial final block is refused, and a decrypted final block is written but not counted.
    PLUM_PAD_NONE = 1204,
};

// Forward-declared so the slot types below can take the container.
struct CipherMillContainer;

// The container's function slots, by family. All take the container first and
// answer 0 or a negative PLUM_ result; byte strings of numbers are big-endian.
typedef int (*PLUM_SetSeedFn)(CipherMillContainer* c, const uint8_t* seed16);
typedef int (*PLUM_GenerateRandomFn)(CipherMillContainer* c, uint32_t bits, uint8_t* out);

typedef int (*PLUM_HashInitFn)(CipherMillContainer* c);
typedef int (*PLUM_HashUpdateFn)(CipherMillContainer* c, const uint8_t* data, uint32_t length);
// out must hold the whole digest of the container's algorithm.
typedef int (*PLUM_HashFinalFn)(CipherMillContainer* c, uint8_t* out);
typedef int (*PLUM_HashFn)(CipherMillContainer* c, const uint8_t* data, uint32_t length, uint8_t* out);

typedef int (*PLUM_MacInitFn)(CipherMillContainer* c, const uint8_t* key, uint32_t keyLength);
typedef int (*PLUM_MacUpdateFn)(CipherMillContainer* c, const uint8_t* data, uint32_t length);
typedef int (*PLUM_MacFinalFn)(CipherMillContainer* c, uint8_t* out, uint32_t* outLength);
typedef int (*PLUM_MacFn)(CipherMillContainer* c, const uint8_t* key, uint32_t keyLength, const uint8_t* data,
                          uint32_t length, uint8_t* out, uint32_t* outLength);

// mode and padding are the ids above; block ciphers need the IV to hold one block when it is
// given.
typedef int (*PLUM_CipherInitFn)(CipherMillContainer* c, uint32_t mode, uint32_t padding, const uint8_t* key,
                                 uint32_t keyLength, const uint8_t* iv);
// produced receives the number of bytes written to out.
typedef int (*PLUM_CipherUpdateFn)(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out,
                                   uint32_t* produced);
// The final call may carry input that is still to be processed, and produced counts all bytes
// written by it.
typedef int (*PLUM_CipherFinalFn)(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out,
                                  uint32_t* produced);
// Processes one block with its own key and no running state.
typedef int (*PLUM_BlockFn)(CipherMillContainer* c, uint8_t* out, const uint8_t* in, const uint8_t* key);

typedef int (*PLUM_RsaSetKeyFn)(CipherMillContainer* c, uint32_t padding, const uint8_t* n, uint32_t nLength,
                                const uint8_t* e, uint32_t eLength, const uint8_t* d, uint32_t dLength);
typedef int (*PLUM_RsaGenerateKeyFn)(CipherMillContainer* c, uint32_t padding, uint8_t* n, uint32_t* nLength,
                                     uint8_t* e, uint32_t* eLength, uint8_t* d, uint32_t* dLength);
typedef int (*PLUM_RsaGenerateKeyWithExponentFn)(CipherMillContainer* c, uint32_t padding, const uint8_t* e,
                                                 uint32_t eLength, uint8_t* n, uint32_t* nLength, uint8_t* d,
                                                 uint32_t* dLength);
typedef int (*PLUM_RsaCryptFn)(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out,
                               uint32_t* produced);
typedef int (*PLUM_SignFn)(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, uint8_t* signature,
                           uint32_t* produced);
// The answer is returned through outcome, separate from the call's result code.
typedef int (*PLUM_VerifyFn)(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength,
                             const uint8_t* signature, uint32_t signatureLength, int* outcome);

typedef int (*PLUM_DsaGenerateParamsFn)(CipherMillContainer* c, uint32_t sizeStep, uint8_t* p, uint32_t* pLength,
                                        uint8_t* q, uint32_t* qLength, uint8_t* g, uint32_t* gLength);
typedef int (*PLUM_DsaSetParamsFn)(CipherMillContainer* c, const uint8_t* p, uint32_t pLength, const uint8_t* q,
                                   uint32_t qLength, const uint8_t* g, uint32_t gLength);
typedef int (*PLUM_DsaGenerateKeyFn)(CipherMillContainer* c, uint8_t* y, uint32_t* yLength, uint8_t* x,
                                     uint32_t* xLength);
typedef int (*PLUM_DsaSetKeyFn)(CipherMillContainer* c, const uint8_t* y, uint32_t yLength, const uint8_t* x,
                                uint32_t xLength);

typedef int (*PLUM_EcSetCurveFn)(CipherMillContainer* c, uint32_t fieldBits, const uint8_t* p, uint32_t pLength,
                                 const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength,
                                 const uint8_t* gx, uint32_t gxLength, const uint8_t* gy, uint32_t gyLength,
                                 const uint8_t* n, uint32_t nLength);
typedef int (*PLUM_EcGenerateKeyFn)(CipherMillContainer* c, uint8_t* d, uint32_t* dLength, uint8_t* x,
                                    uint32_t* xLength, uint8_t* y, uint32_t* yLength);
typedef int (*PLUM_EcSetKeyFn)(CipherMillContainer* c, const uint8_t* d, uint32_t dLength, const uint8_t* x,
                               uint32_t xLength, const uint8_t* y, uint32_t yLength);
// Sizes are fixed by the slot's contract, and no length arguments are passed.
typedef int (*PLUM_DhKeyPairFn)(CipherMillContainer* c, uint8_t* d20, uint8_t* point40);
typedef int (*PLUM_DhKeyFn)(CipherMillContainer* c, const uint8_t* d20, const uint8_t* peerPoint40, uint8_t* secret20);

// One running engine operation. The state is reached through a one-word
// holder; each id fills the slots of its family and leaves the others null.
struct CipherMillContainer {
    // Chooses the slot family at creation; release uses it to find the state size to wipe, and
    // sets it to 0 once the state is freed.
    uint32_t id;
    // A one-word holder owned by the container; *state is the zeroed context of the id's family,
    // or null when it could not be allocated.
    void** state;

    PLUM_SetSeedFn setSeed;
    PLUM_GenerateRandomFn generateRandom;

    PLUM_HashInitFn hashInit;
    PLUM_HashUpdateFn hashUpdate;
    PLUM_HashFinalFn hashFinal;
    PLUM_HashFn hash;

    PLUM_MacInitFn macInit;
    PLUM_MacUpdateFn macUpdate;
    PLUM_MacFinalFn macFinal;
    PLUM_MacFn mac;

    // Set only for cipher ids; RC4 and SNOW leave the final and one-block slots null.
    PLUM_CipherInitFn cipherInit;
    PLUM_CipherUpdateFn cipherUpdate;
    PLUM_CipherFinalFn cipherFinal;
    PLUM_BlockFn encryptBlock;
    PLUM_BlockFn decryptBlock;

    PLUM_RsaSetKeyFn rsaSetKey;
    PLUM_RsaGenerateKeyFn rsaGenerateKey;
    PLUM_RsaGenerateKeyWithExponentFn rsaGenerateKeyWithExponent;
    PLUM_RsaCryptFn rsaEncrypt;
    PLUM_RsaCryptFn rsaDecrypt;
    // Filled by the RSA, DSA and ECDSA families, each with its own implementation.
    PLUM_SignFn sign;  // RSA, DSA and ECDSA
    PLUM_VerifyFn verify;

    PLUM_DsaGenerateParamsFn dsaGenerateParams;
    PLUM_DsaSetParamsFn dsaSetParams;
    PLUM_DsaGenerateKeyFn dsaGenerateKey;
    PLUM_DsaSetKeyFn dsaSetKey;

    // Shared by ECDSA and ECDH, which use the same context type.
    PLUM_EcSetCurveFn EC_setCurve;
    PLUM_EcGenerateKeyFn ecGenerateKey;
    PLUM_EcSetKeyFn ecSetKey;
    PLUM_DhKeyPairFn generateDHKeyPair;
    PLUM_DhKeyFn generateDHKey;
};

// The engine state of a container, or null when the container or its state is
// missing (the family's functions then answer PLUM_ERR_NULL_ARGUMENT).
template <class T> inline T* PLUM_containerState(CipherMillContainer* c)
{
    // A null container or holder yields null instead of dereferencing it, and so does an empty
    // holder.
    return c != nullptr && c->state != nullptr ? static_cast<T*>(*c->state) : nullptr;
}
