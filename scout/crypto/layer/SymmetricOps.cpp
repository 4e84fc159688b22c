// The symmetric slots: they read the session's symmetric mapping and drive an
// engine container (AES, DES, TDES, RC4) or the ARIA functions.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scout/crypto/engine/Aria.h"
#include "scout/crypto/engine/CipherContext.h"
#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/Session.h"
#include "scout/crypto/layer/SymmetricOps.h"

namespace {

// Per block-cipher data: the block size used for length checks, for holding back the last block
// and for output bounds, plus the printf formats reported when an engine call fails.
struct BlockAdapter {
    uint32_t blockSize;
    const char* initEncrypt;
    const char* initDecrypt;
    const char* badLength;
    const char* update;
    const char* finalEncrypt;
    const char* finalDecrypt;
};

const BlockAdapter Aes = {16,
                          "CIPHER MILL AES Encrypt Init fail!! check error code[%d]\n",
                          "CIPHER MILL AES Decrypt Init fail!! check error code[%d]\n",
                          "Invalid input length. Check Padding. \n ",
                          "CIPHER MILL AES Update fail!! check error code[%d]\n",
                          "CIPHER MILL AES Encrypt Final fail!! check error code[%d]\n",
                          "CIPHER MILL AES Decrypt Final fail!! check error code[%d]\n"};
const BlockAdapter Des = {8,
                          "CIPHER MILL DES Encrypt Init fail!! check error code[%x]\n",
                          "CIPHER MILL DES Decrypt Init fail!! check error code[%d]\n",
                          "Invalid input length. Check Padding. \n",
                          "CIPHER MILL DES Update fail!! check error code[%x]\n",
                          "CIPHER MILL DES Encrypt Final fail!! check error code[%x]\n",
                          "CIPHER MILL DES Decrypt Final fail!! check error code[%x]\n"};
const BlockAdapter Tdes = {8,
                           "CIPHER MILL TDES Encrypt Init fail!! check error code[%d]\n",
                           "CIPHER MILL TDES Decrypt Init fail!! check error code[%d]\n",
                           "Invalid input length. Check Padding.\n ",
                           "CIPHER MILL TDES Update fail!! check error code[%d]\n",
                           "CIPHER MILL TDES Encrypt Final fail!! check error code[%d]\n",
                           "CIPHER MILL TDES Decrypt Final fail!! check error code[%d]\n"};

const char* const Rc4InitMessage = "CIPHER MILL RC4 Init fail!! check error code[%d]\n";
const char* const Rc4UpdateMessage = "CIPHER MILL RC4 Update fail!! check error code[%d]\n";

// The engine's code goes to the message as it is; %x shows it in hexadecimal.
void Report(const char* format, int code)
{
    std::printf(format, code);
    std::fflush(stdout);
}

// Returns null for RC4, ARIA and anything else. Callers dereference the result only after
// CheckForwarder and the RC4 and ARIA branches have left AES, DES or TDES.
const BlockAdapter* BlockAdapterOf(uint32_t algorithm)
{
    switch (algorithm) {
    case CRAL_ALG_AES:
        return &Aes;
    case CRAL_ALG_DES:
        return &Des;
    case CRAL_ALG_TDES:
        return &Tdes;
    default:
        return nullptr;
    }
}

// The engine an algorithm needs: 0 for an algorithm the slots do not serve.
uint32_t RequiredEngine(uint32_t algorithm)
{
    switch (algorithm) {
    case CRAL_ALG_AES:
    case CRAL_ALG_DES:
    case CRAL_ALG_TDES:
    case CRAL_ALG_RC4:
        return CRAL_ENGINE_CIPHERMILL;
    case CRAL_ALG_ARIA:
        return CRAL_ENGINE_ARIA;
    default:
        return 0;
    }
}

// 8 for another algorithm, 9 for another engine, else 0.
uint32_t CheckForwarder(uint32_t word)
{
    // The mapping word is read again at every step, so a mapping changed in the middle of an
    // operation is seen by the next step.
    uint32_t engine = RequiredEngine(CrAL_Algorithm(word));
    if (engine == 0)
        return CRAL_ALGORITHM_INVALID;
    return CrAL_Engine(word) == engine ? CRAL_OK : CRAL_ENGINE_INVALID;
}

// Maps a layer mode and direction to an engine mode. CRAL_MODE_ECB gives the ECB base for the
// direction, and each further multiple of CRAL_MODE_ECB is one engine mode higher. 0 marks a mode
// out of range.
uint32_t EngineMode(uint32_t mode, int direction)
{
    uint32_t base = direction == CRAL_ENCRYPT ? PLUM_MODE_ECB_ENCRYPT : PLUM_MODE_ECB_DECRYPT;
    if (mode < CRAL_MODE_ECB || mode > CRAL_MODE_CTR)
        return 0;
    return base + (mode / CRAL_MODE_ECB - 1);
}

uint32_t EnginePadding(uint32_t padding)
{
    // Padding values other than none and block go to the engine's default padding.
    switch (padding) {
    case CRAL_PAD_NONE:
        return PLUM_PAD_NONE;
    case CRAL_PAD_BLOCK:
        return PLUM_PAD_PKCS7;
    default:
        return PLUM_PAD_DEFAULT;
    }
}

// The AES container follows the key length in bytes from the mapping's code. 0xC0 gives 128 bits,
// 16 bytes, AES128. 0xD0 gives 160 bits, 20 bytes, so the id is 0 and the init fails. DES and TDES
// ignore the length.
uint32_t BlockContainerId(uint32_t algorithm, uint32_t keyBytes)
{
    switch (algorithm) {
    case CRAL_ALG_AES:
        switch (keyBytes) {
        case 16:
            return PLUM_ID_AES128;
        case 24:
            return PLUM_ID_AES192;
        case 32:
            return PLUM_ID_AES256;
        default:
            return 0;
        }
    case CRAL_ALG_DES:
        return PLUM_ID_DES;
    case CRAL_ALG_TDES:
        return PLUM_ID_TDES;
    default:
        return 0;
    }
}

void ReleaseContainer(CrAL_Session* s)
{
    release_CipherMillContainer(s->engine.container);
    s->engine.container = nullptr;
}

uint32_t BlockInit(CrAL_Session* s, const BlockAdapter& a, const uint8_t* key, uint32_t keyLength, int direction)
{
    uint32_t word = s->symmetric;
    uint32_t id = BlockContainerId(CrAL_Algorithm(word), CrAL_KeySizeBits(CrAL_KeySizeField(word)) / 8);
    // The new container is made before the old one is released, so a failed create leaves the
    // session's previous container in place.
    CipherMillContainer* c = id ? create_CipherMillContainer(id) : nullptr;
    if (c == nullptr)
        return CRAL_FUNCTION_FAILED;
    ReleaseContainer(s);
    s->engine.container = c;
    uint32_t mode = EngineMode(CrAL_Mode(word), direction);
    // This return comes after the new container is installed, so that container stays with the
    // session.
    if (mode == 0)
        return CRAL_SYMMETRIC_MODE_INVALID;
    // The IV comes from params, which CrAL_BeginOperation fills.
    int r = c->cipherInit(c, mode, EnginePadding(CrAL_Padding(word)), key, keyLength, s->params.iv);
    if (r != 0) {
        Report(direction == CRAL_ENCRYPT ? a.initEncrypt : a.initDecrypt, r);
        return CRAL_FUNCTION_FAILED;
    }
    return CRAL_OK;
}

uint32_t Rc4Init(CrAL_Session* s, const uint8_t* key, uint32_t keyLength)
{
    CipherMillContainer* c = create_CipherMillContainer(PLUM_ID_RC4);
    if (c == nullptr)
        return CRAL_FUNCTION_FAILED;
    ReleaseContainer(s);
    s->engine.container = c;
    // RC4 takes no mode, no padding and no IV.
    int r = c->cipherInit(c, 0, 0, key, keyLength, nullptr);
    if (r != 0) {
        Report(Rc4InitMessage, r);
        return CRAL_FUNCTION_FAILED;
    }
    return CRAL_OK;
}

uint32_t AriaInit(CrAL_Session* s, const uint8_t* key, int direction)
{
    // The cell comes from CrAL_BeginOperation; without it, ARIA cannot start.
    CrAL_AriaCell* cell = s->engine.aria;
    if (cell == nullptr)
        return CRAL_FUNCTION_FAILED;
    auto* roundKeys = static_cast<uint8_t*>(std::calloc(1, PLUM_ARIA_ROUND_KEY_BYTES));
    if (roundKeys == nullptr)
        return CRAL_FUNCTION_FAILED;
    int bits = int(CrAL_KeySizeBits(CrAL_KeySizeField(s->symmetric)));
    // Keys are expanded into a fresh buffer and swapped in only once expansion succeeds, so a
    // failed init keeps any earlier round keys.
    int rounds = direction == CRAL_ENCRYPT ? PLUM_ariaExpandEncKey(key, roundKeys, bits)
                                           : PLUM_ariaExpandDecKey(key, roundKeys, bits);
    if (rounds == 0) {  // a size the mapping admits but ARIA has no schedule for
        std::free(roundKeys);
        return CRAL_FUNCTION_FAILED;
    }
    if (cell->roundKeys != nullptr) {
        PLUM_secureZero(cell->roundKeys, PLUM_ARIA_ROUND_KEY_BYTES);
        std::free(cell->roundKeys);
    }
    cell->roundKeys = roundKeys;
    cell->rounds = rounds;
    return CRAL_OK;
}

uint32_t SymmetricInit(CrAL_Session* s, const uint8_t* key, uint32_t keyLength, int direction)
{
    uint32_t word = s->symmetric;
    // The key's length is checked before anything else.
    if (uint64_t(keyLength) * 8 != CrAL_KeySizeBits(CrAL_KeySizeField(word))) {
        std::printf("Key Invalid. can't init operation.\n");
        std::fflush(stdout);
        return CRAL_KEY_INVALID;
    }
    // After the length check, the mapping must name an algorithm and engine that these slots
    // serve.
    if (uint32_t r = CheckForwarder(word))
        return r;
    uint32_t algorithm = CrAL_Algorithm(word);
    if (const BlockAdapter* a = BlockAdapterOf(algorithm))
        return BlockInit(s, *a, key, keyLength, direction);
    if (algorithm == CRAL_ALG_RC4)
        return Rc4Init(s, key, keyLength);
    return AriaInit(s, key, direction);
}

// ARIA carries text: the input and its terminating zero, in ECB. It works on a
// zero-filled copy, so nothing past the caller's input is read.
uint32_t AriaUpdate(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength,
                    int direction)
{
    CrAL_AriaCell* cell = s->engine.aria;
    if (cell == nullptr || cell->roundKeys == nullptr)
        return CRAL_FUNCTION_FAILED;
    if (direction == CRAL_ENCRYPT) {
        // One block more than the whole blocks in the input, so a terminating zero always fits.
        // For example, 15 bytes give 1 block, and 16 bytes give 2 blocks and 32 output bytes.
        uint32_t blocks = (length + 16) / 16;
        auto* text = static_cast<uint8_t*>(std::calloc(blocks, 16));
        if (text == nullptr)
            return CRAL_FUNCTION_FAILED;
        // calloc zeroed the copy, so every byte after the input, the terminator included, is zero.
        std::memcpy(text, in, length);
        for (uint32_t b = 0; b < blocks; ++b)
            PLUM_ariaCryptBlock(text + 16 * b, cell->rounds, cell->roundKeys, out + 16 * b);
        PLUM_secureZero(text, size_t(blocks) * 16);
        std::free(text);
        *outLength = 16 * blocks;
        return CRAL_OK;
    }
    // Decryption needs at least one block, and bytes past the last whole block are ignored.
    if (length < 16)
        return CRAL_FUNCTION_FAILED;
    // Each whole block is decrypted into out, and the reported length stops at the first zero byte
    // within them. For example, 32 bytes holding a 20-character text give 20.
    uint32_t blocks = length / 16;
    for (uint32_t b = 0; b < blocks; ++b)
        PLUM_ariaCryptBlock(in + 16 * b, cell->rounds, cell->roundKeys, out + 16 * b);
    *outLength = static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(out), size_t(blocks) * 16));
    return CRAL_OK;
}

