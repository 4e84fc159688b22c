// The key entry points and the key functions the operations use.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/engine/RandomSource.h"
#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/Session.h"

namespace {

// Flushes after each message so it appears at once even when stdout is buffered.
void Print(const char* text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}

bool IsEc(uint32_t algorithm)
{
    return algorithm == CRAL_ALG_ECDSA || algorithm == CRAL_ALG_ECDH;
}

// Store flags of a key part: public, or private (for ECDSA keys both parts).
uint32_t PartFlags(uint32_t algorithm, int part)
{
    uint32_t cls = CrAL_KeyClass(algorithm);
    if (part == CRAL_PART_PUBLIC)
        return cls | PLUM_KEY_PUBLIC;
    // For example, a private ECDSA part is fetched with cls|PUBLIC|PRIVATE, while a private ECDH
    // or RSA part uses cls|PRIVATE.
    return algorithm == CRAL_ALG_ECDSA ? cls | PLUM_KEY_PUBLIC | PLUM_KEY_PRIVATE : cls | PLUM_KEY_PRIVATE;
}

// Deleter for Held records: the whole object is zeroed before it is freed, so secrets are not left
// in freed memory.
template <class T> struct Freed {
    void operator()(T* p) const
    {
        PLUM_secureZero(p, sizeof *p);
        std::free(p);
    }
};
template <class T> using Held = std::unique_ptr<T, Freed<T>>;

// Returns a zero-filled record, or a null holder when allocation fails; every caller in this file
// tests for null.
template <class T> Held<T> Allocate()
{
    return Held<T>(static_cast<T*>(std::calloc(1, sizeof(T))));
}

// Export forms: the record with every 32-bit word big-endian.
constexpr uint32_t RsaFormSize = sizeof(PLUM_RsaKey);
// C_UnwrapKey accepts a public key only when its length equals the form size for the session's
// algorithm exactly.
constexpr uint32_t EcFormSize = sizeof(PLUM_EcKey);

// Writes the most significant byte first and moves the caller's pointer on by 4, e.g. 0x01020304
// becomes 01 02 03 04.
void PutBigEndian(uint8_t*& out, uint32_t w)
{
    out[0] = uint8_t(w >> 24);
    out[1] = uint8_t(w >> 16);
    out[2] = uint8_t(w >> 8);
    out[3] = uint8_t(w);
    out += 4;
}

// Reverse of PutBigEndian; it also advances the caller's pointer by 4.
uint32_t GetBigEndian(const uint8_t*& in)
{
    uint32_t w = uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
    in += 4;
    return w;
}

// The full byte array is written whatever the length word says, so every form has a fixed size.
template <class Component> void PutComponent(uint8_t*& out, const Component& c)
{
    PutBigEndian(out, c.length);
    std::memcpy(out, c.bytes, sizeof c.bytes);
    out += sizeof c.bytes;
}

// False when the length word exceeds the component's room.
template <class Component> bool GetComponent(const uint8_t*& in, Component& c)
{
    c.length = GetBigEndian(in);
    std::memcpy(c.bytes, in, sizeof c.bytes);
    in += sizeof c.bytes;
    // The bytes are copied and the pointer advanced before the check, so reading continues past a
    // bad component.
    return c.length <= sizeof c.bytes;
}

void WriteForm(uint8_t* out, const PLUM_RsaKey& k)
{
    PutBigEndian(out, k.id);
    PutBigEndian(out, k.flags);
    for (const PLUM_RsaComponent& c : k.c)
        PutComponent(out, c);
}

void WriteForm(uint8_t* out, const PLUM_EcKey& k)
{
    PutBigEndian(out, k.id);
    PutBigEndian(out, k.flags);
    // The order is id, flags, curve, then d, x and y; ReadForm reads in the same order.
    PutBigEndian(out, k.curve);
    PutComponent(out, k.d);
    PutComponent(out, k.x);
    PutComponent(out, k.y);
}

bool ReadForm(const uint8_t* in, PLUM_RsaKey& k)
{
    k.id = GetBigEndian(in);
    k.flags = GetBigEndian(in);
    bool ok = true;
    for (PLUM_RsaComponent& c : k.c)
        ok = GetComponent(in, c) && ok;
    return ok;
}

bool ReadForm(const uint8_t* in, PLUM_EcKey& k)
{
    k.id = GetBigEndian(in);
    k.flags = GetBigEndian(in);
    k.curve = GetBigEndian(in);
    bool ok = GetComponent(in, k.d);
    ok = GetComponent(in, k.x) && ok;
    return GetComponent(in, k.y) && ok;
}

// Stores a record with the flags; the new id on success.
uint32_t Store(uint32_t flags, void* record, uint32_t* id)
{
    CrAL_StoreAccess access;
    if (access.store() == nullptr)
        return CRAL_FUNCTION_FAILED;
    *id = 0;
    return PLUM_kmmImport(access.store(), flags, record, id) == PLUM_KMM_OK ? CRAL_OK : CRAL_FUNCTION_FAILED;
}

uint32_t ImportSecret(CrAL_Session* s, const uint8_t* bytes, uint32_t length, uint32_t* id)
{
    // The class comes from the session's symmetric algorithm, not from the data, and it must be a
    // symmetric class.
    uint32_t cls = CrAL_KeyClass(CrAL_Algorithm(s->symmetric));
    if (cls == 0 || !PLUM_isSymmetricClass(cls))
        return CRAL_ALGORITHM_INVALID;
    auto record = Allocate<PLUM_SymmetricKey>();
    if (!record)
        return CRAL_FUNCTION_FAILED;
    // Input longer than the record's key room is refused before anything is copied.
    if (length > sizeof record->key)
        return CRAL_KEY_SIZE_INVALID;
    record->flags = cls | PLUM_KEY_PRIVATE;
    record->length = length;
    std::memcpy(record->key, bytes, length);
    return Store(record->flags, record.get(), id);
}

// A public key in its export form; the caller's bytes are only read.
template <class Record> uint32_t ImportPublic(uint32_t cls, const uint8_t* data, uint32_t* id)
{
    auto record = Allocate<Record>();
    if (!record)
        return CRAL_FUNCTION_FAILED;
    // ReadForm also fills id and flags from the data. A length word larger than its component's
    // room refuses the whole import.
    if (!ReadForm(data, *record))
        return CRAL_KEY_SIZE_INVALID;
    // Whatever flags the form carried, the record is stored as a public key of the session's
    // class.
    record->flags = cls | PLUM_KEY_PUBLIC;
    return Store(record->flags, record.get(), id);
}

// The key's public part in its export form.
template <class Record> uint32_t ExportPublic(uint32_t algorithm, uint32_t key, uint8_t* out, uint32_t* outLength)
{
    auto record = Allocate<Record>();
    if (!record)
        return CRAL_FUNCTION_FAILED;
    if (uint32_t r = CrAL_ReadKeyPart(algorithm, record.get(), key, CRAL_PART_PUBLIC))
        return r;
    WriteForm(out, *record);
    *outLength = sizeof(Record);
    return CRAL_OK;
}

// Releases what an operation run inside a key entry point made.
void EndKeyOperation(CrAL_Session* s)
{
    release_CipherMillContainer(s->engine.container);
    s->engine.container = nullptr;
    CrAL_FreeAriaCell(s);
}

// The asymmetric init, operation and final slots over one input, with the
// current key (an RSA key) and the parameters of the session's mappings.
uint32_t RunRsa(CrAL_Session* s, int direction, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    auto rsa = Allocate<PLUM_RsaKey>();
    if (!rsa)
        return CRAL_FUNCTION_FAILED;
    if (uint32_t r = CrAL_ReadRsaKey(s->currentKey, rsa.get()))
        return r;
    if (uint32_t r = CrAL_BeginOperation(s))
        return r;
    int part = direction == CRAL_ENCRYPT ? CRAL_PART_PUBLIC : CRAL_PART_PRIVATE;
    uint32_t r = CRAL_FUNCTION_NOT_SUPPORTED;
    // All three slots must exist, or the result is CRAL_FUNCTION_NOT_SUPPORTED. Each later slot
    // runs only if the one before it succeeded.
    if (s->slots.asymmetricInit && s->slots.asymmetricOperation && s->slots.asymmetricFinal) {
        r = s->slots.asymmetricInit(s, direction, rsa.get());
        if (r == CRAL_OK)
            r = s->slots.asymmetricOperation(s, in, length, out, outLength, direction, part, rsa.get());
        if (r == CRAL_OK)
            r = s->slots.asymmetricFinal(s, out, outLength, direction, part);
    }
    EndKeyOperation(s);
    return r;
}

}  // namespace

