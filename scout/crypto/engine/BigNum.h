#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "scout/crypto/engine/PlumResult.h"

// Signed multi-precision integer over 64-bit words. Magnitude and sign are
// kept apart; a normalised number has no zero word at the top.
struct PLUM_BigNum {
    int32_t sign;       // 0 for zero and positive numbers, 1 for negative ones
    uint32_t length;    // words in use
    uint32_t capacity;  // words allocated
    uint64_t* words;    // least significant word first
};

// Montgomery context of an odd modulus N with R = 2^ri.
struct PLUM_MontCtx {
    int32_t ri;
    PLUM_BigNum* RR;  // R^2 mod N
    PLUM_BigNum* N;
    PLUM_BigNum* Ni;  // -N^-1 mod 2^64 as a number
    uint64_t n0;      // the lowest word of Ni
};

// Every destination is checked against its capacity: a result that does not
// fit answers PLUM_ERR_TOO_SMALL and leaves the destination as it was. The
// destination may be one of the operands.

// Bytes that PLUM_bnInit needs for a number of the given capacity.
constexpr size_t PLUM_bnBlockSize(uint32_t capacity)
{
    return sizeof(PLUM_BigNum) + size_t(capacity) * sizeof(uint64_t);
}

PLUM_BigNum* PLUM_bnNew(uint32_t capacity);  // released with free()
PLUM_BigNum* PLUM_bnInit(void* memory, uint32_t capacity);
int PLUM_bnClear(PLUM_BigNum* n);
int PLUM_bnCopy(PLUM_BigNum* dst, const PLUM_BigNum* src);
int PLUM_bnFromBytes(const uint8_t* bytes, size_t count, PLUM_BigNum* n);
int PLUM_bnToBytes(const PLUM_BigNum* n, size_t count, uint8_t* bytes);
int PLUM_bnToFixedBytes(const PLUM_BigNum* n, size_t count, uint8_t* bytes);
uint32_t PLUM_bnBitLength(const PLUM_BigNum* n);
int PLUM_bnRandom(PLUM_BigNum* n, uint32_t bits);

int PLUM_bnCompareAbs(const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnCompare(const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnShiftLeft(PLUM_BigNum* r, const PLUM_BigNum* a, uint32_t bits);
int PLUM_bnShiftRight(PLUM_BigNum* r, const PLUM_BigNum* a, uint32_t bits);

int PLUM_bnAdd(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnSub(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnMul(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b);
// Truncating division; q has the sign a.sign XOR b.sign, rem the sign of a.
int PLUM_bnDiv(PLUM_BigNum* q, PLUM_BigNum* rem, const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnMod(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* m);
int PLUM_bnModAdd(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m);
int PLUM_bnModSub(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m);
int PLUM_bnModMul(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m);
int PLUM_bnModInverse(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* m);
int PLUM_bnModExp(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* e, const PLUM_BigNum* m);
int PLUM_bnGcd(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnCheckCoprime(const PLUM_BigNum* a, const PLUM_BigNum* b);
int PLUM_bnIsProbablePrime(const PLUM_BigNum* n, int rounds);

PLUM_MontCtx* PLUM_montNew(uint32_t capacity);
void PLUM_montFree(PLUM_MontCtx* ctx);
int PLUM_montSet(PLUM_MontCtx* ctx, const PLUM_BigNum* n);
int PLUM_montReduce(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_MontCtx* ctx);
int PLUM_montMul(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_MontCtx* ctx);

// The engine's constant numbers.
extern const PLUM_BigNum PLUM_bnZero;
extern const PLUM_BigNum PLUM_bnOne;

namespace CipherMill {

struct BigNumFree {
    void operator()(PLUM_BigNum* n) const { std::free(n); }
};
// A number owned by engine code; null when memory ran out.
using BigNumPtr = std::unique_ptr<PLUM_BigNum, BigNumFree>;
inline BigNumPtr NewBigNum(uint32_t capacity)
{
    return BigNumPtr(PLUM_bnNew(capacity));
}

// The numbers' storage in engine states: their blocks on 8-byte boundaries.
constexpr size_t AlignedBlock(size_t bytes)
{
    return (bytes + 7) & ~size_t(7);
}

inline bool IsZero(const PLUM_BigNum* n)
{
    return PLUM_bnBitLength(n) == 0;
}

// A big-endian value of at most maxBytes significant bytes (leading zero
// bytes do not count); PLUM_ERR_INVALID_ARGUMENT for a longer one.
int LoadBounded(PLUM_BigNum* n, const uint8_t* bytes, uint32_t length, uint32_t maxBytes);

// Words needed for a value of the given byte length.
constexpr uint32_t WordsForBytes(size_t bytes)
{
    return uint32_t((bytes + 7) / 8);
}

}  // namespace CipherMill
