// Exceptions, error codes and error texts of the HTTP client library.
#include <gtest/gtest.h>

#include <string>

#include "engine/http/HttpClientException.h"
#include "engine/http/HttpTool.h"
#include "win/error.h"
#include "win/wininet.h"

using namespace Tarvo;

// Texts are kept in groups by code. A code inside a group's range that has no entry gives an empty
// string, 0 gives "Not specified", and 1000 and above give the user-defined text. Texts containing
// "%s" come back unformatted, for the throw routines to fill in.
TEST(HttpErrorText, TableLookups)
{
    struct Case {
        DWORD code;
        const char* text;
    };
    const Case cases[] = {
        {0, "Not specified"},
        {102, "Out of memory."},
        {113, "An interger divide by zero exception has been occurred."},
        {114, "The file (%s) aleady exists."},
        {200, ""},
        {300, ""},
        {407, "::HttpSendRequestEx failed."},
        {410, "::InternetSetOption failed."},
        {606, "::WriteFile failed (\"%s\")."},
        {1000, "user-defined error message"},
        {0xFFFFFFFFu, "user-defined error message"},
        // Codes the library never throws read as empty instead of reading past a group.
        {115, ""},
        {199, ""},
        {411, ""},
        {599, ""},
        {607, ""},
        {999, ""},
        {99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(HttpClientErrorTextA(c.code), c.text);
        // The wide lookup takes a signed code, so codes from 0x80000000 up would arrive negative;
        // they are checked only on the narrow side.
        if (c.code < 0x80000000u) {
            std::wstring wide(c.text, c.text + strlen(c.text));
            EXPECT_EQ(std::wstring(HttpClientErrorTextW(static_cast<int32_t>(c.code))), wide);
        }
    }
    EXPECT_STREQ(HttpClientErrorTextW(-5), L"");  // negative codes on the wide side
}

// A null message is stored as "NULL". The narrow what() returns the message itself, while the wide
// classes return their class name, since what() can only give narrow text.
TEST(HttpException, MessagesAndClassNames)
{
    httpclientexceptionA nullA(nullptr, 5, 6);
    EXPECT_STREQ(nullA.ErrorMessage(), "NULL");
    EXPECT_STREQ(nullA.what(), "NULL");
    httpclientexceptionW nullW(nullptr, 5, 6);
    EXPECT_STREQ(nullW.ErrorMessage(), L"NULL");
    EXPECT_STREQ(nullW.what(), "httpclientexceptionW");
    EXPECT_STREQ(errmsg_exceptionW(L"x").what(), "errmsg_exceptionW");
    EXPECT_STREQ(varerrmsg_exceptionW(L"x").what(), "varerrmsg_exceptionW");

    httpclientexceptionA copy(nullA);
    copy = copy;  // self-assignment keeps everything
    EXPECT_EQ(copy.ErrorCode(), 5u);
    EXPECT_EQ(copy.LastError(), 6u);

    // Formatted messages are cut at 511 characters on both sides.
    std::string longA(600, 'a');
    std::wstring longW(600, L'w');
    // The 600 characters and the "!" go past the limit, so the result is the first 511 characters
    // and the "!" is lost.
    varerrmsg_exceptionA a;
    a.SetErrorMessageF("%s!", longA.c_str());
    EXPECT_EQ(std::string(a.ErrorMessage()), longA.substr(0, 511));
    varerrmsg_exceptionW w;
    w.SetErrorMessageF(L"%s-%d", longW.c_str(), 7);
    EXPECT_EQ(std::wstring(w.ErrorMessage()), longW.substr(0, 511));
    w.SetErrorMessageF(L"%s-%d", L"ab", 7);
    EXPECT_STREQ(w.ErrorMessage(), L"ab-7");
    // A null format is treated like a null message.
    w.SetErrorMessageF(nullptr);
    EXPECT_STREQ(w.ErrorMessage(), L"NULL");

    // The wide exception derives from std::exception, so a generic handler catches it and sees the
    // class name.
    try {
        throw httpclientexceptionW(L"x", 1, 2);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "httpclientexceptionW");
    }
}

