// The public-key side of the crypto benchmark: digests, modular
// exponentiation, RSA key generation and secp160r1 ECDSA, each beside
// OpenSSL's own (run with OPENSSL_ia32cap=0 by the program's main). The
// modular exponentiation and key generation rows alternate the two sides.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "scout/crypto/engine/BigNum.h"
#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/engine/Md5.h"
#include "scout/crypto/engine/Rsa.h"
#include "scout/crypto/engine/Sha1.h"
#include "scout/crypto/engine/Sha256.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs per second of `run`, repeated for at least `seconds`; the best of three rounds.
double Rate(double seconds, const std::function<void()>& run)
{
    // Each of the three rounds lasts about a third of seconds, so the whole call takes about
    // seconds, and run executes at least once per round.
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        size_t runs = 0;
        auto start = Clock::now();
        double elapsed = 0;
        do {
            run();
            ++runs;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < seconds / 3);
        best = std::max(best, double(runs) / elapsed);
    }
    return best;
}

// Runs per second of `run` over one slice of at least `seconds`.
double Rate1(double seconds, const std::function<void()>& run)
{
    // One slice only, used by Paired so the two sides can alternate.
    size_t runs = 0;
    auto start = Clock::now();
    double elapsed = 0;
    do {
        run();
        ++runs;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return double(runs) / elapsed;
}

void Row(const char* name, const char* unit, double ours, double theirs)
{
    // Columns: name, our rate, OpenSSL's rate, then their ratio, ours over theirs.
    std::printf("%-28s %14.1f %14.1f %8.2f  %s\n", name, ours, theirs, ours / theirs, unit);
}

// Wraps the engine's C init, update and final functions into one call over the whole buffer, so
// each digest fits a plain function pointer in Digests.
template <class Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, const uint8_t*, size_t), void (*Final)(Ctx*, uint8_t*)>
void Digest(const std::vector<uint8_t>& data, uint8_t* out)
{
    Ctx ctx;
    Init(&ctx);
    Update(&ctx, data.data(), data.size());
    Final(&ctx, out);
}

void Digests(double seconds)
{
    // 8 << 20 is 8388608 random bytes.
    std::vector<uint8_t> data(8 << 20);
    RAND_bytes(data.data(), int(data.size()));
    struct Case {
        const char* name;
        void (*ours)(const std::vector<uint8_t>&, uint8_t*);
        const EVP_MD* (*evp)();
    } cases[] = {
        {"MD5 (8 MiB)", Digest<PLUM_Md5Ctx, PLUM_md5Init, PLUM_md5Update, PLUM_md5Final>, EVP_md5},
        {"SHA-1 (8 MiB)", Digest<PLUM_Sha1Ctx, PLUM_sha1Init, PLUM_sha1Update, PLUM_sha1Final>, EVP_sha1},
        {"SHA-256 (8 MiB)", Digest<PLUM_Sha256Ctx, PLUM_sha256Init, PLUM_sha256Update, PLUM_sha256Final>, EVP_sha256},
    };
    for (const Case& c : cases) {
        // 64 bytes hold any of these digests, and the comparison uses only the size EVP reports.
        uint8_t a[64], b[64];
        c.ours(data, a);
        EVP_Digest(data.data(), data.size(), b, nullptr, c.evp(), nullptr);
        if (std::memcmp(a, b, size_t(EVP_MD_get_size(c.evp()))) != 0)
            std::printf("%s: digest differs\n", c.name);
        // The rate times 8.388608 gives decimal megabytes per second.
        double mb = double(data.size()) / 1e6;
        Row(c.name, "MB/s", mb * Rate(seconds, [&] { c.ours(data, a); }),
            mb * Rate(seconds, [&] { EVP_Digest(data.data(), data.size(), b, nullptr, c.evp(), nullptr); }));
    }
}

// A new OpenSSL number of the same value; the caller frees it.
BIGNUM* FromPlum(const PLUM_BigNum* n)
{
    // Bit length rounded up to whole bytes: 1023 bits needs 128 bytes.
    std::vector<uint8_t> bytes(size_t(PLUM_bnBitLength(n) + 7) / 8);
    PLUM_bnToBytes(n, bytes.size(), bytes.data());
    return BN_bin2bn(bytes.data(), int(bytes.size()), nullptr);
}

