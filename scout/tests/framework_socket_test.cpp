// Sockets on loopback: the open, bind and option rules, ownership of the
// system socket, error translation and the resolver's literal path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "scout/framework/Cmn/NetSDK/SDatagramSocket.h"
#include "scout/framework/Cmn/NetSDK/SResolver.h"
#include "support/framework_log_capture.h"

using namespace HalvernFramework;
using namespace HalvernFramework::NetSDK;

namespace {

// fcntl with F_GETFD returns -1 for a descriptor that is not open. This shows whether the wrapper
// closed or released the system socket.
bool DescriptorOpen(SOCKET s)
{
    return fcntl(s, F_GETFD) != -1;
}

// 0x7F000001 is 127.0.0.1.
SEndpoint Loopback(unsigned short port)
{
    return SEndpoint(SIPAddress(0x7F000001u), port);
}

}  // namespace

TEST(FrameworkSocket, CallsOnTheWrongStateAreMisuse)
{
    SDatagramSocket socket;
    int value = 0;
    bool flag = false;
    SEndpoint endpoint;
    // Before any open, option and endpoint calls all report MISUSE.
    EXPECT_EQ(socket.setSockOpt(SOL_SOCKET, SO_BROADCAST, 1), SNetRes::MISUSE);
    EXPECT_EQ(socket.getSockOpt(SOL_SOCKET, SO_BROADCAST, value), SNetRes::MISUSE);
    EXPECT_EQ(socket.getBroadcast(flag), SNetRes::MISUSE);
    EXPECT_EQ(socket.getLocalEndpoint(endpoint), SNetRes::MISUSE);
    ASSERT_EQ(socket.open(SNet::IPv4), SNetRes::SUCCESS);
    // Opening a socket that is already open is also MISUSE, while option calls now succeed.
    EXPECT_EQ(socket.open(SNet::IPv4), SNetRes::MISUSE);
    EXPECT_EQ(socket.setBroadcast(true), SNetRes::SUCCESS);
    ASSERT_EQ(socket.getBroadcast(flag), SNetRes::SUCCESS);
    EXPECT_TRUE(flag);
}

TEST(FrameworkSocket, BindingABusyPortKeepsTheSocketsFormerState)
{
    framework_test::LogCapture capture;
    SDatagramSocket holder;
    // bind opens an unopened socket by itself, and port 0 lets the system pick a free port, which
    // is then read back.
    ASSERT_EQ(holder.bind(Loopback(0), false), SNetRes::SUCCESS);
    SEndpoint taken;
    ASSERT_EQ(holder.getLocalEndpoint(taken), SNetRes::SUCCESS);
    EXPECT_EQ(taken.address(), SIPAddress(0x7F000001u));
    ASSERT_NE(taken.port(), 0);

    SDatagramSocket closed;
    // A bind that fails on a socket it opened itself closes that socket again. A socket opened
    // beforehand stays open after the same failure.
    EXPECT_EQ(closed.bind(taken, false), SNetRes::ADDRESS_ERROR);
    EXPECT_FALSE(closed.isOpen());  // opened by the call, closed again

    SDatagramSocket open;
    ASSERT_EQ(open.open(SNet::IPv4), SNetRes::SUCCESS);
    EXPECT_EQ(open.bind(taken, false), SNetRes::ADDRESS_ERROR);
    EXPECT_TRUE(open.isOpen());

    // Each failed bind logs one line, two in all, at TRACE level despite the ERROR text, under the
    // HF_NET_SDK category.
    const auto lines = capture.matching("[ERROR] NET SSocket::bindSocket: bind error: 10048");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, "TRACE");
    EXPECT_EQ(lines[0].category, "HF_NET_SDK");
    EXPECT_EQ(lines[0].function, "HalvernFramework::NetSDK::SSocket::bindSocket");

    SDatagramSocket reusing;
    // Passing true as the second argument sets address reuse, which reads back as true.
    ASSERT_EQ(reusing.bind(Loopback(0), true), SNetRes::SUCCESS);
    bool reuse = false;
    ASSERT_EQ(reusing.getReuseAddress(reuse), SNetRes::SUCCESS);
    EXPECT_TRUE(reuse);
}

