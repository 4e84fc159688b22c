// Exceptions of the HTTP client library, its error codes and texts, and the
// routines that turn Win32, internet and COM errors into text.
#pragma once

#include <cstdarg>
#include <exception>

#include "win/oleauto.h"
#include "win/types.h"

namespace Tarvo {

// Library error codes.
enum : DWORD {
    // Codes are grouped by hundreds: 0 unspecified, 100s library failures, 400s internet calls,
    // 600s Win32 calls, and 1000 and up user messages. A code's text sits at its offset within its
    // hundred in the matching text group, so a new code needs its text added at the same position.
    HTTPCLIENT_ERR_NOT_SPECIFIED = 0,
    HTTPCLIENT_ERR_UNEXPECTED_ERROR = 100,
    HTTPCLIENT_ERR_OUT_OF_RANGE = 101,
    HTTPCLIENT_ERR_OUT_OF_MEMORY = 102,
    HTTPCLIENT_ERR_INVALID_URL = 103,
    HTTPCLIENT_ERR_POST_NOT_STARTED = 104,
    HTTPCLIENT_ERR_READ_UNEXPECTED_SIZE = 105,
    HTTPCLIENT_ERR_POST_NOT_FINISHED = 106,
    HTTPCLIENT_ERR_INVALID_PORT = 107,
    HTTPCLIENT_ERR_STD_EXCEPTION = 108,
    HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID = 109,
    HTTPCLIENT_ERR_INVALID_UTF8_CHARACTER = 110,
    HTTPCLIENT_ERR_UNEXPECTED_ARITHMETIC_ERROR = 111,
    HTTPCLIENT_ERR_ARITHMETIC_OVERFLOW = 112,
    HTTPCLIENT_ERR_INT_DIVIDE_BY_ZERO = 113,
    // The text for this code holds %s, filled from the szArg of the throw routines; so do the
    // texts for 603, 605 and 606.
    HTTPCLIENT_ERR_FILE_ALEADY_EXISTS = 114,
    HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED = 400,
    HTTPCLIENT_ERR_INTERNETREADFILE_FAILED = 401,
    HTTPCLIENT_ERR_INTERNETOPEN_FAILED = 402,
    HTTPCLIENT_ERR_INTERNETCONNECT_FAILED = 403,
    HTTPCLIENT_ERR_HTTPOPENREQUEST_FAILED = 404,
    HTTPCLIENT_ERR_HTTPADDREQUESTHEADERS_FAILED = 405,
    HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED = 406,
    HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED = 407,
    HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED = 408,
    HTTPCLIENT_ERR_HTTPENDREQUEST_FAILED = 409,
    HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED = 410,
    HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED = 600,
    HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED = 601,
    HTTPCLIENT_ERR_READFILE_FAILED = 602,
    HTTPCLIENT_ERR_OPENFILE_FAILED = 603,
    HTTPCLIENT_ERR_SETFILEPOINTER_FAILED = 604,
    HTTPCLIENT_ERR_GETFILESIZE_FAILED = 605,
    HTTPCLIENT_ERR_WRITEFILE_FAILED = 606,
    // Every code from 1000 up reads the single user text, so callers supply their own message
    // alongside it.
    HTTPCLIENT_ERR_USER = 1000,
};

// The divide-by-zero status that an overflow-guarded division reports.
constexpr DWORD HTTPCLIENT_EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;

// Narrow exception base holding one owned copy of the message; what() returns that message, or
// "NULL" when none is stored.
class errmsg_exceptionA : public std::exception {
public:
    errmsg_exceptionA();
    explicit errmsg_exceptionA(const char* szErrMsg);
    errmsg_exceptionA(const errmsg_exceptionA& other);
    errmsg_exceptionA& operator=(const errmsg_exceptionA& other);
    ~errmsg_exceptionA() override;

    const char* what() const noexcept override;
    virtual const char* ErrorMessage() const;
    virtual void SetErrorMessage(const char* szErrMsg);

private:
    // Owned malloc'd copy or null, replaced by SetErrorMessage and freed in the destructor.
    char* m_szErrMsg;
};

// Wide counterpart: the message is wide, while what() can only return the class name.
class errmsg_exceptionW : public std::exception {
public:
    errmsg_exceptionW();
    explicit errmsg_exceptionW(const wchar_t* szErrMsg);
    errmsg_exceptionW(const errmsg_exceptionW& other);
    errmsg_exceptionW& operator=(const errmsg_exceptionW& other);
    ~errmsg_exceptionW() override;

