/*
 * Elliptic-curve arithmetic over a prime field, for ECDSA and for ECDH containers, on fixed-size
 * word arrays. SetCurve checks and stores p, a, b, G, n and the Montgomery constants. Curved
 * refuses other calls until SetCurve has succeeded. Each operation builds a Curve from the stored
 * context, works on Jacobian points in Montgomery form, and multiplies by a scalar using signed
 * odd digits and a table of odd multiples. Arithmetic modulo the order n for signatures goes
 * through BigNum numbers in Scalars.
 */
#include "scout/crypto/engine/Ec.h"

#include <cstring>

#include "scout/crypto/engine/BigNum.h"
#include "scout/crypto/engine/BigNumInternal.h"
#include "scout/crypto/engine/BigNumWords.h"
#include "scout/crypto/engine/RandomSource.h"

using namespace CipherMill::Words;
using CipherMill::BigNumPtr;
using CipherMill::NewBigNum;

namespace {

constexpr size_t kF = PLUM_EC_FIELD_WORDS;
constexpr size_t kN = PLUM_EC_ORDER_WORDS;
constexpr uint32_t kFieldBytes = PLUM_EC_FIELD_BYTES;
constexpr uint32_t kOrderBytes = PLUM_EC_ORDER_BYTES;

struct Fe {
    Word w[kF];
};

bool IsZero(const Fe& a)
{
    return Norm(a.w, kF) == 0;
}
bool Equal(const Fe& a, const Fe& b)
{
    return Compare(a.w, b.w, kF) == 0;
}

// Arithmetic modulo p on Montgomery forms.
class Field {
public:
    // one_ = 1 · R² · R⁻¹ = R mod p, the Montgomery form of 1. The scratch t_ is shared by Mul and
    // Sqr, so one Field must not be used by two threads at once.
    explicit Field(const PLUM_EcContext& s) : p_(s.p), m0_(s.m0)
    {
        std::memcpy(rr_.w, s.rr, sizeof rr_.w);
        Fe one{{1}};
        Mul(one_, one, rr_);
    }
    const Fe& One() const { return one_; }
    void Mul(Fe& r, const Fe& a, const Fe& b) const { MontMul(r.w, a.w, b.w, p_, kF, m0_, t_); }
    void Sqr(Fe& r, const Fe& a) const { MontSqr(r.w, a.w, p_, kF, m0_, t_); }
    // With both inputs below p, a single subtraction of p, on a carry or when the sum reaches p,
    // brings the sum back below p.
    void Add(Fe& r, const Fe& a, const Fe& b) const
    {
        Word carry = CipherMill::Words::Add(r.w, a.w, b.w, kF);
        if (carry || Compare(r.w, p_, kF) >= 0)
            CipherMill::Words::Sub(r.w, r.w, p_, kF);
    }
    // A borrow means a < b, so adding p back gives a - b + p.
    void Sub(Fe& r, const Fe& a, const Fe& b) const
    {
        if (CipherMill::Words::Sub(r.w, a.w, b.w, kF))
            CipherMill::Words::Add(r.w, r.w, p_, kF);
    }
    void Neg(Fe& r, const Fe& a) const
    {
        if (IsZero(a))
            r = a;
        else
            CipherMill::Words::Sub(r.w, p_, a.w, kF);
    }
    // a · R² · R⁻¹ = aR, the Montgomery form.
    void ToMont(Fe& r, const Word* plain) const
    {
        Fe a;
        std::memcpy(a.w, plain, sizeof a.w);
        Mul(r, a, rr_);
    }
    // Multiplying by a plain 1 gives aR · 1 · R⁻¹ = a.
    void FromMont(Word* plain, const Fe& a) const
    {
        Fe one{{1}}, r;
        Mul(r, a, one);
        std::memcpy(plain, r.w, sizeof r.w);
    }
    // a^-1 as a^(p - 2), all in Montgomery form.
    void Inv(Fe& r, const Fe& a) const
    {
        // Relies on p being prime (Fermat). All kWordBits × kF exponent bits are scanned from the
        // top; leading zeros only square one_.
        Word e[kF];
        Word two[kF] = {2};
        CipherMill::Words::Sub(e, p_, two, kF);
        Fe x = one_;
        for (size_t i = kWordBits * kF; i-- > 0;) {
            Sqr(x, x);
            if ((e[i / kWordBits] >> (i % kWordBits)) & 1)
                Mul(x, x, a);
        }
        r = x;
    }

private:
    const Word* p_;
    Word m0_;
    Fe rr_, one_;
    mutable Word t_[2 * kF];
};

// Jacobian point (x / z^2, y / z^3); at infinity only by its flag.
struct Point {
    // When infinity is set, x, y and z carry no meaning.
    bool infinity;
    Fe x, y, z;
};

// A point with z^2 and z^3 kept for additions.
struct CachedPoint {
    bool infinity;
    Fe x, y, z, zz, zzz;
};

struct Curve {
    const PLUM_EcContext& s;
    Field f;
    Fe a, b;
    bool aIsMinus3;

