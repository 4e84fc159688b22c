// The encryption and decryption entry points.

#include <climits>
#include <cstdlib>
#include <memory>

#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/Session.h"

namespace {

// Wipes the whole RSA record before freeing it, so key components do not stay behind in freed heap
// memory. unique_ptr never calls its deleter for null, so a failed calloc never reaches this.
struct RsaKeyDeleter {
    void operator()(PLUM_RsaKey* k) const
    {
        PLUM_secureZero(k, sizeof *k);
        std::free(k);
    }
};
using RsaKeyHolder = std::unique_ptr<PLUM_RsaKey, RsaKeyDeleter>;

// The session's current key as the asymmetric operations use it.
uint32_t ReadRsa(uint32_t key, RsaKeyHolder& out)
{
    // The record is zero-filled and owned by out from here on, so it is wiped and freed even when
    // the read below fails. A failed allocation gives CRAL_FUNCTION_FAILED.
    out.reset(static_cast<PLUM_RsaKey*>(std::calloc(1, sizeof(PLUM_RsaKey))));
    if (!out)
        return CRAL_FUNCTION_FAILED;
    // CrAL_ReadRsaKey fills the public part and then copies in the private components, so one
    // record serves both encryption and decryption.
    return CrAL_ReadRsaKey(key, out.get());
}

uint32_t SymmetricInit(CrAL_Session* s, uint32_t key, int direction)
{
    // A size field with no known bit count yields 0. That case is reported as
    // CRAL_KEY_SIZE_INVALID when encrypting but as CRAL_FUNCTION_FAILED when decrypting.
    uint32_t bits = CrAL_KeySizeBits(s->params.symmetricKeySize);
    if (bits == 0)
        return direction == CRAL_ENCRYPT ? CRAL_KEY_SIZE_INVALID : CRAL_FUNCTION_FAILED;
    s->currentKey = key;
    // The buffer holds exactly the session's key size, e.g. 256 bits gives 32 bytes.
    // CrAL_ReadSecretKey copies no more than this and reports the stored length in length.
    uint32_t capacity = bits / 8;
    auto* buffer = static_cast<uint8_t*>(std::calloc(1, capacity));
    if (buffer == nullptr)
        return CRAL_FUNCTION_FAILED;
    uint32_t length = 0;
    uint32_t r = CrAL_ReadSecretKey(s, key, buffer, capacity, &length);
    if (r == CRAL_OK)
        r = s->slots.symmetricInit(s, buffer, length, direction);
    // Key bytes are cleared before they are freed.
    PLUM_secureZero(buffer, capacity);
    std::free(buffer);
    return r;
}

uint32_t AsymmetricInit(CrAL_Session* s, uint32_t key, int direction)
{
    // The key id is recorded before the key is read, so the session names it even when the read or
    // the slot fails.
    s->currentKey = key;
    RsaKeyHolder rsa;
    // The key is read before the slot is checked, so a bad key id reports its read error ahead of
    // CRAL_FUNCTION_NOT_SUPPORTED.
    if (uint32_t r = ReadRsa(key, rsa))
        return r;
    if (s->slots.asymmetricInit == nullptr)
        return CRAL_FUNCTION_NOT_SUPPORTED;
    // The record is wiped and freed when this function returns, so the slot may use the pointer
    // only during the call.
    return s->slots.asymmetricInit(s, direction, rsa.get());
}

// Checks run in this order: layer started and handle valid, no operation running, RSA only for
// asymmetric sessions, then the operation is begun. A failed key setup is undone through
// CrAL_UndoInit, and only success moves the session to the direction's init state.
uint32_t Init(uint32_t session, uint32_t key, int direction)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    if (CrAL_OperationActive(s->state))
        return CRAL_OPERATION_ACTIVE;
    // encryptType 0 selects the symmetric path; any other value selects the asymmetric one.
    bool symmetric = s->encryptType == 0;
    if (!symmetric && CrAL_Algorithm(s->asymmetric) != CRAL_ALG_RSA)
        return CRAL_ALGORITHM_INVALID;
    if ((r = CrAL_BeginOperation(s)))
        return r;
    r = symmetric ? SymmetricInit(s, key, direction) : AsymmetricInit(s, key, direction);
    if (r != CRAL_OK) {
        CrAL_UndoInit(s);
        return r;
    }
    s->state = direction == CRAL_ENCRYPT ? CRAL_STATE_ENCRYPT_INIT : CRAL_STATE_DECRYPT_INIT;
    return CRAL_OK;
}

