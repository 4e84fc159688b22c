#pragma once

// RSA contexts: the engine state of the RSA containers (1051, 1054 to 1057)
// and the slots that set up and generate keys, encrypt, decrypt, sign and
// verify with them.

#include <cstddef>
#include <cstdint>

#include "scout/crypto/engine/BigNum.h"
#include "scout/crypto/engine/CipherMill.h"

// RSA padding ids.
enum : uint32_t {
    PLUM_RSA_PAD_PKCS1_ENCRYPT = 1131,
    PLUM_RSA_PAD_OAEP = 1132,
    PLUM_RSA_PAD_PKCS1_SIGN = 1133,
    PLUM_RSA_PAD_PSS = 1138,
    PLUM_RSA_PAD_NONE = 1204,
};

// The numbers live in the same block, behind the record.
struct PLUM_RsaContext {
    PLUM_BigNum* n;
    PLUM_BigNum* e;
    PLUM_BigNum* d;
    uint32_t k;  // modulus length in bytes
    uint32_t padding;
};

// Modulus length in bytes of an RSA container id; 0 for another id.
uint32_t PLUM_rsaModulusBytes(uint32_t id);
// Words of each of the context's numbers: a value below the modulus.
constexpr uint32_t PLUM_rsaNumberWords(uint32_t k)
{
    return (k + 7) / 8 + 1;
}
// Bytes of the engine state of an RSA container with a k-byte modulus: the
// record, then the three numbers, each on an 8-byte boundary.
constexpr size_t PLUM_rsaStateSize(uint32_t k)
{
    return CipherMill::AlignedBlock(sizeof(PLUM_RsaContext)) +
           3 * CipherMill::AlignedBlock(PLUM_bnBlockSize(PLUM_rsaNumberWords(k)));
}
// Lays out the state (when there is one) and fills the RSA slots: rsaSetKey,
// rsaGenerateKey, rsaGenerateKeyWithExponent, rsaEncrypt, rsaDecrypt, sign,
// verify.
void PLUM_fillRsaSlots(CipherMillContainer* c);