// Maps a layer algorithm to its key store class. Unknown algorithms give 0, which the callers here
// treat as invalid.
uint32_t CrAL_KeyClass(uint32_t algorithm)
{
    switch (algorithm) {
    case CRAL_ALG_AES:
        return PLUM_CLASS_AES;
    case CRAL_ALG_ARIA:
        return PLUM_CLASS_ARIA;
    case CRAL_ALG_DES:
        return PLUM_CLASS_DES;
    case CRAL_ALG_TDES:
        return PLUM_CLASS_TDES;
    case CRAL_ALG_RC4:
        return PLUM_CLASS_RC4;
    case CRAL_ALG_RSA:
        return PLUM_CLASS_RSA;
    case CRAL_ALG_ECDSA:
        return PLUM_CLASS_ECDSA;
    case CRAL_ALG_ECDH:
        return PLUM_CLASS_ECDH;
    default:
        return 0;
    }
}

uint32_t CrAL_ReadSecretKey(CrAL_Session* s, uint32_t key, uint8_t* buffer, uint32_t capacity, uint32_t* length)
{
    // The class comes from the session's symmetric algorithm, so the lookup asks for that class
    // with the private flag, not for whatever class the key has.
    uint32_t cls = CrAL_KeyClass(CrAL_Algorithm(s->symmetric));
    auto record = Allocate<PLUM_SymmetricKey>();
    if (!record)
        return CRAL_FUNCTION_FAILED;
    CrAL_StoreAccess access;
    if (cls == 0 || access.store() == nullptr ||
        PLUM_kmmGet(access.store(), cls | PLUM_KEY_PRIVATE, key, record.get()) != PLUM_KMM_OK) {
        Print("Key ID or Algorithm Invaild \n");
        return CRAL_KMM_INVALID;
    }
    // A longer stored key is copied short and refused by the init step.
    std::memcpy(buffer, record->key, record->length < capacity ? record->length : capacity);
    *length = record->length;
    return CRAL_OK;
}

