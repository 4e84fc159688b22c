/*
 * Tests the engine's DSA container: parameter generation, signing and verification, checked
 * against OpenSSL's DSA. Generate fills a container with fresh p, q, g and a key pair and copies
 * them out as big-endian bytes. OpenSslDsa turns those bytes into an OpenSSL DSA object, so
 * signatures can cross in both directions. Signatures are 40 bytes, r then s at 20 bytes each.
 * Verify returns the call's code and exposes the separate outcome, so the tests can tell a refused
 * signature apart from a rejected argument.
 */
#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/dsa.h>

#include "scout/crypto/engine/Dsa.h"
#include "support/EngineContainer.h"
#include "support/Hex.h"
#include "support/OpenSslBridge.h"

using namespace crypto_test;

namespace {

// Big-endian byte forms of the domain parameters p, q, g and the key pair y, x.
struct Params {
    Bytes p, q, g, y, x;
};

// New domain parameters and a key of ours, in the container and as bytes.
void Generate(CipherMillContainer* c, uint32_t step, Params& out)
{
    // The buffers start at their largest sizes, 128 bytes for p, g and y and 20 for q and x. They
    // are then cut to the lengths the container reports.
    out.p.resize(128);
    out.q.resize(20);
    out.g.resize(128);
    out.y.resize(128);
    out.x.resize(20);
    uint32_t pl, ql, gl, yl, xl;
    // ASSERT_EQ needs a function returning void, which is why the results come back through out.
    ASSERT_EQ(c->dsaGenerateParams(c, step, out.p.data(), &pl, out.q.data(), &ql, out.g.data(), &gl), 0);
    ASSERT_EQ(c->dsaGenerateKey(c, out.y.data(), &yl, out.x.data(), &xl), 0);
    out.p.resize(pl);
    out.q.resize(ql);
    out.g.resize(gl);
    out.y.resize(yl);
    out.x.resize(xl);
}

BIGNUM* Bn(const Bytes& b)
{
    // Reads the bytes as a big-endian unsigned number into a new BIGNUM that the caller owns.
    return BN_bin2bn(b.data(), int(b.size()), nullptr);
}

DSA* OpenSslDsa(const Params& k)
{
    DSA* dsa = DSA_new();
    // The set0 calls hand the new BIGNUMs to the DSA object, so DSA_free releases them.
    DSA_set0_pqg(dsa, Bn(k.p), Bn(k.q), Bn(k.g));
    DSA_set0_key(dsa, Bn(k.y), Bn(k.x));
    return dsa;
}

Bytes DsaSign(CipherMillContainer* c, const Bytes& digest)
{
    Bytes sig(40);
    uint32_t produced = 0;
    // The container writes r then s, 20 bytes each, and must report exactly 40 bytes.
    EXPECT_EQ(c->sign(c, digest.data(), uint32_t(digest.size()), sig.data(), &produced), 0);
    EXPECT_EQ(produced, 40u);
    return sig;
}

// The call's result, with the outcome beside it.
int Verify(CipherMillContainer* c, const Bytes& digest, const Bytes& sig, int* outcome)
{
    *outcome = 1;
    // outcome is preset to 1, which is neither 0 nor an error code, so a call that never writes it
    // fails the tests' checks.
    return c->verify(c, digest.data(), uint32_t(digest.size()), sig.data(), uint32_t(sig.size()), outcome);
}

TEST(Dsa, SmallestParametersHaveTheirShape)
{
    EngineContainer dsa = MakeContainer(PLUM_ID_DSA);
    Params k;
    // Step 0 asks for the smallest size, which the checks below pin to a 512-bit p and a 160-bit
    // q.
    Generate(dsa.get(), 0, k);
    BnCtxPtr ctx(BN_CTX_new());
    BnPtr p(Bn(k.p)), q(Bn(k.q)), g(Bn(k.g)), r(BN_new()), pm1(BN_new());
    EXPECT_EQ(BN_num_bits(p.get()), 512);
    EXPECT_EQ(BN_num_bits(q.get()), 160);
    EXPECT_EQ(BN_check_prime(p.get(), ctx.get(), nullptr), 1);
    EXPECT_EQ(BN_check_prime(q.get(), ctx.get(), nullptr), 1);
    BN_sub(pm1.get(), p.get(), BN_value_one());
    BN_mod(r.get(), pm1.get(), q.get(), ctx.get());
    EXPECT_TRUE(BN_is_zero(r.get())) << "q divides p - 1";
    BN_mod_exp(r.get(), g.get(), q.get(), p.get(), ctx.get());
    EXPECT_TRUE(BN_is_one(r.get())) << "g^q = 1";
    // g = 1 would also satisfy g^q = 1, so the bit count rules it out.
    EXPECT_GT(BN_num_bits(g.get()), 1);

    uint8_t buf[128];
    uint32_t len;
    // Step 9 is out of range and refused with the invalid-argument code. One scratch buffer serves
    // all three outputs because nothing should be written.
    EXPECT_EQ(dsa->dsaGenerateParams(dsa.get(), 9, buf, &len, buf, &len, buf, &len), PLUM_ERR_INVALID_ARGUMENT);
}

TEST(Dsa, SignaturesInteroperateWithOpenSsl)
{
    for (uint32_t step : {0u, 8u}) {
        EngineContainer dsa = MakeContainer(PLUM_ID_DSA);
        Params k;
        Generate(dsa.get(), step, k);
        // The p length grows by 8 bytes per step: step 0 gives 64 bytes (512 bits) and step 8
        // gives 128 bytes (1024 bits).
        ASSERT_EQ(k.p.size(), 64u + 8 * step);
        DSA* theirs = OpenSslDsa(k);
        Bytes digest = RandomTestBytes(20);

        Bytes ours = DsaSign(dsa.get(), digest);
        DSA_SIG* sig = DSA_SIG_new();
        // The engine's 40 bytes split at offset 20 into r and s for OpenSSL.
        DSA_SIG_set0(sig, BN_bin2bn(ours.data(), 20, nullptr), BN_bin2bn(ours.data() + 20, 20, nullptr));
        EXPECT_EQ(DSA_do_verify(digest.data(), 20, sig, theirs), 1) << step;
        DSA_SIG_free(sig);

        sig = DSA_do_sign(digest.data(), 20, theirs);
        ASSERT_NE(sig, nullptr);
        const BIGNUM *r, *s;
        DSA_SIG_get0(sig, &r, &s);
        Bytes fromThem(40);
        // BN_bn2binpad left-pads with zeros, so a short r or s still fills its 20-byte half.
        BN_bn2binpad(r, fromThem.data(), 20);
        BN_bn2binpad(s, fromThem.data() + 20, 20);
        DSA_SIG_free(sig);
        DSA_free(theirs);

        // A verifier with the public key only.
        EngineContainer verifier = MakeContainer(PLUM_ID_DSA);
        ASSERT_EQ(verifier->dsaSetParams(verifier.get(), k.p.data(), uint32_t(k.p.size()), k.q.data(), 20, k.g.data(),
                                         uint32_t(k.g.size())),
                  0);
        // A null private key with length 0 loads only the public value y.
        ASSERT_EQ(verifier->dsaSetKey(verifier.get(), k.y.data(), uint32_t(k.y.size()), nullptr, 0), 0);
        int outcome;
        EXPECT_EQ(Verify(verifier.get(), digest, fromThem, &outcome), 0);
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(Verify(verifier.get(), digest, ours, &outcome), 0);
        EXPECT_EQ(outcome, 0);
        digest[3] ^= 1;
        EXPECT_EQ(Verify(verifier.get(), digest, ours, &outcome), 0);
        // A signature that fails to match is still a successful call: the code is 0 and the
        // failure shows only in outcome.
        EXPECT_EQ(outcome, PLUM_ERR_VERIFY_FAILED);
    }
}

TEST(Dsa, MalformedSignaturesAreRefused)
{
    EngineContainer dsa = MakeContainer(PLUM_ID_DSA);
    Params k;
    Generate(dsa.get(), 0, k);
    Bytes digest = RandomTestBytes(20), sig = DsaSign(dsa.get(), digest);
    // Three signatures outside the allowed range: r = 0, s = 0, and r equal to q. All three must
    // be smaller than q and nonzero.
    Bytes zeroR = sig, zeroS = sig, bigR = sig;
    std::fill(zeroR.begin(), zeroR.begin() + 20, 0);
    std::fill(zeroS.begin() + 20, zeroS.end(), 0);
    std::copy(k.q.begin(), k.q.end(), bigR.begin());  // r = q
    int outcome;
    for (const Bytes& bad : {zeroR, zeroS, bigR}) {
        // Unlike a mismatched digest, an out-of-range value fails the call itself and also sets
        // outcome.
        EXPECT_EQ(Verify(dsa.get(), digest, bad, &outcome), PLUM_ERR_FAILED);
        EXPECT_EQ(outcome, PLUM_ERR_VERIFY_FAILED);
    }
    // A 39-byte signature is refused as a bad argument before any check of its values.
    EXPECT_EQ(Verify(dsa.get(), digest, Bytes(sig.begin(), sig.end() - 1), &outcome), PLUM_ERR_INVALID_ARGUMENT);
}

}  // namespace
