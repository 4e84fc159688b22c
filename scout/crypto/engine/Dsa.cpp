/*
 * DSA over container state: domain parameter generation and loading, key generation and loading,
 * signing and verifying. PLUM_fillDsaSlots lays out five numbers behind the context record, and
 * Context refuses a container whose numbers were not laid out. Parameters must be set, generated
 * or loaded, before a key. Each operation checks the numbers it needs and reports zero ones as a
 * null argument. Scratch numbers are allocated per call and freed on return. A signature is r
 * followed by s, 20 big-endian bytes each.
 */
#include "scout/crypto/engine/Dsa.h"

#include <cstring>

#include "scout/crypto/engine/RandomSource.h"
#include "scout/crypto/engine/Sha1.h"

using CipherMill::BigNumPtr;
using CipherMill::NewBigNum;

namespace {

constexpr uint32_t kMaxPBytes = 128;  // L = 1024 bits at most
constexpr uint32_t kQBytes = 20;      // q has 160 bits
constexpr uint32_t kWords = PLUM_DSA_NUMBER_WORDS;
static_assert(kWords * 8 > kMaxPBytes);
// Twice the number size plus two words, giving room for a product of two numbers before reduction.
constexpr uint32_t kScratchWords = 2 * kWords + 2;

// Null when the container has no state or the numbers were never laid out (p still null).
PLUM_DsaContext* Context(CipherMillContainer* c)
{
    auto* s = PLUM_containerState<PLUM_DsaContext>(c);
    return s && s->p ? s : nullptr;
}

uint32_t ByteLength(const PLUM_BigNum* n)
{
    return (PLUM_bnBitLength(n) + 7) / 8;
}

// A random number from 1 to bound - 1.
int RandomBelow(PLUM_BigNum* r, const PLUM_BigNum* bound)
{
    // Rejection sampling: draws numbers of the bound's bit length until one is non-zero and below
    // the bound. Any error from the random source ends the loop.
    const uint32_t bits = PLUM_bnBitLength(bound);
    for (;;) {
        int rc = PLUM_bnRandom(r, bits);
        if (rc)
            return rc;
        if (!CipherMill::IsZero(r) && PLUM_bnCompare(r, bound) < 0)
            return PLUM_OK;
    }
}

// seed + j as a 20-byte big-endian number, modulo 2^160.
void SeedPlus(const uint8_t* seed, uint32_t j, uint8_t* out)
{
    // Adds j byte by byte from the least significant end. The carry moves j's higher bytes and
    // overflow upward, and a carry out of byte 0 is dropped. Example: a seed ending in 0xFF plus 1
    // gives a last byte of 0x00 and carries 1 into byte 18.
    uint32_t carry = j;
    for (int i = 19; i >= 0; --i) {
        uint32_t v = seed[i] + (carry & 0xFF);
        carry = (carry >> 8) + (v >> 8);
        out[i] = uint8_t(v);
    }
}

void Sha1(const uint8_t* data, size_t length, uint8_t* out)
{
    PLUM_Sha1Ctx ctx;
    PLUM_sha1Init(&ctx);
    PLUM_sha1Update(&ctx, data, length);
    PLUM_sha1Final(&ctx, out);
}

// The seed-and-counter search of FIPS 186-2 appendix 2.2 for p of L bits and a 160-bit q.
int SearchPQ(uint32_t L, PLUM_BigNum* p, PLUM_BigNum* q)
{
    // W is built from n + 1 SHA-1 outputs. For L = 1024: n = 6 and wLength = 140 bytes, within w's
    // 160. For L = 512: n = 3 and wLength = 80.
    const uint32_t n = (L - 1) / 160;
    const uint32_t wLength = (n + 1) * 20;
    uint8_t seed[20], a[20], b[20], w[(kMaxPBytes / 20 + 2) * 20];
    BigNumPtr twoQ = NewBigNum(kWords), c = NewBigNum(kWords);
    if (!twoQ || !c)
        return PLUM_ERR_NO_MEMORY;
    int rc;
    for (;;) {
        CipherMill::RandomBytes(seed, sizeof seed);
        // The top and low seed bits are set. q comes from SHA-1(seed) XOR SHA-1(seed + 1), with
        // its top and low bits forced, so q is an odd 160-bit number.
        seed[0] |= 0x80;
        seed[19] |= 1;
        Sha1(seed, 20, a);
        SeedPlus(seed, 1, b);
        Sha1(b, 20, b);
        for (int i = 0; i < 20; ++i)
            a[i] ^= b[i];
        a[0] |= 0x80;
        a[19] |= 1;
        if ((rc = PLUM_bnFromBytes(a, 20, q)))
            return rc;
        // 18 test rounds for q. Any result other than OK or out-of-memory means composite, and a
        // new seed is drawn.
        rc = PLUM_bnIsProbablePrime(q, 18);
        if (rc == PLUM_ERR_NO_MEMORY)
            return rc;
        if (rc)
            continue;
        if ((rc = PLUM_bnShiftLeft(twoQ.get(), q, 1)))
            return rc;
        // Offset starts at 2 and grows by n + 1 per counter, so block k is SHA-1(seed + offset +
        // k). After 4096 counters the outer loop draws a new seed.
        for (uint32_t counter = 0, offset = 2; counter < 4096; ++counter, offset += n + 1) {
            // W = V0 + V1 x 2^160 + ...: V0 is the least significant.
            for (uint32_t k = 0; k <= n; ++k) {
                SeedPlus(seed, offset + k, b);
                // Block k goes n - k places from the front, so V0 ends up last, the least
                // significant part of the big-endian W.
                Sha1(b, 20, w + (n - k) * 20);
            }
            // X = W mod 2^(L - 1) + 2^(L - 1): the low L bits with the top one set.
            uint8_t* x = w + wLength - L / 8;
            // x is the last L / 8 bytes of W (12 bytes in for L = 1024). Setting the top bit adds
            // 2^(L-1).
            x[0] |= 0x80;
            // p = X - (X mod 2q) + 1, so p ≡ 1 (mod 2q). The result is dropped when that
            // subtraction pulls it below L bits.
            if ((rc = PLUM_bnFromBytes(x, L / 8, p)) || (rc = PLUM_bnMod(c.get(), p, twoQ.get())) ||
                (rc = PLUM_bnSub(p, p, c.get())) || (rc = PLUM_bnAdd(p, p, &PLUM_bnOne)))
                return rc;
            if (PLUM_bnBitLength(p) != L)
                continue;
            // 5 rounds for p. A composite moves on to the next counter; OK or out-of-memory ends
            // the search.
            rc = PLUM_bnIsProbablePrime(p, 5);
            if (rc == PLUM_OK || rc == PLUM_ERR_NO_MEMORY)
                return rc;
        }
    }
}

// a runs from 0 to 8, so L = 512 + 64a lies between 512 and 1024 bits. p, q and g are kept in the
// state and written out at fixed widths: L / 8 bytes for p and g, 20 for q.
int GenerateParams(CipherMillContainer* c, uint32_t a, uint8_t* p, uint32_t* pLength, uint8_t* q, uint32_t* qLength,
                   uint8_t* g, uint32_t* gLength)
{
    PLUM_DsaContext* s = Context(c);
    if (!s || !p || !pLength || !q || !qLength || !g || !gLength)
        return PLUM_ERR_NULL_ARGUMENT;
    if (a > 8)
        return PLUM_ERR_INVALID_ARGUMENT;
    const uint32_t L = 512 + 64 * a;
    BigNumPtr e = NewBigNum(kScratchWords), h = NewBigNum(kScratchWords);
    if (!e || !h)
        return PLUM_ERR_NO_MEMORY;
    int rc = SearchPQ(L, s->p, s->q);
    if (rc)
        return rc;
    // g = h^((p - 1) / q) mod p, not 1.
    if ((rc = PLUM_bnSub(e.get(), s->p, &PLUM_bnOne)) || (rc = PLUM_bnDiv(e.get(), nullptr, e.get(), s->q)))
        return rc;
    // e = (p - 1) / q. A bit length of 1 or less means g came out as 0 or 1, so a new h is drawn.
    do {
        if ((rc = RandomBelow(h.get(), s->p)) || (rc = PLUM_bnModExp(s->g, h.get(), e.get(), s->p)))
            return rc;
    } while (PLUM_bnBitLength(s->g) <= 1);
    PLUM_bnToFixedBytes(s->p, L / 8, p);
    PLUM_bnToFixedBytes(s->q, kQBytes, q);
    PLUM_bnToFixedBytes(s->g, L / 8, g);
    *pLength = *gLength = L / 8;
    *qLength = kQBytes;
    return PLUM_OK;
}

// Loads p, q and g in that order and stops at the first error. Numbers loaded before the failure
// stay in the state.
int SetParams(CipherMillContainer* c, const uint8_t* p, uint32_t pLength, const uint8_t* q, uint32_t qLength,
              const uint8_t* g, uint32_t gLength)
{
    PLUM_DsaContext* s = Context(c);
    if (!s || !p || !q || !g)
        return PLUM_ERR_NULL_ARGUMENT;
    int rc = CipherMill::LoadBounded(s->p, p, pLength, kMaxPBytes);
    if (!rc)
        rc = CipherMill::LoadBounded(s->q, q, qLength, kQBytes);
    if (!rc)
        rc = CipherMill::LoadBounded(s->g, g, gLength, kMaxPBytes);
    return rc;
}

// x is drawn from 1 to q - 1 and y = g^x mod p. y is written padded to p's byte length, x to 20
// bytes.
int GenerateKey(CipherMillContainer* c, uint8_t* y, uint32_t* yLength, uint8_t* x, uint32_t* xLength)
{
    PLUM_DsaContext* s = Context(c);
    if (!s || !y || !yLength || !x || !xLength)
        return PLUM_ERR_NULL_ARGUMENT;
    if (CipherMill::IsZero(s->p) || CipherMill::IsZero(s->q) || CipherMill::IsZero(s->g))
        return PLUM_ERR_NULL_ARGUMENT;
    int rc = RandomBelow(s->x, s->q);
    if (!rc)
        rc = PLUM_bnModExp(s->y, s->g, s->x, s->p);
    if (rc)
        return rc;
    *yLength = ByteLength(s->p);
    *xLength = kQBytes;
    PLUM_bnToFixedBytes(s->y, *yLength, y);
    PLUM_bnToFixedBytes(s->x, *xLength, x);
    return PLUM_OK;
}

// A null y or x leaves that part of the state as it is, so the public and private halves can be
// loaded separately.
int SetKey(CipherMillContainer* c, const uint8_t* y, uint32_t yLength, const uint8_t* x, uint32_t xLength)
{
    PLUM_DsaContext* s = Context(c);
    if (!s)
        return PLUM_ERR_NULL_ARGUMENT;
    int rc = y ? CipherMill::LoadBounded(s->y, y, yLength, kMaxPBytes) : PLUM_OK;
    if (!rc && x)
        rc = CipherMill::LoadBounded(s->x, x, xLength, kQBytes);
    return rc;
}

// H: the leftmost bytes of the digest, as many as q has.
int DigestNumber(PLUM_BigNum* h, const PLUM_DsaContext* s, const uint8_t* digest, uint32_t length)
{
    // Truncates by q's byte length. Example: a 32-byte SHA-256 digest with a 20-byte q keeps its
    // first 20 bytes; a shorter digest is used whole.
    uint32_t qBytes = ByteLength(s->q);
    return PLUM_bnFromBytes(digest, length < qBytes ? length : qBytes, h);
}

// A fresh k is drawn on each attempt. k is inverted in place only after r has been computed from
// it.
int Sign(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, uint8_t* signature, uint32_t* produced)
{
    PLUM_DsaContext* s = Context(c);
    if (!s || !digest || !signature || !produced)
        return PLUM_ERR_NULL_ARGUMENT;
    if (CipherMill::IsZero(s->p) || CipherMill::IsZero(s->q) || CipherMill::IsZero(s->g) || CipherMill::IsZero(s->x))
        return PLUM_ERR_NULL_ARGUMENT;
    BigNumPtr h = NewBigNum(kScratchWords), k = NewBigNum(kScratchWords), r = NewBigNum(kScratchWords),
              t = NewBigNum(kScratchWords), sig = NewBigNum(kScratchWords);
    if (!h || !k || !r || !t || !sig)
        return PLUM_ERR_NO_MEMORY;
    int rc = DigestNumber(h.get(), s, digest, digestLength);
    if (rc)
        return rc;
    for (;;) {
        // r = (g^k mod p) mod q; s = k^-1 (H + x r) mod q; neither may be 0.
        if ((rc = RandomBelow(k.get(), s->q)) || (rc = PLUM_bnModExp(r.get(), s->g, k.get(), s->p)) ||
            (rc = PLUM_bnMod(r.get(), r.get(), s->q)))
            return rc;
        if (CipherMill::IsZero(r.get()))
            continue;
        // t = x r + H mod q, k becomes k^-1, and the signature value is k^-1 t.
        if ((rc = PLUM_bnModMul(t.get(), s->x, r.get(), s->q)) ||
            (rc = PLUM_bnModAdd(t.get(), t.get(), h.get(), s->q)) || (rc = PLUM_bnModInverse(k.get(), k.get(), s->q)) ||
            (rc = PLUM_bnModMul(sig.get(), k.get(), t.get(), s->q)))
            return rc;
        if (!CipherMill::IsZero(sig.get()))
            break;
    }
    PLUM_bnToFixedBytes(r.get(), kQBytes, signature);
    PLUM_bnToFixedBytes(sig.get(), kQBytes, signature + kQBytes);
    *produced = 2 * kQBytes;
    return PLUM_OK;
}

// The return code reports errors; the comparison result goes to *outcome. *outcome is set to
// failure first, so every early return leaves it as failure. An r or s out of range returns
// PLUM_ERR_FAILED.
int Verify(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, const uint8_t* signature,
           uint32_t signatureLength, int* outcome)
{
    PLUM_DsaContext* s = Context(c);
    if (!s || !digest || !signature || !outcome)
        return PLUM_ERR_NULL_ARGUMENT;
    *outcome = PLUM_ERR_VERIFY_FAILED;
    if (signatureLength != 2 * kQBytes)
        return PLUM_ERR_INVALID_ARGUMENT;
    if (CipherMill::IsZero(s->p) || CipherMill::IsZero(s->q) || CipherMill::IsZero(s->g) || CipherMill::IsZero(s->y))
        return PLUM_ERR_NULL_ARGUMENT;
    BigNumPtr h = NewBigNum(kScratchWords), r = NewBigNum(kScratchWords), sv = NewBigNum(kScratchWords),
              w = NewBigNum(kScratchWords), u1 = NewBigNum(kScratchWords), u2 = NewBigNum(kScratchWords),
              v = NewBigNum(kScratchWords);
    if (!h || !r || !sv || !w || !u1 || !u2 || !v)
        return PLUM_ERR_NO_MEMORY;
    int rc = DigestNumber(h.get(), s, digest, digestLength);
    if (!rc)
        rc = PLUM_bnFromBytes(signature, kQBytes, r.get());
    if (!rc)
        rc = PLUM_bnFromBytes(signature + kQBytes, kQBytes, sv.get());
    if (rc)
        return rc;
    // 0 < r, s < q
    if (CipherMill::IsZero(r.get()) || CipherMill::IsZero(sv.get()) || PLUM_bnCompare(r.get(), s->q) >= 0 ||
        PLUM_bnCompare(sv.get(), s->q) >= 0)
        return PLUM_ERR_FAILED;
    // H is reduced mod q. Then w = s^-1, u1 = H w and u2 = r w. u1 and u2 are reused to hold g^u1
    // and y^u2, and v = (g^u1 y^u2 mod p) mod q.
    if ((rc = PLUM_bnMod(h.get(), h.get(), s->q)) || (rc = PLUM_bnModInverse(w.get(), sv.get(), s->q)) ||
        (rc = PLUM_bnModMul(u1.get(), h.get(), w.get(), s->q)) ||
        (rc = PLUM_bnModMul(u2.get(), r.get(), w.get(), s->q)) ||
        (rc = PLUM_bnModExp(u1.get(), s->g, u1.get(), s->p)) || (rc = PLUM_bnModExp(u2.get(), s->y, u2.get(), s->p)) ||
        (rc = PLUM_bnModMul(v.get(), u1.get(), u2.get(), s->p)) || (rc = PLUM_bnMod(v.get(), v.get(), s->q)))
        return rc;
    *outcome = PLUM_bnCompare(v.get(), r.get()) == 0 ? PLUM_OK : PLUM_ERR_VERIFY_FAILED;
    return PLUM_OK;
}

}  // namespace

// The layout matches PLUM_dsaStateSize: the aligned record, then p, q, g, y and x, each an aligned
// block for kWords words. Without a state, only the slots are filled, and every operation then
// returns a null-argument error.
void PLUM_fillDsaSlots(CipherMillContainer* c)
{
    if (auto* s = PLUM_containerState<PLUM_DsaContext>(c)) {
        const size_t numberSize = CipherMill::AlignedBlock(PLUM_bnBlockSize(kWords));
        auto* at = reinterpret_cast<unsigned char*>(s) + CipherMill::AlignedBlock(sizeof(PLUM_DsaContext));
        PLUM_BigNum** numbers[] = {&s->p, &s->q, &s->g, &s->y, &s->x};
        for (PLUM_BigNum** n : numbers) {
            *n = PLUM_bnInit(at, kWords);
            at += numberSize;
        }
    }
    c->dsaGenerateParams = GenerateParams;
    c->dsaSetParams = SetParams;
    c->dsaGenerateKey = GenerateKey;
    c->dsaSetKey = SetKey;
    c->sign = Sign;
    c->verify = Verify;
}
