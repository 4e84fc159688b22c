/*
 * Tests the engine's RSA at three levels: the OAEP, PSS and PKCS#1 v1.5 encoders alone, containers
 * that hold a key to encrypt, decrypt, sign and verify, and key generation. Published vectors fix
 * the seed or salt through a test hook, and PLUM_bnModExp links padded blocks to ciphertexts and
 * signatures. Other keys come from OpenSSL, and each direction is checked against EVP_PKEY: ours
 * encrypts and theirs decrypts, and the reverse. A container is picked by modulus size and loaded
 * by rsaSetKey with n, e and d in k bytes each and a padding kind fixed for its life.
 */
#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstring>

#include "scout/crypto/engine/BigNum.h"
#include "scout/crypto/engine/Rsa.h"
#include "scout/crypto/engine/RsaPadding.h"
#include "support/EngineContainer.h"
#include "support/Hex.h"
#include "support/OpenSslBridge.h"
#include "support/Pkcs1Vectors.h"

using namespace crypto_test;

namespace {

// Seeds and salts handed to the encoders by the test hook.
Bytes hookBytes;
// Hands the encoder the preset bytes, and fails the test if the encoder asks for a different count
// than the vector holds.
void FromHook(uint8_t* out, size_t count)
{
    ASSERT_EQ(count, hookBytes.size());
    std::memcpy(out, hookBytes.data(), count);
}
// Installs the hook for one scope and removes it on destruction, so later code gets random padding
// again. hookBytes is a single global, so only one HookedRandom may be live at a time.
struct HookedRandom {
    explicit HookedRandom(const Bytes& b)
    {
        hookBytes = b;
        PLUM_setPadRandomHook(FromHook);
    }
    ~HookedRandom() { PLUM_setPadRandomHook(nullptr); }
};

// The 20-byte SHA-1 digest that every signing case here uses.
Bytes RsaSha1(const Bytes& m)
{
    Bytes d(20);
    SHA1(m.data(), m.size(), d.data());
    return d;
}

// x^y mod m over byte strings, written in k bytes.
Bytes ModExp(const Bytes& x, const Bytes& y, const Bytes& m, size_t k)
{
    auto num = [](const Bytes& b) {
        CipherMill::BigNumPtr n = CipherMill::NewBigNum(CipherMill::WordsForBytes(b.size()) + 1);
        PLUM_bnFromBytes(b.data(), b.size(), n.get());
        return n;
    };
    // r is sized by m because x^y mod m is below m; the result is written with leading zeros up to
    // k bytes.
    CipherMill::BigNumPtr r = CipherMill::NewBigNum(CipherMill::WordsForBytes(m.size()) + 1);
    EXPECT_EQ(PLUM_bnModExp(r.get(), num(x).get(), num(y).get(), num(m).get()), 0);
    Bytes out(k);
    PLUM_bnToFixedBytes(r.get(), k, out.data());
    return out;
}

// k in bytes: 64, 128 and 256 for the 512-, 1024- and 2048-bit containers. Any other size gives 0,
// which callers read as no container for that vector.
uint32_t ContainerFor(size_t k)
{
    switch (k) {
    case 64:
        return PLUM_ID_RSA512;
    case 128:
        return PLUM_ID_RSA1024;
    case 256:
        return PLUM_ID_RSA2048;
    default:
        return 0;
    }
}

// Owns the OpenSSL key; copying is deleted so pkey is freed once.
struct RsaKey {
    Bytes n, e, d;
    EVP_PKEY* pkey = nullptr;
    RsaKey() = default;
    RsaKey(const RsaKey&) = delete;
    ~RsaKey() { EVP_PKEY_free(pkey); }
};

// Big-endian, left-padded with zero bytes to k.
Bytes Fixed(const BIGNUM* b, size_t k)
{
    Bytes out(k);
    BN_bn2binpad(b, out.data(), int(k));
    return out;
}

// A key made by OpenSSL, with its numbers for our containers.
void OpenSslKey(int bits, RsaKey& key)
{
    RSA* rsa = RSA_new();
    BnPtr e(BN_new());
    BN_set_word(e.get(), RSA_F4);
    ASSERT_EQ(RSA_generate_key_ex(rsa, bits, e.get(), nullptr), 1);
    const BIGNUM *n, *pe, *d;
    RSA_get0_key(rsa, &n, &pe, &d);
    key.n = Fixed(n, size_t(bits / 8));
    key.e = Fixed(pe, size_t(bits / 8));
    key.d = Fixed(d, size_t(bits / 8));
    key.pkey = EVP_PKEY_new();
    EVP_PKEY_assign_RSA(key.pkey, rsa);
}

// If no container fits the key size, this records a failure but still returns.
EngineContainer Loaded(const RsaKey& key, uint32_t padding)
{
    EngineContainer c = MakeContainer(ContainerFor(key.n.size()));
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(c->rsaSetKey(c.get(), padding, key.n.data(), uint32_t(key.n.size()), key.e.data(), uint32_t(key.e.size()),
                           key.d.data(), uint32_t(key.d.size())),
              0);
    return c;
}

// Returns the ciphertext cut to the produced length, or empty on failure with the code in *rc when
// asked. 512 bytes covers any modulus up to 4096 bits.
Bytes Encrypt(CipherMillContainer* c, const Bytes& in, int* rc = nullptr)
{
    Bytes out(512);
    uint32_t produced = 0;
    int r = c->rsaEncrypt(c, in.data(), uint32_t(in.size()), out.data(), &produced);
    if (rc)
        *rc = r;
    out.resize(r ? 0 : produced);
    return out;
}

Bytes Decrypt(CipherMillContainer* c, const Bytes& in, int* rc = nullptr)
{
    Bytes out(512);
    uint32_t produced = 0;
    int r = c->rsaDecrypt(c, in.data(), uint32_t(in.size()), out.data(), &produced);
    if (rc)
        *rc = r;
    out.resize(r ? 0 : produced);
    return out;
}

Bytes RsaSign(CipherMillContainer* c, const Bytes& digest)
{
    Bytes out(512);
    uint32_t produced = 0;
    EXPECT_EQ(c->sign(c, digest.data(), uint32_t(digest.size()), out.data(), &produced), 0);
    out.resize(produced);
    return out;
}

// The call itself must return 0; the signature's result comes back in outcome, 0 meaning verified.
// It starts at 1 so that an unwritten outcome never reads as success.
int Verify(CipherMillContainer* c, const Bytes& digest, const Bytes& signature)
{
    int outcome = 1;
    EXPECT_EQ(
        c->verify(c, digest.data(), uint32_t(digest.size()), signature.data(), uint32_t(signature.size()), &outcome),
        0);
    return outcome;
}

struct PkeyCtx {
    EVP_PKEY_CTX* ctx;
    explicit PkeyCtx(EVP_PKEY* key) : ctx(EVP_PKEY_CTX_new(key, nullptr)) {}
    ~PkeyCtx() { EVP_PKEY_CTX_free(ctx); }
};

// Mirrors the engine's fixed choices: SHA-1 for OAEP's hash and MGF1, and for PSS SHA-1 MGF1 with
// the given salt length.
void SetPadding(EVP_PKEY_CTX* ctx, int padding, int saltLength)
{
    EVP_PKEY_CTX_set_rsa_padding(ctx, padding);
    if (padding == RSA_PKCS1_OAEP_PADDING) {
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1());
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha1());
    }
    if (padding == RSA_PKCS1_PSS_PADDING) {
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha1());
        EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, saltLength);
    }
}

