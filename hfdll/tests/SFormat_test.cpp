/*
 * Tests the text helpers behind assertion and log output: system error texts from SSysError and
 * SFormat::errorLookup, thread and time stamps, context strings built from errno, an error code or
 * the last error, the assertion message box, and SAssertImpl's description, location and
 * memory-dump texts. Most cases are tables checked in a loop, and strings are compared exactly, so
 * trailing spaces and "\r\n" endings are part of what is checked. Some tests change process-wide
 * state (errno, the last error, the message-box hook) and set it again right before the call that
 * reads it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <string>

#include "hfdll/Logger/SAssertImpl.h"
#include "hfdll/Logger/SFormat.h"
#include "hfdll/SSysError.h"
#include "win/error.h"
#include "win/module.h"
#include "win/thread.h"

using HalvernFramework::SSysError;
using HalvernFramework::Logger::GAR;
using HalvernFramework::Logger::SAssertImpl;
using HalvernFramework::Logger::SFormat;
namespace Box = HalvernFramework::Logger;

TEST(SSysError, SystemTexts)
{
    // ToString drops the full stop and line end that errorLookup keeps for the same code (see the
    // expected text of errorLookup below).
    EXPECT_STREQ(&SSysError::ToString(ERROR_FILE_NOT_FOUND)[0], L"The system cannot find the file specified");
    EXPECT_STREQ(&SSysError::ToString(0x80004005)[0], L"Unspecified error");  // no full stop to remove
    // errorLookup returns this same message raw, with its "%1", where ToString gives empty text.
    EXPECT_TRUE(SSysError::ToString(193).isEmpty());                          // a text with inserts
    // An unknown code is empty here but becomes "UNKNOWN ERROR 0x12345!" in errorLookup.
    EXPECT_TRUE(SSysError::ToString(0x12345).isEmpty());

    // Both getters read the thread's last error, so it is set right before them and any system
    // call in between could change it.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(SSysError::GetLastErrorCode(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_STREQ(&SSysError::GetLastErrorString()[0], L"Access is denied");
}

TEST(SFormat, StampsAndErrorTexts)
{
    wchar_t task[128];
    // The stamp is the thread id in uppercase hex with no padding, the same form that %X gives.
    SFormat::currentTaskStamp(&task);
    wchar_t expected[32];
    swprintf(expected, 32, L"%X", GetCurrentThreadId());
    EXPECT_STREQ(task, expected);
    EXPECT_EQ(SFormat::getThreadId(), GetCurrentThreadId());

    wchar_t time[256];
    SFormat::currentTimeStamp(&time);
    unsigned hours = 99, minutes = 99, seconds = 99;
    wchar_t rest = 0;
    // A length of 8 together with a scan count of 3 (so %lc matched nothing) pins the stamp to
    // HH:MM:SS with nothing after it.
    EXPECT_EQ(std::wcslen(time), 8u);
    EXPECT_EQ(swscanf(time, L"%2u:%2u:%2u%lc", &hours, &minutes, &seconds, &rest), 3);
    EXPECT_TRUE(hours < 24 && minutes < 60 && seconds < 60);

    wchar_t text[1024];
    SFormat::errorLookup(ERROR_FILE_NOT_FOUND, &text);
    EXPECT_STREQ(text, L"The system cannot find the file specified.\r\n");
    SFormat::errorLookup(193, &text);  // inserts are ignored here
    EXPECT_STREQ(text, L"%1 is not a valid Win32 application.\r\n");
    SFormat::errorLookup(0x12345, &text);
    EXPECT_STREQ(text, L"UNKNOWN ERROR 0x12345!");

    const wchar_t* literal = L"same";
    // Only the identical pointer counts as equal; an array holding the same characters does not,
    // so the comparison is by address.
    EXPECT_TRUE(SFormat::equalLiterals(literal, literal));
    const wchar_t copy[] = L"same";
    EXPECT_FALSE(SFormat::equalLiterals(literal, copy));
}

TEST(SFormat, ContextsInBothWidths)
{
    // The special contexts reach the wide overload as the narrow marker pointers reinterpreted, so
    // both overloads must recognise them by address. As the table shows, ok holds for value 0 with
    // no context or plain text, but for a non-zero value with kErrorCodeContext.
    struct Case {
        const char* narrow;
        const wchar_t* wide;
        uint32_t value;
        bool ok;
        std::wstring text;
    } cases[] = {
        {SFormat::kNoContext, reinterpret_cast<const wchar_t*>(SFormat::kNoContext), 0, true, L""},
        {SFormat::kNoContext, reinterpret_cast<const wchar_t*>(SFormat::kNoContext), 5, false, L""},
        {SFormat::kErrnoContext, reinterpret_cast<const wchar_t*>(SFormat::kErrnoContext), 0, true,
         L"No such file or directory"},
        {SFormat::kErrorCodeContext, reinterpret_cast<const wchar_t*>(SFormat::kErrorCodeContext), 5, true,
         L"Access is denied.\r\n"},
        {SFormat::kErrorCodeContext, reinterpret_cast<const wchar_t*>(SFormat::kErrorCodeContext), 0x4242, true,
         L"UNKNOWN ERROR 0x4242!"},
        {SFormat::kErrorCodeContext, reinterpret_cast<const wchar_t*>(SFormat::kErrorCodeContext), 0, false,
         L"The operation completed successfully.\r\n"},
        {SFormat::kLastErrorContext, reinterpret_cast<const wchar_t*>(SFormat::kLastErrorContext), 0, true,
         L"The handle is invalid.\r\n"},
        {"opening the port", L"opening the port", 0, true, L"opening the port"},
        {"opening the port", L"opening the port", 1, false, L"opening the port"},
    };
    for (const Case& c : cases) {
        for (int wide = 0; wide < 2; ++wide) {
            wchar_t out[1024];
            // ok starts opposite to the expected result, so a call that left it untouched would
            // fail the check.
            bool ok = !c.ok;
            // Fresh errno and last-error values make kErrnoContext and kLastErrorContext show
            // these codes whatever value is passed. The errno text has no CR LF, unlike system
            // texts.
            errno = ENOENT;
            SetLastError(ERROR_INVALID_HANDLE);
            if (wide)
                SFormat::contextAsString(c.wide, c.value, ok, &out);
            else
                SFormat::contextAsString(c.narrow, c.value, ok, &out);
            // The width and the context pointer identify which pass failed.
            EXPECT_EQ(ok, c.ok) << wide << " " << reinterpret_cast<uintptr_t>(c.narrow);
            EXPECT_EQ(std::wstring(out), c.text) << wide << " " << reinterpret_cast<uintptr_t>(c.narrow);
        }
    }
}

namespace {

// These globals hold what recordingBox last received; g_boxAnswer is the button it reports back.
std::wstring g_boxText;
std::wstring g_boxCaption;
unsigned g_boxStyle = 0;
int g_boxAnswer = 0;

int recordingBox(const wchar_t* text, const wchar_t* caption, unsigned style)
{
    g_boxText = text;
    // A null caption is stored as empty, so the caption check below fails if the real caption is
    // not passed.
    g_boxCaption = caption ? caption : L"";
    g_boxStyle = style;
    return g_boxAnswer;
}

int abortingBox(const wchar_t*, const wchar_t*, unsigned)
{
    return Box::IdAbort;
}

}  // namespace

TEST(SFormat, AssertionMessageBox)
{
    // The hook stands in for the real box until it is reset to nullptr below.
    Box::SetAssertionMessageBox(&recordingBox);
    struct Case {
        int answer;
        GAR::E gar;
        bool retry;
    } cases[] = {{Box::IdIgnore, GAR::Ignore, false}, {Box::IdRetry, GAR::Retry, true}, {0, GAR::Ignore, false}};
    for (const Case& c : cases) {
        g_boxAnswer = c.answer;
        EXPECT_EQ(SFormat::showAssertionMessage(L"what", L"where"), c.gar);
        EXPECT_EQ(SAssertImpl::showAndHandleAssertionMessage(L"what", L"where"), c.retry);
    }
    EXPECT_EQ(g_boxText, L"what\n\nwhere");
    wchar_t program[4096];
    // The expected caption is the full path of the running program.
    GetModuleFileNameW(nullptr, program, 4096);
    EXPECT_EQ(g_boxCaption, program);
    // Abort, Retry and Ignore (Ignore the default), an error icon, task-modal, to the foreground.
    EXPECT_EQ(g_boxStyle, 0x00000002u | 0x00000010u | 0x00000200u | 0x00002000u | 0x00010000u);
    Box::SetAssertionMessageBox(nullptr);

    // Without a window system the box answers Ignore.
    EXPECT_EQ(SFormat::showAssertionMessage(L"what", L"where"), GAR::Ignore);

    // Abort ends the process with exit code 3.
    EXPECT_EXIT(
        {
            Box::SetAssertionMessageBox(&abortingBox);
            SAssertImpl::showAndHandleAssertionMessage(L"what", L"where");
        },
        testing::ExitedWithCode(3), "");
}

TEST(SAssertImpl, Texts)
{
    wchar_t text[1024];
    // The expression is framed by two spaces on each side, and a context follows a line feed with
    // a trailing space.
    SAssertImpl::composeDescription(L"a == b", nullptr, &text);
    EXPECT_STREQ(text, L"Expression  a == b  failed!");
    SAssertImpl::composeDescription(L"a == b", L"reading", &text);
    EXPECT_STREQ(text, L"Expression  a == b  failed!\nContext: reading ");
    SAssertImpl::composeDescription(nullptr, nullptr, &text);
    EXPECT_STREQ(text, L"");

    SAssertImpl::composeLocation("Open", "Port.cpp", 12, &text);
    EXPECT_STREQ(text, L"Open,\nPort.cpp(12)");
    // Null function and file names fall back to fixed words, and the line number is still printed.
    SAssertImpl::composeLocation(nullptr, nullptr, 7, &text);
    EXPECT_STREQ(text, L"UNKNOWN CALLER,\nUNKNOWN FILE(7)");
}

TEST(SAssertImpl, DumpMemory)
{
    // Byte i is i x 7 cut to 8 bits, so byte 10 is 70, which prints as "46" in the expected dump.
    unsigned char data[100];
    for (unsigned i = 0; i < sizeof(data); ++i)
        data[i] = static_cast<unsigned char>(i * 7);

    struct Case {
        unsigned size;
        unsigned count;
        std::wstring text;
    } cases[] = {
        {3, 60, L"3 bytes: 00 07 0e"},
        {0, 30, L"0 bytes:"},
        // Stop at 3 x floor((60 - 10 - 1) / 3) = 48, the last three characters "...".
        {100, 60, L"100 bytes: 00 07 0e 15 1c 23 2a 31 38 3f 46 4..."},
        // The stop position counts from the start of the text, so a short
        // text cuts into the prefix.
        {5, 20, L"5 byte..."},
        {100, 16, L"100"},
    };
    // For count 20 the stop rule gives 3 x floor(9 / 3) = 9, the length of "5 byte..."; for count
    // 16 it gives 3, and the text is just "100".
    for (const Case& c : cases) {
        wchar_t out[128];
        // Filling with '#' shows which characters dumpMemory wrote, so out[count] staying '#'
        // proves nothing was written at or past the count.
        std::fill(std::begin(out), std::end(out), L'#');
        SAssertImpl::dumpMemory(data, c.size, out, c.count);
        EXPECT_EQ(std::wstring(out), c.text) << c.size << " into " << c.count;
        EXPECT_LT(std::wstring(out).size(), c.count);
        EXPECT_EQ(out[c.count], L'#');  // nothing beyond the count
    }
    EXPECT_EQ(std::wstring(L"100 bytes: 00 07 0e 15 1c 23 2a 31 38 3f 46 4...").size(), 48u);

    // A count below 16 writes nothing; a prefix longer than the text is bounded.
    wchar_t out[32];
    std::fill(std::begin(out), std::end(out), L'#');
    // Below the minimum count of 16 not even a terminator is written.
    SAssertImpl::dumpMemory(data, 100, out, 15);
    EXPECT_EQ(out[0], L'#');
    // The prefix for this size alone would not fit in 16 characters, yet the output stays shorter
    // than 16 and out[16] is untouched.
    SAssertImpl::dumpMemory(data, 4000000000u, out, 16);
    EXPECT_LT(std::wcslen(out), 16u);
    EXPECT_EQ(out[16], L'#');
}
