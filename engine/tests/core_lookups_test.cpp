// The SNMP community of printer ports, name resolution and the small parsers
// of the engine's network helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/NetworkHelpers.h"
#include "sim/harness/TempRegistry.h"
#include "win/registry.h"

using tessel::harness::TempRegistry;

namespace {

// Each port of a print monitor is a subkey under its Ports key; these are two monitors' lists.
const wchar_t kStandardPorts[] = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";
const wchar_t kOtherPorts[] = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\HP Standard TCP/IP Port\\Ports\\";

class PortCommunities : public ::testing::Test {
protected:
    // Writes the three values the lookup reads for a port.
    void AddPort(const wchar_t* ports, const wchar_t* name, const std::wstring& ip, const std::wstring& host,
                 const std::wstring& community)
    {
        const std::wstring key = std::wstring(ports) + name;
        ASSERT_TRUE(TempRegistry::SetText(HKEY_LOCAL_MACHINE, key.c_str(), L"IPAddress", ip));
        ASSERT_TRUE(TempRegistry::SetText(HKEY_LOCAL_MACHINE, key.c_str(), L"HostName", host));
        ASSERT_TRUE(TempRegistry::SetText(HKEY_LOCAL_MACHINE, key.c_str(), L"SNMP Community", community));
    }

    TempRegistry registry;
};

}  // namespace

TEST_F(PortCommunities, ThePortOfTheAddressGivesItsCommunity)
{
    // Prefilled so the test shows what a call writes and what it leaves untouched.
    wchar_t out[32] = L"untouched";
    // With no ports at all, the call still succeeds and gives public.
    EXPECT_EQ(GetPortSNMPCommunity(L"192.0.2.10", out, 32), 1);
    EXPECT_STREQ(out, L"public") << "no ports at all";

    AddPort(kStandardPorts, L"IP_192.0.2.10", L"192.0.2.10", L"", L"first");
    AddPort(kStandardPorts, L"ByName", L"", L"localhost", L"by-name");
    AddPort(kOtherPorts, L"IP_192.0.2.20", L"192.0.2.20", L"", L"second monitor");
    // This community has 34 characters, more than a 32-character buffer can hold with its
    // terminator.
    AddPort(kStandardPorts, L"Long", L"192.0.2.30", L"", L"a community too long for the buffer");
    EXPECT_EQ(GetPortSNMPCommunity(L"192.0.2.10", out, 32), 1);
    EXPECT_STREQ(out, L"first");
    // An empty address falls back to the port's host name.
    EXPECT_EQ(GetPortSNMPCommunity(L"127.0.0.1", out, 32), 1);
    EXPECT_STREQ(out, L"by-name");
    EXPECT_EQ(GetPortSNMPCommunity(L"localhost", out, 32), 1) << "the address asked is resolved too";
    EXPECT_STREQ(out, L"by-name");
    EXPECT_EQ(GetPortSNMPCommunity(L"192.0.2.20", out, 32), 1);
    EXPECT_STREQ(out, L"second monitor");
    EXPECT_EQ(GetPortSNMPCommunity(L"192.0.2.99", out, 32), 1);
    EXPECT_STREQ(out, L"public");
    // A community that does not fit is not found; the other monitor's ports have none.
    EXPECT_EQ(FindPortCommunity(kStandardPorts, L"192.0.2.30", out, 32), 0);
    EXPECT_EQ(GetPortSNMPCommunity(L"192.0.2.30", out, 32), 1);
    EXPECT_STREQ(out, L"public");

    wcscpy(out, L"untouched");
    EXPECT_EQ(GetPortSNMPCommunity(L"192.0.2.10", out, 7), 0) << "a capacity of 7 or less";
    EXPECT_EQ(GetPortSNMPCommunity(nullptr, out, 32), 0);
    EXPECT_STREQ(out, L"untouched");
}

TEST(NetworkHelpers, ResolutionOfNumericAddressesAndLocalNames)
{
    wchar_t wide[256] = {};
    // A numeric address comes back unchanged, IPv4 or IPv6.
    EXPECT_EQ(ResolveHostToAddressW(L"192.0.2.7", wide), 1);
    EXPECT_STREQ(wide, L"192.0.2.7");
    EXPECT_EQ(ResolveHostToAddressW(L"fd77::5", wide), 1) << "an IPv6 address when there is no IPv4 one";
    EXPECT_STREQ(wide, L"fd77::5");
    char narrow[256] = {};
    EXPECT_EQ(ResolveHostToAddressA("localhost", narrow), 1);
    EXPECT_STREQ(narrow, "127.0.0.1") << "the IPv4 answer first";
    EXPECT_EQ(ResolveHostToAddressA(nullptr, narrow), 0);
}

TEST(NetworkHelpers, TwoDigitNumbers)
{
    struct Case {
        const wchar_t* text;
        int base;
        int value;
    };
    // Two digits in the given base: 1F is 1 × 16 + 15 = 31; 77 in base 8 is 7 × 8 + 7 = 63; a
    // digit outside the base, as in 78 or 12, gives 0.
    const Case cases[] = {
        {L"1F", 16, 31}, {L"A0", 16, 160}, {L"a1", 16, 1},  // a lower-case digit adds nothing
        {L"77", 8, 63},  {L"78", 8, 0},    {L"10", 2, 2},  {L"12", 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTwoDigits(c.text, c.base), c.value) << c.text << " base " << c.base;
}

TEST(NetworkHelpers, MinimumFileSize)
{
    char name[] = "/tmp/minimum-size-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    fwrite(std::string(29, 'x').data(), 1, 29, file);
    // Flushed so the file's size on disk holds all 29 bytes when it is checked.
    fflush(file);
    // Widening each char is enough for this ASCII path.
    const std::wstring path(name, name + strlen(name));
    // 29 bytes are too few; one more byte makes 30, which is enough, and a removed file gives 0.
    EXPECT_EQ(HasMinimumFileSize(path.c_str()), 0);
    fputc('x', file);
    fclose(file);
    EXPECT_EQ(HasMinimumFileSize(path.c_str()), 1);
    remove(name);
    EXPECT_EQ(HasMinimumFileSize(path.c_str()), 0);
}
