/*
 * Drives SDevice through a scripted port whose answers the test queues and whose calls it records
 * with their size, data pointer, time-out and virtual tick. A virtual clock replaces the system
 * tick, so pauses and call durations are exact and elapsed times can be checked to the
 * millisecond. The tests cover how transfers are cut into portions with derived time-outs, and how
 * TIMEOUT answers are retried after pauses, bounded by the retry count and the whole time-out.
 * They also cover how other port results map to device results, how a CORRUPTED answer leaves the
 * device broken until close, and how the progress callback sees and can cancel a transfer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <vector>

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "support/ScriptedPort.h"
#include "tessel/clock.h"
#include "win/clock.h"

using namespace HalvernFramework::Common;
using HalvernFramework::SConstByteRange;

namespace {

// One progress report: last is the latest port result, done and total are byte counts, and elapsed
// and whole are milliseconds, whole being the whole time-out (60000 by default).
struct Progress {
    SDevicePortRes::E last;
    uint32_t done, total, elapsed, whole;
};

// Records every call and answers from a function (default: go on).
class RecordingCallback : public ISDeviceCallback {
public:
    std::vector<Progress> calls;
    std::function<bool(const Progress&)> answer;

    bool operator()(SDevicePortRes::E last, uint32_t done, uint32_t total, uint32_t elapsed, uint32_t whole) override
    {
        calls.push_back(Progress{last, done, total, elapsed, whole});
        // With no answer function set, every report lets the transfer go on.
        return answer ? answer(calls.back()) : true;
    }
};

class DeviceFacade : public ::testing::Test {
protected:
    // startTick sets where the virtual clock begins; the tick-wrap fixture starts it 500 ms below
    // 0xFFFFFFFF.
    explicit DeviceFacade(ULONGLONG startTick = 0x100000) : clock(startTick), info(script) {}

    void SetUp() override
    {
        // The clock is installed before open, so the device sees virtual time from the start; the
        // calls made by open are cleared so each test counts only its own.
        clock.Install();
        ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
        script.calls.clear();
    }

    void TearDown() override
    {
        // Close runs while the virtual clock is still installed.
        device.close();
        clock.Uninstall();
    }

    void answer(SDevicePortRes::E result, int64_t count = -1, uint32_t takesMs = 0)
    {
        // Queues one reply for the next port call, and takesMs is how far the virtual clock moves
        // during that call. With the default count, a SUCCESS answer takes the whole request in
        // these tests.
        script.answers.push_back(PortAnswer{result, count, takesMs});
    }

    tessel::platform::VirtualClock clock;
    PortScript script;
    ScriptedDeviceInfo info;
    SDevice device;
};

}  // namespace

TEST_F(DeviceFacade, PortionsCarryTheirComputedTimeouts)
{
    // With both command time-outs at 0, each portion's time-out comes from the bytes still left:
    // 100000 / 50 + 500 = 2500 ms for the first write portion, then 34464 / 50 + 500 = 1189 ms.
    // Reads add 5000 instead of 500, so 70000 / 50 + 5000 = 6400 ms. Portions are at most 65536
    // bytes.
    ASSERT_TRUE(device.setWriteCommandTimeout(0));
    ASSERT_TRUE(device.setReadCommandTimeout(0));
    std::vector<unsigned char> data(100000);
    std::iota(data.begin(), data.end(), 0);
    uint32_t written = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write(data.data(), 100000, written, true));
    EXPECT_EQ(100000u, written);
    ASSERT_EQ(2u, script.calls.size());
    EXPECT_EQ(65536u, script.calls[0].size);
    EXPECT_EQ(100000u / 50 + 500, script.calls[0].timeout);
    EXPECT_EQ(34464u, script.calls[1].size);
    EXPECT_EQ(34464u / 50 + 500, script.calls[1].timeout);
    EXPECT_EQ(data, script.written);

    script.calls.clear();
    std::vector<unsigned char> in(70000);
    uint32_t read = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.read(in.data(), 70000, read, true));
    EXPECT_EQ(70000u, read);
    ASSERT_EQ(2u, script.calls.size());
    EXPECT_EQ(65536u, script.calls[0].size);
    EXPECT_EQ(70000u / 50 + 5000, script.calls[0].timeout);
    EXPECT_EQ(4464u, script.calls[1].size);
    EXPECT_EQ(4464u / 50 + 5000, script.calls[1].timeout);
    // The second read portion lands in the caller's buffer right after the 65536 bytes of the
    // first.
    EXPECT_EQ(in.data() + 65536, script.calls[1].data);

    // Fixed per-portion time-outs and a smaller portion.
    script.calls.clear();
    // A nonzero command time-out is used as is for every portion, and 100000 bytes at 40000 per
    // portion split into 40000, 40000 and 20000.
    ASSERT_TRUE(device.setWriteCommandTimeout(700));
    ASSERT_TRUE(device.setDataPortionSize(40000));
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write(data.data(), 100000, written, true));
    ASSERT_EQ(3u, script.calls.size());
    EXPECT_EQ(20000u, script.calls[2].size);
    EXPECT_EQ(700u, script.calls[2].timeout);
}

TEST_F(DeviceFacade, PortionTakenInPartGoesOnAfterWhatWasTaken)
{
    // The port takes two bytes, then times out; the retry sends the rest only.
    answer(SDevicePortRes::TIMEOUT, 2);
    answer(SDevicePortRes::SUCCESS);
    uint32_t written = 0;
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write("abcde", 5, written, true));
    EXPECT_EQ(5u, written);
    ASSERT_EQ(2u, script.calls.size());
    // The retry carries only the three bytes left after the two the port took.
    EXPECT_EQ(3u, script.calls[1].size);
    EXPECT_EQ(std::vector<unsigned char>({'a', 'b', 'c', 'd', 'e'}), script.written);

    // Without retries the call ends, counting what was taken.
    script.calls.clear();
    answer(SDevicePortRes::IO_ERROR, 4);
    // With retry off, the IO_ERROR after four bytes ends the call, and written reports those four
    // bytes.
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("abcde", 5, written, false));
    EXPECT_EQ(4u, written);
}

TEST_F(DeviceFacade, TimedOutPortionsAreRetriedAfterPauses)
{
    // The three answers cover the first call plus the default two retries; the calls take no
    // virtual time, so each retry starts exactly one 1000 ms pause after the call before it.
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::TIMEOUT);
    const char data[] = "abc";
    // written starts at 9 to show that a failed transfer resets it to 0.
    uint32_t written = 9;
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.write(data, 3, written, true));
    EXPECT_EQ(0u, written);
    ASSERT_EQ(3u, script.calls.size());
    EXPECT_EQ(1000u, script.calls[1].tick - script.calls[0].tick) << "one retry pause";
    EXPECT_EQ(1000u, script.calls[2].tick - script.calls[1].tick);
    for (const PortCall& call : script.calls)
        EXPECT_EQ(data, call.data) << "the same portion again";

    script.calls.clear();
    answer(SDevicePortRes::TIMEOUT);
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.write(data, 3, written, false));
    EXPECT_EQ(1u, script.calls.size());

    // The retries come back after each portion that succeeds.
    script.calls.clear();
    script.answers.clear();
    // Portions of 2 split "abc" into 2 + 1, and each portion gets its own two retries, so six
    // calls are made in all.
    ASSERT_TRUE(device.setDataPortionSize(2));
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::SUCCESS);
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::SUCCESS);
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write(data, 3, written, true));
    EXPECT_EQ(3u, written);
    EXPECT_EQ(6u, script.calls.size());

    script.calls.clear();
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::SUCCESS, 1);
    char in[2];
    uint32_t read = 0;
    // The second answer takes one byte of two, so a third call reads the last byte at once; the
    // retry pause is 250 ms here.
    ASSERT_TRUE(device.setErrorRetryTimeout(250));
    EXPECT_EQ(SDeviceRes::SUCCESS, device.read(in, 2, read, true));
    EXPECT_EQ(2u, read);
    ASSERT_EQ(3u, script.calls.size());
    EXPECT_EQ(250u, script.calls[1].tick - script.calls[0].tick);
    EXPECT_EQ(0u, script.calls[2].tick - script.calls[1].tick) << "no pause after a success";
}

TEST_F(DeviceFacade, ZeroBytesAndShortAnswers)
{
    uint32_t count = 5;
    // A zero-byte write still makes one port call of size 0, while a zero-byte read and an empty
    // gather make none.
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write("", 0, count, true));
    ASSERT_EQ(1u, script.calls.size());
    EXPECT_EQ(0u, script.calls[0].size);

    RecordingCallback callback;
    device.setCallback(&callback);
    script.calls.clear();
    // The empty gather gives neither a port call nor a callback report.
    EXPECT_EQ(SDeviceRes::SUCCESS, device.writeGather(nullptr, 0, count, true));
    EXPECT_TRUE(script.calls.empty());
    EXPECT_TRUE(callback.calls.empty());
    device.setCallback(nullptr);

    // SUCCESS with zero bytes taken ends a non-empty write or read as UNKNOWN, with the bytes
    // moved so far in count.
    answer(SDevicePortRes::SUCCESS, 0);
    EXPECT_EQ(SDeviceRes::UNKNOWN, device.write("abc", 3, count, true));
    EXPECT_EQ(0u, count);

    char in[8];
    answer(SDevicePortRes::SUCCESS, 3);
    answer(SDevicePortRes::SUCCESS, 0);
    EXPECT_EQ(SDeviceRes::UNKNOWN, device.read(in, 8, count, true));
    EXPECT_EQ(3u, count);

    // readOnce accepts a zero-byte answer as SUCCESS.
    answer(SDevicePortRes::SUCCESS, 0);
    EXPECT_EQ(SDeviceRes::SUCCESS, device.readOnce(in, 8, count, true));
    EXPECT_EQ(0u, count);
    answer(SDevicePortRes::SUCCESS, 5);
    EXPECT_EQ(SDeviceRes::SUCCESS, device.readOnce(in, 8, count, true));
    EXPECT_EQ(5u, count);

    // For execute the write's answer comes first, then the read's: 4 bytes, then 0, so it ends as
    // UNKNOWN with 4.
    answer(SDevicePortRes::SUCCESS);
    answer(SDevicePortRes::SUCCESS, 4);
    answer(SDevicePortRes::SUCCESS, 0);
    EXPECT_EQ(SDeviceRes::UNKNOWN, device.execute("cmd", in, 3, 8, count, true));
    EXPECT_EQ(4u, count);

    script.calls.clear();
    EXPECT_EQ(SDeviceRes::SUCCESS, device.read(in, 0, count, true));
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(DeviceFacade, CorruptedConnectionBreaksTheDeviceUntilClose)
{
    // A CORRUPTED answer drops the port, but isOpened stays true. Every transfer then fails with
    // IO_ERROR without reaching a port, and open returns SUCCESS without creating one. Only close
    // clears this state, after which open creates a fresh port.
    answer(SDevicePortRes::CORRUPTED);
    uint32_t count = 0;
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("abc", 3, count, true));
    EXPECT_EQ(1, script.destroyed) << "the port is dropped";
    EXPECT_TRUE(device.isOpened());
    char in[4];
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.read(in, 4, count, true));
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.execute("a", in, 1, 4, count, true));
    uint32_t transferred = 0;
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.requestOnEndPointZero(0xA1, 0, 0, 0, in, 4, transferred, 0, true));
    EXPECT_EQ(SDeviceRes::SUCCESS, device.open(info));
    EXPECT_EQ(1, script.created) << "open does nothing while broken";
    EXPECT_EQ(1u, script.count(PortCall::WRITE));

    EXPECT_TRUE(device.close());
    EXPECT_FALSE(device.isOpened());
    EXPECT_EQ(SDeviceRes::MISUSE, device.write("abc", 3, count, true));
    EXPECT_EQ(SDeviceRes::SUCCESS, device.open(info));
    EXPECT_EQ(2, script.created);
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write("abc", 3, count, true));

    // A second CORRUPTED answer, this time to a read, breaks the device in the same way.
    answer(SDevicePortRes::CORRUPTED);
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.read(in, 4, count, true));
    EXPECT_TRUE(device.isOpened());
    EXPECT_EQ(2, script.destroyed);
}

TEST_F(DeviceFacade, PortResultsBecomeDeviceResults)
{
    struct Case {
        SDevicePortRes::E port;
        SDeviceRes::E device;
    } cases[] = {
        {SDevicePortRes::MISUSE, SDeviceRes::MISUSE},
        {SDevicePortRes::NOT_SUPPORTED, SDeviceRes::NOT_SUPPORTED},
        {SDevicePortRes::ACCESS_ERROR, SDeviceRes::ACCESS_ERROR},
        {SDevicePortRes::IO_ERROR, SDeviceRes::IO_ERROR},
        {SDevicePortRes::UNKNOWN, SDeviceRes::UNKNOWN},
        {static_cast<SDevicePortRes::E>(42), SDeviceRes::UNKNOWN},
    };
    // Each non-TIMEOUT result is passed through after a single call even with retry on; an
    // out-of-range port result maps to UNKNOWN.
    for (const Case& c : cases) {
        script.calls.clear();
        answer(c.port);
        uint32_t count = 0;
        EXPECT_EQ(c.device, device.write("abc", 3, count, true)) << c.port;
        EXPECT_EQ(1u, script.calls.size()) << "not retried: " << c.port;
        EXPECT_TRUE(device.isOpened());
    }
}

TEST_F(DeviceFacade, CallbackSeesProgressAndMayCancel)
{
    RecordingCallback callback;
    // setCallback returns the callback it replaces, nullptr at first.
    EXPECT_EQ(nullptr, device.setCallback(&callback));
    EXPECT_EQ(&callback, device.getCallback());
    // Portion size 4 splits 7 bytes into 4 + 3. Reports come before the first port call and after
    // each of the three calls, so the final elapsed is 3 × 30 ms plus one 1000 ms retry pause,
    // 1090.
    ASSERT_TRUE(device.setDataPortionSize(4));
    answer(SDevicePortRes::SUCCESS, -1, 30);
    answer(SDevicePortRes::TIMEOUT, -1, 30);
    answer(SDevicePortRes::SUCCESS, -1, 30);
    uint32_t written = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write("abcdefg", 7, written, true));
    ASSERT_EQ(4u, callback.calls.size());
    EXPECT_EQ(0u, callback.calls[0].done);
    EXPECT_EQ(7u, callback.calls[0].total);
    EXPECT_EQ(60000u, callback.calls[0].whole);
    EXPECT_EQ(4u, callback.calls[1].done);
    EXPECT_EQ(30u, callback.calls[1].elapsed);
    EXPECT_EQ(SDevicePortRes::TIMEOUT, callback.calls[2].last);
    EXPECT_EQ(4u, callback.calls[2].done);
    EXPECT_EQ(SDevicePortRes::SUCCESS, callback.calls[3].last) << "the final report";
    EXPECT_EQ(7u, callback.calls[3].done);
    EXPECT_EQ(1090u, callback.calls[3].elapsed) << "three calls and one retry pause";

    // execute reports the read phase after the written bytes.
    callback.calls.clear();
    char in[3];
    uint32_t read = 0;
    // total counts both phases, 2 bytes written plus 3 read.
    ASSERT_EQ(SDeviceRes::SUCCESS, device.execute("ab", in, 2, 3, read, true));
    ASSERT_EQ(4u, callback.calls.size());
    EXPECT_EQ(5u, callback.calls[1].total);
    EXPECT_EQ(2u, callback.calls[2].done) << "read phase starts after the written bytes";
    EXPECT_EQ(5u, callback.calls[3].done);

    // A false first answer cancels before any port call.
    script.calls.clear();
    callback.calls.clear();
    callback.answer = [](const Progress&) { return false; };
    EXPECT_EQ(SDeviceRes::CANCEL, device.write("abc", 3, written, true));
    EXPECT_EQ(0u, written);
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(1u, callback.calls.size());

    // A false final answer turns a success into CANCEL.
    callback.answer = [](const Progress& p) { return p.done < 3; };
    EXPECT_EQ(SDeviceRes::CANCEL, device.write("abc", 3, written, true));
    EXPECT_EQ(3u, written);
    EXPECT_EQ(&callback, device.setCallback(nullptr));
}

TEST_F(DeviceFacade, CallbackThatClosesTheDeviceStopsTheTransfer)
{
    RecordingCallback callback;
    // Closing inside the first report ends the transfer with MISUSE before any port call.
    callback.answer = [this](const Progress&) {
        device.close();
        return true;
    };
    device.setCallback(&callback);
    uint32_t written = 0;
    EXPECT_EQ(SDeviceRes::MISUSE, device.write("abc", 3, written, true));
    EXPECT_TRUE(script.calls.empty());
    device.setCallback(nullptr);
}

TEST_F(DeviceFacade, WholeTimeoutBoundsTheOperation)
{
    RecordingCallback callback;
    device.setCallback(&callback);
    // A whole time-out of 0 ends each transfer at its first report, which shows TIMEOUT with 0
    // elapsed, and no port call is made.
    ASSERT_TRUE(device.setWholeTimeout(0));
    uint32_t count = 0;
    char in[4];
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.write("abc", 3, count, true));
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.read(in, 4, count, true));
    EXPECT_TRUE(script.calls.empty());
    ASSERT_EQ(2u, callback.calls.size());
    EXPECT_EQ(0u, callback.calls[0].elapsed);
    EXPECT_EQ(SDevicePortRes::TIMEOUT, callback.calls[0].last);

    // Time-outs pile up until the whole time-out ends the retries.
    ASSERT_TRUE(device.setWholeTimeout(5000));
    ASSERT_TRUE(device.setErrorRetryCount(100));
    for (int i = 0; i < 10; ++i)
        answer(SDevicePortRes::TIMEOUT, -1, 2000);
    callback.calls.clear();
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.write("abc", 3, count, true));
    EXPECT_EQ(2u, script.calls.size()) << "0 ms, then 2000 + 1000 pause; 6000 is past the limit";
    EXPECT_EQ(5000u, callback.calls.back().elapsed);
    device.setCallback(nullptr);
}

TEST_F(DeviceFacade, PauseBetweenWriteAndRead)
{
    ASSERT_TRUE(device.setBetweenWriteAndReadPause(300));
    uint32_t value = 0;
    // This getter reads the value set by setBetweenWriteAndReadPause.
    ASSERT_TRUE(device.getBetweenWriteAndReadTimeout(value));
    EXPECT_EQ(300u, value);
    char in[2];
    uint32_t read = 0;
    // The empty middle range still makes a zero-size write call, so three writes come before the
    // read, and the read starts 300 ms after the last write.
    const SConstByteRange ranges[] = {{"ab", 2}, {"", 0}, {"cde", 3}};
    ASSERT_EQ(SDeviceRes::SUCCESS, device.executeGather(ranges, in, 3, 2, read, true));
    EXPECT_EQ(2u, read);
    ASSERT_EQ(4u, script.calls.size());
    EXPECT_EQ(0u, script.calls[1].size);
    EXPECT_EQ(PortCall::READ, script.calls[3].kind);
    EXPECT_EQ(300u, script.calls[3].tick - script.calls[2].tick);
    EXPECT_EQ(std::vector<unsigned char>({'a', 'b', 'c', 'd', 'e'}), script.written);
}

TEST_F(DeviceFacade, ControlRequestsRetryWithTheCallersTimeout)
{
    answer(SDevicePortRes::TIMEOUT);
    answer(SDevicePortRes::SUCCESS, 12);
    unsigned char data[64];
    uint32_t transferred = 0;
    // Control requests pass the caller's time-out, 777, to the port instead of a derived one, and
    // a TIMEOUT is retried after the usual 1000 ms pause.
    EXPECT_EQ(SDeviceRes::SUCCESS, device.requestOnEndPointZero(0xA1, 0, 0, 0, data, 64, transferred, 777, true));
    EXPECT_EQ(12u, transferred);
    ASSERT_EQ(2u, script.calls.size());
    EXPECT_EQ(777u, script.calls[0].timeout);
    EXPECT_EQ(1000u, script.calls[1].tick - script.calls[0].tick);

    answer(SDevicePortRes::CORRUPTED);
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.requestOnEndPointZero(0xA1, 0, 0, 0, data, 64, transferred, 0, false));
    EXPECT_TRUE(device.isOpened());
}

TEST_F(DeviceFacade, TimingValuesFollowTheOpening)
{
    device.close();
    // Values set while closed are replaced at open by the description's values.
    EXPECT_TRUE(device.setWholeTimeout(1234));
    info.setWholeTimeout(4321);
    info.setErrorRetryCount(7);
    // A portion size of 0 in the description falls back to 65536, and setDataPortionSize refuses 0
    // as well.
    info.setDataPortionSize(0);
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    uint32_t value = 0;
    ASSERT_TRUE(device.getWholeTimeout(value));
    EXPECT_EQ(4321u, value);
    ASSERT_TRUE(device.getErrorRetryCount(value));
    EXPECT_EQ(7u, value);
    ASSERT_TRUE(device.getDataPortionSize(value));
    EXPECT_EQ(65536u, value) << "a portion size of 0 is not taken";

    EXPECT_FALSE(device.setDataPortionSize(0));
    ASSERT_TRUE(device.getDataPortionSize(value));
    EXPECT_EQ(65536u, value);
    // setErrorRetryPause and getErrorRetryTimeout address one value.
    EXPECT_TRUE(device.setErrorRetryPause(5));
    ASSERT_TRUE(device.getErrorRetryTimeout(value));
    EXPECT_EQ(5u, value);

    // Closing restores the defaults: 60000 ms whole time-out, 1000 ms retry pause and 2 retries.
    EXPECT_TRUE(device.close());
    ASSERT_TRUE(device.getWholeTimeout(value));
    EXPECT_EQ(60000u, value);
    ASSERT_TRUE(device.getErrorRetryPause(value));
    EXPECT_EQ(1000u, value);
    ASSERT_TRUE(device.getErrorRetryCount(value));
    EXPECT_EQ(2u, value);
}

TEST_F(DeviceFacade, OpeningFailures)
{
    device.close();
    script.openResult = SDevicePortRes::ACCESS_ERROR;
    // The port's open result passes through as the device result, and the failed port is released.
    EXPECT_EQ(SDeviceRes::ACCESS_ERROR, device.open(info));
    EXPECT_FALSE(device.isOpened());
    EXPECT_EQ(script.created, script.destroyed) << "the failed port is released";

    script.openResult = SDevicePortRes::SUCCESS;
    script.createFails = true;
    EXPECT_EQ(SDeviceRes::UNKNOWN, device.open(info));

    Net::SNetDeviceInfo bare(L"127.0.0.1", 9100);
    // A plain network description, not a scripted one, also ends in UNKNOWN here.
    EXPECT_EQ(SDeviceRes::UNKNOWN, device.open(bare));

    // A port that lost its connection is replaced at the next open.
    script.createFails = false;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    // Marking the scripted port closed makes the next open destroy it and create a new one.
    script.opened = false;
    const int before = script.destroyed;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    EXPECT_EQ(before + 1, script.destroyed);
    EXPECT_TRUE(device.isOpened());

    SStaticBuffer<unsigned char, 4, 0> v4;
    EXPECT_FALSE(device.getLocalIpAddress(v4));
}

TEST(DeviceResults, Names)
{
    // Values outside the enum print as UNDEFINED; among 0 to 8, only TIMEOUT counts as
    // recoverable.
    EXPECT_STREQ(L"UNDEFINED", SDevicePortRes::ToString(static_cast<SDevicePortRes::E>(9)));
    EXPECT_STREQ(L"CORRUPTED", SDevicePortRes::ToString(SDevicePortRes::CORRUPTED));
    EXPECT_STREQ(L"ACCESS_ERROR", SDevicePortRes::ToString(SDevicePortRes::ACCESS_ERROR));
    EXPECT_STREQ(L"CANCEL", SDeviceRes::ToString(SDeviceRes::CANCEL));
    EXPECT_STREQ(L"UNDEFINED", SDeviceRes::ToString(static_cast<SDeviceRes::E>(-1)));
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(i == SDevicePortRes::TIMEOUT, SDevicePortRes::IsRecoverable(static_cast<SDevicePortRes::E>(i)));
}

// On a never-opened device every transfer is MISUSE and resets count to 0, resetReadBuffer fails,
// and close succeeds.
TEST(DeviceClosed, EveryTransferIsMisuse)
{
    SDevice device;
    uint32_t count = 3;
    char buffer[4];
    EXPECT_EQ(SDeviceRes::MISUSE, device.write(buffer, 4, count, true));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(SDeviceRes::MISUSE, device.read(buffer, 4, count, true));
    EXPECT_EQ(SDeviceRes::MISUSE, device.execute(buffer, buffer, 4, 4, count, true));
    EXPECT_EQ(SDeviceRes::MISUSE, device.requestOnEndPointZero(0, 0, 0, 0, buffer, 4, count, 0, true));
    EXPECT_FALSE(device.isOpened());
    EXPECT_FALSE(device.resetReadBuffer());
    EXPECT_TRUE(device.close());
}

class DeviceFacadeAcrossTickWrap : public DeviceFacade {
protected:
    // Starting 500 ms below 0xFFFFFFFF puts the 32-bit tick wrap inside the first 1000 ms call.
    DeviceFacadeAcrossTickWrap() : DeviceFacade(0xFFFFFFFFull - 500) {}
};

TEST_F(DeviceFacadeAcrossTickWrap, ElapsedTimeCountsOnAfterTheWrap)
{
    RecordingCallback callback;
    device.setCallback(&callback);
    ASSERT_TRUE(device.setWholeTimeout(2500));
    // With no retry pause and each TIMEOUT taking 1000 ms, calls start back to back, and after the
    // third the 2500 ms whole time-out has passed.
    ASSERT_TRUE(device.setErrorRetryTimeout(0));
    ASSERT_TRUE(device.setErrorRetryCount(10));
    for (int i = 0; i < 10; ++i)
        answer(SDevicePortRes::TIMEOUT, -1, 1000);
    uint32_t count = 0;
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.write("abc", 3, count, true));
    EXPECT_EQ(3u, script.calls.size()) << "at 0, 1000 and 2000 ms";
    ASSERT_EQ(4u, callback.calls.size());
    EXPECT_EQ(999u, callback.calls[1].elapsed) << "one millisecond is lost at the wrap";
    EXPECT_EQ(1999u, callback.calls[2].elapsed);
    device.setCallback(nullptr);
}
