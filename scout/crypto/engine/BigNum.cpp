/*
 * Implements signed multi-precision arithmetic on PLUM_BigNum: a sign flag, a little-endian array
 * of 64-bit words, its used length and a capacity. Number blocks keep their words directly after
 * the header. Most operations compute the magnitude into a Scratch buffer with the word helpers
 * (Add, Sub, Mul, DivWords, ReduceWords), then write it out through Store. Store trims top zero
 * words, rejects results larger than the capacity and clears the sign of zero. The Montgomery
 * context keeps N, R² mod N and the word inverse in one allocation; PLUM_montSet must succeed
 * before PLUM_montReduce or PLUM_montMul.
 */
#include "scout/crypto/engine/BigNum.h"

#include <cstring>

#include "scout/crypto/engine/BigNumInternal.h"
#include "scout/crypto/engine/BigNumWords.h"
#include "scout/crypto/engine/RandomSource.h"

using namespace CipherMill::Words;
using CipherMill::Scratch;

namespace {

// Word storage for PLUM_bnZero and PLUM_bnOne below.
uint64_t zeroWords[2] = {0, 0};
uint64_t oneWords[2] = {1, 0};

// Length without top zero words. A number may carry zero words above its value.
size_t EffLen(const PLUM_BigNum* n)
{
    return Norm(n->words, n->length);
}

bool IsNegative(const PLUM_BigNum* n)
{
    // A zero with its sign flag set counts as non-negative, so −0 compares equal to 0.
    return n->sign != 0 && EffLen(n) != 0;
}

// Writes n words (normalised here) with the given sign into r.
int Store(PLUM_BigNum* r, const Word* w, size_t n, bool negative)
{
    // The capacity check uses only significant words. For example, three words whose top word is
    // zero fit into a capacity of two.
    n = Norm(w, n);
    if (n > r->capacity)
        return PLUM_ERR_TOO_SMALL;
    if (n)
        std::memmove(r->words, w, n * sizeof(Word));
    r->length = uint32_t(n);
    r->sign = (n && negative) ? 1 : 0;
    return PLUM_OK;
}

// r = a + b with an >= bn; r has room for an + 1 words.
void AddVar(Word* r, const Word* a, size_t an, const Word* b, size_t bn)
{
    Word carry = Add(r, a, b, bn);
    // Carries through a's upper words. When a[i] is all ones and carry is 1, s wraps to 0, and s <
    // carry keeps the carry at 1.
    for (size_t i = bn; i < an; ++i) {
        Word s = a[i] + carry;
        carry = s < carry;
        r[i] = s;
    }
    r[an] = carry;
}

// r = a - b with |a| >= |b|, an >= bn; r has an words.
void SubVar(Word* r, const Word* a, size_t an, const Word* b, size_t bn)
{
    // Any borrow out of the top word is dropped, which relies on |a| >= |b|.
    Word borrow = Sub(r, a, b, bn);
    for (size_t i = bn; i < an; ++i) {
        Word d = a[i] - borrow;
        borrow = a[i] < borrow;
        r[i] = d;
    }
}

// Signed addition of (a, negA) and (b, negB) into r.
int AddSigned(PLUM_BigNum* r, const PLUM_BigNum* a, bool negA, const PLUM_BigNum* b, bool negB)
{
    size_t an = EffLen(a), bn = EffLen(b);
    // One extra word holds the carry of a same-sign addition.
    size_t n = (an > bn ? an : bn) + 1;
    Scratch s(n);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    // With equal signs, the magnitudes add under a's sign. Otherwise the smaller magnitude is
    // subtracted from the larger, which keeps its own sign. For 5 + (−7), 7 − 5 = 2 is stored with
    // b's sign, giving −2. Equal magnitudes give zero, and Store clears the sign.
    if (negA == negB) {
        if (an >= bn)
            AddVar(s.p, a->words, an, b->words, bn);
        else
            AddVar(s.p, b->words, bn, a->words, an);
        return Store(r, s.p, n, negA);
    }
    if (Compare(a->words, an, b->words, bn) >= 0) {
        SubVar(s.p, a->words, an, b->words, bn);
        return Store(r, s.p, an, negA);
    }
    SubVar(s.p, b->words, bn, a->words, an);
    return Store(r, s.p, bn, negB);
}

}  // namespace

