// What the device-list service relies on of framework v2's records.
#include <gtest/gtest.h>

#include <thread>

#include "scout/framework/Cmn/Common/Net/SNetDeviceInfo.h"
#include "scout/framework/Cmn/DiscoverySDK/SSNMPv3Credentials.h"

namespace {

using HalvernFramework::HFString;
using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::DiscoverySDK::SSNMPv3Credentials;

// SHA with AES gives the AUTH_PRIV level, and the texts are stored unchanged.
TEST(FrameworkMembers, StoredSNMPv3CredentialsAlwaysAuthenticateAndEncrypt)
{
    const SSNMPv3Credentials credentials(L"shaaes", SSNMPv3Credentials::SHA, SSNMPv3Credentials::AES, L"auth", L"priv");
    EXPECT_EQ(credentials.securityLevel, SSNMPv3Credentials::AUTH_PRIV);
    EXPECT_EQ(credentials.authProtocol, SSNMPv3Credentials::SHA);
    EXPECT_EQ(credentials.privProtocol, SSNMPv3Credentials::AES);
    EXPECT_EQ(credentials.userName, L"shaaes");
    EXPECT_EQ(credentials.authPassword, L"auth");
    EXPECT_EQ(credentials.privPassword, L"priv");
}

// Copy construction and then assignment happen on another thread, and each getter's value must
// survive both.
TEST(FrameworkMembers, ANetworkDeviceIsCopiedWholeAlsoOnAnotherThread)
{
    SNetDeviceInfo found;
    found.setIpAddress(L"10.77.0.2");
    found.setModelName(L"LX-4200");
    found.setVendorName(L"Halvern");
    found.setSerialNumber(L"HLX1");
    found.setDescription(L"printer");
    found.setDeviceId(L"MFG:Halvern;");
    found.setSysLocation(L"Room");
    found.setSysName(L"LX");
    found.setMacAddress(L"020000000010");
    found.setMakerText(L"EXT-ID");
    // The range search's window copies the last device on its own thread.
    SNetDeviceInfo copied;
    std::thread([&] {
        SNetDeviceInfo first(found);
        copied = first;
    }).join();
    // Member-function pointers let one loop compare every field the test sets.
    for (auto get : {&SNetDeviceInfo::getIpAddress, &SNetDeviceInfo::getModelName, &SNetDeviceInfo::getVendorName,
                     &SNetDeviceInfo::getSerialNumber, &SNetDeviceInfo::getDescription, &SNetDeviceInfo::getDeviceId,
                     &SNetDeviceInfo::getSysLocation, &SNetDeviceInfo::getSysName, &SNetDeviceInfo::getMacAddress,
                     &SNetDeviceInfo::getMakerText})
        EXPECT_EQ((copied.*get)(), (found.*get)());
    // The loop would also pass if both records were equally wrong, so one value is checked against
    // its literal.
    EXPECT_EQ(copied.getIpAddress(), L"10.77.0.2");
}

}  // namespace
