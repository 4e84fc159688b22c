/*
 * Tests of the layer's key entry points on a session the fixture opens: raw and export-form
 * imports through C_UnwrapKey, exports through C_WrapKey, generation, deletion and key material,
 * plus the secp160r1 curve table checked against OpenSSL. Most checks remap the session first,
 * because the accepted key lengths and the export form follow the current mapping. EcForm builds
 * the 240-byte elliptic-curve form that the import test feeds in. Exports are compared with that
 * input byte by byte past the first word, because the first word carries the key's own handle.
 */
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <cstring>

#include "scout/crypto/engine/KeyStore.h"
#include "scout/crypto/layer/CurveTable.h"
#include "scout/crypto/layer/Session.h"
#include "support/Layer.h"

namespace {

using Keys = LayerTest;

TEST_F(Keys, RawSecretImportChecksTheSize)
{
    Bytes key = RandomTestBytes(32);
    uint32_t handle = 0;
    // Without a prior Map the fixture's default mapping takes 16 bytes and refuses 15, and an
    // accepted import returns a nonzero handle.
    EXPECT_EQ(CRAL_OK, C_UnwrapKey(session, 0, key.data(), 16, &handle));
    EXPECT_NE(0u, handle);
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_UnwrapKey(session, 0, key.data(), 15, &handle));
    // Null data, a zero length and a null handle pointer each count as bad parameters; zero is not
    // treated as a bad size.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_UnwrapKey(session, 0, nullptr, 16, &handle));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_UnwrapKey(session, 0, key.data(), 0, &handle));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_UnwrapKey(session, 0, key.data(), 16, nullptr));
    // The session is checked too, and 9999 names no open session.
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_UnwrapKey(9999, 0, key.data(), 16, &handle));
    // Sizes by algorithm: TDES 16 or 24, DES 8, RC4 5 to 16 bytes.
    struct {
        // keySize is passed to Map as given, and length is the byte count handed to C_UnwrapKey.
        uint32_t algorithm, keySize;
        uint32_t length;
        uint32_t result;
    } const cases[] = {
        {CRAL_ALG_AES, 0xC0, 24, CRAL_OK},
        {CRAL_ALG_AES, 0xC0, 32, CRAL_OK},
        {CRAL_ALG_AES, 0xC0, 20, CRAL_KEY_SIZE_INVALID},
        {CRAL_ALG_TDES, 0xC0, 24, CRAL_OK},
        {CRAL_ALG_DES, 0x40, 8, CRAL_OK},
        {CRAL_ALG_DES, 0x40, 16, CRAL_KEY_SIZE_INVALID},
        {CRAL_ALG_RC4, 0x10, 5, CRAL_OK},
        {CRAL_ALG_RC4, 0x10, 16, CRAL_OK},
        {CRAL_ALG_RC4, 0x10, 17, CRAL_KEY_SIZE_INVALID},
        {CRAL_ALG_RC4, 0x10, 4, CRAL_KEY_SIZE_INVALID},
    };
    // Each row remaps first, so the accepted lengths come from that row's algorithm: RC4 takes 5
    // through 16, so 4 and 17 fail, and AES with this size takes 24 and 32 but not 20.
    for (const auto& c : cases) {
        ASSERT_EQ(CRAL_OK, Map(c.algorithm, CRAL_MODE_ECB, 0, c.keySize));
        EXPECT_EQ(c.result, C_UnwrapKey(session, 0, key.data(), c.length, &handle))
            << std::hex << c.algorithm << " " << std::dec << c.length;
    }
    // With an unwrapping key a symmetric import decrypts nothing.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, 0, 0xC0));
    // handle still holds a key left by the loop's imports; passing it as the unwrapping key for a
    // plain secret yields CRAL_KEY_INVALID rather than an import.
    EXPECT_EQ(CRAL_KEY_INVALID, C_UnwrapKey(session, handle, key.data(), 16, &handle));
}

// The 240-byte export form of an elliptic-curve key, every word big-endian.
Bytes EcForm(uint32_t id, uint32_t flags, uint8_t fill)
{
    // Layout: id, flags and curve words, then three 76-byte slots from offset 12, each a length
    // word plus 72 bytes of room. Slot 0, the private value, stays empty, x is slot 1 at 88 and y
    // is slot 2 at 164, and 12 + 3 × 76 = 240.
    Bytes form(240, 0);
    auto put = [&](size_t at, uint32_t w) {
        form[at] = uint8_t(w >> 24);
        form[at + 1] = uint8_t(w >> 16);
        form[at + 2] = uint8_t(w >> 8);
        form[at + 3] = uint8_t(w);
    };
    put(0, id);
    put(4, flags);
    put(8, CRAL_CURVE_SECP160R1);
    put(12 + 76, 20);   // x length
    put(12 + 152, 20);  // y length
    // x gets fill, fill+1 and so on, and y starts 0x40 higher, so with fill 0x10 x runs 0x10 to
    // 0x23 and y 0x50 to 0x63, distinct bytes that would expose a swap of x and y.
    for (int i = 0; i < 20; ++i) {
        form[16 + 76 + i] = uint8_t(fill + i);
        form[16 + 152 + i] = uint8_t(fill + 0x40 + i);
    }
    return form;
}

