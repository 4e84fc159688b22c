/*
 * Tests the engine's elliptic-curve containers for ECDSA and ECDH on secp160r1, comparing against
 * OpenSSL. The Secp160r1 fixture reads the curve's p, a, b, generator and order from OpenSSL as
 * fixed-width big-endian bytes. Curve loads those into a new container, while Mul and Key rebuild
 * points and keys on the OpenSSL side. Private scalars and coordinates are 20 bytes, the order is
 * 21 bytes because it has 161 bits, and signatures are r then s at 20 bytes each. The tests cover
 * scalar multiplication, signature exchange, Diffie-Hellman agreement and the rejection of
 * malformed curves, keys, points and signatures.
 */
#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>

#include "scout/crypto/engine/Ec.h"
#include "support/EngineContainer.h"
#include "support/Hex.h"
#include "support/OpenSslBridge.h"

using namespace crypto_test;

namespace {

Bytes Fixed(const BIGNUM* b, size_t length)
{
    Bytes out(length);
    // Left-pads with zeros to the requested width.
    BN_bn2binpad(b, out.data(), int(length));
    return out;
}

BIGNUM* Bn(const uint8_t* p, size_t n)
{
    return BN_bin2bn(p, int(n), nullptr);
}

// secp160r1 as OpenSSL knows it (its curve id 709).
struct Secp160r1 : public ::testing::Test {
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp160r1);
    BnCtxPtr ctx{BN_CTX_new()};
    Bytes p, a, b, gx, gy, n;

    Secp160r1()
    {
        BnPtr P(BN_new()), A(BN_new()), B(BN_new()), X(BN_new()), Y(BN_new());
        EC_GROUP_get_curve(group, P.get(), A.get(), B.get(), ctx.get());
        EC_POINT_get_affine_coordinates(group, EC_GROUP_get0_generator(group), X.get(), Y.get(), ctx.get());
        p = Fixed(P.get(), 20);
        a = Fixed(A.get(), 20);
        b = Fixed(B.get(), 20);
        gx = Fixed(X.get(), 20);
        gy = Fixed(Y.get(), 20);
        // The order needs 21 bytes, while every field element fits in 20.
        n = Fixed(EC_GROUP_get0_order(group), 21);
    }
    ~Secp160r1() override { EC_GROUP_free(group); }

    EngineContainer Curve(uint32_t id)
    {
        EngineContainer c = MakeContainer(id);
        // 160 is the field size in bits, matching the 20-byte coordinates and the 21-byte order.
        EXPECT_EQ(c->EC_setCurve(c.get(), 160, p.data(), 20, a.data(), 20, b.data(), 20, gx.data(), 20, gy.data(), 20,
                                 n.data(), 21),
                  0);
        return c;
    }

    // d P (P = G when px is empty) by OpenSSL, as x then y.
    Bytes Mul(const Bytes& d, const Bytes& px = {}, const Bytes& py = {})
    {
        EC_POINT* r = EC_POINT_new(group);
        BnPtr k(Bn(d.data(), d.size())), x(BN_new()), y(BN_new());
        // With no point given, the scalar goes in the generator slot of EC_POINT_mul. Otherwise it
        // multiplies the point q rebuilt from px and py.
        if (px.empty()) {
            EC_POINT_mul(group, r, k.get(), nullptr, nullptr, ctx.get());
        } else {
            EC_POINT* q = EC_POINT_new(group);
            BnPtr qx(Bn(px.data(), 20)), qy(Bn(py.data(), 20));
            EC_POINT_set_affine_coordinates(group, q, qx.get(), qy.get(), ctx.get());
            EC_POINT_mul(group, r, nullptr, q, k.get(), ctx.get());
            EC_POINT_free(q);
        }
        EC_POINT_get_affine_coordinates(group, r, x.get(), y.get(), ctx.get());
        EC_POINT_free(r);
        Bytes out = Fixed(x.get(), 20), yb = Fixed(y.get(), 20);
        // The result is laid out as 40 bytes, x then y, the same as the engine's public keys.
        out.insert(out.end(), yb.begin(), yb.end());
        return out;
    }

