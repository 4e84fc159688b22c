#pragma once

// The crypto layer's sessions and what its operations share.

#include <cstdint>

#include "scout/crypto/engine/CipherMill.h"
#include "scout/crypto/engine/KeyStore.h"
#include "scout/crypto/layer/CrAL.h"

struct CrAL_Session;

// Operation states.
enum : uint32_t {
    CRAL_STATE_IDLE = 0,
    CRAL_STATE_DIGEST_INIT = 1,
    CRAL_STATE_ENCRYPT_INIT = 2,
    CRAL_STATE_DECRYPT_INIT = 3,
    CRAL_STATE_SIGN_INIT = 4,
    CRAL_STATE_VERIFY_INIT = 5,
    CRAL_STATE_DIGEST = 6,
    CRAL_STATE_ENCRYPT = 7,
    CRAL_STATE_DECRYPT = 8,
    CRAL_STATE_SIGN = 9,
    CRAL_STATE_VERIFY = 10,
    CRAL_STATE_DIGEST_DONE = 11,
    CRAL_STATE_ENCRYPT_DONE = 12,
    CRAL_STATE_DECRYPT_DONE = 13,
    CRAL_STATE_SIGN_DONE = 14,
    CRAL_STATE_VERIFY_DONE = 15,
};

// States 1 to 10: an operation is running.
inline bool CrAL_OperationActive(uint32_t state)
{
    return state >= CRAL_STATE_DIGEST_INIT && state <= CRAL_STATE_VERIFY;
}

// Directions and key parts.
enum { CRAL_ENCRYPT = 1, CRAL_DECRYPT = 2 };
enum { CRAL_PART_PUBLIC = 1, CRAL_PART_PRIVATE = 2 };

// The operation slots. A null slot answers 6 ("Function not supported").
typedef uint32_t (*CrAL_DigestInitFn)(CrAL_Session* s);
typedef uint32_t (*CrAL_DigestUpdateFn)(CrAL_Session* s, const uint8_t* data, uint32_t length);
typedef uint32_t (*CrAL_DigestFinalFn)(CrAL_Session* s, uint8_t* digest, uint32_t* digestLength);
typedef uint32_t (*CrAL_SymmetricInitFn)(CrAL_Session* s, const uint8_t* key, uint32_t keyLength, int direction);
// The final writes after the bytes already counted in *outLength and adds its own.
typedef uint32_t (*CrAL_SymmetricStepFn)(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out,
                                         uint32_t* outLength, int direction);
typedef uint32_t (*CrAL_AsymmetricInitFn)(CrAL_Session* s, int direction, const PLUM_RsaKey* key);
// *outLength holds the output's capacity on entry.
typedef uint32_t (*CrAL_AsymmetricOperationFn)(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out,
                                               uint32_t* outLength, int direction, int part, const PLUM_RsaKey* key);
typedef uint32_t (*CrAL_AsymmetricFinalFn)(CrAL_Session* s, uint8_t* out, uint32_t* outLength, int direction, int part);
// key: a PLUM_RsaKey or a PLUM_EcKey, by the algorithm of the sign or verify mapping.
typedef uint32_t (*CrAL_SignInitFn)(CrAL_Session* s, const void* key);
typedef uint32_t (*CrAL_SignFn)(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength, uint8_t* signature,
                                uint32_t* signatureLength, const void* key);
typedef uint32_t (*CrAL_VerifyFn)(CrAL_Session* s, const uint8_t* digest, uint32_t digestLength,
                                  const uint8_t* signature, uint32_t signatureLength, const void* key);
typedef uint32_t (*CrAL_FinalFn)(CrAL_Session* s);

struct CrAL_OperationSlots {
    CrAL_DigestInitFn digestInit;
    CrAL_DigestUpdateFn digestUpdate;
    CrAL_DigestFinalFn digestFinal;
    CrAL_SymmetricInitFn symmetricInit;
    CrAL_SymmetricStepFn symmetricUpdate;
    CrAL_SymmetricStepFn symmetricFinal;
    CrAL_AsymmetricInitFn asymmetricInit;
    CrAL_AsymmetricOperationFn asymmetricOperation;
    CrAL_AsymmetricFinalFn asymmetricFinal;
    CrAL_SignInitFn signInit;
    CrAL_SignFn sign;
    CrAL_FinalFn signFinal;
    CrAL_SignInitFn verifyInit;
    CrAL_VerifyFn verify;
    CrAL_FinalFn verifyFinal;
};

// Filled by every init step from the session's mappings.
struct CrAL_OperationParams {
    uint32_t symmetricMode;
    uint32_t symmetricPadding;
    const uint8_t* iv;  // always the layer's fixed IV
    uint32_t symmetricKeySize;
    uint32_t asymmetricPadding;
};

// ARIA's round keys for one operation (ARIA runs without a container).
struct CrAL_AriaCell {
    uint8_t* roundKeys;
    int rounds;
};

struct CrAL_EngineSlot {
    CipherMillContainer* container;
    CrAL_AriaCell* aria;
};