uint32_t SymmetricUpdate(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength,
                         int direction)
{
    uint32_t word = s->symmetric;
    if (uint32_t r = CheckForwarder(word))
        return r;
    uint32_t algorithm = CrAL_Algorithm(word);
    if (algorithm == CRAL_ALG_ARIA)
        return AriaUpdate(s, in, length, out, outLength, direction);
    CipherMillContainer* c = s->engine.container;
    if (c == nullptr || c->cipherUpdate == nullptr)
        return CRAL_FUNCTION_FAILED;
    // RC4 is a stream cipher: the engine's count goes to *outLength even when the call fails.
    if (algorithm == CRAL_ALG_RC4) {
        uint32_t produced = 0;
        int r = c->cipherUpdate(c, in, length, out, &produced);
        *outLength = produced;
        if (r != 0) {
            Report(Rc4UpdateMessage, r);
            return CRAL_FUNCTION_FAILED;
        }
        return CRAL_OK;
    }
    // Non-null here: CheckForwarder passed and the ARIA and RC4 cases have returned, which leaves
    // AES, DES or TDES.
    const BlockAdapter& a = *BlockAdapterOf(algorithm);
    // Without padding the input must be whole blocks. For AES, 20 bytes fail here while 32 pass.
    if (CrAL_Padding(word) == CRAL_PAD_NONE && length % a.blockSize != 0) {
        std::printf("%s", a.badLength);
        std::fflush(stdout);
        return CRAL_PADDING_INVALID;
    }
    uint32_t take = length;
    if (direction == CRAL_DECRYPT) {
        // The last block waits for the final, which removes the padding.
        if (length < a.blockSize)
            return CRAL_FUNCTION_FAILED;
        // When DES decrypts 24 bytes, 16 go to the engine now and the last 8 wait for the final,
        // which reads them from its own input.
        take = length - a.blockSize;
    }
    uint32_t produced = 0;
    int r = c->cipherUpdate(c, in, take, out, &produced);
    *outLength = produced;
    if (r != 0) {
        Report(a.update, r);
        return CRAL_FUNCTION_FAILED;
    }
    return CRAL_OK;
}

