// The registry helpers, the SNMP community and the trace, on a registry database of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/DebugTrace.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/util/RegistryUtil.h"
#include "sim/harness/TempRegistry.h"
#include "tessel/debug.h"
#include "win/debug.h"
#include "win/registry.h"

using tessel::harness::TempRegistry;

namespace {

// Members are built in declaration order, so the TempRegistry is in place before RegistryUtil is
// constructed.
class Registry : public ::testing::Test {
protected:
    void CreateKey(HKEY root, const wchar_t* path)
    {
        HKEY key = nullptr;
        // RegCreateKeyExW creates any missing parent keys. The handle is closed at once because
        // only the key's existence matters. An ASSERT here only returns from this helper, not from
        // the test.
        ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetText(HKEY root, const wchar_t* path, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ)
    {
        ASSERT_TRUE(TempRegistry::SetText(root, path, name, text, type));
    }
    bool KeyExists(HKEY root, const wchar_t* path)
    {
        HKEY key = nullptr;
        // Opens for reading only, so checking never creates the key.
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    TempRegistry registry;
    RegistryUtil util;
};

}  // namespace

TEST_F(Registry, RootNamesChooseTheHive)
{
    SetText(HKEY_CURRENT_USER, L"Software\\Tessel", L"Where", L"user");
    SetText(HKEY_LOCAL_MACHINE, L"Software\\Tessel", L"Where", L"machine");
    CString value;
    // The root name is matched without regard to case.
    EXPECT_TRUE(util.ReadRegistryString(L"hkcu\\Software\\Tessel\\Where", &value, false));
    EXPECT_STREQ(value, L"user");
    EXPECT_TRUE(util.ReadRegistryString(L"HKLM\\Software\\Tessel\\Where", &value, false));
    EXPECT_STREQ(value, L"machine");
    // With true as the last argument, an unknown root name still reads the HKLM value here.
    EXPECT_TRUE(util.ReadRegistryString(L"XXXX\\Software\\Tessel\\Where", &value, true));
    EXPECT_STREQ(value, L"machine");
}

TEST_F(Registry, StringsUpTo259Characters)
{
    // 259 characters plus the terminator fit, and the 260-character value makes the read fail.
    SetText(HKEY_LOCAL_MACHINE, L"Software\\Tessel", L"Fits", std::wstring(259, L'a'));
    SetText(HKEY_LOCAL_MACHINE, L"Software\\Tessel", L"Long", std::wstring(260, L'b'));
    CString value;
    EXPECT_TRUE(util.ReadRegistryString(L"HKLM\\Software\\Tessel\\Fits", &value, false));
    EXPECT_EQ(value.GetLength(), 259);
    value = L"old";
    // A failed string read empties the output rather than leaving "old".
    EXPECT_FALSE(util.ReadRegistryString(L"HKLM\\Software\\Tessel\\Long", &value, false));
    EXPECT_STREQ(value, L"");
    value = L"old";
    EXPECT_FALSE(util.ReadRegistryString(L"HKLM\\Software\\Missing\\Value", &value, false));
    EXPECT_STREQ(value, L"");
}

TEST_F(Registry, NumbersAndWrites)
{
    // The key must exist first, since writes never create keys.
    CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Tessel");
    EXPECT_TRUE(util.WriteRegistryDword(L"HKLM\\Software\\Tessel\\Count", 0xA1B2C3D4, false));
    DWORD number = 0;
    EXPECT_TRUE(util.ReadRegistryDword(L"HKLM\\Software\\Tessel\\Count", &number, false));
    EXPECT_EQ(number, 0xA1B2C3D4u);
    number = 7;
    // Unlike the string read, a failed DWORD read leaves the caller's number untouched.
    EXPECT_FALSE(util.ReadRegistryDword(L"HKLM\\Software\\Tessel\\None", &number, false));
    EXPECT_EQ(number, 7u);

    // Non-ASCII text survives a write and read back.
    EXPECT_TRUE(util.WriteRegistryString(L"HKLM\\Software\\Tessel\\Name", L"Gr\u00fc\u00dfe", false));
    CString text;
    EXPECT_TRUE(util.ReadRegistryString(L"HKLM\\Software\\Tessel\\Name", &text, false));
    EXPECT_STREQ(text, L"Gr\u00fc\u00dfe");

    // A missing key is never created by a write.
    EXPECT_FALSE(util.WriteRegistryString(L"HKLM\\Software\\Absent\\Name", L"x", false));
    EXPECT_FALSE(util.WriteRegistryDword(L"HKLM\\Software\\Absent\\Count", 1, false));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Absent"));

    // A path without a backslash after the root names key and value alike.
    CreateKey(HKEY_CURRENT_USER, L"Solo");
    EXPECT_TRUE(util.WriteRegistryDword(L"HKCU\\Solo", 3, false));
    EXPECT_TRUE(util.ReadRegistryDword(L"HKCU\\Solo", &number, false));
    EXPECT_EQ(number, 3u);
}

TEST_F(Registry, NoWow64HereAndRawValues)
{
    // For both a null and an invalid handle, IsWow64 returns false and also sets the output to
    // false.
    bool wow64 = true;
    EXPECT_FALSE(util.IsWow64(nullptr, &wow64));
    EXPECT_FALSE(wow64);
    wow64 = true;
    EXPECT_FALSE(util.IsWow64(INVALID_HANDLE_VALUE, &wow64));
    EXPECT_FALSE(wow64);

    CreateKey(HKEY_LOCAL_MACHINE, L"Software\\Raw");
    const BYTE data[3] = {1, 2, 3};
    EXPECT_TRUE(util.RegWriteValue(HKEY_LOCAL_MACHINE, L"Software\\Raw", L"Bytes", REG_BINARY, data, 3, false));
    BYTE back[8] = {};
    DWORD type = 0;
    // size goes in as the buffer's capacity, 8, and comes back as the 3 bytes read.
    DWORD size = sizeof back;
    EXPECT_TRUE(util.RegReadValue(HKEY_LOCAL_MACHINE, L"Software\\Raw", L"Bytes", &type, back, &size, true));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(back[2], 3);
}

TEST_F(Registry, SnmpCommunity)
{
    CString community = L"caller's";
    // With no value stored, the call fails and overwrites the caller's text with "public".
    EXPECT_FALSE(GetSNMPCommunity(&community));
    EXPECT_STREQ(community, L"public");

    SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", L"s3cret");
    EXPECT_TRUE(GetSNMPCommunity(&community));
    EXPECT_STREQ(community, L"s3cret");

    // An empty value counts as success but still yields "public".
    SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", L"");
    EXPECT_TRUE(GetSNMPCommunity(&community));
    EXPECT_STREQ(community, L"public");

    // 1024 characters are accepted and 1025 are refused, with the fallback to "public".
    SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", std::wstring(1024, L'c'));
    EXPECT_TRUE(GetSNMPCommunity(&community));
    EXPECT_EQ(community.GetLength(), 1024);
    SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", std::wstring(1025, L'c'));
    EXPECT_FALSE(GetSNMPCommunity(&community));
    EXPECT_STREQ(community, L"public");

    // A REG_EXPAND_SZ value is refused rather than expanded.
    SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community", L"%x%", REG_EXPAND_SZ);
    EXPECT_FALSE(GetSNMPCommunity(&community));
    EXPECT_STREQ(community, L"public");
}

TEST(DebugTrace, FormatsCutsAndEndsWithCarriageReturn)
{
    tessel::platform::DebugOutputCapture capture;
    // %hs takes a narrow string into the wide output, and each message gets a trailing carriage
    // return.
    DebugTrace(L"[%s] %d-%hs", L"Engine", 42, "narrow");
    // A 1000-character message is cut to 256 characters before the carriage return is added.
    DebugTrace(L"%s", std::wstring(1000, L'z').c_str());
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], L"[Engine] 42-narrow\r");
    EXPECT_EQ(messages[1], std::wstring(256, L'z') + L"\r");
}
