/*
 * Performs RSA encryption, decryption, signing, verification and key generation on the key held in
 * a container's state. PLUM_fillRsaSlots sets k from the container id, lays n, e and d out behind
 * the record and installs the slots. Each slot finds the context through Context and pads or
 * checks its block with the RsaPadding function picked by the stored padding id. It then raises
 * the number to e or d with Power. Keys enter through SetKey or come from Generate, and the
 * padding id is stored alongside them.
 */
#include "scout/crypto/engine/Rsa.h"

#include <cstdlib>
#include <cstring>

#include "scout/crypto/engine/RsaPadding.h"
#include "scout/crypto/engine/Scratch.h"

using CipherMill::BigNumPtr;
using CipherMill::NewBigNum;

namespace {

constexpr uint32_t kDigestLength = 20;  // SHA-1

uint32_t NumberWords(uint32_t k)
{
    // Each number gets one word more than k bytes need; for example, k = 128 gives 17 words.
    return PLUM_rsaNumberWords(k);
}

PLUM_RsaContext* Context(CipherMillContainer* c)
{
    auto* s = PLUM_containerState<PLUM_RsaContext>(c);
    // A null result means the container has no state or its state was never laid out by
    // PLUM_fillRsaSlots.
    return s && s->n ? s : nullptr;
}

// out (k bytes) = in^exponent mod n. An input not below n is refused.
int Power(const PLUM_RsaContext* s, const PLUM_BigNum* exponent, const uint8_t* in, uint32_t length, uint8_t* out)
{
    if (CipherMill::IsZero(s->n) || CipherMill::IsZero(exponent))
        return PLUM_ERR_NULL_ARGUMENT;  // no key loaded
    BigNumPtr x = NewBigNum(NumberWords(s->k));
    if (!x)
        return PLUM_ERR_NO_MEMORY;
    int rc = CipherMill::LoadBounded(x.get(), in, length, s->k);
    if (rc)
        return rc;
    // Verify turns this refusal into a failed outcome rather than an error.
    if (PLUM_bnCompareAbs(x.get(), s->n) >= 0)
        return PLUM_ERR_INVALID_ARGUMENT;
    if ((rc = PLUM_bnModExp(x.get(), x.get(), exponent, s->n)))
        return rc;
    // The result is written as exactly k bytes.
    return PLUM_bnToFixedBytes(x.get(), s->k, out);
}

int SetKey(CipherMillContainer* c, uint32_t padding, const uint8_t* n, uint32_t nLength, const uint8_t* e,
           uint32_t eLength, const uint8_t* d, uint32_t dLength)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !n)
        return PLUM_ERR_NULL_ARGUMENT;
    // Each number is bounded by the k-byte modulus length, and e and d are optional. padding is
    // stored whatever the loads return.
    int rc = CipherMill::LoadBounded(s->n, n, nLength, s->k);
    if (!rc && e)
        rc = CipherMill::LoadBounded(s->e, e, eLength, s->k);
    if (!rc && d)
        rc = CipherMill::LoadBounded(s->d, d, dLength, s->k);
    s->padding = padding;
    return rc;
}

int Encrypt(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !out || !produced || (!in && length))
        return PLUM_ERR_NULL_ARGUMENT;
    if (length > s->k)
        return PLUM_ERR_MESSAGE_TOO_LONG;
    CipherMill::ByteScratch block(s->k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    uint32_t blockLength = 0;
    int rc;
    switch (s->padding) {
    case PLUM_RSA_PAD_PKCS1_ENCRYPT:
        rc = PLUM_pkcs1v15EncPad(block.p, &blockLength, in, length, PLUM_PAD_MODE_ENCODE, s->k);
        break;
    case PLUM_RSA_PAD_OAEP:
        rc = PLUM_oaepPad(block.p, &blockLength, in, length, PLUM_PAD_MODE_ENCODE, s->k);
        break;
    case PLUM_RSA_PAD_NONE:
        if (length)
            std::memcpy(block.p, in, length);
        blockLength = length;
        rc = PLUM_OK;
        break;
    default:
        return PLUM_ERR_INVALID_ARGUMENT;
    }
    if (!rc)
        rc = Power(s, s->e, block.p, blockLength, out);
    // Ciphertext is always k bytes.
    if (!rc)
        *produced = s->k;
    return rc;
}

