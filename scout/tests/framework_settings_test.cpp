// SNMP session settings and user-based security parameters: defaults,
// the constructors' levels and copies, passphrases turned into master keys.
#include <gtest/gtest.h>

#include <memory>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

TEST(FrameworkSessionSettings, Defaults)
{
    // All three settings types are checked through base-class pointers, so the timeout of 1000 and
    // the five retries are defaults they share from the base.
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
    // A default v3 object starts with zero engine counters, empty engine IDs and context, and a
    // security block with no user, level 0 and no key.
    EXPECT_EQ(v3.engineBoots, 0u);
    EXPECT_EQ(v3.engineTime, 0u);
    EXPECT_TRUE(v3.securityEngineId.empty());
    EXPECT_TRUE(v3.contextEngineId.empty());
    EXPECT_TRUE(v3.contextName.empty());
    EXPECT_TRUE(v3.usm.userName.empty());
    EXPECT_EQ(v3.usm.securityLevel, 0);
    EXPECT_TRUE(v3.usm.authKey.empty());

    // The constructor takes community, timeout and retries in that order, and the timeout is an
    // integer: 1000 / 3 truncates to 333.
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
    // The user-name-only constructor yields NO_AUTH_NO_PRIV, and both key kinds default to
    // PASSPHRASE, so the passphrases are what later become keys.
    const SUSMSecurityParams none(HFString(L"user"));
    EXPECT_EQ(none.userName.view(), L"user");
    EXPECT_EQ(none.securityLevel, SUSMSecurityParams::NO_AUTH_NO_PRIV);
    EXPECT_EQ(none.authKeyKind, SUSMSecurityParams::PASSPHRASE);
    EXPECT_EQ(none.privKeyKind, SUSMSecurityParams::PASSPHRASE);

    // The three-argument form raises the level to AUTH_NO_PRIV and leaves the privacy protocol at
    // 0 with an empty privacy passphrase.
    const SUSMSecurityParams auth(HFString(L"user"), SUSMSecurityParams::HMAC_SHA_96, HFString(L"authpass1"));
    EXPECT_EQ(auth.securityLevel, SUSMSecurityParams::AUTH_NO_PRIV);
    EXPECT_EQ(auth.authProtocol, SUSMSecurityParams::HMAC_SHA_96);
    EXPECT_EQ(auth.privProtocol, 0);
    EXPECT_EQ(auth.authPassphrase.view(), L"authpass1");
    EXPECT_TRUE(auth.privPassphrase.empty());

    // The five-argument form takes both protocols before both passphrases and yields AUTH_PRIV,
    // while the key kind stays PASSPHRASE.
    const SUSMSecurityParams both(HFString(L"user"), SUSMSecurityParams::HMAC_MD5_96,
                                  SUSMSecurityParams::CFB128_AES_128, HFString(L"authpass1"), HFString(L"privpass1"));
    EXPECT_EQ(both.securityLevel, SUSMSecurityParams::AUTH_PRIV);
    EXPECT_EQ(both.privProtocol, SUSMSecurityParams::CFB128_AES_128);
    EXPECT_EQ(both.privPassphrase.view(), L"privpass1");
    EXPECT_EQ(both.authKeyKind, SUSMSecurityParams::PASSPHRASE);
}

TEST(FrameworkSessionSettings, CopiesAreIndependentAndCarryTheKeys)
{
    // Numeric protocol values go straight into the constructor, and the key fields are then set by
    // hand so the copy below has binary keys to carry.
    SUSMSecurityParams usm(HFString(L"user"), 1, 1, HFString(L"authpass1"), HFString(L"privpass1"));
    usm.authKeyKind = SUSMSecurityParams::LOCALIZED_KEY;
    usm.authKey = {0x00, 0x01, 0xFE, 0xFF};
    usm.privKey.assign(32, 0xA5);
    // The arguments after the security block are timeout, retries, engine boots, engine time,
    // security engine ID, context engine ID and context name, as the checks on the copy confirm.
    const SSNMPv3USMSessionSettings source(usm, 2000, 3, 7, 99, HFString(L"engine-1"), HFString(L"engine-2"),
                                           HFString(L"context"));
    SSNMPv3USMSessionSettings copy(source);
    EXPECT_EQ(copy.usm.authKey, usm.authKey);
    EXPECT_EQ(copy.usm.privKey, usm.privKey);
    EXPECT_EQ(copy.engineBoots, 7u);
    EXPECT_EQ(copy.engineTime, 99u);
    EXPECT_EQ(copy.contextEngineId.view(), L"engine-2");
    EXPECT_EQ(copy.contextName.view(), L"context");
    // Changing the copy's passphrase and a key byte must leave the source untouched, so the copy
    // owns its strings and key bytes rather than sharing them.
    copy.usm.authPassphrase = L"changed!";
    copy.usm.authKey[0] = 0x42;
    EXPECT_EQ(source.usm.authPassphrase.view(), L"authpass1");
    EXPECT_EQ(source.usm.authKey[0], 0x00);

    // Assigning into a default-constructed object must replace every field, including the
    // LOCALIZED_KEY kind and the changed first key byte 0x42.
    SUSMSecurityParams assigned;
    assigned = copy.usm;
    EXPECT_EQ(assigned.authKey[0], 0x42);
    EXPECT_EQ(assigned.authKeyKind, SUSMSecurityParams::LOCALIZED_KEY);
}