// The asymmetric operation slot, for updates and one-shot steps.
uint32_t AsymmetricOperation(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced,
                             int direction)
{
    // Every update rereads the RSA key through the session's current key id, so each step fetches
    // the key from the store and wipes it after the step.
    if (CrAL_Algorithm(s->asymmetric) != CRAL_ALG_RSA)
        return CRAL_ALGORITHM_INVALID;
    RsaKeyHolder rsa;
    if (uint32_t r = ReadRsa(s->currentKey, rsa))
        return r;
    if (s->slots.asymmetricOperation == nullptr)
        return CRAL_FUNCTION_NOT_SUPPORTED;
    // Encryption uses the public part and decryption the private part.
    int part = direction == CRAL_ENCRYPT ? CRAL_PART_PUBLIC : CRAL_PART_PRIVATE;
    return s->slots.asymmetricOperation(s, in, length, out, produced, direction, part, rsa.get());
}

// Unlike the operation step, the final reads no key; it gets only the direction and the part.
uint32_t AsymmetricFinal(CrAL_Session* s, uint8_t* out, uint32_t* produced, int direction)
{
    if (CrAL_Algorithm(s->asymmetric) != CRAL_ALG_RSA)
        return CRAL_ALGORITHM_INVALID;
    if (s->slots.asymmetricFinal == nullptr)
        return CRAL_FUNCTION_NOT_SUPPORTED;
    int part = direction == CRAL_ENCRYPT ? CRAL_PART_PUBLIC : CRAL_PART_PRIVATE;
    return s->slots.asymmetricFinal(s, out, produced, direction, part);
}

// step is 0 for a one-shot, 1 for an update and 2 for a final. For symmetric sessions the output
// bound for this input must fit the caller's capacity, except that a bound of UINT32_MAX always
// passes.
bool Fits(CrAL_Session* s, uint32_t length, int direction, int step, uint32_t capacity)
{
    if (s->encryptType != 0)
        return true;  // the asymmetric slots check their own output against it
    uint32_t bound = CrAL_SymmetricOutputBound(s, length, direction, step);
    return bound == UINT32_MAX || bound <= capacity;
}

// Decryption needs at least 16 bytes, so a 15-byte input is refused while encryption accepts a
// single byte. Final steps are held to the same rule.
bool BadArguments(const uint8_t* in, uint32_t length, const uint8_t* out, const uint32_t* outLength, int direction)
{
    return in == nullptr || out == nullptr || outLength == nullptr || length == 0 ||
           (direction == CRAL_DECRYPT && length < 16);
}

// A decryption step refused for its input (no input, or less than a block)
// ends the operation: a stored value cut short must not leave the session
// busy, or every value read after it would fail as well. An encryption
// step keeps its operation, for the caller to try again.
uint32_t RefuseArguments(CrAL_Session* s, int direction)
{
    if (direction == CRAL_DECRYPT)
        CrAL_AbandonOperation(s);
    return CRAL_INVALID_PARAMETER;
}

// One-shot steps and finals: the update and final slots, or the
// asymmetric operation and final, over the whole input.
uint32_t LastStep(CrAL_Session* s, bool withUpdate, const uint8_t* in, uint32_t length, uint8_t* out,
                  uint32_t* outLength, int direction)
{
    uint32_t produced = 0;
    uint32_t r = CRAL_OK;
    // For symmetric sessions the update and final slots share in, out and one produced counter.
    // The final runs only if the update returned CRAL_OK.
    if (s->encryptType == 0) {
        if (withUpdate)
            r = s->slots.symmetricUpdate(s, in, length, out, &produced, direction);
        if (r == CRAL_OK)
            r = s->slots.symmetricFinal(s, in, length, out, &produced, direction);
    } else {
        // The operation is told the output's capacity; a final alone writes nothing.
        produced = withUpdate ? *outLength : 0;
        if (withUpdate)
            r = AsymmetricOperation(s, in, length, out, &produced, direction);
        if (r == CRAL_OK)
            r = AsymmetricFinal(s, out, &produced, direction);
    }
    *outLength = produced;
    bool encrypt = direction == CRAL_ENCRYPT;
    // CrAL_FinishOperation receives the slot result together with the done state for the
    // direction.
    return CrAL_FinishOperation(s, r, encrypt ? CRAL_STATE_ENCRYPT_DONE : CRAL_STATE_DECRYPT_DONE);
}