uint32_t SymmetricFinal(CrAL_Session* s, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength,
                        int direction)
{
    uint32_t word = s->symmetric;
    if (uint32_t r = CheckForwarder(word))
        return r;
    uint32_t algorithm = CrAL_Algorithm(word);
    // ARIA did all its blocks in the update, so only the round keys go here. The cell itself is
    // freed by CrAL_FinishOperation or CrAL_AbandonOperation.
    if (algorithm == CRAL_ALG_ARIA) {
        CrAL_AriaCell* cell = s->engine.aria;
        if (cell != nullptr && cell->roundKeys != nullptr) {
            PLUM_secureZero(cell->roundKeys, PLUM_ARIA_ROUND_KEY_BYTES);
            std::free(cell->roundKeys);
            cell->roundKeys = nullptr;
        }
        return CRAL_OK;
    }
    // RC4 has nothing to flush, so *outLength stays as the update set it.
    if (algorithm == CRAL_ALG_RC4) {
        ReleaseContainer(s);
        return CRAL_OK;
    }
    const BlockAdapter& a = *BlockAdapterOf(algorithm);
    CipherMillContainer* c = s->engine.container;
    if (c == nullptr || c->cipherFinal == nullptr)
        return CRAL_FUNCTION_FAILED;
    uint32_t produced = 0;
    int r;
    if (direction == CRAL_ENCRYPT) {
        // With no input, the engine writes what it still holds, plus the padding when the mapping
        // has padding.
        r = c->cipherFinal(c, nullptr, 0, out + *outLength, &produced);
    } else {
        if (length < a.blockSize)
            return CRAL_FUNCTION_FAILED;
        // The last block is taken from the end of the final's own input, which is the part the
        // decrypting update held back.
        r = c->cipherFinal(c, in + length - a.blockSize, a.blockSize, out + *outLength, &produced);
        // Without padding the engine writes the block but counts nothing.
        if (r == 0 && CrAL_Padding(word) == CRAL_PAD_NONE)
            produced += a.blockSize;
    }
    if (r != 0) {
        Report(direction == CRAL_ENCRYPT ? a.finalEncrypt : a.finalDecrypt, r);
        return CRAL_FUNCTION_FAILED;
    }
    *outLength += produced;
    // The container is released only on success. On failure it stays with the session for
    // CrAL_AbandonOperation to release.
    ReleaseContainer(s);
    return CRAL_OK;
}

