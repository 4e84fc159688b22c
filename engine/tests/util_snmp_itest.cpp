// SNMP look-ups through the maker's SNMP class library against Debian's
// snmpd on the printer's port, in a network namespace of the test's own.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/DeviceInfoRecord.h"
#include "engine/util/SNMPHelper.h"
#include "sim/harness/SnmpdAgent.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "win/registry.h"

using tessel::harness::TempRegistry;

namespace {

// The agent answers on the loopback addresses, and the helper reads its community from this test's
// own registry.
class SnmpHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // GTEST_SKIP in SetUp skips the whole test body when the namespace cannot be entered.
        if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
            GTEST_SKIP() << why;
    }

    void Start(const std::string& status, const std::string& community = "public")
    {
        tessel::harness::SnmpdOptions options;
        options.community = community;
        // Status is served as an octet string of the caller's hex bytes, and the extension text is
        // fixed.
        options.extraConfig = {"override ." + std::string(kStatusOid) + " octet_str " + status,
                               "override ." + std::string(kExtensionTextOid) + " octet_str \"EXT:FWV=1.02;\""};
        std::string why;
        ASSERT_TRUE(agent.Start(nullptr, options, &why)) << why;
    }

    void SetCommunity(const wchar_t* community)
    {
        // The community is stored where GetSNMPCommunity reads it, in HKLM.
        ASSERT_TRUE(TempRegistry::SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", community));
    }

    TempRegistry registry;
    tessel::harness::SnmpdAgent agent;
    SNMPHelper helper;
};

}  // namespace

TEST_F(SnmpHelper, StatusBytesAndTheirFlags)
{
    // Ten status bytes, but only eight buffer bytes are offered below.
    Start("0x0602000000000000AABB");
    DeviceInfoRecord record;
    record.ipAddress = L"127.0.0.1";
    // Ten bytes answered, eight room: the rest of the buffer is not written.
    BYTE bytes[10];
    // Filled with 0xEE so any byte the helper does not write stays visible.
    memset(bytes, 0xEE, sizeof bytes);
    ASSERT_TRUE(helper.GetDeviceStatusBySNMP(&record, bytes, 8));
    EXPECT_EQ(record.status, 4);
    EXPECT_EQ(bytes[0], 0x06);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[7], 0x00);
    EXPECT_EQ(bytes[8], 0xEE);

    ASSERT_TRUE(helper.GetDeviceTextBySNMP(&record));
    EXPECT_STREQ(record.extInfo, L"EXT:FWV=1.02;");

    // The IPv6 loopback address reaches the same agent.
    record.ipAddress = L"::1";
    record.extInfo.Empty();
    ASSERT_TRUE(helper.GetDeviceTextBySNMP(&record));
    EXPECT_STREQ(record.extInfo, L"EXT:FWV=1.02;");
}

TEST_F(SnmpHelper, NoFlagGivesFive)
{
    Start("0x00");
    DeviceInfoRecord record;
    record.ipAddress = L"127.0.0.1";
    // The preset 3 shows that the zero status byte overwrites the status with 5.
    record.status = 3;
    BYTE bytes[8] = {};
    ASSERT_TRUE(helper.GetDeviceStatusBySNMP(&record, bytes, sizeof bytes));
    EXPECT_EQ(record.status, 5);
}

TEST_F(SnmpHelper, CommunityFromTheRegistry)
{
    Start("0x01", "s3cret");
    DeviceInfoRecord record;
    record.ipAddress = L"127.0.0.1";
    record.status = 9;
    BYTE bytes[8] = {};
    // Without a registry value the helper uses "public", which this agent refuses, so the read
    // fails and status 9 stays.
    EXPECT_FALSE(helper.GetDeviceStatusBySNMP(&record, bytes, sizeof bytes)) << "\"public\" is not answered";
    EXPECT_EQ(record.status, 9);
    SetCommunity(L"s3cret");
    ASSERT_TRUE(helper.GetDeviceStatusBySNMP(&record, bytes, sizeof bytes));
    EXPECT_EQ(record.status, 2);
}

TEST_F(SnmpHelper, NotAnOctetStringOrNoAgent)
{
    tessel::harness::SnmpdOptions options;
    // An integer rather than an octet string: both look-ups fail. The status read writes 5 and
    // extInfo ends up empty.
    options.extraConfig = {"override ." + std::string(kStatusOid) + " integer 6"};
    std::string why;
    ASSERT_TRUE(agent.Start(nullptr, options, &why)) << why;
    DeviceInfoRecord record;
    record.ipAddress = L"127.0.0.1";
    BYTE bytes[8] = {};
    EXPECT_FALSE(helper.GetDeviceStatusBySNMP(&record, bytes, sizeof bytes));
    EXPECT_FALSE(helper.GetDeviceTextBySNMP(&record));
    EXPECT_EQ(record.status, 5);
    EXPECT_STREQ(record.extInfo, L"");
    agent.Stop();
    // With the agent stopped, the failed text look-up leaves the caller's extInfo alone.
    record.extInfo = L"kept";
    EXPECT_FALSE(helper.GetDeviceTextBySNMP(&record));
    EXPECT_STREQ(record.extInfo, L"kept");
}