const PLUM_BigNum PLUM_bnZero = {0, 1, 2, zeroWords};
const PLUM_BigNum PLUM_bnOne = {0, 1, 2, oneWords};

using CipherMill::DivWords;
using CipherMill::ReduceWords;

int CipherMill::LoadBounded(PLUM_BigNum* n, const uint8_t* bytes, uint32_t length, uint32_t maxBytes)
{
    uint32_t skip = 0;
    // Leading zero bytes are skipped before the size check, so a 33-byte encoding starting with 0
    // still loads under maxBytes = 32.
    while (skip < length && bytes[skip] == 0)
        ++skip;
    if (length - skip > maxBytes)
        return PLUM_ERR_INVALID_ARGUMENT;
    return PLUM_bnFromBytes(bytes + skip, length - skip, n);
}

PLUM_BigNum* PLUM_bnNew(uint32_t capacity)
{
    void* block = std::malloc(PLUM_bnBlockSize(capacity));
    return block ? PLUM_bnInit(block, capacity) : nullptr;
}

PLUM_BigNum* PLUM_bnInit(void* memory, uint32_t capacity)
{
    if (!memory)
        return nullptr;
    auto* n = static_cast<PLUM_BigNum*>(memory);
    n->capacity = capacity;
    // The word array starts right after the header inside the same block, so the caller's memory
    // must be PLUM_bnBlockSize(capacity) bytes.
    n->words = reinterpret_cast<uint64_t*>(static_cast<unsigned char*>(memory) + sizeof(PLUM_BigNum));
    PLUM_bnClear(n);
    return n;
}

int PLUM_bnClear(PLUM_BigNum* n)
{
    if (!n)
        return PLUM_ERR_NULL_ARGUMENT;
    n->sign = 0;
    n->length = 0;
    if (n->capacity)
        std::memset(n->words, 0, n->capacity * sizeof(Word));
    return PLUM_OK;
}

int PLUM_bnCopy(PLUM_BigNum* dst, const PLUM_BigNum* src)
{
    if (!dst || !src)
        return PLUM_ERR_NULL_ARGUMENT;
    if (dst == src)
        return PLUM_OK;
    // Copies the raw length, top zeros included, when it fits. Otherwise it copies only the
    // significant words.
    size_t n = src->length;
    if (n > dst->capacity)
        n = EffLen(src);  // top zero words need no room
    if (n > dst->capacity)
        return PLUM_ERR_TOO_SMALL;
    if (n)
        std::memmove(dst->words, src->words, n * sizeof(Word));
    dst->length = uint32_t(n);
    dst->sign = src->sign;
    return PLUM_OK;
}

int PLUM_bnFromBytes(const uint8_t* bytes, size_t count, PLUM_BigNum* n)
{
    if (!n || (!bytes && count))
        return PLUM_ERR_NULL_ARGUMENT;
    size_t skip = 0;
    while (skip < count && bytes[skip] == 0)
        ++skip;
    // Bytes are big-endian, and the last byte lands in the low bits of word 0. For example, 9
    // bytes 01 00 … 00 give 2 words with value 2^64.
    size_t words = (count - skip + kWordBytes - 1) / kWordBytes;
    if (words > n->capacity)
        return PLUM_ERR_TOO_SMALL;
    PLUM_bnClear(n);
    for (size_t i = 0; i < count - skip; ++i)
        n->words[i / kWordBytes] |= Word(bytes[count - 1 - i]) << (8 * (i % kWordBytes));
    n->length = uint32_t(words);
    // An all-zero input of non-zero count gives length 1, while an empty input gives length 0.
    if (words == 0 && count && n->capacity)
        n->length = 1;  // a zero value keeps one word
    return PLUM_OK;
}

