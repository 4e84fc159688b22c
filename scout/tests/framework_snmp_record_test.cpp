// The SNMP settings record in a registry database of the test's own: its
// values byte for byte against OpenSSL, the defaults and warnings on reading,
// and a record written by another process.
#include <gtest/gtest.h>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/TempRegistry.h"
#include "support/Hex.h"
#include "support/OpenSsl.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"
#include "win/registry.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;
using framework_test::LogCapture;
using framework_test::Narrow;
using framework_test::Wide;
using tessel::harness::TempRegistry;

namespace {

// The result is a v3 settings object with the base defaults for timeout and retries; narrow
// arguments are widened with Wide before they go into the security block.
SSNMPv3USMSessionSettings V3(const char* user, int auth, int privacy, const char* authPassword,
                             const char* privacyPassword)
{
    SSNMPv3USMSessionSettings settings;
    settings.usm = SUSMSecurityParams(Wide(user), auth, privacy, Wide(authPassword), Wide(privacyPassword));
    return settings;
}

// Writes a v3 record for the vendor "Child" into the registry it was given.
int WriteRecordInChild()
{
    // Distinct exit codes separate the failures. 1 means the crypto layer would not start, 2 means
    // the record could not be made or written, and 0 means success, which the parent test waits
    // for.
    if (C_Initialize() != CRAL_OK)
        return 1;
    int result = 2;
    {
        SSharedPtr<SSNMPConfigStorage> record = SSNMPConfigStorageFactory::CreateDefault(Wide("Child"));
        if (record &&
            record->setSNMPSettings(V3("child", SUSMSecurityParams::HMAC_SHA_96, SUSMSecurityParams::CFB128_AES_128,
                                       "childAuth1", "childPriv1")) == SSNMPRes::SUCCESS)
            result = 0;
    }
    C_Finalize();
    return result;
}
// The registration runs during static initialisation, so a child started with the mode
// "write-record" runs WriteRecordInChild. The flag itself is not read.
const bool registered = tessel::harness::RegisterChildMode("write-record", WriteRecordInChild);

// Members are constructed before SetUp runs, so the temporary registry is in place before the
// record for vendor "Acme" is created. The record needs the crypto layer started first, and the
// raw key opened here lets tests read and write its values directly.
class FrameworkRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(C_Initialize(), CRAL_OK);
        record = SSNMPConfigStorageFactory::CreateDefault(Wide("Acme"));
        ASSERT_TRUE(record);
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Acme\\SNMP", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Teardown runs in reverse of setup: the raw key is closed and the record released before
        // the crypto layer is finalised.
        RegCloseKey(key);
        record.reset();
        EXPECT_EQ(C_Finalize(), CRAL_OK);
    }

    // A stored secret decrypted by OpenSSL.
    Bytes Decrypted(const wchar_t* name)
    {
        BYTE data[256];
        DWORD type = 0, size = sizeof(data);
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        // Stored secrets are whole 16-byte cipher blocks; the OpenSSL helper decrypts them
        // independently of the record's own code.
        EXPECT_EQ(size % 16, 0u);
        return SettingsCipher(false, Bytes(data, data + size));
    }
    void SetSecret(const wchar_t* name, const std::string& text)
    {
        Bytes plain(text.begin(), text.end());
        // A NUL terminator is appended because the record stores secrets with one, as the expected
        // "alice" bytes ending in 0 show.
        plain.push_back(0);
        const Bytes stored = SettingsCipher(true, plain);
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, stored.data(), static_cast<DWORD>(stored.size())),
                  ERROR_SUCCESS);
    }
    void SetNumber(const wchar_t* name, DWORD value)
    {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
                  ERROR_SUCCESS);
    }
    DWORD Number(const wchar_t* name)
    {
        DWORD value = 0, type = 0, size = sizeof(value);
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        return value;
    }

    TempRegistry registry;
    SSharedPtr<SSNMPConfigStorage> record;
    HKEY key = nullptr;
};

}  // namespace

