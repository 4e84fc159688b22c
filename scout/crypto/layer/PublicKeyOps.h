#pragma once

#include <cstdio>
#include <memory>

#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/layer/Session.h"

// The digest init, update and final slots (MD5 and SHA-1).
void CrAL_FillDigestSlots(CrAL_OperationSlots* slots);
// The asymmetric cipher, sign and verify slots (RSA and ECDSA).
void CrAL_FillAsymmetricSlots(CrAL_OperationSlots* slots);

// The key store's generate for the pair classes (RSA, ECDSA and ECDH keys):
// a new pair of that many bits stored with the flags (protected when they
// carry 0x04). The symmetric classes go to CrAL_GenerateSymmetricKey. A layer
// result code.
uint32_t CrAL_GenerateKeyPairOfClass(uint32_t session, uint32_t flags, uint32_t bits, uint32_t* id);

// An engine container released when it goes out of scope.
struct CrAL_ContainerRelease {
    void operator()(CipherMillContainer* c) const { release_CipherMillContainer(c); }
};
using CrAL_Container = std::unique_ptr<CipherMillContainer, CrAL_ContainerRelease>;

// A line of the layer's own diagnostics on standard output.
inline void CrAL_Print(const char* text)
{
    std::printf("%s", text);
    std::fflush(stdout);
}
