/*
 * Checks the CipherMill big-number routines against OpenSSL's BN functions and against hand-worked
 * values. The BigNumVsOpenSsl fixture draws random operands from a fixed-seed generator and
 * converts each OpenSSL number into a BigNum with FromBn. It runs the PLUM_bn and PLUM_mont
 * routines and compares both results as hex strings through Hex. The plain BigNum tests cover edge
 * behaviour that random operands seldom reach: byte conversion limits, the sign rules of
 * subtraction and division, error codes, primality edge values and destinations too small for a
 * result. Each routine returns 0 on success and a PLUM_ERR code otherwise, so every call is
 * checked before its output is read.
 */
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/err.h>

#include <cstring>
#include <random>
#include <string>

#include "scout/crypto/engine/BigNum.h"
#include "support/Hex.h"
#include "support/OpenSslBridge.h"

using namespace crypto_test;
using CipherMill::BigNumPtr;
using CipherMill::NewBigNum;

namespace {

// Builds a BigNum by first parsing the hex text, a leading minus sign included, through BnFromHex,
// then copying it with FromBn; capacity is passed on to FromBn unchanged.
BigNumPtr Num(const char* hex, uint32_t capacity = 0)
{
    return FromBn(BnFromHex(hex).get(), capacity);
}

// Capacity for any result of operations on operands of up to 4096 bits.
constexpr uint32_t kRoom = 2 * 128 + 2;

// The generator has a fixed seed, so every run draws the same operands and a failure repeats
// exactly. Bits gives an operand size from 1 to 4096 bits, and Coin gives a random flag for
// RandomBn's second argument.
class BigNumVsOpenSsl : public ::testing::Test {
protected:
    std::mt19937 rng{20240611};
    // One BN_CTX serves as scratch space for all OpenSSL calls within a test.
    BnCtxPtr ctx{BN_CTX_new()};
    int Bits() { return std::uniform_int_distribution<int>(1, 4096)(rng); }
    bool Coin() { return rng() & 1; }
};

TEST_F(BigNumVsOpenSsl, FourOperationsWithSigns)
{
    // Each pass reuses r for the sum, the difference, the product and finally the remainder, so
    // every routine has to overwrite its whole destination rather than build on what is there.
    for (int i = 0; i < 300; ++i) {
        BnPtr a = RandomBn(Bits(), Coin()), b = RandomBn(Bits(), Coin());
        BigNumPtr x = FromBn(a.get(), kRoom), y = FromBn(b.get(), kRoom);
        BigNumPtr r = NewBigNum(kRoom), q = NewBigNum(kRoom);
        BnPtr want(BN_new()), wantRem(BN_new());

        ASSERT_EQ(PLUM_bnAdd(r.get(), x.get(), y.get()), 0);
        BN_add(want.get(), a.get(), b.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get())) << "add";

        ASSERT_EQ(PLUM_bnSub(r.get(), x.get(), y.get()), 0);
        BN_sub(want.get(), a.get(), b.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get())) << "sub";

        ASSERT_EQ(PLUM_bnMul(r.get(), x.get(), y.get()), 0);
        BN_mul(want.get(), a.get(), b.get(), ctx.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get())) << "mul";

        // The quotient and remainder are both compared with BN_div, which truncates toward zero
        // and gives the remainder the dividend's sign, so mixed signs are checked against that
        // rule.
        ASSERT_EQ(PLUM_bnDiv(q.get(), r.get(), x.get(), y.get()), 0);
        BN_div(want.get(), wantRem.get(), a.get(), b.get(), ctx.get());
        EXPECT_EQ(Hex(q.get()), Hex(want.get())) << "quotient";
        EXPECT_EQ(Hex(r.get()), Hex(wantRem.get())) << "remainder";
    }
}

