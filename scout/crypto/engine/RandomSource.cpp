#include "scout/crypto/engine/RandomSource.h"

#include <cstring>
#include <mutex>

#include "scout/crypto/engine/Aes.h"
#include "scout/crypto/engine/RandomGenerator.h"
#include "scout/crypto/engine/Wipe.h"
#include "win/bcrypt.h"

namespace {

// The generator's fixed key, a constant of this build. It is not a secret:
// the unpredictability comes from the date-time vector and the state.
constexpr uint8_t GeneratorKey[16] = {0x6b, 0x1f, 0xd4, 0x39, 0xa2, 0x5e, 0x80, 0xc7,
                                      0x13, 0xf6, 0x4d, 0x92, 0x2a, 0xbe, 0x05, 0x78};

struct GeneratorSchedule {
    uint32_t roundKeys[PLUM_AES_ROUND_KEY_WORDS];
    GeneratorSchedule() { PLUM_aesSetDecryptKey(roundKeys, GeneratorKey, 128); }
};

const GeneratorSchedule& Schedule()
{
    static const GeneratorSchedule schedule;
    return schedule;
}

void SystemRandom(uint8_t* out, size_t count)
{
    if (BCryptGenRandom(nullptr, out, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != STATUS_SUCCESS)
        std::memset(out, 0, count);  // the state still carries the generator on
}

inline void Decrypt(const uint8_t* in, uint8_t* out)
{
    PLUM_aesDecryptBlock(Schedule().roundKeys, 10, in, out);
}

inline void Xor16(uint8_t* r, const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 16; ++i)
        r[i] = a[i] ^ b[i];
}

// The state behind key material and the engine's own random bytes.
struct KeyMaterialState {
    std::mutex lock;
    uint8_t state[PLUM_RANDOM_STATE_BYTES];
    KeyMaterialState() { PLUM_randomFreshState(state); }
};

KeyMaterialState& KeyMaterial()
{
    static KeyMaterialState km;
    return km;
}

}  // namespace

void PLUM_randomFreshState(uint8_t* state)
{
    SystemRandom(state, PLUM_RANDOM_STATE_BYTES);
}

int PLUM_randomGenerate(uint8_t* v, uint32_t bits, uint8_t* out)
{
    size_t count = (size_t(bits) + 7) / 8;
    std::memset(out, 0, count);
    uint8_t dt[16];
    SystemRandom(dt, sizeof dt);
    uint8_t i[16], t[16], r[16];
    Decrypt(dt, i);
    for (size_t done = 0; done < count; done += 16) {
        Xor16(t, i, v);
        Decrypt(t, r);
        Xor16(t, t, r);
        Decrypt(t, v);
        std::memcpy(out + done, r, count - done < 16 ? count - done : 16);
    }
    if (count > 0)
        Xor16(v, v, t);
    PLUM_secureZero(i, sizeof i);
    PLUM_secureZero(r, sizeof r);
    PLUM_secureZero(t, sizeof t);
    return 0;
}

namespace CipherMill {

void RandomBytes(void* out, size_t count)
{
    KeyMaterialState& km = KeyMaterial();
    std::lock_guard<std::mutex> guard(km.lock);
    auto* p = static_cast<uint8_t*>(out);
    // The generator counts bits in 32 bits; large requests go in slices.
    constexpr size_t Slice = size_t(1) << 24;
    while (count > 0) {
        size_t n = count < Slice ? count : Slice;
        PLUM_randomGenerate(km.state, static_cast<uint32_t>(n * 8), p);
        p += n;
        count -= n;
    }
}

}  // namespace CipherMill
