// The engine's status texts, Base64 and firmware version comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Base64.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/FirmwareVersion.h"
#include "engine/core/LastInitialisation.h"
#include "tessel/debug.h"

TEST(StatusTexts, TheInitialisationsCodesAndTexts)
{
    struct Case {
        int code;
        bool usb;
        const wchar_t* text;
    };
    const Case cases[] = {
        {3, true, L"Invalid Model, The firmware you want to download is not compatible with the connected device. "},
        {3, false, L"Invalid Model, The firmware you want to download is not compatible with the connected device."},
        {4, true, L"Device has Unknown firmware"},
        {5, true, L"Invalid XML file"},
        {6, true, L"Device has Latest firmware"},
        {7, true, L"Device has Old version of firmware,Please update to latest"},
        {8, false, L"Device has Same version of firmware"},
        {9, true, L"Device is not responding. Please check the connection of the device and the computer."},
        {24, true, L"Given Conn type is wrong."},
        {25, false, L"Given Firmware rom file doesnot exists."},
    };
    for (const Case& c : cases) {
        // Checked first, so that a missing text ends the case before a null is compared as a
        // string.
        ASSERT_NE(InitStatusText(c.code, c.usb), nullptr) << c.code;
        EXPECT_STREQ(InitStatusText(c.code, c.usb), c.text) << c.code;
    }
    // These codes are called with the default connection argument; none of them has a text.
    for (int code : {1, 2, 10, 11, 12, 13, 14, 18, 19, 20, 26, 27, 28})
        EXPECT_EQ(InitStatusText(code), nullptr) << code << " is not set by the initialisation";
}

TEST(StatusTexts, TheTextsOfTheWorkerAndThePolling)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {StatusText::NotRespondingLater,
         L" Device is not responding. Please check the connection of the device and the computer."},
        {StatusText::Timeout, L"Update process cancelled for unknown reason. Timeout expired."},
        {StatusText::BadRomFile, L"Invalid ROM File"},
        {StatusText::RomFileRefused, L"The firmware file is not compatible to selected device."},
        {StatusText::Downloading, L"Downloading in progress....Please Wait"},
        {StatusText::Downloaded, L"Download completed...Updating in printer."},
        {StatusText::Validating, L"Validating firmware update...."},
        {StatusText::Succeeded, L"Firmware update is successfully completed"},
        {StatusText::FailedPolling, L" FWupgarde failed"},
        {StatusText::FailedPollingAfterPhase, L"Firmware update is Failed"},
        {StatusText::FailedVersionCheck, L"Firmware update for your printer is failed"},
        {StatusText::FlashError, L"Error during flash read/write"},
        {StatusText::RecoveryMode, L"Device is in Recovery Mode.Firmware Recovery."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, c.expected);
    // The two status numbers are pinned, since callers compare against them as plain numbers.
    EXPECT_EQ(kStatusNew, 28);
    EXPECT_EQ(kStatusUnderWay, 19);
}

namespace {

std::string Encode(const std::string& bytes)
{
    // One place past the encoded length is kept for the terminator, and the fill 0x7f would remain
    // if it were not written. Example: "f" has encoded length 4, so the buffer is 5 long.
    std::string out(Base64EncodedLength(bytes.size()) + 1, '\x7f');
    EncodeBase64(reinterpret_cast<const BYTE*>(bytes.data()), reinterpret_cast<BYTE*>(out.data()), bytes.size());
    EXPECT_EQ(out.back(), '\0') << "always terminated";
    out.pop_back();
    return out;
}

// The decoded bytes, or "<null>" for malformed text.
std::string Decode(const std::string& text)
{
    // A value that no decode gives, so a length left unset would show.
    size_t length = 12345;
    const std::unique_ptr<BYTE[]> bytes =
        DecodeBase64(reinterpret_cast<const BYTE*>(text.data()), text.size(), &length);
    if (!bytes)
        return "<null>";
    // The decoder puts a zero after the last byte; reading bytes[length] relies on it.
    EXPECT_EQ(bytes[length], 0) << "a zero follows the bytes";
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

}  // namespace

TEST(Base64, TheStandardVectorsBothWays)
{
    // RFC 4648, section 10.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // Each vector is checked in both directions, encoding the plain text and decoding the encoded
    // text.
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Encode(plain), encoded) << plain;
        EXPECT_EQ(Decode(encoded), plain) << encoded;
    }
    // All 256 byte values, and the characters "+" and "/" of the alphabet.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(Decode(Encode(all)), all);
    // The bits of FB FF BF are 111110 111111 111110 111111, that is 62, 63, 62, 63: the two last
    // letters of the alphabet twice.
    EXPECT_EQ(Encode("\xfb\xff\xbf"), "+/+/");
}

