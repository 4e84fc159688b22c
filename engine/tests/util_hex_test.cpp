/*
 * Tests the digit and hex conversion helpers and the reentrant SyncLock, with the exact bytes and
 * numbers each helper must give.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/util/HexConversion.h"
#include "engine/util/SyncLock.h"

TEST(Digits, ParseDigitsInTheThreeBases)
{
    struct Case {
        const char* text;
        int base;
        int value;
    } cases[] = {
        {"101", 2, 5}, {"777", 8, 511}, {"1F", 16, 31}, {"1f", 16, 0},
        {"12", 2, 0},  {"12", 10, 0},   {"", 16, 0},    {"FFFF", 16, 65535},
    };
    // A lower-case hex digit, a digit outside the base, or base 10 each give 0 for the whole text,
    // so these parsers take bases 2, 8 and 16 with upper-case letters only.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDigits(c.text, c.base), c.value) << c.text << " base " << c.base;
    // ParseTwoDigits reads at most two characters: "1F99" gives 0x1F = 31, and a single digit is
    // read too.
    EXPECT_EQ(ParseTwoDigits("1F99", 16), 31);
    EXPECT_EQ(ParseTwoDigits("7", 8), 7);
}

TEST(Digits, BytesAsNumbers)
{
    const BYTE big[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    uint64_t value = 0;
    EXPECT_EQ(BytesToUInt64(big, &value), 1);
    EXPECT_EQ(value, 0x0102030405060708ull);

    uint32_t small = 0;
    const BYTE pair[2] = {0x01, 0x02};
    EXPECT_EQ(HexBytesToUInt(pair, 2, &small), 1);
    // 33 = 0x01 + 0x02 × 16: the second byte weighs sixteen times the first.
    EXPECT_EQ(small, 33u);
    // So many bytes that the sum leaves the 64-bit range: defined, 0.
    std::vector<BYTE> many(40, 0xFF);
    HexBytesToUInt(many.data(), static_cast<int>(many.size()), &small);
    EXPECT_EQ(small, 0u);
}

TEST(HexText, BracketedSixtyFourBitValue)
{
    uint64_t value = 0;
    EXPECT_EQ(ParseBracketHex64(L"[00000001][00000002]", &value), 1);
    EXPECT_EQ(value, (1ull << 32) + 2);
    // The high half is in the first brackets and the low half in the second; both letter cases are
    // read.
    ParseBracketHex64(L"[DEADBEEF][cafe0001]", &value);
    EXPECT_EQ(value, 0xDEADBEEFCAFE0001ull);
}

TEST(HexText, HexTextToBytesStaysInsideTheBuffer)
{
    BYTE bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    HexTextToBytes(L"0402", bytes, sizeof bytes);
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[2], 0xEE);

    // With an odd length, the last digit alone becomes the byte 0x0C.
    HexTextToBytes(L"abc", bytes, sizeof bytes);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[1], 0x0C);

    // A long answer fills the buffer and no further.
    BYTE guarded[6] = {0, 0, 0, 0xEE, 0xEE, 0xEE};
    HexTextToBytes(L"112233445566778899", guarded, 3);
    EXPECT_EQ(guarded[2], 0x33);
    EXPECT_EQ(guarded[3], 0xEE);
}

TEST(HexText, BytesAppendedAsUpperCaseHex)
{
    const BYTE bytes[2] = {0x0A, 0xFF};
    CString text = L"ab";
    // Appends; the expected "AB0AFF" also has the earlier text in upper case.
    BytesToHexText(bytes, &text, 2);
    EXPECT_STREQ(text, L"AB0AFF");
    CString bracketed;
    BytesToBracketHexText(bytes, &bracketed, 2);
    EXPECT_STREQ(bracketed, L"[0A][FF]");
}

TEST(HexText, TextToBytesUsesTheAnsiCodePage)
{
    std::vector<BYTE> bytes = {0x01};
    // Appends to the existing byte; é comes out as the two bytes 0xC3 0xA9.
    TextToBytes(L"A\u00e9", &bytes);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x01, 'A', 0xC3, 0xA9}));
}

TEST(SyncLock, ReentrantAndExclusive)
{
    SyncLock lock;
    lock.Init();
    int counter = 0;
    {
        ScopedSyncLock outer(lock);
        ScopedSyncLock inner(lock);  // the holder may enter again
        ++counter;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                ScopedSyncLock held(lock);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    // 1 from the nested block plus 4 × 10000 from the threads; any lost update would show here.
    EXPECT_EQ(counter, 40001);
    lock.Destroy();

    // The process-wide locks exist from the start.
    ScopedSyncLock instance(GetInstanceLock());
    // These locks are taken without Init, unlike lock above.
    ScopedSyncLock http(GetHttpLock());
}
