#pragma once

#include <cstddef>
#include <cstdint>

// Word-array arithmetic beneath PLUM_BigNum, for engine code that keeps its
// own fixed-size storage (field elements, Montgomery loops). Lengths are word
// counts; nothing here allocates.
namespace CipherMill::Words {

using Word = uint64_t;
using DWord = unsigned __int128;
constexpr unsigned kWordBits = 64;
constexpr unsigned kWordBytes = 8;

// Length without zero words at the top.
inline size_t Norm(const Word* w, size_t n)
{
    while (n && w[n - 1] == 0)
        --n;
    return n;
}

// Bits of a non-zero word.
inline unsigned WordBits(Word w)
{
    return kWordBits - unsigned(__builtin_clzll(w));
}

// Compares a and b given with the same length n.
int Compare(const Word* a, const Word* b, size_t n);
// Compares a (an words) and b (bn words); zero words at the top are ignored.
int Compare(const Word* a, size_t an, const Word* b, size_t bn);

// r = a + b over n words; returns the carry. r may be a or b.
Word Add(Word* r, const Word* a, const Word* b, size_t n);
// r = a - b over n words; returns the borrow. r may be a or b.
Word Sub(Word* r, const Word* a, const Word* b, size_t n);
// r (an + bn words) = a x b; r must not overlap a or b.
void Mul(Word* r, const Word* a, size_t an, const Word* b, size_t bn);
// r (2 n words) = a x a; r must not overlap a.
void Sqr(Word* r, const Word* a, size_t n);
// r = a with every word moved up by s bits (0 <= s < 64); returns the bits
// shifted out.
Word ShiftUp(Word* r, const Word* a, size_t n, unsigned s);
// r = a moved down by s bits (0 <= s < 64) over n words.
void ShiftDown(Word* r, const Word* a, size_t n, unsigned s);

// -n^-1 mod 2^64 for odd n.
Word MontInverse(Word n);
// Montgomery products modulo m of n words, for a, b < m: r = a x b x 2^(-64 n)
// mod m, and its square. t is scratch of 2 n words; r may be a or b.
void MontMul(Word* r, const Word* a, const Word* b, const Word* m, size_t n, Word m0, Word* t);
void MontSqr(Word* r, const Word* a, const Word* m, size_t n, Word m0, Word* t);
// r (n words) = t x 2^(-64 n) mod m for t (2 n words, overwritten) below m x
// 2^(64 n).
void MontRedc(Word* r, Word* t, const Word* m, size_t n, Word m0);

}  // namespace CipherMill::Words
