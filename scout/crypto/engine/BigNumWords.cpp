// Word-array arithmetic beneath PLUM_BigNum: comparison, addition,
// multiplication and squaring, shifts, Montgomery products, long division
// and modular exponentiation over plain 64-bit words (products in 128 bits).
#include <cstring>

#include "scout/crypto/engine/BigNumInternal.h"
#include "scout/crypto/engine/PlumResult.h"

using namespace CipherMill::Words;

namespace {

// a x b as two words. On x86-64 one instruction, written out so that the
// compiler keeps the halves in registers; it spills a 128-bit product inside
// the row loops below.
inline Word MulWide(Word a, Word b, Word& hi)
{
#if defined(__x86_64__)
    Word lo;
    __asm__("mulq %3" : "=a"(lo), "=d"(hi) : "a"(a), "rm"(b) : "cc");
    return lo;
#else
    DWord p = DWord(a) * b;
    hi = Word(p >> 64);
    return Word(p);
#endif
}

// r[0..n) = a x b; returns the word carried out.
inline Word MulWords(Word* r, const Word* a, size_t n, Word b)
{
    Word c = 0;
    for (size_t j = 0; j < n; ++j) {
        Word hi, lo = MulWide(a[j], b, hi);
        lo += c;
        hi += lo < c;
        r[j] = lo;
        c = hi;
    }
    return c;
}

// r[0..n) += a x b; returns the word carried out. A product plus two words
// never leaves two words; the additions on single words become
// add-with-carry.
inline Word MulAddWords(Word* r, const Word* a, size_t n, Word b)
{
    Word c = 0;
#pragma GCC unroll 2
    for (size_t j = 0; j < n; ++j) {
        Word hi, lo = MulWide(a[j], b, hi);
        lo += c;
        hi += lo < c;
        Word rj = r[j];
        lo += rj;
        hi += lo < rj;
        r[j] = lo;
        c = hi;
    }
    return c;
}

}  // namespace