TEST_F(FrameworkRecordTest, V3SettingsAreStoredByteForByte)
{
    // A record with no SNMP value reports version 0.
    ASSERT_EQ(record->getVersion(), 0u);
    // The trailing é checks non-ASCII text: it is stored as the two UTF-8 bytes c3 a9 and reads
    // back to the same narrow string.
    ASSERT_EQ(record->setSNMPSettings(V3("alice", SUSMSecurityParams::HMAC_SHA_96, SUSMSecurityParams::CFB128_AES_128,
                                         "authpass1", "privpass1\xe9")),
              SSNMPRes::SUCCESS);
    EXPECT_EQ(Number(L"SNMP"), 3u);
    EXPECT_EQ(Number(L"Auth_Algorithm"), 1u);
    EXPECT_EQ(Number(L"Privacy_Algorithm"), 1u);
    EXPECT_EQ(ToHex(Decrypted(L"Auth_Username")), ToHex(Bytes{'a', 'l', 'i', 'c', 'e', 0}));
    EXPECT_EQ(ToHex(Decrypted(L"Auth_PW")), ToHex(Bytes{'a', 'u', 't', 'h', 'p', 'a', 's', 's', '1', 0}));
    EXPECT_EQ(ToHex(Decrypted(L"Privacy_PW")),
              ToHex(Bytes{'p', 'r', 'i', 'v', 'p', 'a', 's', 's', '1', 0xc3, 0xa9, 0}));
    // "alice" plus its NUL is 6 bytes, padded to one 16-byte block.
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"Auth_Username", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);

    SSNMPv3USMSessionSettings read;
    ASSERT_EQ(record->getSNMPSettings(read), SSNMPRes::SUCCESS);
    EXPECT_EQ(Narrow(read.usm.userName), "alice");
    EXPECT_EQ(Narrow(read.usm.authPassphrase), "authpass1");
    EXPECT_EQ(Narrow(read.usm.privPassphrase), "privpass1\xe9");
    EXPECT_EQ(read.usm.authProtocol, SUSMSecurityParams::HMAC_SHA_96);
    EXPECT_EQ(read.usm.privProtocol, SUSMSecurityParams::CFB128_AES_128);
    EXPECT_EQ(read.usm.securityLevel, SUSMSecurityParams::AUTH_PRIV);
    // Only version, algorithms and secrets are stored, so the read object keeps its default
    // timeout.
    EXPECT_EQ(read.timeout, 1000u);  // not stored

    // A privacy protocol the record has no number for is stored as DES.
    ASSERT_EQ(record->setSNMPSettings(V3("bob", SUSMSecurityParams::HMAC_MD5_96, 5, "authpass1", "privpass1")),
              SSNMPRes::SUCCESS);
    // The HMAC_MD5_96 protocol is stored as algorithm 0.
    EXPECT_EQ(Number(L"Auth_Algorithm"), 0u);
    EXPECT_EQ(Number(L"Privacy_Algorithm"), 0u);
}

