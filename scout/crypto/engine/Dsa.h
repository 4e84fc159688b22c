#pragma once

// DSA contexts (container 1061): FIPS 186-2 domain parameters with a 160-bit
// q, keys, signatures r || s of 40 bytes.

#include <cstddef>
#include <cstdint>

#include "scout/crypto/engine/BigNum.h"
#include "scout/crypto/engine/CipherMill.h"

// The numbers live in the same block, behind the record.
struct PLUM_DsaContext {
    PLUM_BigNum* p;
    PLUM_BigNum* q;
    PLUM_BigNum* g;
    PLUM_BigNum* y;  // public
    PLUM_BigNum* x;  // private
};

// Words of each number: p has up to 1024 bits.
constexpr uint32_t PLUM_DSA_NUMBER_WORDS = 17;
// Bytes of the engine state of container 1061: the record, then the five
// numbers, each on an 8-byte boundary.
constexpr size_t PLUM_dsaStateSize()
{
    return CipherMill::AlignedBlock(sizeof(PLUM_DsaContext)) +
           5 * CipherMill::AlignedBlock(PLUM_bnBlockSize(PLUM_DSA_NUMBER_WORDS));
}
// Lays out the state (when there is one) and fills the DSA slots:
// dsaGenerateParams, dsaSetParams, dsaGenerateKey, dsaSetKey, sign, verify.
void PLUM_fillDsaSlots(CipherMillContainer* c);
