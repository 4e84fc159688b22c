/*
 * Decides whether a non-negative number is prime. It answers PLUM_OK for a prime or probable
 * prime, and PLUM_ERR_INVALID_ARGUMENT for zero, negative or composite input. One-word numbers get
 * the exact test in IsPrimeWord. Longer ones are rejected when even or when they share a factor
 * with a small-prime product. The rest face Miller-Rabin rounds with random bases, worked in
 * Montgomery form with the word routines and scratch from BigNumInternal.h. The small-prime
 * products are computed at compile time by MakePrimeTable, using the constexpr trial divider
 * IsSmallPrime.
 */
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

// The odd primes up to 541, multiplied in runs whose products fit 32 bits.
struct PrimeTable {
    std::array<uint32_t, 64> products{};
    size_t count = 0;
};

constexpr PrimeTable MakePrimeTable()
{
    PrimeTable t;
    uint64_t product = 1;
    for (uint32_t p = 3; p <= 541; p += 2) {
        if (!IsSmallPrime(p))
            continue;
        // product stays below 2^32 and p below 2^10, so this test cannot overflow 64 bits. The
        // first run closes at 3 x 5 x ... x 29 = 3234846615, because multiplying by 31 would pass
        // 2^32.
        if (product * p > 0xFFFFFFFFull) {
            t.products[t.count++] = uint32_t(product);
            product = 1;
        }
        product *= p;
    }
    // Stores the last, partial run, which the loop leaves unflushed.
    t.products[t.count++] = uint32_t(product);
    return t;
}

constexpr PrimeTable kSmallPrimes = MakePrimeTable();

uint32_t Gcd32(uint32_t a, uint32_t b)
{
    while (b) {
        uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// n mod d for a divisor of 32 bits, half a word at a time.
uint32_t ModSmall(const Word* n, size_t len, uint32_t d)
{
    uint64_t rem = 0;
    for (size_t i = len; i-- > 0;) {
        // Each step brings in only 32 bits, so with rem below d < 2^32 the value (rem << 32) |
        // half stays under 2^64.
        rem = ((rem << 32) | (n[i] >> 32)) % d;
        rem = ((rem << 32) | (n[i] & 0xFFFFFFFFu)) % d;
    }
    return uint32_t(rem);
}

Word MulMod64(Word a, Word b, Word m)
{
    // The product is taken in 128 bits before reducing, so it cannot overflow for any non-zero m.
    return Word(DWord(a) * b % m);
}

Word PowMod64(Word b, Word e, Word m)
{
    Word r = 1;
    b %= m;
    while (e) {
        if (e & 1)
            r = MulMod64(r, b, m);
        b = MulMod64(b, b, m);
        e >>= 1;
    }
    return r;
}

// Exact answer for a one-word number: Miller-Rabin with the first twelve
// primes as bases decides every n below 3.3 x 10^24.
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
    for (Word a : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
        // Skips a base equal to n itself, as when n is 5.
        if (a % n == 0)
            continue;
        Word x = PowMod64(a, d, n);
        if (x == 1 || x == n - 1)
            continue;
        bool passed = false;
        // Up to s - 1 further squarings; reaching n - 1 passes this base, and otherwise n is
        // composite.
        for (int i = 1; i < s && !passed; ++i) {
            x = MulMod64(x, x, n);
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
    // Being odd is also what lets the decrement of nMinus1 below touch only the lowest word
    // without a borrow.
    if (!(w[0] & 1))
        return PLUM_ERR_INVALID_ARGUMENT;
    for (size_t i = 0; i < kSmallPrimes.count; ++i) {
        uint32_t p = kSmallPrimes.products[i];
        // A common factor with a product means n has a prime factor of at most 541. Since n has
        // two or more words and is therefore larger than 541, n is composite.
        if (Gcd32(p, ModSmall(w, len, p)) != 1)
            return PLUM_ERR_INVALID_ARGUMENT;
    }

    // n - 1 = d x 2^s
    CipherMill::Scratch s(9 * len);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    // The scratch holds seven arrays of len words plus t, which takes 2 len words for the
    // Montgomery products: 9 len words in all.
    Word* nMinus1 = s.p;
    Word* d = nMinus1 + len;
    Word* rr = d + len;
    Word* base = rr + len;
    Word* x = base + len;
    Word* oneM = x + len;
    Word* minusOneM = oneM + len;
    Word* t = minusOneM + len;  // 2 len
    std::memcpy(nMinus1, w, len * sizeof(Word));
    nMinus1[0] -= 1;  // n is odd
    size_t shift = 0;
    // n - 1 is non-zero and even, so this scan stops at its lowest set bit, which is s.
    while (!((nMinus1[shift / kWordBits] >> (shift % kWordBits)) & 1))
        ++shift;
    const size_t shiftWords = shift / kWordBits;
    ShiftDown(d, nMinus1 + shiftWords, len - shiftWords, unsigned(shift % kWordBits));
    // Clears the top words that the word-level part of the shift leaves unset in d.
    std::memset(d + len - shiftWords, 0, shiftWords * sizeof(Word));

    const Word m0 = MontInverse(w[0]);
    int rc = CipherMill::MontSquareOfR(rr, w, len);
    if (rc)
        return rc;
    // 1 and n - 1 in Montgomery form: R mod n and n - (R mod n).
    std::memset(t, 0, 2 * len * sizeof(Word));
    std::memcpy(t, rr, len * sizeof(Word));
    // Reducing R^2 once yields R mod n, which is 1 in Montgomery form.
    MontRedc(oneM, t, w, len, m0);
    // n - (R mod n) is congruent to -R, the Montgomery form of n - 1.
    Sub(minusOneM, w, oneM, len);

    const unsigned topBits = WordBits(w[len - 1]);
    // The mask keeps candidates below 2 to the bit length of n, so at least about half of the
    // draws fall below n and the retry loop stays short.
    const Word topMask = topBits == kWordBits ? ~Word(0) : (Word(1) << topBits) - 1;
    Word two[1] = {2};
    // A rounds value of zero or less still runs one round.
    for (int round = 0; round < (rounds > 0 ? rounds : 1); ++round) {
        // A base drawn evenly from 2 to n - 2.
        do {
            CipherMill::RandomBytes(base, len * sizeof(Word));
            base[len - 1] &= topMask;
        } while (Compare(base, len, two, 1) < 0 || Compare(base, nMinus1, len) >= 0);
        // x = base^d, kept in Montgomery form for the squarings.
        rc = CipherMill::ExpMontWords(x, base, d, len, w, len, m0, rr, true);
        if (rc)
            return rc;
        // A base whose x is already 1 or n - 1 passes this round.
        if (Compare(x, oneM, len) == 0 || Compare(x, minusOneM, len) == 0)
            continue;
        bool passed = false;
        for (size_t i = 1; i < shift && !passed; ++i) {
            MontSqr(x, x, w, len, m0, t);
            // Reaching 1 before n - 1 gives a square root of 1 other than plus or minus 1, which
            // proves n composite.
            if (Compare(x, oneM, len) == 0)
                return PLUM_ERR_INVALID_ARGUMENT;
            passed = Compare(x, minusOneM, len) == 0;
        }
        if (!passed)
            return PLUM_ERR_INVALID_ARGUMENT;
    }
    return PLUM_OK;
}
