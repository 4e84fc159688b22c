/*
 * Checks the AES key schedules and block functions three ways: against the FIPS-197 appendix C
 * vectors, with key lengths that are not valid, and against OpenSSL's AES-ECB on random keys and
 * blocks. The key-setup functions return the round count that the block functions then take, and 0
 * for an unsupported key length.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "scout/crypto/engine/Aes.h"
#include "support/Hex.h"

namespace {

struct Fips197 {
    const char* key;
    const char* cipher;
    int rounds;
};

// FIPS-197 appendix C: plaintext 00112233...eeff under keys 000102...
const Fips197 AppendixC[] = {
    {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089", 14},
};

TEST(Aes, AppendixCVectorsBothDirections)
{
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    for (const auto& v : AppendixC) {
        Bytes key = FromHex(v.key);
        uint32_t enc[PLUM_AES_ROUND_KEY_WORDS], dec[PLUM_AES_ROUND_KEY_WORDS];
        // Each round count follows from the key length: 128 bits give 10, 192 give 12 and 256 give
        // 14.
        ASSERT_EQ(v.rounds, PLUM_aesSetEncryptKey(enc, key.data(), int(key.size() * 8)));
        ASSERT_EQ(v.rounds, PLUM_aesSetDecryptKey(dec, key.data(), int(key.size() * 8)));
        uint8_t out[16];
        PLUM_aesEncryptBlock(enc, v.rounds, plain.data(), out);
        EXPECT_EQ(v.cipher, ToHex(out, 16));
        // In place gives the same as into a separate buffer.
        uint8_t block[16];
        std::copy(out, out + 16, block);
        PLUM_aesDecryptBlock(dec, v.rounds, block, block);
        EXPECT_EQ(ToHex(plain), ToHex(block, 16));
    }
}

TEST(Aes, OtherKeyLengthsHaveNoRounds)
{
    uint32_t rk[PLUM_AES_ROUND_KEY_WORDS];
    uint8_t key[32] = {};
    // Zero and every length other than 128, 192 or 256 bits, including 512, must give 0 rounds.
    for (int bits : {0, 64, 160, 224, 512}) {
        EXPECT_EQ(0, PLUM_aesSetEncryptKey(rk, key, bits)) << bits;
        EXPECT_EQ(0, PLUM_aesSetDecryptKey(rk, key, bits)) << bits;
    }
}

TEST(Aes, RandomBlocksAgreeWithOpenSsl)
{
    const EVP_CIPHER* ciphers[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    for (int k = 0; k < 3; ++k) {
        // k values 0, 1 and 2 give 128, 192 and 256 bits, matching the order of the ciphers array.
        int bits = 128 + 64 * k;
        for (int trial = 0; trial < 20; ++trial) {
            Bytes key = RandomTestBytes(bits / 8), block = RandomTestBytes(16);
            // Sized beyond 16 bytes to leave EVP_EncryptUpdate room for more than one block.
            uint8_t expected[32];
            int n = 0;
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            EVP_EncryptInit_ex(ctx, ciphers[k], nullptr, key.data(), nullptr);
            // With padding off, a single 16-byte update yields exactly one ciphertext block, which
            // can be compared directly.
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            EVP_EncryptUpdate(ctx, expected, &n, block.data(), 16);
            EVP_CIPHER_CTX_free(ctx);
            uint32_t rk[PLUM_AES_ROUND_KEY_WORDS];
            int rounds = PLUM_aesSetEncryptKey(rk, key.data(), bits);
            uint8_t out[16];
            PLUM_aesEncryptBlock(rk, rounds, block.data(), out);
            ASSERT_EQ(ToHex(expected, 16), ToHex(out, 16));
        }
    }
}

}  // namespace
