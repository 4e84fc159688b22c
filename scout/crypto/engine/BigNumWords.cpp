// Word-array arithmetic beneath PLUM_BigNum: comparison, addition,
// multiplication, shifts, Montgomery multiplication, long division and
// modular exponentiation over plain words.
#include <cstring>

#include "scout/crypto/engine/BigNumInternal.h"
#include "scout/crypto/engine/PlumResult.h"

using namespace CipherMill::Words;

namespace CipherMill::Words {

// r = a with every word moved up by s bits (0 <= s < 32); returns the bits shifted out.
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
        carry = w >> (32 - s);
    }
    return carry;
}

// r = a moved down by s bits (0 <= s < 32) over n words.
void ShiftDown(Word* r, const Word* a, size_t n, unsigned s)
{
    if (s == 0) {
        std::memmove(r, a, n * sizeof(Word));
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        Word hi = i + 1 < n ? a[i + 1] : 0;
        r[i] = (a[i] >> s) | (hi << (32 - s));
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
    DWord carry = 0;
    for (size_t i = 0; i < n; ++i) {
        carry += DWord(a[i]) + b[i];
        r[i] = Word(carry);
        carry >>= 32;
    }
    return Word(carry);
}

Word Sub(Word* r, const Word* a, const Word* b, size_t n)
{
    Word borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        DWord d = DWord(a[i]) - b[i] - borrow;
        r[i] = Word(d);
        borrow = Word(d >> 63);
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
    std::memset(r, 0, (an + bn) * sizeof(Word));
    for (size_t i = 0; i < bn; ++i) {
        DWord carry = 0;
        DWord bi = b[i];
        Word* ri = r + i;
        for (size_t j = 0; j < an; ++j) {
            carry += bi * a[j] + ri[j];
            ri[j] = Word(carry);
            carry >>= 32;
        }
        ri[an] = Word(carry);
    }
}

Word MontInverse(Word n)
{
    Word x = n;  // right to 3 bits for odd n
    for (int i = 0; i < 5; ++i)
        x *= 2 - n * x;
    return 0 - x;
}

void MontMul(Word* r, const Word* a, const Word* b, const Word* m, size_t n, Word m0, Word* t)
{
    std::memset(t, 0, (n + 2) * sizeof(Word));
    for (size_t i = 0; i < n; ++i) {
        DWord c = 0;
        DWord bi = b[i];
        for (size_t j = 0; j < n; ++j) {
            c += a[j] * bi + t[j];
            t[j] = Word(c);
            c >>= 32;
        }
        c += t[n];
        t[n] = Word(c);
        t[n + 1] = Word(c >> 32);
        DWord u = Word(t[0] * m0);
        c = (u * m[0] + t[0]) >> 32;
        for (size_t j = 1; j < n; ++j) {
            c += u * m[j] + t[j];
            t[j - 1] = Word(c);
            c >>= 32;
        }
        c += t[n];
        t[n - 1] = Word(c);
        t[n] = t[n + 1] + Word(c >> 32);
    }
    if (t[n] || Compare(t, m, n) >= 0)
        Sub(r, t, m, n);
    else
        std::memcpy(r, t, n * sizeof(Word));
}

}  // namespace CipherMill::Words

namespace CipherMill {

void DivWords(Word* q, Word* r, const Word* a, size_t an, const Word* b, size_t bn, Word* work)
{
    if (bn == 1) {
        DWord rem = 0;
        DWord d = b[0];
        for (size_t i = an; i-- > 0;) {
            DWord cur = (rem << 32) | a[i];
            if (q)
                q[i] = Word(cur / d);
            rem = cur % d;
        }
        if (r)
            r[0] = Word(rem);
        return;
    }
    Word* u = work;
    Word* v = work + an + 1;
    unsigned s = unsigned(__builtin_clz(b[bn - 1]));
    ShiftUp(v, b, bn, s);
    u[an] = ShiftUp(u, a, an, s);
    const DWord vTop = v[bn - 1], vNext = v[bn - 2];
    for (size_t j = an - bn + 1; j-- > 0;) {
        DWord num = (DWord(u[j + bn]) << 32) | u[j + bn - 1];
        DWord qhat = num / vTop;
        DWord rhat = num % vTop;
        while ((qhat >> 32) || qhat * vNext > ((rhat << 32) | u[j + bn - 2])) {
            --qhat;
            rhat += vTop;
            if (rhat >> 32)
                break;
        }
        // u[j .. j + bn] -= qhat x v
        DWord carry = 0;
        Word borrow = 0;
        for (size_t i = 0; i < bn; ++i) {
            carry += qhat * v[i];
            DWord d = DWord(u[i + j]) - Word(carry) - borrow;
            u[i + j] = Word(d);
            borrow = Word(d >> 63);
            carry >>= 32;
        }
        DWord d = DWord(u[j + bn]) - Word(carry) - borrow;
        u[j + bn] = Word(d);
        if (d >> 63) {  // the estimate was one too large: add the divisor back
            --qhat;
            u[j + bn] += Add(u + j, u + j, v, bn);
        }
        if (q)
            q[j] = Word(qhat);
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

int ExpMontWords(Word* r, const Word* a, const Word* e, size_t en, const Word* m, size_t n, Word m0, const Word* rr)
{
    en = Norm(e, en);
    size_t ebits = en ? 32 * (en - 1) + (32 - size_t(__builtin_clz(e[en - 1]))) : 0;
    unsigned k = ebits > 671 ? 6 : ebits > 239 ? 5 : ebits > 79 ? 4 : ebits > 23 ? 3 : 1;
    size_t tableSize = size_t(1) << (k - 1);
    // Table of the odd powers a^1, a^3, ... in Montgomery form, then x, t and one.
    Scratch s((tableSize + 2) * n + n + 2);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* table = s.p;
    Word* x = table + tableSize * n;
    Word* sq = x + n;
    Word* t = sq + n;
    MontMul(table, a, rr, m, n, m0, t);
    if (tableSize > 1) {
        MontMul(sq, table, table, m, n, m0, t);
        for (size_t i = 1; i < tableSize; ++i)
            MontMul(table + i * n, table + (i - 1) * n, sq, m, n, m0, t);
    }
    // x = 1 in Montgomery form: one x R^2 x R^-1.
    std::memset(sq, 0, n * sizeof(Word));
    sq[0] = 1;
    MontMul(x, sq, rr, m, n, m0, t);
    auto bit = [&](size_t i) { return (e[i / 32] >> (i % 32)) & 1; };
    bool started = false;
    size_t i = ebits;
    while (i > 0) {
        if (!bit(i - 1)) {
            if (started)
                MontMul(x, x, x, m, n, m0, t);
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
                MontMul(x, x, x, m, n, m0, t);
            MontMul(x, x, table + (value >> 1) * n, m, n, m0, t);
        } else {
            std::memcpy(x, table + (value >> 1) * n, n * sizeof(Word));
            started = true;
        }
        i = low;
    }
    // Out of Montgomery form: multiply by 1.
    std::memset(sq, 0, n * sizeof(Word));
    sq[0] = 1;
    MontMul(r, x, sq, m, n, m0, t);
    return PLUM_OK;
}

int MontSquareOfR(Word* rr, const Word* m, size_t n)
{
    // 2^(64 n) mod m
    Scratch s(2 * n + 1);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    s.p[2 * n] = 1;
    return ReduceWords(rr, s.p, 2 * n + 1, m, n);
}

}  // namespace CipherMill