TEST_F(Keys, PublicKeyImportAndExport)
{
    // The expected form size follows the asymmetric mapping: 240 bytes while ECDSA is mapped, 4136
    // once RSA is mapped below.
    ASSERT_EQ(CRAL_OK, C_ChangeEncryptType(session, 1));
    ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_ASYMMETRIC, CRAL_ALG_ECDSA, 0, 0, 0xD0, 2));
    Bytes form = EcForm(0x11223344, 0x8008, 0x10);
    const Bytes original = form;
    uint32_t handle = 0;
    ASSERT_EQ(CRAL_OK, C_UnwrapKey(session, 0, form.data(), 240, &handle));
    EXPECT_EQ(original, form) << "the caller's bytes are only read";
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_UnwrapKey(session, 0, form.data(), 239, &handle));

    Bytes exported(240);
    uint32_t length = 0;
    ASSERT_EQ(CRAL_OK, C_WrapKey(session, 0, handle, exported.data(), &length));
    EXPECT_EQ(240u, length);
    // The export's first word is the key's handle, not the id 0x11223344 that the form carried, so
    // only bytes from offset 4 on are compared with the input.
    EXPECT_EQ(handle,
              uint32_t(exported[0]) << 24 | uint32_t(exported[1]) << 16 | uint32_t(exported[2]) << 8 | exported[3]);
    EXPECT_EQ(Bytes(original.begin() + 4, original.begin() + 16), Bytes(exported.begin() + 4, exported.begin() + 16))
        << "flags, curve and the private value's length 0";
    EXPECT_EQ(Bytes(original.begin() + 88, original.end()), Bytes(exported.begin() + 88, exported.end())) << "x and y";
    uint32_t again = 0;
    // Re-importing the export and exporting again must reproduce every byte past the handle word,
    // so import and export are inverses for this form.
    ASSERT_EQ(CRAL_OK, C_UnwrapKey(session, 0, exported.data(), 240, &again));
    Bytes second(240);
    ASSERT_EQ(CRAL_OK, C_WrapKey(session, 0, again, second.data(), &length));
    EXPECT_EQ(Bytes(exported.begin() + 4, exported.end()), Bytes(second.begin() + 4, second.end()));

    // A length word past its room is refused.
    Bytes bad = original;
    // Byte 91 is the low byte of x's length word at 88, and 73 exceeds the slot's 72 bytes of room
    // (76 minus the length word).
    bad[12 + 76 + 3] = 73;
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_UnwrapKey(session, 0, bad.data(), 240, &handle));

    // RSA forms are 4136 bytes.
    ASSERT_EQ(CRAL_OK,
              C_ChangeCryptoMapping(session, CRAL_MAP_ASYMMETRIC, CRAL_ALG_RSA, 0, CRAL_PAD_RSA_OAEP, 0x110, 2));
    // RSA slots sit at 8 + i × 516, so byte 527 is the low byte of slot 1's length; this gives n
    // 128 bytes while the other slots stay empty.
    Bytes rsa(4136, 0);
    rsa[8 + 4 * 0 + 516 + 3] = 128;  // n's length
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_UnwrapKey(session, 0, rsa.data(), 4135, &handle));
    ASSERT_EQ(CRAL_OK, C_UnwrapKey(session, 0, rsa.data(), 4136, &handle));
    Bytes rsaOut(4136);
    ASSERT_EQ(CRAL_OK, C_WrapKey(session, 0, handle, rsaOut.data(), &length));
    EXPECT_EQ(4136u, length);
    // handle + 1 is expected to name no stored key, so the export fails at the key lookup.
    EXPECT_EQ(CRAL_KMM_INVALID, C_WrapKey(session, 0, handle + 1, rsaOut.data(), &length));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_WrapKey(session, 0, handle, rsaOut.data(), nullptr));
}

