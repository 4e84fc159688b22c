// The SNMP community of the headless queries: read from the registry value
// the caller names, and recorded as the SNMPv1 setting of the vendor's
// record unless the record holds another version.
#include <gtest/gtest.h>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "support/ScoutDlgHost.h"

namespace scout_test {
namespace {

using namespace HalvernFramework::SNMPSDK2;
using Exports = ScoutDlgExports;

class Community : public ScoutDlgHost {
protected:
    void SetUp() override
    {
        ScoutDlgHost::SetUp();
        // The test reads and writes the record through its own copy of the
        // framework's storage, which needs only the crypto layer. A search
        // object that another test made in this process before started the
        // framework, and with it the layer, for the process's life: the layer
        // may be up already.
        const int started = C_Initialize();
        ASSERT_TRUE(started == CRAL_OK || started == CRAL_ALREADY_INITIALIZED) << started;
    }
    void TearDown() override
    {
        // Down again, as the tests of the layer and the storage that may
        // follow in this process expect to find it.
        C_Finalize();
        ScoutDlgHost::TearDown();
    }

    // A query whose objects read no option document: their vendor is empty,
    // so the keys are "Software\SNMPCommunityName" and "Software\SNMP".
    void Query(const wchar_t* key)
    {
        int online = -1;
        EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"USB009", key, &online), 0);
        EXPECT_EQ(online, 0);
    }
    static HalvernFramework::SSharedPtr<SSNMPConfigStorage> Record()
    {
        auto record = SSNMPConfigStorageFactory::CreateDefault(L"");
        EXPECT_TRUE(record);
        return record;
    }
    static std::wstring StoredCommunity()
    {
        SSNMPv1SessionSettings settings;
        Record()->getSNMPSettings(settings);
        return settings.community.c_str();
    }
};

TEST_F(Community, TheNamedValueOrPublic)
{
    Query(L"ORRIN");
    EXPECT_EQ(Record()->getVersion(), 1u);
    EXPECT_EQ(StoredCommunity(), L"public");

    const std::wstring key = L"Software\\SNMPCommunityName";
    SetRegistryText(key, L"ORRIN", L"private");
    Query(L"ORRIN");
    EXPECT_EQ(StoredCommunity(), L"private");
    const struct {
        std::wstring value;
        std::wstring community;
    } cases[] = {
        {L"", L"public"}, {std::wstring(129, L'c'), std::wstring(129, L'c')}, {std::wstring(130, L'd'), L"public"}};
    for (const auto& c : cases) {
        SetRegistryText(key, L"ORRIN", c.value);
        Query(L"ORRIN");
        EXPECT_EQ(StoredCommunity(), c.community) << c.value.size();
    }
    SetRegistryText(key, L"ORRIN", L"private");
    Query(L"OTHER");
    EXPECT_EQ(StoredCommunity(), L"public");
}

TEST_F(Community, AStoredSNMPv2cOrSNMPv3ChoiceIsKept)
{
    Record()->setSNMPSettings(SSNMPv1SessionSettings(L"x", 1000, 5));
    Query(L"ORRIN");
    EXPECT_EQ(Record()->getVersion(), 1u);
    EXPECT_EQ(StoredCommunity(), L"public");

    Record()->setSNMPSettings(SSNMPv2cSessionSettings(L"y", 1000, 5));
    Query(L"ORRIN");
    EXPECT_EQ(Record()->getVersion(), 2u);
    SSNMPv2cSessionSettings v2c;
    Record()->getSNMPSettings(v2c);
    EXPECT_EQ(std::wstring(v2c.community.c_str()), L"y");

    SSNMPv3USMSessionSettings v3;
    v3.usm = SUSMSecurityParams(L"shaaes", SUSMSecurityParams::HMAC_SHA_96, SUSMSecurityParams::CFB128_AES_128,
                                L"shaaesAuth", L"shaaesPriv");
    ASSERT_EQ(Record()->setSNMPSettings(v3), SSNMPRes::SUCCESS);
    Query(L"ORRIN");
    EXPECT_EQ(Record()->getVersion(), 3u);
    SSNMPv3USMSessionSettings stored;
    Record()->getSNMPSettings(stored);
    EXPECT_EQ(std::wstring(stored.usm.userName.c_str()), L"shaaes");
    EXPECT_EQ(stored.usm.privProtocol, SUSMSecurityParams::CFB128_AES_128);
}

}  // namespace
}  // namespace scout_test