// Bytes not yet processed in a block-cipher context.
uint32_t PendingCount(CipherMillContainer* c)
{
    if (c == nullptr)
        return 0;
    // The pending count lives in the engine's context, whose type follows the container's id. No
    // container, no context or an unknown id each give 0.
    switch (c->id) {
    case PLUM_ID_AES128:
    case PLUM_ID_AES192:
    case PLUM_ID_AES256:
        if (auto* ctx = PLUM_containerState<PLUM_AesContext>(c))
            return ctx->pendingCount;
        return 0;
    case PLUM_ID_DES:
        if (auto* ctx = PLUM_containerState<PLUM_DesContext>(c))
            return ctx->pendingCount;
        return 0;
    case PLUM_ID_TDES:
        if (auto* ctx = PLUM_containerState<PLUM_TdesContext>(c))
            return ctx->pendingCount;
        return 0;
    default:
        return 0;
    }
}

}  // namespace

void CrAL_FillSymmetricSlots(CrAL_OperationSlots* slots)
{
    slots->symmetricInit = SymmetricInit;
    slots->symmetricUpdate = SymmetricUpdate;
    slots->symmetricFinal = SymmetricFinal;
}

uint32_t CrAL_SymmetricOutputBound(CrAL_Session* s, uint32_t length, int direction, int step)
{
    uint32_t word = s->symmetric;
    if (CheckForwarder(word) != CRAL_OK)
        return UINT32_MAX;
    uint32_t algorithm = CrAL_Algorithm(word);
    // Step 0 counts both the update and the final, step 1 counts the update alone, and step 2
    // counts the final alone.
    bool update = step != 2;
    bool final = step != 1;
    if (algorithm == CRAL_ALG_RC4)
        return update ? length : 0;
    if (algorithm == CRAL_ALG_ARIA) {
        if (!update)
            return 0;
        // These are the same block counts as AriaUpdate: 20 bytes to encrypt give 32, and 20 bytes
        // to decrypt give 16.
        return direction == CRAL_ENCRYPT ? 16 * ((length + 16) / 16) : 16 * (length / 16);
    }
    uint64_t b = BlockAdapterOf(algorithm)->blockSize;
    // A one-shot starts from a fresh context, so nothing is pending. Otherwise, bytes the engine
    // already holds add to the input.
    uint64_t p = step == 0 ? 0 : PendingCount(s->engine.container);
    bool padded = CrAL_Padding(word) != CRAL_PAD_NONE;
    uint64_t bound = 0;
    if (direction == CRAL_ENCRYPT) {
        // AES encryption with 5 bytes pending and 20 new gives (5 + 20) / 16 * 16 = 16 bytes from
        // the update, plus 16 at a padded final.
        if (update)
            bound += (p + length) / b * b;
        if (final && padded)
            bound += b;
    } else {
        // The decrypting update holds back the last block. A DES one-shot of 24 bytes gives (0 +
        // 24 - 8) / 8 * 8 = 16, and the final adds 8 more, 24 in all.
        if (update && length >= b)
            bound += (p + length - b) / b * b;
        if (final)
            bound += b;  // the whole last block is written before the padding is removed
    }
    // The sum is kept in 64 bits and capped at UINT32_MAX, the same value that means the bound is
    // unknown.
    return bound > UINT32_MAX ? UINT32_MAX : uint32_t(bound);
}