Bytes EvpEncrypt(EVP_PKEY* key, int padding, const Bytes& in)
{
    PkeyCtx p(key);
    EVP_PKEY_encrypt_init(p.ctx);
    SetPadding(p.ctx, padding, 0);
    size_t len = 512;
    Bytes out(len);
    EXPECT_EQ(EVP_PKEY_encrypt(p.ctx, out.data(), &len, in.data(), in.size()), 1);
    out.resize(len);
    return out;
}

// Empty when OpenSSL refuses.
Bytes EvpDecrypt(EVP_PKEY* key, int padding, const Bytes& in)
{
    PkeyCtx p(key);
    EVP_PKEY_decrypt_init(p.ctx);
    SetPadding(p.ctx, padding, 0);
    size_t len = 512;
    Bytes out(len);
    if (EVP_PKEY_decrypt(p.ctx, out.data(), &len, in.data(), in.size()) != 1)
        return {};
    out.resize(len);
    return out;
}

// Salt length defaults to 20, the SHA-1 digest size.
Bytes EvpSign(EVP_PKEY* key, int padding, const Bytes& digest, int saltLength = 20)
{
    PkeyCtx p(key);
    EVP_PKEY_sign_init(p.ctx);
    EVP_PKEY_CTX_set_signature_md(p.ctx, EVP_sha1());
    SetPadding(p.ctx, padding, saltLength);
    size_t len = 512;
    Bytes out(len);
    EXPECT_EQ(EVP_PKEY_sign(p.ctx, out.data(), &len, digest.data(), digest.size()), 1);
    out.resize(len);
    return out;
}