TEST(Base64, LongInputsHaveNoCap)
{
    // Beyond the 765 bytes a 1024-byte buffer would hold, and far beyond.
    for (size_t size : {765u, 766u, 1000u, 300001u}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        const std::string encoded = Encode(bytes);
        // Four characters for each started group of three bytes: 765 bytes give 1020, and 766 give
        // 1024, which with the terminator no longer fits 1024 places.
        EXPECT_EQ(encoded.size(), (size + 2) / 3 * 4);
        EXPECT_EQ(Decode(encoded), bytes) << size;
    }
}

TEST(Base64, DecodingOfImperfectText)
{
    // "Zm9vY" ends with one character of six bits, too few for a byte, so only "foo" is left.
    const std::pair<std::string, std::string> cases[] = {
        {"Zm8", "fo"},  // the padding may be left out
        {"Zg", "f"},
        {"Zm9vYmFy\r\nZg==", "foobarf"},  // characters outside the alphabet are skipped
        {"++/A", "\xfb\xef\xc0"},
        {"  /A", "\xfb\xef\xc0"},  // a blank is read as "+"
        {"Zm9v=Zm9v", "<null>"},   // "=" after a whole group
        {"Zm9vZ=", "<null>"},      // "=" after one character of a group
        {"=", "<null>"},
        {"Zm8=trailing", "fo"},  // nothing after the padding is read
        {"Zm9vY", "foo"},        // a partly filled last byte is dropped
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(Decode(text), plain) << text;
}

TEST(Base64, WideEncodingWithinItsCapacity)
{
    wchar_t out[16];
    std::wmemset(out, L'#', 16);
    // The low byte of each character.
    EXPECT_EQ(EncodeBase64Wide(L"fo\x0162", 3, out, 16), 4);
    EXPECT_STREQ(out, L"Zm9i");
    // Six characters need eight places and the terminator: capacity 8 takes
    // the first group only, and the output stays terminated inside it.
    std::wmemset(out, L'#', 16);
    // Capacity 8 returns -1 and holds the first group of four with its terminator at out[4].
    EXPECT_EQ(EncodeBase64Wide(L"foobar", 6, out, 8), -1);
    EXPECT_STREQ(out, L"Zm9v");
    EXPECT_EQ(out[8], L'#') << "nothing written past the capacity";
    // Capacity 9 fits all eight characters and the terminator; the result is the count without it.
    EXPECT_EQ(EncodeBase64Wide(L"foobar", 6, out, 9), 8);
    EXPECT_STREQ(out, L"Zm9vYmFy");
    // Empty input returns 0 and still writes the terminator.
    EXPECT_EQ(EncodeBase64Wide(L"foobar", 0, out, 9), 0);
    EXPECT_STREQ(out, L"");
}

TEST(FirmwareVersions, Comparison)
{
    struct Case {
        const wchar_t* device;
        const wchar_t* fresh;
        int result;
    };
    const Case cases[] = {
        {L"", L"V3.00.01.21", 0},
        {L"V3.00.01.21", L"", 0},
        {L"v3.00.01.21 abc", L"V3.00.01.21 ABC", 2},                // equal without case: no parsing
        {L"V3.00.01.21", L"V3.00.02.01", 1},                        // device older
        {L"V3.00.03.00", L"V3.00.02.99", 3},                        // device newer
        {L"V3.00.01.21 2023/01/01", L"V3.00.01.21 2024/06/30", 2},  // only the dates differ
        {L"V4.00.01.21", L"V3.00.01.21", 2},                        // the first two parts do not take part
        {L"V3.09.01.21", L"V3.00.01.22", 1},
        {L"V3.00", L"V4.00", 1},           // no third part to compare
        {L"V3.00.01", L"V3.00.01.00", 2},  // a missing part counts as 0
        {L"V3.00.01", L"V3.00.01.01", 1},
        {L"ABC_V3.00.10.00 x", L"ABC_V3.00.9.99", 3},  // by number, not by text
        {L"V3..00.05", L"V3.00.04", 3},                // empty pieces are skipped
        {L"V3.00.x1.00", L"V3.00.00.01", 1},           // a part without digits counts 0
    };
    // Results: 0 when either version is empty, 1 when the device is older, 2 when equal, 3 when
    // newer; only the third and fourth dotted parts are compared, as numbers.
    for (const Case& c : cases)
        EXPECT_EQ(CompareFirmwareVersions(c.device, c.fresh), c.result) << c.device << " / " << c.fresh;
    // The prefix up to and with the "V", and everything from the blank on, are cut away.
    EXPECT_STREQ(VersionNumberPart(L"ABC_V3.00.01.21 2023/01/01"), L"3.00.01.21");
}

TEST(FirmwareVersions, VersionTextOfAPrintersReply)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Main Firmware Version@LX42_V3.00.01.21;Engine@2.1;Boot@1.0", L"LX42_V3.00.01.21"},
        {L";;LX42_V3.00.01.21;x", L"LX42_V3.00.01.21"},  // leading separators skipped
        {L"V3.00.01.21", L"V3.00.01.21"},
        {L"N/A", L"N/A"},
        {L";;;", L""},
        {L"", L""},
        {L"Main Firmware Version@Main Firmware Version@V1;", L"V1"},  // every occurrence goes
    };
    // Every "Main Firmware Version@" is removed, then the first non-empty piece before a ";" is
    // the version.
    for (const auto& [reply, text] : cases)
        EXPECT_STREQ(VersionTextOfReply(reply), text) << reply;
}