namespace CipherMill::Words {

Word ShiftUp(Word* r, const Word* a, size_t n, unsigned s)
{
    if (s == 0) {
        std::memmove(r, a, n * sizeof(Word));
        return 0;
    }
    Word carry = 0;
    for (size_t i = 0; i < n; ++i) {
        Word w = a[i];
        r[i] = (w << s) | carry;
        carry = w >> (kWordBits - s);
    }
    return carry;
}

void ShiftDown(Word* r, const Word* a, size_t n, unsigned s)
{
    if (s == 0) {
        std::memmove(r, a, n * sizeof(Word));
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        Word hi = i + 1 < n ? a[i + 1] : 0;
        r[i] = (a[i] >> s) | (hi << (kWordBits - s));
    }
}

int Compare(const Word* a, const Word* b, size_t n)
{
    for (size_t i = n; i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

int Compare(const Word* a, size_t an, const Word* b, size_t bn)
{
    an = Norm(a, an);
    bn = Norm(b, bn);
    if (an != bn)
        return an < bn ? -1 : 1;
    return Compare(a, b, an);
}

Word Add(Word* r, const Word* a, const Word* b, size_t n)
{
    Word carry = 0;
    for (size_t i = 0; i < n; ++i) {
        DWord s = DWord(a[i]) + b[i] + carry;
        r[i] = Word(s);
        carry = Word(s >> 64);
    }
    return carry;
}

Word Sub(Word* r, const Word* a, const Word* b, size_t n)
{
    Word borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        DWord d = DWord(a[i]) - b[i] - borrow;
        r[i] = Word(d);
        borrow = Word(d >> 64) & 1;
    }
    return borrow;
}

void Mul(Word* r, const Word* a, size_t an, const Word* b, size_t bn)
{
    // The outer loop runs over the shorter operand.
    if (an < bn) {
        const Word* t = a;
        a = b;
        b = t;
        size_t tn = an;
        an = bn;
        bn = tn;
    }
    if (bn == 0) {
        std::memset(r, 0, an * sizeof(Word));
        return;
    }
    r[an] = MulWords(r, a, an, b[0]);
    for (size_t i = 1; i < bn; ++i)
        r[i + an] = MulAddWords(r + i, a, an, b[i]);
}

void Sqr(Word* r, const Word* a, size_t n)
{
    if (n == 0)
        return;
    // The products a[i] a[j] with i < j once, then doubled, then the squares
    // a[i]^2 on the diagonal.
    r[0] = 0;
    r[2 * n - 1] = 0;
    if (n > 1)
        r[n] = MulWords(r + 1, a + 1, n - 1, a[0]);
    for (size_t i = 1; i + 1 < n; ++i)
        r[i + n] = MulAddWords(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    Word shifted = 0;
    Word c = 0;
    for (size_t i = 0; i < n; ++i) {
        Word lo = r[2 * i], hi = r[2 * i + 1];
        Word dlo = (lo << 1) | shifted;
        Word dhi = (hi << 1) | (lo >> 63);
        shifted = hi >> 63;
        DWord sq = DWord(a[i]) * a[i];
        DWord s = DWord(dlo) + Word(sq) + c;
        r[2 * i] = Word(s);
        s = DWord(dhi) + Word(sq >> 64) + Word(s >> 64);
        r[2 * i + 1] = Word(s);
        c = Word(s >> 64);
    }
}

Word MontInverse(Word n)
{
    Word x = n;  // right to 3 bits for odd n; each step doubles them
    for (int i = 0; i < 5; ++i)
        x *= 2 - n * x;
    return 0 - x;
}

void MontRedc(Word* r, Word* t, const Word* m, size_t n, Word m0)
{
    Word top = 0;
    for (size_t i = 0; i < n; ++i) {
        Word c = MulAddWords(t + i, m, n, t[i] * m0);
        Word s = t[i + n] + c;
        Word carry = s < c;
        s += top;
        carry += s < top;
        t[i + n] = s;
        top = carry;
    }
    // The result lies below 2 m.
    if (top || Compare(t + n, m, n) >= 0)
        Sub(r, t + n, m, n);
    else
        std::memcpy(r, t + n, n * sizeof(Word));
}

void MontMul(Word* r, const Word* a, const Word* b, const Word* m, size_t n, Word m0, Word* t)
{
    Mul(t, a, n, b, n);
    MontRedc(r, t, m, n, m0);
}

void MontSqr(Word* r, const Word* a, const Word* m, size_t n, Word m0, Word* t)
{
    Sqr(t, a, n);
    MontRedc(r, t, m, n, m0);
}

}  // namespace CipherMill::Words

namespace CipherMill {

void DivWords(Word* q, Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* work)
{
    if (bn == 1) {
        Word rem = 0;
        const Word d = b[0];
        for (size_t i = an; i-- > 0;) {
            DWord cur = (DWord(rem) << 64) | a[i];
            Word qw = Word(cur / d);
            if (q)
                q[i] = qw;
            rem = a[i] - qw * d;
        }
        if (r)
            r[0] = rem;
        return;
    }
    Word* u = work;
    Word* v = work + an + 1;
    unsigned s = unsigned(__builtin_clzll(b[bn - 1]));
    ShiftUp(v, b, bn, s);
    u[an] = ShiftUp(u, a, an, s);
    const Word vTop = v[bn - 1], vNext = v[bn - 2];
    for (size_t j = an - bn + 1; j-- > 0;) {
        // The estimate from the top two words; the top word never exceeds
        // vTop, so the estimate is at most one word.
        const Word u1 = u[j + bn], u0 = u[j + bn - 1];
        Word qhat, rhat;
        bool rhatFits = true;
        if (u1 >= vTop) {
            qhat = ~Word(0);
            DWord rr = DWord(u0) + vTop;  // (u1 B + u0) - (B - 1) vTop with u1 = vTop
            rhat = Word(rr);
            rhatFits = (rr >> 64) == 0;
        } else {
            DWord num = (DWord(u1) << 64) | u0;
            qhat = Word(num / vTop);
            rhat = Word(num - DWord(qhat) * vTop);
        }
        while (rhatFits && DWord(qhat) * vNext > ((DWord(rhat) << 64) | u[j + bn - 2])) {
            --qhat;
            Word before = rhat;
            rhat += vTop;
            rhatFits = rhat >= before;
        }
        // u[j .. j + bn] -= qhat x v
        Word carry = 0, borrow = 0;
        for (size_t i = 0; i < bn; ++i) {
            DWord p = DWord(qhat) * v[i] + carry;
            carry = Word(p >> 64);
            DWord d = DWord(u[i + j]) - Word(p) - borrow;
            u[i + j] = Word(d);
            borrow = Word(d >> 64) & 1;
        }
        DWord d = DWord(u[j + bn]) - carry - borrow;
        u[j + bn] = Word(d);
        if ((d >> 64) & 1) {  // the estimate was one too large: add the divisor back
            --qhat;
            u[j + bn] += Add(u + j, u + j, v, bn);
        }
        if (q)
            q[j] = qhat;
    }
    if (r)
        ShiftDown(r, u, bn, s);
}

int ReduceWords(Word* r, const Word* a, size_t an, const Word* m, size_t mn)
{
    an = Norm(a, an);
    if (Compare(a, an, m, mn) < 0) {
        std::memcpy(r, a, an * sizeof(Word));
        std::memset(r + an, 0, (mn - an) * sizeof(Word));
        return PLUM_OK;
    }
    Scratch work(an + 1 + mn);
    if (!work)
        return PLUM_ERR_NO_MEMORY;
    DivWords(nullptr, r, a, an, m, mn, work.p);
    return PLUM_OK;
}

int ExpMontWords(Word* r, const Word* a, const Word* e, size_t en, const Word* m, size_t n, Word m0, const Word* rr,
                 bool montgomeryResult)
{
    en = Norm(e, en);
    size_t ebits = en ? kWordBits * (en - 1) + WordBits(e[en - 1]) : 0;
    unsigned k = ebits > 671 ? 6 : ebits > 239 ? 5 : ebits > 79 ? 4 : ebits > 23 ? 3 : 1;
    size_t tableSize = size_t(1) << (k - 1);
    // Table of the odd powers a^1, a^3, ... in Montgomery form, then x, sq
    // and the products' scratch.
    Scratch s((tableSize + 2) * n + 2 * n);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* table = s.p;
    Word* x = table + tableSize * n;
    Word* sq = x + n;
    Word* t = sq + n;
    MontMul(table, a, rr, m, n, m0, t);
    if (tableSize > 1) {
        MontSqr(sq, table, m, n, m0, t);
        for (size_t i = 1; i < tableSize; ++i)
            MontMul(table + i * n, table + (i - 1) * n, sq, m, n, m0, t);
    }
    // x = 1 in Montgomery form: one x R^2 x R^-1.
    std::memset(sq, 0, n * sizeof(Word));
    sq[0] = 1;
    MontMul(x, sq, rr, m, n, m0, t);
    auto bit = [&](size_t i) { return (e[i / kWordBits] >> (i % kWordBits)) & 1; };
    bool started = false;
    size_t i = ebits;
    while (i > 0) {
        if (!bit(i - 1)) {
            if (started)
                MontSqr(x, x, m, n, m0, t);
            --i;
            continue;
        }
        // Window of at most k bits from bit i - 1 down to an odd end.
        size_t low = i >= k ? i - k : 0;
        while (!bit(low))
            ++low;
        size_t value = 0;
        for (size_t j = i; j-- > low;)
            value = (value << 1) | bit(j);
        if (started) {
            for (size_t j = low; j < i; ++j)
                MontSqr(x, x, m, n, m0, t);
            MontMul(x, x, table + (value >> 1) * n, m, n, m0, t);
        } else {
            std::memcpy(x, table + (value >> 1) * n, n * sizeof(Word));
            started = true;
        }
        i = low;
    }
    if (montgomeryResult) {
        std::memcpy(r, x, n * sizeof(Word));
        return PLUM_OK;
    }
    // Out of Montgomery form: reduce x alone.
    std::memcpy(t, x, n * sizeof(Word));
    std::memset(t + n, 0, n * sizeof(Word));
    MontRedc(r, t, m, n, m0);
    return PLUM_OK;
}

int MontSquareOfR(Word* rr, const Word* m, size_t n)
{
    // 2^(128 n) mod m
    Scratch s(2 * n + 1);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    s.p[2 * n] = 1;
    return ReduceWords(rr, s.p, 2 * n + 1, m, n);
}

}  // namespace CipherMill