// One-shot (step 0) and final (step 2) entry points: the session, its state,
// then the arguments.
uint32_t OneShotOrFinal(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength,
                        int direction, int step)
{
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    bool encrypt = direction == CRAL_ENCRYPT;
    // A one-shot needs the init state and a final needs the running state. So a final straight
    // after init, or a one-shot after an update, returns CRAL_OPERATION_NOT_INITIALIZED.
    uint32_t expected = step == 0 ? (encrypt ? CRAL_STATE_ENCRYPT_INIT : CRAL_STATE_DECRYPT_INIT)
                                  : (encrypt ? CRAL_STATE_ENCRYPT : CRAL_STATE_DECRYPT);
    if (s->state != expected)
        return CRAL_OPERATION_NOT_INITIALIZED;
    // Arguments are checked only once the state matches, so a short decryption input in the wrong
    // state abandons nothing.
    if (BadArguments(in, length, out, outLength, direction))
        return RefuseArguments(s, direction);
    // An output buffer that is too small is refused without ending the operation, in either
    // direction, so the call can be repeated with more room.
    if (!Fits(s, length, direction, step, *outLength))
        return CRAL_INVALID_PARAMETER;
    return LastStep(s, step == 0, in, length, out, outLength, direction);
}

uint32_t Update(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength, int direction)
{
    // Unlike the one-shot path, this tests the started flag before anything else, including
    // encryption's early argument test.
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    bool encrypt = direction == CRAL_ENCRYPT;
    // Encryption tests its arguments before the session, decryption after its state.
    if (encrypt && BadArguments(in, length, out, outLength, direction))
        return CRAL_INVALID_PARAMETER;
    uint32_t r;
    CrAL_Session* s = CrAL_EnterSession(session, &r);
    if (s == nullptr)
        return r;
    uint32_t initState = encrypt ? CRAL_STATE_ENCRYPT_INIT : CRAL_STATE_DECRYPT_INIT;
    uint32_t runState = encrypt ? CRAL_STATE_ENCRYPT : CRAL_STATE_DECRYPT;
    // Both the init and the running state are accepted, so updates may repeat.
    if (s->state != initState && s->state != runState)
        return CRAL_OPERATION_NOT_INITIALIZED;
    // Encryption arguments already passed the earlier test; here it matters for decryption, where
    // a bad input now ends the operation.
    if (BadArguments(in, length, out, outLength, direction))
        return RefuseArguments(s, direction);
    if (!Fits(s, length, direction, 1, *outLength))
        return CRAL_INVALID_PARAMETER;
    uint32_t produced = 0;
    if (s->encryptType == 0) {
        r = s->slots.symmetricUpdate(s, in, length, out, &produced, direction);
    } else {
        produced = *outLength;
        r = AsymmetricOperation(s, in, length, out, &produced, direction);
    }
    *outLength = produced;
    // This is the only call in this file that hands over the running state, which a final step's
    // state check expects.
    return CrAL_ContinueOperation(s, r, runState);
}

}  // namespace

uint32_t C_EncryptInit(uint32_t session, uint32_t key)
{
    return Init(session, key, CRAL_ENCRYPT);
}

uint32_t C_Encrypt(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return OneShotOrFinal(session, in, length, out, outLength, CRAL_ENCRYPT, 0);
}

uint32_t C_EncryptUpdate(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return Update(session, in, length, out, outLength, CRAL_ENCRYPT);
}

// A final feeds its input to the final slot alone, with no update, and still needs a non-empty
// input and an output.
uint32_t C_EncryptFinal(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return OneShotOrFinal(session, in, length, out, outLength, CRAL_ENCRYPT, 2);
}

uint32_t C_DecryptInit(uint32_t session, uint32_t key)
{
    return Init(session, key, CRAL_DECRYPT);
}

uint32_t C_Decrypt(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return OneShotOrFinal(session, in, length, out, outLength, CRAL_DECRYPT, 0);
}

uint32_t C_DecryptUpdate(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return Update(session, in, length, out, outLength, CRAL_DECRYPT);
}

uint32_t C_DecryptFinal(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    return OneShotOrFinal(session, in, length, out, outLength, CRAL_DECRYPT, 2);
}