    const char* what() const noexcept override;
    virtual const wchar_t* ErrorMessage() const;
    virtual void SetErrorMessage(const wchar_t* szErrMsg);

private:
    wchar_t* m_szErrMsg;
};

// Adds printf-style message building on top of errmsg_exceptionA; results are cut to 511
// characters.
class varerrmsg_exceptionA : public errmsg_exceptionA {
public:
    varerrmsg_exceptionA();
    varerrmsg_exceptionA(const char* szFormat, va_list args);
    varerrmsg_exceptionA(const char* szFormat, ...);
    ~varerrmsg_exceptionA() override;

    // A null format clears the message; a failed format also leaves no message.
    virtual void SetErrorMessageV(const char* szFormat, va_list args);
    virtual void SetErrorMessageF(const char* szFormat, ...);
};

// Wide formats follow the original platform's wide printf: %s and %c take wide arguments.
class varerrmsg_exceptionW : public errmsg_exceptionW {
public:
    varerrmsg_exceptionW();
    varerrmsg_exceptionW(const wchar_t* szFormat, va_list args);
    varerrmsg_exceptionW(const wchar_t* szFormat, ...);
    ~varerrmsg_exceptionW() override;

    const char* what() const noexcept override;
    virtual void SetErrorMessageV(const wchar_t* szFormat, va_list args);
    virtual void SetErrorMessageF(const wchar_t* szFormat, ...);
};

// Adds the library error code and a saved last-error value; the message here is plain text and is
// never used as a format.
class httpclientexceptionA : public varerrmsg_exceptionA {
public:
    httpclientexceptionA();
    explicit httpclientexceptionA(const char* szErrMsg, DWORD dwErrorCode = HTTPCLIENT_ERR_NOT_SPECIFIED,
                                  DWORD dwLastError = 0);
    httpclientexceptionA(const httpclientexceptionA& other);
    httpclientexceptionA& operator=(const httpclientexceptionA& other);
    ~httpclientexceptionA() override;

    DWORD ErrorCode() const { return m_dwErrorCode; }
    DWORD LastError() const { return m_dwLastError; }

private:
    DWORD m_dwErrorCode;
    // The last-error value given by the thrower, or 0 from the routines that take none.
    DWORD m_dwLastError;
};

// Wide counterpart with the same two codes; what() returns only the class name.
class httpclientexceptionW : public varerrmsg_exceptionW {
public:
    httpclientexceptionW();
    explicit httpclientexceptionW(const wchar_t* szErrMsg, DWORD dwErrorCode = HTTPCLIENT_ERR_NOT_SPECIFIED,
                                  DWORD dwLastError = 0);
    httpclientexceptionW(const httpclientexceptionW& other);
    httpclientexceptionW& operator=(const httpclientexceptionW& other);
    ~httpclientexceptionW() override;

