/*
 * Tests of the layer's public-key entry points, checked where possible against OpenSSL: RSA OAEP
 * encryption, RSA PSS and ECDSA signatures, digests, key-pair sizes, ECDH derivation and RSA
 * wrapping of symmetric keys. The PublicKeyLayer fixture wraps each entry point in a helper that
 * runs the init and the operation and trims the output to the reported length. Public values reach
 * OpenSSL through the export forms, parsed by WordAt, RsaComponent and EcComponent. Private values
 * and derived secrets are read straight from the store through CrAL_StoreAccess. Pair and Export
 * remap the session as a side effect, so the mapping in force depends on which helper ran last.
 */
#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

#include <cstring>
#include <string>

#include "scout/crypto/engine/KeyStore.h"
#include "scout/crypto/layer/Session.h"
#include "support/Layer.h"

namespace {

// Values of the 4136-byte RSA and 240-byte elliptic-curve export forms.
uint32_t WordAt(const Bytes& form, size_t at)
{
    // Reads a big-endian word, so bytes 00 00 00 14 give 20.
    return uint32_t(form[at]) << 24 | uint32_t(form[at + 1]) << 16 | uint32_t(form[at + 2]) << 8 | form[at + 3];
}
Bytes RsaComponent(const Bytes& form, int i)
{
    // RSA slot i starts at 8 + i × 516 with a length word followed by the value; slot 1 starts at
    // 524 with its value at 528, and its length word decides how many bytes are taken.
    size_t at = 8 + size_t(i) * 516;
    return Bytes(form.begin() + long(at + 4), form.begin() + long(at + 4 + WordAt(form, at)));
}
Bytes EcComponent(const Bytes& form, int i)
{
    // Elliptic-curve slot i starts at 12 + i × 76: slot 1, x, has its length at 88 and its value
    // at 92, and slot 2, y, has them at 164 and 168.
    size_t at = 12 + size_t(i) * 76;
    return Bytes(form.begin() + long(at + 4), form.begin() + long(at + 4 + WordAt(form, at)));
}

Bytes Sha1(const Bytes& m)
{
    // The OpenSSL checks below verify against SHA-1 of the message, which is the digest the
    // layer's signatures are shown to cover.
    Bytes d(20);
    SHA1(m.data(), m.size(), d.data());
    return d;
}

class PublicKeyLayer : public LayerTest {
protected:
    uint32_t MapAsymmetric(uint32_t type, uint32_t algorithm, uint32_t padding, uint32_t keySize, uint32_t engine = 2)
    {
        // The argument between algorithm and padding is fixed at 0, and the engine is 2 unless
        // another is given.
        return C_ChangeCryptoMapping(session, type, algorithm, 0, padding, keySize, engine);
    }
    // A key pair of the asymmetric mapping's algorithm and size.
    uint32_t Pair(uint32_t algorithm, uint32_t keySize, uint32_t padding = CRAL_PAD_RSA_OAEP)
    {
        // A failed mapping or generation is recorded by EXPECT, but the test goes on with handle
        // 0.
        EXPECT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_ASYMMETRIC, algorithm, padding, keySize));
        uint32_t key = 0;
        EXPECT_EQ(CRAL_OK, C_GenerateKeyPair(session, &key));
        return key;
    }
    // The public part in its export form.
    Bytes Export(uint32_t key, uint32_t algorithm, uint32_t keySize)
    {
        // This remaps the asymmetric mapping with OAEP padding as a side effect. The 4136-byte
        // buffer fits either form and is cut to the reported length, which is 240 for a curve key.
        EXPECT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_ASYMMETRIC, algorithm, CRAL_PAD_RSA_OAEP, keySize));
        Bytes form(4136);
        uint32_t length = 0;
        EXPECT_EQ(CRAL_OK, C_WrapKey(session, 0, key, form.data(), &length));
        form.resize(length);
        return form;
    }
    uint32_t Sign(uint32_t key, const Bytes& message, Bytes& signature)
    {
        // An init failure is returned as is and leaves signature untouched.
        if (uint32_t r = C_SignInit(session, key))
            return r;
        // 512 bytes covers the signatures seen here, 128 for RSA and 40 for ECDSA; length goes in
        // as the capacity and comes back as the size written.
        signature.assign(512, 0);
        uint32_t length = uint32_t(signature.size());
        uint32_t r = C_Sign(session, message.data(), uint32_t(message.size()), signature.data(), &length);
        signature.resize(r == CRAL_OK ? length : 0);
        return r;
    }
    uint32_t Verify(uint32_t key, const Bytes& message, const Bytes& signature)
    {
        if (uint32_t r = C_VerifyInit(session, key))
            return r;
        return C_Verify(session, message.data(), uint32_t(message.size()), signature.data(),
                        uint32_t(signature.size()));
    }
    // One-shot asymmetric encryption or decryption with the current mappings.
    uint32_t Crypt(bool encrypt, uint32_t key, const Bytes& in, Bytes& out)
    {
        // Same shape as the fixture's Crypt, which this one hides; 256 bytes leaves room for the
        // 128-byte RSA blocks used here, and a failure leaves out empty.
        out.assign(256, 0);
        uint32_t length = uint32_t(out.size());
        uint32_t r = encrypt ? C_EncryptInit(session, key) : C_DecryptInit(session, key);
        if (r == CRAL_OK)
            r = encrypt ? C_Encrypt(session, in.data(), uint32_t(in.size()), out.data(), &length)
                        : C_Decrypt(session, in.data(), uint32_t(in.size()), out.data(), &length);
        out.resize(r == CRAL_OK ? length : 0);
        return r;
    }
    Bytes SecretOf(uint32_t key)
    {
        PLUM_SymmetricKey record{};
        CrAL_StoreAccess access;
        // The class passed is AES with the private bit, and only the first record.length bytes of
        // the record are returned.
        EXPECT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), PLUM_CLASS_AES | PLUM_KEY_PRIVATE, key, &record));
        return Bytes(record.key, record.key + record.length);
    }
};