    EC_KEY* Key(const Bytes& d, const Bytes& qx, const Bytes& qy)
    {
        EC_KEY* key = EC_KEY_new();
        EC_KEY_set_group(key, group);
        // An empty d builds a public-only key, enough for OpenSSL to verify.
        if (!d.empty()) {
            BnPtr priv(Bn(d.data(), d.size()));
            EC_KEY_set_private_key(key, priv.get());
        }
        BnPtr x(Bn(qx.data(), 20)), y(Bn(qy.data(), 20));
        EC_KEY_set_public_key_affine_coordinates(key, x.get(), y.get());
        return key;
    }
};

struct KeyPair {
    Bytes d = Bytes(20), x = Bytes(20), y = Bytes(20);
};

KeyPair Generate(CipherMillContainer* c)
{
    KeyPair k;
    uint32_t dl = 0, xl = 0, yl = 0;
    EXPECT_EQ(c->ecGenerateKey(c, k.d.data(), &dl, k.x.data(), &xl, k.y.data(), &yl), 0);
    // Only the total length is checked, so the parts could be split differently and still pass.
    EXPECT_EQ(dl + xl + yl, 60u);
    return k;
}

Bytes EcSign(CipherMillContainer* c, const Bytes& digest)
{
    Bytes sig(40);
    uint32_t produced = 0;
    EXPECT_EQ(c->sign(c, digest.data(), uint32_t(digest.size()), sig.data(), &produced), 0);
    EXPECT_EQ(produced, 40u);
    return sig;
}

int Verify(CipherMillContainer* c, const Bytes& digest, const Bytes& sig)
{
    int outcome = 1;
    int rc = c->verify(c, digest.data(), uint32_t(digest.size()), sig.data(), uint32_t(sig.size()), &outcome);
    // Whenever the call fails, outcome must carry the verify-failed code, and it must be 0 on
    // success.
    EXPECT_EQ(outcome, rc ? PLUM_ERR_VERIFY_FAILED : 0);
    return rc;
}

Bytes Secret(CipherMillContainer* c, const Bytes& d, const Bytes& point, int* rc = nullptr)
{
    Bytes s(20);
    // The secret is 20 bytes, compared below against the x coordinate of d times the peer point.
    // It is computed from the point's 40 bytes, x then y.
    int r = c->generateDHKey(c, d.data(), point.data(), s.data());
    // With rc given, the caller checks the code itself; without it, success is expected.
    if (rc)
        *rc = r;
    else
        EXPECT_EQ(r, 0);
    return s;
}

TEST_F(Secp160r1, ScalarMultiplesEqualOpenSsl)
{
    EngineContainer ecdsa = Curve(PLUM_ID_ECDSA);
    for (int i = 0; i < 20; ++i) {
        KeyPair k = Generate(ecdsa.get());
        Bytes q = k.x;
        q.insert(q.end(), k.y.begin(), k.y.end());
        // Each generated public key must equal d times G as OpenSSL computes it.
        EXPECT_EQ(ToHex(q), ToHex(Mul(k.d)));
    }
    // Edge scalars through the Diffie-Hellman step with the base point as peer.
    EngineContainer dh = Curve(PLUM_ID_ECDH);
    Bytes g = gx;
    g.insert(g.end(), gy.begin(), gy.end());
    BnPtr order(Bn(n.data(), 21)), k(BN_new());
    // Negative entries stand for n minus that amount. For example, -2 gives k = n - 2.
    for (long small : {1L, 2L, 3L, 15L, 16L, 17L, -1L, -2L}) {
        if (small > 0) {
            BN_set_word(k.get(), static_cast<BN_ULONG>(small));
        } else {
            BN_copy(k.get(), order.get());
            BN_sub_word(k.get(), static_cast<BN_ULONG>(-small));
        }
        // Scalars wider than the 20-byte private input can't be passed in and are skipped.
        if (BN_num_bytes(k.get()) > 20)
            continue;  // n - 1 needs the 161st bit
        Bytes d = Fixed(k.get(), 20), q = Mul(d);
        // The Diffie-Hellman secret with G as peer is the x coordinate of d G, the first 20 bytes
        // of Mul's result.
        EXPECT_EQ(ToHex(Secret(dh.get(), d, g)), ToHex(Bytes(q.begin(), q.begin() + 20))) << small;
    }
}

