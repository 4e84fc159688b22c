#pragma once

#include <cstddef>

namespace CipherMill {

// Unpredictable bytes for keys, primes, nonces, salts and seeds.
void RandomBytes(void* out, size_t count);

}  // namespace CipherMill
