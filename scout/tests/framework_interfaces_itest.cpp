// The local interface lists inside a network of the test's own, and the
// IPv6 list's failures when the IP helper or its entry point is missing.
#include <gtest/gtest.h>

#include <net/if.h>

#include <algorithm>

#include "scout/framework/Cmn/NetSDK/SNetInterface.h"
#include "sim/harness/NetnsTest.h"
#include "support/framework_log_capture.h"
#include "tessel/modulefault.h"

using namespace HalvernFramework;
using namespace HalvernFramework::NetSDK;

namespace {

// Fixture that runs each test inside a network of its own. A skipped base setup leaves the fixture
// without a host, so the host is only added when the test will actually run.
class FrameworkInterfacesTest : public tessel::harness::NetnsTest {
protected:
    void SetUp() override
    {
        NetnsTest::SetUp();
        if (!IsSkipped()) {
            ASSERT_NE(AddHost(), nullptr);  // the bridge exists once a host is joined
        }
    }
};

// Returns a default-constructed SIPAddress when the text does not parse. The EXPECT marks the test
// failed but lets the comparison go on, so a typo in an expected address shows up as a failure
// instead of a crash.
SIPAddress Parse(const wchar_t* text)
{
    SIPAddress address;
    EXPECT_TRUE(SIPAddress::FromString(text, address));
    return address;
}

// True when at least one entry matches all three of address, mask and interface index. The tests
// expect IPv4 entries with a real mask and index 0, and IPv6 entries with the mask "::" and the
// interface's own index.
bool Has(const std::vector<SNetInterface>& list, const wchar_t* address, const wchar_t* mask, uint32_t index)
{
    return std::any_of(list.begin(), list.end(), [&](const SNetInterface& entry) {
        return entry.address() == Parse(address) && entry.netMask() == Parse(mask) && entry.index() == index;
    });
}

// Counts the IPv6 entries when ipv6 is true and the IPv4 entries otherwise. The result is the same
// whatever order the list is in.
size_t CountFamily(const std::vector<SNetInterface>& list, bool ipv6)
{
    return static_cast<size_t>(std::count_if(list.begin(), list.end(),
                                             [ipv6](const SNetInterface& e) { return e.address().isIPv6() == ipv6; }));
}

}  // namespace

TEST_F(FrameworkInterfacesTest, ListsEveryAddressOfTheUpInterfaces)
{
    std::vector<SNetInterface> list;
    ASSERT_EQ(SNetInterface::GetLocalInterfaces(list), SNetRes::SUCCESS);
    EXPECT_TRUE(Has(list, L"10.77.0.1", L"255.255.255.0", 0));
    EXPECT_TRUE(Has(list, L"127.0.0.1", L"255.0.0.0", 0));
    // if_nametoindex answers 0 for a name it does not know. That 0 would make the IPv6 checks
    // compare against index 0, so the bridge's index is asserted to be nonzero first.
    const uint32_t bridge = if_nametoindex("br0");
    const uint32_t loopback = if_nametoindex("lo");
    ASSERT_NE(bridge, 0u);
    EXPECT_TRUE(Has(list, L"fd77::1", L"::", bridge));
    EXPECT_TRUE(Has(list, L"fe80::1", L"::", bridge));
    EXPECT_TRUE(Has(list, L"::1", L"::", loopback));
    // The IPv4 entries come first.
    const auto firstV6 =
        std::find_if(list.begin(), list.end(), [](const SNetInterface& e) { return e.address().isIPv6(); });
    // When the list has no IPv6 entry, firstV6 is end() and all_of is vacuously true. The Has
    // checks above are what guard against an empty IPv6 part.
    EXPECT_TRUE(std::all_of(firstV6, list.end(), [](const SNetInterface& e) { return e.address().isIPv6(); }));

    // The list starts with one IPv4 entry. The size can only equal the IPv6 count of the full list
    // if the IPv6-only call drops what the vector held instead of appending to it.
    std::vector<SNetInterface> v6(1, list.front());
    ASSERT_EQ(SNetInterface::GetLocalInterfaces(SNet::IPv6, v6), SNetRes::SUCCESS);
    EXPECT_EQ(v6.size(), CountFamily(list, true));
}

TEST_F(FrameworkInterfacesTest, AMissingIpHelperFailsOnlyTheIPv6List)
{
    struct Case {
        const char* module;
        const char* entryPoint;
        const char* message;
    };
    const Case cases[] = {
        {"iphlpapi.dll", nullptr, "[ERROR] NET GetLocalInterfacesV6: unable to load iphlpapi.dll"},
        {"iphlpapi.dll", "GetAdaptersAddresses",
         "[ERROR] NET GetLocalInterfacesV6: GetAdaptersAddresses not found in iphlpapi.dll"},
    };
    // The capture and the fault are declared inside the loop body, so each case begins without the
    // previous case's fault or records.
    for (const Case& c : cases) {
        framework_test::LogCapture capture;
        tessel::platform::ModuleFault fault(c.module, c.entryPoint);
        std::vector<SNetInterface> list;
        // The call reports UNKNOWN, yet the IPv4 entries are still filled in. A failed IPv6 half
        // does not discard the IPv4 half.
        EXPECT_EQ(SNetInterface::GetLocalInterfaces(list), SNetRes::UNKNOWN);
        EXPECT_TRUE(Has(list, L"10.77.0.1", L"255.255.255.0", 0));
        EXPECT_EQ(CountFamily(list, true), 0u);
        const auto records = capture.matching(c.message);
        // Exactly one matching record: the failure is logged once per call, not repeated.
        ASSERT_EQ(records.size(), 1u) << c.message;
        EXPECT_EQ(records[0].level, "ERROR");
        EXPECT_EQ(records[0].function, "HalvernFramework::NetSDK::GetLocalInterfacesV6");
    }
}
