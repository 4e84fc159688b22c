// The conversion, byte-order and logger classes are reachable through
// libHFDLL.so's export table, as the framework's users reach them.
#include <gtest/gtest.h>

#include <cwchar>

#include "hfdll/HFStringConversion.h"
#include "hfdll/HFStringConverters.h"
#include "hfdll/HFStringRoutines.h"
#include "hfdll/Logger/SAssertImpl.h"
#include "hfdll/Logger/SFormat.h"
#include "hfdll/Logger/SLogger.h"
#include "hfdll/SBCD.h"
#include "hfdll/SReverse.h"
#include "hfdll/SSysError.h"

using namespace HalvernFramework;

TEST(ExportedDiagnostics, ClassesWorkThroughTheLibrary)
{
    Inner::THFString<wchar_t> wide;
    // A three-byte UTF-8 sequence must become a single wide character, which the next line checks.
    ASSERT_TRUE(HFStringConversion::Utf82WString(wide, "\xE2\x82\xAC"));
    EXPECT_EQ(wide[0], wchar_t(0x20AC));
    EXPECT_STREQ(static_cast<const wchar_t*>(HFAnsi2WideEx("abc")), L"abc");
    EXPECT_STREQ(static_cast<const char*>(HFWide2Utf8Ex(L"abc")), "abc");

    wchar_t formatted[16];
    // The expected return of 10 is the length of "00-42|0xff". Zero padding goes after the sign to
    // fill width 5, and # adds the 0x prefix.
    EXPECT_EQ(HFStringRoutines::Snprintf(formatted, 16, L"%05d|%#x", -42, 255), 10);
    EXPECT_STREQ(formatted, L"00-42|0xff");
    // StrToUInt32 parses in base 16 here and StrToSInt32 in base 10, where a leading minus is
    // accepted.
    EXPECT_EQ(HFStringRoutines::StrToUInt32("FF", 0, 16), 255u);
    EXPECT_EQ(HFStringRoutines::StrToSInt32(L"-12", 3, 10), -12);

    // Swapping the two bytes of 0x1234 gives 0x3412.
    EXPECT_EQ(Common::SReverse::bytes(uint16_t(0x1234)), 0x3412);
    wchar_t digits[2];
    // 0x12 holds the digits 1 and 2, one per nibble. The test checks only the low nibble's digit
    // at index 1.
    Common::SBCD::Bcd2Char(0x12, digits);
    EXPECT_EQ(digits[1], L'2');

    EXPECT_STREQ(&SSysError::ToString(2)[0], L"The system cannot find the file specified");
    wchar_t text[1024];
    // A code with no known message yields a fallback text that carries the code in hex.
    Logger::SFormat::errorLookup(0x4242, &text);
    EXPECT_STREQ(text, L"UNKNOWN ERROR 0x4242!");
    const unsigned char bytes[2] = {0xAB, 0xCD};
    // The dump gives the byte count, then each byte in lowercase hex, separated by blanks.
    Logger::SAssertImpl::dumpMemory(bytes, 2, text, 64);
    EXPECT_STREQ(text, L"2 bytes: ab cd");

    // The same logger for the same tag; a report of a silent module does nothing.
    Logger::SLogger& logger = Logger::SLogger::getInstance(L"HF_CMN_DM");
    EXPECT_EQ(&logger, &Logger::SLogger::getInstance(L"HF_CMN_DM"));
    logger.formattedReport(L"%d", 1);
}