TEST_F(BigNumVsOpenSsl, ResultIntoAnOperand)
{
    BnPtr a = RandomBn(700, true), b = RandomBn(300), want(BN_new());
    BigNumPtr x = FromBn(a.get(), kRoom), y = FromBn(b.get(), kRoom);
    // The product is written into its own first operand and must still come out right.
    ASSERT_EQ(PLUM_bnMul(x.get(), x.get(), y.get()), 0);
    BN_mul(want.get(), a.get(), b.get(), ctx.get());
    EXPECT_EQ(Hex(x.get()), Hex(want.get()));
    // Dividing the product by y is exact. The quotient lands in x, which is also the dividend, and
    // the remainder lands in y, which is also the divisor. Getting back a with remainder "0" shows
    // that both inputs were read before they were overwritten.
    ASSERT_EQ(PLUM_bnDiv(x.get(), y.get(), x.get(), y.get()), 0);
    EXPECT_EQ(Hex(x.get()), Hex(a.get()));
    EXPECT_EQ(Hex(y.get()), "0");
}

TEST_F(BigNumVsOpenSsl, ShiftsAndModularSums)
{
    for (int i = 0; i < 100; ++i) {
        BnPtr a = RandomBn(Bits()), m = RandomBn(Bits()), want(BN_new());
        BnPtr b = RandomBn(Bits());
        // Shifts of 0 to 199 bits cover moves of less than a word, of whole words and of several
        // words.
        unsigned shift = rng() % 200;
        BigNumPtr x = FromBn(a.get(), kRoom), y = FromBn(b.get(), kRoom), mod = FromBn(m.get(), kRoom);
        BigNumPtr r = NewBigNum(kRoom);

        ASSERT_EQ(PLUM_bnShiftLeft(r.get(), x.get(), shift), 0);
        BN_lshift(want.get(), a.get(), int(shift));
        EXPECT_EQ(Hex(r.get()), Hex(want.get()));
        ASSERT_EQ(PLUM_bnShiftRight(r.get(), x.get(), shift), 0);
        BN_rshift(want.get(), a.get(), int(shift));
        EXPECT_EQ(Hex(r.get()), Hex(want.get()));

        // The modular operations take operands below the modulus.
        BN_nnmod(a.get(), a.get(), m.get(), ctx.get());
        BN_nnmod(b.get(), b.get(), m.get(), ctx.get());
        x = FromBn(a.get(), kRoom);
        y = FromBn(b.get(), kRoom);
        ASSERT_EQ(PLUM_bnModAdd(r.get(), x.get(), y.get(), mod.get()), 0);
        BN_mod_add(want.get(), a.get(), b.get(), m.get(), ctx.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get()));
        ASSERT_EQ(PLUM_bnModSub(r.get(), x.get(), y.get(), mod.get()), 0);
        BN_mod_sub(want.get(), a.get(), b.get(), m.get(), ctx.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get()));
        ASSERT_EQ(PLUM_bnModMul(r.get(), x.get(), y.get(), mod.get()), 0);
        BN_mod_mul(want.get(), a.get(), b.get(), m.get(), ctx.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get()));
    }
}

TEST_F(BigNumVsOpenSsl, InverseAndGcd)
{
    for (int i = 0; i < 200; ++i) {
        BnPtr a = RandomBn(Bits()), m = RandomBn(Bits()), want(BN_new());
        // A modulus of one is left out of this loop.
        if (BN_is_one(m.get()))
            continue;
        BigNumPtr x = FromBn(a.get(), kRoom), mod = FromBn(m.get(), kRoom), r = NewBigNum(kRoom);

        BnPtr g(BN_new());
        BN_gcd(g.get(), a.get(), m.get(), ctx.get());
        ASSERT_EQ(PLUM_bnGcd(r.get(), x.get(), mod.get()), 0);
        EXPECT_EQ(Hex(r.get()), Hex(g.get()));
        // PLUM_bnCheckCoprime is expected to return 0 exactly when the gcd is one and
        // PLUM_ERR_FAILED otherwise.
        EXPECT_EQ(PLUM_bnCheckCoprime(x.get(), mod.get()), BN_is_one(g.get()) ? 0 : PLUM_ERR_FAILED);

        // BN_mod_inverse pushes an error onto OpenSSL's error queue when no inverse exists. The
        // mark and the pop discard that error, so later OpenSSL calls start with an empty queue.
        ERR_set_mark();
        bool invertible = BN_mod_inverse(want.get(), a.get(), m.get(), ctx.get()) != nullptr;
        ERR_pop_to_mark();
        int rc = PLUM_bnModInverse(r.get(), x.get(), mod.get());
        // When there is no inverse, the routine must return PLUM_ERR_NO_INVERSE and leave r
        // holding zero.
        if (invertible) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(Hex(r.get()), Hex(want.get()));
        } else {
            EXPECT_EQ(rc, PLUM_ERR_NO_INVERSE);
            EXPECT_EQ(Hex(r.get()), "0");
        }
    }
}