TEST_F(Keys, GenerateAndUse)
{
    // Generated keys are read straight from the store to check their size and to check that two
    // calls give different material; with this mapping the stored length is 32.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xF0));
    uint32_t a = 0, b = 0;
    ASSERT_EQ(CRAL_OK, C_GenerateKey(session, &a));
    ASSERT_EQ(CRAL_OK, C_GenerateKey(session, &b));
    EXPECT_NE(a, b);
    PLUM_SymmetricKey ka, kb;
    ASSERT_EQ(0, PLUM_kmmGet(CrAL_StoreAccess().store(), 0x90, a, &ka));
    ASSERT_EQ(0, PLUM_kmmGet(CrAL_StoreAccess().store(), 0x90, b, &kb));
    EXPECT_EQ(32u, ka.length);
    EXPECT_NE(ToHex(ka.key, 32), ToHex(kb.key, 32));
    Bytes msg = RandomTestBytes(40), cipher, plain;
    // The round trip goes through the fixture's Crypt with the generated key, and 40 bytes is not
    // a whole AES block, so the block padding is exercised.
    ASSERT_EQ(CRAL_OK, Crypt(true, a, msg, cipher));
    ASSERT_EQ(CRAL_OK, Crypt(false, a, cipher, plain));
    EXPECT_EQ(msg, plain);

    // No key material from an engine other than 2 or 3.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0, 0));
    // Remapping with the trailing 0 makes generation fail with CRAL_ENGINE_INVALID, while the ARIA
    // mapping with 3 yields a 24-byte key.
    EXPECT_EQ(CRAL_ENGINE_INVALID, C_GenerateKey(session, &a));
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_ARIA, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xE0, 3));
    ASSERT_EQ(CRAL_OK, C_GenerateKey(session, &a));
    PLUM_SymmetricKey aria;
    ASSERT_EQ(0, PLUM_kmmGet(CrAL_StoreAccess().store(), 0x110, a, &aria));
    EXPECT_EQ(24u, aria.length);
}

TEST_F(Keys, DeleteKey)
{
    // Import is the fixture's raw import; the deleted handle must then fail both deletion and use.
    uint32_t handle = Import(RandomTestBytes(16));
    ASSERT_EQ(CRAL_OK, C_DeleteKey(session, handle));
    // Stdout is captured around each failing call because the layer prints a message; the init's
    // message is captured only to keep it out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_KMM_INVALID, C_DeleteKey(session, handle));
    EXPECT_EQ("Key ID Invaild \n", testing::internal::GetCapturedStdout());
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_KMM_INVALID, C_EncryptInit(session, handle));
    testing::internal::GetCapturedStdout();
    // Session 9999 is refused even though the key is already gone, so the session check comes
    // before the key lookup.
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_DeleteKey(9999, handle));
}

TEST_F(Keys, KeyMaterialNeedsAKnownSession)
{
    uint8_t out[16] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRAL_INVALID_PARAMETER, CrAL_KeyMaterial(9999, 128, out));
    EXPECT_EQ("Session ID is invalid.\n", testing::internal::GetCapturedStdout());
    ASSERT_EQ(CRAL_OK, CrAL_KeyMaterial(session, 128, out));
    // Only an all-zero result is ruled out; the 16 bytes are not otherwise checked.
    EXPECT_NE(Bytes(16, 0), Bytes(out, out + 16));
}

TEST(CurveTable, Secp160r1AsOpenSslHasIt)
{
    // Id 709 is the table's secp160r1 entry and the id CrAL_CurveForBits gives for 160 bits, while
    // 409 and 192 bits have no entry.
    const CrAL_Curve* curve = CrAL_FindCurve(709);
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(nullptr, CrAL_FindCurve(409));
    EXPECT_EQ(709u, CrAL_CurveForBits(160));
    EXPECT_EQ(0u, CrAL_CurveForBits(192));
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_secp160r1);
    ASSERT_NE(nullptr, group);
    BIGNUM *p = BN_new(), *a = BN_new(), *b = BN_new(), *x = BN_new(), *y = BN_new();
    // The parameters come from OpenSSL's own secp160r1 group, and BN_bn2binpad pads them to a
    // fixed width so leading zero bytes are compared too.
    EC_GROUP_get_curve(group, p, a, b, nullptr);
    EC_POINT_get_affine_coordinates(group, EC_GROUP_get0_generator(group), x, y, nullptr);
    auto hex = [](const BIGNUM* n, int bytes) {
        Bytes out(bytes);
        BN_bn2binpad(n, out.data(), bytes);
        return ToHex(out);
    };
    EXPECT_EQ(hex(p, 20), ToHex(curve->p, 20));
    EXPECT_EQ(hex(a, 20), ToHex(curve->a, 20));
    EXPECT_EQ(hex(b, 20), ToHex(curve->b, 20));
    EXPECT_EQ(hex(x, 20), ToHex(curve->gx, 20));
    EXPECT_EQ(hex(y, 20), ToHex(curve->gy, 20));
    // The order is compared over 21 bytes, where the field values use 20.
    EXPECT_EQ(hex(EC_GROUP_get0_order(group), 21), ToHex(curve->n, 21));
    // Each BIGNUM and the group are freed, and the generator from get0 is owned by the group.
    BN_free(p);
    BN_free(a);
    BN_free(b);
    BN_free(x);
    BN_free(y);
    EC_GROUP_free(group);
}

}  // namespace