struct CrAL_Session {
    uint32_t handle;
    uint32_t currentKey;
    CrAL_OperationParams params;
    CrAL_OperationSlots slots;
    CrAL_EngineSlot engine;
    uint32_t state;
    // Mapping words by type.
    uint32_t symmetric;   // type 1
    uint32_t asymmetric;  // type 0
    uint32_t digest;      // type 2
    uint32_t sign;        // type 3
    uint32_t verify;      // type 4
    int32_t encryptType;  // 0 symmetric, 1 or 2 asymmetric
};

// The layer's fixed initialisation vector.
extern const uint8_t CrAL_FixedIv[16];

inline uint32_t CrAL_Engine(uint32_t word)
{
    return word & CRAL_MAP_ENGINE_MASK;
}
inline uint32_t CrAL_KeySizeField(uint32_t word)
{
    return word & CRAL_MAP_KEY_SIZE_MASK;
}
inline uint32_t CrAL_Mode(uint32_t word)
{
    return word & CRAL_MAP_MODE_MASK;
}
inline uint32_t CrAL_Algorithm(uint32_t word)
{
    return word & CRAL_MAP_ALGORITHM_MASK;
}
inline uint32_t CrAL_Padding(uint32_t word)
{
    return word & CRAL_MAP_PADDING_MASK;
}

bool CrAL_Started();
// The open session of a handle, or null.
CrAL_Session* CrAL_FindSession(uint32_t handle);
// What most entry points begin with: 400 when the layer is stopped, then 179
// for an unknown handle. The session, or null with *result set.
CrAL_Session* CrAL_EnterSession(uint32_t handle, uint32_t* result);
// The layer's key store (null while the layer is stopped), under the layer
// lock for as long as the access lives: the store has no lock of its own, and
// sessions on different threads read and store keys at the same time.
class CrAL_StoreAccess {
public:
    CrAL_StoreAccess();
    ~CrAL_StoreAccess();
    CrAL_StoreAccess(const CrAL_StoreAccess&) = delete;
    CrAL_StoreAccess& operator=(const CrAL_StoreAccess&) = delete;
    PLUM_KeyStore* store() const;
};

// Fills the fifteen operation slots of a new session.
void CrAL_FillOperationSlots(CrAL_OperationSlots* slots);
// Fills the operation parameters from the session's mappings and gives the
// operation its ARIA cell. 5 when the cell cannot be had.
uint32_t CrAL_BeginOperation(CrAL_Session* s);
// Frees the ARIA cell (and its round keys).
void CrAL_FreeAriaCell(CrAL_Session* s);
// Ends an operation that failed: releases its container, frees its ARIA cell
// and returns the session to idle.
void CrAL_AbandonOperation(CrAL_Session* s);
// After a failed init: nothing made is kept, the state stays as it was.
void CrAL_UndoInit(CrAL_Session* s);
// The last step of an operation: on success its ARIA cell goes and the state
// becomes doneState; on failure the operation is abandoned. Answers r.
uint32_t CrAL_FinishOperation(CrAL_Session* s, uint32_t r, uint32_t doneState);
// A step in the middle: on success the state becomes nextState; a failure
// abandons the operation (its container is gone with it). Answers r.
uint32_t CrAL_ContinueOperation(CrAL_Session* s, uint32_t r, uint32_t nextState);

// The most a symmetric step can write for an input of the given length, or
// UINT32_MAX when the mapping or the context does not say (the slot then
// answers its own error). step: 0 one-shot, 1 update, 2 final.
uint32_t CrAL_SymmetricOutputBound(CrAL_Session* s, uint32_t length, int direction, int step);

// Whether a mapping of the type would accept the key-size code for the
// algorithm and engine.
bool CrAL_KeySizeAllowed(uint32_t type, uint32_t algorithm, uint32_t engine, uint32_t keySize);

// Key functions used by the operations.
// The secret bytes of a key of the symmetric mapping's algorithm: at most
// `capacity` bytes copied; *length gets the stored length. 13 on failure.
uint32_t CrAL_ReadSecretKey(CrAL_Session* s, uint32_t key, uint8_t* buffer, uint32_t capacity, uint32_t* length);
// The public (1) or private (2) part of an RSA (PLUM_RsaKey) or elliptic-curve key
// (PLUM_EcKey) by algorithm. 13 on failure.
uint32_t CrAL_ReadKeyPart(uint32_t algorithm, void* record, uint32_t key, int part);
// An RSA key's public part with its private part joined in (what the
// asymmetric operations use). 13 when the key cannot be read.
uint32_t CrAL_ReadRsaKey(uint32_t key, PLUM_RsaKey* record);
// Key material for a new key of the session's symmetric mapping: filled from
// the engine's random generator when its engine is 2 or 3.
uint32_t CrAL_KeyMaterial(uint32_t session, uint32_t bits, uint8_t* out);
// The key store's generate for the symmetric classes: key material of that
// many bits in a new record stored with the flags. PLUM_KMM_* results.
int CrAL_GenerateSymmetricKey(uint32_t session, uint32_t flags, uint32_t bits, uint32_t* id);
// Key class of a mapping algorithm, 0 for none.
uint32_t CrAL_KeyClass(uint32_t algorithm);
