#pragma once

// Elliptic curves over prime fields of 160 bits (y^2 = x^3 + ax + b mod p):
// the engine state of containers 1062 (ECDSA, with key generation) and 1072
// (Diffie-Hellman), with the point arithmetic beneath them: Jacobian
// coordinates with Montgomery multiplication, a signed window of odd
// multiples, and one interleaved pass for u1 G + u2 Q.

#include <cstdint>

#include "scout/crypto/engine/CipherMill.h"

enum : uint32_t {
    PLUM_EC_FIELD_WORDS = 3,  // 160-bit field elements in 64-bit words
    PLUM_EC_ORDER_WORDS = 3,  // the order may need a 161st bit
    PLUM_EC_FIELD_BYTES = 20,
    PLUM_EC_ORDER_BYTES = 24,  // the most significant bytes an order may have
};

// Numbers little-endian in words; the field values in plain form, with the
// Montgomery constants of p beside them.
struct PLUM_EcContext {
    uint32_t fieldBits;  // 160; 0 while no curve is set
    uint32_t hasPrivate;
    uint32_t hasPublic;
    uint64_t p[PLUM_EC_FIELD_WORDS];
    uint64_t a[PLUM_EC_FIELD_WORDS];
    uint64_t b[PLUM_EC_FIELD_WORDS];
    uint64_t n[PLUM_EC_ORDER_WORDS];
    uint64_t gx[PLUM_EC_FIELD_WORDS];
    uint64_t gy[PLUM_EC_FIELD_WORDS];
    uint64_t d[PLUM_EC_ORDER_WORDS];
    uint64_t qx[PLUM_EC_FIELD_WORDS];
    uint64_t qy[PLUM_EC_FIELD_WORDS];
    uint64_t m0;                       // -p^-1 mod 2^64
    uint64_t rr[PLUM_EC_FIELD_WORDS];  // 2^384 mod p
};

// Fills the slots of container 1062 (EC_setCurve, ecGenerateKey, ecSetKey,
// sign, verify) or 1072 (EC_setCurve, ecGenerateKey, ecSetKey,
// generateDHKeyPair, generateDHKey).
void PLUM_fillEcSlots(CipherMillContainer* c);