bool EvpVerify(EVP_PKEY* key, int padding, const Bytes& digest, const Bytes& signature)
{
    PkeyCtx p(key);
    EVP_PKEY_verify_init(p.ctx);
    EVP_PKEY_CTX_set_signature_md(p.ctx, EVP_sha1());
    // OpenSSL's side checks PSS with salt length 20.
    SetPadding(p.ctx, padding, 20);
    return EVP_PKEY_verify(p.ctx, signature.data(), signature.size(), digest.data(), digest.size()) == 1;
}

// For each vector, the test encodes with the hooked seed, raises the block to e and compares the
// result with the published ciphertext. It then decrypts that ciphertext with d and decodes it.
// Where a container of that size exists it must match end to end, which works because the hook
// also feeds the container's padding.
TEST(RsaPadding, PublishedOaepVectors)
{
    for (const Pkcs1Vector& v : kOaepVectors) {
        Bytes n = FromHex(v.n), e = FromHex(v.e), d = FromHex(v.d), message = FromHex(v.message),
              expected = FromHex(v.result);
        const uint32_t k = uint32_t(n.size());
        HookedRandom hook(FromHex(v.seedOrSalt));
        Bytes block(k);
        uint32_t length = 0;
        ASSERT_EQ(
            PLUM_oaepPad(block.data(), &length, message.data(), uint32_t(message.size()), PLUM_PAD_MODE_ENCODE, k), 0);
        EXPECT_EQ(length, k);
        EXPECT_EQ(ToHex(ModExp(block, e, n, k)), ToHex(expected)) << v.name;
        Bytes decoded(k);
        ASSERT_EQ(PLUM_oaepPad(decoded.data(), &length, ModExp(expected, d, n, k).data(), k, PLUM_PAD_MODE_DECODE, k),
                  0);
        decoded.resize(length);
        EXPECT_EQ(ToHex(decoded), ToHex(message)) << v.name;

        if (uint32_t id = ContainerFor(k)) {
            EngineContainer c = MakeContainer(id);
            ASSERT_EQ(c->rsaSetKey(c.get(), PLUM_RSA_PAD_OAEP, n.data(), k, e.data(), uint32_t(e.size()), d.data(),
                                   uint32_t(d.size())),
                      0);
            EXPECT_EQ(ToHex(Encrypt(c.get(), message)), ToHex(expected)) << v.name;
            EXPECT_EQ(ToHex(Decrypt(c.get(), expected)), ToHex(message)) << v.name;
        }
    }
}

