#pragma once

#include <cstdint>

#include "scout/crypto/engine/CipherMill.h"

// Makes a zero-filled container for an id of the engine's table, with its
// zero-filled state and its family's slots; null for an unknown id or when
// memory runs out (with a line on standard output).
CipherMillContainer* create_CipherMillContainer(uint32_t id);
// Frees the state, the holder and the container; accepts null.
void release_CipherMillContainer(CipherMillContainer* c);
