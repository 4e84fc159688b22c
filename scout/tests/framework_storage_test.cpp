// The crypto layer's provider against OpenSSL's AES-128-CBC, and the registry
// configuration storage over a registry database of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "scout/crypto/layer/CrAL.h"
#include "scout/crypto/layer/LayerState.h"
#include "scout/framework/Cmn/CrALSDK/SCrALCryptoProvider.h"
#include "scout/framework/Win/Common/SRegConfigStorage.h"
#include "sim/harness/TempRegistry.h"
#include "support/Hex.h"
#include "support/OpenSsl.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"

using namespace HalvernFramework;
using framework_test::LogCapture;
using framework_test::Wide;
using tessel::harness::TempRegistry;

namespace {

// The same 16-byte key serves every provider in this file.
const Bytes kKey = FromHex("3a91c05be7d26f4813ca59e07b2d64f1");

// Produces the reference ciphertext from the test support's cipher, against which the provider's
// output is compared.
Bytes OpenSslEncrypt(const Bytes& plain)
{
    return SettingsCipher(true, plain);
}

// Deterministic bytes i × 7 + 1, which wrap modulo 256.
Bytes Sequence(size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// The crypto layer is started around each test.
class FrameworkProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layer must be started before the provider is built; the last test shows a provider
        // made earlier stays unusable.
        ASSERT_EQ(C_Initialize(), CRAL_OK);
        owned = std::make_unique<CrALSDK::SCrALCryptoProvider>(kKey.data(), 16, 0);
    }
    void TearDown() override
    {
        // The provider is destroyed before C_Finalize, because its destruction closes its session.
        owned.reset();
        EXPECT_EQ(C_Finalize(), CRAL_OK);
    }

    std::unique_ptr<CrALSDK::SCrALCryptoProvider> owned;
    CrALSDK::SCrALCryptoProvider& provider() { return *owned; }
};

}  // namespace

TEST_F(FrameworkProviderTest, MatchesOpenSslBothWays)
{
    ASSERT_TRUE(provider().isInitialised());
    for (size_t length : {5, 16, 31}) {
        const Bytes plain = Sequence(length);
        Bytes encoded;
        ASSERT_TRUE(provider().encodeData(plain, encoded)) << length;
        EXPECT_EQ(ToHex(encoded), ToHex(OpenSslEncrypt(plain))) << length;
        // The output is padded up to the next multiple of 16 and always grows: 5 gives 16, 16
        // gives 32 (a full padding block), and 31 gives 32.
        EXPECT_EQ(encoded.size(), (length / 16 + 1) * 16);
        Bytes again;
        ASSERT_TRUE(provider().encodeData(plain.data(), static_cast<unsigned>(plain.size()), again));
        EXPECT_EQ(again, encoded);  // the fixed IV: equal values, equal bytes

        Bytes decoded;
        ASSERT_TRUE(provider().decodeData(OpenSslEncrypt(plain), decoded));
        EXPECT_EQ(decoded, plain);
    }
}

TEST_F(FrameworkProviderTest, BadCiphertextsFailAndLeaveNothing)
{
    LogCapture log;
    Bytes badLastBlock = OpenSslEncrypt(Sequence(5));
    // Flipping a bit in the last byte breaks the padding check. Lengths of 15 and 17 are not whole
    // blocks, and an empty input is refused as well.
    badLastBlock.back() ^= 0x55;
    for (const Bytes& input : {Sequence(15), Sequence(17), badLastBlock, Bytes()}) {
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(provider().decodeData(input, out)) << input.size();
        EXPECT_TRUE(out.empty());
    }
    // All four decode failures log the same encrypt-worded message, with UNKNOWN as the error,
    // from decodeData.
    EXPECT_EQ(log.matching("Cannot encrypt error: UNKNOWN").size(), 4u);
    EXPECT_EQ(log.matching("Cannot encrypt error").front().function,
              "HalvernFramework::CrALSDK::SCrALCryptoProvider::decodeData");
    EXPECT_EQ(log.matching("Cannot encrypt error").front().category, "HF_CRAL_SDK");

    Bytes untouched = {9};
    // A null, zero-length input fails before any decoding is attempted, so the output keeps its
    // old contents and a separate message is logged.
    EXPECT_FALSE(provider().decodeData(nullptr, 0, untouched));
    EXPECT_EQ(untouched, Bytes{9});
    EXPECT_EQ(log.matching("Input length is zero").size(), 1u);
    Bytes out;
    EXPECT_FALSE(provider().encodeData(Bytes(), out));  // the layer refuses an empty operation
}