TEST_F(FrameworkRecordTest, ValuesEncryptedElsewhereReadBackWithDefaultsAndWarnings)
{
    LogCapture log;
    // The values are written raw and encrypted by OpenSSL, with no Auth_PW and with algorithm
    // numbers the record does not know.
    SetNumber(L"SNMP", 3);
    SetSecret(L"Auth_Username", "carol");
    SetSecret(L"Privacy_PW", "privacy!");
    SetNumber(L"Auth_Algorithm", 7);
    SetNumber(L"Privacy_Algorithm", 7);
    SSNMPv3USMSessionSettings read;
    ASSERT_EQ(record->getSNMPSettings(read), SSNMPRes::SUCCESS);
    EXPECT_EQ(Narrow(read.usm.userName), "carol");
    EXPECT_EQ(Narrow(read.usm.privPassphrase), "privacy!");
    EXPECT_TRUE(read.usm.authPassphrase.empty());  // missing
    // Unknown algorithm numbers fall back to HMAC_SHA_96 and CBC_DES, each with one warning. A
    // missing value leaves an empty passphrase plus a log line, and the read still succeeds.
    EXPECT_EQ(read.usm.authProtocol, SUSMSecurityParams::HMAC_SHA_96);
    EXPECT_EQ(read.usm.privProtocol, SUSMSecurityParams::CBC_DES);
    EXPECT_EQ(log.matching("SNMPv3Storage: Unsupported AuthProtocol: 7").size(), 1u);
    EXPECT_EQ(log.matching("SNMPv3Storage: Unsupported PrivProtocol: 7").size(), 1u);
    EXPECT_EQ(log.matching("SNMPStorage: cannot find key 'Auth_PW'").size(), 1u);
    EXPECT_EQ(log.matching("Unsupported AuthProtocol").front().level, "WARN");
    EXPECT_EQ(log.matching("Unsupported AuthProtocol").front().category, "HF_SNMPSDK2");

    // A v1 read of a v3 record warns and still takes the community.
    ASSERT_EQ(
        RegSetValueExW(key, L"CommunityName", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"inside"), 7 * sizeof(WCHAR)),
        ERROR_SUCCESS);
    SSNMPv1SessionSettings v1;
    ASSERT_EQ(record->getSNMPSettings(v1), SSNMPRes::SUCCESS);
    EXPECT_EQ(Narrow(v1.community), "inside");
    const auto incorrect = log.matching("SNMPv3Storage: version is incorrect");
    ASSERT_EQ(incorrect.size(), 1u);
    EXPECT_EQ(incorrect.front().function, "HalvernFramework::SNMPSDK2::SHalvernSNMPConfigStorage::getSNMPSettingv1v2");

    // Versions 1 to 3 read back as written, while 4 reads as 0. The loop ends by writing 0 again.
    for (DWORD version : {1u, 2u, 3u, 4u, 0u}) {
        SetNumber(L"SNMP", version);
        EXPECT_EQ(record->getVersion(), version <= 3 ? version : 0u) << version;
    }
}

TEST_F(FrameworkRecordTest, CommunityVersions)
{
    // Writing community settings sets the stored version, 2 for v2c here and 1 for v1 below.
    ASSERT_EQ(record->setSNMPSettings(SSNMPv2cSessionSettings(Wide("second"), 1, 1)), SSNMPRes::SUCCESS);
    EXPECT_EQ(record->getVersion(), 2u);
    SSNMPv2cSessionSettings v2c;
    ASSERT_EQ(record->getSNMPSettings(v2c), SSNMPRes::SUCCESS);
    EXPECT_EQ(Narrow(v2c.community), "second");
    ASSERT_EQ(record->setSNMPSettings(SSNMPv1SessionSettings(Wide("first"), 1, 1)), SSNMPRes::SUCCESS);
    EXPECT_EQ(Number(L"SNMP"), 1u);
}

TEST_F(FrameworkRecordTest, ARecordWrittenByAnotherProcessReads)
{
    // The child gets the temporary registry through its environment, so its record for "Child"
    // lands where this process then reads it.
    tessel::harness::ChildProcess child("write-record", {registry.Environment()});
    ASSERT_EQ(child.Wait(tessel::harness::kChildWaitMs), 0);
    SSharedPtr<SSNMPConfigStorage> written = SSNMPConfigStorageFactory::CreateDefault(Wide("Child"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getVersion(), 3u);
    SSNMPv3USMSessionSettings read;
    ASSERT_EQ(written->getSNMPSettings(read), SSNMPRes::SUCCESS);
    EXPECT_EQ(Narrow(read.usm.userName), "child");
    EXPECT_EQ(Narrow(read.usm.authPassphrase), "childAuth1");
    EXPECT_EQ(Narrow(read.usm.privPassphrase), "childPriv1");
}

// No C_Initialize call is made here, so the factory returns an empty pointer and logs the failure
// exactly once.
TEST(FrameworkRecord, WithoutTheCryptoLayerThereIsNoRecord)
{
    TempRegistry registry;
    LogCapture log;
    EXPECT_FALSE(SSNMPConfigStorageFactory::CreateDefault(Wide("Acme")));
    EXPECT_EQ(log.matching("One cannot create CriptoProvider").size(), 1u);
}