TEST_F(PublicKeyLayer, RsaOaepThroughTheEncryptionEntryPoints)
{
    uint32_t key = Pair(CRAL_ALG_RSA, 0x110);
    ASSERT_EQ(CRAL_OK, C_ChangeEncryptType(session, 1));
    Bytes message = RandomTestBytes(20), cipher, plain;
    // A 20-byte message encrypts to one 128-byte block for this key size, and decrypting returns
    // it exactly.
    ASSERT_EQ(CRAL_OK, Crypt(true, key, message, cipher));
    EXPECT_EQ(128u, cipher.size());
    ASSERT_EQ(CRAL_OK, Crypt(false, key, cipher, plain));
    EXPECT_EQ(ToHex(message), ToHex(plain));

    testing::internal::CaptureStdout();
    // 100 bytes is more than one 128-byte OAEP block can carry, so encryption fails and the layer
    // prints its error line.
    EXPECT_EQ(CRAL_FUNCTION_FAILED, Crypt(true, key, RandomTestBytes(100), cipher));
    EXPECT_EQ("CIPHER MILL RSA Encrypt fail!! check error code\n", testing::internal::GetCapturedStdout());

    // An output buffer smaller than the block is refused, not overrun.
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, key));
    uint8_t small[64];
    uint32_t length = sizeof small;
    // length holds the 64-byte capacity, which is less than the 128-byte result.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Encrypt(session, message.data(), 20, small, &length));
    // Another padding than OAEP or none.
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_ASYMMETRIC, CRAL_ALG_RSA, CRAL_PAD_NONE, 0x110));
    // With no padding the same 20-byte message still gives a full 128-byte block.
    ASSERT_EQ(CRAL_OK, Crypt(true, key, message, cipher));
    EXPECT_EQ(128u, cipher.size());
}

