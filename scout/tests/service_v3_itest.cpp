// The wrapper's searches with SNMPv3 chosen in the vendor's record: by
// address and over a range they find the printer as the stored user (with
// the stored privacy protocol); the broadcast search finds nothing.
#include <gtest/gtest.h>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"
#include "sim/harness/TestNetwork.h"
#include "support/ScoutDlgHost.h"
#include "support/framework_snmp_agents.h"

namespace scout_test {
namespace {

using namespace HalvernFramework::SNMPSDK2;
using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

class StoredSNMPv3 : public NetworkScoutDlgHost {
protected:
    void SetUp() override
    {
        NetworkScoutDlgHost::SetUp();
        if (IsSkipped())
            return;
        SetVendorName(L"Halvern");
        std::string why;
        host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        // The agent knows the users but no community the search could guess.
        ASSERT_TRUE(framework_test::StartPrinterSimWithUsers(*host, sim, {"--community", "unguessable"}));
    }
    void TearDown() override
    {
        SetVendorName(L"");
        ScoutDlgHost::TearDown();
    }

    // The record as the settings dialog writes it.
    void Store(const framework_test::V3User& user)
    {
        auto record = SSNMPConfigStorageFactory::CreateDefault(L"Halvern");
        ASSERT_TRUE(record);
        ASSERT_EQ(record->setSNMPSettings(framework_test::V3Settings(user)), SSNMPRes::SUCCESS);
    }

    TestNetwork network;
    TestHost* host = nullptr;
    ChildProcess sim;
};

TEST_F(StoredSNMPv3, AddressAndRangeSearchesWorkAsTheStoredUser)
{
    HFWrapper wrapper;  // starts the framework the record is written through
    const CString address = std::wstring(host->IPv4().begin(), host->IPv4().end()).c_str();
    for (int user : {0, 1}) {  // MD5 with DES, SHA with AES
        Store(framework_test::kV3Users[user]);
        PrinterInfo found;
        EXPECT_TRUE(wrapper.SearchPrinterByIpAddress(address, L"public", &found, true)) << user;
        EXPECT_EQ(found.ipaddress, address);
        EXPECT_EQ(found.status, L"Normal");
        PrinterInfoList ranged;
        NetForEachFunctor collector;
        wrapper.SearchPrinterByIpRange(L"10.77.0.1", L"10.77.0.3", L"public", &ranged, &collector);
        ASSERT_EQ(ranged.size(), 1u) << user;
        EXPECT_EQ(ranged[0].ipaddress, address);
        EXPECT_EQ(ranged[0].macaddress.GetLength(), 12);
        PrinterInfoList broadcast;
        NetForEachFunctor none;
        wrapper.SearchAllPrinters(L"public", L"network", &broadcast, &none);
        EXPECT_TRUE(broadcast.empty());
    }
    // A range that ends in .255 is searched up to .254.
    ASSERT_EQ(host->Run({"ip", "addr", "add", "10.77.0.254/24", "dev", "eth0"}), 0);
    PrinterInfoList ranged;
    NetForEachFunctor collector;
    wrapper.SearchPrinterByIpRange(L"10.77.0.252", L"10.77.000.255", L"public", &ranged, &collector);
    ASSERT_EQ(ranged.size(), 1u);
    EXPECT_EQ(ranged[0].ipaddress, L"10.77.0.254");
    // A user the printer does not know finds nothing.
    framework_test::V3User stranger = framework_test::kV3Users[1];
    stranger.name = "stranger";
    Store(stranger);
    EXPECT_FALSE(wrapper.SearchPrinterByIpAddress(address, L"public", nullptr, false));
}

}  // namespace
}  // namespace scout_test