uint32_t CrAL_ReadKeyPart(uint32_t algorithm, void* record, uint32_t key, int part)
{
    if (algorithm != CRAL_ALG_RSA && !IsEc(algorithm))
        return CRAL_ALGORITHM_INVALID;
    *static_cast<uint32_t*>(record) = key;
    CrAL_StoreAccess access;
    if (access.store() == nullptr ||
        PLUM_kmmGet(access.store(), PartFlags(algorithm, part), key, record) != PLUM_KMM_OK) {
        Print("Key ID Invaild \n");
        return CRAL_KMM_INVALID;
    }
    return CRAL_OK;
}

uint32_t CrAL_ReadRsaKey(uint32_t key, PLUM_RsaKey* record)
{
    // The public part is read first; the private part then goes into a second zeroed record, which
    // is wiped and freed on return.
    if (uint32_t r = CrAL_ReadKeyPart(CRAL_ALG_RSA, record, key, CRAL_PART_PUBLIC))
        return r;
    auto secret = Allocate<PLUM_RsaKey>();
    if (!secret)
        return CRAL_FUNCTION_FAILED;
    if (uint32_t r = CrAL_ReadKeyPart(CRAL_ALG_RSA, secret.get(), key, CRAL_PART_PRIVATE))
        return r;
    // Only the private components are copied across, so n and e from the public read remain; the
    // flags of both parts are merged.
    for (int i : {PLUM_RSA_D, PLUM_RSA_P, PLUM_RSA_Q, PLUM_RSA_DP, PLUM_RSA_DQ, PLUM_RSA_QINV})
        record->c[i] = secret->c[i];
    record->flags |= secret->flags;
    return CRAL_OK;
}

uint32_t CrAL_KeyMaterial(uint32_t session, uint32_t bits, uint8_t* out)
{
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr) {
        Print("Session ID is invalid.\n");
        return CRAL_INVALID_PARAMETER;
    }
    uint32_t engine = CrAL_Engine(s->symmetric);
    // Only these two engines fill out with bits/8 random bytes. For any other engine out is left
    // as it was and CRAL_OK is still returned.
    if (engine == CRAL_ENGINE_CIPHERMILL || engine == CRAL_ENGINE_ARIA)
        CipherMill::RandomBytes(out, bits / 8);
    return CRAL_OK;
}