// The master keys of the password "maplesyrup" are the published ones of MD5
// and SHA-1; a key given as such and the passphrase of a level without it
// stay, and a passphrase that no session would take leaves everything as it was.
TEST(FrameworkSessionSettings, PassphrasesBecomeTheirMasterKeys)
{
    typedef std::vector<unsigned char> Key;
    const Key md5 = {0x9f, 0xaf, 0x32, 0x83, 0x88, 0x4e, 0x92, 0x83, 0x4e, 0xbc, 0x98, 0x47, 0xd8, 0xed, 0xd9, 0x63};
    const Key sha = {0x9f, 0xb5, 0xcc, 0x03, 0x81, 0x49, 0x7b, 0x37, 0x93, 0x52,
                     0x89, 0x39, 0xff, 0x78, 0x8d, 0x5d, 0x79, 0x14, 0x52, 0x11};
    // A 16-byte key that is set directly as a master key; derivation must pass it through
    // unchanged.
    const Key given(16, 0x5A);
    const HFString maple(L"maplesyrup");
    struct Case {
        const char* name;
        SUSMSecurityParams usm;
        bool givenAuthKey;
        bool derived;
        Key authKey;
        Key privKey;
    } cases[] = {
        {"md5 authPriv", SUSMSecurityParams(HFString(L"u"), 0, 1, maple, maple), false, true, md5, md5},
        {"sha authNoPriv", SUSMSecurityParams(HFString(L"u"), 1, maple), false, true, sha, {}},
        {"given auth key", SUSMSecurityParams(HFString(L"u"), 1, 0, HFString(), maple), true, true, given, sha},
        {"short passphrase",
         SUSMSecurityParams(HFString(L"u"), 1, 1, maple, HFString(L"1234567")),
         false,
         false,
         {},
         {}},
        {"noAuthNoPriv", SUSMSecurityParams(HFString(L"u")), false, true, {}, {}},
    };
    // Each case is taken by reference so the given key can be put into its own usm. The settings
    // then copy that usm, which lets c.usm keep the passphrases as they were before derivation.
    for (Case& c : cases) {
        if (c.givenAuthKey) {
            c.usm.authKeyKind = SUSMSecurityParams::MASTER_KEY;
            c.usm.authKey = given;
        }
        SSNMPv3USMSessionSettings settings(c.usm, 1000, 1, 0, 0, HFString(), HFString(), HFString());
        // In the "given auth key" case, auth protocol 1 yields the SHA-1 key for privacy, so the
        // privacy key is hashed with the authentication protocol. In the "short passphrase" case,
        // a seven-character privacy passphrase makes the call return false and leaves both keys
        // empty, even though the auth passphrase is valid.
        EXPECT_EQ(SSNMPSession::DeriveMasterKeys(settings), c.derived) << c.name;
        EXPECT_EQ(settings.usm.authKey, c.authKey) << c.name;
        EXPECT_EQ(settings.usm.privKey, c.privKey) << c.name;
        // The expected kind follows from the expected key: MASTER_KEY wherever a key should be
        // present, and PASSPHRASE where none is.
        EXPECT_EQ(settings.usm.authKeyKind,
                  c.authKey.empty() ? SUSMSecurityParams::PASSPHRASE : SUSMSecurityParams::MASTER_KEY)
            << c.name;
        EXPECT_EQ(settings.usm.privKeyKind,
                  c.privKey.empty() ? SUSMSecurityParams::PASSPHRASE : SUSMSecurityParams::MASTER_KEY)
            << c.name;
        // Derivation fills in keys but must not clear or change the passphrase it read.
        EXPECT_EQ(settings.usm.authPassphrase.view(), c.usm.authPassphrase.view()) << c.name;
    }
}