TEST_F(PublicKeyLayer, RsaPssSignaturesVerifyInOpenSsl)
{
    uint32_t key = Pair(CRAL_ALG_RSA, 0x110), other = Pair(CRAL_ALG_RSA, 0x110);
    Bytes message = RandomTestBytes(77), signature;
    // Signing a 77-byte message yields a 128-byte signature for this key size, and the same key
    // verifies it.
    ASSERT_EQ(CRAL_OK, Sign(key, message, signature));
    EXPECT_EQ(128u, signature.size());
    EXPECT_EQ(CRAL_OK, Verify(key, message, signature));

    Bytes form = Export(key, CRAL_ALG_RSA, 0x110);
    Bytes n = RsaComponent(form, 1), e = RsaComponent(form, 2);
    // The public n and e come from the key's export. RSA_set0_key hands both BIGNUMs to rsa, and
    // EVP_PKEY_assign_RSA hands rsa to pkey, so freeing pkey frees all three.
    RSA* rsa = RSA_new();
    RSA_set0_key(rsa, BN_bin2bn(n.data(), int(n.size()), nullptr), BN_bin2bn(e.data(), int(e.size()), nullptr),
                 nullptr);
    EVP_PKEY* pkey = EVP_PKEY_new();
    EVP_PKEY_assign_RSA(pkey, rsa);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey, nullptr);
    EVP_PKEY_verify_init(ctx);
    // OpenSSL must use the same scheme, PSS with SHA-1 for both the digest and MGF1 and a 20-byte
    // salt; any mismatch makes the verify return something other than 1.
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING);
    EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha1());
    EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha1());
    EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, 20);
    Bytes digest = Sha1(message);
    EXPECT_EQ(1, EVP_PKEY_verify(ctx, signature.data(), signature.size(), digest.data(), digest.size()));
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pkey);

    testing::internal::CaptureStdout();
    // A signature from key fails when checked with other, and the layer prints code -3011.
    EXPECT_EQ(CRAL_FUNCTION_FAILED, Verify(other, message, signature));
    EXPECT_EQ("CIPHER MILL RSA Verify fail!! check error code[-3011]\n", testing::internal::GetCapturedStdout());

    // Signatures are over 20-byte digests: MD5 is refused at the init.
    ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_DIGEST, CRAL_ALG_MD5, 0, 0, 0, 2));
    EXPECT_EQ(CRAL_ALGORITHM_INVALID, C_SignInit(session, key));
    EXPECT_EQ(CRAL_ALGORITHM_INVALID, C_VerifyInit(session, key));
}