int PLUM_bnToBytes(const PLUM_BigNum* n, size_t count, uint8_t* bytes)
{
    if (!n || (!bytes && count))
        return PLUM_ERR_NULL_ARGUMENT;
    // Writes exactly count bytes of the magnitude, big-endian and zero-padded at the front. Bytes
    // above count are not written, and the sign is not encoded.
    for (size_t i = 0; i < count; ++i) {
        size_t w = i / kWordBytes;
        bytes[count - 1 - i] = w < n->length ? uint8_t(n->words[w] >> (8 * (i % kWordBytes))) : 0;
    }
    return PLUM_OK;
}

int PLUM_bnToFixedBytes(const PLUM_BigNum* n, size_t count, uint8_t* bytes)
{
    if (!n || !bytes)
        return PLUM_ERR_NULL_ARGUMENT;
    // Fails rather than truncate when the value needs more than count bytes.
    if ((PLUM_bnBitLength(n) + 7) / 8 > count)
        return PLUM_ERR_TOO_SMALL;
    return PLUM_bnToBytes(n, count, bytes);
}

uint32_t PLUM_bnBitLength(const PLUM_BigNum* n)
{
    if (!n)
        return 0;
    size_t len = EffLen(n);
    if (!len)
        return 0;
    // Each lower word counts kWordBits, plus WordBits of the top word.
    return uint32_t(kWordBits * (len - 1) + WordBits(n->words[len - 1]));
}

int PLUM_bnRandom(PLUM_BigNum* n, uint32_t bits)
{
    if (!n)
        return PLUM_ERR_NULL_ARGUMENT;
    // For bits = 100 this is 2 words, and the top word is then masked to its low 36 bits. bits = 0
    // gives length 0.
    size_t words = (size_t(bits) + kWordBits - 1) / kWordBits;
    if (words > n->capacity)
        return PLUM_ERR_TOO_SMALL;
    PLUM_bnClear(n);
    CipherMill::RandomBytes(n->words, words * sizeof(Word));
    if (bits % kWordBits)
        n->words[words - 1] &= (Word(1) << (bits % kWordBits)) - 1;
    n->length = uint32_t(words);  // a zero top word stays
    return PLUM_OK;
}

int PLUM_bnCompareAbs(const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    // Compares magnitudes only and checks for no null pointers.
    return Compare(a->words, a->length, b->words, b->length);
}

int PLUM_bnCompare(const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    bool na = IsNegative(a), nb = IsNegative(b);
    // Opposite signs decide at once. When both are negative, the magnitude order is reversed.
    if (na != nb)
        return na ? -1 : 1;
    int c = PLUM_bnCompareAbs(a, b);
    return na ? -c : c;
}

int PLUM_bnShiftLeft(PLUM_BigNum* r, const PLUM_BigNum* a, uint32_t bits)
{
    if (!r || !a)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a);
    if (!an)
        return Store(r, nullptr, 0, false);
    size_t shiftWords = bits / kWordBits;
    // The extra top word catches bits pushed out by the sub-word shift. For example, bits = 70
    // moves 1 whole word, then 6 bits.
    size_t n = an + shiftWords + 1;
    Scratch s(n);
    if (!s)
        return PLUM_ERR_FAILED;
    s.p[n - 1] = ShiftUp(s.p + shiftWords, a->words, an, bits % kWordBits);
    return Store(r, s.p, n, IsNegative(a));
}

