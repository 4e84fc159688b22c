// The device classes as the framework's users reach them: through the
// library's export table only.
#include <gtest/gtest.h>

#include <string>

#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/STCPDeviceInfo.h"
#include "hfdll/Common/Net/SUDPPairDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "hfdll/NetSDK/SResolver.h"
#include "hfdll/NetSDK/SServerSocket.h"

using namespace HalvernFramework::Common;
using namespace HalvernFramework::NetSDK;
using String = HalvernFramework::Inner::THFString<wchar_t>;

TEST(ExportedDevices, FacadeOverTcp)
{
    SServerSocket server;
    // Port 0 lets the system pick a free port, and getLocalEndpoint then reads back the one
    // chosen.
    ASSERT_EQ(SNetRes::SUCCESS, server.bind(SEndpoint(SIPAddress::Loopback(SNet::IPv4), 0), false));
    ASSERT_EQ(SNetRes::SUCCESS, server.listen(1));
    SEndpoint at;
    ASSERT_EQ(SNetRes::SUCCESS, server.getLocalEndpoint(at));

    SHostEntry host;
    ASSERT_EQ(SNetRes::SUCCESS, SResolver().resolveHostSingle(String(L"127.0.0.1"), host));
    // The resolved loopback address, rendered as text, and the listener's port form the TCP device
    // description.
    Net::STCPDeviceInfo info(&host.endpoint().address().toString(false)[0], at.port());
    SDevice device;
    SEmptyDeviceCallback callback;
    device.setCallback(&callback);
    ASSERT_EQ(SDeviceRes::SUCCESS, device.open(info));
    SStreamSocket printer;
    // The device connects during open, so the pending connection is accepted only afterwards; the
    // backlog of 1 holds it until then.
    ASSERT_EQ(SNetRes::SUCCESS, server.accept(printer));
    uint32_t count = 0;
    ASSERT_EQ(SDeviceRes::SUCCESS, device.write("PJL", 3, count, true));
    char buffer[3];
    // count is reused: receive overwrites it with the number of bytes actually read, and the next
    // check uses that number.
    ASSERT_EQ(SNetRes::SUCCESS, printer.receive(buffer, 3, 1000, count));
    EXPECT_EQ("PJL", std::string(buffer, count));
    EXPECT_STREQ(L"SUCCESS", SDeviceRes::ToString(SDeviceRes::SUCCESS));
}

TEST(ExportedDevices, DescriptionsCreateAndDeletePorts)
{
    const Net::SUDPPairDeviceInfo pair(L"", 1, 2, 3, 4);
    const USB::SUSBDeviceInfo usb;
    // The named library does not exist, yet createPort still has to return a port object.
    const DM::SDMDeviceInfo dm(1, 2, L"M", DM::SDMDeviceInfo::SELECT_BY_OS, String(L"NoSuchLibrary.dll"), 0x20);
    const ISDeviceInfo* infos[] = {&pair, &usb, &dm};
    // Each description builds its own kind of port. None of them is open, and each port is handed
    // back to the description that created it.
    for (const ISDeviceInfo* info : infos) {
        ISDevicePort* port = info->createPort();
        ASSERT_NE(nullptr, port);
        EXPECT_FALSE(port->isOpened());
        info->deletePort(port);
    }
}