// Returns key store codes, not layer codes. Apart from the class and memory failures, every
// refusal here reports PLUM_KMM_MISSING_ARGUMENT.
int CrAL_GenerateSymmetricKey(uint32_t session, uint32_t flags, uint32_t bits, uint32_t* id)
{
    if (id == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    if (!PLUM_isSymmetricClass(PLUM_keyClass(flags)))
        return PLUM_KMM_UNKNOWN_CLASS;
    auto record = Allocate<PLUM_SymmetricKey>();
    if (!record)
        return PLUM_KMM_NO_MEMORY;
    // For example, 256 bits needs 32 bytes of room; a larger request is refused before any random
    // bytes are made.
    if (bits / 8 > sizeof record->key)
        return PLUM_KMM_MISSING_ARGUMENT;
    if (CrAL_KeyMaterial(session, bits, record->key) != CRAL_OK)
        return PLUM_KMM_MISSING_ARGUMENT;
    // The record's flags lose PLUM_KEY_USE_ID, while the import still receives the caller's flags
    // unchanged.
    record->flags = flags & ~uint32_t(PLUM_KEY_USE_ID);
    record->length = bits / 8;
    CrAL_StoreAccess access;
    if (access.store() == nullptr)
        return PLUM_KMM_MISSING_ARGUMENT;
    return PLUM_kmmImport(access.store(), flags, record.get(), id);
}

uint32_t C_GenerateKey(uint32_t session, uint32_t* key)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (key == nullptr)
        return CRAL_INVALID_PARAMETER;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    uint32_t bits = CrAL_KeySizeBits(CrAL_KeySizeField(s->symmetric));
    if (bits == 0)
        return CRAL_KEY_SIZE_INVALID;
    // Only engines 2 and 3 fill key material: any other would store unfilled bytes.
    uint32_t engine = CrAL_Engine(s->symmetric);
    if (engine != CRAL_ENGINE_CIPHERMILL && engine != CRAL_ENGINE_ARIA)
        return CRAL_ENGINE_INVALID;
    uint32_t cls = CrAL_KeyClass(CrAL_Algorithm(s->symmetric));
    uint32_t id = 0;
    // An unknown algorithm and any store code other than PLUM_KMM_OK both become
    // CRAL_FUNCTION_FAILED.
    if (cls == 0 || CrAL_GenerateSymmetricKey(session, cls | PLUM_KEY_PRIVATE, bits, &id) != PLUM_KMM_OK)
        return CRAL_FUNCTION_FAILED;
    s->currentKey = id;
    *key = id;
    return CRAL_OK;
}

// With unwrappingKey 0, data is imported as it stands: raw key bytes for symmetric sessions, or an
// export form of exactly the record size for asymmetric ones. Otherwise data is RSA-decrypted with
// the unwrapping key and stored as a secret key of the session's symmetric class.
uint32_t C_UnwrapKey(uint32_t session, uint32_t unwrappingKey, const uint8_t* data, uint32_t length, uint32_t* key)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (data == nullptr || length == 0 || key == nullptr)
        return CRAL_INVALID_PARAMETER;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    bool symmetric = s->encryptType == 0;
    if (symmetric) {
        // The byte count becomes a bit count with an overflow guard, e.g. 16 bytes become 128
        // bits. A length whose bit count does not fit in 32 bits maps to 0, which has no size
        // code.
        uint32_t code = CrAL_KeySizeCode(uint32_t(uint64_t(length) * 8 > UINT32_MAX ? 0 : length * 8));
        if (code == 0 ||
            !CrAL_KeySizeAllowed(CRAL_MAP_SYMMETRIC, CrAL_Algorithm(s->symmetric), CrAL_Engine(s->symmetric), code))
            return CRAL_KEY_SIZE_INVALID;
    }
    uint32_t id = 0;
    uint32_t r;
    if (unwrappingKey == 0) {
        if (symmetric) {
            r = ImportSecret(s, data, length, &id);
        } else {
            uint32_t algorithm = CrAL_Algorithm(s->asymmetric);
            uint32_t cls = CrAL_KeyClass(algorithm);
            if (algorithm == CRAL_ALG_RSA)
                r = length == RsaFormSize ? ImportPublic<PLUM_RsaKey>(cls, data, &id) : CRAL_KEY_SIZE_INVALID;
            else if (IsEc(algorithm))
                r = length == EcFormSize ? ImportPublic<PLUM_EcKey>(cls, data, &id) : CRAL_KEY_SIZE_INVALID;
            else
                r = CRAL_ALGORITHM_INVALID;
        }
    } else {
        // RunRsa takes its key from the session's current key, so this assignment must come before
        // it.
        s->currentKey = unwrappingKey;
        if (symmetric)
            return CRAL_KEY_INVALID;  // nothing decrypts a symmetric wrap
        if (CrAL_Algorithm(s->asymmetric) != CRAL_ALG_RSA)
            return CRAL_ALGORITHM_INVALID;
        // The key operation shares the session's engine slot with a running operation.
        if (CrAL_OperationActive(s->state))
            return CRAL_OPERATION_ACTIVE;
        // Holds a decrypted secret of up to 256 bytes; the RSA slots report the produced length in
        // secretLength.
        uint8_t secret[256];
        uint32_t secretLength = sizeof secret;
        r = RunRsa(s, CRAL_DECRYPT, data, length, secret, &secretLength);
        if (r == CRAL_OK)
            r = secretLength <= sizeof secret ? ImportSecret(s, secret, secretLength, &id) : CRAL_KEY_SIZE_INVALID;
        // The buffer is wiped whatever the outcome of the unwrap.
        PLUM_secureZero(secret, sizeof secret);
    }
    if (r != CRAL_OK)
        return r;
    s->currentKey = id;
    *key = id;
    return CRAL_OK;
}

