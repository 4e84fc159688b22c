#include <array>
#include <cstring>

#include "scout/crypto/engine/BigNum.h"
#include "scout/crypto/engine/BigNumInternal.h"
#include "scout/crypto/engine/RandomSource.h"

using namespace CipherMill::Words;

namespace {

constexpr bool IsSmallPrime(uint32_t n)
{
    if (n < 2)
        return false;
    for (uint32_t d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// The odd primes up to 541, multiplied in runs whose products fit one word.
struct PrimeTable {
    std::array<Word, 64> words{};
    size_t count = 0;
};

constexpr PrimeTable MakePrimeTable()
{
    PrimeTable t;
    DWord product = 1;
    for (uint32_t p = 3; p <= 541; p += 2) {
        if (!IsSmallPrime(p))
            continue;
        if (product * p > 0xFFFFFFFFull) {
            t.words[t.count++] = Word(product);
            product = 1;
        }
        product *= p;
    }
    t.words[t.count++] = Word(product);
    return t;
}

constexpr PrimeTable kSmallPrimes = MakePrimeTable();

Word Gcd32(Word a, Word b)
{
    while (b) {
        Word t = a % b;
        a = b;
        b = t;
    }
    return a;
}

Word ModWord(const Word* n, size_t len, Word w)
{
    DWord rem = 0;
    for (size_t i = len; i-- > 0;)
        rem = ((rem << 32) | n[i]) % w;
    return Word(rem);
}

DWord PowMod64(DWord b, DWord e, DWord m)
{
    DWord r = 1;
    b %= m;
    while (e) {
        if (e & 1)
            r = r * b % m;
        b = b * b % m;
        e >>= 1;
    }
    return r;
}

// Exact answer for a one-word number: Miller-Rabin with the bases 2, 7 and 61
// decides every n below 4 759 123 141.
bool IsPrimeWord(Word n)
{
    if (n < 2)
        return false;
    if (n < 4)
        return true;
    if (n % 2 == 0)
        return false;
    Word d = n - 1;
    int s = 0;
    while (!(d & 1))
        d >>= 1, ++s;
    for (Word a : {2u, 7u, 61u}) {
        if (a % n == 0)
            continue;
        DWord x = PowMod64(a, d, n);
        if (x == 1 || x == n - 1)
            continue;
        bool passed = false;
        for (int i = 1; i < s && !passed; ++i) {
            x = x * x % n;
            passed = x == n - 1;
        }
        if (!passed)
            return false;
    }
    return true;
}

}  // namespace

int PLUM_bnIsProbablePrime(const PLUM_BigNum* n, int rounds)
{
    if (!n)
        return PLUM_ERR_NULL_ARGUMENT;
    const size_t len = Norm(n->words, n->length);
    if (!len || n->sign)
        return PLUM_ERR_INVALID_ARGUMENT;
    const Word* w = n->words;
    if (len == 1)
        return IsPrimeWord(w[0]) ? PLUM_OK : PLUM_ERR_INVALID_ARGUMENT;
    if (!(w[0] & 1))
        return PLUM_ERR_INVALID_ARGUMENT;
    for (size_t i = 0; i < kSmallPrimes.count; ++i) {
        Word p = kSmallPrimes.words[i];
        if (Gcd32(p, ModWord(w, len, p)) != 1)
            return PLUM_ERR_INVALID_ARGUMENT;
    }

    // n - 1 = d x 2^s
    CipherMill::Scratch s(9 * len + 2);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* nMinus1 = s.p;
    Word* d = nMinus1 + len;
    Word* rr = d + len;
    Word* base = rr + len;
    Word* x = base + len;
    Word* oneM = x + len;
    Word* minusOneM = oneM + len;
    Word* t = minusOneM + len;  // len + 2
    std::memcpy(nMinus1, w, len * sizeof(Word));
    nMinus1[0] -= 1;  // n is odd
    size_t shift = 0;
    while (!((nMinus1[shift / 32] >> (shift % 32)) & 1))
        ++shift;
    for (size_t i = 0; i < len; ++i) {
        size_t src = i + shift / 32;
        Word lo = src < len ? nMinus1[src] : 0;
        Word hi = src + 1 < len ? nMinus1[src + 1] : 0;
        d[i] = (shift % 32) ? (lo >> (shift % 32)) | (hi << (32 - shift % 32)) : lo;
    }

    const Word m0 = MontInverse(w[0]);
    int rc = CipherMill::MontSquareOfR(rr, w, len);
    if (rc)
        return rc;
    std::memset(t, 0, len * sizeof(Word));
    t[0] = 1;
    MontMul(oneM, t, rr, w, len, m0, t + len);
    Sub(minusOneM, w, oneM, len);

    const unsigned topBits = 32 - unsigned(__builtin_clz(w[len - 1]));
    const Word topMask = topBits == 32 ? ~Word(0) : (Word(1) << topBits) - 1;
    Word two[1] = {2};
    for (int round = 0; round < (rounds > 0 ? rounds : 1); ++round) {
        // A base drawn evenly from 2 to n - 2.
        do {
            CipherMill::RandomBytes(base, len * sizeof(Word));
            base[len - 1] &= topMask;
        } while (Compare(base, len, two, 1) < 0 || Compare(base, nMinus1, len) >= 0);
        rc = CipherMill::ExpMontWords(x, base, d, len, w, len, m0, rr);
        if (rc)
            return rc;
        MontMul(x, x, rr, w, len, m0, t);  // into Montgomery form for the squarings
        if (Compare(x, oneM, len) == 0 || Compare(x, minusOneM, len) == 0)
            continue;
        bool passed = false;
        for (size_t i = 1; i < shift && !passed; ++i) {
            MontMul(x, x, x, w, len, m0, t);
            if (Compare(x, oneM, len) == 0)
                return PLUM_ERR_INVALID_ARGUMENT;
            passed = Compare(x, minusOneM, len) == 0;
        }
        if (!passed)
            return PLUM_ERR_INVALID_ARGUMENT;
    }
    return PLUM_OK;
}