    const char* what() const noexcept override;
    DWORD ErrorCode() const { return m_dwErrorCode; }
    DWORD LastError() const { return m_dwLastError; }

private:
    DWORD m_dwErrorCode;
    DWORD m_dwLastError;
};

// The failure of an overflow-guarded computation: ERROR_ARITHMETIC_OVERFLOW or
// the divide-by-zero status.
struct CHttpArithmeticError {
    // Read by ArithmeticCode to choose code 113, 112 or 111.
    DWORD m_dwCode;
};

// Code to text. Every code has a text; codes the library never throws read as empty.
const char* HttpClientErrorTextA(DWORD nErrorCode);
// Signed, so a negative code reads as empty; the narrow form takes a DWORD and never sees a
// negative code.
const wchar_t* HttpClientErrorTextW(int32_t nErrorCode);

// Throw routines: the narrow ones throw httpclientexceptionA, the wide ones httpclientexceptionW.
[[noreturn]] void ThrowHttpClientExceptionA(DWORD nErrorCode, DWORD dwLastError, const char* szArg = nullptr);
// Throws the given message unchanged, with the code recorded and last error 0.
[[noreturn]] void ThrowHttpClientExceptionA(const char* szErrMsg, DWORD nErrorCode);
[[noreturn]] void ThrowHttpClientExceptionA(DWORD nErrorCode);
[[noreturn]] void ThrowHttpClientExceptionW(DWORD nErrorCode, DWORD dwLastError, const wchar_t* szArg = nullptr);
[[noreturn]] void ThrowHttpClientExceptionW(const wchar_t* szErrMsg, DWORD nErrorCode);
[[noreturn]] void ThrowHttpClientExceptionW(DWORD nErrorCode);
[[noreturn]] void ThrowArithmeticErrorA(const CHttpArithmeticError& e);
[[noreturn]] void ThrowArithmeticErrorW(const CHttpArithmeticError& e);
// Converts the message with the ANSI code page into the other side's exception; a failed
// conversion throws with no message.
[[noreturn]] void ThrowHttpClientExceptionFromAnsi(const char* szErrMsg, DWORD nErrorCode, DWORD dwLastError);
[[noreturn]] void ThrowHttpClientExceptionFromUnicode(const wchar_t* szErrMsg, DWORD nErrorCode, DWORD dwLastError);
// Rethrows in the other character width, keeping the code and the last error.
[[noreturn]] void RethrowHttpClientExceptionAsW(const httpclientexceptionA& e);
[[noreturn]] void RethrowHttpClientExceptionAsA(const httpclientexceptionW& e);

// Overflow-guarded 32-bit arithmetic; a failure throws CHttpArithmeticError.
DWORD HttpSafeAdd(DWORD a, DWORD b);
// Going below zero counts as overflow too.
DWORD HttpSafeSub(DWORD a, DWORD b);
DWORD HttpSafeMul(DWORD a, DWORD b);
// The same, throwing code 112 (or 113) on the side's own exception at once.
DWORD HttpSafeAddA(DWORD a, DWORD b);
DWORD HttpSafeAddW(DWORD a, DWORD b);
DWORD HttpSafeMulA(DWORD a, DWORD b);
DWORD HttpSafeMulW(DWORD a, DWORD b);

// Error texts into a caller's buffer of nSize characters; they never write past it.
char* GetSystemErrorTextA(char* szBuff, DWORD nSize, DWORD dwErrorCode, const char* szPrefix);
wchar_t* GetSystemErrorTextW(wchar_t* szBuff, DWORD nSize, DWORD dwErrorCode, const wchar_t* szPrefix);
// The Last forms read the thread's last error themselves.
char* GetLastErrorTextA(char* szBuff, DWORD nSize, const char* szPrefix);
wchar_t* GetLastErrorTextW(wchar_t* szBuff, DWORD nSize, const wchar_t* szPrefix);
// The internet forms search the internet module's messages before the system's.
char* GetWinInetErrorTextA(char* szBuff, DWORD nSize, DWORD dwErrorCode, const char* szPrefix);
wchar_t* GetWinInetErrorTextW(wchar_t* szBuff, DWORD nSize, DWORD dwErrorCode, const wchar_t* szPrefix);
char* GetLastWinInetErrorTextA(char* szBuff, DWORD nSize, const char* szPrefix);
wchar_t* GetLastWinInetErrorTextW(wchar_t* szBuff, DWORD nSize, const wchar_t* szPrefix);
// Nonzero when the COM error's description was written, zero when a note was written instead.
BOOL GetComErrorTextA(char* szBuff, DWORD nSize, const char* szPrefix);
// A null IErrorInfo, or the overload without one, reads the thread's pending error object.
BOOL GetComErrorTextA(char* szBuff, DWORD nSize, IErrorInfo* pIErrorInfo, const char* szPrefix);
BOOL GetComErrorTextW(wchar_t* szBuff, DWORD nSize, const wchar_t* szPrefix);
BOOL GetComErrorTextW(wchar_t* szBuff, DWORD nSize, IErrorInfo* pIErrorInfo, const wchar_t* szPrefix);
// Converts with the ANSI code page and calls the wide form. Returns the first failing HRESULT;
// null strings are left unset.
HRESULT SetComErrorInfoA(REFGUID guid, const char* szSource, const char* szDescription, const char* szHelpFile,
                         DWORD dwHelpContext);
HRESULT SetComErrorInfoW(REFGUID guid, const wchar_t* szSource, const wchar_t* szDescription, const wchar_t* szHelpFile,
                         DWORD dwHelpContext);

}  // namespace Tarvo
