// SNMP session settings and user-based security parameters: defaults,
// the constructors' levels and copies.
#include <gtest/gtest.h>

#include <memory>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

TEST(FrameworkSessionSettings, Defaults)
{
    const SSNMPv1SessionSettings v1;
    const SSNMPv2cSessionSettings v2c;
    const SSNMPv3USMSessionSettings v3;
    for (const SSNMPSessionSettings* settings :
         {static_cast<const SSNMPSessionSettings*>(&v1), static_cast<const SSNMPSessionSettings*>(&v2c),
          static_cast<const SSNMPSessionSettings*>(&v3)}) {
        EXPECT_EQ(settings->timeout, 1000u);
        EXPECT_EQ(settings->retries, 5u);
    }
    EXPECT_TRUE(v1.community.empty());
    EXPECT_TRUE(v2c.community.empty());
    EXPECT_EQ(v3.engineBoots, 0u);
    EXPECT_EQ(v3.engineTime, 0u);
    EXPECT_TRUE(v3.securityEngineId.empty());
    EXPECT_TRUE(v3.contextEngineId.empty());
    EXPECT_TRUE(v3.contextName.empty());
    EXPECT_TRUE(v3.usm.userName.empty());
    EXPECT_EQ(v3.usm.securityLevel, 0);
    EXPECT_TRUE(v3.usm.authKey.empty());

    const SSNMPv1SessionSettings discovery(HFString(L"public"), 1000 / 3, 2);
    EXPECT_EQ(discovery.community.view(), L"public");
    EXPECT_EQ(discovery.timeout, 333u);
    EXPECT_EQ(discovery.retries, 2u);
    // Held and deleted through the base.
    std::unique_ptr<SSNMPSessionSettings> held(new SSNMPv2cSessionSettings(HFString(L"private"), 500, 1));
    EXPECT_EQ(held->timeout, 500u);
}

TEST(FrameworkSessionSettings, SecurityLevelsFollowTheConstructor)
{
    const SUSMSecurityParams none(HFString(L"user"));
    EXPECT_EQ(none.userName.view(), L"user");
    EXPECT_EQ(none.securityLevel, SUSMSecurityParams::NO_AUTH_NO_PRIV);
    EXPECT_EQ(none.authKeyKind, SUSMSecurityParams::PASSPHRASE);
    EXPECT_EQ(none.privKeyKind, SUSMSecurityParams::PASSPHRASE);

    const SUSMSecurityParams auth(HFString(L"user"), SUSMSecurityParams::HMAC_SHA_96, HFString(L"authpass1"));
    EXPECT_EQ(auth.securityLevel, SUSMSecurityParams::AUTH_NO_PRIV);
    EXPECT_EQ(auth.authProtocol, SUSMSecurityParams::HMAC_SHA_96);
    EXPECT_EQ(auth.privProtocol, 0);
    EXPECT_EQ(auth.authPassphrase.view(), L"authpass1");
    EXPECT_TRUE(auth.privPassphrase.empty());

    const SUSMSecurityParams both(HFString(L"user"), SUSMSecurityParams::HMAC_MD5_96,
                                  SUSMSecurityParams::CFB128_AES_128, HFString(L"authpass1"), HFString(L"privpass1"));
    EXPECT_EQ(both.securityLevel, SUSMSecurityParams::AUTH_PRIV);
    EXPECT_EQ(both.privProtocol, SUSMSecurityParams::CFB128_AES_128);
    EXPECT_EQ(both.privPassphrase.view(), L"privpass1");
    EXPECT_EQ(both.authKeyKind, SUSMSecurityParams::PASSPHRASE);
}

TEST(FrameworkSessionSettings, CopiesAreIndependentAndCarryTheKeys)
{
    SUSMSecurityParams usm(HFString(L"user"), 1, 1, HFString(L"authpass1"), HFString(L"privpass1"));
    usm.authKeyKind = SUSMSecurityParams::LOCALIZED_KEY;
    usm.authKey = {0x00, 0x01, 0xFE, 0xFF};
    usm.privKey.assign(32, 0xA5);
    const SSNMPv3USMSessionSettings source(usm, 2000, 3, 7, 99, HFString(L"engine-1"), HFString(L"engine-2"),
                                           HFString(L"context"));
    SSNMPv3USMSessionSettings copy(source);
    EXPECT_EQ(copy.usm.authKey, usm.authKey);
    EXPECT_EQ(copy.usm.privKey, usm.privKey);
    EXPECT_EQ(copy.engineBoots, 7u);
    EXPECT_EQ(copy.engineTime, 99u);
    EXPECT_EQ(copy.contextEngineId.view(), L"engine-2");
    EXPECT_EQ(copy.contextName.view(), L"context");
    copy.usm.authPassphrase = L"changed!";
    copy.usm.authKey[0] = 0x42;
    EXPECT_EQ(source.usm.authPassphrase.view(), L"authpass1");
    EXPECT_EQ(source.usm.authKey[0], 0x00);

    SUSMSecurityParams assigned;
    assigned = copy.usm;
    EXPECT_EQ(assigned.authKey[0], 0x42);
    EXPECT_EQ(assigned.authKeyKind, SUSMSecurityParams::LOCALIZED_KEY);
}