// A stored secret cut short (or empty) fails alone: the values decoded after
// it come back as stored, as the SNMP settings read a damaged user secret
// and then the intact authentication and privacy passwords.
TEST_F(FrameworkProviderTest, ADamagedValueDoesNotSpoilTheOnesAfterIt)
{
    const Bytes intact = Sequence(21);
    Bytes cutByOne = OpenSslEncrypt(Sequence(9));
    cutByOne.pop_back();
    Bytes oneBlockShort = OpenSslEncrypt(Sequence(20));
    oneBlockShort.resize(15);
    // After each kind of damaged input, an intact value must decode correctly twice and encode
    // correctly on the same provider. This checks that a failed call leaves no state that affects
    // later calls.
    for (const Bytes& damaged : {cutByOne, oneBlockShort, Bytes(1, 7), Bytes()}) {
        Bytes out = {1};
        EXPECT_FALSE(provider().decodeData(damaged, out)) << damaged.size();
        EXPECT_TRUE(out.empty());
        for (int again = 0; again < 2; ++again) {
            Bytes decoded;
            ASSERT_TRUE(provider().decodeData(OpenSslEncrypt(intact), decoded)) << "after " << damaged.size();
            EXPECT_EQ(decoded, intact);
        }
        Bytes encoded;
        ASSERT_TRUE(provider().encodeData(intact, encoded)) << "after " << damaged.size();
        EXPECT_EQ(encoded, OpenSslEncrypt(intact));
    }
}

// The init and the operation of one call stay together.
TEST_F(FrameworkProviderTest, TwoThreadsShareOneProvider)
{
    const Bytes plain = Sequence(21);
    const Bytes expected = OpenSslEncrypt(plain);
    // One counter per thread, so the threads never write to the same element. Thread 0 encodes and
    // thread 1 decodes, 300 times each.
    std::vector<int> failures(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                Bytes out;
                if (t == 0 ? !provider().encodeData(plain, out) || out != expected
                           : !provider().decodeData(expected, out) || out != plain)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, (std::vector<int>{0, 0}));
}

TEST_F(FrameworkProviderTest, DestructionClosesTheSessionAndKeySizesAreChecked)
{
    // Each provider opens one layer session and its destruction closes it, so the count rises by
    // one and then returns to its starting value.
    const uint32_t open = CrAL_OpenSessionCount();
    {
        CrALSDK::SCrALCryptoProvider other(kKey.data(), 16, 0);
        EXPECT_EQ(CrAL_OpenSessionCount(), open + 1);
    }
    EXPECT_EQ(CrAL_OpenSessionCount(), open);

    LogCapture log;
    // A flag of 2 is refused when the key is set up, so the provider is not initialised and logs
    // once.
    CrALSDK::SCrALCryptoProvider wrongFlag(kKey.data(), 16, 2);
    EXPECT_FALSE(wrongFlag.isInitialised());
    EXPECT_EQ(log.matching("Cannot initialize CrALKey").size(), 1u);
}

