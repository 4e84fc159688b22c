#pragma once

// Conversions between the engine's numbers and OpenSSL's, for tests that
// check the engine against libcrypto.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scout/crypto/engine/BigNum.h"

namespace crypto_test {

struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
struct BnCtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using BnCtxPtr = std::unique_ptr<BN_CTX, BnCtxFree>;

// Our number with the given capacity (0: just enough) holding OpenSSL's value.
CipherMill::BigNumPtr FromBn(const BIGNUM* b, uint32_t capacity = 0);
BnPtr ToBn(const PLUM_BigNum* n);
BnPtr BnFromHex(const char* hex);
// A random OpenSSL number of exactly the given bits, negative when asked.
BnPtr RandomBn(int bits, bool negative = false);
std::string Hex(const BIGNUM* b);
std::string Hex(const PLUM_BigNum* n);

}  // namespace crypto_test
