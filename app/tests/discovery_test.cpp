/*
 * Unit tests pin down how the discovery and program helpers behave: address checks, printer-list
 * de-duplication, device-ID flags, language codes, probe packets, model-code and version checks,
 * text building and string helpers, and last-error tracing. Most tests walk a table of inputs and
 * expected results, so each table row records an edge case the helper must keep. Some tests create
 * a DebugOutputCapture and check what was traced while it was alive. PrinterListFilter is reached
 * through GetInstance, and its test releases that shared instance at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/discovery/CSetipSocket.h"
#include "app/discovery/PrinterAccess.h"
#include "app/discovery/PrinterListFilter.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "app/discovery/StringUtilities.h"
#include "app/program/AddressChecks.h"
#include "app/program/DebugPrint.h"
#include "app/program/LanguageCodes.h"
#include "app/wizard/CDlgDeviceList.h"
#include "engine/core/FirmwareVersion.h"
#include "support/CStringPrinter.h"
#include "tessel/debug.h"

TEST(AddressChecks, IPv4AsThePrinterAddressFieldTakesIt)
{
    const struct {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"192.168.0.10", true},
        {L"255.255.255.255", true},
        {L"1.2.3.4", true},
        {L"10.01.2.3", true},
        {L"0.1.2.3", false},
        {L"1.2.3", false},
        {L"1.2.3.4.5", false},
        {L"1.2.3.4.", false},
        {L"1.2.3.1234", false},
        {L"1.2.3.256", false},
        {L"1..2.3", false},
        {L"1.2.3.a", false},
        {L"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidIPv4Address(c.text), c.valid) << (c.text ? c.text : L"(null)");
}

TEST(AddressChecks, IPv6CompressedFullAndLinkLocal)
{
    // Only lower-case hex passes. A "%n" zone is accepted only after fe80. A second "::" or the
    // short "::1" form fails. The full 39-character form passes, while the same address with short
    // groups and no "::" fails.
    const struct {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"2001:db8::1", true},
        {L"3ffe::", false},  // ends in ':'
        {L"fe80::1%2", true},
        {L"fe80::1%12", true},
        {L"FE80::1%2", false},  // upper-case digits
        {L"2001:DB8::1", false},
        {L"2001:db8::12345", false},
        {L"4001:db8::1", false},
        {L"::1", false},
        {L"2001::db8::1", false},
        {L"2001:db8:0:0:0:0:0:1", false},  // uncompressed but 30 characters or fewer
        {L"2001:0db8:0000:0000:0000:0000:0000:0001", true},
        {L"2001:0db8:0000:0000:0000::0000:0001", false},
        {L"2001:db8::1%2", false},  // a zone only on link-local addresses
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidIPv6Address(c.text), c.valid) << (c.text ? c.text : L"(null)");
    EXPECT_FALSE(IsLowerHexDigitChar(L'A'));
    EXPECT_TRUE(IsLowerHexDigitChar(L'f'));
    EXPECT_FALSE(IsUsableIPv4Address(L"127.0.0.1"));
    EXPECT_TRUE(IsUsableIPv4Address(L"10.0.0.1"));
    EXPECT_FALSE(IsUsableIPv6Address(L"FF02::1"));
    EXPECT_TRUE(IsUsableIPv6Address(L"2001:db8::1"));
    EXPECT_TRUE(IsIPAddressText(L"10.0.0.1"));
    EXPECT_FALSE(IsIPAddressText(L"1.2.3."));  // six characters
    EXPECT_FALSE(IsIPAddressText(L"printer.local"));
}

TEST(PrinterListFilter, OnePrinterPerPortAndAddressInKeyOrder)
{
    // USB records set connectionKind to 1 and are keyed by port. Network records leave
    // connectionKind at its default and are keyed by address. spareValue4 marks an installed
    // printer.
    auto usb = [](const wchar_t* port, const wchar_t* serial) {
        AppDeviceInfoRecord r;
        r.connectionKind = 1;
        r.portName = port;
        r.serialNumber = serial;
        return r;
    };
    auto network = [](const wchar_t* address, const wchar_t* serial, int installed) {
        AppDeviceInfoRecord r;
        r.ipAddress = address;
        r.serialNumber = serial;
        r.spareValue4 = installed;
        return r;
    };
    const std::vector<AppDeviceInfoRecord> in = {
        network(L"10.0.0.9", L"installed", 1),
        usb(L"USB002", L"first"),
        network(L"10.0.0.2", L"a", 0),
        network(L"10.0.0.9", L"listed", 0),
        usb(L"USB002", L"later"),
        network(L"10.0.0.2", L"b", 0),
        usb(L"USB001", L"only"),
    };
    const std::vector<AppDeviceInfoRecord> out = PrinterListFilter::GetInstance()->RemoveDuplicates(in);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].serialNumber, L"b");  // "10.0.0.2" < "10.0.0.9" < "USB001"
    EXPECT_EQ(out[1].serialNumber, L"installed");
    EXPECT_EQ(out[2].serialNumber, L"only");
    EXPECT_EQ(out[3].serialNumber, L"later");
    // An empty input gives an empty output.
    EXPECT_TRUE(PrinterListFilter::GetInstance()->RemoveDuplicates({}).empty());
    PrinterListFilter::DestroyInstance();
}

TEST(DeviceIdFlags, OnlyTheMakersIdsCarryThem)
{
    // The flags start at -1, and every expectation is 0 or 1, so each call must write all three
    // outputs.
    int notFMV = -1, pic = -1, bdn = -1;
    // With PIC and BDN and no FMV, all three flags are 1. PIC alone clears bdn. FMV clears
    // everything even when PIC is present, and so does a different MFG value.
    ParseDeviceIdFlags(L"MFG:Halvern;CMD:PJL,PIC,BDN;", notFMV, pic, bdn);
    EXPECT_EQ((std::vector<int>{notFMV, pic, bdn}), (std::vector<int>{1, 1, 1}));
    ParseDeviceIdFlags(L"MFG:Halvern;CMD:PIC;", notFMV, pic, bdn);
    EXPECT_EQ((std::vector<int>{notFMV, pic, bdn}), (std::vector<int>{1, 1, 0}));
    ParseDeviceIdFlags(L"MFG:Halvern;CMD:FMV,PIC;", notFMV, pic, bdn);
    EXPECT_EQ((std::vector<int>{notFMV, pic, bdn}), (std::vector<int>{0, 0, 0}));
    ParseDeviceIdFlags(L"MFG:Other;CMD:PIC;", notFMV, pic, bdn);
    EXPECT_EQ((std::vector<int>{notFMV, pic, bdn}), (std::vector<int>{0, 0, 0}));
}

TEST(LanguageCodes, TheTwoTablesOfLanguageIds)
{
    const struct {
        LANGID id;
        const wchar_t* wizard;
        int charset;
        const wchar_t* helpers;
    } cases[] = {
        {0x0409, L"EN", 1, L"EN"},   {0x0816, L"PT", 1, L"PT"},   {0x0416, L"BP", 1, L"BP"},
        {0x0804, L"CP", 1, L"CP"},   {0x0404, L"CT", 1, L"CT"},   {0x0C0C, L"FC", 1, L"FN"},
        {0x040C, L"FN", 1, L"FN"},   {0x0411, L"EN", 1, L"JP"},   {0x0422, L"UK", 1, L"EN"},
        {0x0401, L"AB", 178, L"AB"}, {0x040D, L"HB", 177, L"HB"}, {0x0419, L"RU", 204, L"RU"},
        {0x041F, L"TK", 162, L"TK"}, {0x0408, L"EL", 161, L"EL"}, {0x0000, L"EN", 1, L"EN"},
    };
    // The two tables can disagree for the same id: 0x0C0C gives "FC" to the wizard but "FN" to the
    // helpers, and 0x0411 gives "EN" against "JP". An unknown id such as 0x0000 falls back to "EN"
    // with charset 1.
    for (const auto& c : cases) {
        int charset = 0;
        EXPECT_EQ(WizardLanguageCode(c.id, &charset), c.wizard) << std::hex << c.id;
        EXPECT_EQ(charset, c.charset) << std::hex << c.id;
        EXPECT_EQ(HelperLanguageCode(c.id), c.helpers) << std::hex << c.id;
    }
    // The right-to-left check ignores case: "hb" and "AB" both pass.
    EXPECT_TRUE(IsRightToLeftCode(L"hb"));
    EXPECT_TRUE(IsRightToLeftCode(L"AB"));
    EXPECT_FALSE(IsRightToLeftCode(L"EN"));
}

TEST(ProbePackets, RequestBytesAndBoundedReplyTexts)
{
    BYTE request[kProbePacketSize];
    // Only the first seven bytes of the request are set. Every byte after them must be zero.
    MakeProbeRequest(request);
    const BYTE head[] = {0x03, 0x00, 0x00, 0xF0, 0xAF, 0xFF, 0xFF};
    EXPECT_EQ(memcmp(request, head, sizeof head), 0);
    EXPECT_EQ(std::count(request + 7, request + kProbePacketSize, 0), kProbePacketSize - 7);

    // Name and description fill their fields without a zero byte.
    BYTE reply[kProbePacketSize];
    // Filling with 'x' leaves no zero byte anywhere, so each text field must stop at its own
    // length. The name stops at 20 characters, and the description is the 26 bytes starting at
    // offset 27.
    memset(reply, 'x', sizeof reply);
    reply[0] = 4;
    memset(reply + 27, 'y', 26);
    const BYTE address[] = {10, 77, 0, 2};
    // The address at offset 53 and the gateway at 61 come back as dotted-decimal text.
    memcpy(reply + 53, address, 4);
    const BYTE gateway[] = {10, 77, 0, 1};
    memcpy(reply + 61, gateway, 4);
    const ProbeReply parsed = ParseProbeReply(reply);
    EXPECT_EQ(parsed.type, 4);
    EXPECT_EQ(parsed.name, std::string(20, 'x'));
    EXPECT_EQ(parsed.description, std::string(26, 'y'));
    EXPECT_EQ(parsed.ipAddress, "10.77.0.2");
    EXPECT_EQ(parsed.gateway, "10.77.0.1");
}

// The engine's model-code test takes both texts as they are; the device
// list's upper-cases them and takes every "B2B" out first, and traces nothing.
TEST(ModelCodeMatch, TheEnginesAndTheDeviceListsTest)
{
    // The engine needs an exact, case-sensitive match with "_" after the code. The list variant
    // first upper-cases both texts and removes every "B2B". For example, "HB2BLX4200" becomes
    // "HLX4200" and matches. "HLX4200 B2B_V1" becomes "HLX4200 _V1", where a blank follows the
    // code, so it fails.
    const struct {
        const wchar_t* version;
        const wchar_t* code;
        int engine;
        int list;
    } cases[] = {
        {L"HLX4200_V1.00.01.21", L"HLX4200", 1, 1},
        {L"hlx4200_V1.00.01.21", L"HLX4200", 0, 1},        // the version in lower case
        {L"HLX4200_V1.00.01.21", L"hlx4200", 0, 1},        // the code in lower case
        {L"HLX4200B2B_V1.00.01.21", L"HLX4200", 0, 1},     // "B2B" between code and "_"
        {L"HLX4200b2b_V1.00.01.21", L"HLX4200", 0, 1},     // in any case
        {L"HB2BLX4200_V1.00.01.21", L"HLX4200", 0, 1},     // within the code
        {L"HLX4200_V1.00.01.21", L"HLX4200B2B", 0, 1},     // in the code
        {L"HLX4200B2B_V1.00.01.21", L"HLX4200B2B", 1, 1},  // in both
        {L"HLX4200V1.00.01.21", L"HLX4200", 0, 0},         // no "_" after the code
        {L"HLX4300_V1.00.01.21", L"HLX4200", 0, 0},        // another model
        {L"HLX4200 B2B_V1", L"HLX4200", 0, 0},             // only "B2B" goes, not the blank
        {L"", L"HLX4200", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchModelCodeInVersion(c.version, c.code), c.engine) << c.version << " / " << c.code;
        // A new capture for each case checks that every call to the list variant traces nothing.
        tessel::platform::DebugOutputCapture trace;
        EXPECT_EQ(MatchModelCodeInListedVersion(c.version, c.code), c.list) << c.version << " / " << c.code;
        EXPECT_TRUE(trace.Messages().empty()) << c.version;
    }
}

// TesselApp keeps no reference version for the script check: what the
// engine compares with its last engine input file, TesselApp finds malformed.
TEST(VersionScript, TesselAppsHasNoReferenceVersion)
{
    const struct {
        const wchar_t* device;
        int engine;  // against V3.00.02.10
        int app;
    } cases[] = {
        {L"", 0, 0},                        // nothing to compare
        {L"V3.00.02.10 2023/05/01", 2, 4},  // the same
        {L"V3.00.03.00", 1, 4},             // newer
        {L"V3.00.02.09", 3, 4},             // older
        {L"V3.00", 4, 4},                   // too few dots
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckVersionScriptAgainst(c.device, L"3.00.02.10"), c.engine) << c.device;
        EXPECT_EQ(TesselApp::CheckVersionScript(c.device), c.app) << c.device;
    }
}

TEST(StringBuilder, ValuesAsText)
{
    // Bytes become two upper-case hex digits each; a null pointer with a nonzero length gives
    // empty text.
    const BYTE bytes[] = {0x0F, 0xA0, 0x5c};
    EXPECT_EQ(StringBuilder(bytes, sizeof bytes), L"0FA05C") << "upper-case digits, unlike the engine's";
    EXPECT_EQ(StringBuilder(static_cast<const BYTE*>(nullptr), 3), L"");
    // An integer with a base uses lower-case digits. A float prints six decimals. A pointer prints
    // as "0x" plus eight upper-case digits, and a null void pointer gives empty text.
    EXPECT_EQ(StringBuilder(255u, 16), L"ff");
    EXPECT_EQ(StringBuilder(-42, 10), L"-42");
    EXPECT_EQ(StringBuilder(true), L"true");
    EXPECT_EQ(StringBuilder(1.5f), L"1.500000");
    EXPECT_EQ(StringBuilder(reinterpret_cast<const void*>(0xAB)), L"0x000000AB");
    EXPECT_EQ(StringBuilder(static_cast<const void*>(nullptr)), L"");
    // Null const wchar_t and const char pointers give "<null>", but a null non-const char pointer
    // gives empty text.
    EXPECT_EQ(StringBuilder(static_cast<const wchar_t*>(nullptr)), L"<null>");
    EXPECT_EQ(StringBuilder(static_cast<const char*>(nullptr)), L"<null>");
    EXPECT_EQ(StringBuilder(static_cast<char*>(nullptr)), L"");
    StringBuilder text(std::string("n="));
    // When streamed, both null pointers add nothing, unlike the constructors, so the result is
    // "n=-7 65535false".
    text << -7 << L" " << static_cast<unsigned short>(65535) << static_cast<const wchar_t*>(nullptr)
         << static_cast<const char*>(nullptr) << false;
    EXPECT_EQ(text.Str(), L"n=-7 65535false");
    // CStr gives the same characters that the object compares equal to.
    EXPECT_EQ(std::wstring(text.CStr()), text);
}

// TesselApp's names of the text helpers; ReplaceAll goes on after each
// replacement, so it replaces every occurrence of the text it was given.
TEST(StringHelpers, UnderTesselAppsNames)
{
    std::wstring word = L"Mixed Case";
    ToUpper(word);
    EXPECT_EQ(word, L"MIXED CASE");
    ToLower(word);
    EXPECT_EQ(word, L"mixed case");
    std::string narrow = "Ab";
    ToUpperNarrow(narrow);
    EXPECT_EQ(narrow, "AB");
    ToLowerNarrow(narrow);
    EXPECT_EQ(narrow, "ab");
    EXPECT_EQ(CompareNoCase(L"abc", L"ABC"), 0);

    std::vector<std::wstring> pieces;
    // SplitSkipEmpty drops empty pieces. Split keeps them, including the one after a trailing
    // separator, so "a,,b," gives four pieces.
    SplitSkipEmpty(L"a,,b,", L",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"b"}));
    pieces.clear();
    Split(L"a,,b,", L",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"a", L"", L"b", L""}));
    EXPECT_EQ(SplitToVector(L"x;y", L";"), (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_TRUE(SplitToVector(L"", L";").empty());

    // Colons, dots and blanks are all removed.
    EXPECT_EQ(StripSeparators(L"00:1B. 44"), L"001B44");
    std::wstring blanks = L"   ";
    TrimChar(blanks, L' ');
    EXPECT_EQ(blanks, L"");
    // ReplaceAll scans once and does not rescan its own output: "aaaa" gives "bb".
    // ReplaceUntilGone repeats until the text is gone: "aaaa" gives "aa", then "a".
    EXPECT_EQ(ReplaceAll(L"aaaa", L"aa", L"b"), L"bb");
    EXPECT_EQ(ReplaceUntilGone(L"aaaa", L"aa", L"a"), L"a");
    EXPECT_TRUE(IsAsciiText(L"plain"));
    EXPECT_FALSE(IsAsciiText(L"caf\u00e9"));
    EXPECT_EQ(HexTextToInt(L"0x1A"), 26);
    const BYTE pair[] = {15, 160};
    // With true, each byte is lower-case hex followed by a blank.
    EXPECT_EQ(BytesToHex(pair, 2, true), L"0f a0 ");
    const BYTE line[] = {0x41, 0x0A, 0xFF};
    // The row holds an offset, three blanks, then each byte as upper-case hex plus a blank. The 13
    // unused byte slots are padded, and the ASCII column shows '.' for 0x0A and 0xFF.
    EXPECT_EQ(TesselApp::HexDump(line, sizeof line), L"0000   41 0A FF " + std::wstring(13 * 3 + 3, L' ') + L"  A..");
    EXPECT_EQ(WideToNarrow(L""), "");
    // Text the narrow locale cannot express gives an empty string, as does a null pointer. A
    // length argument takes only that many characters.
    EXPECT_EQ(WideToNarrow(L"\u6771"), "") << "the locale cannot express it";
    EXPECT_EQ(WideToNarrow(L"abc", 2), "ab");
    EXPECT_EQ(WideToNarrow(static_cast<const wchar_t*>(nullptr), 2), "");
    char* block = nullptr;
    // The result is allocated with new[] and left to the caller to free with delete[]. The
    // returned count excludes the terminator, so é in UTF-8 counts 2.
    ASSERT_EQ(WideToMultiBytePtr(L"\u00e9", &block, CP_UTF8), 2);
    EXPECT_STREQ(block, "\xC3\xA9");
    delete[] block;
    wchar_t* wide = nullptr;
    ASSERT_EQ(MultiByteToWidePtr("ok", &wide, CP_UTF8), 2);
    EXPECT_STREQ(wide, L"ok");
    delete[] wide;
}

TEST(DebugLines, LastErrorAsTheSystemsText)
{
    tessel::platform::DebugOutputCapture trace;
    SetLastError(ERROR_FILE_NOT_FOUND);
    // A known error traces the system's text ending in "\r\n". A code with no system text traces
    // nothing, so only one line is captured.
    PrintLastError();
    SetLastError(0x7FFFFFF0);  // a number without a text
    PrintLastError();
    EXPECT_EQ(trace.Messages(), std::vector<std::wstring>{L"The system cannot find the file specified.\r\n"});
}
