/*
 * Fills the cipher slots of block-cipher and stream-cipher containers. For block ciphers, Init
 * checks the mode, key length and padding, expands the schedule in the direction the mode needs
 * and loads the chaining block. Update gathers input into the context's pending block and sends
 * whole blocks through Step, which dispatches to the one-block mode functions. Final pads and
 * encrypts the last block, or decrypts it and checks and strips its padding. OneBlock works on a
 * single block with a temporary schedule that is wiped afterwards. RC4 and SNOW 2.0 get only init
 * and update, and SNOW takes whole 32-bit words.
 */
#include "scout/crypto/engine/CipherContext.h"

#include <cstring>

#include "scout/crypto/engine/BlockCipher.h"
#include "scout/crypto/engine/BlockModes.h"
#include "scout/crypto/engine/Rc4.h"
#include "scout/crypto/engine/Snow2.h"
#include "scout/crypto/engine/Wipe.h"

// These keep each context within the state bytes that the container table allocates for its id
// (288, 168, 440, 300, 88); the AES and RC4 contexts must match exactly.
static_assert(sizeof(PLUM_AesContext) == 288);
static_assert(sizeof(PLUM_DesContext) <= 168);
static_assert(sizeof(PLUM_TdesContext) <= 440);
static_assert(sizeof(PLUM_Rc4Context) == 300);
static_assert(sizeof(PLUM_SnowContext) <= 88);