int PLUM_bnShiftRight(PLUM_BigNum* r, const PLUM_BigNum* a, uint32_t bits)
{
    if (!r || !a)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a);
    size_t shiftWords = bits / kWordBits;
    // Shifting away every word gives zero. Otherwise the magnitude is shifted and the sign kept,
    // so −5 shifted right by 1 gives −2.
    if (shiftWords >= an)
        return Store(r, nullptr, 0, false);
    size_t n = an - shiftWords;
    Scratch s(n);
    if (!s)
        return PLUM_ERR_FAILED;
    ShiftDown(s.p, a->words + shiftWords, n, bits % kWordBits);
    return Store(r, s.p, n, IsNegative(a));
}

int PLUM_bnAdd(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    if (!r || !a || !b)
        return PLUM_ERR_NULL_ARGUMENT;
    return AddSigned(r, a, IsNegative(a), b, IsNegative(b));
}

int PLUM_bnSub(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    if (!r || !a || !b)
        return PLUM_ERR_NULL_ARGUMENT;
    // The same object as both operands gives zero directly. Otherwise b's sign is flipped and the
    // operands are added.
    if (a == b)
        return Store(r, nullptr, 0, false);
    return AddSigned(r, a, IsNegative(a), b, !IsNegative(b));
}

int PLUM_bnMul(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    if (!r || !a || !b)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a), bn = EffLen(b);
    // A zero operand gives an unsigned zero. Otherwise the sign is the XOR of the operand signs.
    if (!an || !bn)
        return Store(r, nullptr, 0, false);
    Scratch s(an + bn);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    CipherMill::Words::Mul(s.p, a->words, an, b->words, bn);
    return Store(r, s.p, an + bn, IsNegative(a) != IsNegative(b));
}

int PLUM_bnDiv(PLUM_BigNum* q, PLUM_BigNum* rem, const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    // Either q or rem may be null, but not both.
    if (!a || !b || (!q && !rem))
        return PLUM_ERR_INVALID_ARGUMENT;
    size_t an = EffLen(a), bn = EffLen(b);
    if (!bn)
        return PLUM_ERR_INVALID_ARGUMENT;  // division by zero
    // The quotient sign is the XOR of the signs and the remainder takes a's sign, so −7 / 2 gives
    // q = −3 and rem = −1.
    bool negA = IsNegative(a), negQ = negA != IsNegative(b);
    // When |a| < |b|, the quotient is 0 and the remainder is a itself.
    if (Compare(a->words, an, b->words, bn) < 0) {
        if (rem && an > rem->capacity)
            return PLUM_ERR_TOO_SMALL;
        if (rem) {
            int rc = Store(rem, a->words, an, negA);
            if (rc)
                return rc;
        }
        return q ? Store(q, nullptr, 0, false) : PLUM_OK;
    }
    size_t qn = an - bn + 1;
    // Layout: qn quotient words, bn remainder words, then an + 1 + bn words of workspace for
    // DivWords.
    Scratch s(qn + bn + an + 1 + bn);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* qw = s.p;
    Word* rw = qw + qn;
    DivWords(qw, rw, a->words, an, b->words, bn, rw + bn);
    // Both results must fit before either is written.
    if ((q && Norm(qw, qn) > q->capacity) || (rem && Norm(rw, bn) > rem->capacity))
        return PLUM_ERR_TOO_SMALL;
    // These Store calls cannot fail after the capacity check above.
    if (q)
        Store(q, qw, qn, negQ);
    if (rem)
        Store(rem, rw, bn, negA);
    return PLUM_OK;
}

int PLUM_bnMod(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* m)
{
    if (!r || !a || !m)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a), mn = EffLen(m);
    if (!mn)
        return PLUM_ERR_INVALID_ARGUMENT;
    // When |a| < |m|, a is copied unchanged, sign included.
    if (Compare(a->words, an, m->words, mn) < 0)
        return Store(r, a->words, an, IsNegative(a));
    Scratch s(mn);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    int rc = ReduceWords(s.p, a->words, an, m->words, mn);
    return rc ? rc : Store(r, s.p, mn, IsNegative(m));
}

