// What the device and network classes report, read from the debugger output
// that this folder's "Debug.ini" turns on for their modules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/SUDPDeviceInfo.h"
#include "hfdll/Common/Net/SUDPPairDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/NetSDK/SDatagramSocket.h"
#include "hfdll/NetSDK/SServerSocket.h"
#include "hfdll/NetSDK/SStreamSocket.h"
#include "hfdll/tests/support/PortHolder.h"
#include "tessel/debug.h"
#include "win/debug.h"

using namespace HalvernFramework::Common;
using namespace HalvernFramework::NetSDK;
using String = HalvernFramework::Inner::THFString<wchar_t>;

namespace {

// Makes the protected canReceive public so the test can call it directly.
class ProbedStream : public SStreamSocket {
public:
    using SStreamSocket::canReceive;
};

// Each test searches the debugger messages held by capture.
class Reports : public ::testing::Test {
protected:
    // The report lines so far that contain text.
    std::vector<std::wstring> lines(const std::wstring& text) const
    {
        std::vector<std::wstring> found;
        // Matches by substring, so an expected text may be only part of a report line.
        for (const std::wstring& line : capture.Messages())
            if (line.find(text) != std::wstring::npos)
                found.push_back(line);
        return found;
    }
    bool saw(const std::wstring& line) const { return !lines(line).empty(); }

    tessel::platform::DebugOutputCapture capture;
};

// Port 0 asks the system for any free port on the IPv4 loopback address.
SEndpoint Loopback(unsigned short port = 0)
{
    return SEndpoint(SIPAddress::Loopback(SNet::IPv4), port);
}

}  // namespace

TEST_F(Reports, SocketWaitsThatTimeOut)
{
    SServerSocket server;
    ASSERT_EQ(SNetRes::SUCCESS, server.bind(Loopback(), false));
    ASSERT_EQ(SNetRes::SUCCESS, server.listen(1));
    SEndpoint at;
    ASSERT_EQ(SNetRes::SUCCESS, server.getLocalEndpoint(at));
    ProbedStream client;
    ASSERT_EQ(SNetRes::SUCCESS, client.connect(at, 1000));
    EXPECT_TRUE(saw(L"NET SStreamSocket::connect: connected\r\n"));
    // A wait of zero on a connected socket with no pending data yields TIMEOUT, and this is
    // reported as an error line.
    EXPECT_EQ(SNetRes::TIMEOUT, client.canReceive(0));
    EXPECT_TRUE(saw(L"[ERROR] NET SSocket::canReceive: timeout\r\n"));
}

TEST_F(Reports, UdpReadsDumpTheBytesReceived)
{
    SDatagramSocket printer;
    ASSERT_EQ(SNetRes::SUCCESS, printer.bind(Loopback(), false));
    SEndpoint printerAt;
    ASSERT_EQ(SNetRes::SUCCESS, printer.getLocalEndpoint(printerAt));
    Net::SUDPDeviceInfo info(L"127.0.0.1", printerAt.port());
    PortHolder port(info.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->open());
    uint32_t count = 0;
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->write("ping", 4, count, 1000));
    // The write report shows the four bytes in hex, followed by an ellipsis.
    EXPECT_TRUE(saw(L"SUDPDevicePort::write buffer: 4 bytes: 70 69 6e 67..."));
    char buffer[64];
    SEndpoint from;
    // from records the port's source endpoint, so the reply goes back to the port's own socket.
    ASSERT_EQ(SNetRes::SUCCESS, printer.receiveFrom(buffer, sizeof(buffer), 1000, count, &from));
    ASSERT_EQ(SNetRes::SUCCESS, printer.sendTo("pong!", 5, 1000, from, count));
    ASSERT_EQ(SDevicePortRes::SUCCESS, port->read(buffer, sizeof(buffer), count, 1000));
    // The peer sends 5 bytes into a 64-byte buffer, so the dump must list 5 bytes, not 64.
    EXPECT_TRUE(saw(L"SUDPDevicePort::read buffer: 5 bytes: 70 6f 6e 67 21...\r\n"))
        << "the bytes received, not the whole buffer";
    EXPECT_TRUE(saw(L"SUCCESS: SUDPDevicePort::read\r\n"));

    // The pair's incoming channel likewise.
    SDatagramSocket probe;
    // Binding to port 0 and then closing the socket yields a port number that is probably unused.
    // The pair uses it for its incoming channel.
    ASSERT_EQ(SNetRes::SUCCESS, probe.bind(Loopback(), false));
    SEndpoint free;
    ASSERT_EQ(SNetRes::SUCCESS, probe.getLocalEndpoint(free));
    probe.close();
    Net::SUDPPairDeviceInfo pairInfo(L"127.0.0.1", printerAt.port(), free.port(), printerAt.port(), 0);
    PortHolder pair(pairInfo.createPort());
    ASSERT_EQ(SDevicePortRes::SUCCESS, pair->open());
    // The printer sends straight to the freed port, so the pair's read sees data on its incoming
    // channel.
    ASSERT_EQ(SNetRes::SUCCESS, printer.sendTo("ok", 2, 1000, Loopback(free.port()), count));
    ASSERT_EQ(SDevicePortRes::SUCCESS, pair->read(buffer, sizeof(buffer), count, 1000));
    EXPECT_TRUE(saw(L"SUDPPairDevicePort::read buffer: 2 bytes: 6f 6b...\r\n"));
}