namespace {

bool ValidMode(uint32_t mode)
{
    // Two separate ranges, so 1116 to 1120 are rejected.
    return (mode >= PLUM_MODE_ECB_ENCRYPT && mode <= PLUM_MODE_CTR_ENCRYPT) ||
           (mode >= PLUM_MODE_ECB_DECRYPT && mode <= PLUM_MODE_CTR_DECRYPT);
}

bool ValidPadding(uint32_t padding)
{
    return padding == PLUM_PAD_DEFAULT || (padding >= PLUM_PAD_PKCS7 && padding <= PLUM_PAD_NONE);
}

bool Decrypting(uint32_t mode)
{
    // This relies on Init having already rejected modes outside the two ranges.
    return mode >= PLUM_MODE_ECB_DECRYPT;
}

// The id of the key schedule: TDES tells two-key from three-key by the length.
uint32_t ScheduleId(uint32_t id, uint32_t keyLength)
{
    // Example: id 1043 with a 24-byte key gives 1044, with a 16-byte key it stays 1043, and every
    // other id passes through unchanged.
    return id == PLUM_ID_TDES && keyLength == 24 ? PLUM_ID_TDES_3KEY : id;
}

bool KeyFits(uint32_t id, uint32_t keyLength)
{
    switch (id) {
    case PLUM_ID_AES128:
        return keyLength == 16;
    case PLUM_ID_AES192:
        return keyLength == 24;
    case PLUM_ID_AES256:
        return keyLength == 32;
    case PLUM_ID_DES:
        return keyLength == 8;
    case PLUM_ID_TDES:
        return keyLength == 16 || keyLength == 24;
    default:
        return false;
    }
}

template <class Ctx> int Step(uint32_t id, Ctx* ctx, uint8_t* out, const uint8_t* in)
{
    // ctx->mode was set by Init; for CTR the chain block serves as the counter block, so each step
    // rewrites its last four bytes.
    const void* ks = &ctx->schedule;
    switch (ctx->mode) {
    case PLUM_MODE_ECB_ENCRYPT:
        return PLUM_ecbEncryptBlock(id, out, in, ks);
    case PLUM_MODE_CBC_ENCRYPT:
        return PLUM_cbcEncryptBlock(id, out, in, ks, ctx->chain);
    case PLUM_MODE_CFB_ENCRYPT:
        return PLUM_cfbEncryptBlock(id, out, in, ks, ctx->chain);
    case PLUM_MODE_ECB_DECRYPT:
        return PLUM_ecbDecryptBlock(id, out, in, ks);
    case PLUM_MODE_CBC_DECRYPT:
        return PLUM_cbcDecryptBlock(id, out, in, ks, ctx->chain);
    case PLUM_MODE_CFB_DECRYPT:
        return PLUM_cfbDecryptBlock(id, out, in, ks, ctx->chain);
    case PLUM_MODE_OFB_ENCRYPT:
    case PLUM_MODE_OFB_DECRYPT:
        return PLUM_ofbCryptBlock(id, out, in, ks, ctx->chain);
    case PLUM_MODE_CTR_ENCRYPT:
    case PLUM_MODE_CTR_DECRYPT: {
        // The counter advances only on success, so a failed step leaves the next counter value
        // unchanged.
        int r = PLUM_ctrCryptBlock(id, out, in, ks, ctx->chain, ctx->counter);
        if (r == 0)
            ++ctx->counter;
        return r;
    }
    default:
        return PLUM_ERR_INVALID_ARGUMENT;
    }
}

template <class Ctx>
int Init(CipherMillContainer* c, uint32_t mode, uint32_t padding, const uint8_t* key, uint32_t keyLength,
         const uint8_t* iv)
{
    auto* ctx = PLUM_containerState<Ctx>(c);
    if (ctx == nullptr || key == nullptr)
        return PLUM_ERR_NULL_ARGUMENT;
    // Only an id of a block-cipher container passes KeyFits, so a mismatched key length is
    // rejected before any state changes.
    if (!ValidMode(mode) || !KeyFits(c->id, keyLength) || !ValidPadding(padding))
        return PLUM_ERR_INVALID_ARGUMENT;
    constexpr int B = Ctx::BlockSize;
    ctx->mode = mode;
    ctx->padding = padding;
    // CFB, OFB and CTR use only the forward direction of the block cipher.
    bool inverse = mode == PLUM_MODE_ECB_DECRYPT || mode == PLUM_MODE_CBC_DECRYPT;
    // ScheduleId selects the two-key or three-key TDES schedule from the key length.
    uint32_t scheduleId = ScheduleId(c->id, keyLength);
    int r = inverse ? PLUM_setDecryptKey(scheduleId, key, &ctx->schedule)
                    : PLUM_setEncryptKey(scheduleId, key, &ctx->schedule);
    if (r != 0)
        return r;
    // A non-null iv must hold B bytes; without one, the chain starts all zero.
    if (iv != nullptr)
        std::memcpy(ctx->chain, iv, B);
    else
        std::memset(ctx->chain, 0, B);
    // Any leftover pending bytes from an earlier operation are dropped.
    ctx->pendingCount = 0;
    // AES counts from the IV's last four bytes; DES and TDES from 0 whatever the IV holds.
    if (B == 16)
        ctx->counter = uint32_t(ctx->chain[12]) << 24 | uint32_t(ctx->chain[13]) << 16 | uint32_t(ctx->chain[14]) << 8 |
                       ctx->chain[15];
    else
        ctx->counter = 0;
    return 0;
}

template <class Ctx>
int Update(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    // produced counts only the whole blocks written; a remainder below B stays pending, and out
    // needs room for (p + length) rounded down to a multiple of B.
    auto* ctx = PLUM_containerState<Ctx>(c);
    if (ctx == nullptr || produced == nullptr || (length > 0 && (in == nullptr || out == nullptr)))
        return PLUM_ERR_NULL_ARGUMENT;
    constexpr uint32_t B = Ctx::BlockSize;
    *produced = 0;
    uint32_t p = ctx->pendingCount;
    // Example, B = 16: p = 10 and length = 30 give 40, so this branch is skipped.
    if (p + length < B) {
        std::memcpy(ctx->pending + p, in, length);
        ctx->pendingCount = p + length;
        return 0;
    }
    if (p > 0) {
        // Continuing the example: 6 input bytes complete the pending block, which is stepped to
        // out, and 24 input bytes remain.
        std::memcpy(ctx->pending + p, in, B - p);
        in += B - p;
        length -= B - p;
        ctx->pendingCount = 0;
        if (int r = Step(c->id, ctx, out, ctx->pending))
            return r;
        out += B;
        *produced += B;
    }
    // Continuing: one whole block goes straight from in, so produced = 32, and 8 bytes are left
    // over.
    for (; length >= B; length -= B, in += B, out += B) {
        if (int r = Step(c->id, ctx, out, in))
            return r;
        *produced += B;
    }
    // The 8 leftover bytes become the new pending block.
    std::memcpy(ctx->pending, in, length);
    ctx->pendingCount = length;
    return 0;
}

template <class Ctx> int FinalEncrypt(CipherMillContainer* c, Ctx* ctx, uint8_t* out, uint32_t* produced)
{
    constexpr uint32_t B = Ctx::BlockSize;
    uint32_t p = ctx->pendingCount;
    uint8_t fill;
    switch (ctx->padding) {
    case PLUM_PAD_NONE:
        // A partial block cannot go out unpadded.
        return p == 0 ? 0 : PLUM_ERR_INVALID_ARGUMENT;
    case PLUM_PAD_COUNT:
        // Example, B = 16, p = 10: fill is 5, written into the 6 free bytes; a full pending block
        // (p = 0) gets a whole block of 15s.
        fill = static_cast<uint8_t>(B - p - 1);
        break;
    case PLUM_PAD_ZERO:
        fill = 0;
        break;
    default:
        // Default and PKCS7: p = 10 fills six bytes of 6, and p = 0 adds a whole block of 16s.
        fill = static_cast<uint8_t>(B - p);
        break;
    }
    // B - p is at least 1 because p < B, so every padding except none always emits one more block.
    std::memset(ctx->pending + p, fill, B - p);
    ctx->pendingCount = 0;
    if (int r = Step(c->id, ctx, out, ctx->pending))
        return r;
    *produced = B;
    return 0;
}

// Bytes of padding at the end of a decrypted block, or -1 when it is malformed.
int PaddingLength(uint32_t padding, const uint8_t* block, int B)
{
    // The result is the number of bytes to strip from the end of the block.
    int last = block[B - 1];
    switch (padding) {
    case PLUM_PAD_NONE:
        return 0;
    case PLUM_PAD_ZERO: {
        int n = 0;
        // Counts trailing zero bytes, up to the whole block.
        while (n < B && block[B - 1 - n] == 0)
            ++n;
        return n;
    }
    case PLUM_PAD_COUNT: {
        // Example: last = 5 gives n = 6, and bytes B - 6 to B - 1 must all equal 5.
        int n = last + 1;
        if (n > B)
            return -1;
        for (int i = B - n; i < B; ++i)
            if (block[i] != n - 1)
                return -1;
        return n;
    }
    default: {
        // PKCS7 and default: the last byte must be 1 to B, and that many trailing bytes must all
        // equal it.
        if (last < 1 || last > B)
            return -1;
        for (int i = B - last; i < B; ++i)
            if (block[i] != last)
                return -1;
        return last;
    }
    }
}

template <class Ctx>
int FinalDecrypt(CipherMillContainer* c, Ctx* ctx, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    constexpr uint32_t B = Ctx::BlockSize;
    uint32_t p = ctx->pendingCount;
    // With no padding and no more input, nothing is decrypted; this succeeds only if nothing is
    // pending.
    if (length == 0 && ctx->padding == PLUM_PAD_NONE)
        return p == 0 ? 0 : PLUM_ERR_INVALID_ARGUMENT;
    // The pending bytes plus the final input must make exactly one block; with B = 16 and p = 10,
    // length must be 6.
    if (p + length != B)
        return PLUM_ERR_INVALID_ARGUMENT;
    std::memcpy(ctx->pending + p, in, length);
    ctx->pendingCount = 0;
    if (int r = Step(c->id, ctx, out, ctx->pending))
        return r;
    int pad = PaddingLength(ctx->padding, out, B);
    if (pad < 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    // Without padding the block is written but not counted (the layer adds it).
    *produced = ctx->padding == PLUM_PAD_NONE ? 0 : B - pad;
    return 0;
}

template <class Ctx>
int Final(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    // out is required here even with no input, because encryption always writes a padding block
    // unless the padding is none.
    auto* ctx = PLUM_containerState<Ctx>(c);
    if (ctx == nullptr || produced == nullptr || out == nullptr || (length > 0 && in == nullptr))
        return PLUM_ERR_NULL_ARGUMENT;
    *produced = 0;
    // Encryption runs the remaining input through Update first and then pads, so out needs room
    // for the whole blocks plus one more block.
    if (!Decrypting(ctx->mode)) {
        uint32_t first = 0;
        if (length > 0) {
            if (int r = Update<Ctx>(c, in, length, out, &first))
                return r;
        }
        uint32_t last = 0;
        int r = FinalEncrypt(c, ctx, out + first, &last);
        *produced = first + last;
        return r;
    }
    // Decryption takes no Update pass: the final input only completes the last block.
    return FinalDecrypt(c, ctx, in, length, out, produced);
}

template <uint32_t Id, bool Decrypt>
int OneBlock(CipherMillContainer* c, uint8_t* out, const uint8_t* in, const uint8_t* key)
{
    // The container's state is not used, only checked for null; the schedule is expanded from key
    // on every call.
    if (c == nullptr || out == nullptr || in == nullptr || key == nullptr)
        return PLUM_ERR_NULL_ARGUMENT;
    PLUM_KeySchedule ks;
    // For TDES, Id is 1043, so this path takes a 16-byte key.
    int r = Decrypt ? PLUM_setDecryptKey(Id, key, &ks) : PLUM_setEncryptKey(Id, key, &ks);
    if (r == 0)
        r = Decrypt ? PLUM_blockDecrypt(Id, &ks, in, out) : PLUM_blockEncrypt(Id, &ks, in, out);
    // The temporary schedule is wiped whether the key setup or the block call succeeded or failed.
    PLUM_secureZero(&ks, sizeof ks);
    return r;
}

template <class Ctx, uint32_t Id> void FillBlockSlots(CipherMillContainer* c)
{
    // All five ids share these templates and differ only in the context type and Id.
    c->cipherInit = Init<Ctx>;
    c->cipherUpdate = Update<Ctx>;
    c->cipherFinal = Final<Ctx>;
    c->encryptBlock = OneBlock<Id, false>;
    c->decryptBlock = OneBlock<Id, true>;
}

// Mode, padding and IV are ignored; the key length is passed through without a check here.
int Rc4Init(CipherMillContainer* c, uint32_t, uint32_t, const uint8_t* key, uint32_t keyLength, const uint8_t*)
{
    auto* ctx = PLUM_containerState<PLUM_Rc4Context>(c);
    if (ctx == nullptr || key == nullptr)
        return PLUM_ERR_NULL_ARGUMENT;
    return PLUM_rc4SetKey(ctx, key, keyLength);
}

int Rc4Update(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    auto* ctx = PLUM_containerState<PLUM_Rc4Context>(c);
    if (ctx == nullptr || produced == nullptr || (length > 0 && (in == nullptr || out == nullptr)))
        return PLUM_ERR_NULL_ARGUMENT;
    // A stream cipher, so each input byte yields one output byte and nothing is held back.
    PLUM_rc4Crypt(ctx, in, length, out);
    *produced = length;
    return 0;
}

int SnowInit(CipherMillContainer* c, uint32_t, uint32_t, const uint8_t* key, uint32_t keyLength, const uint8_t* iv)
{
    auto* ctx = PLUM_containerState<PLUM_SnowContext>(c);
    if (ctx == nullptr || key == nullptr)
        return PLUM_ERR_NULL_ARGUMENT;
    // The checks run in order: missing state or key, then key length (16 or 32), then missing IV.
    if (keyLength != 16 && keyLength != 32)
        return PLUM_ERR_INVALID_ARGUMENT;
    if (iv == nullptr)
        return PLUM_ERR_NULL_ARGUMENT;
    return PLUM_snowInit(ctx, key, keyLength, iv);
}

void XorWord(uint8_t* out, const uint8_t* in, uint32_t word)
{
    // The word's most significant byte is XORed into the first byte.
    out[0] = in[0] ^ uint8_t(word >> 24);
    out[1] = in[1] ^ uint8_t(word >> 16);
    out[2] = in[2] ^ uint8_t(word >> 8);
    out[3] = in[3] ^ uint8_t(word);
}

int SnowUpdate(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    auto* ctx = PLUM_containerState<PLUM_SnowContext>(c);
    if (ctx == nullptr || produced == nullptr || (length > 0 && (in == nullptr || out == nullptr)))
        return PLUM_ERR_NULL_ARGUMENT;
    // Input must be whole 32-bit words.
    if (length % 4 != 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    uint32_t done = 0;
    uint32_t words[16];
    // Example: length 72 takes one 64-byte pass of 16 words, then two single-word passes.
    for (; length - done >= 64; done += 64) {
        PLUM_snowKeystreamBlock(ctx, words);
        for (int i = 0; i < 16; ++i)
            XorWord(out + done + 4 * i, in + done + 4 * i, words[i]);
    }
    for (; done < length; done += 4) {
        PLUM_snowKeystreamWord(ctx, &words[0]);
        XorWord(out + done, in + done, words[0]);
    }
    // The keystream left on the stack is cleared before returning.
    PLUM_secureZero(words, sizeof words);
    *produced = length;
    return 0;
}

}  // namespace

void PLUM_fillCipherSlots(CipherMillContainer* c)
{
    // An id not listed leaves every cipher slot null; RC4 and SNOW get no final or one-block
    // slots.
    switch (c->id) {
    case PLUM_ID_AES128:
        FillBlockSlots<PLUM_AesContext, PLUM_ID_AES128>(c);
        break;
    case PLUM_ID_AES192:
        FillBlockSlots<PLUM_AesContext, PLUM_ID_AES192>(c);
        break;
    case PLUM_ID_AES256:
        FillBlockSlots<PLUM_AesContext, PLUM_ID_AES256>(c);
        break;
    case PLUM_ID_DES:
        FillBlockSlots<PLUM_DesContext, PLUM_ID_DES>(c);
        break;
    case PLUM_ID_TDES:
        FillBlockSlots<PLUM_TdesContext, PLUM_ID_TDES>(c);
        break;
    case PLUM_ID_RC4:
        c->cipherInit = Rc4Init;
        c->cipherUpdate = Rc4Update;
        break;
    case PLUM_ID_SNOW2:
        c->cipherInit = SnowInit;
        c->cipherUpdate = SnowUpdate;
        break;
    default:
        break;
    }
}