TEST_F(BigNumVsOpenSsl, ModularExponentiationWithOddModuli)
{
    // The large sizes dominate the run time: fewer of them.
    for (int bits : {1, 2, 31, 32, 33, 64, 100, 160, 512, 1024, 1023, 2048, 3000, 4096}) {
        // Neighbouring sizes such as 31, 32 and 33, or 1023 and 1024, test lengths on both sides
        // of a boundary.
        for (int i = 0; i < (bits > 1024 ? 2 : 10); ++i) {
            BnPtr m = RandomBn(bits);
            // Setting bit 0 makes the modulus odd. A 1-bit draw becomes the modulus 1, for which
            // every power reduces to 0.
            BN_set_bit(m.get(), 0);
            // The base may be up to 40 bits longer than the modulus and takes a Coin flag, so the
            // routine has to reduce the base before exponentiating.
            BnPtr a = RandomBn(std::uniform_int_distribution<int>(1, bits + 40)(rng), Coin());
            BnPtr e = RandomBn(std::uniform_int_distribution<int>(1, bits)(rng));
            BnPtr want(BN_new());
            BN_mod_exp(want.get(), a.get(), e.get(), m.get(), ctx.get());
            BigNumPtr r = NewBigNum(kRoom);
            // The operands get FromBn's default capacity; only r is given room.
            ASSERT_EQ(PLUM_bnModExp(r.get(), FromBn(a.get()).get(), FromBn(e.get()).get(), FromBn(m.get()).get()), 0);
            EXPECT_EQ(Hex(r.get()), Hex(want.get())) << bits << " bits";
        }
    }
}

TEST_F(BigNumVsOpenSsl, ExtremeWordsInDivisionProductsAndPowers)
{
    // Words of all ones, a lone top bit, ones and zeros drive the carries and
    // the corrections of the quotient estimate, which random words seldom reach.
    const char* const pool[] = {"0000000000000000", "0000000000000001", "8000000000000000", "7FFFFFFFFFFFFFFF",
                                "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFE", "8000000000000001"};
    // Builds a number of the given count of words by joining 16-hex-digit words from the pool. The
    // first, most significant word is drawn from entries 1 to 6, never the all-zero one. A call
    // with 3 words therefore gives a number of exactly three words, and b is never zero.
    auto extreme = [&](int words) {
        std::string hex;
        for (int i = 0; i < words; ++i)
            hex += pool[i == 0 ? 1 + rng() % 6 : rng() % 7];
        return BnFromHex(hex.c_str());
    };
    for (int i = 0; i < 400; ++i) {
        BnPtr a = extreme(1 + int(rng() % 7)), b = extreme(1 + int(rng() % 4));
        BigNumPtr x = FromBn(a.get(), kRoom), y = FromBn(b.get(), kRoom);
        BigNumPtr q = NewBigNum(kRoom), r = NewBigNum(kRoom);
        BnPtr want(BN_new()), wantRem(BN_new());
        ASSERT_EQ(PLUM_bnDiv(q.get(), r.get(), x.get(), y.get()), 0);
        BN_div(want.get(), wantRem.get(), a.get(), b.get(), ctx.get());
        EXPECT_EQ(Hex(q.get()), Hex(want.get())) << Hex(a.get()) << " / " << Hex(b.get());
        EXPECT_EQ(Hex(r.get()), Hex(wantRem.get())) << Hex(a.get()) << " % " << Hex(b.get());
        ASSERT_EQ(PLUM_bnMul(r.get(), x.get(), y.get()), 0);
        BN_mul(want.get(), a.get(), b.get(), ctx.get());
        EXPECT_EQ(Hex(r.get()), Hex(want.get())) << Hex(a.get()) << " x " << Hex(b.get());
        // Exponentiation runs only when the modulus is odd and not one, with x serving as both
        // base and exponent.
        if (BN_is_odd(b.get()) && !BN_is_one(b.get())) {
            ASSERT_EQ(PLUM_bnModExp(r.get(), x.get(), x.get(), y.get()), 0);
            BN_mod_exp(want.get(), a.get(), a.get(), b.get(), ctx.get());
            EXPECT_EQ(Hex(r.get()), Hex(want.get())) << Hex(a.get()) << " ^ itself mod " << Hex(b.get());
        }
    }
}