TEST(HttpException, ThrowRoutines)
{
    try {
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_GETFILESIZE_FAILED, ERROR_ACCESS_DENIED, L"/tmp/f\u00e9.bin");
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"::GetFileSize failed (\"/tmp/f\u00e9.bin\").");
        EXPECT_EQ(e.ErrorCode(), 605u);
        EXPECT_EQ(e.LastError(), (DWORD)ERROR_ACCESS_DENIED);
    }
    std::string longPath(700, 'p');
    try {
        // With a 700-character path the formatted message is cut at 511 characters, which loses
        // the closing quote and period.
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_OPENFILE_FAILED, 2, longPath.c_str());
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_EQ(std::string(e.ErrorMessage()), ("OpenFile (::CreateFile) failed (\"" + longPath).substr(0, 511));
    }
    try {
        try {
            ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, ERROR_HTTP_HEADER_NOT_FOUND);
        } catch (const httpclientexceptionA& e) {
            // Rethrowing as wide converts the message and keeps both the error code and the last
            // error.
            RethrowHttpClientExceptionAsW(e);
        }
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"::HttpQueryInfo failed.");
        EXPECT_EQ(e.ErrorCode(), 400u);
        EXPECT_EQ(e.LastError(), (DWORD)ERROR_HTTP_HEADER_NOT_FOUND);
    }
    try {
        // 0xFFFFFFF0 + 0x20 is 0x100000010, which does not fit in 32 bits, so the add throws 112
        // instead of wrapping.
        HttpSafeAddW(0xFFFFFFF0u, 0x20);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.ErrorCode(), 112u);
        EXPECT_STREQ(e.ErrorMessage(), L"An arithmetic overflow error has been occurred.");
    }
    struct Arith {
        DWORD status, code;
    };
    // Each arithmetic status maps to a library code: the status checked for 113 gives the
    // divide-by-zero text, ERROR_ARITHMETIC_OVERFLOW gives 112, and status 1 gives 111.
    for (Arith c : {Arith{0xC0000094u, 113}, Arith{ERROR_ARITHMETIC_OVERFLOW, 112}, Arith{1, 111}}) {
        try {
            ThrowArithmeticErrorA(CHttpArithmeticError{c.status});
        } catch (const httpclientexceptionA& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
        }
    }
}

// The size counts the terminator: size 1 leaves an empty string even over the earlier "x", and
// size 5 keeps four characters of the prefix. With room, the prefix is followed by the system
// text, including its trailing CR LF.
TEST(HttpErrorText, SystemAndInternetTextsStayInTheBuffer)
{
    wchar_t buffer[64];
    buffer[0] = L'x';
    GetSystemErrorTextW(buffer, 1, ERROR_ACCESS_DENIED, L"prefix");
    EXPECT_STREQ(buffer, L"");
    GetSystemErrorTextW(buffer, 5, ERROR_ACCESS_DENIED, L"prefix: ");
    EXPECT_STREQ(buffer, L"pref");
    GetSystemErrorTextW(buffer, 64, ERROR_ACCESS_DENIED, L"E: ");
    EXPECT_STREQ(buffer, L"E: Access is denied.\r\n");
    char narrow[80];
    GetWinInetErrorTextA(narrow, 80, ERROR_INTERNET_TIMEOUT, nullptr);
    EXPECT_STREQ(narrow, "The operation timed out\r\n");
    SetLastError(ERROR_INTERNET_INVALID_CA);
    // The Last variant reads the code that SetLastError set on this thread just before.
    GetLastWinInetErrorTextA(narrow, 80, "> ");
    EXPECT_STREQ(narrow, "> The certificate authority is invalid or incorrect\r\n");
    // An unknown code reports both numbers, cut to the buffer.
    GetSystemErrorTextA(narrow, 30, 4242, nullptr);
    // Size 30 keeps 29 characters of the fallback text.
    EXPECT_STREQ(narrow, "Error Code is 4242, FormatMes");
}

TEST(HttpErrorText, ComErrorObjects)
{
    wchar_t wide[32];
    char narrow[32];
    // With the thread's error object cleared, the reader returns false and writes the prefix with
    // a fallback text, cut to 31 characters by the 32-byte buffer.
    SetErrorInfo(0, nullptr);
    EXPECT_FALSE(GetComErrorTextA(narrow, sizeof narrow, "x: "));
    EXPECT_STREQ(narrow, "x: Object does not support the ");

    GUID guid{};
    ASSERT_EQ(SetComErrorInfoA(guid, "src", "the description", nullptr, 7), S_OK);
    // The description set by SetComErrorInfoA is read back after the prefix.
    EXPECT_TRUE(GetComErrorTextW(wide, 32, L"COM: "));
    EXPECT_STREQ(wide, L"COM: the description");
    // The thread's error object is taken by the first reader.
    EXPECT_FALSE(GetComErrorTextW(wide, 32, nullptr));

    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(L"d\u00e9tail"));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    EXPECT_TRUE(GetComErrorTextA(narrow, sizeof narrow, info, nullptr));
    EXPECT_STREQ(narrow, "d\xC3\xA9tail");
    info->Release();
    create->Release();
}