TEST(FrameworkProvider, AProviderMadeBeforeTheLayerStartedFailsEveryCall)
{
    LogCapture log;
    // Built before C_Initialize, the provider's session open fails. Starting the layer afterwards
    // does not repair it: encoding and decoding both fail and each logs once.
    CrALSDK::SCrALCryptoProvider provider(kKey.data(), 16, 0);
    EXPECT_FALSE(provider.isInitialised());
    EXPECT_EQ(log.matching("SCrALSessionInstance::open: C_OpenSession failed: CrAL not initialized").size(), 1u);
    EXPECT_EQ(log.matching("Cannot open CrAL session").size(), 1u);
    ASSERT_EQ(C_Initialize(), CRAL_OK);
    Bytes out;
    EXPECT_FALSE(provider.encodeData(Sequence(4), out));
    EXPECT_FALSE(provider.decodeData(Sequence(16), out));
    EXPECT_EQ(log.matching("Problem was in initialization time").size(), 2u);
    EXPECT_EQ(C_Finalize(), CRAL_OK);
}

namespace {

// A storage over HKEY_CURRENT_USER\Software\Tests with the layer's provider().
class FrameworkStorageTest : public FrameworkProviderTest {
protected:
    void SetUp() override
    {
        FrameworkProviderTest::SetUp();
        // The storage gets a provider of its own, separate from the fixture's owned one.
        crypto = SSharedPtr<SCryptoProvider>(new CrALSDK::SCrALCryptoProvider(kKey.data(), 16, 0));
        SConfigStorageFactory::Create(storage, SConfigStorageFactory::REGISTRY, crypto);
        ASSERT_TRUE(storage);
        ASSERT_TRUE(storage->open(Wide("HKEY_CURRENT_USER\\Software\\Tests"), 3));
        // A raw handle to the same key lets the tests read the stored forms directly.
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Tests", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The raw key is closed first, then the storage and its provider are released, and finally
        // the layer is finalised.
        RegCloseKey(key);
        storage.reset();
        crypto.reset();
        FrameworkProviderTest::TearDown();
    }

