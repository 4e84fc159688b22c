/*
 * Wires the random container's slots to the engine generator over the container's 16-byte state.
 * setSeed overwrites that state, and each generateRandom call advances it.
 */
#include "scout/crypto/engine/RandomContainer.h"

#include <cstring>

#include "scout/crypto/engine/RandomGenerator.h"

namespace {

int SetSeed(CipherMillContainer* c, const uint8_t* seed16)
{
    auto* state = PLUM_containerState<uint8_t>(c);
    if (!state || !seed16)
        return PLUM_ERR_NULL_ARGUMENT;
    // Copies exactly 16 bytes, so the seed buffer must hold that many.
    std::memcpy(state, seed16, PLUM_RANDOM_STATE_BYTES);
    return PLUM_OK;
}

// Successive calls continue the sequence of the state.
int GenerateRandom(CipherMillContainer* c, uint32_t bits, uint8_t* out)
{
    auto* state = PLUM_containerState<uint8_t>(c);
    if (!state || (!out && bits))
        return PLUM_ERR_NULL_ARGUMENT;
    return PLUM_randomGenerate(state, bits, out);
}

}  // namespace

void PLUM_fillRandomSlots(CipherMillContainer* c)
{
    c->setSeed = SetSeed;
    c->generateRandom = GenerateRandom;
}