TEST(FrameworkSocket, DetachHandsTheSocketOverAndAttachClosesTheOldOne)
{
    SOCKET handed = INVALID_SOCKET;
    {
        SDatagramSocket socket;
        ASSERT_EQ(socket.open(SNet::IPv6), SNetRes::SUCCESS);
        // detach returns the handle and leaves the wrapper closed. The descriptor check after the
        // scope shows that the destructor did not close it.
        handed = socket.detach();
        EXPECT_FALSE(socket.isOpen());
    }
    ASSERT_TRUE(DescriptorOpen(handed));

    SDatagramSocket owner;
    ASSERT_EQ(owner.open(SNet::IPv4), SNetRes::SUCCESS);
    const SOCKET previous = owner.handle();
    // attach closes the handle the wrapper held before taking the new one.
    owner.attach(handed);
    EXPECT_FALSE(DescriptorOpen(previous));
    EXPECT_EQ(owner.handle(), handed);
    owner.close();
    EXPECT_FALSE(DescriptorOpen(handed));
    EXPECT_FALSE(owner.isOpen());
}

TEST(FrameworkSocket, ErrorTranslation)
{
    struct Case {
        int error;
        SNetRes::E result;
    };
    const Case cases[] = {
        {0, SNetRes::SUCCESS},
        {WSAEFAULT, SNetRes::MISUSE},
        {WSAEINVAL, SNetRes::MISUSE},
        {WSAEMSGSIZE, SNetRes::MISUSE},
        {WSAEISCONN, SNetRes::MISUSE},
        {WSAENOPROTOOPT, SNetRes::NOT_SUPPORTED},
        {WSAEPROTONOSUPPORT, SNetRes::NOT_SUPPORTED},
        {WSAESOCKTNOSUPPORT, SNetRes::NOT_SUPPORTED},
        {WSAEOPNOTSUPP, SNetRes::NOT_SUPPORTED},
        {WSAEAFNOSUPPORT, SNetRes::NOT_SUPPORTED},
        {WSAEADDRINUSE, SNetRes::ADDRESS_ERROR},
        {WSAEADDRNOTAVAIL, SNetRes::ADDRESS_ERROR},
        {WSAENETUNREACH, SNetRes::NO_CONNECTION},
        {WSAENETRESET, SNetRes::NO_CONNECTION},
        {WSAECONNABORTED, SNetRes::NO_CONNECTION},
        {WSAECONNRESET, SNetRes::NO_CONNECTION},
        {WSAENOTCONN, SNetRes::NO_CONNECTION},
        {WSAESHUTDOWN, SNetRes::NO_CONNECTION},
        {WSAECONNREFUSED, SNetRes::NO_CONNECTION},
        {WSAEHOSTDOWN, SNetRes::NO_CONNECTION},
        {WSAEHOSTUNREACH, SNetRes::NO_CONNECTION},
        {WSAETIMEDOUT, SNetRes::TIMEOUT},
        {WSAENETDOWN, SNetRes::UNKNOWN},
        {12345, SNetRes::UNKNOWN},
    };
    // Each system error maps to exactly one result. Codes outside the table, such as 12345, map to
    // UNKNOWN.
    for (const Case& c : cases)
        EXPECT_EQ(SSocket::TranslateError(c.error), c.result) << c.error;
    EXPECT_STREQ(SNetRes::ToString(SNetRes::NO_CONNECTION), L"NO_CONNECTION");
    EXPECT_STREQ(SNetRes::ToString(7), L"UNDEFINED");
}

TEST(FrameworkResolver, LiteralsResolveWithoutALookUpAndAnEmptyNameIsMisuse)
{
    framework_test::LogCapture capture;
    std::vector<SHostEntry> entries(3);
    // An empty name is MISUSE, and the vector's three prepared entries are cleared.
    EXPECT_EQ(SResolver(SNet::PROTOCOL_ANY).resolveHost(HFString(), entries), SNetRes::MISUSE);
    EXPECT_TRUE(entries.empty());

    // A bracketed IPv6 literal with a zone index gives one entry that prints back unchanged and
    // carries the resolver's protocol.
    ASSERT_EQ(SResolver(SNet::PROTOCOL_UDP).resolveHost(HFString(L"[fe80::1%2]"), entries), SNetRes::SUCCESS);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].endpoint.toString().view(), L"[fe80::1%2]");
    EXPECT_EQ(entries[0].protocol, SNet::PROTOCOL_UDP);

    SIPAddress address;
    ASSERT_TRUE(SIPAddress::FromStringOrHostName(HFString(L"10.1.2.3"), address));
    EXPECT_EQ(address, SIPAddress(0x0A010203u));
    // The literal paths write no log records.
    EXPECT_TRUE(capture.records().empty());
}