TEST_F(BigNumVsOpenSsl, EvenModulusStillExponentiates)
{
    BnPtr m = RandomBn(300), a = RandomBn(200), e = RandomBn(100), want(BN_new());
    // Clearing bit 0 gives an even modulus, and the routine must still return OpenSSL's result for
    // it.
    BN_clear_bit(m.get(), 0);
    BN_mod_exp(want.get(), a.get(), e.get(), m.get(), ctx.get());
    BigNumPtr r = NewBigNum(kRoom);
    ASSERT_EQ(PLUM_bnModExp(r.get(), FromBn(a.get()).get(), FromBn(e.get()).get(), FromBn(m.get()).get()), 0);
    EXPECT_EQ(Hex(r.get()), Hex(want.get()));
}

TEST_F(BigNumVsOpenSsl, PrimalityOfRandomPrimesAndComposites)
{
    for (int bits : {33, 64, 128, 256, 512, 1024}) {
        BnPtr p(BN_new()), q(BN_new()), n(BN_new());
        // p is a random prime of the given size and q a smaller prime, so n = p * q is a composite
        // built from two primes.
        BN_generate_prime_ex(p.get(), bits, 0, nullptr, nullptr, nullptr);
        BN_generate_prime_ex(q.get(), bits / 2 + 2, 0, nullptr, nullptr, nullptr);
        BN_mul(n.get(), p.get(), q.get(), ctx.get());
        // A probable prime gives 0, and a composite gives PLUM_ERR_INVALID_ARGUMENT.
        EXPECT_EQ(PLUM_bnIsProbablePrime(FromBn(p.get()).get(), 10), 0) << Hex(p.get());
        EXPECT_EQ(PLUM_bnIsProbablePrime(FromBn(n.get()).get(), 10), PLUM_ERR_INVALID_ARGUMENT) << Hex(n.get());
    }
    for (int i = 0; i < 200; ++i) {
        // The candidates are random odd numbers of 2 to 600 bits. Only agreement with
        // BN_check_prime is required, which returns 1 for a probable prime.
        BnPtr n = RandomBn(std::uniform_int_distribution<int>(2, 600)(rng));
        BN_set_bit(n.get(), 0);
        int want = BN_check_prime(n.get(), ctx.get(), nullptr);
        EXPECT_EQ(PLUM_bnIsProbablePrime(FromBn(n.get()).get(), 20) == 0, want == 1) << Hex(n.get());
    }
}

TEST(BigNum, ByteConversions)
{
    BigNumPtr n = NewBigNum(4);
    // Bytes are read big-endian and leading zeros drop out, so {0, 0, 1} gives the single word 1
    // with length 1, not 3.
    const uint8_t one[] = {0, 0, 1};
    ASSERT_EQ(PLUM_bnFromBytes(one, 3, n.get()), 0);
    EXPECT_EQ(n->length, 1u);
    EXPECT_EQ(n->words[0], 1u);

    uint8_t out[5];
    // The output is left-padded with zeros to exactly the requested width.
    ASSERT_EQ(PLUM_bnToFixedBytes(n.get(), 4, out), 0);
    EXPECT_EQ(ToHex(out, 4), "00000001");
    // 0x100000000 needs five bytes. A four-byte output is refused with PLUM_ERR_TOO_SMALL, and
    // five bytes give 01 followed by four zero bytes.
    BigNumPtr big = Num("100000000");
    EXPECT_EQ(PLUM_bnToFixedBytes(big.get(), 4, out), PLUM_ERR_TOO_SMALL);
    ASSERT_EQ(PLUM_bnToFixedBytes(big.get(), 5, out), 0);
    EXPECT_EQ(ToHex(out, 5), "0100000000");
    // A null number is refused before any byte is written.
    EXPECT_EQ(PLUM_bnToFixedBytes(nullptr, 5, out), PLUM_ERR_NULL_ARGUMENT);

    // Leading zero bytes need no room; more significant bytes do. A word
    // holds 8 bytes.
    BigNumPtr small = NewBigNum(1);
    const uint8_t padded[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34};
    EXPECT_EQ(PLUM_bnFromBytes(padded, sizeof padded, small.get()), 0);
    // The nine leading zero bytes are skipped, and 0x1234 fits in the one word.
    EXPECT_EQ(small->words[0], 0x1234u);
    // A non-zero byte ninth from the end needs a second word, which a one-word number lacks.
    const uint8_t wide[] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(PLUM_bnFromBytes(wide, sizeof wide, small.get()), PLUM_ERR_TOO_SMALL);
}

