/*
 * Checks SReverse's byte and bit reversal helpers on 16-, 32- and 64-bit values, and the endian
 * conversions built on them on a little-endian host. Each check compares the result of one call
 * with a fixed expected value.
 */
#include <gtest/gtest.h>

#include "hfdll/SReverse.h"

using HalvernFramework::Common::SReverse;

TEST(SReverse, ByteOrder)
{
    EXPECT_EQ(SReverse::bytes(uint16_t(0x1234)), 0x3412);
    EXPECT_EQ(SReverse::bytes(uint32_t(0x12345678)), 0x78563412u);
    EXPECT_EQ(SReverse::bytes(uint64_t(0x0102030405060708ULL)), 0x0807060504030201ULL);
    // bytesAndBits gives the same result as bytes here: only the byte order of each value is
    // swapped.
    EXPECT_EQ(SReverse::bytesAndBits(uint16_t(0x1234)), 0x3412);
    EXPECT_EQ(SReverse::bytesAndBits(uint32_t(0x12345678)), 0x78563412u);

    // On this host ToBigEndian swaps the bytes, so 0x0A000001 becomes 0x0100000A, and
    // FromBigEndian undoes it.
    EXPECT_EQ(SReverse::ToBigEndian(uint32_t(0x0A000001)), 0x0100000Au);
    EXPECT_EQ(SReverse::FromBigEndian(SReverse::ToBigEndian(uint64_t(0x1122334455667788ULL))), 0x1122334455667788ULL);
    EXPECT_EQ(SReverse::FromBigEndian(uint16_t(0x00A1)), 0xA100);

    // The host is little-endian: these pass values through.
    EXPECT_EQ(SReverse::ToLittleEndian(uint16_t(0x1234)), 0x1234);
    EXPECT_EQ(SReverse::FromLittleEndian(uint32_t(0x12345678)), 0x12345678u);
    EXPECT_EQ(SReverse::ToLittleEndian(uint64_t(42)), 42u);
    EXPECT_EQ(SReverse::bytes_inverse(uint32_t(0xDEADBEEF)), 0xDEADBEEFu);
}

TEST(SReverse, BitOrder)
{
    // bytesAndBits_inverse mirrors every bit of the word. For example, 0x1234 is 0001 0010 0011
    // 0100; read backwards it is 0010 1100 0100 1000, which is 0x2C48.
    struct Case16 {
        uint16_t in, out;
    } cases16[] = {{0x0001, 0x8000}, {0x8000, 0x0001}, {0x00F0, 0x0F00}, {0x1234, 0x2C48}, {0xFFFF, 0xFFFF}};
    for (const Case16& c : cases16)
        EXPECT_EQ(SReverse::bytesAndBits_inverse(c.in), c.out) << std::hex << c.in;

    struct Case32 {
        uint32_t in, out;
    } cases32[] = {{0x00000001, 0x80000000}, {0x12345678, 0x1E6A2C48}, {0x0000FFFF, 0xFFFF0000}};
    for (const Case32& c : cases32)
        EXPECT_EQ(SReverse::bytesAndBits_inverse(c.in), c.out) << std::hex << c.in;
}
