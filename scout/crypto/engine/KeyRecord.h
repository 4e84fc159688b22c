#pragma once

// Key records of the key store and their serial forms. A record's first
// header word is the key id, the second its flags; the EC record's third is
// the curve id. The store picks the record by the key's class (its flags with
// the low seven bits cleared).

#include <cstdint>

#include "scout/crypto/engine/KeyWrap.h"

// Key classes and part bits.
enum : uint32_t {
    PLUM_KEY_USE_ID = 0x01,  // import under the caller's id
    PLUM_KEY_PROTECTED = 0x04,
    PLUM_KEY_PUBLIC = 0x08,
    PLUM_KEY_PRIVATE = 0x10,  // private part, or the secret of a symmetric key
    PLUM_KEY_PART_BITS = 0x7F,
    PLUM_CLASS_AES = 0x80,
    PLUM_CLASS_ARIA = 0x100,
    PLUM_CLASS_DES = 0x200,
    PLUM_CLASS_TDES = 0x400,
    PLUM_CLASS_RC4 = 0x800,
    PLUM_CLASS_RSA = 0x4000,
    PLUM_CLASS_ECDSA = 0x8000,
    PLUM_CLASS_ECDH = 0x10000,
};

inline uint32_t PLUM_keyClass(uint32_t flags)
{
    return flags & ~uint32_t(PLUM_KEY_PART_BITS);
}

inline bool PLUM_isSymmetricClass(uint32_t cls)
{
    return cls == PLUM_CLASS_AES || cls == PLUM_CLASS_ARIA || cls == PLUM_CLASS_DES || cls == PLUM_CLASS_TDES ||
           cls == PLUM_CLASS_RC4;
}

struct PLUM_SymmetricKey {
    uint32_t id;
    uint32_t flags;
    uint32_t length;  // at most 32
    uint8_t key[32];
};

struct PLUM_RsaComponent {
    uint32_t length;  // at most 512
    uint8_t bytes[512];
};

// Components in order; only d and the five CRT values are secret.
enum { PLUM_RSA_D, PLUM_RSA_N, PLUM_RSA_E, PLUM_RSA_P, PLUM_RSA_Q, PLUM_RSA_DP, PLUM_RSA_DQ, PLUM_RSA_QINV };

struct PLUM_RsaKey {
    uint32_t id;
    uint32_t flags;
    PLUM_RsaComponent c[8];
};

// The three-component member of the RSA family (d, n, e): no class leads to it.
struct PLUM_Rsa3Key {
    uint32_t id;
    uint32_t flags;
    PLUM_RsaComponent c[3];
};

struct PLUM_EcComponent {
    uint32_t length;  // at most 72
    uint8_t bytes[72];
};

struct PLUM_EcKey {
    uint32_t id;
    uint32_t flags;
    uint32_t curve;      // 709
    PLUM_EcComponent d;  // secret
    PLUM_EcComponent x;
    PLUM_EcComponent y;
};

static_assert(sizeof(PLUM_RsaKey) == 4136);
static_assert(sizeof(PLUM_EcKey) == 240);

// Serial forms: every field in the host's byte order (little-endian), no gaps.
// The protected form writes each secret component as Li, W(Li) and the RFC
// 3394 wrap of its bytes zero-padded to a multiple of 8 (an empty component
// has W = 0 and no wrapped bytes); public components stay plain.
//
// Serialise: bytes written, or -1 when a length exceeds its room or a wrap
// fails. Parse: bytes read, or -1 when the input is malformed (a length past
// its room or past the input); the protected parse answers 0 when an unwrap
// fails its integrity check (that component then holds 0xCC bytes).
#define PLUM_KEY_RECORD_FUNCTIONS(Record)                                                                              \
    int PLUM_keySerialize(uint8_t* out, const Record& key);                                                            \
    int PLUM_keySerializeProtected(const PLUM_KmmAesKey* ks, uint8_t* out, const Record& key);                         \
    int PLUM_keyParse(const uint8_t* in, uint32_t length, Record& key);                                                \
    int PLUM_keyParseProtected(const PLUM_KmmAesKey* ks, const uint8_t* in, uint32_t length, Record& key);             \
    uint32_t PLUM_keySerialSize(const Record& key, uint32_t flags);                                                    \
    void PLUM_keyCopy(Record& dst, const Record& src);                                                                 \
    int PLUM_keyCompare(const Record& a, const Record& b);                                                             \
    int PLUM_keySplit(const Record& key, Record& share1, Record& share2);                                              \
    int PLUM_keyJoin(Record& dst, const Record& share1, const Record& share2);

PLUM_KEY_RECORD_FUNCTIONS(PLUM_SymmetricKey)
PLUM_KEY_RECORD_FUNCTIONS(PLUM_RsaKey)
PLUM_KEY_RECORD_FUNCTIONS(PLUM_Rsa3Key)
PLUM_KEY_RECORD_FUNCTIONS(PLUM_EcKey)
#undef PLUM_KEY_RECORD_FUNCTIONS

// Headers and public components only (RSA family: n and e; EC: x and y); the
// other components are left empty.
void PLUM_keyCopyPublic(PLUM_RsaKey& dst, const PLUM_RsaKey& src);
void PLUM_keyCopyPublic(PLUM_Rsa3Key& dst, const PLUM_Rsa3Key& src);
void PLUM_keyCopyPublic(PLUM_EcKey& dst, const PLUM_EcKey& src);
// Headers and secret parts: a full RSA record keeps n, d and the CRT values
// and drops e; the three-component record keeps d and e; EC keeps d.
void PLUM_keyCopyPrivate(PLUM_RsaKey& dst, const PLUM_RsaKey& src);
void PLUM_keyCopyPrivate(PLUM_Rsa3Key& dst, const PLUM_Rsa3Key& src);
void PLUM_keyCopyPrivate(PLUM_EcKey& dst, const PLUM_EcKey& src);
