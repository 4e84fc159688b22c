/*
 * Tests symmetric encryption through the layer's session calls: init, one-shot, update and final,
 * for both encryption and decryption. Ciphertexts are checked against OpenSSL run with the same
 * key, the fixed IV and explicit PKCS#7 padding. The tests also pin the contract for output
 * lengths, where the value passed in is the capacity and the value returned is the bytes written.
 * They cover how failed or refused steps end the operation and leave the session idle, and the
 * order of key, engine and mapping checks at init. Each test sets its cipher through Map before it
 * encrypts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/Layer.h"
#include "support/OpenSsl.h"

namespace {

using Encryption = LayerTest;

// Appends p bytes of value p, with p between 1 and block; a full extra block is added when the
// size is already a multiple, e.g. 45 bytes at block 16 gains 3 bytes of 3.
Bytes Pkcs7(Bytes b, size_t block)
{
    size_t p = block - b.size() % block;
    b.insert(b.end(), p, static_cast<uint8_t>(p));
    return b;
}

// The stored-settings cipher: AES-128-CBC, block padding, the fixed IV.
TEST_F(Encryption, Aes128CbcOneShotMatchesOpenSsl)
{
    Bytes key = RandomTestBytes(16);
    uint32_t handle = Import(key);
    ASSERT_NE(0u, handle);
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0));
    for (size_t n = 1; n <= 48; ++n) {
        Bytes msg = RandomTestBytes(n), cipher, plain;
        ASSERT_EQ(CRAL_OK, Crypt(true, handle, msg, cipher)) << n;
        // Block padding always adds something: 15 bytes give 16, and 16 bytes give 32.
        EXPECT_EQ((n / 16 + 1) * 16, cipher.size());
        ASSERT_EQ(ToHex(EvpCrypt(EVP_aes_128_cbc(), true, key, FixedIv, Pkcs7(msg, 16))), ToHex(cipher)) << n;
        ASSERT_EQ(CRAL_OK, Crypt(false, handle, cipher, plain)) << n;
        ASSERT_EQ(msg, plain);
    }
    // Equal plaintexts give equal ciphertexts (the IV never changes).
    Bytes a, b;
    Crypt(true, handle, Bytes(32, 9), a);
    Crypt(true, handle, Bytes(32, 9), b);
    EXPECT_EQ(48u, a.size());
    EXPECT_EQ(a, b);

    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, handle));
    uint8_t in[16] = {}, out[32];
    uint32_t length = sizeof out;
    // An empty input is refused.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Encrypt(session, in, 0, out, &length));
}

TEST_F(Encryption, OutputLengthIsTheCapacityOnEntry)
{
    uint32_t handle = Import(RandomTestBytes(16));
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0));
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, handle));
    Bytes msg = RandomTestBytes(32);
    uint8_t out[64];
    std::memset(out, 0xEE, sizeof out);
    // The value passed in is the output capacity; too little is refused without writing and
    // without changing `length`.
    uint32_t length = 47;  // one short of the 48 bytes
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Encrypt(session, msg.data(), 32, out, &length));
    EXPECT_EQ(47u, length);
    for (uint8_t b : out)
        ASSERT_EQ(0xEE, b) << "nothing written";
    length = 48;
    // The refusal did not end the operation, so a retry with 48 succeeds.
    ASSERT_EQ(CRAL_OK, C_Encrypt(session, msg.data(), 32, out, &length)) << "the operation is still there";
    EXPECT_EQ(48u, length);

    // Updates and finals check their own output.
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, handle));
    length = 15;
    // Twenty bytes produce one whole 16-byte block and hold back 4, so 15 bytes of room are too
    // few.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_EncryptUpdate(session, msg.data(), 20, out, &length));
    length = 16;
    ASSERT_EQ(CRAL_OK, C_EncryptUpdate(session, msg.data(), 20, out, &length));
    EXPECT_EQ(16u, length);
    length = 15;
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_EncryptFinal(session, msg.data(), 1, out + 16, &length));
    length = 16;
    // The 4 held bytes pad out to one 16-byte block.
    ASSERT_EQ(CRAL_OK, C_EncryptFinal(session, msg.data(), 1, out + 16, &length));
    EXPECT_EQ(16u, length);
}

TEST_F(Encryption, PiecesThroughUpdatesAndFinal)
{
    Bytes key = RandomTestBytes(16);
    uint32_t handle = Import(key);
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0));
    Bytes msg = RandomTestBytes(45);
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, handle));
    Bytes cipher(64);
    uint32_t total = 0, length;
    // Feeds the 45 bytes in 7-byte pieces; each update gets the room left in `cipher` as its
    // capacity.
    for (size_t pos = 0; pos < msg.size(); pos += 7) {
        uint32_t n = uint32_t(std::min<size_t>(7, msg.size() - pos));
        length = uint32_t(cipher.size() - total);
        ASSERT_EQ(CRAL_OK, C_EncryptUpdate(session, msg.data() + pos, n, cipher.data() + total, &length));
        total += length;
    }
    length = uint32_t(cipher.size() - total);
    ASSERT_EQ(CRAL_OK, C_EncryptFinal(session, msg.data(), 1, cipher.data() + total, &length));
    total += length;
    cipher.resize(total);
    // The expected ciphertext is that of the 45 message bytes alone, so the one byte handed to the
    // final adds nothing to it.
    EXPECT_EQ(ToHex(EvpCrypt(EVP_aes_128_cbc(), true, key, FixedIv, Pkcs7(msg, 16))), ToHex(cipher));

    // Decryption: the update holds back its input's last block, which the final
    // then takes from its own input.
    ASSERT_EQ(CRAL_OK, C_DecryptInit(session, handle));
    Bytes plain(48);
    length = 48;
    // Given all 48 bytes, the update returns only 32 and keeps the last block back.
    ASSERT_EQ(CRAL_OK, C_DecryptUpdate(session, cipher.data(), 48, plain.data(), &length));
    EXPECT_EQ(32u, length);
    uint32_t last = 16;
    // Those last 16 bytes decrypt and lose 3 padding bytes, leaving 13: 32 + 13 = 45.
    ASSERT_EQ(CRAL_OK, C_DecryptFinal(session, cipher.data() + 32, 16, plain.data() + 32, &last));
    plain.resize(32 + last);
    EXPECT_EQ(msg, plain);
}

TEST_F(Encryption, FailedStepsLeaveTheSessionIdle)
{
    uint32_t handle = Import(RandomTestBytes(16));
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_NONE, 0xC0));
    Bytes out;
    testing::internal::CaptureStdout();
    // Twenty bytes are not a whole number of blocks under PAD_NONE.
    EXPECT_EQ(CRAL_PADDING_INVALID, Crypt(true, handle, RandomTestBytes(20), out));
    EXPECT_EQ("Invalid input length. Check Padding. \n ", testing::internal::GetCapturedStdout());
    uint8_t buffer[64];
    uint32_t length = sizeof buffer;
    // The padding failure ended the operation, so a step without a new init is refused.
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Encrypt(session, buffer, 32, buffer, &length));

    // A bad padding block on decryption.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_ECB, CRAL_PAD_NONE, 0xC0));
    Bytes zeros(32, 0), enc;
    // With no padding, 32 zero bytes encrypt to two blocks whose decryption ends in a zero byte,
    // which is not valid block padding.
    ASSERT_EQ(CRAL_OK, Crypt(true, handle, zeros, enc));  // decrypts to a last byte of 0
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_ECB, CRAL_PAD_BLOCK, 0xC0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_FUNCTION_FAILED, Crypt(false, handle, enc, out));
    EXPECT_EQ("CIPHER MILL AES Decrypt Final fail!! check error code[-3003]\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Decrypt(session, enc.data(), 32, buffer, &length));
    // After the failed final, a new init is accepted.
    EXPECT_EQ(CRAL_OK, C_DecryptInit(session, handle)) << "idle again, ready for a new init";
}

// A decryption step that refuses its input (none, or less than a block)
// ends the operation like any failed step: the next init finds the session
// idle, and the value decrypted next comes back whole.
TEST_F(Encryption, RefusedDecryptionInputEndsTheOperation)
{
    // The cases are: too short, empty, null input or null output for the one-shot; a short or null
    // update; and a short final after a valid update.
    Bytes key = RandomTestBytes(16);
    uint32_t handle = Import(key);
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0));
    Bytes msg = RandomTestBytes(21), cipher;
    ASSERT_EQ(CRAL_OK, Crypt(true, handle, msg, cipher));
    uint8_t in[32] = {}, out[48];
    const struct {
        const char* step;
        const uint8_t* in;
        uint32_t length;
        bool withOut;
    } cases[] = {
        {"C_Decrypt", in, 15, true},
        {"C_Decrypt", in, 1, true},
        {"C_Decrypt", in, 0, true},
        {"C_Decrypt", nullptr, 16, true},
        {"C_Decrypt", in, 16, false},
        {"C_DecryptUpdate", in, 15, true},
        {"C_DecryptUpdate", nullptr, 32, true},
        {"C_DecryptFinal", in, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " of " + std::to_string(c.length));
        ASSERT_EQ(CRAL_OK, C_DecryptInit(session, handle));
        uint32_t length = sizeof out;
        uint8_t* target = c.withOut ? out : nullptr;
        if (std::string(c.step) == "C_DecryptFinal") {
            ASSERT_EQ(CRAL_OK, C_DecryptUpdate(session, cipher.data(), 16, out, &length));
            length = sizeof out;
            EXPECT_EQ(CRAL_INVALID_PARAMETER, C_DecryptFinal(session, c.in, c.length, target, &length));
        } else if (std::string(c.step) == "C_DecryptUpdate") {
            EXPECT_EQ(CRAL_INVALID_PARAMETER, C_DecryptUpdate(session, c.in, c.length, target, &length));
        } else {
            EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Decrypt(session, c.in, c.length, target, &length));
        }
        // `length` is reset to the full capacity inside the call, since the refused step may have
        // changed it.
        EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Decrypt(session, cipher.data(), 32, out, &(length = sizeof out)));
        Bytes plain;
        // The next full decryption still succeeds, so the refused step left no held-back bytes
        // behind.
        ASSERT_EQ(CRAL_OK, Crypt(false, handle, cipher, plain));
        EXPECT_EQ(msg, plain);
    }
}

TEST_F(Encryption, KeyLengthIsCheckedFirst)
{
    uint32_t handle = Import(RandomTestBytes(16));
    // In the cipher table below, 0xF0 goes with 32-byte AES keys, so a 16-byte key under it is
    // refused at init.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xF0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_KEY_INVALID, C_EncryptInit(session, handle));
    EXPECT_EQ("Key Invalid. can't init operation.\n", testing::internal::GetCapturedStdout());
    uint8_t buffer[32];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Encrypt(session, buffer, 16, buffer, &length));

    // A DES mapping on engine 4 passes the mapping check and stops at init.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_DES, CRAL_MODE_ECB, CRAL_PAD_BLOCK, 0x40, 2));
    uint32_t des = Import(RandomTestBytes(8));
    ASSERT_NE(0u, des);
    // The key was imported under engine 2; remapping it to engine 4 makes init fail.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_DES, CRAL_MODE_ECB, CRAL_PAD_BLOCK, 0x40, 4));
    EXPECT_EQ(CRAL_ENGINE_INVALID, C_EncryptInit(session, des));
    // A mapping changed between init and update: every forwarder, DES's too,
    // answers 9, and the operation is over.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_DES, CRAL_MODE_ECB, CRAL_PAD_BLOCK, 0x40, 2));
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, des));
    // The mapping changes after a successful init, so the update fails and ends the operation, as
    // the next update shows.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_DES, CRAL_MODE_ECB, CRAL_PAD_BLOCK, 0x40, 4));
    length = sizeof buffer;
    EXPECT_EQ(CRAL_ENGINE_INVALID, C_EncryptUpdate(session, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_EncryptUpdate(session, buffer, 16, buffer, &length));
    // An unknown key.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_KMM_INVALID, C_EncryptInit(session, handle + 1));
    EXPECT_EQ("Key ID or Algorithm Invaild \n", testing::internal::GetCapturedStdout());
    // A key of the wrong algorithm gets the same answer as an unknown id.
    EXPECT_EQ(CRAL_KMM_INVALID, C_EncryptInit(session, des)) << "a DES key under an AES mapping";
}

struct CipherCase {
    uint32_t algorithm;
    uint32_t keySize;
    uint32_t engine;
    size_t keyBytes;
    size_t block;
};

TEST_F(Encryption, EveryBlockCipherAndModeRoundTripsAndMatchesOpenSsl)
{
    const CipherCase cases[] = {{CRAL_ALG_AES, 0xC0, 2, 16, 16}, {CRAL_ALG_AES, 0xE0, 2, 24, 16},
                                {CRAL_ALG_AES, 0xF0, 2, 32, 16}, {CRAL_ALG_DES, 0x40, 2, 8, 8},
                                {CRAL_ALG_TDES, 0xC0, 2, 16, 8}, {CRAL_ALG_TDES, 0xE0, 2, 24, 8}};
    for (const auto& c : cases) {
        Bytes key = RandomTestBytes(c.keyBytes);
        ASSERT_EQ(CRAL_OK, Map(c.algorithm, CRAL_MODE_ECB, CRAL_PAD_BLOCK, c.keySize, c.engine));
        uint32_t handle = Import(key);
        ASSERT_NE(0u, handle);
        for (uint32_t mode : {CRAL_MODE_ECB, CRAL_MODE_CBC, CRAL_MODE_CFB, CRAL_MODE_OFB, CRAL_MODE_CTR})
            for (uint32_t padding : {CRAL_PAD_BLOCK, CRAL_PAD_NONE}) {
                ASSERT_EQ(CRAL_OK, Map(c.algorithm, mode, padding, c.keySize, c.engine));
                // Without padding the message is exactly 4 blocks; with block padding it is 3
                // blocks + 3, which exercises padding.
                Bytes msg = RandomTestBytes(padding == CRAL_PAD_NONE ? 4 * c.block : 3 * c.block + 3);
                Bytes cipher, plain;
                ASSERT_EQ(CRAL_OK, Crypt(true, handle, msg, cipher));
                ASSERT_EQ(CRAL_OK, Crypt(false, handle, cipher, plain));
                ASSERT_EQ(msg, plain) << std::hex << c.algorithm << " " << mode << " " << padding;
                // Only CBC with block padding is compared against OpenSSL; every combination must
                // round-trip.
                if (mode == CRAL_MODE_CBC && padding == CRAL_PAD_BLOCK) {
                    // The IV is FixedIv's first block: 8 bytes for DES and TDES, 16 for AES.
                    Bytes iv(FixedIv.begin(), FixedIv.begin() + c.block);
                    // A 16-byte TDES key is the two-key EDE variant.
                    const EVP_CIPHER* evp = c.algorithm == CRAL_ALG_DES ? EVP_des_cbc()
                                            : c.algorithm == CRAL_ALG_TDES
                                                ? (c.keyBytes == 16 ? EVP_des_ede_cbc() : EVP_des_ede3_cbc())
                                            : c.keyBytes == 16 ? EVP_aes_128_cbc()
                                            : c.keyBytes == 24 ? EVP_aes_192_cbc()
                                                               : EVP_aes_256_cbc();
                    EXPECT_EQ(ToHex(EvpCrypt(evp, true, key, iv, Pkcs7(msg, c.block))), ToHex(cipher));
                }
            }
    }
}

TEST_F(Encryption, Rc4AnyLengthInItsUpdate)
{
    Bytes key = RandomTestBytes(5);
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_RC4, CRAL_MODE_ECB, 0, 0x10));
    uint32_t handle = Import(key);
    ASSERT_NE(0u, handle);
    Bytes msg = RandomTestBytes(37), cipher, plain;
    ASSERT_EQ(CRAL_OK, Crypt(true, handle, msg, cipher));
    // RC4 uses no IV and no padding, so 37 bytes encrypt to 37.
    EXPECT_EQ(ToHex(EvpCrypt(EVP_rc4(), true, key, {}, msg)), ToHex(cipher));
    ASSERT_EQ(CRAL_OK, Crypt(false, handle, cipher, plain));
    EXPECT_EQ(msg, plain);
}

TEST_F(Encryption, AriaCarriesZeroTerminatedText)
{
    Bytes key = RandomTestBytes(16);
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_ARIA, CRAL_MODE_ECB, 0, 0xC0, 3));
    uint32_t handle = Import(key);
    ASSERT_NE(0u, handle);
    for (const char* text : {"fifteen chars..", "sixteen chars..."}) {
        size_t n = std::strlen(text);
        // Exactly the text's bytes: ASan sees any read past them.
        Bytes msg(text, text + n), cipher, plain;
        ASSERT_EQ(CRAL_OK, Crypt(true, handle, msg, cipher));
        // The text is zero-padded to a block. Sixteen characters gain a whole zero block, so the
        // ciphertext grows to 32.
        EXPECT_EQ(n < 16 ? 16u : 32u, cipher.size());
        Bytes padded(cipher.size(), 0);
        std::memcpy(padded.data(), text, n);
        // The expected value comes from OpenSSL ARIA-128-ECB over the zero-padded text.
        EXPECT_EQ(ToHex(EvpCrypt(EVP_aria_128_ecb(), true, key, {}, padded)), ToHex(cipher));
        ASSERT_EQ(CRAL_OK, Crypt(false, handle, cipher, plain));
        // The decrypted bytes must be exactly the text, with the padding zeros removed.
        EXPECT_EQ(std::string(text), std::string(plain.begin(), plain.end()));
    }
}

}  // namespace