namespace {

// Non-negative residue of a signed number: into out (mn words).
int Residue(Word* out, const PLUM_BigNum* a, const Word* m, size_t mn)
{
    // Reduces the magnitude, then turns a non-zero remainder of a negative a into m − remainder.
    // For example, a = −3 and m = 7 give 3, then 4.
    int rc = ReduceWords(out, a->words, EffLen(a), m, mn);
    if (rc)
        return rc;
    if (IsNegative(a) && Norm(out, mn))
        Sub(out, m, out, mn);
    return PLUM_OK;
}

// Shared set-up of the modular add and subtract: residues of a and b.
int ModAddSub(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m, bool subtract)
{
    if (!r || !a || !b || !m)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t mn = EffLen(m);
    if (!mn)
        return PLUM_ERR_INVALID_ARGUMENT;
    // x and y each get mn + 1 words, and x[mn] holds the addition carry.
    Scratch s(2 * mn + 2);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* x = s.p;
    Word* y = x + mn + 1;
    int rc = Residue(x, a, m->words, mn);
    if (!rc)
        rc = Residue(y, b, m->words, mn);
    if (rc)
        return rc;
    x[mn] = 0;
    if (subtract) {
        // On a borrow, m is added back. For m = 7, 2 − 5 wraps and adding 7 gives 4.
        if (Sub(x, x, y, mn))
            Add(x, x, m->words, mn);
    } else {
        // Both residues are below m, so the sum is below 2m and one subtraction is enough.
        // Subtracting the borrow clears the carry word. For m = 7, 4 + 5 = 9 becomes 2.
        x[mn] = Add(x, x, y, mn);
        if (x[mn] || Compare(x, m->words, mn) >= 0)
            x[mn] -= Sub(x, x, m->words, mn);
    }
    return Store(r, x, mn, false);
}

}  // namespace

int PLUM_bnModAdd(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m)
{
    return ModAddSub(r, a, b, m, false);
}

int PLUM_bnModSub(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m)
{
    return ModAddSub(r, a, b, m, true);
}

int PLUM_bnModMul(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_BigNum* m)
{
    if (!r || !a || !b || !m)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a), bn = EffLen(b), mn = EffLen(m);
    if (!mn)
        return PLUM_ERR_INVALID_ARGUMENT;
    if (!an || !bn)
        return Store(r, nullptr, 0, false);
    Scratch s(an + bn + mn);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    // The full product fills the first an + bn words, and its reduction goes into the next mn.
    CipherMill::Words::Mul(s.p, a->words, an, b->words, bn);
    int rc = ReduceWords(s.p + an + bn, s.p, an + bn, m->words, mn);
    return rc ? rc : Store(r, s.p + an + bn, mn, IsNegative(a) != IsNegative(b));
}

