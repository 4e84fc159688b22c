/*
 * Validates and stores a session's crypto mappings and its encrypt type, and converts key-size
 * codes to bit counts and back through one table. C_ChangeCryptoMapping runs CheckMapping, which
 * calls CrAL_KeySizeAllowed, before it looks up the session. It then stores the sum of algorithm,
 * mode, padding, key-size code and engine as one word in the field for the mapping type; the mask
 * accessors in Session.h read the fields back from that word. Both entry points answer
 * CRAL_NOT_INITIALIZED first while the layer is stopped.
 */
#include "scout/crypto/layer/Session.h"

namespace {

struct KeySize {
    uint32_t code;
    uint32_t bits;
};

// Codes step by 0x10 and the bit counts are distinct, so a lookup in either direction finds at
// most one row; for example 0xC0 is 128 bits.
const KeySize KeySizes[] = {
    {0x010, 40},  {0x020, 48},  {0x030, 56},  {0x040, 64},  {0x050, 72},   {0x060, 80},
    {0x070, 88},  {0x080, 96},  {0x090, 104}, {0x0A0, 112}, {0x0B0, 120},  {0x0C0, 128},
    {0x0D0, 160}, {0x0E0, 192}, {0x0F0, 256}, {0x100, 512}, {0x110, 1024}, {0x120, 2048},
};

bool IsAsymmetricAlgorithm(uint32_t algorithm)
{
    return algorithm == CRAL_ALG_RSA || algorithm == CRAL_ALG_ECDSA || algorithm == CRAL_ALG_ECDH;
}

// The checks of a mapping, in their order; 0 when it may be stored.
uint32_t CheckMapping(uint32_t type, uint32_t algorithm, uint32_t mode, uint32_t padding, uint32_t keySize,
                      uint32_t engine)
{
    // ARIA and CRAL_ENGINE_ARIA must come together: an ARIA mapping on another engine, or another
    // algorithm on the ARIA engine, fails here, as does engine 1 for any algorithm.
    if (engine == 1 || (algorithm == CRAL_ALG_ARIA) != (engine == CRAL_ENGINE_ARIA))
        return CRAL_ALGORITHM_INVALID;

    if (type > CRAL_MAP_VERIFY)
        return CRAL_MAPPING_TABLE_INVALID;
    bool symmetric = type == CRAL_MAP_SYMMETRIC;
    bool digest = type == CRAL_MAP_DIGEST;
    // A symmetric mapping needs an algorithm no higher than RC4 and a digest one no lower than
    // MD5; the asymmetric, sign and verify types need RSA, ECDSA or ECDH.
    if ((symmetric && algorithm > CRAL_ALG_RC4) || (digest && algorithm < CRAL_ALG_MD5) ||
        (!symmetric && !digest && !IsAsymmetricAlgorithm(algorithm)))
        return CRAL_ALGORITHM_INVALID;

    if (symmetric && (mode < CRAL_MODE_ECB || mode > CRAL_MODE_CTR))
        return CRAL_SYMMETRIC_MODE_INVALID;

    if (!CrAL_KeySizeAllowed(type, algorithm, engine, keySize))
        return CRAL_KEY_SIZE_INVALID;

    if (symmetric) {
        if (algorithm < CRAL_ALG_AES || algorithm > CRAL_ALG_RC4)
            return CRAL_ALGORITHM_INVALID;
        if (padding >= 0x3000000)
            return CRAL_PADDING_INVALID;
    } else if (!digest) {
        // RSA mappings need a padding other than 0 and other than the block padding; ECDSA and
        // ECDH accept any padding.
        if (algorithm == CRAL_ALG_RSA && (padding == 0 || padding == CRAL_PAD_BLOCK))
            return CRAL_PADDING_INVALID;
    }
    return CRAL_OK;
}

}  // namespace

// Digest mappings accept any code. AES on CipherMill takes 128, 192 or 256 bits, while AES on
// another engine also takes 0xD0 (160 bits). RC4 takes every code from 0x10 to 0xC0, that is 40 to
// 128 bits. An algorithm that is not in the switch is refused.
bool CrAL_KeySizeAllowed(uint32_t type, uint32_t algorithm, uint32_t engine, uint32_t keySize)
{
    if (type == CRAL_MAP_DIGEST)
        return true;
    switch (algorithm) {
    case CRAL_ALG_AES:
        return engine == CRAL_ENGINE_CIPHERMILL ? (keySize == 0xC0 || keySize == 0xE0 || keySize == 0xF0)
                                                : (keySize >= 0xC0 && keySize <= 0xF0);
    case CRAL_ALG_ARIA:
        return keySize >= 0xC0 && keySize <= 0xF0;
    case CRAL_ALG_DES:
        return keySize == 0x40;
    case CRAL_ALG_TDES:
        return keySize == 0xC0 || keySize == 0xE0;
    case CRAL_ALG_RC4:
        return keySize >= 0x10 && keySize <= 0xC0 && keySize % 0x10 == 0;
    case CRAL_ALG_RSA:
        return keySize == 0x100 || keySize == 0x110 || keySize == 0x120;
    case CRAL_ALG_ECDSA:
    case CRAL_ALG_ECDH:
        return keySize == 0xD0;
    default:
        return false;
    }
}

uint32_t CrAL_KeySizeBits(uint32_t code)
{
    for (const KeySize& k : KeySizes)
        if (k.code == code)
            return k.bits;
    return 0;
}

// An unknown bit count such as 100 gives 0, just as an unknown code gives 0 in CrAL_KeySizeBits.
uint32_t CrAL_KeySizeCode(uint32_t bits)
{
    for (const KeySize& k : KeySizes)
        if (k.bits == bits)
            return k.code;
    return 0;
}

uint32_t C_ChangeCryptoMapping(uint32_t session, uint32_t type, uint32_t algorithm, uint32_t mode, uint32_t padding,
                               uint32_t keySize, uint32_t engine)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    // The checks come before the session look-up.
    if (uint32_t r = CheckMapping(type, algorithm, mode, padding, keySize, engine))
        return r;
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    uint32_t word = algorithm + mode + padding + keySize + engine;
    switch (type) {
    case CRAL_MAP_ASYMMETRIC:
        s->asymmetric = word;
        break;
    case CRAL_MAP_SYMMETRIC:
        s->symmetric = word;
        break;
    case CRAL_MAP_DIGEST:
        s->digest = word;
        break;
    case CRAL_MAP_SIGN:
        s->sign = word;
        break;
    // Only CRAL_MAP_VERIFY reaches here, because CheckMapping rejected every type above it.
    default:
        s->verify = word;
        break;
    }
    return CRAL_OK;
}

uint32_t C_ChangeEncryptType(uint32_t session, int32_t encryptType)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    // The handle is looked up before the value is checked, so an unknown handle with a bad type
    // answers CRAL_SESSION_HANDLE_INVALID.
    CrAL_Session* s = CrAL_FindSession(session);
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    if (encryptType < 0 || encryptType > 2)
        return CRAL_INVALID_PARAMETER;
    s->encryptType = encryptType;
    return CRAL_OK;
}