TEST(RsaPadding, PublishedPssVectors)
{
    for (const Pkcs1Vector& v : kPssVectors) {
        Bytes n = FromHex(v.n), e = FromHex(v.e), d = FromHex(v.d), hash = RsaSha1(FromHex(v.message)),
              expected = FromHex(v.result);
        const uint32_t k = uint32_t(n.size());
        // bits is the modulus's exact bit length, because PSS encodes into bits - 1 bits.
        const uint32_t bits = uint32_t(BN_num_bits(BnFromHex(v.n).get()));
        HookedRandom hook(FromHex(v.seedOrSalt));
        Bytes block(k);
        ASSERT_EQ(PLUM_pssPad(block.data(), nullptr, 0, hash.data(), bits, PLUM_PAD_MODE_ENCODE), 0);
        // The encoded block is (bits - 1 + 7) / 8 = (bits + 6) / 8 bytes: 128 for a 1024-bit
        // modulus, 129 for a 1025-bit one.
        block.resize((bits + 6) / 8);
        EXPECT_EQ(ToHex(ModExp(block, d, n, k)), ToHex(expected)) << v.name;
        // Recovering the block with e and decoding it is the verify path.
        Bytes em = ModExp(expected, e, n, k);
        EXPECT_EQ(PLUM_pssPad(nullptr, em.data(), k, hash.data(), bits, PLUM_PAD_MODE_DECODE), 0) << v.name;
        em[k - 1] ^= 1;  // the last byte is no longer 0xBC
        EXPECT_EQ(PLUM_pssPad(nullptr, em.data(), k, hash.data(), bits, PLUM_PAD_MODE_DECODE), PLUM_ERR_VERIFY_FAILED);

        if (uint32_t id = ContainerFor(k)) {
            EngineContainer c = MakeContainer(id);
            ASSERT_EQ(c->rsaSetKey(c.get(), PLUM_RSA_PAD_PSS, n.data(), k, e.data(), uint32_t(e.size()), d.data(),
                                   uint32_t(d.size())),
                      0);
            EXPECT_EQ(ToHex(RsaSign(c.get(), hash)), ToHex(expected)) << v.name;
            EXPECT_EQ(Verify(c.get(), hash, expected), 0) << v.name;
        }
    }
}

TEST(Rsa, PaddingsInteroperateWithOpenSsl)
{
    for (int bits : {1024, 2048}) {
        RsaKey key;
        OpenSslKey(bits, key);
        Bytes message = RandomTestBytes(40), digest = RsaSha1(message);

        struct Scheme {
            uint32_t ours;
            int theirs;
        } encryption[] = {{PLUM_RSA_PAD_OAEP, RSA_PKCS1_OAEP_PADDING}, {PLUM_RSA_PAD_PKCS1_ENCRYPT, RSA_PKCS1_PADDING}};
        for (const Scheme& s : encryption) {
            EngineContainer c = Loaded(key, s.ours);
            Bytes ours = Encrypt(c.get(), message);
            // The ciphertext fills the whole modulus length k.
            EXPECT_EQ(ours.size(), key.n.size());
            EXPECT_EQ(ToHex(EvpDecrypt(key.pkey, s.theirs, ours)), ToHex(message)) << bits << " " << s.ours;
            EXPECT_EQ(ToHex(Decrypt(c.get(), EvpEncrypt(key.pkey, s.theirs, message))), ToHex(message))
                << bits << " " << s.ours;
        }

        EngineContainer pss = Loaded(key, PLUM_RSA_PAD_PSS);
        // OpenSSL checks salt length 20, so our PSS signer must use 20-byte salts.
        EXPECT_TRUE(EvpVerify(key.pkey, RSA_PKCS1_PSS_PADDING, digest, RsaSign(pss.get(), digest))) << bits;
        // Any salt length verifies here.
        for (int salt : {20, 0, 32})
            EXPECT_EQ(Verify(pss.get(), digest, EvpSign(key.pkey, RSA_PKCS1_PSS_PADDING, digest, salt)), 0) << salt;

        EngineContainer v15 = Loaded(key, PLUM_RSA_PAD_PKCS1_SIGN);
        EXPECT_TRUE(EvpVerify(key.pkey, RSA_PKCS1_PADDING, digest, RsaSign(v15.get(), digest))) << bits;
        Bytes theirs = EvpSign(key.pkey, RSA_PKCS1_PADDING, digest);
        EXPECT_EQ(Verify(v15.get(), digest, theirs), 0);
        Bytes other = digest;
        // Flipping the digest's top bit must fail both the v1.5 and the PSS verify.
        other[0] ^= 0x80;
        EXPECT_EQ(Verify(v15.get(), other, theirs), PLUM_ERR_VERIFY_FAILED);
        EXPECT_EQ(Verify(pss.get(), other, RsaSign(pss.get(), digest)), PLUM_ERR_VERIFY_FAILED);
    }
}

