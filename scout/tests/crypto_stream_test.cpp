/*
 * Checks two stream ciphers, RC4 and SNOW 2.0, in two ways: through the raw context functions, and
 * through the cipher container that create_CipherMillContainer builds for an algorithm id. Each
 * raw test sets up a context from a key and draws key stream, for RC4 by encrypting zeros and for
 * SNOW by single words and 16-word blocks. Any split of the same draws must give the same stream,
 * which shows the state carries over between calls. The container tests check which key, IV and
 * length inputs cipherInit and cipherUpdate refuse, then compare accepted output with OpenSSL's
 * EVP RC4 or with the raw SNOW word stream.
 */
#include <gtest/gtest.h>

#include <memory>

#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/engine/Rc4.h"
#include "scout/crypto/engine/Snow2.h"
#include "support/OpenSsl.h"

namespace {

// Bytes 1, 2, 3, … up to length; for example KeyOf(5) is 01 02 03 04 05, the key pattern of the
// vectors below.
Bytes KeyOf(int length)
{
    Bytes key(length);
    for (int i = 0; i < length; ++i)
        key[i] = static_cast<uint8_t>(i + 1);
    return key;
}

// RFC 6229: key streams at offsets 0 and 16 for keys 01 02 03 ...
TEST(Rc4, Rfc6229KeyStreamsInOnePieceAndTwo)
{
    struct {
        int keyLength;
        const char* first32;
    } const vectors[] = {
        {5, "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {7, "293f02d47f37c9b633f2af5285feb46be620f1390d19bd84e2e0fd752031afc1"},
        {8, "97ab8a1bf0afb96132f2f67258da15a88263efdb45c4a18684ef87e6b19e5b09"},
        {16, "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
        {32, "eaa6bd25880bf93d3f5d1e4ca2611d91cfa45c9f7e714b54bdfa80027cb14380"},
    };
    for (const auto& v : vectors) {
        // Encrypting 32 zero bytes yields the bare key stream, since XOR with zero leaves each
        // key-stream byte unchanged.
        Bytes key = KeyOf(v.keyLength), zeros(32, 0), out(32);
        PLUM_Rc4Context ctx;
        ASSERT_EQ(0, PLUM_rc4SetKey(&ctx, key.data(), key.size()));
        PLUM_rc4Crypt(&ctx, zeros.data(), 32, out.data());
        EXPECT_EQ(v.first32, ToHex(out)) << v.keyLength;
        // OpenSSL's EVP RC4, given the same key and an empty IV, must produce the same 32 bytes,
        // which checks key lengths beyond the listed vectors' wording.
        EXPECT_EQ(ToHex(EvpCrypt(EVP_rc4(), true, key, {}, zeros)), ToHex(out)) << v.keyLength;
        Bytes pieces(32);
        // Re-keying resets the context; then 13 + 19 = 32 bytes drawn in two calls must equal the
        // single 32-byte call, so the cipher's indices and permutation carry over between calls.
        PLUM_rc4SetKey(&ctx, key.data(), key.size());
        PLUM_rc4Crypt(&ctx, zeros.data(), 13, pieces.data());
        PLUM_rc4Crypt(&ctx, zeros.data() + 13, 19, pieces.data() + 13);
        EXPECT_EQ(out, pieces);
    }
}

TEST(Rc4, ContainerRefusesEmptyAndLongKeys)
{
    // The unique_ptr's deleter is release_CipherMillContainer, so the container is released even
    // when an ASSERT returns early.
    std::unique_ptr<CipherMillContainer, void (*)(CipherMillContainer*)> c(create_CipherMillContainer(PLUM_ID_RC4),
                                                                           release_CipherMillContainer);
    Bytes key = KeyOf(33);
    // A zero-length key and a 33-byte key are both refused; 32 bytes, drawn from the same 33-byte
    // buffer, is accepted.
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherInit(c.get(), 0, 0, key.data(), 0, nullptr));
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherInit(c.get(), 0, 0, key.data(), 33, nullptr));
    ASSERT_EQ(0, c->cipherInit(c.get(), 0, 0, key.data(), 32, nullptr));
    Bytes msg = RandomTestBytes(50), out(50);
    uint32_t produced = 0;
    ASSERT_EQ(0, c->cipherUpdate(c.get(), msg.data(), 50, out.data(), &produced));
    EXPECT_EQ(50u, produced);
    // The reference key is the first 32 bytes of the buffer, the length cipherInit accepted.
    EXPECT_EQ(ToHex(EvpCrypt(EVP_rc4(), true, Bytes(key.begin(), key.begin() + 32), {}, msg)), ToHex(out));
}

// SNOW 2.0 with a zero IV: the first key-stream words of the published vectors.
struct SnowVector {
    int keyLength;
    uint8_t fill;  // 0x80 then zeros, or every byte 0xAA
    std::vector<uint32_t> words;
};

const SnowVector SnowVectors[] = {
    {16, 0x80, {0x8D590AE9, 0xA74A7D05, 0x6DC9CA74, 0xB72D1A45, 0x99B0A083}},
    {16, 0xAA, {0xE00982F5, 0x25F02054}},
    {32, 0x80, {0x0B5BCCE2, 0x0323E28E}},
    {32, 0xAA, {0xD9CC22FD, 0x861492D0, 0xAE6F43FB}},
};

Bytes SnowKey(const SnowVector& v)
{
    // For fill 0x80 the key is 0x80 followed by zeros, since key[0] is set next; for 0xAA every
    // byte, key[0] included, is 0xAA.
    Bytes key(v.keyLength, v.fill == 0x80 ? 0 : v.fill);
    key[0] = v.fill;
    return key;
}

TEST(Snow2, PublishedVectorsWordByWordAndInBlocks)
{
    uint8_t iv[16] = {};
    for (const auto& v : SnowVectors) {
        Bytes key = SnowKey(v);
        PLUM_SnowContext one, block, mixed;
        PLUM_snowInit(&one, key.data(), key.size(), iv);
        PLUM_snowInit(&block, key.data(), key.size(), iv);
        PLUM_snowInit(&mixed, key.data(), key.size(), iv);
        // Forty words drawn one at a time: the first few are checked against the vectors, and the
        // first 32 and 24 then serve as the reference for block and mixed draws.
        uint32_t byWord[40];
        for (uint32_t& w : byWord)
            PLUM_snowKeystreamWord(&one, &w);
        for (size_t i = 0; i < v.words.size(); ++i)
            EXPECT_EQ(v.words[i], byWord[i]) << v.keyLength << " word " << i;
        uint32_t blocks[32];
        PLUM_snowKeystreamBlock(&block, blocks);
        // A block drawn from position 0 leaves position at 0 again, so sixteen words bring the
        // position counter back to where it began.
        EXPECT_EQ(0u, block.position);
        PLUM_snowKeystreamBlock(&block, blocks + 16);
        // Two blocks must equal the first 32 single words, compared as raw bytes in memory order.
        EXPECT_EQ(Bytes((uint8_t*)byWord, (uint8_t*)(byWord + 32)), Bytes((uint8_t*)blocks, (uint8_t*)(blocks + 32)));
        // Three single words, then a block of sixteen, then single words again.
        uint32_t seq[24];
        for (int i = 0; i < 3; ++i)
            PLUM_snowKeystreamWord(&mixed, &seq[i]);
        PLUM_snowKeystreamBlock(&mixed, seq + 3);
        // After three single words and a block, position is 3 again: a block advances by sixteen
        // words without realigning the word phase.
        EXPECT_EQ(3u, mixed.position);
        // seq[3..18] came from the block; seq[19..23] are the next single words.
        for (int i = 19; i < 24; ++i)
            PLUM_snowKeystreamWord(&mixed, &seq[i]);
        EXPECT_EQ(Bytes((uint8_t*)byWord, (uint8_t*)(byWord + 24)), Bytes((uint8_t*)seq, (uint8_t*)(seq + 24)));
    }
}

TEST(Snow2, ContainerAppliesWordsMostSignificantByteFirst)
{
    std::unique_ptr<CipherMillContainer, void (*)(CipherMillContainer*)> c(create_CipherMillContainer(PLUM_ID_SNOW2),
                                                                           release_CipherMillContainer);
    Bytes key = SnowKey(SnowVectors[0]);
    uint8_t iv[16] = {};
    // A 24-byte key is refused; a null IV is refused with a separate error code; a 16-byte key
    // with an IV is accepted.
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherInit(c.get(), 0, 0, key.data(), 24, iv));
    EXPECT_EQ(PLUM_ERR_NULL_ARGUMENT, c->cipherInit(c.get(), 0, 0, key.data(), 16, nullptr));
    ASSERT_EQ(0, c->cipherInit(c.get(), 0, 0, key.data(), 16, iv));
    Bytes zeros(72, 0), out(72);
    uint32_t produced = 0;
    // An update of 6 bytes is refused; 72 bytes, eighteen whole words, is accepted.
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherUpdate(c.get(), zeros.data(), 6, out.data(), &produced));
    ASSERT_EQ(0, c->cipherUpdate(c.get(), zeros.data(), 72, out.data(), &produced));  // a block of 16, then 2 words
    EXPECT_EQ(72u, produced);
    // The first 20 bytes are the five words of SnowVectors[0], each written most significant byte
    // first, because the input is all zeros.
    EXPECT_EQ("8d590ae9a74a7d056dc9ca74b72d1a4599b0a083", ToHex(out.data(), 20));
    PLUM_SnowContext ref;
    PLUM_snowInit(&ref, key.data(), 16, iv);
    uint32_t words[18];
    for (uint32_t& w : words)
        PLUM_snowKeystreamWord(&ref, &w);
    // Word 17 lands at bytes 68 to 71 (17 × 4 = 68): its top byte must be out[68] and its low byte
    // out[71], checking byte order on the two words after the block.
    EXPECT_EQ(words[17] >> 24, out[68]);
    EXPECT_EQ(words[17] & 0xFF, out[71]);
}

}  // namespace