    // a and b are stored in Montgomery form. a is compared with -3, built as the negation of 1 + 1
    // + 1, so that Double can take the shorter path.
    explicit Curve(const PLUM_EcContext& ctx) : s(ctx), f(ctx)
    {
        f.ToMont(a, ctx.a);
        f.ToMont(b, ctx.b);
        Fe three, minus3;
        f.Add(three, f.One(), f.One());
        f.Add(three, three, f.One());
        f.Neg(minus3, three);
        aIsMinus3 = Equal(a, minus3);
    }

    // zz = z² and zzz = z³ are left zero for the point at infinity.
    CachedPoint Cache(const Point& p) const
    {
        CachedPoint c{p.infinity, p.x, p.y, p.z, {}, {}};
        if (!p.infinity) {
            f.Sqr(c.zz, p.z);
            f.Mul(c.zzz, c.zz, p.z);
        }
        return c;
    }

    // z is Montgomery 1, so the Jacobian point equals the affine one.
    Point Affine(const Word* x, const Word* y) const
    {
        Point p{false, {}, {}, f.One()};
        f.ToMont(p.x, x);
        f.ToMont(p.y, y);
        return p;
    }

    // y^2 = x^3 + ax + b for plain coordinates below p.
    bool OnCurve(const Word* x, const Word* y) const
    {
        // Computes (x² + a)x + b = x³ + ax + b and compares it with y².
        Fe X, Y, l, r;
        f.ToMont(X, x);
        f.ToMont(Y, y);
        f.Sqr(l, Y);
        f.Sqr(r, X);
        f.Add(r, r, a);
        f.Mul(r, r, X);
        f.Add(r, r, b);
        return Equal(l, r);
    }

    // y = 0 means the tangent is vertical, so the result is infinity. Otherwise x3 = M² - 2S, y3 =
    // M(S - x3) - 8y⁴, z3 = 2yz. Every input is read before r is written, so r may be p, as in
    // Multiply.
    void Double(Point& r, const Point& p) const
    {
        if (p.infinity || IsZero(p.y)) {
            r.infinity = true;
            return;
        }
        Fe zz, yy, s, m, t, x3, y3, z3;
        f.Sqr(zz, p.z);
        f.Sqr(yy, p.y);
        f.Mul(s, p.x, yy);
        f.Add(s, s, s);
        f.Add(s, s, s);  // S = 4 x y^2
        // With a = -3, 3x² - 3z⁴ factors as 3(x - z²)(x + z²). Otherwise t holds a z⁴ for the
        // general M.
        if (aIsMinus3) {
            f.Sub(t, p.x, zz);
            f.Add(m, p.x, zz);
            f.Mul(m, m, t);  // (x - z^2)(x + z^2)
        } else {
            f.Sqr(m, p.x);
            f.Sqr(t, zz);
            f.Mul(t, t, a);
        }
        if (aIsMinus3) {
            f.Add(t, m, m);
            f.Add(m, t, m);  // M = 3 (x - z^2)(x + z^2)
        } else {
            Fe m3;
            f.Add(m3, m, m);
            f.Add(m3, m3, m);
            f.Add(m, m3, t);  // M = 3 x^2 + a z^4
        }
        f.Mul(z3, p.y, p.z);
        f.Add(z3, z3, z3);
        f.Sqr(x3, m);
        f.Sub(x3, x3, s);
        f.Sub(x3, x3, s);
        f.Sub(y3, s, x3);
        f.Mul(y3, y3, m);
        f.Sqr(t, yy);
        f.Add(t, t, t);
        f.Add(t, t, t);
        f.Add(t, t, t);  // 8 y^4
        f.Sub(y3, y3, t);
        r = Point{false, x3, y3, z3};
    }

