#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "scout/crypto/layer/CrAL.h"
#include "support/Hex.h"

// Starts the crypto layer with one open session; stops it after the test.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the symmetric mapping (type 1) of the session.
    uint32_t Map(uint32_t algorithm, uint32_t mode, uint32_t padding, uint32_t keySize, uint32_t engine = 2);
    // Imports raw key bytes under the symmetric mapping; 0 on failure.
    uint32_t Import(const Bytes& key);
    // One-shot encryption or decryption with the session's mapping; the
    // output buffer has room for the input plus a block.
    uint32_t Crypt(bool encrypt, uint32_t key, const Bytes& in, Bytes& out);

    uint32_t session = 0;
};

inline const Bytes FixedIv = FromHex("5d1e08c2a7f3946b0e2c71d85fa4b396");
