/*
 * Routes block-cipher calls by algorithm id to the AES, single DES or triple DES routines, working
 * on a caller-provided PLUM_KeySchedule. AesRounds also serves as the AES test: a non-zero round
 * count selects AES and is passed on to its block routines. Key setup fixes the direction, so a
 * schedule for PLUM_blockDecrypt must come from PLUM_setDecryptKey.
 */
#include "scout/crypto/engine/BlockCipher.h"

#include "scout/crypto/engine/CipherMill.h"

namespace {

int AesRounds(uint32_t id)
{
    switch (id) {
    case PLUM_ID_AES128:
        return 10;
    case PLUM_ID_AES192:
        return 12;
    case PLUM_ID_AES256:
        return 14;
    default:
        return 0;
    }
}

int SetKey(uint32_t id, const uint8_t* key, void* schedule, bool decrypt)
{
    if (key == nullptr || schedule == nullptr)
        return PLUM_ERR_NULL_ARGUMENT;
    auto* ks = static_cast<PLUM_KeySchedule*>(schedule);
    if (int rounds = AesRounds(id)) {
        // Key bits follow from the rounds: 10 gives 128, 12 gives 128 + 64 = 192, and 14 gives
        // 256.
        int bits = 128 + 64 * (rounds - 10) / 2;
        if (decrypt)
            PLUM_aesSetDecryptKey(ks->aes, key, bits);
        else
            PLUM_aesSetEncryptKey(ks->aes, key, bits);
        // The AES key setup hands back no status here, so success is reported as 0.
        return 0;
    }
    switch (id) {
    case PLUM_ID_DES:
        return decrypt ? PLUM_desSetKey(&ks->des, key, 15, -1) : PLUM_desSetKey(&ks->des, key, 0, 1);
    case PLUM_ID_TDES:
        // Two-key triple DES takes 16 key bytes and three-key takes 24; the last argument is 1 to
        // encrypt and -1 to decrypt.
        return PLUM_tdesSetKey(&ks->tdes, key, 16, decrypt ? -1 : 1);
    case PLUM_ID_TDES_3KEY:
        return PLUM_tdesSetKey(&ks->tdes, key, 24, decrypt ? -1 : 1);
    default:
        return PLUM_ERR_INVALID_ARGUMENT;
    }
}

}  // namespace

int PLUM_setEncryptKey(uint32_t id, const uint8_t* key, void* schedule)
{
    return SetKey(id, key, schedule, false);
}

int PLUM_setDecryptKey(uint32_t id, const uint8_t* key, void* schedule)
{
    return SetKey(id, key, schedule, true);
}

int PLUM_blockSize(uint32_t id)
{
    if (AesRounds(id))
        return 16;
    return id == PLUM_ID_DES || id == PLUM_ID_TDES ? 8 : 0;
}

int PLUM_blockEncrypt(uint32_t id, const void* schedule, const uint8_t* in, uint8_t* out)
{
    auto* ks = static_cast<const PLUM_KeySchedule*>(schedule);
    if (int rounds = AesRounds(id)) {
        PLUM_aesEncryptBlock(ks->aes, rounds, in, out);
        return 0;
    }
    if (id == PLUM_ID_DES)
        return PLUM_desCryptBlock(&ks->des, in, out);
    if (id == PLUM_ID_TDES)
        return PLUM_tdesCryptBlock(&ks->tdes, in, out);
    return PLUM_ERR_INVALID_ARGUMENT;
}

int PLUM_blockDecrypt(uint32_t id, const void* schedule, const uint8_t* in, uint8_t* out)
{
    if (int rounds = AesRounds(id)) {
        PLUM_aesDecryptBlock(static_cast<const PLUM_KeySchedule*>(schedule)->aes, rounds, in, out);
        return 0;
    }
    // DES and triple DES carry their direction in the schedule, so decryption reuses the encrypt
    // path.
    return PLUM_blockEncrypt(id, schedule, in, out);
}