    // r = p + q, or p - q when negate is set.
    void Add(Point& r, const Point& p, const CachedPoint& q, bool negate) const
    {
        // U1 = x1 z2², U2 = x2 z1², S1 = y1 z2³, S2 = y2 z1³, with H = U2 - U1 and R = S2 - S1. H
        // = R = 0 is the same point, so it doubles; H = 0 with R ≠ 0 means p = -q, so the result
        // is infinity. Negating q's y first lets subtraction share the formulas. r is written only
        // at the end, so r may be p.
        if (q.infinity) {
            r = p;
            return;
        }
        Fe qy = q.y;
        if (negate)
            f.Neg(qy, q.y);
        if (p.infinity) {
            r = Point{false, q.x, qy, q.z};
            return;
        }
        Fe pzz, pzzz, u1, u2, s1, s2, h, rr;
        f.Sqr(pzz, p.z);
        f.Mul(pzzz, pzz, p.z);
        f.Mul(u1, p.x, q.zz);
        f.Mul(u2, q.x, pzz);
        f.Mul(s1, p.y, q.zzz);
        f.Mul(s2, qy, pzzz);
        f.Sub(h, u2, u1);
        f.Sub(rr, s2, s1);
        if (IsZero(h)) {
            if (IsZero(rr))
                Double(r, p);
            else
                r.infinity = true;
            return;
        }
        Fe hh, hhh, v, x3, y3, z3, t;
        f.Sqr(hh, h);
        f.Mul(hhh, hh, h);
        f.Mul(v, u1, hh);
        f.Sqr(x3, rr);
        f.Sub(x3, x3, hhh);
        f.Sub(x3, x3, v);
        f.Sub(x3, x3, v);
        f.Sub(y3, v, x3);
        f.Mul(y3, y3, rr);
        f.Mul(t, s1, hhh);
        f.Sub(y3, y3, t);
        f.Mul(z3, p.z, q.z);
        f.Mul(z3, z3, h);
        r = Point{false, x3, y3, z3};
    }

    // P, 3P, 5P, ..., 15P
    void Table(CachedPoint table[8], const Point& p) const
    {
        // acc grows by 2P at each step, so table[i] = (2i + 1)P. A digit d uses table[|d| / 2]: 1
        // uses table[0], 15 uses table[7].
        Point twice, acc = p;
        Double(twice, p);
        CachedPoint twiceCached = Cache(twice);
        table[0] = Cache(p);
        for (int i = 1; i < 8; ++i) {
            Add(acc, acc, twiceCached, false);
            table[i] = Cache(acc);
        }
    }