int PLUM_bnModInverse(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* m)
{
    if (!r || !a || !m)
        return PLUM_ERR_NULL_ARGUMENT;
    // a must be non-negative, while m's sign is ignored through mAbs.
    if (IsNegative(a))
        return PLUM_ERR_NEGATIVE;
    size_t mn = EffLen(m);
    if (!mn)
        return PLUM_ERR_INVALID_ARGUMENT;
    if (mn > r->capacity)
        return PLUM_ERR_TOO_SMALL;
    // Extended Euclid with two non-negative cofactors, which stay below m.
    // Each number has room for a product of two m-sized values.
    const uint32_t cap = uint32_t(2 * mn + 2);
    // Every temporary can hold 2 × mn + 2 words, enough for a quotient-cofactor product before it
    // is added.
    CipherMill::BigNumPtr p = CipherMill::NewBigNum(cap), q = CipherMill::NewBigNum(cap),
                          x0 = CipherMill::NewBigNum(cap), x1 = CipherMill::NewBigNum(cap),
                          t = CipherMill::NewBigNum(cap), mAbs = CipherMill::NewBigNum(cap);
    if (!p || !q || !x0 || !x1 || !t || !mAbs)
        return PLUM_ERR_NO_MEMORY;
    Store(mAbs.get(), m->words, mn, false);
    Store(p.get(), m->words, mn, false);
    // Starts Euclid with p = |m| and q = a mod |m|. x0 and x1 track p and q as multiples of a,
    // with x0 negated.
    int rc = PLUM_bnMod(q.get(), a, mAbs.get());
    if (rc)
        return rc;
    PLUM_bnCopy(x1.get(), &PLUM_bnOne);
    auto isOne = [](const PLUM_BigNum* n) { return Norm(n->words, n->length) == 1 && n->words[0] == 1; };
    auto isZero = [](const PLUM_BigNum* n) { return Norm(n->words, n->length) == 0; };
    // x += (y div z) x w; y = y mod z
    auto step = [&](PLUM_BigNum* x, PLUM_BigNum* y, const PLUM_BigNum* z, const PLUM_BigNum* w) {
        // The quotient goes to t and the remainder replaces y in place.
        int e = PLUM_bnDiv(t.get(), y, y, z);
        if (!e)
            e = PLUM_bnMul(t.get(), t.get(), w);
        if (!e)
            e = PLUM_bnAdd(x, x, t.get());
        return e;
    };
    // Trace a = 3, m = 5. p = 5 and q = 3, then the first step gives p = 2 and x0 = 1. The second
    // step gives q = 1 and x1 = 2, so the loop returns 2, and 3 × 2 = 6 ≡ 1.
    while (!isZero(q.get())) {
        if (isOne(q.get()))
            return Store(r, x1->words, x1->length, false);
        if ((rc = step(x0.get(), p.get(), q.get(), x1.get())))
            return rc;
        if (isZero(p.get()))
            break;
        // When p reaches 1 first, the inverse is m − x0. For a = 3 and m = 7, x0 = 2 and the
        // result is 5.
        if (isOne(p.get()))
            return PLUM_bnSub(r, mAbs.get(), x0.get());
        if ((rc = step(x1.get(), q.get(), p.get(), x0.get())))
            return rc;
    }
    // A zero before a one means the gcd exceeds 1 (a = 2, m = 4, for example), or a ≡ 0 mod m. r
    // is zeroed before the error is returned.
    Store(r, nullptr, 0, false);
    return PLUM_ERR_NO_INVERSE;
}

int PLUM_bnModExp(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* e, const PLUM_BigNum* m)
{
    if (!r || !a || !e || !m)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t mn = EffLen(m);
    if (!mn || IsNegative(e))
        return PLUM_ERR_INVALID_ARGUMENT;
    if (mn > r->capacity)
        return PLUM_ERR_TOO_SMALL;
    // Modulus 1 gives 0 whatever the exponent.
    if (mn == 1 && m->words[0] == 1)
        return Store(r, nullptr, 0, false);
    // Layout: base and acc take mn words each, and the rest holds rr for the Montgomery path.
    Scratch s(3 * mn + 2);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* base = s.p;
    Word* acc = base + mn;
    int rc = Residue(base, a, m->words, mn);
    if (rc)
        return rc;
    if (m->words[0] & 1) {
        Word* rr = acc + mn;
        // For an odd modulus, rr is filled by MontSquareOfR, then ExpMontWords runs with the word
        // inverse from MontInverse.
        rc = CipherMill::MontSquareOfR(rr, m->words, mn);
        if (!rc)
            rc = CipherMill::ExpMontWords(acc, base, e->words, e->length, m->words, mn,
                                          CipherMill::Words::MontInverse(m->words[0]), rr);
        return rc ? rc : Store(r, acc, mn, false);
    }
    // An even modulus has no Montgomery form: square and multiply with division.
    Scratch prod(2 * mn);
    if (!prod)
        return PLUM_ERR_NO_MEMORY;
    std::memset(acc, 0, mn * sizeof(Word));
    acc[0] = 1;
    // Left to right over every bit of e's significant words, leading zeros included, which just
    // square 1. For e = 5 (101): 1, b, b², b⁴·b. For e = 0 the loop is empty and the result is 1.
    for (size_t i = size_t(EffLen(e)) * kWordBits; i-- > 0;) {
        CipherMill::Words::Sqr(prod.p, acc, mn);
        if ((rc = ReduceWords(acc, prod.p, 2 * mn, m->words, mn)))
            return rc;
        if ((e->words[i / kWordBits] >> (i % kWordBits)) & 1) {
            CipherMill::Words::Mul(prod.p, acc, mn, base, mn);
            if ((rc = ReduceWords(acc, prod.p, 2 * mn, m->words, mn)))
                return rc;
        }
    }
    return Store(r, acc, mn, false);
}