TEST_F(Reports, FacadeLoops)
{
    SDatagramSocket printer;
    ASSERT_EQ(SNetRes::SUCCESS, printer.bind(Loopback(), false));
    SEndpoint printerAt;
    ASSERT_EQ(SNetRes::SUCCESS, printer.getLocalEndpoint(printerAt));
    Net::SUDPDeviceInfo info(L"127.0.0.1", printerAt.port());
    SDevice device;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    uint32_t count = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write("ping", 4, count, false));
    // The report gives the starting offset 0 and the 4 bytes still to send.
    EXPECT_TRUE(saw(L"DEVICE WRITE: buffer = 0, remaining size = 4\r\n"));
    // Nothing is ever sent back, so after the 30 read timeout readOnce fails with TIMEOUT. The
    // facade logs both the request and the error.
    ASSERT_TRUE(device.setReadCommandTimeout(30));
    char buffer[8];
    EXPECT_EQ(SDeviceRes::TIMEOUT, device.readOnce(buffer, 8, count, false));
    EXPECT_TRUE(saw(L"DEVICE READ: remaining size = 8\r\n"));
    EXPECT_TRUE(saw(L"DEVICE READ: error: TIMEOUT\r\n"));
}

TEST_F(Reports, PortLibraryAndUsbPorts)
{
    // A library that cannot be loaded makes createPort log the failure, yet a port object still
    // comes back. open on that port then reports UNKNOWN.
    const DM::SDMDeviceInfo dm(1, 2, L"M", DM::SDMDeviceInfo::SELECT_BY_OS, String(L"NoSuchLibrary.dll"), 0x20);
    PortHolder dmPort(dm.createPort());
    EXPECT_TRUE(saw(L"ERROR: SDMDevicePort::loadDM (can't load 'NoSuchLibrary.dll')\r\n"));
    EXPECT_EQ(SDevicePortRes::UNKNOWN, dmPort->open());
    EXPECT_TRUE(saw(L"ERROR: SDMDevicePort::open (wrong module handle)\r\n"));
    uint32_t count = 0;
    char buffer[4];
    // This kind of port rejects endpoint-zero requests with NOT_SUPPORTED and logs them as such.
    EXPECT_EQ(SDevicePortRes::NOT_SUPPORTED, dmPort->requestOnEndpointZero(0, 0, 0, 0, buffer, 4, count, 0));
    EXPECT_TRUE(saw(L"NOT SUPPORTED: SDMDevicePort::requestOnEndpointZero\r\n"));

    USB::SUSBDeviceInfo usb;
    // A port type outside the enumeration still builds a port, and the log shows "UNKNOWN!" as its
    // type name.
    usb.setPortType(static_cast<USB::SUSBDeviceInfo::PortType>(7));
    PortHolder usbPort(usb.createPort());
    EXPECT_TRUE(saw(L"SUSBDevicePort::SUSBDevicePort - initialized port (UNKNOWN!)\r\n"));
    usb.setPortType(USB::SUSBDeviceInfo::OnlyEPZ);
    PortHolder epz(usb.createPort());
    EXPECT_TRUE(saw(L"SUSBDevicePort::SUSBDevicePort - initialized port (OnlyEPZ)\r\n"));
    String text;
    // A USB port has no local IP address, so the call returns false and logs NOT SUPPORTED.
    EXPECT_FALSE(epz->getLocalIpAddress(text));
    EXPECT_TRUE(saw(L"NOT SUPPORTED: SUSBDevicePort::getLocalIpAddress\r\n"));
}
