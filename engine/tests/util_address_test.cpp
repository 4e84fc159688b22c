/*
 * Unit tests of the address helpers: IPv4 and IPv6 syntax checks, splitting and mask arithmetic,
 * the validators with the exact messages they leave, NetworkSettingsInput's combined check and
 * name look-up. Each table test prints the failing text with its assertion. The last test forks a
 * child into an empty network namespace so that a failing name look-up never sends a query off the
 * machine.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/util/AddressUtil.h"
#include "engine/util/NetworkSettingsInput.h"

TEST(Address, IsValidIPv4Address)
{
    struct Case {
        const wchar_t* text;
        bool noLeadingZero;
        bool valid;
    } cases[] = {
        {L"1.2.3.4", false, true},           {L"1.2.3", false, false},      {L"1.2.3.4.5", false, false},
        {L"256.1.1.1", false, false},        {L"1.2.3.1000", false, false}, {L"1.2.3.256", false, false},
        {L"10.20.30.", false, false},  // three groups only
        {L"01.2.3.4", false, true},          {L"01.2.3.4", true, false},    {L"1.02.3.4", true, true},
        {L"1..2.3.4", false, false},         {L"1.2.3.a", false, false},    {L"255.255.255.255", false, true},
        {L"192.168.100.200x", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidIPv4Address(c.text, c.noLeadingZero), c.valid) << c.text;
    EXPECT_FALSE(IsValidIPv4Address(nullptr, false));
}

TEST(Address, IsIPv6Address)
{
    struct Case {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"fe80::1", true},
        {L"FE80::1", true},  // upper-case hexadecimal
        {L"fe80::ABcd:1", true},
        {L"fe80::1%12", true},
        {L"fe80::1%1234", true},
        {L"fe80::1%eth0", true},
        {L"2001:db8::1", true},
        {L"2001:db8:0:0:0:0:0:1", true},  // the full form
        {L"2001:0db8:0000:0000:0000:ff00:0042:8329", true},
        {L"3fff::", true},  // ends in "::"
        {L"fe80::", true},
        {L"2001:db8:1:2:3:4:5::", true},
        {L"2001::%eth0", true},
        {L"2001:db8::1:", false},            // ends in a single colon
        {L"2001:db8:1:2:3:4:5:6::", false},  // eight groups and "::"
        {L"2001:::", false},
        {L"::1", false},
        {L"ff02::1", false},
        {L"fe80::g", false},  // not hexadecimal
        {L"2001:db8::zz", false},
        {L"2001:db8::12345", false},  // five digits in a group
        {L"2001:db8::1::2", false},
        {L"2001:::1", false},
        {L"2001:db8:0:0:0:0:1", false},  // seven groups without "::"
        {L"2001:db8:0:0:0:0:0:0:1", false},
        {L"2001:db8::1%", false},
        {L"2001:db8::1.2.3.4", false},
        {L"1.2.3.4", false},
        {L"2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIPv6Address(c.text), c.valid) << c.text;
    EXPECT_FALSE(IsIPv6Address(nullptr));

    // As with IsIPv6Address above, loopback and ff02 multicast are refused, here in upper case as
    // well, while link-local fe80 passes.
    EXPECT_FALSE(IsOrdinaryIPv6Address(L"::1"));
    EXPECT_FALSE(IsOrdinaryIPv6Address(L"FF02::2"));
    EXPECT_TRUE(IsOrdinaryIPv6Address(L"fe80::1"));

    CString scoped = L"fe80::1%4";
    // StripScopeId returns 1 when it cut off a "%..." suffix; the second call shows that a text
    // without one is left as it is.
    EXPECT_EQ(StripScopeId(&scoped), 1);
    EXPECT_STREQ(scoped, L"fe80::1");
    StripScopeId(&scoped);
    EXPECT_STREQ(scoped, L"fe80::1");
}

TEST(Address, CharacterClassesAndMaskOctets)
{
    EXPECT_TRUE(IsDigitChar(L'7'));
    EXPECT_FALSE(IsDigitChar(L'a'));
    // The hex class here takes lower-case letters, even 'z', and not upper-case ones.
    EXPECT_TRUE(IsHexAlnumChar(L'z'));
    EXPECT_FALSE(IsHexAlnumChar(L'A'));
    for (int octet : {0, 128, 192, 224, 240, 248, 252})
        EXPECT_TRUE(IsValidMaskOctet(octet)) << octet;
    // 255 and 254 are no mask octets for this check, just like 1 and 127.
    for (int octet : {1, 127, 254, 255})
        EXPECT_FALSE(IsValidMaskOctet(octet)) << octet;
}

TEST(Address, SplittingAndMaskArithmetic)
{
    int a = -1, b = -1, c = -1, d = -1;
    // The empty group in "1..2.3.4" does not make the split fail; the four outputs still add up to
    // 10.
    EXPECT_TRUE(SplitIPv4Address(L"1..2.3.4", &a, &b, &c, &d));
    EXPECT_EQ(a + b + c + d, 10);
    // Too few groups return false yet fill in what was found: a becomes 7 and the missing c
    // becomes 0.
    EXPECT_FALSE(SplitIPv4Address(L"7.8", &a, &b, &c, &d));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(c, 0);

    CString w = L"old", x, y, z;
    // The text outputs are overwritten, not kept: w goes from "old" to "9" and x comes back empty.
    EXPECT_FALSE(SplitIPv4Text(L"9", &w, &x, &y, &z));
    EXPECT_STREQ(w, L"9");
    EXPECT_STREQ(x, L"");

    CString network, broadcast;
    // The network address is the AND of address and mask: 130 AND 128 = 128 in the last octet.
    ASSERT_TRUE(GetNetworkAddress(L"192.168.17.130", L"255.255.255.128", &network));
    EXPECT_STREQ(network, L"192.168.17.128");
    // The broadcast sets the host bits: 128 OR 127 (the inverse of the mask's 128) = 255.
    ASSERT_TRUE(GetBroadcastAddress(L"255.255.255.128", network, &broadcast));
    EXPECT_STREQ(broadcast, L"192.168.17.255");
    // A two-group address makes the calculation fail.
    EXPECT_FALSE(GetNetworkAddress(L"192.168", L"255.255.255.0", &network));
}

TEST(Address, ValidatorsAndTheirMessages)
{
    CString message = L"Earlier. ";
    // The gateway validator appends its message to what message already held, here "Earlier. ".
    EXPECT_FALSE(ValidateGatewayAddress(L"0.1.2.3", &message));
    EXPECT_STREQ(message, L"Earlier. Gateway address starting with; 0 ;are not valid.Please specify a value between 1 "
                          L"and 223.");
    message.Empty();
    EXPECT_FALSE(ValidateGatewayAddress(L"192.168.1.255", &message));
    EXPECT_STREQ(message, L"Gateway address ending with; 255 ;are not valid.Please specify a value between 1 and 254.");

    // ValidateIPAddressRange lets 127 through, while ValidateIPAddress refuses it and replaces the
    // message instead of appending to it.
    message = L"untouched";
    EXPECT_TRUE(ValidateIPAddressRange(L"127.0.0.1", &message));
    EXPECT_STREQ(message, L"untouched");
    EXPECT_FALSE(ValidateIPAddress(L"127.0.0.1", &message));
    EXPECT_STREQ(message, L"IP addresses starting with 127 are not valid because they are reserved for loopback "
                          L"addresses.Please specify some other valid value between 1 and 223.");
    EXPECT_FALSE(ValidateWifiIPAddress(L"10.1.1", &message));
    EXPECT_STREQ(message, L"The Wifi IP address must consist of 4 numbers from 0 to 255,separated by periods.");

    message = L"untouched";
    // An empty primary DNS is accepted, and passing validators leave the message untouched.
    EXPECT_TRUE(ValidatePrimaryDNS(L"", &message));
    EXPECT_TRUE(ValidateSecondaryDNS(L"8.8.4.4", &message));
    EXPECT_STREQ(message, L"untouched");
    EXPECT_FALSE(ValidatePrimaryDNS(L"224.0.0.1", &message));
}

TEST(Address, SubnetMasks)
{
    for (const wchar_t* mask : {L"255.255.255.0", L"255.255.255.252", L"255.255.0.0", L"255.0.0.0", L"255.128.0.0"}) {
        CString message = L"untouched";
        EXPECT_TRUE(ValidateSubnetMask(mask, &message)) << mask;
        EXPECT_STREQ(message, L"untouched");
    }
    for (const wchar_t* mask : {L"255.255.255.255", L"255.255.254.0", L"255.0.255.0", L"0.0.0.0"}) {
        CString message;
        EXPECT_FALSE(ValidateSubnetMask(mask, &message)) << mask;
        EXPECT_STREQ(message, L"Invalid subnet mask");
    }
    CString message;
    // A mask with three groups gets the format message, not the generic one.
    EXPECT_FALSE(ValidateSubnetMask(L"255.255.255", &message));
    EXPECT_STREQ(message, L"The subnet mask must consist of 4 numbers from 0 to 255,separated by periods.");
}

TEST(Address, CombinationsAndSettings)
{
    const wchar_t* kCombination = L"The combination of IP address and subnet mask is invalid.Please enter a valid "
                                  L"combination of IP address and subnet mask.";
    CString message = L"x";
    EXPECT_FALSE(ValidateIPMaskCombination(L"192.168.1.0", L"255.255.255.0", &message));
    EXPECT_STREQ(message, kCombination);
    EXPECT_FALSE(ValidateIPMaskCombination(L"192.168.1.255", L"255.255.255.0", &message));
    EXPECT_TRUE(ValidateIPMaskCombination(L"192.168.1.7", L"255.255.255.0", &message));
    EXPECT_STREQ(message, L"");

    NetworkSettingsInput input{L"192.168.1.7", L"255.255.255.0", L"192.168.2.1"};
    bool askContinue = false;
    EXPECT_FALSE(input.Validate(&message, &askContinue));
    EXPECT_TRUE(askContinue);
    EXPECT_STREQ(message, L"The gateway is not on the same network segment that is defined by IP address and subnet "
                          L"mask. Do you want to continue?");

    input.gateway = L"192.168.1.1";
    EXPECT_TRUE(input.Validate(&message, &askContinue));
    EXPECT_FALSE(askContinue);
    EXPECT_STREQ(message, L"");

    input.subnetMask = L"255.255.254.0";
    // An invalid mask fails outright, with askContinue false.
    EXPECT_FALSE(input.Validate(&message, &askContinue));
    EXPECT_FALSE(askContinue);
    EXPECT_STREQ(message, L"Invalid subnet mask");
}

TEST(Address, NumericAddressesAreGivenBackAsTheyAre)
{
    CString address = L"unchanged";
    EXPECT_EQ(GetIPAddressFromName(L"192.0.2.44", &address), S_OK);
    EXPECT_STREQ(address, L"192.0.2.44");
    // The trailing newline does not stop localhost from resolving.
    EXPECT_EQ(GetIPAddressFromName(L"localhost\n", &address), S_OK);
    EXPECT_STREQ(address, L"127.0.0.1");
    address = L"unchanged";
    EXPECT_EQ(GetIPAddressFromName(L"", &address), E_FAIL);
    EXPECT_STREQ(address, L"") << "a failed look-up leaves no stale address";
}

// Names that are not in the hosts file are looked up in a network namespace
// of a child's own, so that no query leaves this machine.
TEST(Address, UnknownNamesFailInsideAnEmptyNetwork)
{
    // The child reports through its exit status: 0 passes, 1 the look-up failed, 2 no namespace, 3
    // the local addresses; _exit skips the atexit handlers and the stdio buffers copied from the
    // parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A plain network namespace needs privilege; creating a user namespace along with it lets
        // an unprivileged run do the same.
        if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(2);
        CString address = L"unchanged";
        if (GetIPAddressFromName(L"printer-nowhere.invalid", &address) != E_FAIL || !address.IsEmpty())
            _exit(1);
        std::vector<CString> local;
        const HRESULT hr = GetLocalIPAddresses(L"", &local);
        // The host name resolves only when the hosts file has it.
        if (hr == S_OK && local.empty())
            _exit(3);
        _exit(0);
    }
    int status = 0;
    // A child that dies by a signal fails WIFEXITED instead of passing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