int PLUM_bnGcd(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    if (!r || !a || !b)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a), bn = EffLen(b);
    size_t n = an > bn ? an : bn;
    // x, y and rem take n words each, and the last 2n + 1 are DivWords workspace.
    Scratch s(5 * n + 1);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* x = s.p;
    Word* y = x + n;
    Word* rem = y + n;
    Word* work = rem + n;
    // Larger first; then remainders until the second is zero.
    if (Compare(a->words, an, b->words, bn) >= 0) {
        std::memcpy(x, a->words, an * sizeof(Word));
        std::memcpy(y, b->words, bn * sizeof(Word));
    } else {
        std::memcpy(x, b->words, bn * sizeof(Word));
        std::memcpy(y, a->words, an * sizeof(Word));
    }
    size_t xn = Norm(x, n), yn = Norm(y, n);
    // Euclid on magnitudes, so the result is non-negative. gcd(18, 12): the remainder 6, then 0,
    // leaves 6. Two zeros give zero.
    while (yn) {  // x >= y throughout
        DivWords(nullptr, rem, x, xn, y, yn, work);
        std::memcpy(x, y, yn * sizeof(Word));
        xn = yn;
        std::memcpy(y, rem, yn * sizeof(Word));
        yn = Norm(y, yn);
    }
    return Store(r, x, xn, false);
}

int PLUM_bnCheckCoprime(const PLUM_BigNum* a, const PLUM_BigNum* b)
{
    if (!a || !b)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t n = EffLen(a) > EffLen(b) ? EffLen(a) : EffLen(b);
    CipherMill::BigNumPtr g = CipherMill::NewBigNum(uint32_t(n ? n : 1));
    if (!g)
        return PLUM_ERR_NO_MEMORY;
    int rc = PLUM_bnGcd(g.get(), a, b);
    if (rc)
        return rc;
    // Only a gcd of exactly 1 counts as coprime. Two zeros give gcd 0 and fail.
    return (g->length == 1 && g->words[0] == 1) ? PLUM_OK : PLUM_ERR_FAILED;
}

PLUM_MontCtx* PLUM_montNew(uint32_t capacity)
{
    size_t numberSize = CipherMill::AlignedBlock(PLUM_bnBlockSize(capacity));
    size_t head = CipherMill::AlignedBlock(sizeof(PLUM_MontCtx));
    // One allocation holds an aligned header and three aligned number blocks, so PLUM_montFree
    // releases everything with one free.
    auto* block = static_cast<unsigned char*>(std::malloc(head + 3 * numberSize));
    if (!block)
        return nullptr;
    auto* ctx = reinterpret_cast<PLUM_MontCtx*>(block);
    // ri = 0 marks a context with no modulus yet.
    ctx->ri = 0;
    ctx->n0 = 0;
    ctx->RR = PLUM_bnInit(block + head, capacity);
    ctx->N = PLUM_bnInit(block + head + numberSize, capacity);
    ctx->Ni = PLUM_bnInit(block + head + 2 * numberSize, capacity);
    return ctx;
}

