/*
 * Checks the device descriptions. It covers the timing values they share, with their defaults and
 * copies, and the identity carried between network, TCP, UDP and UDP-pair descriptions. It also
 * checks that ports copy the description when created, and the USB criteria with their defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/ISDevicePort.h"
#include "hfdll/Common/Net/STCPDeviceInfo.h"
#include "hfdll/Common/Net/SUDPDeviceInfo.h"
#include "hfdll/Common/Net/SUDPDevicePort.h"
#include "hfdll/Common/Net/SUDPPairDeviceInfo.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"

using namespace HalvernFramework::Common;

namespace {

std::wstring Text(const HalvernFramework::Inner::THFString<wchar_t>& s)
{
    return std::wstring(&s[0]);
}

// Collects the eight timing values in the order kDefaults and kSet use.
std::vector<uint32_t> Timing(const ISDeviceInfo& info)
{
    return {info.getConnectTimeout(),     info.getWriteCommandTimeout(),
            info.getReadCommandTimeout(), info.getBetweenWriteAndReadTimeout(),
            info.getWholeTimeout(),       info.getErrorRetryTimeout(),
            info.getErrorRetryCount(),    info.getDataPortionSize()};
}

// The defaults in Timing's order: connect, write, read, between write and read, whole, retry
// pause, retry count and portion size.
const std::vector<uint32_t> kDefaults = {60000, 5000, 5000, 0, 60000, 1000, 2, 65536};

void SetTiming(ISDeviceInfo& info)
{
    info.setConnectTimeout(1);
    info.setWriteCommandTimeout(2);
    info.setReadCommandTimeout(3);
    // The Pause setters store what the matching Timeout getters return, as the loop below checks.
    info.setBetweenWriteAndReadPause(4);
    info.setWholeTimeout(5);
    info.setErrorRetryPause(6);
    info.setErrorRetryCount(7);
    info.setDataPortionSize(8);
}

const std::vector<uint32_t> kSet = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

TEST(DeviceDescriptions, TimingDefaultsAndCopies)
{
    Net::SNetDeviceInfo net;
    Net::STCPDeviceInfo tcp(L"10.0.0.1", 9100);
    Net::SUDPPairDeviceInfo pair;
    USB::SUSBDeviceInfo usb;
    DM::SDMDeviceInfo dm;
    ISDeviceInfo* all[] = {&net, &tcp, &pair, &usb, &dm};
    // Every description starts from the same defaults and keeps each value set.
    for (ISDeviceInfo* info : all) {
        EXPECT_EQ(kDefaults, Timing(*info));
        SetTiming(*info);
        EXPECT_EQ(kSet, Timing(*info));
        EXPECT_EQ(4u, info->getBetweenWriteAndReadTimeout());
        EXPECT_EQ(6u, info->getErrorRetryTimeout());
    }
    EXPECT_EQ(kSet, Timing(Net::STCPDeviceInfo(tcp)));
    // A UDP description built from a network description takes over its timing.
    EXPECT_EQ(kSet, Timing(Net::SUDPDeviceInfo(net, 5)));
    EXPECT_EQ(kSet, Timing(USB::SUSBDeviceInfo(usb)));
    DM::SDMDeviceInfo assigned;
    assigned = dm;
    EXPECT_EQ(kSet, Timing(assigned));
}

TEST(DeviceDescriptions, NetworkIdentity)
{
    // The eighth string becomes the device ID, as the TCP copy shows; port, DNS and MAC start as
    // zero or empty.
    Net::SNetDeviceInfo full(L"10.0.0.5", L"fe80::5", L"10.0.0.1", L"LX-4200", L"Halvern", L"SN1", L"desc",
                             L"MFG:Halvern;", L"room 1", L"printer1");
    EXPECT_EQ(L"fe80::5", Text(full.getLinkLocalIpAddress()));
    EXPECT_EQ(L"10.0.0.1", Text(full.getLocalIpAddress()));
    EXPECT_EQ(L"room 1", Text(full.getSysLocation()));
    EXPECT_EQ(L"printer1", Text(full.getSysName()));
    EXPECT_EQ(0, full.getPort());
    EXPECT_TRUE(full.getDns().isEmpty());
    EXPECT_TRUE(full.getMacAddress().isEmpty());
    full.setMacAddress(L"02:00:00:00:00:01");
    full.setIfNumber(3);
    full.setPort(9100);

    // A TCP description built from it keeps the identity and the MAC, interface number and port
    // set afterwards.
    Net::STCPDeviceInfo tcp(full);
    EXPECT_EQ(L"MFG:Halvern;", Text(tcp.getDeviceId()));
    EXPECT_EQ(L"02:00:00:00:00:01", Text(tcp.getMacAddress()));
    EXPECT_EQ(3, tcp.getIfNumber());
    EXPECT_EQ(9100, tcp.getPort());

    // IP, DNS name, then the ports 161 and 1161, the second being the local port.
    Net::SUDPDeviceInfo udp(L"10.0.0.5", L"printer.local", 161, 1161);
    EXPECT_EQ(L"printer.local", Text(udp.getDns()));
    EXPECT_EQ(1161, udp.getLocalPort());
    // A pair built from a UDP description keeps its local port and has both outgoing ports at zero
    // unless they are given.
    const Net::SUDPPairDeviceInfo fromUdp(udp);
    EXPECT_EQ(1161, fromUdp.getLocalPort());
    EXPECT_EQ(0, fromUdp.getRemoteOutgoingPort());
    EXPECT_EQ(0, fromUdp.getLocalOutgoingPort());
    const Net::SUDPPairDeviceInfo ports(udp, 6001, 7001);
    EXPECT_EQ(6001, ports.getRemoteOutgoingPort());
    EXPECT_EQ(7001, ports.getLocalOutgoingPort());
    // Built from a network description with 44 as its local port, the pair still carries the
    // serial number.
    const Net::SUDPPairDeviceInfo fromNet(full, 44);
    EXPECT_EQ(44, fromNet.getLocalPort());
    EXPECT_EQ(L"SN1", Text(fromNet.getSerialNumber()));

    // A bare network identity creates no port.
    const ISDeviceInfo& bare = full;
    EXPECT_EQ(nullptr, bare.createPort());
}

TEST(DeviceDescriptions, PortsKeepTheirOwnCopy)
{
    // The port is created while the address is still empty.
    Net::STCPDeviceInfo tcp(L"", 9100);
    ISDevicePort* port = tcp.createPort();
    ASSERT_NE(nullptr, port);
    tcp.setIpAddress(L"127.0.0.1");
    EXPECT_EQ(SDevicePortRes::MISUSE, port->open()) << "the port was made with the empty address";
    tcp.deletePort(port);
    // deletePort accepts a null pointer.
    tcp.deletePort(nullptr);

    Net::SUDPDeviceInfo udp;
    ISDevicePort* udpPort = udp.createSUDPDevicePort();
    ASSERT_NE(nullptr, udpPort);
    // An unopened UDP port can still be released.
    EXPECT_TRUE(udpPort->releasePort());
}

TEST(DeviceDescriptions, UsbCriteria)
{
    USB::SUSBDeviceInfo usb(0x3A5C, 0x42, L"LX-4200", L"SN1", L"Halvern", 77, L"\\\\?\\usb#path", L"MFG:Halvern;",
                            USB::SUSBDeviceInfo::PipesAndEPZ, USB::SUSBDeviceInfo::SynchronousIO);
    EXPECT_EQ(0u, usb.getLocationId()) << "the location is not kept";
    // setLocationId is ignored as well, so the value stays zero.
    usb.setLocationId(5);
    EXPECT_EQ(0u, usb.getLocationId());
    EXPECT_EQ(L"LX-4200", Text(usb.getModelName()));
    EXPECT_EQ(L"SN1", Text(usb.getSerialNumber()));
    EXPECT_EQ(L"\\\\?\\usb#path", Text(usb.getRegistryPath()));
    EXPECT_EQ(L"MFG:Halvern;", Text(usb.getDeviceId()));
    EXPECT_EQ(USB::SUSBDeviceInfo::PipesAndEPZ, usb.getPortType());
    EXPECT_EQ(USB::SUSBDeviceInfo::SynchronousIO, usb.getIOType());

    // The short constructor takes no model name.
    const USB::SUSBDeviceInfo brief(1, 2, L"S", L"V", USB::SUSBDeviceInfo::OnlyEPZ, USB::SUSBDeviceInfo::OverlappedIO);
    EXPECT_TRUE(brief.getModelName().isEmpty());
    EXPECT_EQ(L"V", Text(brief.getVendorName()));

    // Defaults: pipes only, overlapped I/O, and no USB device info.
    const USB::SUSBDeviceInfo plain;
    EXPECT_EQ(USB::SUSBDeviceInfo::OnlyPipes, plain.getPortType());
    EXPECT_EQ(USB::SUSBDeviceInfo::OverlappedIO, plain.getIOType());
    EXPECT_FALSE(plain.getUSBDeviceInfo().valid());

    // The model name through the base class reaches the override.
    ISIdDeviceInfo& base = usb;
    base.setModelName(L"LX-9");
    EXPECT_EQ(L"LX-9", Text(usb.getModelName()));
}