// For k = 128, v1.5 takes up to k - 11 = 117 bytes and OAEP with SHA-1 up to k - 2 * 20 - 2 = 86,
// and one byte more gets PLUM_ERR_MESSAGE_TOO_LONG. Unpadded input longer than k is refused, and a
// signing padding refuses to encrypt.
TEST(Rsa, MessageLengthLimits)
{
    RsaKey key;
    OpenSslKey(1024, key);
    const size_t k = 128;
    struct Case {
        uint32_t padding;
        size_t length;
        int rc;
    } cases[] = {
        {PLUM_RSA_PAD_PKCS1_ENCRYPT, k - 11, 0},
        {PLUM_RSA_PAD_PKCS1_ENCRYPT, k - 10, PLUM_ERR_MESSAGE_TOO_LONG},
        {PLUM_RSA_PAD_OAEP, k - 42, 0},
        {PLUM_RSA_PAD_OAEP, k - 41, PLUM_ERR_MESSAGE_TOO_LONG},
        {PLUM_RSA_PAD_OAEP, k + 1, PLUM_ERR_MESSAGE_TOO_LONG},
        {PLUM_RSA_PAD_NONE, k + 1, PLUM_ERR_MESSAGE_TOO_LONG},
        {PLUM_RSA_PAD_PKCS1_SIGN, 20, PLUM_ERR_INVALID_ARGUMENT},  // not an encryption padding
    };
    for (const Case& c : cases) {
        EngineContainer rsa = Loaded(key, c.padding);
        Bytes message = RandomTestBytes(c.length);
        int rc = 1;
        Bytes cipher = Encrypt(rsa.get(), message, &rc);
        EXPECT_EQ(rc, c.rc) << c.padding << " " << c.length;
        // Only messages that were accepted are taken through the round trip.
        if (!rc) {
            EXPECT_EQ(ToHex(Decrypt(rsa.get(), cipher)), ToHex(message));
        }
    }
    // Paddings that cannot fit their structure into small blocks.
    Bytes out(64), hash(20);
    uint32_t length;
    EXPECT_EQ(PLUM_oaepPad(out.data(), &length, hash.data(), 0, PLUM_PAD_MODE_ENCODE, 42), PLUM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PLUM_pssPad(out.data(), nullptr, 0, hash.data(), 42 * 8, PLUM_PAD_MODE_ENCODE),
              PLUM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PLUM_pkcs1v15SigPad(out.data(), nullptr, 0, hash.data(), PLUM_PAD_MODE_ENCODE, 37),
              PLUM_ERR_INVALID_ARGUMENT);
}

// A message that starts with zero bytes must come back with those zeros intact. The PSS loop
// varies two digest bytes until a signature starts with 0x00. A signature below n is under 2^(8k -
// 8) at least once in 256 tries, so 4000 tries leave ample margin.
TEST(Rsa, MessagesKeepLeadingZerosAndOutputsAreWholeBlocks)
{
    RsaKey key;
    OpenSslKey(512, key);
    const Bytes message = FromHex("0000000102");
    for (uint32_t padding : {PLUM_RSA_PAD_OAEP, PLUM_RSA_PAD_PKCS1_ENCRYPT}) {
        EngineContainer c = Loaded(key, padding);
        Bytes cipher = Encrypt(c.get(), message);
        EXPECT_EQ(ToHex(Decrypt(c.get(), cipher)), ToHex(message)) << padding;
    }
    // Signatures below 2^(8k - 8) are still written in k bytes, and OpenSSL,
    // which wants exactly k bytes, takes them; the shorter form is accepted here.
    EngineContainer pss = Loaded(key, PLUM_RSA_PAD_PSS);
    Bytes digest = RsaSha1(message);
    bool sawLeadingZero = false;
    for (int i = 0; i < 4000 && !sawLeadingZero; ++i) {
        digest[0] = uint8_t(i);
        digest[1] = uint8_t(i >> 8);
        Bytes sig = RsaSign(pss.get(), digest);
        // The signature must fill 64 bytes, zero-padded in front.
        ASSERT_EQ(sig.size(), 64u);
        if (sig[0] != 0)
            continue;
        sawLeadingZero = true;
        EXPECT_TRUE(EvpVerify(key.pkey, RSA_PKCS1_PSS_PADDING, digest, sig));
        // The same signature with its leading zero dropped must still verify here.
        EXPECT_EQ(Verify(pss.get(), digest, Bytes(sig.begin() + 1, sig.end())), 0);
    }
    EXPECT_TRUE(sawLeadingZero);
}

