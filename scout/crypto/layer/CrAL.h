#pragma once

// The crypto abstraction layer: a flat session-and-key interface over the
// CipherMill engine. Every entry point answers one of the result codes below.

#include <cstdint>

enum : uint32_t {
    CRAL_OK = 0,
    CRAL_FUNCTION_FAILED = 5,
    CRAL_FUNCTION_NOT_SUPPORTED = 6,
    CRAL_PADDING_INVALID = 7,
    CRAL_ALGORITHM_INVALID = 8,
    CRAL_ENGINE_INVALID = 9,
    CRAL_SYMMETRIC_MODE_INVALID = 10,
    CRAL_KEY_SIZE_INVALID = 11,
    CRAL_MAPPING_TABLE_INVALID = 12,
    CRAL_KMM_INVALID = 13,
    CRAL_KEY_INVALID = 14,
    CRAL_OPERATION_ACTIVE = 144,
    CRAL_OPERATION_NOT_INITIALIZED = 145,
    CRAL_TOO_MANY_SESSIONS = 177,
    CRAL_SESSION_HANDLE_INVALID = 179,
    CRAL_NOT_INITIALIZED = 400,
    CRAL_ALREADY_INITIALIZED = 401,
    CRAL_INVALID_PARAMETER = 416,
};

// "Ok", "Function failed", ...; "unknown" for a code not in the table.
const char* CrAL_ResultText(uint32_t code);

// Mapping words: the sum of these fields.
enum : uint32_t {
    CRAL_MAP_ENGINE_MASK = 0x0000000F,
    CRAL_MAP_KEY_SIZE_MASK = 0x00000FF0,
    CRAL_MAP_MODE_MASK = 0x0000F000,
    CRAL_MAP_ALGORITHM_MASK = 0x00FF0000,
    CRAL_MAP_PADDING_MASK = 0x0F000000,

    CRAL_ENGINE_CIPHERMILL = 2,
    CRAL_ENGINE_ARIA = 3,

    CRAL_MODE_ECB = 0x1000,
    CRAL_MODE_CBC = 0x2000,
    CRAL_MODE_CFB = 0x3000,
    CRAL_MODE_OFB = 0x4000,
    CRAL_MODE_CTR = 0x5000,

    CRAL_ALG_AES = 0x10000,
    CRAL_ALG_ARIA = 0x20000,
    CRAL_ALG_DES = 0x30000,
    CRAL_ALG_TDES = 0x40000,
    CRAL_ALG_RC4 = 0x50000,
    CRAL_ALG_RSA = 0x60000,
    CRAL_ALG_ECDSA = 0x80000,
    CRAL_ALG_ECDH = 0x90000,
    CRAL_ALG_MD5 = 0xA0000,
    CRAL_ALG_SHA1 = 0xB0000,

    CRAL_PAD_NONE = 0x1000000,
    CRAL_PAD_BLOCK = 0x2000000,
    CRAL_PAD_RSA_OAEP = 0x3000000,
};

// Mapping types.
enum : uint32_t {
    CRAL_MAP_ASYMMETRIC = 0,
    CRAL_MAP_SYMMETRIC = 1,
    CRAL_MAP_DIGEST = 2,
    CRAL_MAP_SIGN = 3,
    CRAL_MAP_VERIFY = 4,
};

// Bits of a key-size code (0x10 = 40 ... 0x120 = 2048), 0 for a code not in the table.
uint32_t CrAL_KeySizeBits(uint32_t code);
// The code for a bit length, 0 when there is none.
uint32_t CrAL_KeySizeCode(uint32_t bits);

uint32_t C_Initialize();
// Closes the sessions still open, frees the key store.
uint32_t C_Finalize();
uint32_t C_OpenSession(uint32_t* session);
uint32_t C_CloseSession(uint32_t session);
uint32_t C_CloseAllSessions();

uint32_t C_ChangeCryptoMapping(uint32_t session, uint32_t type, uint32_t algorithm, uint32_t mode, uint32_t padding,
                               uint32_t keySize, uint32_t engine);
uint32_t C_ChangeEncryptType(uint32_t session, int32_t encryptType);

// The output length is in and out: on entry the output buffer's capacity, on
// success the bytes written. A step whose output would not fit answers 416
// and writes nothing.
uint32_t C_EncryptInit(uint32_t session, uint32_t key);
uint32_t C_Encrypt(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);
uint32_t C_EncryptUpdate(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);
// The input is required but not encrypted: the final pads what the updates left.
uint32_t C_EncryptFinal(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);
uint32_t C_DecryptInit(uint32_t session, uint32_t key);
// Each update holds back the last block of its input; the final decrypts the
// last block of its own input and removes the padding.
uint32_t C_Decrypt(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);
uint32_t C_DecryptUpdate(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);
uint32_t C_DecryptFinal(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* outLength);

uint32_t C_DigestInit(uint32_t session);
uint32_t C_Digest(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* digest, uint32_t* digestLength);
uint32_t C_DigestUpdate(uint32_t session, const uint8_t* in, uint32_t length);
uint32_t C_DigestKey(uint32_t session);
uint32_t C_DigestFinal(uint32_t session, uint8_t* digest, uint32_t* digestLength);

uint32_t C_SignInit(uint32_t session, uint32_t key);
uint32_t C_Sign(uint32_t session, const uint8_t* in, uint32_t length, uint8_t* signature, uint32_t* signatureLength);
uint32_t C_SignUpdate(uint32_t session, const uint8_t* in, uint32_t length);
uint32_t C_SignFinal(uint32_t session, uint8_t* signature, uint32_t* signatureLength);
uint32_t C_VerifyInit(uint32_t session, uint32_t key);
uint32_t C_Verify(uint32_t session, const uint8_t* in, uint32_t length, const uint8_t* signature,
                  uint32_t signatureLength);
uint32_t C_VerifyUpdate(uint32_t session, const uint8_t* in, uint32_t length);
uint32_t C_VerifyFinal(uint32_t session, const uint8_t* signature, uint32_t signatureLength);

uint32_t C_GenerateKey(uint32_t session, uint32_t* key);
uint32_t C_WrapKey(uint32_t session, uint32_t wrappingKey, uint32_t key, uint8_t* out, uint32_t* outLength);
uint32_t C_UnwrapKey(uint32_t session, uint32_t unwrappingKey, const uint8_t* data, uint32_t length, uint32_t* key);
uint32_t C_DeleteKey(uint32_t session, uint32_t key);
uint32_t C_GenerateKeyPair(uint32_t session, uint32_t* key);
// An AES key of 16 (0xC0), 24 (0xE0) or 32 (0xF0) bytes from the Diffie-Hellman
// secret of an agreement key's private part and another's public part.
uint32_t C_DeriveKeyWithSize(uint32_t session, uint32_t privateKey, uint32_t publicKey, uint32_t keySize,
                             uint32_t* key);
uint32_t C_DeriveKey(uint32_t session, uint32_t privateKey, uint32_t publicKey, uint32_t* key);

// The key store to and from a file; 5 when the file cannot be opened, written
// or read back whole.
uint32_t C_SaveKeyStore(const char* path);
uint32_t C_LoadKeyStore(const char* path);

uint32_t C_SeedRandom(const uint8_t* seed, uint32_t length);
uint32_t C_GenerateRandom(uint8_t* out, uint32_t length);