// With wrappingKey 0, the public part of key is exported in its form. Otherwise the secret key is
// read at the session's symmetric key size and RSA-encrypted with the wrapping key into out.
uint32_t C_WrapKey(uint32_t session, uint32_t wrappingKey, uint32_t key, uint8_t* out, uint32_t* outLength)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (out == nullptr || outLength == nullptr)
        return CRAL_INVALID_PARAMETER;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    uint32_t algorithm = CrAL_Algorithm(s->asymmetric);
    if (wrappingKey == 0) {
        if (algorithm == CRAL_ALG_RSA)
            return ExportPublic<PLUM_RsaKey>(algorithm, key, out, outLength);
        if (IsEc(algorithm))
            return ExportPublic<PLUM_EcKey>(algorithm, key, out, outLength);
        return CRAL_ALGORITHM_INVALID;
    }
    s->currentKey = wrappingKey;
    uint32_t bits = CrAL_KeySizeBits(CrAL_KeySizeField(s->symmetric));
    uint8_t secret[32];
    uint32_t secretLength = 0;
    // The session's key size bounds the read at 32 bytes (256 bits).
    if (bits == 0 || bits / 8 > sizeof secret)
        return CRAL_KEY_SIZE_INVALID;
    uint32_t r = CrAL_ReadSecretKey(s, key, secret, bits / 8, &secretLength);
    // These checks come after the read, so a read error is reported first; the buffer is wiped at
    // the end whichever check fails.
    if (r == CRAL_OK && algorithm != CRAL_ALG_RSA)
        r = CRAL_ALGORITHM_INVALID;
    if (r == CRAL_OK && CrAL_OperationActive(s->state))
        r = CRAL_OPERATION_ACTIVE;
    if (r == CRAL_OK) {
        // produced starts as the caller's capacity for the RSA slots.
        uint32_t produced = *outLength;
        // The stored length can exceed what was copied, so the shorter of the two is encrypted.
        // For example, a 32-byte key read with a 128-bit session size sends its first 16 bytes.
        r = RunRsa(s, CRAL_ENCRYPT, secret, secretLength < bits / 8 ? secretLength : bits / 8, out, &produced);
        if (r == CRAL_OK)
            *outLength = produced;
    }
    PLUM_secureZero(secret, sizeof secret);
    return r;
}

// The session must exist, but any key in the shared store can be deleted through it.
uint32_t C_DeleteKey(uint32_t session, uint32_t key)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (CrAL_FindSession(session) == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    CrAL_StoreAccess access;
    if (access.store() == nullptr || PLUM_kmmDelete(access.store(), key) != PLUM_KMM_OK) {
        Print("Key ID Invaild \n");
        return CRAL_KMM_INVALID;
    }
    return CRAL_OK;
}
