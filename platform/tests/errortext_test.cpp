/*
 * Checks FormatMessage against the layer's message tables. System texts end in CRLF, unknown IDs
 * and short buffers fail with specific last errors, and inserts need FORMAT_MESSAGE_IGNORE_INSERTS
 * when no arguments are passed. Allocated buffers, the narrow form, the width mask, module tables
 * and caller-supplied format strings are checked too.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/error.h"
#include "win/errortext.h"
#include "win/globalmem.h"
#include "win/wininet.h"

namespace {

// Returns an empty string when FormatMessageW fails. The returned count excludes the terminator,
// so it is the exact text length.
std::wstring systemText(DWORD id, DWORD flags = 0)
{
    wchar_t buf[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | flags, nullptr, id, 0, buf, 512, nullptr);
    return n ? std::wstring(buf, n) : std::wstring();
}

}  // namespace

TEST(ErrorText, SystemTexts)
{
    struct Case {
        DWORD id;
        const wchar_t* text;
    } cases[] = {
        {ERROR_SUCCESS, L"The operation completed successfully.\r\n"},
        {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified.\r\n"},
        {ERROR_ACCESS_DENIED, L"Access is denied.\r\n"},
        {ERROR_INVALID_PARAMETER, L"The parameter is incorrect.\r\n"},
        {10061, L"No connection could be made because the target machine actively refused it.\r\n"},
        {0x80070005, L"Access is denied.\r\n"},  // an HRESULT of facility 7
        {0x80004005, L"Unspecified error\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemText(c.id), c.text) << c.id;

    // Every number the layer names has a text.
    const DWORD named[] = {ERROR_INVALID_HANDLE,
                           ERROR_NOT_ENOUGH_MEMORY,
                           ERROR_SHARING_VIOLATION,
                           ERROR_NOT_SUPPORTED,
                           ERROR_INSUFFICIENT_BUFFER,
                           ERROR_MORE_DATA,
                           ERROR_NO_MORE_ITEMS,
                           WAIT_TIMEOUT,
                           ERROR_OPERATION_ABORTED,
                           ERROR_IO_PENDING,
                           ERROR_BADKEY,
                           ERROR_NO_UNICODE_TRANSLATION,
                           ERROR_DEVICE_NOT_CONNECTED,
                           ERROR_NOT_FOUND,
                           ERROR_CANCELLED,
                           ERROR_TIMEOUT,
                           ERROR_INVALID_PRINTER_NAME,
                           ERROR_PRINTER_NOT_FOUND,
                           ERROR_INVALID_STATE};
    for (DWORD id : named) {
        const std::wstring text = systemText(id);
        ASSERT_GT(text.size(), 2u) << id;
        EXPECT_EQ(text.substr(text.size() - 2), L"\r\n") << id;
    }
}

TEST(ErrorText, Failures)
{
    wchar_t buf[64] = L"untouched";
    SetLastError(0);
    // An ID with no text fails with ERROR_MR_MID_NOT_FOUND.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buf, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));

    // The text and its terminator must fit.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buf, 19, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buf, 20, nullptr), 19u);

    // A text with inserts is passed through only when inserts are ignored.
    EXPECT_EQ(systemText(193), L"");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(systemText(193, FORMAT_MESSAGE_IGNORE_INSERTS), L"%1 is not a valid Win32 application.\r\n");

    // Flags that name no source fail with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(FormatMessageW(0, nullptr, ERROR_ACCESS_DENIED, 0, buf, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ErrorText, AllocatedBufferNarrowFormAndWidth)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, the buffer argument receives a pointer to a new
    // allocation, and the size of 0 is a minimum. LocalFree returns null on success.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_FILE_NOT_FOUND,
                       LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text, n), L"The system cannot find the file specified.\r\n");
    EXPECT_EQ(LocalFree(text), nullptr);

    char narrow[128];
    // The width mask drops the trailing CRLF, and the narrow form returns a byte count.
    const DWORD bytes = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
                                       ERROR_PATH_NOT_FOUND, 0, narrow, sizeof(narrow), nullptr);
    EXPECT_EQ(std::string(narrow, bytes), "The system cannot find the path specified.");

    EXPECT_EQ(systemText(34, FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK),
              L"The wrong diskette is in the drive. Insert %2 (Volume Serial Number: %3) into drive %1.");
}

TEST(ErrorText, ModuleTextsAndCallerTexts)
{
    // Any module handle selects the internet module's table; with both
    // sources the module is asked first, then the system.
    wchar_t buf[128];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE, reinterpret_cast<HMODULE>(0x5150),
                             ERROR_INTERNET_CANNOT_CONNECT, 0, buf, 128, nullptr);
    EXPECT_EQ(std::wstring(buf, n), L"A connection with the server could not be established\r\n");
    n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buf, 128, nullptr);
    EXPECT_EQ(std::wstring(buf, n), L"Access is denied.\r\n");
    // With a null module and no system fallback, the lookup fails with ERROR_MR_MID_NOT_FOUND.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE, nullptr, 5, 0, buf, 128, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));

    // %% gives %, %n gives CRLF, and %0 ends the output, so the trailing "ignored" is dropped.
    n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, L"a%%b%nc%0ignored", 0, 0, buf, 128, nullptr);
    EXPECT_EQ(std::wstring(buf, n), L"a%b\r\nc");
    char narrow[32];
    // With FORMAT_MESSAGE_IGNORE_INSERTS, a caller's string keeps %1 as written.
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "x %1 y", 0, 0, narrow, 32, nullptr);
    EXPECT_EQ(std::string(narrow, n), "x %1 y");
}
