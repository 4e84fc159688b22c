/*
 * Exercises the CrAL C entry points end to end. It covers the started and stopped lifecycle set by
 * C_Initialize and C_Finalize, the cap and numbering of session handles with one thread and with
 * several, and the order in which C_ChangeCryptoMapping and the operation steps check their
 * inputs. It also covers the per-session operation states and the random generator's seed and
 * output. Plain TEST cases start and stop the layer themselves and end with C_Finalize, because
 * the first test expects every entry point to report CRAL_NOT_INITIALIZED before it starts the
 * layer. LayerTest cases use the fixture's session and its helpers Import, Map and ToHex.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "scout/crypto/layer/LayerState.h"
#include "support/Layer.h"

namespace {

// Before C_Initialize, every entry point answers CRAL_NOT_INITIALIZED whatever its arguments,
// C_Finalize included, so handle 1 need not exist. A second C_Initialize is refused with
// CRAL_ALREADY_INITIALIZED instead of restarting the layer.
TEST(CrAL, EveryEntryPointNeedsTheLayerStarted)
{
    // One zeroed 64-byte buffer serves as input and output for every call, and length 16 gives
    // each output-length pointer a value to read.
    uint32_t handle = 0, length = 16, key = 0;
    uint8_t buffer[64] = {};
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_Finalize());
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_OpenSession(&handle));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_CloseSession(1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_CloseAllSessions());
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_ChangeCryptoMapping(1, 1, CRAL_ALG_AES, CRAL_MODE_CBC, 0, 0xC0, 2));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_ChangeEncryptType(1, 0));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_EncryptInit(1, 1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_Encrypt(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_EncryptUpdate(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_EncryptFinal(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DecryptInit(1, 1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_Decrypt(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DecryptUpdate(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DecryptFinal(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DigestInit(1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_Digest(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DigestUpdate(1, buffer, 16));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DigestKey(1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DigestFinal(1, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_SignInit(1, 1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_Sign(1, buffer, 16, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_SignUpdate(1, buffer, 16));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_SignFinal(1, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_VerifyInit(1, 1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_Verify(1, buffer, 16, buffer, 16));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_VerifyUpdate(1, buffer, 16));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_VerifyFinal(1, buffer, 16));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_GenerateKey(1, &key));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_WrapKey(1, 0, 1, buffer, &length));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_UnwrapKey(1, 0, buffer, 16, &key));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_DeleteKey(1, 1));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_SeedRandom(buffer, 3));
    EXPECT_EQ(CRAL_NOT_INITIALIZED, C_GenerateRandom(buffer, 20));

    // ASSERT so that a failed start stops the test instead of going on to check the double start.
    ASSERT_EQ(CRAL_OK, C_Initialize());
    EXPECT_EQ(CRAL_ALREADY_INITIALIZED, C_Initialize());
    EXPECT_EQ(CRAL_OK, C_Finalize());
}

// Codes that sit between known ones, such as 1 and 402, get the text "unknown" rather than a
// missing string.
TEST(CrAL, ResultTexts)
{
    EXPECT_STREQ("Ok", CrAL_ResultText(0));
    EXPECT_STREQ("KMM is invalid", CrAL_ResultText(13));
    EXPECT_STREQ("Operation not initialized", CrAL_ResultText(145));
    EXPECT_STREQ("CrAL not initialized", CrAL_ResultText(400));
    EXPECT_STREQ("Invalid parameter", CrAL_ResultText(416));
    EXPECT_STREQ("unknown", CrAL_ResultText(1));
    EXPECT_STREQ("unknown", CrAL_ResultText(402));
}

// The layer holds at most 101 open sessions, so the 102nd open gets CRAL_TOO_MANY_SESSIONS.
// Closing a session frees its slot, but the handle given for that slot is larger than every
// earlier one. A closed handle therefore never comes back, and a stale one keeps failing with
// CRAL_SESSION_HANDLE_INVALID.
TEST(CrAL, SessionLimitAndHandlesNeverReused)
{
    ASSERT_EQ(CRAL_OK, C_Initialize());
    std::vector<uint32_t> handles(101);
    for (uint32_t& h : handles)
        ASSERT_EQ(CRAL_OK, C_OpenSession(&h));
    uint32_t extra = 0;
    EXPECT_EQ(CRAL_TOO_MANY_SESSIONS, C_OpenSession(&extra));
    EXPECT_EQ(101u, CrAL_OpenSessionCount());
    EXPECT_EQ(CRAL_OK, C_CloseSession(handles[50]));
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_CloseSession(handles[50]));
    // C_CloseSession accepts handle 0 as a no-op, both while sessions are open and after all of
    // them are closed.
    EXPECT_EQ(CRAL_OK, C_CloseSession(0));
    ASSERT_EQ(CRAL_OK, C_OpenSession(&extra));
    // Comparing with the largest earlier handle, not only handles[50], shows the counter only
    // moves upward.
    EXPECT_GT(extra, *std::max_element(handles.begin(), handles.end()));
    EXPECT_EQ(CRAL_OK, C_CloseAllSessions());
    EXPECT_EQ(0u, CrAL_OpenSessionCount());
    EXPECT_EQ(CRAL_OK, C_CloseSession(0));
    EXPECT_EQ(CRAL_OK, C_Finalize());
}

// Runs three start and stop cycles. C_Finalize must close every session left open, one with an
// encryption under way among them, and numbering restarts, so the 101st handle of each cycle is
// 101 again.
TEST(CrAL, StopClosesTheSessionsLeftOpen)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(CRAL_OK, C_Initialize());
        uint32_t h = 0;
        for (int i = 0; i < 101; ++i)
            ASSERT_EQ(CRAL_OK, C_OpenSession(&h)) << "cycle " << cycle;
        EXPECT_EQ(101u, h) << "handles count from 1 again";
        // One session mid-operation: its container goes with it.
        Bytes key(16, 7);
        uint32_t k = 0;
        // Imports 16 bytes of 7 as key k on the last session and starts an encryption with it, so
        // C_Finalize meets a session that holds an operation.
        ASSERT_EQ(CRAL_OK, C_UnwrapKey(h, 0, key.data(), 16, &k));
        ASSERT_EQ(CRAL_OK, C_EncryptInit(h, k));
        ASSERT_EQ(CRAL_OK, C_Finalize());
        EXPECT_EQ(0u, CrAL_OpenSessionCount());
    }
}

// Eight threads make 20 opens each, 160 in all, and never close. The cap must hold exactly under
// contention: 101 opens succeed, 59 are refused, and the layer's own count agrees.
TEST(CrAL, NoSessionPastTheLimitWhenThreadsRace)
{
    ASSERT_EQ(CRAL_OK, C_Initialize());
    std::atomic<int> opened{0}, refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                uint32_t h;
                uint32_t r = C_OpenSession(&h);
                (r == CRAL_OK ? opened : refused)++;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(101, opened.load());
    EXPECT_EQ(160 - 101, refused.load());
    EXPECT_EQ(101u, CrAL_OpenSessionCount());
    EXPECT_EQ(CRAL_OK, C_Finalize());
}

// Sessions on different threads share the key store.
TEST(CrAL, SessionsOnSeveralThreads)
{
    ASSERT_EQ(CRAL_OK, C_Initialize());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Each thread opens its own session and maps encryption type 1 to AES-CBC with block padding.
    // It then runs 100 rounds of import, encrypt, decrypt and delete.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            uint32_t s = 0;
            if (C_OpenSession(&s) != CRAL_OK ||
                C_ChangeCryptoMapping(s, 1, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0, 2) != CRAL_OK) {
                ++failures;
                return;
            }
            for (int i = 0; i < 100; ++i) {
                uint8_t key[16], msg[20], cipher[32], plain[32];
                // Within one thread, t * 31 + i gives each round a different key byte, since t is
                // at most 3 and i at most 99, so it stays below 256.
                std::memset(key, t * 31 + i, sizeof key);
                std::memset(msg, i, sizeof msg);
                // cipher and plain have 32 bytes because a 20-byte message with block padding
                // grows to two 16-byte blocks. n and m pass the capacity in and take the produced
                // length out.
                uint32_t k = 0, n = sizeof cipher, m = sizeof plain;
                bool ok = C_UnwrapKey(s, 0, key, 16, &k) == CRAL_OK && C_EncryptInit(s, k) == CRAL_OK &&
                          C_Encrypt(s, msg, 20, cipher, &n) == CRAL_OK && C_DecryptInit(s, k) == CRAL_OK &&
                          C_Decrypt(s, cipher, n, plain, &m) == CRAL_OK && m == 20 &&
                          std::memcmp(msg, plain, 20) == 0 && C_DeleteKey(s, k) == CRAL_OK;
                if (!ok)
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(CRAL_OK, C_Finalize());
}

using Mapping = LayerTest;

// Several rows pair two faults so that the expected code shows which check runs first. The engine
// and algorithm pairing beats a bad table type, and a bad mode beats a bad key size.
TEST_F(Mapping, ChecksInTheirOrder)
{
    // Each row gives table type, algorithm, mode, padding, key-size code, engine and expected
    // result. Type 1 rows are ciphers whose size code must suit the algorithm: DES takes 0x40 but
    // not 0x80, and RC4 takes 0x30 but not 0x35. ARIA works only on engine 3, and AES does not
    // work there. Engine 0 accepts AES with 0xD0, which engine 2 refuses. Type 0 takes RSA only
    // with CRAL_PAD_RSA_OAEP, and type 2 accepts MD5 with any size code.
    struct {
        uint32_t type, algorithm, mode, padding, keySize, engine, result;
    } const cases[] = {
        {1, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0, 2, CRAL_OK},
        {1, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0, 1, CRAL_ALGORITHM_INVALID},
        {5, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0, 2, CRAL_MAPPING_TABLE_INVALID},
        {5, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0, 1, CRAL_ALGORITHM_INVALID},  // the engine first
        {1, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xD0, 2, CRAL_KEY_SIZE_INVALID},
        {1, CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xD0, 0, CRAL_OK},
        {1, CRAL_ALG_AES, 0x6000, CRAL_PAD_BLOCK, 0xD0, 2, CRAL_SYMMETRIC_MODE_INVALID},  // the mode before the size
        {1, CRAL_ALG_DES, CRAL_MODE_ECB, 0, 0x40, 2, CRAL_OK},
        {1, CRAL_ALG_DES, CRAL_MODE_ECB, 0, 0x80, 2, CRAL_KEY_SIZE_INVALID},
        {1, CRAL_ALG_TDES, CRAL_MODE_ECB, 0, 0xE0, 2, CRAL_OK},
        {1, CRAL_ALG_RC4, CRAL_MODE_ECB, 0, 0x30, 2, CRAL_OK},
        {1, CRAL_ALG_RC4, CRAL_MODE_ECB, 0, 0x35, 2, CRAL_KEY_SIZE_INVALID},
        {1, CRAL_ALG_ARIA, CRAL_MODE_ECB, 0, 0xC0, 2, CRAL_ALGORITHM_INVALID},
        {1, CRAL_ALG_ARIA, CRAL_MODE_ECB, 0, 0xE0, 3, CRAL_OK},
        {1, CRAL_ALG_AES, CRAL_MODE_ECB, 0, 0xC0, 3, CRAL_ALGORITHM_INVALID},
        {1, CRAL_ALG_AES, CRAL_MODE_ECB, 0x3000000, 0xC0, 2, CRAL_PADDING_INVALID},
        {1, CRAL_ALG_RSA, CRAL_MODE_ECB, 0, 0x110, 2, CRAL_ALGORITHM_INVALID},
        {0, CRAL_ALG_RSA, 0, CRAL_PAD_BLOCK, 0x110, 2, CRAL_PADDING_INVALID},
        {0, CRAL_ALG_RSA, 0, 0, 0x110, 2, CRAL_PADDING_INVALID},
        {0, CRAL_ALG_RSA, 0, CRAL_PAD_RSA_OAEP, 0x110, 2, CRAL_OK},
        {0, CRAL_ALG_RSA, 0, CRAL_PAD_RSA_OAEP, 0xC0, 2, CRAL_KEY_SIZE_INVALID},
        {3, CRAL_ALG_ECDSA, 0, 0x5000000, 0xD0, 2, CRAL_OK},
        {4, CRAL_ALG_AES, 0, 0, 0xC0, 2, CRAL_ALGORITHM_INVALID},
        {2, CRAL_ALG_MD5, 0, 0, 0x777, 2, CRAL_OK},
        {2, CRAL_ALG_RSA, 0, 0, 0, 2, CRAL_ALGORITHM_INVALID},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, C_ChangeCryptoMapping(session, c.type, c.algorithm, c.mode, c.padding, c.keySize, c.engine))
            << std::hex << c.type << " " << c.algorithm << " " << c.keySize << " " << c.engine;
    // The checks come before the session look-up.
    EXPECT_EQ(CRAL_KEY_SIZE_INVALID, C_ChangeCryptoMapping(9999, 1, CRAL_ALG_DES, CRAL_MODE_ECB, 0, 0x80, 2));
    // With a valid DES size code the only fault left is the unknown handle 9999, so the session
    // look-up does run after the argument checks.
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_ChangeCryptoMapping(9999, 1, CRAL_ALG_DES, CRAL_MODE_ECB, 0, 0x40, 2));

    // C_ChangeEncryptType accepts 2 but refuses 3 and -1. Here the session comes first: 9999 with
    // the bad value 3 still answers CRAL_SESSION_HANDLE_INVALID.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_ChangeEncryptType(session, 3));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_ChangeEncryptType(session, -1));
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_ChangeEncryptType(9999, 3));
    EXPECT_EQ(CRAL_OK, C_ChangeEncryptType(session, 2));
}

// CrAL_KeySizeBits turns a size code into bits (0x10 to 40, 0xB0 to 120, 0xD0 to 160, 0x120 to
// 2048), and CrAL_KeySizeCode goes back (192 to 0xE0). A code outside the table such as 0x35, or a
// bit count with no code such as 100, gives 0.
TEST_F(Mapping, KeySizeCodes)
{
    EXPECT_EQ(40u, CrAL_KeySizeBits(0x10));
    EXPECT_EQ(120u, CrAL_KeySizeBits(0xB0));
    EXPECT_EQ(160u, CrAL_KeySizeBits(0xD0));
    EXPECT_EQ(2048u, CrAL_KeySizeBits(0x120));
    EXPECT_EQ(0u, CrAL_KeySizeBits(0x35));
    EXPECT_EQ(0xE0u, CrAL_KeySizeCode(192));
    EXPECT_EQ(0u, CrAL_KeySizeCode(100));
}

using States = LayerTest;

// Which answer wins when several are due: argument (416), session (179) and
// state (144, 145) tests in the order each entry point makes them.
TEST_F(States, PrecedenceOfArgumentSessionAndStateTests)
{
    uint8_t buffer[64] = {};
    // length holds the whole buffer size, so no call fails for lack of output room.
    uint32_t length = sizeof buffer;
    // Encryption update tests its arguments before the session.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_EncryptUpdate(9999, nullptr, 16, buffer, &length));
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_EncryptUpdate(9999, buffer, 16, buffer, &length));
    // One-shot steps and the decryption steps test the state first.
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Encrypt(session, buffer, 0, buffer, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Decrypt(session, buffer, 15, buffer, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_DecryptUpdate(session, nullptr, 16, buffer, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_EncryptFinal(session, nullptr, 0, buffer, &length));
    // With an unknown handle there is no state to read, so the handle fault comes back despite the
    // null input.
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_Encrypt(9999, nullptr, 0, buffer, &length));
    // Digest: the final tests its arguments before the session, the others after the state.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_DigestFinal(9999, nullptr, &length));
    // Null input of length 0 loses to the missing init in both digest steps and in C_DigestKey.
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Digest(session, nullptr, 0, buffer, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_DigestUpdate(session, nullptr, 0));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_DigestKey(session));
    // Sign and verify steps test their arguments before the session.
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Sign(9999, buffer, 0, buffer, &length));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_SignUpdate(9999, nullptr, 4));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_SignFinal(9999, buffer, nullptr));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Verify(9999, buffer, 4, nullptr, 40));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_VerifyUpdate(9999, buffer, 0));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_VerifyFinal(9999, buffer, 0));
    // On the real session with valid arguments, only the missing init remains.
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Sign(session, buffer, 4, buffer, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_VerifyFinal(session, buffer, 40));
    // The init steps take no buffers, so an unknown handle is their first failure.
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_DigestInit(9999));
    EXPECT_EQ(CRAL_SESSION_HANDLE_INVALID, C_SignInit(9999, 1));
}

// Once an encryption starts, every init is refused with CRAL_OPERATION_ACTIVE until the operation
// ends. A one-shot C_Encrypt or C_EncryptFinal ends it and allows a new init, while
// C_EncryptUpdate keeps it running. A call refused for a zero-length input leaves the operation in
// place.
TEST_F(States, InitAcceptsIdleAndDoneSessionsOnly)
{
    uint32_t key = Import(Bytes(16, 1));
    ASSERT_NE(0u, key);
    // 0xC0 with AES-CBC is the combination the Mapping rows accept on engine 2.
    ASSERT_EQ(CRAL_OK, Map(CRAL_ALG_AES, CRAL_MODE_CBC, CRAL_PAD_BLOCK, 0xC0));
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, key));
    EXPECT_EQ(CRAL_OPERATION_ACTIVE, C_EncryptInit(session, key));
    EXPECT_EQ(CRAL_OPERATION_ACTIVE, C_DecryptInit(session, key));
    EXPECT_EQ(CRAL_OPERATION_ACTIVE, C_DigestInit(session));
    EXPECT_EQ(CRAL_OPERATION_ACTIVE, C_SignInit(session, key));
    uint8_t in[16] = {}, out[32];
    uint32_t length = 0;
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_Encrypt(session, in, 0, out, &length)) << "the state stays";
    // Reset to the buffer size because each successful call overwrites length with the bytes it
    // produced.
    length = sizeof out;
    ASSERT_EQ(CRAL_OK, C_Encrypt(session, in, 16, out, &length));  // state 12
    // After the one-shot call the session is no longer in an operation, so repeating it gets
    // CRAL_OPERATION_NOT_INITIALIZED.
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Encrypt(session, in, 16, out, &length));
    ASSERT_EQ(CRAL_OK, C_EncryptInit(session, key));
    // &(length = sizeof out) resets the capacity inside the call's own argument list.
    ASSERT_EQ(CRAL_OK, C_EncryptUpdate(session, in, 16, out, &(length = sizeof out)));  // state 7
    // A running multi-part encryption answers the one-shot form and the decrypt steps with
    // CRAL_OPERATION_NOT_INITIALIZED, but a new init with CRAL_OPERATION_ACTIVE.
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_Encrypt(session, in, 16, out, &length));
    EXPECT_EQ(CRAL_OPERATION_NOT_INITIALIZED, C_DecryptFinal(session, in, 16, out, &length));
    EXPECT_EQ(CRAL_OPERATION_ACTIVE, C_EncryptInit(session, key));
    ASSERT_EQ(CRAL_OK, C_EncryptFinal(session, in, 16, out, &(length = sizeof out)));  // state 12
    // After EncryptFinal the session accepts an init in the other direction.
    EXPECT_EQ(CRAL_OK, C_DecryptInit(session, key));
}

// Until the public-key engine fills their slots, the digest, sign and verify
// operations answer 6 at their init and leave the session as it was.
TEST_F(States, SignaturesRefuseMd5)
{
    // Both mappings are accepted: digest to MD5, and sign to ECDSA with size code 0xD0 (160 bits).
    ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_DIGEST, CRAL_ALG_MD5, 0, 0, 0, 2));
    ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_SIGN, CRAL_ALG_ECDSA, 0, 0, 0xD0, 2));
    // MD5 gives 16-byte digests, and the message on the verify check says 20 bytes are needed, so
    // the inits fail even though each mapping was accepted.
    EXPECT_EQ(CRAL_ALGORITHM_INVALID, C_SignInit(session, 1));
    EXPECT_EQ(CRAL_ALGORITHM_INVALID, C_VerifyInit(session, 1)) << "RSA, the verify mapping, needs 20 bytes too";
    // Moving verify to ECDH does not help; its init still gets CRAL_ALGORITHM_INVALID.
    ASSERT_EQ(CRAL_OK, C_ChangeCryptoMapping(session, CRAL_MAP_VERIFY, CRAL_ALG_ECDH, 0, 0, 0xD0, 2));
    EXPECT_EQ(CRAL_ALGORITHM_INVALID, C_VerifyInit(session, 1));
}

using Random = LayerTest;

// A 17-byte seed, one more than the 16-byte state, gives CRAL_FUNCTION_FAILED, and null or zero
// length gives CRAL_INVALID_PARAMETER. A short seed fills the state from the front and leaves the
// rest zero, as the hex of the state after the 3-byte seed shows.
TEST_F(Random, SeedAndGenerate)
{
    uint8_t seed[17] = {0xA1, 0xB2, 0xC3};
    EXPECT_EQ(CRAL_FUNCTION_FAILED, C_SeedRandom(seed, 17));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_SeedRandom(nullptr, 3));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_SeedRandom(seed, 0));
    ASSERT_EQ(CRAL_OK, C_SeedRandom(seed, 3));
    uint8_t state[16];
    CrAL_RandomState(state);
    EXPECT_EQ("a1b2c300000000000000000000000000", ToHex(state, 16));

    // One spare byte past the 20 requested stays zero, to catch output written past the count.
    uint8_t a[21] = {}, b[21] = {};
    ASSERT_EQ(CRAL_OK, C_GenerateRandom(a, 20));
    EXPECT_EQ(0, a[20]) << "exactly the bytes asked for";
    CrAL_RandomState(state);
    EXPECT_NE("a1b2c300000000000000000000000000", ToHex(state, 16)) << "the state moves on";
    ASSERT_EQ(CRAL_OK, C_GenerateRandom(b, 20));
    // Two calls in a row give different bytes because each call moves the state.
    EXPECT_NE(ToHex(a, 20), ToHex(b, 20));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_GenerateRandom(nullptr, 20));
    EXPECT_EQ(CRAL_INVALID_PARAMETER, C_GenerateRandom(a, 0));
}

}  // namespace
