/*
 * Fixture for the crypto layer. SetUp initialises the layer and opens the session every helper
 * uses, and TearDown finalises it; the helpers wrap mapping, key import and one-shot encryption.
 */
#include "support/Layer.h"

void LayerTest::SetUp()
{
    ASSERT_EQ(CRAL_OK, C_Initialize());
    ASSERT_EQ(CRAL_OK, C_OpenSession(&session));
}

void LayerTest::TearDown()
{
    EXPECT_EQ(CRAL_OK, C_Finalize());
}

uint32_t LayerTest::Map(uint32_t algorithm, uint32_t mode, uint32_t padding, uint32_t keySize, uint32_t engine)
{
    return C_ChangeCryptoMapping(session, CRAL_MAP_SYMMETRIC, algorithm, mode, padding, keySize, engine);
}

uint32_t LayerTest::Import(const Bytes& key)
{
    uint32_t handle = 0;
    // A failed unwrap becomes handle 0, so callers test the result against 0.
    return C_UnwrapKey(session, 0, key.data(), uint32_t(key.size()), &handle) == CRAL_OK ? handle : 0;
}

uint32_t LayerTest::Crypt(bool encrypt, uint32_t key, const Bytes& in, Bytes& out)
{
    // If init fails, its code is returned and out is left untouched.
    uint32_t r = encrypt ? C_EncryptInit(session, key) : C_DecryptInit(session, key);
    if (r != CRAL_OK)
        return r;
    // The buffer is the input plus 16 bytes, e.g. 36 for a 20-byte input. On success it shrinks to
    // the reported length; on failure it keeps the full size.
    out.assign(in.size() + 16, 0);
    uint32_t length = uint32_t(out.size());
    r = encrypt ? C_Encrypt(session, in.data(), uint32_t(in.size()), out.data(), &length)
                : C_Decrypt(session, in.data(), uint32_t(in.size()), out.data(), &length);
    if (r == CRAL_OK)
        out.resize(length);
    return r;
}