    // Returns the stored bytes only for a REG_BINARY value of up to 256 bytes. A missing value,
    // another type, or a failed read gives empty bytes.
    Bytes Binary(const wchar_t* name)
    {
        BYTE data[256];
        DWORD type = 0, size = sizeof(data);
        if (RegQueryValueExW(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_BINARY)
            return Bytes();
        return Bytes(data, data + size);
    }

    // registry is declared first, so it is constructed before SetUp opens any key and destroyed
    // after TearDown.
    TempRegistry registry;
    SSharedPtr<SCryptoProvider> crypto;
    SSharedPtr<SConfigurationStorage> storage;
    HKEY key = nullptr;
};

}  // namespace

TEST_F(FrameworkStorageTest, PlainAndEncryptedValuesInTheirStoredForms)
{
    ASSERT_TRUE(storage->setString(Wide("Plain"), Wide("caf\xe9"), false));
    ASSERT_TRUE(storage->setUInt32(Wide("Number"), 0x01020304, false));
    ASSERT_TRUE(storage->setString(Wide("Secret"), Wide("caf\xe9"), true));
    ASSERT_TRUE(storage->setUInt32(Wide("Hidden"), 0x01020304, true));
    ASSERT_TRUE(storage->setString(Wide("Empty"), HFString(), true));

    WCHAR text[8] = {};
    DWORD type = 0, size = sizeof(text);
    ASSERT_EQ(RegQueryValueExW(key, L"Plain", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Four characters plus the terminator, stored as UTF-16.
    EXPECT_EQ(size, 5 * sizeof(WCHAR));
    // An encrypted string is stored as UTF-8 with a terminating zero, so é becomes C3 A9.
    EXPECT_EQ(Binary(L"Secret"), OpenSslEncrypt({'c', 'a', 'f', 0xc3, 0xa9, 0}));
    // An encrypted number is stored as four bytes, most significant first.
    EXPECT_EQ(Binary(L"Hidden"), OpenSslEncrypt({1, 2, 3, 4}));
    // An empty encrypted string still stores its terminator as a single byte.
    EXPECT_EQ(Binary(L"Empty"), OpenSslEncrypt({0}));

    HFString read;
    uint32_t number = 0;
    ASSERT_TRUE(storage->getString(Wide("Plain"), read, false));
    EXPECT_EQ(std::wstring(read.c_str()), L"caf\xe9");
    ASSERT_TRUE(storage->getString(Wide("Secret"), read, true));
    EXPECT_EQ(std::wstring(read.c_str()), L"caf\xe9");
    ASSERT_TRUE(storage->getString(Wide("Empty"), read, true));
    EXPECT_TRUE(read.empty());
    ASSERT_TRUE(storage->getUInt32(Wide("Number"), number, false));
    EXPECT_EQ(number, 0x01020304u);
    number = 0;
    ASSERT_TRUE(storage->getUInt32(Wide("Hidden"), number, true));
    EXPECT_EQ(number, 0x01020304u);
}

TEST_F(FrameworkStorageTest, RefusedOperations)
{
    LogCapture log;
    HFString text;
    uint32_t number = 0;
    EXPECT_FALSE(storage->getString(HFString(), text, false));
    EXPECT_FALSE(storage->setUInt32(HFString(), 1, false));
    // An empty value name is refused on both reads and writes, and each refusal logs the same
    // message.
    EXPECT_EQ(log.matching("Key name is empty or object is invalid").size(), 2u);

    // Types that differ read as missing; an encrypted number must be 4 bytes.
    ASSERT_TRUE(storage->setUInt32(Wide("Number"), 7, false));
    ASSERT_TRUE(storage->setString(Wide("Text"), Wide("7"), false));
    ASSERT_TRUE(storage->setString(Wide("Secret"), Wide("seven"), true));
    EXPECT_FALSE(storage->getString(Wide("Number"), text, false));
    EXPECT_FALSE(storage->getUInt32(Wide("Text"), number, false));
    EXPECT_FALSE(storage->getString(Wide("Text"), text, true));
    // The decoded "seven" with its terminator is 6 bytes, more than the 4 a number needs, so the
    // read fails with its own message.
    EXPECT_FALSE(storage->getUInt32(Wide("Secret"), number, true));
    EXPECT_EQ(log.matching("Decoded type is greater than 32 bits").size(), 1u);
    EXPECT_EQ(log.matching("Cannot get registry value").front().level, "WARN");

    // Bytes that are not UTF-8, and a text that is not UTF-16, are no text.
    const Bytes notUtf8 = OpenSslEncrypt({'a', 0xff, 'b', 0});
    // 0xFF never occurs in UTF-8. A failed read leaves the caller's text untouched.
    ASSERT_EQ(RegSetValueExW(key, L"Broken", 0, REG_BINARY, notUtf8.data(), static_cast<DWORD>(notUtf8.size())),
              ERROR_SUCCESS);
    text = Wide("before");
    EXPECT_FALSE(storage->getString(Wide("Broken"), text, true));
    EXPECT_EQ(std::wstring(text.c_str()), L"before");
    const wchar_t unpaired[] = {L'a', 0xD800, L'b', 0};
    // A lone high surrogate cannot be converted, so the write fails and no value is created.
    EXPECT_FALSE(storage->setString(Wide("Unpaired"), HFString(unpaired), true));
    EXPECT_TRUE(Binary(L"Unpaired").empty());

    // Read only: no writing; a missing key opens, but nothing can be read.
    SSharedPtr<SConfigurationStorage> readOnly;
    SConfigStorageFactory::Create(readOnly, SConfigStorageFactory::REGISTRY, crypto);
    ASSERT_TRUE(readOnly->open(Wide("Software\\Tests"), SConfigurationStorage::MODE_READ));
    EXPECT_FALSE(readOnly->setString(Wide("Text"), Wide("x"), false));
    EXPECT_EQ(log.matching("Write operation is prohibited").size(), 1u);
    // Opening a missing key in read mode reports true but leaves the storage closed. The key is
    // not created, and reads fail.
    ASSERT_TRUE(readOnly->open(Wide("Software\\Missing"), SConfigurationStorage::MODE_READ));
    EXPECT_FALSE(readOnly->isOpened());
    EXPECT_FALSE(readOnly->getString(Wide("Text"), text, false));
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // Reopens the raw key so that TearDown closes a valid handle.
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Tests", 0, KEY_ALL_ACCESS, &key);
}

// 1024 UTF-16 units with the terminator: 1023 characters read, 1024 do not,
// and 1024 written without a terminator are terminated on reading.
TEST_F(FrameworkStorageTest, TextLengthLimit)
{
    const std::wstring fits(1023, L'x');
    const std::wstring tooLong(1024, L'y');
    ASSERT_TRUE(storage->setString(Wide("Fits"), HFString(fits.c_str()), false));
    // A value too long to read can still be written; only reading refuses it.
    ASSERT_TRUE(storage->setString(Wide("TooLong"), HFString(tooLong.c_str()), false));
    // 1024 characters are written raw, 2048 bytes with no terminator.
    ASSERT_EQ(RegSetValueExW(key, L"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                             1024 * sizeof(WCHAR)),
              ERROR_SUCCESS);
    HFString text;
    ASSERT_TRUE(storage->getString(Wide("Fits"), text, false));
    EXPECT_EQ(std::wstring(text.c_str()), fits);
    EXPECT_FALSE(storage->getString(Wide("TooLong"), text, false));
    ASSERT_TRUE(storage->getString(Wide("Unterminated"), text, false));
    EXPECT_EQ(std::wstring(text.c_str()), tooLong);
}

TEST_F(FrameworkStorageTest, PathsNameTheirRoots)
{
    struct Case {
        const char* path;
        HKEY root;
        const wchar_t* subKey;
    } cases[] = {
        {"hkey_local_machine\\Software\\Machine", HKEY_LOCAL_MACHINE, L"Software\\Machine"},
        {"HKEY_Current_User\\Software\\User", HKEY_CURRENT_USER, L"Software\\User"},
        {"Software\\Bare", HKEY_CURRENT_USER, L"Software\\Bare"},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER, L""},
        {"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE, L""},
    };
    // Root names match without regard to case. A path with no root goes under HKEY_CURRENT_USER,
    // and a bare root, with or without a trailing backslash, is the root key itself.
    for (const Case& c : cases) {
        SRegConfigStorage storage(crypto);
        ASSERT_TRUE(storage.open(Wide(c.path), 3)) << c.path;
        ASSERT_TRUE(storage.setUInt32(Wide("Marker"), 42, false));
        HKEY opened = nullptr;
        ASSERT_EQ(RegOpenKeyExW(c.root, c.subKey, 0, KEY_READ, &opened), ERROR_SUCCESS) << c.path;
        DWORD value = 0, type = 0, size = sizeof(value);
        EXPECT_EQ(RegQueryValueExW(opened, L"Marker", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
                  ERROR_SUCCESS)
            << c.path;
        EXPECT_EQ(value, 42u);
        // The marker is deleted so that no case sees another case's value.
        RegDeleteValueW(opened, L"Marker");
        RegCloseKey(opened);
    }
}

TEST_F(FrameworkStorageTest, FactoryKinds)
{
    LogCapture log;
    SSharedPtr<SConfigurationStorage> made;
    // NONE gives a base storage object that exists but cannot open or read anything.
    SConfigStorageFactory::Create(made, SConfigStorageFactory::NONE, crypto);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->open(Wide("Software\\Tests"), 3));  // the base stores nothing
    HFString text;
    EXPECT_FALSE(made->getString(Wide("Text"), text, false));
    // 2 is no storage kind: the pointer is left empty and "Storage is unknown" is logged.
    SConfigStorageFactory::Create(made, 2, crypto);
    EXPECT_FALSE(made);
    EXPECT_EQ(log.matching("Storage is unknown").size(), 1u);
    EXPECT_STREQ(SConfigStorageRes::ToString(SConfigStorageRes::INVALID_PARAMETER), L"INVALID_PARAMETER");
    EXPECT_STREQ(SConfigStorageRes::ToString(5), L"UNDEFINED");
}
