#pragma once

#include <memory>

#include "scout/crypto/engine/CipherMillContainer.h"

// An engine container that is released when it goes out of scope.
struct ContainerRelease {
    void operator()(CipherMillContainer* c) const { release_CipherMillContainer(c); }
};
using EngineContainer = std::unique_ptr<CipherMillContainer, ContainerRelease>;

inline EngineContainer MakeContainer(uint32_t id)
{
    return EngineContainer(create_CipherMillContainer(id));
}