TEST(FirmwareVersions, ModelCodeInTheVersion)
{
    // Collects the debug messages written during this test.
    tessel::platform::DebugOutputCapture debug;
    EXPECT_EQ(MatchModelCodeInVersion(L"LX42_V3.00.01.21", L"LX42"), 1);
    EXPECT_TRUE(debug.Messages().empty());
    // The model code must be followed by an underscore, and the comparison counts case.
    EXPECT_EQ(MatchModelCodeInVersion(L"LX42V3.00.01.21", L"LX42"), 0) << "the code without its underscore";
    EXPECT_EQ(MatchModelCodeInVersion(L"lx42_V3.00.01.21", L"LX42"), 0) << "case counts";
    // A mismatch writes the version it saw to the debug output, after "CurVersion = " and a second
    // blank.
    EXPECT_EQ(debug.Messages().back(), L"CurVersion =  lx42_V3.00.01.21\n");
}

TEST(FirmwareVersions, ScriptCheckAgainstTheLastInitialisation)
{
    // The version is held by the singleton, so every call below compares against it until it is
    // reset.
    LastInitialisation::Instance().SetNewFWVersion(L"V3.00.02.10");
    struct Case {
        const wchar_t* device;
        int result;
    };
    const Case cases[] = {
        {L"", 0},
        {L"V3.00.03.00", 1},  // device newer
        {L"V3.00.02.10 2024", 2},
        {L"V3.00.02.09", 3},
        {L"V3.00.01.99", 3},
        {L"V3.00", 4},  // too few dots
    };
    // 0 for an empty device version, 1 when the device is newer, 2 same, 3 older, 4 when a version
    // has too few dots; 1 and 3 mean the opposite of CompareFirmwareVersions.
    for (const Case& c : cases)
        EXPECT_EQ(CheckVersionScript(c.device), c.result) << c.device;
    LastInitialisation::Instance().SetNewFWVersion(L"V3.00");
    tessel::platform::DebugOutputCapture debug;
    // Here the script's own version has too few dots; the debug message says so.
    EXPECT_EQ(CheckVersionScript(L"V3.00.02.10"), 4);
    EXPECT_EQ(debug.Messages().back(), L"wrong version in script - Va.bb.\n");
    // Reset, since the singleton outlives this test and would otherwise hold the value for the
    // next one.
    LastInitialisation::Instance().SetNewFWVersion(L"");
}
