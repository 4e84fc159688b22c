// Name resolution in a network and a mount namespace of the test's own,
// whose hosts file the test writes and whose look-ups never leave the files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scout/framework/Cmn/NetSDK/SResolver.h"
#include "sim/harness/NetnsTest.h"
#include "support/framework_log_capture.h"
#include "support/framework_name_files.h"

using namespace HalvernFramework;
using namespace HalvernFramework::NetSDK;

namespace {

// Each test runs in a network and mount namespace of its own set up by NetnsTest; if the base
// skips the test, SetUp stops before writing any files.
class FrameworkResolverTest : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (IsSkipped())
            return;
        static std::string why;
        // Both statics are set once per process, on the first SetUp, so the name files are written
        // a single time and every later test reuses the result and its reason in why.
        static const bool ready = framework_test::UseOwnNameFiles("::1 localhost\n"
                                                                  "127.0.0.1 localhost\n"
                                                                  "fd77::20 printer.test\n"
                                                                  "10.77.0.20 printer.test\n"
                                                                  "10.77.0.9 printer.test\n",
                                                                  &why);
        // GTEST_SKIP in SetUp skips the test body as well.
        if (!ready)
            GTEST_SKIP() << why;
    }
};

// Turns entries into their endpoint texts, IPv6 in brackets, so both order and format are compared
// in one list equality.
std::vector<std::wstring> Texts(const std::vector<SHostEntry>& entries)
{
    std::vector<std::wstring> texts;
    for (const SHostEntry& entry : entries)
        texts.push_back(entry.endpoint.toString().c_str());
    return texts;
}

}  // namespace

TEST_F(FrameworkResolverTest, EntriesAreMergedAndOrderedIPv4First)
{
    std::vector<SHostEntry> entries;
    ASSERT_EQ(SResolver(SNet::PROTOCOL_ANY).resolveHost(HFString(L"localhost"), entries), SNetRes::SUCCESS);
    EXPECT_EQ(Texts(entries), (std::vector<std::wstring>{L"127.0.0.1", L"[::1]"}));
    // Listed once for each socket type: one entry for any protocol.
    for (const SHostEntry& entry : entries)
        EXPECT_EQ(entry.protocol, SNet::PROTOCOL_ANY);

    ASSERT_EQ(SResolver(SNet::PROTOCOL_TCP).resolveHost(HFString(L"printer.test"), entries), SNetRes::SUCCESS);
    EXPECT_EQ(Texts(entries), (std::vector<std::wstring>{L"10.77.0.9", L"10.77.0.20", L"[fd77::20]"}));
    for (const SHostEntry& entry : entries)
        EXPECT_EQ(entry.protocol, SNet::PROTOCOL_TCP);

    SIPAddress address;
    ASSERT_TRUE(SIPAddress::FromStringOrHostName(HFString(L"printer.test"), address));
    // The single address taken is the first of the ordered entries, so IPv4 again wins.
    EXPECT_EQ(address.toString().view(), L"10.77.0.9");
}

TEST_F(FrameworkResolverTest, AnUnknownNameIsAnAddressErrorLoggedOnce)
{
    // The capture exists before the look-up, so the one record expected below must come from this
    // failed resolve.
    framework_test::LogCapture capture;
    std::vector<SHostEntry> entries;
    EXPECT_EQ(SResolver(SNet::PROTOCOL_ANY).resolveHost(HFString(L"nonexistent.invalid"), entries),
              SNetRes::ADDRESS_ERROR);
    EXPECT_TRUE(entries.empty());
    // A failed look-up also leaves its reason in the thread's last socket error.
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, "TRACE");
    EXPECT_EQ(records[0].message, "[ERROR] NET ResolveInternal: getaddrinfo error: 11001");
    EXPECT_EQ(records[0].function, "HalvernFramework::NetSDK::ResolveInternal");

    SIPAddress address(0x01020304u);
    EXPECT_FALSE(SIPAddress::FromStringOrHostName(HFString(L"nonexistent.invalid"), address));
    // A failed look-up leaves the output address exactly as it was.
    EXPECT_EQ(address, SIPAddress(0x01020304u));
}
