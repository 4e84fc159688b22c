// RefreshDeviceList as a host calls it: the library loaded for the call and
// unloaded right after it, with a printer in a test host of the test's own
// network.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "support/ScoutDlgHost.h"
#include "support/StoredListFile.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;
using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

size_t ThreadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class RefreshExport : public NetworkScoutDlgHost {};

TEST_F(RefreshExport, TheStoredListIsRefreshedAndNoThreadOutlivesTheCall)
{
    TestNetwork network;
    std::string why;
    TestHost* host = network.AddHost(&why);
    ASSERT_NE(host, nullptr) << why;
    ChildProcess sim;
    ASSERT_TRUE(tessel::harness::StartPrinterSim(
        sim, {"--snmp", "--mac", "02:ab:cd:00:03:01", "--sys-name", "P1", "--location", "Room 7"}, host));
    PrinterInfo stored;
    stored.devicename = L"P1";
    stored.ipaddress = CString(host->IPv4().c_str());
    stored.macaddress = L"02ABCD000301";
    stored.location = L"Old room";
    stored.iotype = L"Network";
    const std::string file = dataFolder + "/Halvern/NOLT/TesselApp/devices.xml";
    WriteStoredList(file, {stored});

    const wchar_t option[] = L"<option><appname>TesselApp</appname></option>";
    ASSERT_EQ(Call(&Exports::RefreshDeviceList, L"TesselApp", option), 0);
    DeviceListDocument refreshed = ReadStoredList(file);
    ASSERT_EQ(refreshed.entries.size(), 1u);
    EXPECT_EQ(refreshed.entries[0].text["location"], "Room 7");

    // The framework's own threads stay once started; the refresh's does not.
    const size_t threads = ThreadCount();
    EXPECT_EQ(Call(&Exports::RefreshDeviceList, L"TesselApp", option), 0);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(ReadStoredList(file).entries.size(), 1u);
}

}  // namespace
}  // namespace scout_test
