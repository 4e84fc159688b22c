#include "scout/crypto/engine/RandomSource.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace CipherMill {

// Stand-in until the engine's generator is in place.
void RandomBytes(void* out, size_t count) {
    static thread_local std::random_device device;
    auto* p = static_cast<uint8_t*>(out);
    while (count) {
        uint32_t w = device();
        size_t n = count < 4 ? count : 4;
        std::memcpy(p, &w, n);
        p += n;
        count -= n;
    }
}

}  // namespace CipherMill