TEST(BigNum, SignRulesOfSubtractionAndDivision)
{
    // Each case gives a - b, then a / b and a % b. The rows show truncating division: -7 / 2 gives
    // -3 with remainder -1, and 5 / -3 gives -1 with remainder 2, so the remainder follows the
    // dividend's sign. Hex prints whole bytes for non-zero values, hence "08" and "-01".
    struct Case {
        const char *a, *b, *diff, *quot, *rem;
    } cases[] = {
        {"5", "-3", "08", "-01", "02"},
        {"-3", "5", "-08", "0", "-03"},
        {"7", "9", "-02", "0", "07"},
        {"-7", "2", "-09", "-03", "-01"},
    };
    for (const Case& c : cases) {
        BigNumPtr a = Num(c.a, 4), b = Num(c.b, 4), r = NewBigNum(4), q = NewBigNum(4);
        ASSERT_EQ(PLUM_bnSub(r.get(), a.get(), b.get()), 0);
        EXPECT_EQ(Hex(r.get()), c.diff);
        ASSERT_EQ(PLUM_bnDiv(q.get(), r.get(), a.get(), b.get()), 0);
        EXPECT_EQ(Hex(q.get()), c.quot) << c.a << " / " << c.b;
        EXPECT_EQ(Hex(r.get()), c.rem) << c.a << " % " << c.b;
    }
    BigNumPtr a = Num("123456789ABCDEF", 4), r = NewBigNum(4);
    ASSERT_EQ(PLUM_bnSub(r.get(), a.get(), a.get()), 0);
    // A zero result has length 0, meaning zero is held with no words.
    EXPECT_EQ(r->length, 0u);
    // A zero divisor is refused with PLUM_ERR_INVALID_ARGUMENT, and so is a call that asks for
    // neither the quotient nor the remainder.
    EXPECT_EQ(PLUM_bnDiv(r.get(), nullptr, a.get(), &PLUM_bnZero), PLUM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(PLUM_bnDiv(nullptr, nullptr, a.get(), a.get()), PLUM_ERR_INVALID_ARGUMENT);
}

TEST(BigNum, InverseExponentAndCoprimality)
{
    BigNumPtr r = NewBigNum(4);
    // 3 * 5 = 15 = 2 * 7 + 1, so 5 is the inverse of 3 modulo 7.
    ASSERT_EQ(PLUM_bnModInverse(r.get(), Num("3").get(), Num("7").get()), 0);
    EXPECT_EQ(Hex(r.get()), "05");
    // gcd(6, 9) is 3, so no inverse exists, and r's length of 0 shows it was set to zero.
    EXPECT_EQ(PLUM_bnModInverse(r.get(), Num("6").get(), Num("9").get()), PLUM_ERR_NO_INVERSE);
    EXPECT_EQ(r->length, 0u);
    // A negative operand is refused with PLUM_ERR_NEGATIVE.
    EXPECT_EQ(PLUM_bnModInverse(r.get(), Num("-3").get(), Num("7").get()), PLUM_ERR_NEGATIVE);

    // Any base raised to the zero exponent PLUM_bnZero gives 1.
    ASSERT_EQ(PLUM_bnModExp(r.get(), Num("1234").get(), &PLUM_bnZero, Num("FFFFFFFFFFF1").get()), 0);
    EXPECT_EQ(Hex(r.get()), "01");

    // Exponentiation agrees with repeated modular multiplication.
    BigNumPtr m = Num("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855", 20);
    BigNumPtr a = Num("2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824", 20);
    BigNumPtr acc = Num("1", 20), viaExp = NewBigNum(20);
    // Seventeen multiplications starting from 1 leave acc = a^17 mod m. Since 0x11 is 17, the
    // exponentiation below must give the same value.
    for (int i = 0; i < 17; ++i)
        ASSERT_EQ(PLUM_bnModMul(acc.get(), acc.get(), a.get(), m.get()), 0);
    ASSERT_EQ(PLUM_bnModExp(viaExp.get(), a.get(), Num("11").get(), m.get()), 0);
    EXPECT_EQ(Hex(viaExp.get()), Hex(acc.get()));

    // 0xC = 12 and 0x23 = 35 share no factor, so the call returns 0. 12 and 0x12 = 18 share 6, so
    // the call returns PLUM_ERR_FAILED.
    EXPECT_EQ(PLUM_bnCheckCoprime(Num("C").get(), Num("23").get()), 0);
    EXPECT_EQ(PLUM_bnCheckCoprime(Num("C").get(), Num("12").get()), PLUM_ERR_FAILED);
}

TEST(BigNum, PrimalityEdges)
{
    struct Case {
        const char* hex;
        bool prime;
    } cases[] = {
        {"0", false},
        {"1", false},
        {"2", true},
        {"3", true},
        {"5", true},
        {"7", true},
        {"4", false},
        {"231", false} /* 561 */,
        {"FFFFFFFB", true},
        {"FFFFFFFF", false},
        {"1FFFFFFFFFFFFFFF", true} /* 2^61 - 1 */,
        {"7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", true} /* 2^127 - 1 */,
        {"10000000000000000", false},
        {"100000001", false} /* 641 x 6700417 */,
        {"10000000F", true},
        {"21D", true} /* 541 */,
        {"21D00001FB3", false} /* 541 x (2^32 + 15) */,
        {"100040003", false} /* 65537 x 65539 */,
        {"BFA17DC7", false} /* strong pseudoprime to the bases 2, 3, 5 and 7 */,
        {"351591274F9AF9FB", false} /* strong pseudoprime to the primes up to 23 */,
        {"FFFFFFFFFFFFFFC5", true} /* 2^64 - 59 */,
    };
    // Each value gets room for eight words, and a result of 0 counts as prime. The pseudoprimes in
    // the table pass some single-base tests, so only a check that tries enough bases rejects them.
    for (const Case& c : cases) {
        BigNumPtr n = Num(c.hex, 8);
        EXPECT_EQ(PLUM_bnIsProbablePrime(n.get(), 10) == 0, c.prime) << c.hex;
    }
    // A negative value is refused with PLUM_ERR_INVALID_ARGUMENT.
    EXPECT_EQ(PLUM_bnIsProbablePrime(Num("-7").get(), 10), PLUM_ERR_INVALID_ARGUMENT);
}

TEST(BigNum, DestinationThatCannotHoldTheResultIsLeftAlone)
{
    // a is 128 bits of ones, filling two words, and r also has room for two. Squaring needs four
    // words, while doubling and shifting left by one need 129 bits and so three words; each of
    // these calls must fail.
    BigNumPtr a = Num("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 2), r = NewBigNum(2);
    // r is preset to length 1 holding 77, so any partial write before a failure would show.
    r->words[0] = 77;
    r->length = 1;
    EXPECT_EQ(PLUM_bnMul(r.get(), a.get(), a.get()), PLUM_ERR_TOO_SMALL);
    EXPECT_EQ(PLUM_bnAdd(r.get(), a.get(), a.get()), PLUM_ERR_TOO_SMALL);
    EXPECT_EQ(PLUM_bnShiftLeft(r.get(), a.get(), 1), PLUM_ERR_TOO_SMALL);
    EXPECT_EQ(r->length, 1u);
    EXPECT_EQ(r->words[0], 77u);
    BigNumPtr tiny = NewBigNum(1);
    // Copying two words into a one-word number fails the same way, as does drawing 65 random bits,
    // which need two words.
    EXPECT_EQ(PLUM_bnCopy(tiny.get(), a.get()), PLUM_ERR_TOO_SMALL);
    EXPECT_EQ(PLUM_bnRandom(tiny.get(), 65), PLUM_ERR_TOO_SMALL);
}

TEST(BigNum, RandomNumbersHaveTheirBits)
{
    BigNumPtr n = NewBigNum(4);
    // A 129-bit draw has its top bit set, so it has exactly three words. The top word holds only
    // bit 128 and must equal 1.
    ASSERT_EQ(PLUM_bnRandom(n.get(), 129), 0);
    EXPECT_EQ(n->length, 3u);
    EXPECT_LE(n->words[2], 1u);
    // Full 64-bit words: over a few draws the top bits of the words show up.
    uint64_t seen = 0;
    for (int i = 0; i < 8; ++i) {
        PLUM_bnRandom(n.get(), 128);
        for (int w = 0; w < 2; ++w)
            seen |= n->words[w];
    }
    // Bits 58 to 63 of the OR of 16 drawn words must all be set. A generator that left the top
    // bits of its words clear would need each such bit clear in every draw to pass.
    EXPECT_EQ(seen >> 58, 0x3Fu);
}

TEST(BigNum, MontgomeryReductionAndProduct)
{
    BnCtxPtr ctx(BN_CTX_new());
    BnPtr n = RandomBn(1000), a = RandomBn(990), b = RandomBn(999);
    BN_set_bit(n.get(), 0);
    PLUM_MontCtx* mont = PLUM_montNew(40);
    ASSERT_NE(mont, nullptr);
    BnPtr even = RandomBn(100);
    BN_clear_bit(even.get(), 0);
    // An even modulus has no inverse modulo the word base, so montSet refuses it with
    // PLUM_ERR_NO_INVERSE.
    EXPECT_EQ(PLUM_montSet(mont, FromBn(even.get()).get()), PLUM_ERR_NO_INVERSE);
    BigNumPtr nn = FromBn(n.get());
    ASSERT_EQ(PLUM_montSet(mont, nn.get()), 0);
    // A 1000-bit modulus fills 16 words of 64 bits, so R = 2^1024 and ri holds 1024.
    EXPECT_EQ(mont->ri, 1024);
    // The low 32 bits of n0 times the lowest modulus word must be all ones, so n0 acts as minus
    // the inverse of that word there; only those 32 bits are checked.
    EXPECT_EQ(uint32_t(mont->n0 * nn->words[0]), 0xFFFFFFFFu);

    // R^-1 mod n, with R = 2^1024.
    BnPtr R(BN_new()), Rinv(BN_new()), want(BN_new());
    BN_set_bit(R.get(), 1024);
    BN_mod_inverse(Rinv.get(), R.get(), n.get(), ctx.get());
    BN_mod_mul(want.get(), a.get(), b.get(), n.get(), ctx.get());
    BN_mod_mul(want.get(), want.get(), Rinv.get(), n.get(), ctx.get());
    BigNumPtr r = NewBigNum(80);
    // montMul must give a * b * R^-1 mod n, which matches the two OpenSSL products above.
    ASSERT_EQ(PLUM_montMul(r.get(), FromBn(a.get()).get(), FromBn(b.get()).get(), mont), 0);
    EXPECT_EQ(Hex(r.get()), Hex(want.get()));

    BN_mod_mul(want.get(), a.get(), Rinv.get(), n.get(), ctx.get());
    // Reducing a single value gives a * R^-1 mod n.
    ASSERT_EQ(PLUM_montReduce(r.get(), FromBn(a.get()).get(), mont), 0);
    EXPECT_EQ(Hex(r.get()), Hex(want.get()));
    BN_mod_sqr(want.get(), R.get(), n.get(), ctx.get());
    // RR must hold R^2 mod n.
    EXPECT_EQ(Hex(mont->RR), Hex(want.get()));
    PLUM_montFree(mont);
}

}  // namespace