// Hand-built v1.5 blocks are raised to d by the unpadded container to make signatures, and only
// the exact expected block may verify.
TEST(Rsa, Pkcs1SignatureBlockMustBeExactlyTheExpectedOne)
{
    RsaKey key;
    OpenSslKey(1024, key);
    const size_t k = 128;
    Bytes digest = RsaSha1(FromHex("616263"));
    const Bytes prefix = FromHex("3021300906052b0e03021a05000414");
    // 00 01 FF..FF 00 DigestInfo hash, with `extra` bytes after the hash.
    auto block = [&](size_t extra) {
        Bytes b(k, 0xFF);
        b[0] = 0x00;
        b[1] = 0x01;
        // t is where the 15-byte prefix starts, leaving 15 + 20 bytes for prefix and digest and
        // then extra 0xFF bytes. For k = 128 and extra 0, t = 93: the 00 separator sits at 92, the
        // prefix at 93 to 107 and the digest at 108 to 127.
        size_t t = k - 35 - extra;
        b[t - 1] = 0x00;
        std::copy(prefix.begin(), prefix.end(), b.begin() + long(t));
        std::copy(digest.begin(), digest.end(), b.begin() + long(t + 15));
        return b;
    };
    EngineContainer raw = Loaded(key, PLUM_RSA_PAD_NONE);
    EngineContainer v15 = Loaded(key, PLUM_RSA_PAD_PKCS1_SIGN);
    EXPECT_EQ(Verify(v15.get(), digest, RsaSign(raw.get(), block(0))), 0);
    EXPECT_EQ(Verify(v15.get(), digest, RsaSign(raw.get(), block(4))), PLUM_ERR_VERIFY_FAILED);
    Bytes b = block(0);
    // A 0xFE inside the run of 0xFF must fail, just as trailing bytes do.
    b[5] = 0xFE;
    EXPECT_EQ(Verify(v15.get(), digest, RsaSign(raw.get(), b)), PLUM_ERR_VERIFY_FAILED);
    EXPECT_EQ(PLUM_pkcs1v15SigPad(nullptr, b.data(), uint32_t(k), digest.data(), PLUM_PAD_MODE_DECODE, k),
              PLUM_ERR_VERIFY_FAILED);
    // Block type 02 gets PLUM_ERR_INVALID_ARGUMENT rather than a verify failure.
    b[1] = 0x02;
    EXPECT_EQ(PLUM_pkcs1v15SigPad(nullptr, b.data(), uint32_t(k), digest.data(), PLUM_PAD_MODE_DECODE, k),
              PLUM_ERR_INVALID_ARGUMENT);
}