int Decrypt(CipherMillContainer* c, const uint8_t* in, uint32_t length, uint8_t* out, uint32_t* produced)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !out || !produced || (!in && length))
        return PLUM_ERR_NULL_ARGUMENT;
    if (length > s->k)
        return PLUM_ERR_MESSAGE_TOO_LONG;
    uint32_t padding = s->padding;
    // Decryption accepts only the encryption paddings.
    if (padding != PLUM_RSA_PAD_PKCS1_ENCRYPT && padding != PLUM_RSA_PAD_OAEP && padding != PLUM_RSA_PAD_NONE)
        return PLUM_ERR_INVALID_ARGUMENT;
    CipherMill::ByteScratch block(s->k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    int rc = Power(s, s->d, in, length, block.p);
    if (rc)
        return rc;
    if (padding == PLUM_RSA_PAD_NONE) {
        // With no padding, all k bytes are returned, leading zeros included.
        std::memcpy(out, block.p, s->k);
        *produced = s->k;
        return PLUM_OK;
    }
    uint32_t messageLength = 0;
    // Unpadding writes the message straight into out and reports its length.
    rc = padding == PLUM_RSA_PAD_OAEP
             ? PLUM_oaepPad(out, &messageLength, block.p, s->k, PLUM_PAD_MODE_DECODE, s->k)
             : PLUM_pkcs1v15EncPad(out, &messageLength, block.p, s->k, PLUM_PAD_MODE_DECODE, s->k);
    if (!rc)
        *produced = messageLength;
    return rc;
}

int Sign(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, uint8_t* signature, uint32_t* produced)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !digest || !signature || !produced)
        return PLUM_ERR_NULL_ARGUMENT;
    if (digestLength > s->k)
        return PLUM_ERR_MESSAGE_TOO_LONG;
    CipherMill::ByteScratch block(s->k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    uint32_t blockLength = s->k;
    int rc;
    switch (s->padding) {
    case PLUM_RSA_PAD_PKCS1_SIGN:
        // Both signature paddings take only a 20-byte SHA-1 digest.
        if (digestLength != kDigestLength)
            return PLUM_ERR_INVALID_ARGUMENT;
        // The PKCS #1 v1.5 block fills all k bytes, so blockLength stays k.
        rc = PLUM_pkcs1v15SigPad(block.p, nullptr, 0, digest, PLUM_PAD_MODE_ENCODE, s->k);
        break;
    case PLUM_RSA_PAD_PSS: {
        if (digestLength != kDigestLength)
            return PLUM_ERR_INVALID_ARGUMENT;
        uint32_t bits = PLUM_bnBitLength(s->n);
        // Example: a 1024-bit n gives (1024 + 6) / 8 = 128 bytes, which matches the emLength that
        // PLUM_pssPad derives from the same bit count.
        blockLength = (bits + 6) / 8;  // the encoded message has one bit less than n
        rc = PLUM_pssPad(block.p, nullptr, 0, digest, bits, PLUM_PAD_MODE_ENCODE);
        break;
    }
    case PLUM_RSA_PAD_NONE:
        // Raw signing uses the digest as the number itself, and Power refuses it when it is not
        // below n.
        std::memcpy(block.p, digest, digestLength);
        blockLength = digestLength;
        rc = PLUM_OK;
        break;
    default:
        return PLUM_ERR_INVALID_ARGUMENT;
    }
    if (!rc)
        rc = Power(s, s->d, block.p, blockLength, signature);
    // The signature is always k bytes, whatever blockLength was.
    if (!rc)
        *produced = s->k;
    return rc;
}

int Verify(CipherMillContainer* c, const uint8_t* digest, uint32_t digestLength, const uint8_t* signature,
           uint32_t signatureLength, int* outcome)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !digest || !signature || !outcome)
        return PLUM_ERR_NULL_ARGUMENT;
    if (digestLength > s->k)
        return PLUM_ERR_MESSAGE_TOO_LONG;
    uint32_t padding = s->padding;
    if (padding != PLUM_RSA_PAD_PKCS1_SIGN && padding != PLUM_RSA_PAD_PSS && padding != PLUM_RSA_PAD_NONE)
        return PLUM_ERR_INVALID_ARGUMENT;
    if (padding != PLUM_RSA_PAD_NONE && digestLength != kDigestLength)
        return PLUM_ERR_INVALID_ARGUMENT;
    *outcome = PLUM_ERR_VERIFY_FAILED;
    CipherMill::ByteScratch block(s->k);
    if (!block.p)
        return PLUM_ERR_NO_MEMORY;
    int rc = Power(s, s->e, signature, signatureLength, block.p);
    if (rc == PLUM_ERR_INVALID_ARGUMENT)
        return PLUM_OK;  // not a signature of this modulus
    if (rc)
        return rc;
    if (padding == PLUM_RSA_PAD_PKCS1_SIGN) {
        rc = PLUM_pkcs1v15SigPad(nullptr, block.p, s->k, digest, PLUM_PAD_MODE_DECODE, s->k);
    } else if (padding == PLUM_RSA_PAD_PSS) {
        rc = PLUM_pssPad(nullptr, block.p, s->k, digest, PLUM_bnBitLength(s->n), PLUM_PAD_MODE_DECODE);
    } else {
        // Equal as numbers: leading zero bytes do not count.
        uint32_t i = 0, j = 0;
        while (i < digestLength && digest[i] == 0)
            ++i;
        while (j < s->k && block.p[j] == 0)
            ++j;
        // Example: a digest of 00 12 34 matches a block whose bytes after its leading zeros are 12
        // 34, since both trimmed lengths are 2.
        rc = digestLength - i == s->k - j && std::memcmp(digest + i, block.p + j, s->k - j) == 0
                 ? PLUM_OK
                 : PLUM_ERR_VERIFY_FAILED;
    }
    // Only an allocation failure during the padding check is an error; every other code becomes a
    // failed outcome.
    if (rc == PLUM_ERR_NO_MEMORY)
        return rc;
    *outcome = rc ? PLUM_ERR_VERIFY_FAILED : PLUM_OK;
    return PLUM_OK;
}

