// The sheet's parts below its windows: the language table, the texts'
// fallback to English, the option reader, the edits' character classes and
// the settings accessors on the framework's record.
#include <gtest/gtest.h>

#include <string>

#include "configdeck/NetworkConfigDlg.h"
#include "configdeck/SNMPEdit.h"
#include "configdeck/SNMPUtil.h"
#include "scout/framework/Cmn/Common/SInit.h"
#include "sim/harness/TempRegistry.h"
#include "win/module.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;

namespace {

// Only the two-letter upper-case codes in the upper rows map to their own id. Lower-case forms, an
// unknown code, a three-letter code, an empty string and null all give 1033, which is 0x409, the
// English id.
TEST(ConfigDeckLanguages, CodesAreMatchedExactlyInUpperCase)
{
    const struct {
        const wchar_t* code;
        WORD id;
    } cases[] = {
        {L"KR", 0x412}, {L"EN", 0x409}, {L"AB", 0x401}, {L"HB", 0x40D}, {L"FI", 0x40B}, {L"EL", 0x408},
        {L"CP", 0x804}, {L"CT", 0xC04}, {L"CZ", 0x405}, {L"DN", 0x406}, {L"DT", 0x413}, {L"FN", 0x40C},
        {L"GR", 0x407}, {L"HU", 0x40E}, {L"IT", 0x410}, {L"NR", 0x414}, {L"PO", 0x415}, {L"BP", 0x416},
        {L"PT", 0x816}, {L"RU", 0x419}, {L"SP", 0x40A}, {L"SW", 0x41D}, {L"TK", 0x41F}, {L"UK", 0x422},
        {L"en", 1033},  {L"hb", 1033},  {L"FC", 1033},  {L"KRX", 1033}, {L"", 1033},    {nullptr, 1033},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageCodeToLangId(c.code), c.id) << (c.code ? c.code : L"(null)");
}

// A text missing or empty in the language comes in English.
TEST(ConfigDeckLanguages, TextsFallBackToEnglish)
{
    HMODULE strings = LoadLibraryExW((tessel::platform::ProgramFolder() + L"configdeck_strings.tres").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(strings, nullptr);
    // The previous resource handle is kept and put back at the end, so later tests load strings
    // from the module's own resources again.
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(strings);
    // Korean (0x412) has its own text only for 9200. Hebrew (0x40D) has no table, so its 9200 also
    // comes from English, while 9203 is in no table and comes back empty.
    EXPECT_EQ(LoadLocalizedString(9200, 0x412), L"Korean title");
    EXPECT_EQ(LoadLocalizedString(9201, 0x412), L"SNMP settings") << "missing";
    EXPECT_EQ(LoadLocalizedString(9202, 0x412), L"SNMPv1/v2") << "empty";
    EXPECT_EQ(LoadLocalizedString(9200, 1033), L"Network Settings");
    EXPECT_EQ(LoadLocalizedString(9200, 0x40D), L"Network Settings") << "no Hebrew table";
    EXPECT_EQ(LoadLocalizedString(9203, 0x412), L"") << "in no table";
    AfxSetResourceHandle(previous);
    FreeLibrary(strings);
}

// Each document is parsed on its own. One that declares UTF-16 is still read from its narrow
// bytes, and UTF-8 bytes give the Ü. An unclosed document, a missing element, an empty path, null
// or an empty document each give an empty text.
TEST(ConfigDeckOptions, EachValueFromADocumentOfItsOwn)
{
    const struct {
        const char* document;
        const wchar_t* xpath;
        const wchar_t* text;
    } cases[] = {
        {"<option><vendor>Acme</vendor></option>", L"/option/vendor", L"Acme"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><vendor>Acme</vendor></option>", L"/option/vendor",
         L"Acme"},
        {"<option><vendor>\xC3\x9C"
         "ber</vendor></option>",
         L"/option/vendor", L"\u00DCber"},  // UTF-8 as ANSI
        {"<option><vendor>Acme</vendor>", L"/option/vendor", L""},
        {"<option><vendor>Acme</vendor></option>", L"/option/dialogmode", L""},
        {"<option><vendor>Acme</vendor></option>", L"", L""},
        {nullptr, L"/option/vendor", L""},
        {"", L"/option/vendor", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectXmlNodeText(c.document, c.xpath), c.text) << (c.document ? c.document : "(null)");
}

// Class 0 takes even é and backspace, and class 1 refuses only the space. Class 2 refuses the
// colon, semicolon, exclamation mark, at sign, é and tab. Class 3 takes 0 to 9 and backspace but
// refuses letters, signs, the space and the Arabic-Indic digit one.
TEST(ConfigDeckEdits, EachClassTakesItsCharacters)
{
    const struct {
        int charClass;
        const wchar_t* taken;
        const wchar_t* refused;
    } cases[] = {
        {0, L" aZ9#\u00E9\b", L""},
        {1, L"aZ9#&'*+,-./_:;!\u00E9\b", L" "},
        {2, L"aZ09 #&'*+,-./_\b", L":;!@\u00E9\t"},
        {3, L"0123456789\b", L"a -+.\u0661"},
    };
    for (const auto& c : cases) {
        for (const wchar_t* ch = c.taken; *ch; ++ch)
            EXPECT_TRUE(CSNMPEdit::Accepts(c.charClass, *ch)) << c.charClass << " " << static_cast<int>(*ch);
        for (const wchar_t* ch = c.refused; *ch; ++ch)
            EXPECT_FALSE(CSNMPEdit::Accepts(c.charClass, *ch)) << c.charClass << " " << static_cast<int>(*ch);
    }
}

// Each accessor call opens and closes its own store: a write is seen by the
// next call, and the community reads whatever version is stored.
TEST(ConfigDeckAccessors, EachCallSeesTheRecordAsTheLastLeftIt)
{
    // A fresh registry holds no record, so the version reads 0 and the settings keep their empty
    // defaults.
    tessel::harness::TempRegistry registry;
    EXPECT_EQ(CSNMPUtil::GetVersion(L"Halvern"), 0u);
    SSNMPv1SessionSettings v1;
    EXPECT_EQ(CSNMPV12Util(L"Halvern").GetSettings(v1), 0u);
    EXPECT_TRUE(v1.community.empty());

    v1.community = L"first";
    EXPECT_EQ(CSNMPV12Util(L"Halvern").SetSettings(v1), 0);
    // The v1 write sets Halvern's stored version to 1 and no other vendor's.
    EXPECT_EQ(CSNMPUtil::GetVersion(L"Halvern"), 1u);
    EXPECT_EQ(CSNMPUtil::GetVersion(L"Acme"), 0u) << "another vendor's record";

    SSNMPv3USMSessionSettings v3;
    v3.usm = SUSMSecurityParams(L"alice", SUSMSecurityParams::HMAC_SHA_96, SUSMSecurityParams::CBC_DES, L"authpass1",
                                L"privpass1");
    // The v3 write replaces the version with 3 and stores the user, SHA, DES and both passphrases.
    EXPECT_EQ(CSNMPV3Util(L"Halvern").SetSettings(v3), 0);
    SSNMPv3USMSessionSettings read;
    EXPECT_EQ(CSNMPV3Util(L"Halvern").GetSettings(read), 3u);
    EXPECT_EQ(read.usm.userName, L"alice");
    EXPECT_EQ(read.usm.authProtocol, SUSMSecurityParams::HMAC_SHA_96);
    EXPECT_EQ(read.usm.privProtocol, SUSMSecurityParams::CBC_DES);
    EXPECT_EQ(read.usm.authPassphrase, L"authpass1");
    EXPECT_EQ(read.usm.privPassphrase, L"privpass1");

    SSNMPv1SessionSettings community;
    // GetSettings returns the stored version, 3, but the community still comes from the earlier v1
    // write, so the v3 write kept it.
    EXPECT_EQ(CSNMPV12Util(L"Halvern").GetSettings(community), 3u);
    EXPECT_EQ(community.community, L"first") << "read while version 3 is stored";
    // A framework count of 0 shows that none of these calls left the framework started.
    EXPECT_EQ(SInit::GetCounts().framework, 0u) << "nothing stays started";
}

}  // namespace
