/*
 * Moves numbers between OpenSSL BIGNUMs and the engine's PLUM_BigNum through byte strings,
 * carrying the sign separately. Also makes random or hex-given OpenSSL numbers and hex text for
 * comparing results.
 */
#include "support/OpenSslBridge.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace crypto_test {

CipherMill::BigNumPtr FromBn(const BIGNUM* b, uint32_t capacity)
{
    std::vector<uint8_t> bytes(size_t(BN_num_bytes(b)));
    BN_bn2bin(b, bytes.data());
    uint32_t need = CipherMill::WordsForBytes(bytes.size());
    // A capacity of 0 takes just the words the bytes need, with at least one, because zero has no
    // bytes and would otherwise need none.
    CipherMill::BigNumPtr n = CipherMill::NewBigNum(capacity ? capacity : (need ? need : 1));
    PLUM_bnFromBytes(bytes.data(), bytes.size(), n.get());
    n->sign = BN_is_negative(b) ? 1 : 0;
    return n;
}

BnPtr ToBn(const PLUM_BigNum* n)
{
    // The buffer spans every word up to length, so it may begin with zero bytes; these do not
    // change the value BN_bin2bn reads.
    std::vector<uint8_t> bytes(size_t(n->length) * sizeof n->words[0]);
    PLUM_bnToBytes(n, bytes.size(), bytes.data());
    BnPtr b(BN_bin2bn(bytes.data(), int(bytes.size()), nullptr));
    BN_set_negative(b.get(), n->sign);
    return b;
}

BnPtr BnFromHex(const char* hex)
{
    BIGNUM* b = nullptr;
    BN_hex2bn(&b, hex);
    // If BN_hex2bn cannot read the string, b stays null and an empty pointer comes back.
    return BnPtr(b);
}

BnPtr RandomBn(int bits, bool negative)
{
    BnPtr b(BN_new());
    // BN_RAND_TOP_ONE sets the top bit, so the number has exactly the requested bit count.
    BN_rand(b.get(), bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
    BN_set_negative(b.get(), negative);
    return b;
}

std::string Hex(const BIGNUM* b)
{
    // BN_bn2hex allocates the text; it is copied before OPENSSL_free releases it.
    char* s = BN_bn2hex(b);
    std::string r(s);
    OPENSSL_free(s);
    return r;
}

std::string Hex(const PLUM_BigNum* n)
{
    return Hex(ToBn(n).get());
}

}  // namespace crypto_test