// A random prime of the given bits with its top two bits set, so that the
// product of two such primes has exactly twice the bits.
int RandomPrime(PLUM_BigNum* p, uint32_t bits, int rounds)
{
    for (;;) {
        int rc = PLUM_bnRandom(p, bits);
        if (rc)
            return rc;
        // Setting the top two bits and the low bit makes p odd and at least 3 x 2^(bits - 2).
        p->words[(bits - 1) / 64] |= uint64_t(1) << ((bits - 1) % 64);
        p->words[(bits - 2) / 64] |= uint64_t(1) << ((bits - 2) % 64);
        p->words[0] |= 1;
        rc = PLUM_bnIsProbablePrime(p, rounds);
        // A composite or any other failure code draws a new candidate; only success or lack of
        // memory ends the loop.
        if (rc == PLUM_OK || rc == PLUM_ERR_NO_MEMORY)
            return rc;
    }
}

// A key pair with the given public exponent, or with a random odd one below
// 2^(8k - 8) when fixedE is null; n, e and d end up in the context.
int Generate(PLUM_RsaContext* s, const PLUM_BigNum* fixedE)
{
    const uint32_t k = s->k;
    const uint32_t words = NumberWords(k);
    // The number of test rounds falls as the key grows: 3 from 256 bytes, 5 from 128, 15 from 30,
    // and 30 below that.
    const int rounds = k >= 256 ? 3 : k >= 128 ? 5 : k < 30 ? 30 : 15;
    // phi, d and n take twice the words of a prime because they hold products of two primes.
    BigNumPtr p = NewBigNum(words), q = NewBigNum(words), phi = NewBigNum(2 * words), e = NewBigNum(words),
              d = NewBigNum(2 * words), n = NewBigNum(2 * words);
    if (!p || !q || !phi || !e || !d || !n)
        return PLUM_ERR_NO_MEMORY;
    int rc;
    for (;;) {
        // Each prime has 4k bits, half the modulus; k = 128 gives two 512-bit primes and a
        // 1024-bit n.
        if ((rc = RandomPrime(p.get(), 4 * k, rounds)) || (rc = RandomPrime(q.get(), 4 * k, rounds)))
            return rc;
        // Equal primes would make n a square, so the pair is drawn again.
        if (PLUM_bnCompare(p.get(), q.get()) == 0)
            continue;
        // p and q are overwritten with p - 1 and q - 1 to form phi, after n already holds their
        // product.
        if ((rc = PLUM_bnMul(n.get(), p.get(), q.get())) || (rc = PLUM_bnSub(p.get(), p.get(), &PLUM_bnOne)) ||
            (rc = PLUM_bnSub(q.get(), q.get(), &PLUM_bnOne)) || (rc = PLUM_bnMul(phi.get(), p.get(), q.get())))
            return rc;
        if (fixedE) {
            PLUM_bnCopy(e.get(), fixedE);
        } else {
            do {
                // A random e has at most 8k - 8 bits, is odd, is greater than 1, lies below phi
                // and is coprime to it.
                if ((rc = PLUM_bnRandom(e.get(), 8 * k - 8)))
                    return rc;
                e->words[0] |= 1;
            } while (PLUM_bnBitLength(e.get()) < 2 || PLUM_bnCompare(e.get(), phi.get()) >= 0 ||
                     PLUM_bnCheckCoprime(e.get(), phi.get()) != PLUM_OK);
        }
        // A fixed e that is not below phi, or that has no inverse mod phi, makes the whole pair be
        // drawn again.
        if (PLUM_bnCompare(e.get(), phi.get()) >= 0)
            continue;
        rc = PLUM_bnModInverse(d.get(), e.get(), phi.get());
        if (rc == PLUM_ERR_NO_INVERSE)
            continue;
        if (rc)
            return rc;
        break;
    }
    // The context receives n, e and d only here, so an error before this point leaves its old key
    // in place.
    if ((rc = PLUM_bnCopy(s->n, n.get())) || (rc = PLUM_bnCopy(s->e, e.get())) || (rc = PLUM_bnCopy(s->d, d.get())))
        return rc;
    return PLUM_OK;
}

