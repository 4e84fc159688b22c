// TesselApp's process holds both frameworks: framework v1 linked (libHFDLL.so)
// and framework v2 inside libScoutDlg.so, loaded for each call. Searches of
// the one and the other, one after the other, find the same printers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/DiscoverySDK/SNetDiscovery.h"
#include "hfdll/SNMPSDK/SSNMP.h"
#include "scout/service/ScoutDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/registry.h"
#include "win/module.h"

namespace {

using tessel::harness::ChildProcess;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

// The addresses of the device entries of a device-list text.
std::set<std::string> Addresses(const std::wstring& text)
{
    // Finds each <ipaddress> element by plain text search. When a closing tag is missing, end is
    // npos and substr takes the rest of the text.
    std::set<std::string> found;
    const std::wstring open = L"<ipaddress>";
    for (size_t at = text.find(open); at != std::wstring::npos; at = text.find(open, at + 1)) {
        const size_t end = text.find(L"</ipaddress>", at);
        const std::wstring address = text.substr(at + open.size(), end - at - open.size());
        // Narrows the text character by character, which keeps ASCII addresses as they are.
        found.insert(std::string(address.begin(), address.end()));
    }
    return found;
}

std::set<std::string> FrameworkV1Search()
{
    std::set<std::string> found;
    // Framework v1 searches IPv4 with the "public" community.
    HalvernFramework::DiscoverySDK::SNetDiscovery discovery(
        1, L"public", HalvernFramework::DiscoverySDK::SNetDiscovery::PROTOCOL_IPV4);
    std::vector<HalvernFramework::Common::Net::SNetDeviceInfo> devices;
    discovery.getDevices(devices, false, 0x01);
    for (const auto& device : devices) {
        const auto& text = device.getIpAddress();
        // A device with no address adds an empty string, which makes the set differ from the
        // expected printers.
        const std::wstring address = text.isEmpty() ? std::wstring() : std::wstring(&text[0]);
        found.insert(std::string(address.begin(), address.end()));
    }
    return found;
}

std::set<std::string> ScoutDlgSearch()
{
    // The library is loaded and freed for each search, so every framework v2 search starts from a
    // fresh load.
    HMODULE library = LoadLibraryW(L"ScoutDlg.dll");
    EXPECT_NE(library, nullptr);
    if (!library)
        return {};
    auto search = reinterpret_cast<GetConnectedNWDevices_FN>(GetProcAddress(library, "GetConnectedNWDevices"));
    auto free = reinterpret_cast<FreeDeviceList_FN>(GetProcAddress(library, "FreeDeviceList"));
    std::set<std::string> found;
    HGLOBAL out = nullptr;
    // The list is read only when both exports resolve, the search returns 0 and a buffer came
    // back.
    if (search && free && search(&out, L"ORRIN") == 0 && out) {
        found = Addresses(static_cast<const wchar_t*>(out));
        // The list is given back to the library before the library is unloaded.
        EXPECT_EQ(free(&out), 0);
    }
    EXPECT_TRUE(FreeLibrary(library));
    return found;
}

TEST(Coexistence, BothFrameworksFindTheSamePrintersOneAfterTheOther)
{
    std::string why;
    // The simulated printers need a network namespace of the test's own; without one, the test is
    // skipped.
    if (!TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    char folder[] = "/tmp/scoutdlg-coexist-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // A registry database and data folder under the temporary folder keep the test's state apart
    // from the user's.
    setenv("TESSEL_REGISTRY", (std::string(folder) + "/registry.db").c_str(), 1);
    setenv("XDG_DATA_HOME", folder, 1);
    tessel::platform::SetRegistryDatabase(nullptr);

    TestNetwork network;
    ChildProcess sims[2];
    std::set<std::string> printers;
    // Two distinct locally administered MACs, one for each simulated printer.
    const char* const macs[] = {"02:00:00:00:02:01", "02:00:00:00:02:02"};
    for (int i = 0; i < 2; ++i) {
        TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        ASSERT_TRUE(tessel::harness::StartPrinterSim(sims[i], {"--snmp", "--mac", macs[i]}, host));
        printers.insert(host->IPv4());
    }
    // Framework v1's SNMP is initialised once around all four searches. The searches alternate, so
    // each framework searches after the other has run.
    ASSERT_TRUE(HalvernFramework::SNMPSDK::SSNMP::Initialize());
    EXPECT_EQ(FrameworkV1Search(), printers);
    EXPECT_EQ(ScoutDlgSearch(), printers);
    EXPECT_EQ(FrameworkV1Search(), printers);
    EXPECT_EQ(ScoutDlgSearch(), printers);
    HalvernFramework::SNMPSDK::SSNMP::Deinitialize();

    unsetenv("TESSEL_REGISTRY");
    unsetenv("XDG_DATA_HOME");
    // Called again once the variables are unset, as it was after they were set.
    tessel::platform::SetRegistryDatabase(nullptr);
    // Removes the temporary registry and data folder.
    std::filesystem::remove_all(folder);
}

}  // namespace