TEST_F(Secp160r1, SignaturesInteroperateWithOpenSsl)
{
    EngineContainer signer = Curve(PLUM_ID_ECDSA);
    KeyPair k = Generate(signer.get());
    EC_KEY* theirs = Key(k.d, k.x, k.y);
    Bytes digest = RandomTestBytes(20);

    Bytes first = EcSign(signer.get(), digest), second = EcSign(signer.get(), digest);
    // Two signatures of one digest under one key differ only if each signature draws its own
    // nonce.
    EXPECT_NE(ToHex(first), ToHex(second)) << "a fresh nonce each time";
    for (const Bytes& sig : {first, second}) {
        ECDSA_SIG* s = ECDSA_SIG_new();
        ECDSA_SIG_set0(s, Bn(sig.data(), 20), Bn(sig.data() + 20, 20));
        EXPECT_EQ(ECDSA_do_verify(digest.data(), 20, s, theirs), 1);
        ECDSA_SIG_free(s);
    }

    EngineContainer verifier = Curve(PLUM_ID_ECDSA);
    ASSERT_EQ(verifier->ecSetKey(verifier.get(), nullptr, 0, k.x.data(), 20, k.y.data(), 20), 0);
    for (int i = 0; i < 10; ++i) {
        ECDSA_SIG* s = ECDSA_do_sign(digest.data(), 20, theirs);
        const BIGNUM *r, *sv;
        ECDSA_SIG_get0(s, &r, &sv);
        // OpenSSL's r and s are reduced mod the 161-bit order, so they can need 21 bytes.
        if (BN_num_bytes(r) > 20 || BN_num_bytes(sv) > 20) {  // does not fit the 40-byte form
            ECDSA_SIG_free(s);
            continue;
        }
        Bytes sig = Fixed(r, 20), sb = Fixed(sv, 20);
        sig.insert(sig.end(), sb.begin(), sb.end());
        ECDSA_SIG_free(s);
        EXPECT_EQ(Verify(verifier.get(), digest, sig), 0);
    }
    EC_KEY_free(theirs);

    EXPECT_EQ(Verify(verifier.get(), digest, first), 0);
    Bytes other = digest;
    other[19] ^= 1;
    // Here a mismatched digest fails the call itself with the verify-failed code.
    EXPECT_EQ(Verify(verifier.get(), other, first), PLUM_ERR_VERIFY_FAILED);
}

TEST_F(Secp160r1, MalformedSignaturesAndTheInfiniteSum)
{
    EngineContainer ecdsa = Curve(PLUM_ID_ECDSA);
    Generate(ecdsa.get());
    Bytes digest = RandomTestBytes(20), sig = EcSign(ecdsa.get(), digest);
    // A 39-byte signature and an r of zero are both refused as bad arguments.
    EXPECT_EQ(Verify(ecdsa.get(), digest, Bytes(sig.begin(), sig.end() - 1)), PLUM_ERR_INVALID_ARGUMENT);
    Bytes zeroR = sig;
    std::fill(zeroR.begin(), zeroR.begin() + 20, 0);
    EXPECT_EQ(Verify(ecdsa.get(), digest, zeroR), PLUM_ERR_INVALID_ARGUMENT);

    // With Q = G, r = 5, s = 1 and e = n - 5, u1 G + u2 Q = n G: the point at infinity.
    ASSERT_EQ(ecdsa->ecSetKey(ecdsa.get(), nullptr, 0, gx.data(), 20, gy.data(), 20), 0);
    BnPtr e(Bn(n.data(), 21));
    BN_sub_word(e.get(), 5);
    // The engine takes the leftmost 161 bits of the 168-bit digest, which undoes the 7-bit shift
    // and gives back e = n - 5.
    BN_lshift(e.get(), e.get(), 7);  // the leftmost 161 bits of a 21-byte digest
    Bytes longDigest = Fixed(e.get(), 21);
    Bytes crafted(40, 0);
    // Only the last bytes are set, so r = 5 and s = 1 in big-endian. That makes u1 = e/s = n - 5
    // and u2 = r/s = 5.
    crafted[19] = 5;
    crafted[39] = 1;
    EXPECT_EQ(Verify(ecdsa.get(), longDigest, crafted), PLUM_ERR_INFINITY);
}