int GenerateKey(CipherMillContainer* c, uint32_t padding, uint8_t* n, uint32_t* nLength, uint8_t* e, uint32_t* eLength,
                uint8_t* d, uint32_t* dLength)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !n || !nLength || !e || !eLength || !d || !dLength)
        return PLUM_ERR_NULL_ARGUMENT;
    int rc = Generate(s, nullptr);
    if (rc)
        return rc;
    s->padding = padding;
    // All three numbers go out as k bytes each.
    PLUM_bnToFixedBytes(s->n, s->k, n);
    PLUM_bnToFixedBytes(s->e, s->k, e);
    PLUM_bnToFixedBytes(s->d, s->k, d);
    *nLength = *eLength = *dLength = s->k;
    return PLUM_OK;
}

int GenerateKeyWithExponent(CipherMillContainer* c, uint32_t padding, const uint8_t* e, uint32_t eLength, uint8_t* n,
                            uint32_t* nLength, uint8_t* d, uint32_t* dLength)
{
    PLUM_RsaContext* s = Context(c);
    if (!s || !e || !n || !nLength || !d || !dLength)
        return PLUM_ERR_NULL_ARGUMENT;
    BigNumPtr exponent = NewBigNum(NumberWords(s->k));
    if (!exponent)
        return PLUM_ERR_NO_MEMORY;
    int rc = CipherMill::LoadBounded(exponent.get(), e, eLength, s->k);
    if (rc)
        return rc;
    // An even exponent, 1, or one that no totient of this size exceeds would
    // never give a key.
    uint32_t bits = PLUM_bnBitLength(exponent.get());
    // Example: with k = 128 the exponent must be odd and have 2 to 1022 bits, so 65537, with 17
    // bits, passes.
    if (bits < 2 || !(exponent->words[0] & 1) || bits >= 8 * s->k - 1)
        return PLUM_ERR_INVALID_ARGUMENT;
    if ((rc = Generate(s, exponent.get())))
        return rc;
    s->padding = padding;
    PLUM_bnToFixedBytes(s->n, s->k, n);
    PLUM_bnToFixedBytes(s->d, s->k, d);
    *nLength = *dLength = s->k;
    return PLUM_OK;
}

}  // namespace

uint32_t PLUM_rsaModulusBytes(uint32_t id)
{
    switch (id) {
    case PLUM_ID_RSA1024_A:
    case PLUM_ID_RSA1024:
        return 128;
    case PLUM_ID_RSA2048:
        return 256;
    case PLUM_ID_RSA3072:
        return 384;
    case PLUM_ID_RSA512:
        return 64;
    default:
        // Any id without an RSA size gives 0.
        return 0;
    }
}

void PLUM_fillRsaSlots(CipherMillContainer* c)
{
    if (auto* s = PLUM_containerState<PLUM_RsaContext>(c)) {
        s->k = PLUM_rsaModulusBytes(c->id);
        const uint32_t words = NumberWords(s->k);
        const size_t numberSize = CipherMill::AlignedBlock(PLUM_bnBlockSize(words));
        // The numbers start after the aligned record and sit numberSize bytes apart, which matches
        // PLUM_rsaStateSize.
        auto* at = reinterpret_cast<unsigned char*>(s) + CipherMill::AlignedBlock(sizeof(PLUM_RsaContext));
        s->n = PLUM_bnInit(at, words);
        s->e = PLUM_bnInit(at + numberSize, words);
        s->d = PLUM_bnInit(at + 2 * numberSize, words);
    }
    // The slots are filled even when the container has no state; Context then returns null, and
    // each slot refuses with a null-argument code.
    c->rsaSetKey = SetKey;
    c->rsaGenerateKey = GenerateKey;
    c->rsaGenerateKeyWithExponent = GenerateKeyWithExponent;
    c->rsaEncrypt = Encrypt;
    c->rsaDecrypt = Decrypt;
    c->sign = Sign;
    c->verify = Verify;
}