TEST_F(PublicKeyLayer, EcdsaSignaturesAndWrongKeys)
{
    // Separate sign and verify mappings are set before generation, and Pair then changes only the
    // asymmetric one.
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_SIGN, CRAL_ALG_ECDSA, 0, 0xD0));
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_VERIFY, CRAL_ALG_ECDSA, 0, 0xD0));
    uint32_t key = Pair(CRAL_ALG_ECDSA, 0xD0), other = Pair(CRAL_ALG_ECDSA, 0xD0);
    Bytes message = FromHex("00112233445566778899"), signature;
    ASSERT_EQ(CRAL_OK, Sign(key, message, signature));
    // The 40 bytes are r then s, 20 each, and the OpenSSL check below splits them that way.
    EXPECT_EQ(40u, signature.size());
    EXPECT_EQ(CRAL_OK, Verify(key, message, signature));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_FUNCTION_FAILED, Verify(other, message, signature));
    // Dropping the last byte gives code -3003, not the -3011 of a wrong key; both lines are
    // captured in order.
    EXPECT_EQ(CRAL_FUNCTION_FAILED, Verify(key, message, Bytes(signature.begin(), signature.end() - 1)));
    EXPECT_EQ("CIPHER MILL ECDSA Verify fail!! check error code[-3011]\n"
              "CIPHER MILL ECDSA Verify fail!! check error code[-3003]\n",
              testing::internal::GetCapturedStdout());

    // OpenSSL verifies it with the exported public point.
    Bytes form = Export(key, CRAL_ALG_ECDSA, 0xD0);
    ASSERT_EQ(240u, form.size());
    EXPECT_EQ(key, WordAt(form, 0));
    Bytes x = EcComponent(form, 1), y = EcComponent(form, 2), digest = Sha1(message);
    EC_KEY* ec = EC_KEY_new_by_curve_name(NID_secp160r1);
    // EC_KEY_set_public_key_affine_coordinates does not take bx and by, so they are freed here,
    // while ECDSA_SIG_set0 takes r and s, which are freed with sig.
    BIGNUM *bx = BN_bin2bn(x.data(), 20, nullptr), *by = BN_bin2bn(y.data(), 20, nullptr);
    ASSERT_EQ(1, EC_KEY_set_public_key_affine_coordinates(ec, bx, by));
    ECDSA_SIG* sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(signature.data(), 20, nullptr), BN_bin2bn(signature.data() + 20, 20, nullptr));
    EXPECT_EQ(1, ECDSA_do_verify(digest.data(), 20, sig, ec));
    ECDSA_SIG_free(sig);
    BN_free(bx);
    BN_free(by);
    EC_KEY_free(ec);

    // Agreement keys pass the init but no signature triple serves them.
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_SIGN, CRAL_ALG_ECDH, 0, 0xD0));
    uint32_t agreement = Pair(CRAL_ALG_ECDH, 0xD0);
    EXPECT_EQ(CRAL_ALGORITHM_INVALID, Sign(agreement, message, signature));
}

TEST_F(PublicKeyLayer, KeysOfAnotherCurveAreRefused)
{
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_SIGN, CRAL_ALG_ECDSA, 0, 0xD0));
    PLUM_EcKey record{};
    // The record is built by hand and imported straight into the store with curve 409, which
    // CrAL_FindCurve does not list; d is set to 1 so that it is not zero.
    record.flags = PLUM_CLASS_ECDSA | PLUM_KEY_PUBLIC | PLUM_KEY_PRIVATE;
    record.curve = 409;
    record.d.length = record.x.length = record.y.length = 20;
    record.d.bytes[19] = 1;
    uint32_t key = 0;
    {
        // The store access lives only in this block, so it is destroyed before the layer is
        // called.
        CrAL_StoreAccess access;
        ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmImport(access.store(), record.flags, &record, &key));
    }
    Bytes signature;
    // The layer refuses to sign with a key on an unlisted curve, reporting it as a bad parameter.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, Sign(key, FromHex("01"), signature));
}

TEST_F(PublicKeyLayer, DigestsOfTheLayer)
{
    struct Case {
        uint32_t algorithm;
        const char* empty;
    } cases[] = {{CRAL_ALG_MD5, "d41d8cd98f00b204e9800998ecf8427e"},
                 {CRAL_ALG_SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"}};
    // Each case checks the empty-input digest first, then checks a 1000-byte input fed in two
    // updates against OpenSSL's one-shot digest.
    for (const Case& c : cases) {
        ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_DIGEST, c.algorithm, 0, 0, 0, 2));
        uint8_t digest[64];
        uint32_t length = sizeof digest;
        ASSERT_EQ(CRAL_OK, C_DigestInit(session));
        ASSERT_EQ(CRAL_OK, C_DigestKey(session));
        // C_DigestKey works once per init: the second call reports not initialized, yet
        // C_DigestFinal still finishes and gives the empty-input digest.
        EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_DigestKey(session));
        ASSERT_EQ(CRAL_OK, C_DigestFinal(session, digest, &length));
        EXPECT_EQ(c.empty, ToHex(digest, length));

        // want has 20 bytes, enough for SHA-1 and for MD5's 16, and wantLength holds the real
        // size.
        Bytes data = RandomTestBytes(1000), want(20);
        unsigned wantLength = 0;
        EVP_Digest(data.data(), data.size(), want.data(), &wantLength,
                   c.algorithm == CRAL_ALG_MD5 ? EVP_md5() : EVP_sha1(), nullptr);
        length = sizeof digest;
        ASSERT_EQ(CRAL_OK, C_DigestInit(session));
        // The 300 and 700 split checks that updates accumulate across calls.
        ASSERT_EQ(CRAL_OK, C_DigestUpdate(session, data.data(), 300));
        ASSERT_EQ(CRAL_OK, C_DigestUpdate(session, data.data() + 300, 700));
        ASSERT_EQ(CRAL_OK, C_DigestFinal(session, digest, &length));
        EXPECT_EQ(ToHex(want.data(), wantLength), ToHex(digest, length));
    }
    // The mapping check admits engine 4; the digest slots do not.
    ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_DIGEST, CRAL_ALG_MD5, 0, 0, 0, 4));
    EXPECT_EQ(CRAL_ENGINE_INVALID, C_DigestInit(session));
}