TEST_F(Secp160r1, DiffieHellmanAgreesBothWaysAndWithOpenSsl)
{
    EngineContainer dh = Curve(PLUM_ID_ECDH);
    Bytes da(20), pa(40), db(20), pb(40);
    // Each key pair gives a 20-byte private scalar and a 40-byte point, x then y.
    ASSERT_EQ(dh->generateDHKeyPair(dh.get(), da.data(), pa.data()), 0);
    ASSERT_EQ(dh->generateDHKeyPair(dh.get(), db.data(), pb.data()), 0);
    Bytes ab = Secret(dh.get(), da, pb), ba = Secret(dh.get(), db, pa);
    EXPECT_EQ(ToHex(ab), ToHex(ba));
    // OpenSSL computes da times B's point independently, and its x coordinate must equal the
    // shared secret.
    Bytes theirs = Mul(da, Bytes(pb.begin(), pb.begin() + 20), Bytes(pb.begin() + 20, pb.end()));
    EXPECT_EQ(ToHex(ab), ToHex(Bytes(theirs.begin(), theirs.begin() + 20)));

    // The peer's point must be a point of the curve.
    int rc = 0;
    Bytes offCurve = pb;
    // Flipping the lowest bit of y moves the point off the curve.
    offCurve[39] ^= 1;
    Secret(dh.get(), da, offCurve, &rc);
    EXPECT_EQ(rc, PLUM_ERR_INVALID_ARGUMENT);
    Bytes beyondP = pb;
    // x set equal to p lies outside the field.
    std::copy(p.begin(), p.end(), beyondP.begin());
    Secret(dh.get(), da, beyondP, &rc);
    EXPECT_EQ(rc, PLUM_ERR_INVALID_ARGUMENT);
    // A zero private scalar is refused.
    Secret(dh.get(), Bytes(20, 0), pb, &rc);
    EXPECT_EQ(rc, PLUM_ERR_INVALID_ARGUMENT);
}

TEST_F(Secp160r1, CurvesAndKeysAreChecked)
{
    EngineContainer c = MakeContainer(PLUM_ID_ECDSA);
    Bytes badGy = gy;
    badGy[19] ^= 1;
    // A field size of 192 bits doesn't match the 20-byte values given, and the curve is refused.
    EXPECT_EQ(c->EC_setCurve(c.get(), 192, p.data(), 20, a.data(), 20, b.data(), 20, gx.data(), 20, gy.data(), 20,
                             n.data(), 21),
              PLUM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(c->EC_setCurve(c.get(), 160, p.data(), 20, a.data(), 20, b.data(), 20, gx.data(), 20, badGy.data(), 20,
                             n.data(), 21),
              PLUM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(c->EC_setCurve(c.get(), 160, p.data(), 20, a.data(), 20, b.data(), 20, gx.data(), 20, nullptr, 20,
                             n.data(), 21),
              PLUM_ERR_NULL_ARGUMENT);
    uint8_t d[20];
    uint32_t len;
    EXPECT_EQ(c->ecGenerateKey(c.get(), d, &len, nullptr, nullptr, nullptr, nullptr), PLUM_ERR_NULL_ARGUMENT)
        << "no curve set";
    c = Curve(PLUM_ID_ECDSA);
    EXPECT_EQ(c->ecSetKey(c.get(), nullptr, 0, gx.data(), 20, badGy.data(), 20), PLUM_ERR_INVALID_ARGUMENT);
    // A private key equal to the order n is refused.
    EXPECT_EQ(c->ecSetKey(c.get(), n.data(), 21, nullptr, 0, nullptr, 0), PLUM_ERR_INVALID_ARGUMENT);
}

}  // namespace
