#pragma once

// The random-number container (1011): the engine's random generator over the
// container's own 16-byte state.

#include "scout/crypto/engine/CipherMill.h"

// Fills setSeed and generateRandom.
void PLUM_fillRandomSlots(CipherMillContainer* c);