TEST_F(PublicKeyLayer, KeyPairSizes)
{
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_ASYMMETRIC, CRAL_ALG_RSA, CRAL_PAD_RSA_OAEP, 0x100));
    uint32_t key = 0;
    // Size 0x100 is refused at generation with CRAL_ENGINE_INVALID, while 0x120 generates a key
    // whose modulus n is 256 bytes.
    EXPECT_EQ(CRAL_ENGINE_INVALID, C_GenerateKeyPair(session, &key));
    ASSERT_EQ(CRAL_OK, MapAsymmetric(CRAL_MAP_ASYMMETRIC, CRAL_ALG_RSA, CRAL_PAD_RSA_OAEP, 0x120));
    ASSERT_EQ(CRAL_OK, C_GenerateKeyPair(session, &key));
    Bytes form = Export(key, CRAL_ALG_RSA, 0x120);
    EXPECT_EQ(256u, RsaComponent(form, 1).size());
    EXPECT_TRUE(RsaComponent(form, 0).empty()) << "the export carries no private exponent";
    uint32_t ec = Pair(CRAL_ALG_ECDH, 0xD0);
    PLUM_EcKey record{};
    CrAL_StoreAccess access;
    // The private record is read with the ECDH class and 0x18, and generation lands on table curve
    // 709 with a 20-byte d and x.
    ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), PLUM_CLASS_ECDH | 0x18, ec, &record));
    EXPECT_EQ(709u, record.curve);
    EXPECT_EQ(20u, record.d.length);
    EXPECT_EQ(20u, record.x.length);
}

