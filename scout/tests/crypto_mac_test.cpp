/*
 * Checks the engine's MAC, hash and random containers against known answers and against OpenSSL
 * computing the same function. MakeContainer builds each container by slot id, and the tests drive
 * it through its function pointers, passing the container itself first. The call orders are
 * macInit, any number of macUpdate, then macFinal, which spends the context; hashInit, hashUpdate,
 * hashFinal, or the one-shot hash; and setSeed before generateRandom. Mac can split its input into
 * two updates to show that splitting does not change the tag.
 */
#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "scout/crypto/engine/Mac.h"
#include "scout/crypto/engine/RandomContainer.h"
#include "support/EngineContainer.h"
#include "support/Hex.h"

namespace {

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// With firstPiece set, the first update covers data[0, firstPiece) and the second the rest; 0
// gives a single update. The 64-byte output fits the largest tag, a SHA-512 HMAC, and is cut to
// the length macFinal reports.
Bytes Mac(uint32_t id, const Bytes& key, const Bytes& data, size_t firstPiece = 0)
{
    EngineContainer c = MakeContainer(id);
    EXPECT_EQ(c->macInit(c.get(), key.data(), uint32_t(key.size())), 0);
    if (firstPiece) {
        EXPECT_EQ(c->macUpdate(c.get(), data.data(), uint32_t(firstPiece)), 0);
    }
    EXPECT_EQ(c->macUpdate(c.get(), data.data() + firstPiece, uint32_t(data.size() - firstPiece)), 0);
    Bytes out(64);
    uint32_t length = 0;
    EXPECT_EQ(c->macFinal(c.get(), out.data(), &length), 0);
    out.resize(length);
    return out;
}

// Any id not listed gets EVP_sha512, so callers must pass HMAC ids only.
const EVP_MD* HmacDigest(uint32_t id)
{
    switch (id) {
    case PLUM_ID_HMAC_MD5:
        return EVP_md5();
    case PLUM_ID_HMAC_SHA1:
        return EVP_sha1();
    case PLUM_ID_HMAC_SHA256:
        return EVP_sha256();
    case PLUM_ID_HMAC_SHA384:
        return EVP_sha384();
    default:
        return EVP_sha512();
    }
}

TEST(Hmac, PublishedCases)
{
    // RFC 2202 and RFC 4231: "Jefe", and a key longer than the block, which is hashed first.
    const Bytes jefe = Text("Jefe"), question = Text("what do ya want for nothing?");
    const Bytes longMessage = Text("Test Using Larger Than Block-Size Key - Hash Key First");
    struct Case {
        uint32_t id;
        Bytes key, message;
        const char* mac;
    } cases[] = {
        {PLUM_ID_HMAC_MD5, jefe, question, "750c783e6ab0b503eaa86e310a5db738"},
        {PLUM_ID_HMAC_MD5, Bytes(80, 0xaa), longMessage, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {PLUM_ID_HMAC_SHA1, jefe, question, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {PLUM_ID_HMAC_SHA1, Bytes(80, 0xaa), longMessage, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {PLUM_ID_HMAC_SHA256, jefe, question, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {PLUM_ID_HMAC_SHA256, Bytes(131, 0xaa), longMessage,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {PLUM_ID_HMAC_SHA384, jefe, question,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {PLUM_ID_HMAC_SHA384, Bytes(131, 0xaa), longMessage,
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
        {PLUM_ID_HMAC_SHA512, jefe, question,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
         "caeab1a34d4a6b4b636e070a38bce737"},
        {PLUM_ID_HMAC_SHA512, Bytes(131, 0xaa), longMessage,
         "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e52"
         "95e64f73f63f0aec8b915a985d786598"},
    };
    // Every case splits the message after 3 bytes, so the state must carry across updates.
    for (const Case& c : cases)
        EXPECT_EQ(ToHex(Mac(c.id, c.key, c.message, 3)), c.mac) << c.id;
}

TEST(Hmac, RandomKeysAndMessagesEqualOpenSsl)
{
    // Key lengths straddle the 64-byte block of MD5, SHA-1 and SHA-256 and the 128-byte block of
    // SHA-384 and SHA-512, so keys are padded, fit exactly, or are hashed first. Length 0 tries an
    // empty key, and data is 3 * keyLength + 1 bytes, so it is never empty.
    for (uint32_t id = PLUM_ID_HMAC_MD5; id <= PLUM_ID_HMAC_SHA512; ++id) {
        for (size_t keyLength : {0, 1, 63, 64, 65, 127, 128, 129, 200}) {
            Bytes key = RandomTestBytes(keyLength), data = RandomTestBytes(keyLength * 3 + 1);
            Bytes want(64);
            unsigned length = 0;
            HMAC(HmacDigest(id), key.data(), int(key.size()), data.data(), data.size(), want.data(), &length);
            want.resize(length);
            EXPECT_EQ(ToHex(Mac(id, key, data)), ToHex(want)) << id << ", key of " << keyLength;
        }
    }
}

// Reference AES-CMAC through the EVP_MAC interface with the AES-128-CBC cipher, so keys here are
// 16 bytes.
Bytes OpenSslCmac(const Bytes& key, const Bytes& data)
{
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    char cipher[] = "AES-128-CBC";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0), OSSL_PARAM_END};
    EVP_MAC_init(ctx, key.data(), key.size(), params);
    EVP_MAC_update(ctx, data.data(), data.size());
    Bytes out(16);
    size_t length = 0;
    EVP_MAC_final(ctx, out.data(), &length, out.size());
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    return out;
}

// The known tags for 0, 16, 40 and 64 bytes cover an empty message, one whole block, a partial
// last block and several whole blocks. CMAC finishes these cases differently.
TEST(AesCmac, PublishedExamplesAndOpenSsl)
{
    const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes message = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        size_t length;
        const char* mac;
    } cases[] = {
        {0, "bb1d6929e95937287fa37d129b756746"},
        {16, "070a16b46b4d4144f79bdd9dd04a287c"},
        {40, "dfa66747de9ae63030ca32611497c827"},
        {64, "51f0bebf7e3b9d92fc49741779363cfe"},
    };
    for (const Case& c : cases) {
        Bytes m(message.begin(), message.begin() + long(c.length));
        EXPECT_EQ(ToHex(Mac(PLUM_ID_AES_CMAC, key, m)), c.mac) << c.length;
    }
    EXPECT_EQ(ToHex(Mac(PLUM_ID_AES_CMAC, key, message, 16)), cases[3].mac) << "16 + 48 bytes";

    // Random lengths around the 16-byte block, each split at length / 3: 1 gives 0 (a single
    // update), and 100 gives 33.
    for (size_t length : {1, 15, 17, 31, 32, 33, 100}) {
        Bytes k = RandomTestBytes(16), m = RandomTestBytes(length);
        EXPECT_EQ(ToHex(Mac(PLUM_ID_AES_CMAC, k, m, length / 3)), ToHex(OpenSslCmac(k, m))) << length;
    }
}

// Zero-length updates, with a real or a null pointer, leave the tag unchanged. After macFinal both
// update and final are refused until macInit runs again, and CMAC refuses a 24-byte key.
TEST(Mac, EmptyUpdatesKeyLengthsAndSpentContexts)
{
    for (uint32_t id : {uint32_t(PLUM_ID_AES_CMAC), uint32_t(PLUM_ID_HMAC_SHA1)}) {
        EngineContainer c = MakeContainer(id);
        Bytes key(16, 7), data = Text("data"), out(64), again(64);
        uint32_t length;
        ASSERT_EQ(c->macInit(c.get(), key.data(), 16), 0);
        EXPECT_EQ(c->macUpdate(c.get(), data.data(), 0), 0);
        EXPECT_EQ(c->macUpdate(c.get(), data.data(), 4), 0);
        EXPECT_EQ(c->macUpdate(c.get(), nullptr, 0), 0);
        ASSERT_EQ(c->macFinal(c.get(), out.data(), &length), 0);
        // Compared with a fresh single-update tag over the same 4 bytes.
        EXPECT_EQ(ToHex(out.data(), length), ToHex(Mac(id, key, data))) << id;
        // A finished context needs a new macInit.
        EXPECT_EQ(c->macUpdate(c.get(), data.data(), 4), PLUM_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(c->macFinal(c.get(), again.data(), &length), PLUM_ERR_INVALID_ARGUMENT);
    }
    EngineContainer cmac = MakeContainer(PLUM_ID_AES_CMAC);
    Bytes key(24);
    EXPECT_EQ(cmac->macInit(cmac.get(), key.data(), 24), PLUM_ERR_INVALID_ARGUMENT);
}

// Slots PLUM_ID_MD5 to PLUM_ID_SHA512 index mds by their offset. The streaming form (100 + 200
// bytes) and the one-shot form must both equal OpenSSL's digest of 300 bytes, and a null output is
// refused.
TEST(DigestContainer, HashSlotsEqualOpenSsl)
{
    const EVP_MD* mds[] = {EVP_md5(), EVP_sha1(), EVP_sha256(), EVP_sha384(), EVP_sha512()};
    Bytes data = RandomTestBytes(300);
    for (uint32_t id = PLUM_ID_MD5; id <= PLUM_ID_SHA512; ++id) {
        const EVP_MD* md = mds[id - PLUM_ID_MD5];
        Bytes want(size_t(EVP_MD_get_size(md))), out(64), whole(64);
        EVP_Digest(data.data(), data.size(), want.data(), nullptr, md, nullptr);
        EngineContainer c = MakeContainer(id);
        ASSERT_EQ(c->hashInit(c.get()), 0);
        ASSERT_EQ(c->hashUpdate(c.get(), data.data(), 100), 0);
        ASSERT_EQ(c->hashUpdate(c.get(), data.data() + 100, 200), 0);
        ASSERT_EQ(c->hashFinal(c.get(), out.data()), 0);
        // Only the digest's own length is compared; out has room for the largest, 64 bytes.
        EXPECT_EQ(ToHex(out.data(), want.size()), ToHex(want)) << id;
        ASSERT_EQ(c->hash(c.get(), data.data(), 300, whole.data()), 0);
        EXPECT_EQ(ToHex(whole.data(), want.size()), ToHex(want)) << id;
        EXPECT_EQ(c->hashFinal(c.get(), nullptr), PLUM_ERR_NULL_ARGUMENT);
    }
}

// setSeed copies 16 bytes into the state, which the test reads directly. generateRandom takes a
// bit count, so 20 bits write 3 whole bytes and byte 3 keeps its 0xEE fill. Each call moves the
// state, so the two calls give different bytes.
TEST(RandomContainer, GeneratesWholeBytesAndMovesItsState)
{
    EngineContainer c = MakeContainer(PLUM_ID_RANDOM);
    const Bytes seed = FromHex("000102030405060708090a0b0c0d0e0f");
    ASSERT_EQ(c->setSeed(c.get(), seed.data()), 0);
    EXPECT_EQ(ToHex(PLUM_containerState<uint8_t>(c.get()), 16), ToHex(seed));
    Bytes first(8, 0xEE), second(8, 0xEE);
    ASSERT_EQ(c->generateRandom(c.get(), 20, first.data()), 0);  // 3 bytes
    ASSERT_EQ(c->generateRandom(c.get(), 20, second.data()), 0);
    EXPECT_EQ(first[3], 0xEE);
    EXPECT_NE(ToHex(PLUM_containerState<uint8_t>(c.get()), 16), ToHex(seed));
    EXPECT_NE(ToHex(first.data(), 3), ToHex(second.data(), 3));
    EXPECT_EQ(c->setSeed(c.get(), nullptr), PLUM_ERR_NULL_ARGUMENT);
}

}  // namespace