    // Plain affine coordinates; false at infinity.
    bool ToAffine(const Point& p, Word* x, Word* y) const
    {
        // Inverts z once: x = X / z², y = Y / z³, then leaves Montgomery form.
        if (p.infinity || IsZero(p.z))
            return false;
        Fe zi, zi2, zi3, t;
        f.Inv(zi, p.z);
        f.Sqr(zi2, zi);
        f.Mul(zi3, zi2, zi);
        f.Mul(t, p.x, zi2);
        f.FromMont(x, t);
        f.Mul(t, p.y, zi3);
        f.FromMont(y, t);
        return true;
    }
};

// The scalar as signed odd digits of at most 4 bits (-15 to 15) separated by
// zeros, least significant first; returns the number of digits.
size_t Recode(const Word* scalar, int8_t* digits)
{
    // One extra word absorbs the addition of up to 15. An odd k takes d as its low five bits,
    // moved into -15..15, which leaves k divisible by 32, so the next four digits are zero.
    // Example: 23 (10111) gives d = -9, k = 32, then digits 0, 0, 0, 0, 1, since 1·32 - 9 = 23.
    Word k[kN + 1] = {};
    std::memcpy(k, scalar, kN * sizeof(Word));
    size_t count = 0;
    while (Norm(k, kN + 1)) {
        int d = 0;
        if (k[0] & 1) {
            d = int(k[0] & 31);
            if (d >= 16)
                d -= 32;
            // k -= d
            Word delta[kN + 1] = {Word(d < 0 ? -d : d)};
            if (d < 0)
                CipherMill::Words::Add(k, k, delta, kN + 1);
            else
                CipherMill::Words::Sub(k, k, delta, kN + 1);
        }
        digits[count++] = int8_t(d);
        for (size_t i = 0; i < kN + 1; ++i)
            k[i] = (k[i] >> 1) | (i + 1 < kN + 1 ? k[i + 1] << (kWordBits - 1) : 0);
    }
    return count;
}

// Recoding can yield one digit more than the scalar's bit length.
constexpr size_t kMaxDigits = kWordBits * kN + 2;

// r = k P
int Multiply(const Curve& curve, const Word* k, const Point& p, Point& r)
{
    // Goes left to right, most significant digit first: double, then add or subtract the table
    // entry. A zero scalar, or a multiple of the point's order, ends at infinity and returns
    // PLUM_ERR_INFINITY.
    int8_t digits[kMaxDigits];
    size_t count = Recode(k, digits);
    CachedPoint table[8];
    curve.Table(table, p);
    r.infinity = true;
    for (size_t i = count; i-- > 0;) {
        curve.Double(r, r);
        int d = digits[i];
        if (d)
            curve.Add(r, r, table[(d < 0 ? -d : d) / 2], d < 0);
    }
    return r.infinity ? PLUM_ERR_INFINITY : PLUM_OK;
}

// r = u1 G + u2 Q in one pass of shared doublings.
int MultiplyTwice(const Curve& curve, const Word* u1, const Point& g, const Word* u2, const Point& q, Point& r)
{
    // The digit arrays are zeroed, so the shorter recoding reads as 0 above its own count.
    int8_t d1[kMaxDigits] = {}, d2[kMaxDigits] = {};
    size_t n1 = Recode(u1, d1), n2 = Recode(u2, d2);
    CachedPoint t1[8], t2[8];
    curve.Table(t1, g);
    curve.Table(t2, q);
    r.infinity = true;
    for (size_t i = (n1 > n2 ? n1 : n2); i-- > 0;) {
        curve.Double(r, r);
        if (int d = d1[i])
            curve.Add(r, r, t1[(d < 0 ? -d : d) / 2], d < 0);
        if (int d = d2[i])
            curve.Add(r, r, t2[(d < 0 ? -d : d) / 2], d < 0);
    }
    return r.infinity ? PLUM_ERR_INFINITY : PLUM_OK;
}

// Loads a big-endian value of at most maxBytes significant bytes into words
// that hold them.
bool LoadWords(Word* out, size_t words, uint32_t maxBytes, const uint8_t* bytes, uint32_t length)
{
    // Leading zero bytes are skipped before the length check, so a 21-byte input with a zero first
    // byte passes a 20-byte limit. Words are filled little-endian from the big-endian bytes. Zero
    // length gives 0.
    uint32_t skip = 0;
    while (skip < length && bytes[skip] == 0)
        ++skip;
    if (length - skip > maxBytes || length - skip > kWordBytes * words)
        return false;
    std::memset(out, 0, words * sizeof(Word));
    for (uint32_t i = 0; i < length - skip; ++i)
        out[i / kWordBytes] |= Word(bytes[length - 1 - i]) << (8 * (i % kWordBytes));
    return true;
}
bool LoadField(Word* out, const uint8_t* bytes, uint32_t length)
{
    return LoadWords(out, kF, kFieldBytes, bytes, length);
}
bool LoadScalar(Word* out, const uint8_t* bytes, uint32_t length)
{
    return LoadWords(out, kN, kOrderBytes, bytes, length);
}

// Writes the low `count` bytes big-endian; false when the value needs more.
bool StoreWords(uint8_t* out, uint32_t count, const Word* w, size_t words)
{
    // Refuses when any byte at position count or above is non-zero. Positions past the words are
    // written as 0.
    for (size_t i = count; i < kWordBytes * words; ++i)
        if ((w[i / kWordBytes] >> (8 * (i % kWordBytes))) & 0xFF)
            return false;
    for (uint32_t i = 0; i < count; ++i)
        out[count - 1 - i] = i / kWordBytes < words ? uint8_t(w[i / kWordBytes] >> (8 * (i % kWordBytes))) : 0;
    return true;
}

size_t BitLength(const Word* w, size_t words)
{
    size_t n = Norm(w, words);
    return n ? kWordBits * (n - 1) + WordBits(w[n - 1]) : 0;
}

PLUM_EcContext* Context(CipherMillContainer* c)
{
    return PLUM_containerState<PLUM_EcContext>(c);
}
// fieldBits stays 0 in a fresh state and is set only by a successful SetCurve.
PLUM_EcContext* Curved(CipherMillContainer* c)
{
    PLUM_EcContext* s = Context(c);
    return s && s->fieldBits ? s : nullptr;
}

// A coordinate pair below p and on the curve.
bool LoadPoint(const Curve& curve, Word* x, Word* y, const uint8_t* xb, uint32_t xl, const uint8_t* yb, uint32_t yl)
{
    // Both coordinates must load, lie below p, and satisfy the curve equation.
    return LoadField(x, xb, xl) && LoadField(y, yb, yl) && Compare(x, curve.s.p, kF) < 0 &&
           Compare(y, curve.s.p, kF) < 0 && curve.OnCurve(x, y);
}

// A scalar from 1 to n - 1 that fits 160 bits.
void RandomScalar(const PLUM_EcContext& s, Word* k)
{
    // The width is capped at 8 × kFieldBytes bits. Bits above it in the top partial word are
    // masked off, and any draw of 0 or at least n is redrawn.
    size_t bits = BitLength(s.n, kN);
    if (bits > 8 * kFieldBytes)
        bits = 8 * kFieldBytes;
    do {
        std::memset(k, 0, kN * sizeof(Word));
        CipherMill::RandomBytes(k, (bits + 7) / 8);
        if (bits % kWordBits)
            k[bits / kWordBits] &= (Word(1) << (bits % kWordBits)) - 1;
    } while (!Norm(k, kN) || Compare(k, s.n, kN) >= 0);
}

// Numbers modulo the order for the signature equations.
struct Scalars {
    // Numbers of 16 words. ok is false when any allocation failed. Get assumes the number fits kN
    // words, which holds for residues mod n.
    BigNumPtr n, e, r, s, t, w;
    bool ok;
    Scalars()
        : n(NewBigNum(16)), e(NewBigNum(16)), r(NewBigNum(16)), s(NewBigNum(16)), t(NewBigNum(16)), w(NewBigNum(16)),
          ok(n && e && r && s && t && w)
    {
    }
    static void Set(PLUM_BigNum* b, const Word* w, size_t words)
    {
        size_t len = Norm(w, words);
        std::memcpy(b->words, w, len * sizeof(Word));
        b->length = uint32_t(len);
        b->sign = 0;
    }
    static void Get(Word* w, const PLUM_BigNum* b)
    {
        std::memset(w, 0, kN * sizeof(Word));
        std::memcpy(w, b->words, b->length * sizeof(Word));
    }
};

// e: the digest's leftmost bits, as many as the order has (X9.62).
int DigestScalar(const PLUM_EcContext& s, PLUM_BigNum* e, const uint8_t* digest, uint32_t length)
{
    // Keeps the digest's leftmost bits up to n's bit length. Example: a 150-bit n and a 32-byte
    // digest take 19 bytes (152 bits), then shift right by 2.
    size_t nBits = BitLength(s.n, kN);
    uint32_t take = length;
    if (8 * size_t(length) > nBits)
        take = uint32_t((nBits + 7) / 8);
    int rc = PLUM_bnFromBytes(digest, take, e);
    if (!rc && 8 * size_t(take) > nBits)
        rc = PLUM_bnShiftRight(e, e, uint32_t(8 * take - nBits));
    return rc;
}

// Everything is built in the local t and copied only after all checks pass, so a failure leaves
// the state unchanged. On success, t's zeroed key fields replace any key loaded before. p must be
// odd, as Montgomery needs, with at least 3 bits; n needs at least 2 bits; a, b and G must lie
// below p, and G on the curve.
int SetCurve(CipherMillContainer* c, uint32_t fieldBits, const uint8_t* p, uint32_t pLength, const uint8_t* a,
             uint32_t aLength, const uint8_t* b, uint32_t bLength, const uint8_t* gx, uint32_t gxLength,
             const uint8_t* gy, uint32_t gyLength, const uint8_t* n, uint32_t nLength)
{
    PLUM_EcContext* s = Context(c);
    if (!s || !p || !a || !b || !gx || !gy || !n)
        return PLUM_ERR_NULL_ARGUMENT;
    if (fieldBits != 8 * kFieldBytes)
        return PLUM_ERR_INVALID_ARGUMENT;
    PLUM_EcContext t = {};
    t.fieldBits = fieldBits;
    if (!LoadField(t.p, p, pLength) || !LoadField(t.a, a, aLength) || !LoadField(t.b, b, bLength) ||
        !LoadField(t.gx, gx, gxLength) || !LoadField(t.gy, gy, gyLength) || !LoadScalar(t.n, n, nLength))
        return PLUM_ERR_INVALID_ARGUMENT;
    if (!(t.p[0] & 1) || BitLength(t.p, kF) < 3 || BitLength(t.n, kN) < 2)
        return PLUM_ERR_INVALID_ARGUMENT;
    for (const Word* v : {t.a, t.b, t.gx, t.gy})
        if (Compare(v, t.p, kF) >= 0)
            return PLUM_ERR_INVALID_ARGUMENT;
    // m0 comes from p's low word and rr = R² mod p; Field needs both.
    t.m0 = MontInverse(t.p[0]);
    int rc = CipherMill::MontSquareOfR(t.rr, t.p, kF);
    if (rc)
        return rc;
    if (!Curve(t).OnCurve(t.gx, t.gy))
        return PLUM_ERR_INVALID_ARGUMENT;
    *s = t;
    return PLUM_OK;
}

// Outputs are optional, each written as kFieldBytes bytes. The new pair replaces the stored key
// and sets both flags.
int GenerateKey(CipherMillContainer* c, uint8_t* d, uint32_t* dLength, uint8_t* x, uint32_t* xLength, uint8_t* y,
                uint32_t* yLength)
{
    PLUM_EcContext* s = Curved(c);
    if (!s)
        return PLUM_ERR_NULL_ARGUMENT;
    Curve curve(*s);
    Word k[kN], qx[kF], qy[kF];
    Point q;
    int rc;
    do {
        RandomScalar(*s, k);
        rc = Multiply(curve, k, curve.Affine(s->gx, s->gy), q);
    } while (rc == PLUM_ERR_INFINITY);  // only for a curve whose order is not G's
    if (rc)
        return rc;
    // q cannot be infinity after the loop, so the coordinates are always written.
    curve.ToAffine(q, qx, qy);
    std::memcpy(s->d, k, sizeof k);
    std::memcpy(s->qx, qx, sizeof qx);
    std::memcpy(s->qy, qy, sizeof qy);
    s->hasPrivate = s->hasPublic = 1;
    if (d && dLength)
        StoreWords(d, *dLength = kFieldBytes, k, kN);
    if (x && xLength)
        StoreWords(x, *xLength = kFieldBytes, qx, kF);
    if (y && yLength)
        StoreWords(y, *yLength = kFieldBytes, qy, kF);
    return PLUM_OK;
}

// All inputs are checked before anything is stored, so a bad point also leaves d unchanged. The
// point is taken only when both x and y are given.
int SetKey(CipherMillContainer* c, const uint8_t* d, uint32_t dLength, const uint8_t* x, uint32_t xLength,
           const uint8_t* y, uint32_t yLength)
{
    PLUM_EcContext* s = Curved(c);
    if (!s)
        return PLUM_ERR_NULL_ARGUMENT;
    Curve curve(*s);
    Word dv[kN], qx[kF], qy[kF];
    if (d && (!LoadScalar(dv, d, dLength) || !Norm(dv, kN) || Compare(dv, s->n, kN) >= 0))
        return PLUM_ERR_INVALID_ARGUMENT;
    bool point = x && y;
    if (point && !LoadPoint(curve, qx, qy, x, xLength, y, yLength))
        return PLUM_ERR_INVALID_ARGUMENT;
    if (d) {
        std::memcpy(s->d, dv, sizeof dv);
        s->hasPrivate = 1;
    }
    if (point) {
        std::memcpy(s->qx, qx, sizeof qx);
        std::memcpy(s->qy, qy, sizeof qy);
        s->hasPublic = 1;
    }
    return PLUM_OK;
}

// w holds the private d. A new nonce is drawn when kG is infinity or when r or s turns out zero or
// too wide for its field.
int Sign(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, uint8_t* signature, uint32_t* produced)
{
    PLUM_EcContext* s = Curved(c);
    if (!s || !s->hasPrivate || !digest || !signature || !produced)
        return PLUM_ERR_NULL_ARGUMENT;
    Curve curve(*s);
    Scalars v;
    if (!v.ok)
        return PLUM_ERR_NO_MEMORY;
    Scalars::Set(v.n.get(), s->n, kN);
    Scalars::Set(v.w.get(), s->d, kN);
    int rc = DigestScalar(*s, v.e.get(), digest, digestLength);
    if (rc)
        return rc;
    const Point g = curve.Affine(s->gx, s->gy);
    Word k[kN], rx[kF], ry[kF], rw[kN], sw[kN];
    for (;;) {
        Point R;
        RandomScalar(*s, k);
        if ((rc = Multiply(curve, k, g, R)) == PLUM_ERR_INFINITY)
            continue;
        if (rc)
            return rc;
        curve.ToAffine(R, rx, ry);
        // r = R.x mod n; s = k^-1 (e + d r) mod n
        Scalars::Set(v.r.get(), rx, kF);
        Scalars::Set(v.s.get(), k, kN);
        if ((rc = PLUM_bnMod(v.r.get(), v.r.get(), v.n.get())) ||
            (rc = PLUM_bnModMul(v.t.get(), v.w.get(), v.r.get(), v.n.get())) ||
            (rc = PLUM_bnModAdd(v.t.get(), v.t.get(), v.e.get(), v.n.get())) ||
            (rc = PLUM_bnModInverse(v.s.get(), v.s.get(), v.n.get())) ||
            (rc = PLUM_bnModMul(v.s.get(), v.s.get(), v.t.get(), v.n.get())))
            return rc;
        Scalars::Get(rw, v.r.get());
        Scalars::Get(sw, v.s.get());
        // Each value must be non-zero and fit its 20 bytes; otherwise a new nonce.
        if (Norm(rw, kN) && Norm(sw, kN) && StoreWords(signature, kFieldBytes, rw, kN) &&
            StoreWords(signature + kFieldBytes, kFieldBytes, sw, kN))
            break;
    }
    *produced = 2 * kFieldBytes;
    return PLUM_OK;
}

// r and s are the two kFieldBytes halves and must lie in 1 to n - 1, else invalid argument. It
// computes X = u1 G + u2 Q and accepts when X's x mod n equals r. An infinite X returns the error
// from MultiplyTwice.
int VerifySignature(PLUM_EcContext* s, const uint8_t* digest, uint32_t digestLength, const uint8_t* signature,
                    uint32_t signatureLength)
{
    if (signatureLength != 2 * kFieldBytes)
        return PLUM_ERR_INVALID_ARGUMENT;
    Word r[kN], sv[kN];
    LoadScalar(r, signature, kFieldBytes);
    LoadScalar(sv, signature + kFieldBytes, kFieldBytes);
    if (!Norm(r, kN) || !Norm(sv, kN) || Compare(r, s->n, kN) >= 0 || Compare(sv, s->n, kN) >= 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    Curve curve(*s);
    Scalars v;
    if (!v.ok)
        return PLUM_ERR_NO_MEMORY;
    Scalars::Set(v.n.get(), s->n, kN);
    Scalars::Set(v.r.get(), r, kN);
    Scalars::Set(v.s.get(), sv, kN);
    int rc = DigestScalar(*s, v.e.get(), digest, digestLength);
    // w = s^-1, u1 = e w, u2 = r w (mod n)
    if (rc || (rc = PLUM_bnMod(v.e.get(), v.e.get(), v.n.get())) ||
        (rc = PLUM_bnModInverse(v.w.get(), v.s.get(), v.n.get())) ||
        (rc = PLUM_bnModMul(v.e.get(), v.e.get(), v.w.get(), v.n.get())) ||
        (rc = PLUM_bnModMul(v.t.get(), v.r.get(), v.w.get(), v.n.get())))
        return rc;
    Word u1[kN], u2[kN], xx[kF], xy[kF];
    Scalars::Get(u1, v.e.get());
    Scalars::Get(u2, v.t.get());
    Point X;
    if ((rc = MultiplyTwice(curve, u1, curve.Affine(s->gx, s->gy), u2, curve.Affine(s->qx, s->qy), X)))
        return rc;
    curve.ToAffine(X, xx, xy);
    Scalars::Set(v.t.get(), xx, kF);
    if ((rc = PLUM_bnMod(v.t.get(), v.t.get(), v.n.get())))
        return rc;
    return PLUM_bnCompare(v.t.get(), v.r.get()) == 0 ? PLUM_OK : PLUM_ERR_VERIFY_FAILED;
}

// *outcome follows the return code, so any error, including a malformed signature, is reported as
// a failed verification as well.
int Verify(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, const uint8_t* signature,
           uint32_t signatureLength, int* outcome)
{
    PLUM_EcContext* s = Curved(c);
    if (!s || !s->hasPublic || !digest || !signature || !outcome)
        return PLUM_ERR_NULL_ARGUMENT;
    int rc = VerifySignature(s, digest, digestLength, signature, signatureLength);
    *outcome = rc ? PLUM_ERR_VERIFY_FAILED : PLUM_OK;
    return rc;
}

// All three lengths go to one variable, each kFieldBytes. Outputs d, then x || y in point40, and
// replaces the container's stored key pair.
int GenerateDhKeyPair(CipherMillContainer* c, uint8_t* d20, uint8_t* point40)
{
    PLUM_EcContext* s = Curved(c);
    if (!s || !d20 || !point40)
        return PLUM_ERR_NULL_ARGUMENT;
    uint32_t length;
    int rc = GenerateKey(c, d20, &length, point40, &length, point40 + kFieldBytes, &length);
    return rc;
}

// Uses the given private value and peer point, not the stored key. The secret is the x coordinate
// of dP, written in kFieldBytes bytes.
int GenerateDhKey(CipherMillContainer* c, const uint8_t* d20, const uint8_t* peer40, uint8_t* secret20)
{
    PLUM_EcContext* s = Curved(c);
    if (!s || !d20 || !peer40 || !secret20)
        return PLUM_ERR_NULL_ARGUMENT;
    Curve curve(*s);
    Word d[kN], px[kF], py[kF], sx[kF], sy[kF];
    // The private value lies in 1 to n - 1; the peer's point on this curve.
    if (!LoadScalar(d, d20, kFieldBytes) || !Norm(d, kN) || Compare(d, s->n, kN) >= 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    if (!LoadPoint(curve, px, py, peer40, kFieldBytes, peer40 + kFieldBytes, kFieldBytes))
        return PLUM_ERR_INVALID_ARGUMENT;
    Point S;
    int rc = Multiply(curve, d, curve.Affine(px, py), S);
    if (rc)
        return rc;
    curve.ToAffine(S, sx, sy);
    StoreWords(secret20, kFieldBytes, sx, kF);
    return PLUM_OK;
}

}  // namespace

// The ECDSA id gets sign and verify; any other id gets the two DH slots.
void PLUM_fillEcSlots(CipherMillContainer* c)
{
    c->EC_setCurve = SetCurve;
    c->ecGenerateKey = GenerateKey;
    c->ecSetKey = SetKey;
    if (c->id == PLUM_ID_ECDSA) {
        c->sign = Sign;
        c->verify = Verify;
    } else {
        c->generateDHKeyPair = GenerateDhKeyPair;
        c->generateDHKey = GenerateDhKey;
    }
}
