/*
 * Checks the CipherMill block ciphers and per-block mode helpers against published vectors and
 * OpenSSL's EVP ciphers. DES and TDES schedules are built directly. The AES ids go through
 * PLUM_setEncryptKey or PLUM_setDecryptKey into a PLUM_KeySchedule, which each mode helper takes
 * together with the cipher id. A mode helper handles one block per call and keeps its chaining
 * state in a caller buffer, so RunSteps passes the same buffer to every call in block order. ARIA
 * is checked through its own key expansion and block function.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "scout/crypto/engine/Aria.h"
#include "scout/crypto/engine/BlockCipher.h"
#include "scout/crypto/engine/BlockModes.h"
#include "scout/crypto/engine/CipherMill.h"
#include "support/OpenSsl.h"

namespace {

TEST(Des, KnownAnswersAndOpenSsl)
{
    struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } const vectors[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    };
    // Each vector is encrypted with the schedule built from 0 and 1. It is then decrypted in
    // place, using one buffer as input and output, with the schedule built from 15 and -1, and
    // must give back the plaintext.
    for (const auto& v : vectors) {
        Bytes key = FromHex(v.key), plain = FromHex(v.plain);
        PLUM_DesSchedule enc, dec;
        PLUM_desSetKey(&enc, key.data(), 0, 1);
        PLUM_desSetKey(&dec, key.data(), 15, -1);
        uint8_t out[8];
        PLUM_desCryptBlock(&enc, plain.data(), out);
        EXPECT_EQ(v.cipher, ToHex(out, 8));
        PLUM_desCryptBlock(&dec, out, out);
        EXPECT_EQ(v.plain, ToHex(out, 8));
    }
    // Random keys and blocks are compared with OpenSSL's DES ECB, which takes an empty IV.
    for (int trial = 0; trial < 20; ++trial) {
        Bytes key = RandomTestBytes(8), block = RandomTestBytes(8);
        PLUM_DesSchedule enc;
        PLUM_desSetKey(&enc, key.data(), 0, 1);
        uint8_t out[8];
        PLUM_desCryptBlock(&enc, block.data(), out);
        ASSERT_EQ(ToHex(EvpCrypt(EVP_des_ecb(), true, key, {}, block)), ToHex(out, 8));
    }
}

TEST(Tdes, TwoAndThreeKeysAgreeWithOpenSsl)
{
    for (int trial = 0; trial < 20; ++trial) {
        Bytes key = RandomTestBytes(24), block = RandomTestBytes(8);
        // key2 is the first 16 bytes of the key, the two-key form.
        Bytes key2(key.begin(), key.begin() + 16);
        PLUM_TdesSchedule e3, d3, e2, d2;
        PLUM_tdesSetKey(&e3, key.data(), 24, 1);
        PLUM_tdesSetKey(&d3, key.data(), 24, -1);
        PLUM_tdesSetKey(&e2, key2.data(), 16, 1);
        PLUM_tdesSetKey(&d2, key2.data(), 16, -1);
        uint8_t out[8];
        PLUM_tdesCryptBlock(&e3, block.data(), out);
        ASSERT_EQ(ToHex(EvpCrypt(EVP_des_ede3_ecb(), true, key, {}, block)), ToHex(out, 8));
        PLUM_tdesCryptBlock(&d3, out, out);
        ASSERT_EQ(ToHex(block), ToHex(out, 8));
        PLUM_tdesCryptBlock(&e2, block.data(), out);
        ASSERT_EQ(ToHex(EvpCrypt(EVP_des_ede_ecb(), true, key2, {}, block)), ToHex(out, 8));
        // A 16-byte key is the 24-byte key K1 K2 K1.
        Bytes k121 = key2;
        k121.insert(k121.end(), key2.begin(), key2.begin() + 8);
        uint8_t out3[8];
        PLUM_tdesSetKey(&e3, k121.data(), 24, 1);
        PLUM_tdesCryptBlock(&e3, block.data(), out3);
        ASSERT_EQ(ToHex(out, 8), ToHex(out3, 8));
        // Decrypting the two-key ciphertext in place with d2 must restore the block.
        PLUM_tdesCryptBlock(&d2, out, out);
        ASSERT_EQ(ToHex(block), ToHex(out, 8));
    }
}

TEST(BlockCipher, SchedulesById)
{
    // Only the first three key bytes are non-zero, and 32 bytes cover the key of every id listed.
    uint8_t key[32] = {1, 2, 3};
    PLUM_KeySchedule ks;
    // Each listed id must accept both an encrypting and a decrypting schedule. 1045 is refused,
    // and a null key or a null schedule gives PLUM_ERR_NULL_ARGUMENT.
    for (uint32_t id : {1041u, 1047u, 1048u, 1042u, 1043u, 1044u}) {
        EXPECT_EQ(0, PLUM_setEncryptKey(id, key, &ks)) << id;
        EXPECT_EQ(0, PLUM_setDecryptKey(id, key, &ks)) << id;
    }
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_setEncryptKey(1045, key, &ks));
    EXPECT_EQ(PLUM_ERR_NULL_ARGUMENT, PLUM_setEncryptKey(1041, nullptr, &ks));
    EXPECT_EQ(PLUM_ERR_NULL_ARGUMENT, PLUM_setDecryptKey(1041, key, nullptr));
}

// NIST SP 800-38A, appendix F: the same four plaintext blocks in every mode.
const char* const Plain = "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
// Keys, Ids and each row's cipher array line up by index: key k goes with id k and ciphertext k.
const char* const Keys[3] = {"2b7e151628aed2a6abf7158809cf4f3c", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
                             "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"};
const uint32_t Ids[3] = {PLUM_ID_AES128, PLUM_ID_AES192, PLUM_ID_AES256};

// Holds one mode's name and its hex ciphertexts for the three key sizes.
struct ModeVectors {
    const char* name;
    const char* cipher[3];
};

const ModeVectors Sp80038a[] = {
    {"ECB",
     {"3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f"
      "8223207104725dd4",
      "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72"
      "fb16691603c18e0e",
      "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff"
      "067d8d8f9e24ecc7"}},
    {"CBC",
     {"7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09"
      "120eca307586e1a7",
      "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e27988598881"
      "d920a9e64f5615cd",
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fc"
      "da6c19078c6a9d1b"}},
    {"CFB",
     {"3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0e"
      "eac4c66f9ff7f2e6",
      "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa0"
      "42ae8fba584b09ff",
      "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407bdf10132415e54b92a13ed0a8267ae2f975a385741ab9cef8"
      "2031623d55b1e471"}},
    {"OFB",
     {"3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed8259740051e9c5fecf64344f7a82260edcc304c6528f659c778"
      "66a510d9c1d6ae5e",
      "cdc80d6fddf18cab34c25909c99a4174fcc28b8d4c63837c09e81700c11004018d9a9aeac0f6596f559c6d4daf59a5f26d9f200857ca6c3e"
      "9cac524bd9acc92a",
      "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d71ab47a086e86eedf39d1c5bba97c4080126141d67f37be8"
      "538f5a8be740e484"}},
    {"CTR",
     {"874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1"
      "792170a0f3009cee",
      "1abc932417521ca24f2b0459fe7e6e0b090339ec0aa6faefd5ccc2c6f4ce8e941e36b26bd1ebc670d1bd1d665620abf74f78a7f6d2980958"
      "5a97daec58c6b050",
      "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c52b0930daa23de94ce87017ba2d84988ddfc9c58db67aada6"
      "13c2dd08457941a6"}},
};

// Runs the four blocks through one mode's steps in one direction.
Bytes RunSteps(const char* mode, uint32_t id, const Bytes& key, const Bytes& in, bool encrypt)
{
    PLUM_KeySchedule ks;
    // Only ECB and CBC decrypt through the inverse cipher. CFB, OFB and CTR run the forward cipher
    // in both directions, so they take the encrypting schedule.
    bool inverse = !encrypt && (std::strcmp(mode, "ECB") == 0 || std::strcmp(mode, "CBC") == 0);
    if (inverse)
        PLUM_setDecryptKey(id, key.data(), &ks);
    else
        PLUM_setEncryptKey(id, key.data(), &ks);
    // CTR starts from its own initial block, and the other modes start from the shared IV. The
    // helpers update chain in place, so it carries state from one block to the next.
    Bytes chain = std::strcmp(mode, "CTR") == 0 ? FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff")
                                                : FromHex("000102030405060708090a0b0c0d0e0f");
    // The counter starts equal to the last four bytes of the CTR block and rises by one per block.
    // Because the helper writes it into those bytes, the blocks follow the vectors' counter
    // sequence.
    uint32_t counter = 0xfcfdfeff;
    Bytes out(in.size());
    for (size_t i = 0; i < in.size(); i += 16) {
        uint8_t* o = out.data() + i;
        const uint8_t* b = in.data() + i;
        // r starts at -1 so that a mode name matching no branch still fails the check.
        int r = -1;
        if (!std::strcmp(mode, "ECB"))
            r = encrypt ? PLUM_ecbEncryptBlock(id, o, b, &ks) : PLUM_ecbDecryptBlock(id, o, b, &ks);
        else if (!std::strcmp(mode, "CBC"))
            r = encrypt ? PLUM_cbcEncryptBlock(id, o, b, &ks, chain.data())
                        : PLUM_cbcDecryptBlock(id, o, b, &ks, chain.data());
        else if (!std::strcmp(mode, "CFB"))
            r = encrypt ? PLUM_cfbEncryptBlock(id, o, b, &ks, chain.data())
                        : PLUM_cfbDecryptBlock(id, o, b, &ks, chain.data());
        else if (!std::strcmp(mode, "OFB"))
            r = PLUM_ofbCryptBlock(id, o, b, &ks, chain.data());
        else
            r = PLUM_ctrCryptBlock(id, o, b, &ks, chain.data(), counter++);
        EXPECT_EQ(0, r);
    }
    return out;
}

TEST(BlockModes, Sp80038aVectorsInBothDirections)
{
    Bytes plain = FromHex(Plain);
    // Every mode and key size is checked in both directions: the plaintext must encrypt to the
    // row's ciphertext, and that ciphertext must decrypt back to the plaintext.
    for (const auto& v : Sp80038a)
        for (int k = 0; k < 3; ++k) {
            Bytes key = FromHex(Keys[k]);
            EXPECT_EQ(v.cipher[k], ToHex(RunSteps(v.name, Ids[k], key, plain, true))) << v.name << k;
            EXPECT_EQ(ToHex(plain), ToHex(RunSteps(v.name, Ids[k], key, FromHex(v.cipher[k]), false))) << v.name << k;
        }
}

TEST(BlockModes, CbcDecryptsInPlaceAndKeepsTheCipherBlockAsChain)
{
    Bytes key = FromHex(Keys[0]);
    // Sp80038a[1] is the CBC row, and cipher[0] is its first-key ciphertext.
    Bytes data = FromHex(Sp80038a[1].cipher[0]);
    PLUM_KeySchedule ks;
    PLUM_setDecryptKey(PLUM_ID_AES128, key.data(), &ks);
    Bytes chain = FromHex("000102030405060708090a0b0c0d0e0f");
    Bytes firstCipher(data.begin(), data.begin() + 16);
    // The data is decrypted in place, with one buffer as input and output.
    ASSERT_EQ(0, PLUM_cbcDecryptBlock(PLUM_ID_AES128, data.data(), data.data(), &ks, chain.data()));
    EXPECT_EQ(std::string(Plain).substr(0, 32), ToHex(data.data(), 16));
    // Afterwards chain must hold the ciphertext block just consumed, which the next block's
    // decryption needs, even though that block was overwritten by its plaintext.
    EXPECT_EQ(firstCipher, chain);
}

TEST(BlockModes, CounterWritesOnlyItsFourBytesAndWraps)
{
    Bytes key = FromHex(Keys[0]);
    PLUM_KeySchedule ks;
    PLUM_setEncryptKey(PLUM_ID_AES128, key.data(), &ks);
    // The last four bytes already hold ffffffff, so the first call writes the same value and
    // leaves the block unchanged.
    Bytes block = FromHex("00112233445566778899aabbffffffff");
    uint8_t zero[16] = {}, out[16];
    // With zero input the output is the keystream alone, which is the ECB encryption of the
    // counter block.
    ASSERT_EQ(0, PLUM_ctrCryptBlock(PLUM_ID_AES128, out, zero, &ks, block.data(), 0xffffffff));
    EXPECT_EQ("00112233445566778899aabbffffffff", ToHex(block));
    Bytes expected = EvpCrypt(EVP_aes_128_ecb(), true, key, {}, block);
    EXPECT_EQ(ToHex(expected), ToHex(out, 16));
    // 0xffffffff + 1u wraps to 0 in 32 bits. Only the last four bytes change, and byte 11 keeps
    // bb.
    ASSERT_EQ(0, PLUM_ctrCryptBlock(PLUM_ID_AES128, out, zero, &ks, block.data(), 0xffffffff + 1u));
    EXPECT_EQ("00112233445566778899aabb00000000", ToHex(block)) << "no carry into byte 11";
    EXPECT_EQ(ToHex(EvpCrypt(EVP_aes_128_ecb(), true, key, {}, block)), ToHex(out, 16));

    // DES and TDES count in bytes 4 to 7.
    Bytes desBlock = FromHex("a1a2a3a4a5a6a7a8");
    // The DES schedule takes the first 8 bytes of the AES key.
    PLUM_setEncryptKey(PLUM_ID_DES, key.data(), &ks);
    ASSERT_EQ(0, PLUM_ctrCryptBlock(PLUM_ID_DES, out, zero, &ks, desBlock.data(), 0x01020304));
    // Bytes 0 to 3 keep the IV, and bytes 4 to 7 take 0x01020304 most significant byte first.
    EXPECT_EQ("a1a2a3a401020304", ToHex(desBlock));
}

TEST(BlockModes, OtherIdsAreRefusedWithoutWriting)
{
    PLUM_KeySchedule ks{};
    // out is filled with 0x5a and chain is set to 7 followed by zeros, so any write by a refused
    // call would show.
    uint8_t in[16] = {1}, out[16], chain[16] = {7};
    std::memset(out, 0x5a, sizeof out);
    // 1044 accepts a key schedule above but is refused here. Every helper must return
    // PLUM_ERR_INVALID_ARGUMENT for these ids.
    for (uint32_t id : {0u, 1044u, 1045u, 1046u, 1049u}) {
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_ecbEncryptBlock(id, out, in, &ks));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_ecbDecryptBlock(id, out, in, &ks));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_cbcEncryptBlock(id, out, in, &ks, chain));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_cbcDecryptBlock(id, out, in, &ks, chain));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_cfbEncryptBlock(id, out, in, &ks, chain));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_cfbDecryptBlock(id, out, in, &ks, chain));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_ofbCryptBlock(id, out, in, &ks, chain));
        EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, PLUM_ctrCryptBlock(id, out, in, &ks, chain, 5));
    }
    for (uint8_t b : out)
        EXPECT_EQ(0x5a, b);
    EXPECT_EQ(7, chain[0]);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(0, chain[i]);
}

TEST(Aria, Rfc5794VectorsAndOpenSsl)
{
    const char* const expected[3] = {"d718fbd6ab644c739da95f3be6451778", "26449c1805dbe7aa25a468ce263a9e79",
                                     "f92bd7c79fb72e2f2b8f80c1972d24fc"};
    const EVP_CIPHER* evp[3] = {EVP_aria_128_ecb(), EVP_aria_192_ecb(), EVP_aria_256_ecb()};
    // The key holds the bytes 0 to 31, and each size uses its leading 16, 24 or 32 bytes.
    Bytes key(32);
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i);
    Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    for (int k = 0; k < 3; ++k) {
        int bits = 128 + 64 * k;
        // enc has 16 spare bytes past the largest schedule, filled with 0xee, to catch writes
        // beyond the last round key.
        uint8_t enc[PLUM_ARIA_ROUND_KEY_BYTES + 16], dec[PLUM_ARIA_ROUND_KEY_BYTES];
        std::memset(enc, 0xee, sizeof enc);
        // Expansion returns the round count: 12, 14 and 16 for 128, 192 and 256 bits.
        int rounds = PLUM_ariaExpandEncKey(key.data(), enc, bits);
        ASSERT_EQ(12 + 2 * k, rounds);
        // rounds + 1 keys written, nothing past them.
        EXPECT_NE(0xee, enc[16 * rounds + 15]);
        EXPECT_EQ(0xee, enc[16 * (rounds + 1)]);
        ASSERT_EQ(rounds, PLUM_ariaExpandDecKey(key.data(), dec, bits));
        uint8_t out[16];
        PLUM_ariaCryptBlock(plain.data(), rounds, enc, out);
        EXPECT_EQ(expected[k], ToHex(out, 16));
        // Decrypting in place with the decrypting schedule must restore the plaintext.
        PLUM_ariaCryptBlock(out, rounds, dec, out);
        EXPECT_EQ(ToHex(plain), ToHex(out, 16));

        // rounds still holds the count for this key size, so it stays valid for the random keys of
        // the same size.
        for (int trial = 0; trial < 10; ++trial) {
            Bytes rkey = RandomTestBytes(bits / 8), block = RandomTestBytes(16);
            PLUM_ariaExpandEncKey(rkey.data(), enc, bits);
            PLUM_ariaCryptBlock(block.data(), rounds, enc, out);
            ASSERT_EQ(ToHex(EvpCrypt(evp[k], true, rkey, {}, block)), ToHex(out, 16));
        }
    }
    uint8_t rk[PLUM_ARIA_ROUND_KEY_BYTES];
    // A 160-bit key is none of the three sizes and gives 0 rounds.
    EXPECT_EQ(0, PLUM_ariaExpandEncKey(key.data(), rk, 160));
}

}  // namespace