CipherMill::BigNumPtr FromBn(const BIGNUM* b)
{
    // BN_bn2bin writes big-endian bytes, and the engine number gets one word more than those bytes
    // need.
    std::vector<uint8_t> bytes(size_t(BN_num_bytes(b)));
    BN_bn2bin(b, bytes.data());
    CipherMill::BigNumPtr n = CipherMill::NewBigNum(CipherMill::WordsForBytes(bytes.size()) + 1);
    PLUM_bnFromBytes(bytes.data(), bytes.size(), n.get());
    return n;
}

// Runs per second of ours and theirs, measured in alternating slices so that
// both see the same machine: the best slice of each over `rounds` pairs.
struct PairedRates {
    double ours = 0, theirs = 0;
};
PairedRates Paired(double seconds, int rounds, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    PairedRates best;
    for (int round = 0; round < rounds; ++round) {
        // Each slice is seconds / (2 * rounds), so ModExp's 4 * seconds and 8 rounds give slices
        // of seconds / 4: 0.125 s each, 2 s in all, at 0.5 s.
        best.ours = std::max(best.ours, Rate1(seconds / (2 * rounds), ours));
        best.theirs = std::max(best.theirs, Rate1(seconds / (2 * rounds), theirs));
    }
    return best;
}

void ModExp(double seconds)
{
    BN_CTX* ctx = BN_CTX_new();
    for (int bits : {1024, 2048}) {
        BIGNUM *m = BN_new(), *a = BN_new(), *e = BN_new(), *r = BN_new();
        // The modulus is odd with its top bit set, the base lies below it, and the exponent has
        // full length with its top bit set.
        BN_rand(m, bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD);
        BN_rand_range(a, m);
        BN_rand(e, bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
        CipherMill::BigNumPtr M = FromBn(m), A = FromBn(a), E = FromBn(e),
                              R = CipherMill::NewBigNum(CipherMill::WordsForBytes(bits / 8) + 1);
        // Both must give the same number before their speed means anything.
        PLUM_bnModExp(R.get(), A.get(), E.get(), M.get());
        BN_mod_exp(r, a, e, m, ctx);
        // Our result is converted to an OpenSSL number so BN_cmp can compare the two.
        BIGNUM* check = FromPlum(R.get());
        if (BN_cmp(check, r) != 0)
            std::printf("modexp %d-bit: result differs from OpenSSL\n", bits);
        BN_free(check);
        char name[64];
        std::snprintf(name, sizeof name, "modexp %d-bit (full exponent)", bits);
        PairedRates rates = Paired(
            4 * seconds, 8, [&] { PLUM_bnModExp(R.get(), A.get(), E.get(), M.get()); },
            [&] { BN_mod_exp(r, a, e, m, ctx); });
        Row(name, "ops/s", rates.ours, rates.theirs);
        for (BIGNUM* n : {m, a, e, r})
            BN_free(n);
    }
    BN_CTX_free(ctx);
}

// RSA-2048 keys per second over `keys` keys each, generated alternately
// (ours, theirs, ours, ...): a key's time varies with the primes' search.
void RsaKeyGeneration(int keys)
{
    // n and d take 256 bytes each, the size of a 2048-bit number.
    CipherMillContainer* c = create_CipherMillContainer(PLUM_ID_RSA2048);
    std::vector<uint8_t> n(256), d(256);
    uint8_t e[3] = {1, 0, 1};
    uint32_t nl, dl;
    BIGNUM* f4 = BN_new();
    BN_set_word(f4, RSA_F4);
    double ours = 0, theirs = 0;
    // Each pass makes one key per side and adds its time to that side's total: 10 keys in 4 s
    // gives 2.5 keys/s.
    for (int i = 0; i < keys; ++i) {
        auto start = Clock::now();
        c->rsaGenerateKeyWithExponent(c, PLUM_RSA_PAD_OAEP, e, 3, n.data(), &nl, d.data(), &dl);
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        RSA* rsa = RSA_new();
        RSA_generate_key_ex(rsa, 2048, f4, nullptr);
        RSA_free(rsa);
        theirs += std::chrono::duration<double>(Clock::now() - start).count();
    }
    BN_free(f4);
    release_CipherMillContainer(c);
    char name[64];
    std::snprintf(name, sizeof name, "RSA-2048 keygen (e 65537, %d)", keys);
    Row(name, "keys/s", keys / ours, keys / theirs);
}

void Ecdsa(double seconds)
{
    // Curve parameters are taken from OpenSSL, so both sides work on the same curve.
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp160r1);
    BN_CTX* bctx = BN_CTX_new();
    BIGNUM *p = BN_new(), *a = BN_new(), *b = BN_new(), *gx = BN_new(), *gy = BN_new();
    EC_GROUP_get_curve(group, p, a, b, bctx);
    EC_POINT_get_affine_coordinates(group, EC_GROUP_get0_generator(group), gx, gy, bctx);
    // Field elements take 20 bytes, and the group order takes 21, one more.
    uint8_t P[20], A[20], B[20], GX[20], GY[20], N[21];
    BN_bn2binpad(p, P, 20);
    BN_bn2binpad(a, A, 20);
    BN_bn2binpad(b, B, 20);
    BN_bn2binpad(gx, GX, 20);
    BN_bn2binpad(gy, GY, 20);
    BN_bn2binpad(EC_GROUP_get0_order(group), N, 21);
    CipherMillContainer* c = create_CipherMillContainer(PLUM_ID_ECDSA);
    c->EC_setCurve(c, 160, P, 20, A, 20, B, 20, GX, 20, GY, 20, N, 21);
    uint8_t d[20], x[20], y[20], digest[20], sig[40];
    uint32_t dl, xl, yl, produced;
    // Each side signs with its own key, and no signature is checked by the other side.
    c->ecGenerateKey(c, d, &dl, x, &xl, y, &yl);
    RAND_bytes(digest, 20);
    c->sign(c, digest, 20, sig, &produced);
    // Preset to 1 so a value left untouched reads as failure; 0 means the signature verified.
    int outcome = 1;
    c->verify(c, digest, 20, sig, 40, &outcome);
    if (outcome != 0)
        std::printf("ECDSA: our signature does not verify\n");

    EC_KEY* key = EC_KEY_new();
    EC_KEY_set_group(key, group);
    EC_KEY_generate_key(key);
    ECDSA_SIG* theirs = ECDSA_do_sign(digest, 20, key);
    // Both sides sign the same random digest, and OpenSSL's signature is freed on every pass.
    Row("secp160r1 ECDSA sign", "ops/s", Rate(seconds, [&] { c->sign(c, digest, 20, sig, &produced); }),
        Rate(seconds, [&] { ECDSA_SIG_free(ECDSA_do_sign(digest, 20, key)); }));
    // Our verify checks whatever sig the sign loop left last, and OpenSSL's checks the signature
    // made before timing.
    Row("secp160r1 ECDSA verify", "ops/s", Rate(seconds, [&] { c->verify(c, digest, 20, sig, 40, &outcome); }),
        Rate(seconds, [&] { ECDSA_do_verify(digest, 20, theirs, key); }));
    ECDSA_SIG_free(theirs);
    EC_KEY_free(key);
    release_CipherMillContainer(c);
    for (BIGNUM* n : {p, a, b, gx, gy})
        BN_free(n);
    BN_CTX_free(bctx);
    EC_GROUP_free(group);
}

}  // namespace

void RunPublicKeyBench(double seconds, int keys)
{
    // The header's column widths match the ones Row prints.
    std::printf("\n%-28s %14s %14s %8s\n", "public-key side", "engine", "OpenSSL", "ratio");
    Digests(seconds);
    ModExp(seconds);
    RsaKeyGeneration(keys);
    Ecdsa(seconds);
    std::printf("ratio = engine / OpenSSL: above 1 means the engine is faster\n");
}