void PLUM_montFree(PLUM_MontCtx* ctx)
{
    std::free(ctx);
}

int PLUM_montSet(PLUM_MontCtx* ctx, const PLUM_BigNum* n)
{
    if (!ctx || !n)
        return PLUM_ERR_INVALID_ARGUMENT;
    size_t nn = EffLen(n);
    // Montgomery form needs a non-zero odd modulus.
    if (!nn || !(n->words[0] & 1))
        return PLUM_ERR_NO_INVERSE;
    if (nn > ctx->N->capacity || nn > ctx->RR->capacity)
        return PLUM_ERR_TOO_SMALL;
    // A context already set to this modulus is kept as it is.
    if (ctx->ri && Compare(ctx->N->words, ctx->N->length, n->words, nn) == 0)
        return PLUM_OK;
    Scratch rr(nn);
    if (!rr)
        return PLUM_ERR_NO_MEMORY;
    int rc = CipherMill::MontSquareOfR(rr.p, n->words, nn);
    if (rc)
        return rc;
    Store(ctx->RR, rr.p, nn, false);
    Store(ctx->N, n->words, nn, false);
    // n0 is stored both as a field and as the one-word number Ni.
    ctx->n0 = CipherMill::Words::MontInverse(n->words[0]);
    Store(ctx->Ni, &ctx->n0, 1, false);
    // ri is the bit size of R, for example 256 for a 4-word modulus.
    ctx->ri = int32_t(kWordBits * nn);
    return PLUM_OK;
}

int PLUM_montReduce(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_MontCtx* ctx)
{
    if (!r || !a || !ctx)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t nn = ctx->N->length, an = EffLen(a);
    if (!nn)
        return PLUM_ERR_INVALID_ARGUMENT;
    // The input must fit in 2 × nn words.
    if (an > 2 * nn)
        return PLUM_ERR_INVALID_ARGUMENT;  // not below N x R
    Scratch s(2 * nn + 1 + nn);
    if (!s)
        return PLUM_ERR_NO_MEMORY;
    Word* t = s.p;
    std::memcpy(t, a->words, an * sizeof(Word));
    const Word* m = ctx->N->words;
    for (size_t i = 0; i < nn; ++i) {
        // u is t[i] times n0, and u × N is added starting at word i. After nn passes the low nn
        // words are dropped, leaving t / R from word nn.
        Word u = t[i] * ctx->n0;
        Word c = 0;
        for (size_t j = 0; j < nn; ++j) {
            DWord p = DWord(u) * m[j] + t[i + j] + c;
            t[i + j] = Word(p);
            c = Word(p >> 64);
        }
        // The carry runs up to word 2 × nn, the extra word kept for it.
        for (size_t j = i + nn; c && j <= 2 * nn; ++j) {
            DWord p = DWord(t[j]) + c;
            t[j] = Word(p);
            c = Word(p >> 64);
        }
    }
    // t / R lies below 2N for a below N x R.
    Word* out = t + 2 * nn + 1;
    // ReduceWords brings the nn + 1 words below N.
    int rc = ReduceWords(out, t + nn, nn + 1, m, nn);
    return rc ? rc : Store(r, out, nn, false);
}

int PLUM_montMul(PLUM_BigNum* r, const PLUM_BigNum* a, const PLUM_BigNum* b, const PLUM_MontCtx* ctx)
{
    if (!r || !a || !b || !ctx)
        return PLUM_ERR_NULL_ARGUMENT;
    size_t an = EffLen(a), bn = EffLen(b);
    // Room for the full product, whose Montgomery reduction gives a × b × R⁻¹ mod N without sign.
    CipherMill::BigNumPtr product = CipherMill::NewBigNum(uint32_t(an + bn + 1));
    if (!product)
        return PLUM_ERR_NO_MEMORY;
    int rc = PLUM_bnMul(product.get(), a, b);
    return rc ? rc : PLUM_montReduce(r, product.get(), ctx);
}
