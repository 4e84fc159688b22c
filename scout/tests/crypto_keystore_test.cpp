/*
 * Tests the store's building blocks directly: AES key wrap against the RFC 3394 vectors and
 * OpenSSL, key records serialised in plain and protected form, copying, comparing, splitting and
 * joining records, the key store's import, get, protect and delete, and the search tree behind it.
 * Helpers build deterministic RSA, EC and symmetric records. Schedule keeps one random key for the
 * whole run so that separately built encrypt and decrypt schedules match. The KeyStoreTest fixture
 * creates a fresh store per test and checks that destroying it clears the pointer.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>

#include "scout/crypto/engine/KeyStore.h"
#include "support/OpenSsl.h"

namespace {

// RFC 3394 section 4: key-encryption keys 000102... and key data 00112233...
struct WrapVector {
    int kekBits;
    int dataBytes;
    const char* wrapped;
};
const WrapVector Rfc3394[] = {
    {128, 16, "1fa68b0a8112b447aef34bd8fb5a7b829d3e862371d2cfe5"},
    {192, 16, "96778b25ae6ca435f92b5b97c050aed2468ab8a17ad84e5d"},
    {256, 16, "64e8c3f9ce0f5ba263e9777905818a2a93c8191e7d6e8ae7"},
    {192, 24, "031d33264e15d33268f24ec260743edce1c6c7ddee725a936ba814915c6762d2"},
    {256, 24, "a8f9bc1612c68b3ff6e6f4fbe30e71e4769c8b80a32cb8958cd5d17d6b254da1"},
    {256, 32, "28c9f404c4b810f4cbccb35cfb87f8263f5786e2d80ed326cbc7f0e71a99f43bfb988b9b7a02dd21"},
};

// Returns n bytes counting up from `first`, wrapping past 255.
Bytes Counting(int n, uint8_t first = 0)
{
    Bytes b(n);
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// Truncates the fixed 32-byte key data to its first n bytes.
Bytes KeyData(int n)
{
    Bytes b = FromHex("00112233445566778899aabbccddeeff000102030405060708090a0b0c0d0e0f");
    b.resize(n);
    return b;
}

// Picks the OpenSSL wrap cipher from the key-encryption key's size; any size other than 16 or 24
// selects AES-256.
Bytes OpenSslWrap(const Bytes& kek, const Bytes& data)
{
    const EVP_CIPHER* c = kek.size() == 16   ? EVP_aes_128_wrap()
                          : kek.size() == 24 ? EVP_aes_192_wrap()
                                             : EVP_aes_256_wrap();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // OpenSSL refuses its wrap ciphers in an EVP context unless this flag is set.
    EVP_CIPHER_CTX_set_flags(ctx, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    EVP_EncryptInit_ex(ctx, c, nullptr, kek.data(), nullptr);
    // Sized 16 over the data although wrap output is data + 8. With a null IV OpenSSL uses the
    // default wrap IV, and everything comes out of the update, so no final call is made.
    Bytes out(data.size() + 16);
    int n = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
    EVP_CIPHER_CTX_free(ctx);
    out.resize(n);
    return out;
}

TEST(KeyWrap, Rfc3394VectorsAndOpenSsl)
{
    for (const auto& v : Rfc3394) {
        Bytes kek = Counting(v.kekBits / 8), data = KeyData(v.dataBytes);
        PLUM_KmmAesKey enc, dec;
        // The return value is the AES round count, 6 + bits/32: 10, 12 and 14 for 128, 192 and
        // 256-bit keys.
        ASSERT_EQ(6 + v.kekBits / 32, PLUM_kmmAesSetEncryptKey(kek.data(), v.kekBits, &enc));
        ASSERT_EQ(6 + v.kekBits / 32, PLUM_kmmAesSetDecryptKey(kek.data(), v.kekBits, &dec));
        // Wrapping adds one 8-byte block, and the return value is that output length.
        Bytes wrapped(data.size() + 8);
        ASSERT_EQ(int(wrapped.size()), PLUM_keyWrap(&enc, nullptr, wrapped.data(), data.data(), data.size()));
        EXPECT_EQ(v.wrapped, ToHex(wrapped));
        // The result must agree with OpenSSL as well as with the vector.
        EXPECT_EQ(ToHex(OpenSslWrap(kek, data)), ToHex(wrapped));
        Bytes back(data.size());
        ASSERT_EQ(int(data.size()), PLUM_keyUnwrap(&dec, nullptr, back.data(), wrapped.data(), wrapped.size()));
        EXPECT_EQ(data, back);
    }
}

TEST(KeyWrap, TamperingLengthsAndKeys)
{
    Bytes kek = Counting(16), data = KeyData(16);
    PLUM_KmmAesKey enc, dec;
    PLUM_kmmAesSetEncryptKey(kek.data(), 128, &enc);
    PLUM_kmmAesSetDecryptKey(kek.data(), 128, &dec);
    Bytes wrapped(24), back(16);
    PLUM_keyWrap(&enc, nullptr, wrapped.data(), data.data(), 16);
    // Flipping any single bit of the 24 wrapped bytes fails the integrity check. Unwrap then
    // returns 0 and fills the output with 0xCC instead of leaving partly decrypted bytes.
    for (size_t i = 0; i < wrapped.size(); ++i) {
        Bytes changed = wrapped;
        changed[i] ^= 0x01;
        ASSERT_EQ(0, PLUM_keyUnwrap(&dec, nullptr, back.data(), changed.data(), 24)) << i;
        ASSERT_EQ(Bytes(16, 0xCC), back);
    }
    // A single 8-byte block wraps and unwraps.
    Bytes eight = KeyData(8), w8(16), b8(8);
    ASSERT_EQ(16, PLUM_keyWrap(&enc, nullptr, w8.data(), eight.data(), 8));
    ASSERT_EQ(8, PLUM_keyUnwrap(&dec, nullptr, b8.data(), w8.data(), 16));
    EXPECT_EQ(eight, b8);
    // Refused inputs return -1: zero data, data that is not a multiple of 8 (12), and wrapped
    // input of only 8 bytes.
    EXPECT_EQ(-1, PLUM_keyWrap(&enc, nullptr, w8.data(), eight.data(), 0));
    EXPECT_EQ(-1, PLUM_keyWrap(&enc, nullptr, w8.data(), eight.data(), 12));
    EXPECT_EQ(-1, PLUM_keyUnwrap(&dec, nullptr, b8.data(), w8.data(), 8));
    // Key setup returns -1 for a missing key and -2 for an unsupported bit length.
    EXPECT_EQ(-1, PLUM_kmmAesSetEncryptKey(nullptr, 128, &enc));
    EXPECT_EQ(-2, PLUM_kmmAesSetEncryptKey(kek.data(), 160, &enc));
}

// The key bytes count up from `first`; `length` must fit the record's key array.
PLUM_SymmetricKey Symmetric(uint32_t flags, int length, uint8_t first = 1)
{
    PLUM_SymmetricKey k{};
    k.flags = flags;
    k.length = uint32_t(length);
    for (int i = 0; i < length; ++i)
        k.key[i] = static_cast<uint8_t>(first + i);
    return k;
}

PLUM_RsaKey Rsa(bool withCrt)
{
    // Each call wipes the static record and refills it, and the caller gets it by value. Without
    // CRT, the loop stops at PLUM_RSA_P, so that entry and every one after it stay at length 0.
    // Component i holds bytes 17*i + b, so no two components share content.
    static PLUM_RsaKey k;
    std::memset(&k, 0, sizeof k);
    k.flags = PLUM_CLASS_RSA | PLUM_KEY_PUBLIC | PLUM_KEY_PRIVATE;
    const uint32_t lengths[8] = {128, 128, 3, 64, 64, 64, 64, 64};
    for (int i = 0; i < 8; ++i) {
        if (!withCrt && i >= PLUM_RSA_P)
            break;
        k.c[i].length = lengths[i];
        for (uint32_t b = 0; b < lengths[i]; ++b)
            k.c[i].bytes[b] = static_cast<uint8_t>(17 * i + b);
    }
    return k;
}

PLUM_EcKey Ec(uint32_t flags)
{
    PLUM_EcKey k{};
    k.flags = flags;
    k.curve = 709;
    k.d.length = k.x.length = k.y.length = 20;
    for (int i = 0; i < 20; ++i) {
        k.d.bytes[i] = uint8_t(i + 1);
        k.x.bytes[i] = uint8_t(0x40 + i);
        k.y.bytes[i] = uint8_t(0x80 + i);
    }
    return k;
}

PLUM_KmmAesKey Schedule(bool encrypt)
{
    // One random key, generated on first use, is shared by every call, so the encrypt and decrypt
    // schedules made in separate calls fit each other.
    static const Bytes key = RandomTestBytes(16);
    PLUM_KmmAesKey ks;
    if (encrypt)
        PLUM_kmmAesSetEncryptKey(key.data(), 128, &ks);
    else
        PLUM_kmmAesSetDecryptKey(key.data(), 128, &ks);
    return ks;
}

template <class R> void ExpectProtectedRoundTrip(const R& key, uint32_t expectedSize)
{
    PLUM_KmmAesKey enc = Schedule(true), dec = Schedule(false);
    ASSERT_EQ(expectedSize, PLUM_keySerialSize(key, PLUM_KEY_PROTECTED));
    // Sixteen 0xEE sentinel bytes past the expected size catch any write beyond it.
    Bytes serial(expectedSize + 16, 0xEE);
    ASSERT_EQ(int(expectedSize), PLUM_keySerializeProtected(&enc, serial.data(), key));
    EXPECT_EQ(0xEE, serial[expectedSize]) << "nothing written past the size";
    R back;
    // The target starts as 0x55 filler, so the comparison fails unless the parse overwrote every
    // compared field.
    std::memset(&back, 0x55, sizeof back);
    ASSERT_EQ(int(expectedSize), PLUM_keyParseProtected(&dec, serial.data(), expectedSize, back));
    EXPECT_EQ(1, PLUM_keyCompare(key, back));
}

TEST(KeyRecord, SerialSizesAndRoundTrips)
{
    PLUM_SymmetricKey aes = Symmetric(PLUM_CLASS_AES | PLUM_KEY_PRIVATE, 16);
    // The plain record is 28 bytes, 12 of header and 16 of key; protecting it adds 12.
    EXPECT_EQ(28u, PLUM_keySerialSize(aes, 0));
    EXPECT_EQ(40u, PLUM_keySerialSize(aes, PLUM_KEY_PROTECTED));
    Bytes plain(28);
    ASSERT_EQ(28, PLUM_keySerialize(plain.data(), aes));
    PLUM_SymmetricKey back{};
    ASSERT_EQ(28, PLUM_keyParse(plain.data(), 28, back));
    EXPECT_EQ(1, PLUM_keyCompare(aes, back));
    ExpectProtectedRoundTrip(aes, 40);

    // Secret components whose length is not a multiple of 8, and empty ones.
    ExpectProtectedRoundTrip(Symmetric(PLUM_CLASS_RC4 | PLUM_KEY_PRIVATE, 5), 16 + 16);
    ExpectProtectedRoundTrip(Ec(PLUM_CLASS_ECDSA | 0x18), 32 + 20 + 20 + 28);
    PLUM_RsaKey rsa = Rsa(false);
    // The RSA sizes show each secret component growing by 8 when wrapped: 128 becomes 136, and
    // each 64-byte CRT part becomes 72, five of them here.
    ExpectProtectedRoundTrip(rsa, 64 + 136 + 128 + 3);
    PLUM_RsaKey full = Rsa(true);
    ExpectProtectedRoundTrip(full, 64 + 136 + 128 + 3 + 5 * 72);

    // The public components of a protected RSA string stand in clear.
    Bytes serial(PLUM_keySerialSize(full, PLUM_KEY_PROTECTED));
    PLUM_KmmAesKey enc = Schedule(true);
    PLUM_keySerializeProtected(&enc, serial.data(), full);
    Bytes n(full.c[PLUM_RSA_N].bytes, full.c[PLUM_RSA_N].bytes + 128);
    // n appears verbatim in the protected string, while d must not appear anywhere in it.
    EXPECT_NE(std::search(serial.begin(), serial.end(), n.begin(), n.end()), serial.end());
    Bytes d(full.c[PLUM_RSA_D].bytes, full.c[PLUM_RSA_D].bytes + 128);
    EXPECT_EQ(std::search(serial.begin(), serial.end(), d.begin(), d.end()), serial.end());
}

TEST(KeyRecord, MalformedSerialStringsAreRefused)
{
    PLUM_SymmetricKey aes = Symmetric(PLUM_CLASS_AES, 16), out{};
    Bytes plain(28);
    PLUM_keySerialize(plain.data(), aes);
    Bytes tooLong = plain;
    // Offset 8 holds the key length word, and 33 exceeds the 32 bytes the record has room for.
    tooLong[8] = 33;  // a length past the record's 32 bytes
    EXPECT_EQ(-1, PLUM_keyParse(tooLong.data(), tooLong.size(), out));
    EXPECT_EQ(-1, PLUM_keyParse(plain.data(), 27, out)) << "a string shorter than its length field";

    PLUM_EcKey ec = Ec(PLUM_CLASS_ECDH), ecOut{};
    Bytes ecSerial(PLUM_keySerialSize(ec, 0));
    PLUM_keySerialize(ecSerial.data(), ec);
    // Offset 36 holds x's length word, and 73 does not fit the field.
    ecSerial[16 + 20] = 73;  // x's length
    EXPECT_EQ(-1, PLUM_keyParse(ecSerial.data(), ecSerial.size(), ecOut));

    // A record whose own length exceeds its room is not serialised.
    aes.length = 40;
    EXPECT_EQ(-1, PLUM_keySerialize(plain.data(), aes));

    // A protected string with a changed wrapped byte reads back as 0xCC.
    PLUM_SymmetricKey key = Symmetric(PLUM_CLASS_AES, 16);
    PLUM_KmmAesKey enc = Schedule(true), dec = Schedule(false);
    Bytes prot(40);
    PLUM_keySerializeProtected(&enc, prot.data(), key);
    // A flipped wrapped byte is not reported as -1: parse returns 0 and the key bytes read as
    // 0xCC, matching what unwrap does.
    prot[20] ^= 1;
    PLUM_SymmetricKey bad{};
    EXPECT_EQ(0, PLUM_keyParseProtected(&dec, prot.data(), 40, bad));
    EXPECT_EQ(Bytes(16, 0xCC), Bytes(bad.key, bad.key + 16));
    // Overwriting offset 12 makes the stored wrapped length inconsistent with the record, which is
    // a malformed string and returns -1.
    prot[12] = 16;  // W that does not fit L
    EXPECT_EQ(-1, PLUM_keyParseProtected(&dec, prot.data(), 40, bad));
}

TEST(KeyRecord, CopiesCompareSplitAndJoin)
{
    PLUM_RsaKey full = Rsa(true), part;
    // The private copy keeps n and the CRT parts but drops e; the public copy then drops d and
    // restores e.
    PLUM_keyCopyPrivate(part, full);
    EXPECT_EQ(128u, part.c[PLUM_RSA_N].length) << "n stays with the private part";
    EXPECT_EQ(0u, part.c[PLUM_RSA_E].length);
    EXPECT_EQ(64u, part.c[PLUM_RSA_QINV].length);
    PLUM_keyCopyPublic(part, full);
    EXPECT_EQ(0u, part.c[PLUM_RSA_D].length);
    EXPECT_EQ(3u, part.c[PLUM_RSA_E].length);

    PLUM_EcKey ec = Ec(PLUM_CLASS_ECDSA | 0x18), copy, s1, s2, joined;
    PLUM_keyCopy(copy, ec);
    EXPECT_EQ(1, PLUM_keyCompare(ec, copy));
    copy.x.bytes[7] ^= 1;
    EXPECT_EQ(0, PLUM_keyCompare(ec, copy));

    // Split returns 0 and leaves s1 unequal to the whole key; joining s1 and s2 restores it
    // exactly.
    ASSERT_EQ(0, PLUM_keySplit(ec, s1, s2));
    EXPECT_EQ(0, PLUM_keyCompare(ec, s1));
    ASSERT_EQ(0, PLUM_keyJoin(joined, s1, s2));
    EXPECT_EQ(1, PLUM_keyCompare(ec, joined));
    // Halves that disagree on the curve, or on a field length, are refused with 6.
    s2.curve = 409;
    EXPECT_EQ(6, PLUM_keyJoin(joined, s1, s2));
    s2.curve = 709;
    s2.y.length = 19;
    EXPECT_EQ(6, PLUM_keyJoin(joined, s1, s2));
}

class KeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, PLUM_kmmCreate(&store)); }
    void TearDown() override
    {
        // Destroy takes the pointer's address and clears it.
        PLUM_kmmDestroy(&store);
        EXPECT_EQ(nullptr, store);
    }
    PLUM_KeyStore* store = nullptr;
};

// A linear congruential step; uint32_t arithmetic wraps modulo 2^32.
uint32_t Next(uint32_t x)
{
    return x * 1103515245u + 12345u;
}

TEST_F(KeyStoreTest, IdsFollowTheirSequences)
{
    uint32_t ids[2];
    for (uint32_t& id : ids) {
        PLUM_SymmetricKey k = Symmetric(PLUM_CLASS_AES | PLUM_KEY_PRIVATE, 16);
        ASSERT_EQ(0, PLUM_kmmImport(store, k.flags, &k, &id));
        EXPECT_EQ(id, k.id);
    }
    // Key ids are consecutive steps of Next from seed 481526, and data ids from seed 265948. Each
    // import advances both sequences, so the second key's data id is the second step.
    EXPECT_EQ(Next(481526), ids[0]);
    EXPECT_EQ(Next(Next(481526)), ids[1]);
    PLUM_KeyInfo info;
    ASSERT_EQ(0, PLUM_kmmKeyInfo(store, ids[1], &info));
    // Expects the second key's data id to be two steps from its seed.
    EXPECT_EQ(Next(Next(265948)), info.dataId);
    EXPECT_EQ(uint32_t(PLUM_CLASS_AES | PLUM_KEY_PRIVATE), info.flags);
    EXPECT_EQ(2u, store->keys.count);
    EXPECT_EQ(2u, store->data.count);

    // The caller's id with 0x01; a present one answers 4 and changes nothing.
    PLUM_SymmetricKey k = Symmetric(PLUM_CLASS_DES | PLUM_KEY_PRIVATE, 8);
    uint32_t mine = 77;
    ASSERT_EQ(0, PLUM_kmmImport(store, k.flags | PLUM_KEY_USE_ID, &k, &mine));
    EXPECT_EQ(77u, mine);
    ASSERT_EQ(0, PLUM_kmmKeyInfo(store, 77, &info));
    // PLUM_KEY_USE_ID only steers the import and is not kept in the stored flags.
    EXPECT_EQ(0u, info.flags & PLUM_KEY_USE_ID);
    // The refused duplicate adds nothing, as the unchanged counts of 3 show.
    EXPECT_EQ(PLUM_KMM_ID_PRESENT, PLUM_kmmImport(store, k.flags | PLUM_KEY_USE_ID, &k, &mine));
    EXPECT_EQ(3u, store->keys.count);
    EXPECT_EQ(3u, store->data.count);
}

TEST_F(KeyStoreTest, GetHandsOutOnlyTheRequestedParts)
{
    uint32_t aesId, rc4Id, rsaId, ecId;
    PLUM_SymmetricKey aes = Symmetric(PLUM_CLASS_AES | PLUM_KEY_PRIVATE, 16);
    PLUM_SymmetricKey rc4 = Symmetric(PLUM_CLASS_RC4 | PLUM_KEY_PRIVATE, 5);
    PLUM_RsaKey rsa = Rsa(true);
    PLUM_EcKey ec = Ec(PLUM_CLASS_ECDSA | 0x18);
    ASSERT_EQ(0, PLUM_kmmImport(store, aes.flags, &aes, &aesId));
    ASSERT_EQ(0, PLUM_kmmImport(store, rc4.flags | PLUM_KEY_PROTECTED, &rc4, &rc4Id));
    ASSERT_EQ(0, PLUM_kmmImport(store, rsa.flags, &rsa, &rsaId));
    ASSERT_EQ(0, PLUM_kmmImport(store, ec.flags | PLUM_KEY_PROTECTED, &ec, &ecId));

    PLUM_SymmetricKey sym;
    // Mask 0x90 returns the AES record whole, while 0x80 and 0x210 are refused as class
    // mismatches.
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x90, aesId, &sym));
    EXPECT_EQ(1, PLUM_keyCompare(aes, sym));
    // On refusal the whole output record is overwritten with 0xCC, so no earlier contents remain
    // readable.
    EXPECT_EQ(PLUM_KMM_CLASS_MISMATCH, PLUM_kmmGet(store, 0x80, aesId, &sym));
    const auto* raw = reinterpret_cast<const uint8_t*>(&sym);
    for (size_t i = 0; i < sizeof sym; ++i)
        ASSERT_EQ(0xCC, raw[i]) << "the refused record is wiped";
    EXPECT_EQ(PLUM_KMM_CLASS_MISMATCH, PLUM_kmmGet(store, 0x210, aesId, &sym)) << "another class";
    // The RC4 key was imported protected, yet this get returns it unwrapped and equal to the
    // original.
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x800, rc4Id, &sym)) << "RC4 goes out whole";
    EXPECT_EQ(1, PLUM_keyCompare(rc4, sym));

    PLUM_RsaKey r;
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x4018, rsaId, &r));
    EXPECT_EQ(1, PLUM_keyCompare(rsa, r));
    // With 0x4008 only n and e are filled; d, p and qinv come back at length 0 with 0xCC bytes,
    // and the flags drop PLUM_KEY_PRIVATE.
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x4008, rsaId, &r));
    EXPECT_EQ(128u, r.c[PLUM_RSA_N].length);
    EXPECT_EQ(3u, r.c[PLUM_RSA_E].length);
    for (int i : {PLUM_RSA_D, PLUM_RSA_P, PLUM_RSA_QINV}) {
        EXPECT_EQ(0u, r.c[i].length);
        EXPECT_EQ(0xCC, r.c[i].bytes[0]);
    }
    EXPECT_EQ(uint32_t(PLUM_CLASS_RSA | PLUM_KEY_PUBLIC), r.flags);
    // With 0x4010 the private side comes back, with e emptied and the flags reduced to
    // PLUM_KEY_PRIVATE.
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x4010, rsaId, &r));
    EXPECT_EQ(0u, r.c[PLUM_RSA_E].length);
    EXPECT_EQ(128u, r.c[PLUM_RSA_D].length);
    EXPECT_EQ(64u, r.c[PLUM_RSA_DQ].length);
    EXPECT_EQ(uint32_t(PLUM_CLASS_RSA | PLUM_KEY_PRIVATE), r.flags);

    PLUM_EcKey e;
    // EC follows the same pattern: 0x8018 returns the whole key, 0x8008 leaves d empty, and 0x8010
    // leaves y empty.
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x8018, ecId, &e));
    EXPECT_EQ(1, PLUM_keyCompare(ec, e));
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x8008, ecId, &e));
    EXPECT_EQ(0u, e.d.length);
    EXPECT_EQ(20u, e.x.length);
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x8010, ecId, &e));
    EXPECT_EQ(20u, e.d.length);
    EXPECT_EQ(0u, e.y.length);

    EXPECT_EQ(PLUM_KMM_ID_NOT_FOUND, PLUM_kmmGet(store, 0x90, 12345, &sym));
    EXPECT_EQ(PLUM_KMM_MISSING_ARGUMENT, PLUM_kmmGet(store, 0x90, aesId, nullptr));
}

TEST_F(KeyStoreTest, ProtectUnprotectAndDelete)
{
    uint32_t id;
    PLUM_EcKey ec = Ec(PLUM_CLASS_ECDH | 0x18);
    ASSERT_EQ(0, PLUM_kmmImport(store, ec.flags, &ec, &id));
    PLUM_KeyInfo info;
    PLUM_kmmKeyInfo(store, id, &info);
    // The test keeps reading through this one data node, so protect and unprotect are expected to
    // rewrite its bytes in place rather than replace the node.
    PLUM_TreeNode* data = PLUM_treeFind(&store->data, info.dataId);
    Bytes plainForm(data->value.bytes, data->value.bytes + data->value.length);

    ASSERT_EQ(0, PLUM_kmmProtect(store, id));
    PLUM_kmmKeyInfo(store, id, &info);
    EXPECT_TRUE(info.flags & PLUM_KEY_PROTECTED);
    Bytes protectedForm(data->value.bytes, data->value.bytes + data->value.length);
    EXPECT_EQ(PLUM_keySerialSize(ec, PLUM_KEY_PROTECTED), protectedForm.size());
    // Protecting twice, or unprotecting twice, is accepted and changes nothing the second time.
    ASSERT_EQ(0, PLUM_kmmProtect(store, id));
    EXPECT_EQ(protectedForm, Bytes(data->value.bytes, data->value.bytes + data->value.length)) << "no change";
    PLUM_EcKey back;
    // A get on the protected record returns the plain key.
    ASSERT_EQ(0, PLUM_kmmGet(store, 0x10018, id, &back));
    EXPECT_EQ(1, PLUM_keyCompare(ec, back));

    ASSERT_EQ(0, PLUM_kmmUnprotect(store, id));
    ASSERT_EQ(0, PLUM_kmmUnprotect(store, id));
    // Unprotecting restores the exact plain serial bytes, not merely an equal key.
    EXPECT_EQ(plainForm, Bytes(data->value.bytes, data->value.bytes + data->value.length));
    EXPECT_EQ(PLUM_KMM_ID_NOT_FOUND, PLUM_kmmProtect(store, id + 1));

    EXPECT_EQ(PLUM_KMM_ID_NOT_FOUND, PLUM_kmmDelete(store, id + 1));
    // Delete removes both the key node and its data node.
    ASSERT_EQ(0, PLUM_kmmDelete(store, id));
    EXPECT_EQ(0u, store->keys.count);
    EXPECT_EQ(0u, store->data.count);
    EXPECT_EQ(PLUM_KMM_ID_NOT_FOUND, PLUM_kmmGet(store, 0x10018, id, &back));
}

TEST(SearchTree, EraseKeepsOrderAndListsBreadthFirst)
{
    PLUM_Tree tree{};
    uint8_t byte = 1;
    // Inserting in this order builds a search tree three levels deep with 35 as the left child of
    // 40, so the breadth-first list equals the insertion order.
    for (uint32_t id : {50u, 30u, 70u, 20u, 40u, 60u, 80u, 35u})
        ASSERT_EQ(0, PLUM_treeInsert(&tree, id, &byte, 1, 0));
    EXPECT_EQ(PLUM_KMM_ID_PRESENT, PLUM_treeInsert(&tree, 40, &byte, 1, 0));
    EXPECT_EQ((std::vector<uint32_t>{50, 30, 70, 20, 40, 60, 80, 35}), PLUM_treeList(&tree));
    // The successor of 30 is the smallest id in its right subtree {40, 35}.
    ASSERT_EQ(0, PLUM_treeErase(&tree, 30));  // two children: its successor 35 takes its place
    EXPECT_EQ((std::vector<uint32_t>{50, 35, 70, 20, 40, 60, 80}), PLUM_treeList(&tree));
    // 50's successor is 60, the leftmost node under 70. As a leaf it moves up, and 70 keeps only
    // 80.
    ASSERT_EQ(0, PLUM_treeErase(&tree, 50));
    EXPECT_EQ((std::vector<uint32_t>{60, 35, 70, 20, 40, 80}), PLUM_treeList(&tree));
    EXPECT_EQ(PLUM_KMM_ID_NOT_FOUND, PLUM_treeErase(&tree, 50));
    EXPECT_EQ(6u, tree.count);
    PLUM_treeFree(&tree);
}

}  // namespace
