/*
 * Exercises the TCP, UDP and paired-UDP device ports over the loopback interface, both through the
 * port objects that each device description creates and through the SDevice wrapper. Peers are
 * real sockets bound to port 0, so the system picks free ports, and their endpoints are read back
 * and fed into the descriptions. A port must be opened before any transfer through it. Tests that
 * need an IPv6 loopback or a private network namespace skip when the host has none.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/STCPDeviceInfo.h"
#include "hfdll/Common/Net/SUDPDeviceInfo.h"
#include "hfdll/Common/Net/SUDPPairDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "hfdll/NetSDK/SDatagramSocket.h"
#include "sim/harness/TestNetwork.h"
#include "support/LoopbackPeers.h"
#include "support/PortHolder.h"

using namespace HalvernFramework::Common;
using namespace HalvernFramework::NetSDK;
using String = HalvernFramework::Inner::THFString<wchar_t>;

namespace {

// Copies the held text up to its first null character, so this relies on the String's storage
// ending in a null.
std::wstring PortText(const String& s)
{
    return std::wstring(&s[0]);
}

// A UDP socket on 127.0.0.1 and the port it got.
struct UdpPeer {
    // Binding to port 0 lets the system choose a free port, and getLocalEndpoint reads the chosen
    // port back into at.
    UdpPeer()
    {
        EXPECT_EQ(SNetRes::SUCCESS, socket.bind(SEndpoint(SIPAddress::Loopback(SNet::IPv4), 0), false));
        EXPECT_EQ(SNetRes::SUCCESS, socket.getLocalEndpoint(at));
    }
    SDatagramSocket socket;
    SEndpoint at;
};

// The probe socket closes on return, so the number it got is left unbound for the caller to bind,
// with nothing reserving it in between.
unsigned short FreeUdpPort()
{
    UdpPeer probe;
    return probe.at.port();
}

// Binding ::1 fails on hosts without an IPv6 loopback, which is all this checks.
bool HaveIPv6Loopback()
{
    SDatagramSocket probe;
    return probe.bind(SEndpoint(SIPAddress::Loopback(SNet::IPv6), 0), false) == SNetRes::SUCCESS;
}

}  // namespace

// None of the three descriptions can open with an empty address: open, read and write all report
// MISUSE and the port stays closed. The endpoint-zero control request is NOT_SUPPORTED for network
// ports in any case, while resetting the read buffer and closing still succeed on the unopened
// port.
TEST(NetPorts, EmptyAddressIsMisuse)
{
    Net::STCPDeviceInfo tcp(L"", 9100);
    Net::SUDPDeviceInfo udp(L"", 6000);
    Net::SUDPPairDeviceInfo pair(L"", 6000, 0, 6001, 0);
    const ISDeviceInfo* infos[] = {&tcp, &udp, &pair};
    for (const ISDeviceInfo* info : infos) {
        // The holder must convert to true, meaning createPort gave a port, before any call through
        // it.
        PortHolder port(info->createPort());
        ASSERT_TRUE(port);
        EXPECT_EQ(SDevicePortRes::MISUSE, port->open());
        EXPECT_FALSE(port->isOpened());
        uint32_t count = 0;
        char byte = 0;
        EXPECT_EQ(SDevicePortRes::MISUSE, port->write(&byte, 1, count, 0));
        EXPECT_EQ(SDevicePortRes::MISUSE, port->read(&byte, 1, count, 0));
        EXPECT_EQ(SDevicePortRes::NOT_SUPPORTED, port->requestOnEndpointZero(0, 0, 0, 0, &byte, 1, count, 0));
        EXPECT_TRUE(port->resetReadBuffer());
        EXPECT_TRUE(port->close()) << "closing a port that never opened";
        String text;
        EXPECT_FALSE(port->getLocalIpAddress(text));
    }
}

TEST(TcpPort, ExchangesThroughTheDevice)
{
    LoopbackListener listener;
    Net::STCPDeviceInfo info(L"127.0.0.1", listener.endpoint().port());
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    SStreamSocket printer;
    ASSERT_EQ(SNetRes::SUCCESS, listener.socket().accept(printer));

    // 300000 bytes is more than the 65536-byte default portion, so the write crosses several
    // portions; i * 7 cut to a byte gives a repeating pattern in which a dropped or reordered
    // chunk shows up.
    std::vector<unsigned char> image(300000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> received;
    // The printer side runs on its own thread because device.write blocks until every byte is
    // taken. The thread stops receiving once all bytes have arrived, a receive fails or a receive
    // returns zero bytes, and only then sends READY.
    std::thread reader([&] {
        unsigned char buffer[8192];
        uint32_t n = 0;
        while (received.size() < image.size() && printer.receive(buffer, sizeof(buffer), 5000, n) == SNetRes::SUCCESS &&
               n)
            received.insert(received.end(), buffer, buffer + n);
        uint32_t sent = 0;
        printer.send("READY", 5, 1000, sent);
    });
    uint32_t written = 0;
    EXPECT_EQ(SDeviceRes::SUCCESS, device.write(image.data(), static_cast<uint32_t>(image.size()), written, true));
    EXPECT_EQ(image.size(), written);
    char answer[5];
    uint32_t read = 0;
    // This read waits for the five-byte answer that the thread sends only after draining the
    // image, so the join comes after it.
    EXPECT_EQ(SDeviceRes::SUCCESS, device.read(answer, 5, read, true));
    reader.join();
    EXPECT_EQ(image, received);
    EXPECT_EQ(std::string("READY"), std::string(answer, read));

    String local;
    ASSERT_TRUE(device.getLocalIpAddress(local));
    EXPECT_EQ(L"127.0.0.1", PortText(local));
    SStaticBuffer<unsigned char, 4, 0> v4;
    ASSERT_TRUE(device.getLocalIpAddress(v4));
    EXPECT_EQ(127, v4[0]);
    EXPECT_EQ(1, v4[3]);
    SStaticBuffer<unsigned char, 16, 0> v6;
    EXPECT_FALSE(device.getLocalIpAddress(v6));
}

TEST(TcpPort, LostConnectionBreaksTheDevice)
{
    LoopbackListener listener;
    Net::STCPDeviceInfo info(L"127.0.0.1", listener.endpoint().port());
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    {
        SStreamSocket printer;
        ASSERT_EQ(SNetRes::SUCCESS, listener.socket().accept(printer));
        // The accepted socket is closed at the end of this block, so the device's connection is
        // already gone when it reads.
        ResetOnClose(printer);
    }
    char buffer[4];
    uint32_t read = 0;
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.read(buffer, 4, read, true));
    // After the connection fails the device still reports itself open, yet each transfer fails
    // with IO_ERROR until close is called.
    EXPECT_TRUE(device.isOpened()) << "broken";
    EXPECT_EQ(SDeviceRes::IO_ERROR, device.write("x", 1, read, true));
    EXPECT_TRUE(device.close());
    EXPECT_FALSE(device.isOpened());
}

TEST(TcpPort, OpenFailures)
{
    SEndpoint gone;
    {
        // The listener is destroyed at the end of this block, so its port no longer accepts and
        // the connect is refused, which the port reports as ACCESS_ERROR.
        LoopbackListener closed;
        gone = closed.endpoint();
    }
    Net::STCPDeviceInfo refused(L"127.0.0.1", gone.port());
    PortHolder port(refused.createPort());
    EXPECT_EQ(SDevicePortRes::ACCESS_ERROR, port->open());
    EXPECT_FALSE(port->isOpened());

    SilentListener silent;
    Net::STCPDeviceInfo quiet(L"127.0.0.1", silent.endpoint().port());
    // The connect time-out is 300 ms; the elapsed check accepts anything from 290 ms, 10 ms under
    // it.
    quiet.setConnectTimeout(300);
    PortHolder waiting(quiet.createPort());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SDevicePortRes::TIMEOUT, waiting->open());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_FALSE(waiting->isOpened());

    // The description was copied: later changes do not reach the port.
    LoopbackListener listener;
    Net::STCPDeviceInfo info(L"127.0.0.1", listener.endpoint().port());
    // createPort takes its own copy of the description, so clearing the address afterwards does
    // not stop the open.
    PortHolder copied(info.createPort());
    info.setIpAddress(L"");
    EXPECT_EQ(SDevicePortRes::SUCCESS, copied->open());
    EXPECT_EQ(SDevicePortRes::SUCCESS, copied->open()) << "already open";
    EXPECT_TRUE(copied->close());
    EXPECT_FALSE(copied->isOpened());
    EXPECT_EQ(SDevicePortRes::SUCCESS, copied->open()) << "opens again after close";
}

TEST(TcpPort, IPv6LocalAddress)
{
    if (!HaveIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback";
    SServerSocket server;
    ASSERT_EQ(SNetRes::SUCCESS, server.bind(SEndpoint(SIPAddress::Loopback(SNet::IPv6), 0), false));
    ASSERT_EQ(SNetRes::SUCCESS, server.listen(1));
    SEndpoint at;
    ASSERT_EQ(SNetRes::SUCCESS, server.getLocalEndpoint(at));
    Net::STCPDeviceInfo info(L"::1", at.port());
    PortHolder port(info.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->open());
    SStaticBuffer<unsigned char, 4, 0> v4;
    EXPECT_FALSE(port->getLocalIpAddress(v4));
    SStaticBuffer<unsigned char, 16, 0> v6;
    ASSERT_TRUE(port->getLocalIpAddress(v6));
    // ::1 is fifteen zero bytes followed by 1, so only the last byte is checked.
    EXPECT_EQ(1, v6[15]);
    String text;
    ASSERT_TRUE(port->getLocalIpAddress(text));
    EXPECT_EQ(L"::1", PortText(text));
}

// The device sends from a port the system chose; the printer replies to the from endpoint it saw,
// and readOnce returns what that one reply datagram holds.
TEST(UdpPort, ConnectedToThePrinter)
{
    UdpPeer printer;
    Net::SUDPDeviceInfo info(L"127.0.0.1", printer.at.port());
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    uint32_t count = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write("ping", 4, count, true));
    char buffer[64];
    SEndpoint from;
    ASSERT_EQ(SNetRes::SUCCESS, printer.socket.receiveFrom(buffer, sizeof(buffer), 1000, count, &from));
    EXPECT_EQ(std::string("ping"), std::string(buffer, count));
    ASSERT_EQ(SNetRes::SUCCESS, printer.socket.sendTo("pong!", 5, 1000, from, count));
    ASSERT_EQ(SDeviceRes::SUCCESS, device.readOnce(buffer, sizeof(buffer), count, true));
    EXPECT_EQ(std::string("pong!"), std::string(buffer, count));

    // A bound local port.
    const unsigned short local = FreeUdpPort();
    // This form takes the remote address and port plus a local port to bind, so the printer sees
    // the datagram arrive from exactly that port.
    Net::SUDPDeviceInfo bound(Net::SNetDeviceInfo(L"127.0.0.1", printer.at.port()), local);
    PortHolder port(bound.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->open());
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->write("x", 1, count, 1000));
    ASSERT_EQ(SNetRes::SUCCESS, printer.socket.receiveFrom(buffer, sizeof(buffer), 1000, count, &from));
    EXPECT_EQ(local, from.port());
    // Nothing is sent back, so the 50 ms read ends in TIMEOUT instead of blocking.
    EXPECT_EQ(SDevicePortRes::TIMEOUT, port->read(buffer, sizeof(buffer), count, 50));
}

TEST(UdpPairPort, WritesAndReadsOnSeparateChannels)
{
    UdpPeer printerIn;   // the printer's remote outgoing port: takes our writes
    UdpPeer printerOut;  // the printer's port: answers our reads
    const unsigned short local = FreeUdpPort();
    // Here the second argument is the printer port whose datagrams are read, the third the local
    // port they arrive on, the fourth the printer port that writes go to, and the last is left at
    // 0.
    Net::SUDPPairDeviceInfo info(L"127.0.0.1", printerOut.at.port(), local, printerIn.at.port(), 0);
    PortHolder port(info.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->open());
    EXPECT_TRUE(port->isOpened());

    uint32_t count = 0;
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->write("query", 5, count, 1000));
    char buffer[64];
    SEndpoint from;
    ASSERT_EQ(SNetRes::SUCCESS, printerIn.socket.receiveFrom(buffer, sizeof(buffer), 1000, count, &from));
    EXPECT_EQ(std::string("query"), std::string(buffer, count));
    // Writes leave from a second socket, so the printer sees a source port other than the bound
    // incoming one.
    EXPECT_NE(local, from.port()) << "written from the outgoing socket";

    ASSERT_EQ(SNetRes::SUCCESS,
              printerOut.socket.sendTo("reply", 5, 1000, SEndpoint(SIPAddress::Loopback(SNet::IPv4), local), count));
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->read(buffer, sizeof(buffer), count, 1000));
    EXPECT_EQ(std::string("reply"), std::string(buffer, count));

    // A datagram from the wrong printer port does not reach the incoming channel.
    ASSERT_EQ(SNetRes::SUCCESS,
              printerIn.socket.sendTo("stray", 5, 1000, SEndpoint(SIPAddress::Loopback(SNet::IPv4), local), count));
    // The stray datagram reaches the local incoming port but comes from printerIn rather than
    // printerOut, and the read does not deliver it.
    EXPECT_EQ(SDevicePortRes::TIMEOUT, port->read(buffer, sizeof(buffer), count, 50));

    String text;
    ASSERT_TRUE(port->getLocalIpAddress(text));
    EXPECT_EQ(L"127.0.0.1", PortText(text));
    EXPECT_TRUE(port->close());
    EXPECT_FALSE(port->isOpened());

    // The incoming port is taken: the open fails and leaves nothing open.
    UdpPeer holder;
    Net::SUDPPairDeviceInfo busy(L"127.0.0.1", printerOut.at.port(), holder.at.port(), printerIn.at.port(), 0);
    PortHolder failing(busy.createPort());
    EXPECT_EQ(SDevicePortRes::ACCESS_ERROR, failing->open());
    EXPECT_FALSE(failing->isOpened());
}

namespace {

// Runs inside a private network namespace and reports through its return value: 0 when both
// broadcast descriptions open, 1 when either fails, and 10 when a plain socket's connect to the
// broadcast address does not fail with UNKNOWN. In that last case a successful open would not show
// that the port enabled broadcast.
int OpenBroadcastPorts()
{
    Net::SUDPDeviceInfo single(L"255.255.255.255", 6000);
    Net::SUDPPairDeviceInfo pair(L"255.255.255.255", 6000, 0, 6001, 0);
    // Without broadcast enabled, a socket cannot be connected to this address.
    SDatagramSocket plain;
    if (plain.connect(SEndpoint(SIPAddress::Broadcast(), 6000)) != SNetRes::UNKNOWN)
        return 10;
    // Raw ports are used here rather than PortHolder, and each createPort is paired with
    // releasePort before the next one is made.
    ISDevicePort* port = single.createPort();
    const bool singleOpened = port->open() == SDevicePortRes::SUCCESS;
    port->releasePort();
    port = pair.createPort();
    const bool pairOpened = port->open() == SDevicePortRes::SUCCESS;
    port->releasePort();
    return singleOpened && pairOpened ? 0 : 1;
}

}  // namespace

TEST(UdpPort, BroadcastAddressGetsABroadcastSocket)
{
    // The kNoOwnNetwork result, which means no namespace could be made, is checked apart from the
    // function's own codes.
    const int result = tessel::harness::RunInOwnNetwork(OpenBroadcastPorts);
    if (result == tessel::harness::kNoOwnNetwork)
        GTEST_SKIP() << "no private network namespace";
    EXPECT_EQ(0, result);
}