TEST_F(PublicKeyLayer, DerivedAesKeysStretchTheSecret)
{
    uint32_t a = Pair(CRAL_ALG_ECDH, 0xD0), b = Pair(CRAL_ALG_ECDH, 0xD0);
    uint32_t ab = 0, ba = 0, wide = 0;
    // Deriving in both directions gives the same 16-byte secret.
    ASSERT_EQ(CRAL_OK, C_DeriveKey(session, a, b, &ab));
    ASSERT_EQ(CRAL_OK, C_DeriveKey(session, b, a, &ba));
    EXPECT_EQ(16u, SecretOf(ab).size());
    EXPECT_EQ(ToHex(SecretOf(ab)), ToHex(SecretOf(ba)));
    ASSERT_EQ(CRAL_OK, C_DeriveKeyWithSize(session, a, b, 0xE0, &wide));

    // The secret is the x-coordinate of d_a Q_b, as OpenSSL computes it.
    PLUM_EcKey own{}, peer{};
    {
        CrAL_StoreAccess access;
        ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), PLUM_CLASS_ECDH | PLUM_KEY_PRIVATE, a, &own));
        ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), PLUM_CLASS_ECDH | PLUM_KEY_PUBLIC, b, &peer));
    }
    // OpenSSL recomputes d_a × Q_b on secp160r1 from the stored private and public values, and
    // BN_bn2binpad keeps the x-coordinate at 20 bytes even with leading zeros.
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp160r1);
    EC_POINT *q = EC_POINT_new(group), *s = EC_POINT_new(group);
    BIGNUM *x = BN_bin2bn(peer.x.bytes, 20, nullptr), *y = BN_bin2bn(peer.y.bytes, 20, nullptr),
           *d = BN_bin2bn(own.d.bytes, 20, nullptr), *sx = BN_new();
    EC_POINT_set_affine_coordinates(group, q, x, y, nullptr);
    EC_POINT_mul(group, s, nullptr, q, d, nullptr);
    EC_POINT_get_affine_coordinates(group, s, sx, nullptr, nullptr);
    Bytes secret(20);
    BN_bn2binpad(sx, secret.data(), 20);
    for (BIGNUM* n : {x, y, d, sx})
        BN_free(n);
    EC_POINT_free(q);
    EC_POINT_free(s);
    EC_GROUP_free(group);

    // With size 0xE0 the key is 24 bytes: the 20-byte x-coordinate followed by four bytes x[i] XOR
    // FixedIv[i] for i from 0 to 3. The 16-byte key is the first 16 bytes of x.
    Bytes expected = secret;
    for (int i = 0; i < 4; ++i)
        expected.push_back(secret[size_t(i)] ^ FixedIv[size_t(i)]);
    EXPECT_EQ(ToHex(expected), ToHex(SecretOf(wide)));
    EXPECT_EQ(ToHex(Bytes(secret.begin(), secret.begin() + 16)), ToHex(SecretOf(ab)));

    // 0xD0 is refused as a derived size, own key 0 is refused as a parameter, and an unknown peer
    // handle fails at the store lookup, which prints its message.
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_DeriveKeyWithSize(session, a, b, 0xD0, &wide));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_DeriveKeyWithSize(session, 0, b, 0xC0, &wide));
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_KMM_INVALID, C_DeriveKey(session, a, 12345, &wide));
    EXPECT_EQ("Key ID Invaild \n", testing::internal::GetCapturedStdout());
}

TEST_F(PublicKeyLayer, RsaWrapAndUnwrapOfSymmetricKeys)
{
    uint32_t rsa = Pair(CRAL_ALG_RSA, 0x110);
    Bytes secret = RandomTestBytes(16);
    secret[0] = 0x00;  // the leading zero byte must come back
    uint32_t aes = Import(secret);
    ASSERT_NE(0u, aes);
    // wrapped is 256 bytes and length carries that capacity in, while the RSA block written back
    // is 128 bytes.
    Bytes wrapped(256);
    uint32_t length = uint32_t(wrapped.size());
    ASSERT_EQ(CRAL_OK, C_WrapKey(session, rsa, aes, wrapped.data(), &length));
    EXPECT_EQ(128u, length);
    // The encrypt type is switched only before unwrapping, since wrapping succeeded without it.
    ASSERT_EQ(CRAL_OK, C_ChangeEncryptType(session, 1));
    uint32_t unwrapped = 0;
    ASSERT_EQ(CRAL_OK, C_UnwrapKey(session, rsa, wrapped.data(), length, &unwrapped));
    // The unwrapped key must equal the secret byte for byte, leading zero included, so no length
    // is lost in the RSA decrypt.
    EXPECT_EQ(ToHex(secret), ToHex(SecretOf(unwrapped)));

    // A wrapped secret longer than a symmetric record holds is refused.
    Bytes tooLong;
    // The fixture's RSA Crypt, under the OAEP mapping that Pair left, builds a well-formed block
    // holding 40 bytes, so only the size check can refuse it.
    ASSERT_EQ(CRAL_OK, Crypt(true, rsa, RandomTestBytes(40), tooLong));
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_UnwrapKey(session, rsa, tooLong.data(), uint32_t(tooLong.size()), &unwrapped));
}

}  // namespace