// The unpadded container signs a 100-byte value directly, and a single flipped bit must then fail.
TEST(Rsa, RawVerificationAndDigestLengths)
{
    RsaKey key;
    OpenSslKey(1024, key);
    EngineContainer raw = Loaded(key, PLUM_RSA_PAD_NONE);
    Bytes value = RandomTestBytes(100);
    Bytes sig = RsaSign(raw.get(), value);
    EXPECT_EQ(Verify(raw.get(), value, sig), 0);
    value[99] ^= 1;
    EXPECT_EQ(Verify(raw.get(), value, sig), PLUM_ERR_VERIFY_FAILED);

    // Only a 20-byte digest has an encoding; an MD5 digest is refused, not over-read.
    EngineContainer pss = Loaded(key, PLUM_RSA_PAD_PSS);
    Bytes md5(16), out(128);
    uint32_t produced;
    int outcome;
    EXPECT_EQ(pss->sign(pss.get(), md5.data(), 16, out.data(), &produced), PLUM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(pss->verify(pss.get(), md5.data(), 16, out.data(), 128, &outcome), PLUM_ERR_INVALID_ARGUMENT);
    EngineContainer enc = Loaded(key, PLUM_RSA_PAD_OAEP);
    // An OAEP container refuses to sign at all.
    EXPECT_EQ(enc->sign(enc.get(), out.data(), 20, out.data(), &produced), PLUM_ERR_INVALID_ARGUMENT);
}

// Over 200 encodings, every filler byte from 2 to k - 3 must be non-zero. 00 02 leads the block,
// 00 sits at k - 2, and the one-byte message 0x42 fills k - 1.
TEST(Rsa, Pkcs1EncryptionPaddingHoldsNoZeroByte)
{
    // 300-byte blocks reach the positions 256 and 257, where p (p - 1) is 0 mod 256.
    const uint32_t k = 300;
    Bytes block(k), message = {0x42};
    for (int i = 0; i < 200; ++i) {
        uint32_t length;
        ASSERT_EQ(PLUM_pkcs1v15EncPad(block.data(), &length, message.data(), 1, PLUM_PAD_MODE_ENCODE, k), 0);
        ASSERT_EQ(block[0], 0x00);
        ASSERT_EQ(block[1], 0x02);
        for (uint32_t p = 2; p < k - 2; ++p)
            ASSERT_NE(block[p], 0) << "position " << p;
        ASSERT_EQ(block[k - 2], 0x00);
    }
}

// p and q from n, e and d.
void Factor(const BIGNUM* n, const BIGNUM* e, const BIGNUM* d, BIGNUM* p, BIGNUM* q)
{
    BnCtxPtr ctx(BN_CTX_new());
    BnPtr t(BN_new()), g(BN_new()), x(BN_new()), y(BN_new()), one(BN_new());
    BN_one(one.get());
    // t = e d - 1 is a multiple of (p - 1)(q - 1); halving it until it is odd gives the start for
    // the square-root search.
    BN_mul(t.get(), e, d, ctx.get());
    BN_sub_word(t.get(), 1);
    while (!BN_is_odd(t.get()))
        BN_rshift1(t.get(), t.get());
    // Tries bases 2, 3 and so on until one yields a square root of 1 that splits n.
    for (BN_ULONG a = 2;; ++a) {
        BN_set_word(g.get(), a);
        BN_mod_exp(x.get(), g.get(), t.get(), n, ctx.get());
        // Square until 1; the last value before 1 that is not -1 splits n.
        for (int i = 0; i < 4096 && !BN_is_one(x.get()); ++i) {
            BN_mod_sqr(y.get(), x.get(), n, ctx.get());
            BN_sub_word(x.get(), 1);
            if (BN_is_one(y.get()) && !BN_is_zero(x.get())) {
                // x already holds the root minus 1, so roots 1 and n - 1 give gcd n or 1 and are
                // skipped by the checks below.
                BN_gcd(p, x.get(), n, ctx.get());
                if (!BN_is_one(p) && BN_cmp(p, n) != 0) {
                    BN_div(q, nullptr, n, p, ctx.get());
                    return;
                }
            }
            // Restores x as the square for the next round, undoing the subtraction.
            BN_copy(x.get(), y.get());
        }
    }
}

// Generates keys with a random exponent or with 65537, then checks their sizes. It also checks
// that n factors into p and q with e d = 1 mod (p - 1)(q - 1), and that RSA_check_key accepts the
// key with CRT values derived from d.
TEST(Rsa, GeneratedKeysAreSound)
{
    struct Case {
        uint32_t id;
        bool randomExponent;
    } cases[] = {{PLUM_ID_RSA512, true}, {PLUM_ID_RSA1024, true}, {PLUM_ID_RSA1024, false}, {PLUM_ID_RSA2048, false}};
    BnCtxPtr ctx(BN_CTX_new());
    for (const Case& c : cases) {
        EngineContainer rsa = MakeContainer(c.id);
        const size_t k = PLUM_rsaModulusBytes(c.id);
        Bytes n(k), e(k), d(k);
        uint32_t nl = 0, el = 0, dl = 0;
        if (c.randomExponent) {
            ASSERT_EQ(rsa->rsaGenerateKey(rsa.get(), PLUM_RSA_PAD_OAEP, n.data(), &nl, e.data(), &el, d.data(), &dl),
                      0);
            // The random exponent is written in the full k bytes.
            EXPECT_EQ(el, k);
        } else {
            e = FromHex("010001");
            ASSERT_EQ(rsa->rsaGenerateKeyWithExponent(rsa.get(), PLUM_RSA_PAD_OAEP, e.data(), 3, n.data(), &nl,
                                                      d.data(), &dl),
                      0);
        }
        EXPECT_EQ(nl, k);
        EXPECT_EQ(dl, k);
        BnPtr N(BN_bin2bn(n.data(), int(k), nullptr)), E(BN_bin2bn(e.data(), int(e.size()), nullptr)),
            D(BN_bin2bn(d.data(), int(k), nullptr));
        EXPECT_EQ(BN_num_bits(N.get()), int(8 * k));
        EXPECT_TRUE(BN_is_odd(E.get()));
        // e stays at least 8 bits shorter than the modulus.
        EXPECT_LE(BN_num_bits(E.get()), int(8 * k - 8));

        // n = p q with e d = 1 mod (p - 1)(q - 1), and OpenSSL's own check.
        BnPtr p(BN_new()), q(BN_new()), phi(BN_new()), p1(BN_new()), q1(BN_new()), ed(BN_new());
        Factor(N.get(), E.get(), D.get(), p.get(), q.get());
        BN_sub(p1.get(), p.get(), BN_value_one());
        BN_sub(q1.get(), q.get(), BN_value_one());
        BN_mul(phi.get(), p1.get(), q1.get(), ctx.get());
        BN_mod_mul(ed.get(), E.get(), D.get(), phi.get(), ctx.get());
        EXPECT_TRUE(BN_is_one(ed.get()));
        RSA* r = RSA_new();
        // The RSA_set0_* calls take ownership of these, and RSA_free releases them.
        BIGNUM *dmp1 = BN_new(), *dmq1 = BN_new(), *iqmp = BN_new();
        BN_mod(dmp1, D.get(), p1.get(), ctx.get());
        BN_mod(dmq1, D.get(), q1.get(), ctx.get());
        BN_mod_inverse(iqmp, q.get(), p.get(), ctx.get());
        RSA_set0_key(r, BN_dup(N.get()), BN_dup(E.get()), BN_dup(D.get()));
        RSA_set0_factors(r, BN_dup(p.get()), BN_dup(q.get()));
        RSA_set0_crt_params(r, dmp1, dmq1, iqmp);
        EXPECT_EQ(RSA_check_key(r), 1) << c.id;
        RSA_free(r);

        // The context holds the new key.
        Bytes message = RandomTestBytes(10);
        EXPECT_EQ(ToHex(Decrypt(rsa.get(), Encrypt(rsa.get(), message))), ToHex(message));
    }
    // Exponents that can never give a key are refused at once.
    EngineContainer rsa = MakeContainer(PLUM_ID_RSA512);
    Bytes n(64), d(64);
    uint32_t nl, dl;
    // 0x010000 is even and 0x01 is 1; neither can serve as an RSA exponent, so both are refused at
    // once.
    for (const char* e : {"010000", "01"})
        EXPECT_EQ(rsa->rsaGenerateKeyWithExponent(rsa.get(), 0, FromHex(e).data(), uint32_t(FromHex(e).size()),
                                                  n.data(), &nl, d.data(), &dl),
                  PLUM_ERR_INVALID_ARGUMENT)
            << e;
}

}  // namespace
