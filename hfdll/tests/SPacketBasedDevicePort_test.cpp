/*
 * Tests SPacketBasedDevicePort, which reads whole packets of a set size from an inner port and
 * serves smaller reads from that packet, as well as two helpers: net result translation and
 * DIZ-MODE sign detection. The inner port comes from ScriptedDeviceInfo; it records each call's
 * size, timeout, data pointer and kind in script.calls and answers from script.answers. The tests
 * count inner calls to tell a buffered read from a new packet, and check which events drop the
 * read-ahead: failures, resets, close and a new packet size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hfdll/Common/Net/SNetDevicePortUtils.h"
#include "hfdll/Common/SDizModeDetector.h"
#include "hfdll/Common/SPacketBasedDevicePort.h"
#include "support/ScriptedPort.h"

using namespace HalvernFramework::Common;
using HalvernFramework::NetSDK::SNetRes;

namespace {

// A concrete decorator for the tests; releasePort just closes.
class Decorator : public SPacketBasedDevicePort {
public:
    bool releasePort() override { return close(); }
};

class PacketReads : public ::testing::Test {
protected:
    // script is declared before info and so is built first, which info needs. inner belongs to
    // info and is deleted in the destructor.
    PacketReads() : info(script)
    {
        inner = info.createPort();
        decorator.setDevicePort(inner);
        decorator.setReadPacketSize(1024);
    }

    ~PacketReads() override { info.deletePort(inner); }

    // Queues the result and byte count for the next inner read.
    void answer(SDevicePortRes::E result, int64_t count = -1) { script.answers.push_back(PortAnswer{result, count}); }

    PortScript script;
    ScriptedDeviceInfo info;
    ISDevicePort* inner;
    Decorator decorator;
};

}  // namespace

TEST_F(PacketReads, SmallReadsAreServedFromOnePacket)
{
    // One 300-byte packet serves all 30 reads of 10 bytes; only the first read's timeout, 500,
    // reaches the inner port.
    answer(SDevicePortRes::SUCCESS, 300);
    unsigned char buffer[10];
    for (int i = 0; i < 30; ++i) {
        uint32_t read = 0;
        ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 500 + i));
        ASSERT_EQ(10u, read);
        EXPECT_EQ(static_cast<unsigned char>(10 * i), buffer[0]) << "bytes in order";
    }
    ASSERT_EQ(1u, script.calls.size());
    EXPECT_EQ(1024u, script.calls[0].size);
    EXPECT_EQ(500u, script.calls[0].timeout);

    uint32_t read = 0;
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    // All 300 bytes have been used, so the next read fetches a packet.
    EXPECT_EQ(2u, script.calls.size()) << "the 31st read needs a new packet";
}

TEST_F(PacketReads, LargeRequestsGoStraightToTheInnerPort)
{
    std::vector<unsigned char> buffer(2500);
    uint32_t read = 0;
    // A request of at least the packet size skips the buffer and is cut to whole packets: 2500
    // becomes 2 x 1024 = 2048, read into the caller's memory.
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer.data(), 2500, read, 100));
    EXPECT_EQ(2048u, read);
    ASSERT_EQ(1u, script.calls.size());
    EXPECT_EQ(2048u, script.calls[0].size);
    EXPECT_EQ(buffer.data(), script.calls[0].data) << "into the caller's memory";

    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer.data(), 1024, read, 100));
    EXPECT_EQ(1024u, script.calls[1].size);
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer.data(), 0, read, 100));
    EXPECT_EQ(0u, script.calls[2].size);
}

TEST_F(PacketReads, BufferedBytesAreNeverMixedWithANewRead)
{
    answer(SDevicePortRes::SUCCESS, 15);
    unsigned char buffer[4096];
    uint32_t read = 0;
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(10u, read);
    // With 5 bytes left over, even a large request gets only those 5, with no new inner call.
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 4096, read, 0));
    EXPECT_EQ(5u, read) << "only what is left of the packet";
    EXPECT_EQ(10u, buffer[0]);
    EXPECT_EQ(1u, script.calls.size());

    // An empty packet reads as 0 bytes, successfully.
    answer(SDevicePortRes::SUCCESS, 0);
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(0u, read);
}

TEST_F(PacketReads, ReadAheadIsDroppedOnFailuresAndResets)
{
    unsigned char buffer[16];
    // read starts at 7 to show that a failure sets it to 0.
    uint32_t read = 7;
    // The 100 bytes that came with the timeout are thrown away.
    answer(SDevicePortRes::TIMEOUT, 100);
    EXPECT_EQ(SDevicePortRes::TIMEOUT, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(0u, read);
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(2u, script.calls.size()) << "nothing of the failed read was kept";

    // The previous read left bytes in the packet; after the reset the next read needs a new inner
    // call anyway.
    EXPECT_TRUE(decorator.resetReadBuffer());
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(3u, script.calls.size());

    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.open());
    EXPECT_TRUE(decorator.isOpened());
    // Closing also drops the buffered bytes, as the fourth inner call below shows.
    EXPECT_TRUE(decorator.close());
    EXPECT_FALSE(decorator.isOpened());
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(4u, script.calls.size());

    // Setting the size drops the buffer even when it stays the same.
    decorator.setReadPacketSize(1024);
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(5u, script.calls.size());

    // Size 0 turns off read-ahead, so reads pass through at the caller's size.
    decorator.setReadPacketSize(0);
    ASSERT_EQ(SDevicePortRes::SUCCESS, decorator.read(buffer, 10, read, 0));
    EXPECT_EQ(10u, script.calls.back().size) << "no read-ahead";
}

TEST_F(PacketReads, OtherOperationsPassThrough)
{
    uint32_t count = 0;
    // Writes go to the inner port unchanged, timeout included.
    EXPECT_EQ(SDevicePortRes::SUCCESS, decorator.write("abc", 3, count, 77));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(77u, script.calls[0].timeout);
    unsigned char data[8];
    EXPECT_EQ(SDevicePortRes::SUCCESS, decorator.requestOnEndpointZero(0xA1, 1, 0, 0, data, 8, count, 9));
    EXPECT_EQ(PortCall::EP0, script.calls[1].kind);
    SStaticBuffer<unsigned char, 4, 0> v4;
    EXPECT_FALSE(decorator.getLocalIpAddress(v4));

    // With no inner port, every operation fails: MISUSE for I/O and open, false for the rest.
    Decorator empty;
    EXPECT_EQ(SDevicePortRes::MISUSE, empty.open());
    EXPECT_EQ(SDevicePortRes::MISUSE, empty.read(data, 8, count, 0));
    EXPECT_EQ(SDevicePortRes::MISUSE, empty.write(data, 8, count, 0));
    EXPECT_EQ(SDevicePortRes::MISUSE, empty.requestOnEndpointZero(0, 0, 0, 0, data, 8, count, 0));
    EXPECT_FALSE(empty.isOpened());
    EXPECT_FALSE(empty.close());
    EXPECT_FALSE(empty.resetReadBuffer());
    HalvernFramework::Inner::THFString<wchar_t> text;
    EXPECT_FALSE(empty.getLocalIpAddress(text));
}

TEST(NetPortResults, SocketResultsAsPortResults)
{
    struct Case {
        SNetRes::E net;
        SDevicePortRes::E open, io;
    } cases[] = {
        {SNetRes::SUCCESS, SDevicePortRes::SUCCESS, SDevicePortRes::SUCCESS},
        {SNetRes::UNKNOWN, SDevicePortRes::UNKNOWN, SDevicePortRes::UNKNOWN},
        {SNetRes::MISUSE, SDevicePortRes::MISUSE, SDevicePortRes::MISUSE},
        {SNetRes::NOT_SUPPORTED, SDevicePortRes::NOT_SUPPORTED, SDevicePortRes::NOT_SUPPORTED},
        {SNetRes::ADDRESS_ERROR, SDevicePortRes::ACCESS_ERROR, SDevicePortRes::ACCESS_ERROR},
        {SNetRes::NO_CONNECTION, SDevicePortRes::ACCESS_ERROR, SDevicePortRes::CORRUPTED},
        {SNetRes::TIMEOUT, SDevicePortRes::TIMEOUT, SDevicePortRes::TIMEOUT},
        {static_cast<SNetRes::E>(17), SDevicePortRes::UNKNOWN, SDevicePortRes::UNKNOWN},
    };
    // The two mappings differ only for NO_CONNECTION: ACCESS_ERROR when opening, CORRUPTED during
    // I/O; values outside the enum map to UNKNOWN.
    for (const Case& c : cases) {
        EXPECT_EQ(c.open, Net::SNetDevicePortUtils::TranslateError(c.net)) << c.net;
        EXPECT_EQ(c.io, Net::SNetDevicePortUtils::TranslateIOError(c.net)) << c.net;
    }
}

TEST(DizMode, SignIsExactlyEightBytes)
{
    // Only exactly these 8 bytes match; a longer, shorter or changed sign is rejected.
    EXPECT_TRUE(SDizModeDetector::IsDizModeSign("DIZ-MODE", 8));
    EXPECT_FALSE(SDizModeDetector::IsDizModeSign("DIZ-MODE0", 9));
    EXPECT_FALSE(SDizModeDetector::IsDizModeSign("DIZ-MODX", 8));
    EXPECT_FALSE(SDizModeDetector::IsDizModeSign("DIZ-MOD", 7));
}
