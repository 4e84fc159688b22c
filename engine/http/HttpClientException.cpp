/*
 * Builds the library's exception classes and the routines that create, throw, convert and describe
 * errors. Each exception keeps a heap copy of its message made by Duplicate. The formatting
 * classes first render a printf-style format into a 512-character stack buffer and then store that
 * copy, and the client classes add an error code and a saved last-error value. The throw routines
 * turn a code into its fixed text through ErrorText, optionally format one argument into it, and
 * throw the narrow or wide exception, while the FromAnsi, FromUnicode and Rethrow routines cross
 * between the two sides by converting the message. The remaining routines write Win32,
 * internet-module or COM error descriptions after an optional prefix into a caller's fixed-size
 * buffer, and SetComErrorInfo builds and installs a COM error object for the calling thread.
 */
#include "engine/http/HttpClientException.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "engine/http/HttpFormat.h"
#include "engine/http/HttpTool.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/message.h"
#include "win/module.h"

namespace Tarvo {

namespace {

// Makes a heap copy of a terminated string, terminator included, with malloc, so the owners
// release it with free. A null input and a failed allocation both give null, which the owners
// later report as "NULL".
template <class Char> Char* Duplicate(const Char* text)
{
    if (!text)
        return nullptr;
    size_t length = std::char_traits<Char>::length(text);
    // The extra character is the terminator: for "abc" that is 4 characters, or 8 bytes with a
    // two-byte wchar_t.
    auto* copy = static_cast<Char*>(malloc((length + 1) * sizeof(Char)));
    if (copy)
        memcpy(copy, text, (length + 1) * sizeof(Char));
    return copy;
}

}  // namespace

// errmsg_exceptionA / W

errmsg_exceptionA::errmsg_exceptionA() : m_szErrMsg(nullptr)
{
}
// The message is copied at once, so the caller's string may go away after the throw.
errmsg_exceptionA::errmsg_exceptionA(const char* szErrMsg) : m_szErrMsg(Duplicate(szErrMsg))
{
}
// Starts from null and then copies, so the new object owns a separate buffer and the two
// destructors free different blocks.
errmsg_exceptionA::errmsg_exceptionA(const errmsg_exceptionA& other) : std::exception(other), m_szErrMsg(nullptr)
{
    m_szErrMsg = Duplicate(other.m_szErrMsg);
}
errmsg_exceptionA& errmsg_exceptionA::operator=(const errmsg_exceptionA& other)
{
    // The self-check matters: SetErrorMessage frees the current buffer first, which on
    // self-assignment is the very text about to be copied.
    if (this != &other)
        SetErrorMessage(other.m_szErrMsg);
    return *this;
}
errmsg_exceptionA::~errmsg_exceptionA()
{
    // free on a null message does nothing, so an object that never got a message can still be
    // destroyed.
    free(m_szErrMsg);
}
const char* errmsg_exceptionA::what() const noexcept
{
    // Goes through the virtual ErrorMessage, so an override also shapes what(), and an object with
    // no message reports "NULL" rather than a null pointer.
    return ErrorMessage();
}
const char* errmsg_exceptionA::ErrorMessage() const
{
    // Null appears when no message was set, when the source was null, or when the copy could not
    // be allocated.
    return m_szErrMsg ? m_szErrMsg : "NULL";
}
void errmsg_exceptionA::SetErrorMessage(const char* szErrMsg)
{
    // The old text is released before the new one is copied. A failed copy leaves the message
    // null; the old text is not kept.
    free(m_szErrMsg);
    m_szErrMsg = Duplicate(szErrMsg);
}

errmsg_exceptionW::errmsg_exceptionW() : m_szErrMsg(nullptr)
{
}
errmsg_exceptionW::errmsg_exceptionW(const wchar_t* szErrMsg) : m_szErrMsg(Duplicate(szErrMsg))
{
}
errmsg_exceptionW::errmsg_exceptionW(const errmsg_exceptionW& other) : std::exception(other), m_szErrMsg(nullptr)
{
    m_szErrMsg = Duplicate(other.m_szErrMsg);
}
errmsg_exceptionW& errmsg_exceptionW::operator=(const errmsg_exceptionW& other)
{
    if (this != &other)
        SetErrorMessage(other.m_szErrMsg);
    return *this;
}
errmsg_exceptionW::~errmsg_exceptionW()
{
    free(m_szErrMsg);
}
// what() must return narrow text, so the wide side returns only the class name, and the message
// itself is read through ErrorMessage.
const char* errmsg_exceptionW::what() const noexcept
{
    return "errmsg_exceptionW";
}
const wchar_t* errmsg_exceptionW::ErrorMessage() const
{
    // Same null rule as the narrow side: a missing message reads as L"NULL".
    return m_szErrMsg ? m_szErrMsg : L"NULL";
}
void errmsg_exceptionW::SetErrorMessage(const wchar_t* szErrMsg)
{
    free(m_szErrMsg);
    m_szErrMsg = Duplicate(szErrMsg);
}

// varerrmsg_exceptionA / W

varerrmsg_exceptionA::varerrmsg_exceptionA() = default;
// The va_list is consumed by the formatting call, so a caller that needs it again must va_copy it
// first.
varerrmsg_exceptionA::varerrmsg_exceptionA(const char* szFormat, va_list args)
{
    SetErrorMessageV(szFormat, args);
}
// The variadic form packs its arguments and hands them to SetErrorMessageV, so both constructors
// format the same way.
varerrmsg_exceptionA::varerrmsg_exceptionA(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    SetErrorMessageV(szFormat, args);
    va_end(args);
}
varerrmsg_exceptionA::~varerrmsg_exceptionA() = default;

// Formats into a 512-character stack buffer, then stores a heap copy through SetErrorMessage.
// Longer results are cut to 511 characters.
void varerrmsg_exceptionA::SetErrorMessageV(const char* szFormat, va_list args)
{
    // A null format clears the message, so ErrorMessage then reads "NULL".
    if (!szFormat) {
        SetErrorMessage(nullptr);
        return;
    }
    char szBuff[512];
    // Only 511 characters are offered, which keeps the last slot free for the terminator written
    // below.
    int n = HttpVsnprintf(szBuff, 511, szFormat, args);
    // -1 is treated as a cut-off result and closed in the spare last slot. A count from 0 up
    // closes the text right after it; for example "code 7" gives 6 and a terminator at index 6.
    // Any other negative value stores no message.
    if (n == -1)
        szBuff[511] = 0;
    else if (n >= 0)
        szBuff[n] = 0;
    else {
        SetErrorMessage(nullptr);
        return;
    }
    SetErrorMessage(szBuff);
}
// Same path as the variadic constructor, for replacing the message after construction.
void varerrmsg_exceptionA::SetErrorMessageF(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    SetErrorMessageV(szFormat, args);
    va_end(args);
}

varerrmsg_exceptionW::varerrmsg_exceptionW() = default;
varerrmsg_exceptionW::varerrmsg_exceptionW(const wchar_t* szFormat, va_list args)
{
    SetErrorMessageV(szFormat, args);
}
varerrmsg_exceptionW::varerrmsg_exceptionW(const wchar_t* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    SetErrorMessageV(szFormat, args);
    va_end(args);
}
varerrmsg_exceptionW::~varerrmsg_exceptionW() = default;
// As on the wide base, what() gives only the class name.
const char* varerrmsg_exceptionW::what() const noexcept
{
    return "varerrmsg_exceptionW";
}

// Wide twin of the narrow SetErrorMessageV, with the same 511-character limit and the same
// handling of -1 and other negative results.
void varerrmsg_exceptionW::SetErrorMessageV(const wchar_t* szFormat, va_list args)
{
    if (!szFormat) {
        SetErrorMessage(nullptr);
        return;
    }
    wchar_t szBuff[512];
    int n = HttpVsnwprintf(szBuff, 511, szFormat, args);
    if (n == -1)
        szBuff[511] = 0;
    else if (n >= 0)
        szBuff[n] = 0;
    else {
        SetErrorMessage(nullptr);
        return;
    }
    SetErrorMessage(szBuff);
}
void varerrmsg_exceptionW::SetErrorMessageF(const wchar_t* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    SetErrorMessageV(szFormat, args);
    va_end(args);
}

// httpclientexceptionA / W

httpclientexceptionA::httpclientexceptionA() : m_dwErrorCode(0), m_dwLastError(0)
{
}
// The base default constructor has already left the message null, so SetErrorMessage only stores
// the copy. The message is taken as plain text, never as a format.
httpclientexceptionA::httpclientexceptionA(const char* szErrMsg, DWORD dwErrorCode, DWORD dwLastError)
    : m_dwErrorCode(dwErrorCode), m_dwLastError(dwLastError)
{
    SetErrorMessage(szErrMsg);
}
// The base copy duplicates the message and the two codes are then copied, so the thrown copy and
// the original own separate buffers.
httpclientexceptionA::httpclientexceptionA(const httpclientexceptionA& other)
    : varerrmsg_exceptionA(other), m_dwErrorCode(other.m_dwErrorCode), m_dwLastError(other.m_dwLastError)
{
}
// Base assignment handles the message, including its self-assignment case; the two codes are plain
// values.
httpclientexceptionA& httpclientexceptionA::operator=(const httpclientexceptionA& other)
{
    varerrmsg_exceptionA::operator=(other);
    m_dwErrorCode = other.m_dwErrorCode;
    m_dwLastError = other.m_dwLastError;
    return *this;
}
httpclientexceptionA::~httpclientexceptionA() = default;

httpclientexceptionW::httpclientexceptionW() : m_dwErrorCode(0), m_dwLastError(0)
{
}
httpclientexceptionW::httpclientexceptionW(const wchar_t* szErrMsg, DWORD dwErrorCode, DWORD dwLastError)
    : m_dwErrorCode(dwErrorCode), m_dwLastError(dwLastError)
{
    SetErrorMessage(szErrMsg);
}
httpclientexceptionW::httpclientexceptionW(const httpclientexceptionW& other)
    : varerrmsg_exceptionW(other), m_dwErrorCode(other.m_dwErrorCode), m_dwLastError(other.m_dwLastError)
{
}
httpclientexceptionW& httpclientexceptionW::operator=(const httpclientexceptionW& other)
{
    varerrmsg_exceptionW::operator=(other);
    m_dwErrorCode = other.m_dwErrorCode;
    m_dwLastError = other.m_dwLastError;
    return *this;
}
httpclientexceptionW::~httpclientexceptionW() = default;
const char* httpclientexceptionW::what() const noexcept
{
    return "httpclientexceptionW";
}

// Error code texts, in five groups indexed by the code's remainder modulo 100.

namespace {

// The primary template is left undefined and only the char and wchar_t specializations below
// exist, so ErrorText compiles for those two character types only.
template <class Char> struct ErrorTexts;

// Expands the same table of texts for both character types, with T wrapping each literal as narrow
// or wide. A text's position in its group equals the code's offset within its hundred, so
// library[14] is code 114 and win32[3] is code 603. Entries containing %s expect the argument
// passed to the throw routines.
#define HTTPCLIENT_TEXT_GROUPS(T)                                                                                      \
    static constexpr const Char* general[] = {T("Not specified")};                                                     \
    static constexpr const Char* library[] = {                                                                         \
        T("Unexpected error occurred."),                                                                               \
        T("The index is out of range."),                                                                               \
        T("Out of memory."),                                                                                           \
        T("The requested URL is not a valid URL."),                                                                    \
        T("The post context is not started yet."),                                                                     \
        T("Couldn't read expected bytes from a file."),                                                                \
        T("The post context has not been finished yet."),                                                              \
        T("The port number is not valid."),                                                                            \
        T("std::exception occurred."),                                                                                 \
        T("The encoded URL is not valid."),                                                                            \
        T("The UTF8 string contains an invalid character."),                                                           \
        T("An unexpected arithmetic error has been occurred."),                                                        \
        T("An arithmetic overflow error has been occurred."),                                                          \
        T("An interger divide by zero exception has been occurred."),                                                  \
        T("The file (%s) aleady exists."),                                                                             \
    };                                                                                                                 \
    static constexpr const Char* reserved[] = {T("")};                                                                 \
    static constexpr const Char* wininet[] = {                                                                         \
        T("::HttpQueryInfo failed."),   T("::InternetReadFile failed."),  T("::InternetOpen failed."),                 \
        T("::InternetConnect failed."), T("::HttpOpenRequest failed."),   T("::HttpAddRequestHeaders failed."),        \
        T("::HttpSendRequest failed."), T("::HttpSendRequestEx failed."), T("::InternetWriteFile failed."),            \
        T("::HttpEndRequest failed."),  T("::InternetSetOption failed."),                                              \
    };                                                                                                                 \
    static constexpr const Char* win32[] = {                                                                           \
        T("::WideCharToMultiByte failed."),                                                                            \
        T("::MultiByteToWideChar failed."),                                                                            \
        T("::ReadFile failed."),                                                                                       \
        T("OpenFile (::CreateFile) failed (\"%s\")."),                                                                 \
        T("::SetFilePointer failed."),                                                                                 \
        T("::GetFileSize failed (\"%s\")."),                                                                           \
        T("::WriteFile failed (\"%s\")."),                                                                             \
    };                                                                                                                 \
    static constexpr const Char* user = T("user-defined error message");                                               \
    static constexpr const Char* empty = T("");

#define NARROW(s) s
#define WIDE(s) L##s
template <> struct ErrorTexts<char> {
    using Char = char;
    HTTPCLIENT_TEXT_GROUPS(NARROW)
};
template <> struct ErrorTexts<wchar_t> {
    using Char = wchar_t;
    HTTPCLIENT_TEXT_GROUPS(WIDE)
};
#undef NARROW
#undef WIDE
#undef HTTPCLIENT_TEXT_GROUPS

// Each group is looked up with a bounds check: codes the library never throws
// (115-199, 411-599, 607-999, 1-99 and, on the wide side, negative codes) read as empty.
template <class Char, size_t N> const Char* Entry(const Char* const (&group)[N], int64_t index)
{
    // The index is checked against the group's size N. For wininet N is 11, so 410 reads index 10,
    // while 411 falls outside and reads empty.
    return index >= 0 && static_cast<size_t>(index) < N ? group[index] : ErrorTexts<Char>::empty;
}

// Picks a group by the code's range, largest first. For example, 603 is at least 600, so it reads
// win32[603 % 100], which is win32[3], the OpenFile text.
template <class Char> const Char* ErrorText(int64_t code)
{
    using T = ErrorTexts<Char>;
    // Every code from 1000 up, not only 1000 itself, reads the single user text.
    if (code >= 1000)
        return T::user;
    if (code >= 600)
        return Entry<Char>(T::win32, code % 100);
    // Codes 500-599 have no group and read empty even though they pass the 400 check.
    if (code >= 400)
        return code >= 500 ? T::empty : Entry<Char>(T::wininet, code % 100);
    // Only 200 and 300 read the reserved entry; the rest of 200-399 read empty.
    if (code >= 200)
        return (code % 100) == 0 ? T::reserved[0] : T::empty;
    if (code >= 100)
        return Entry<Char>(T::library, code % 100);
    // Codes below 100 index general directly, so 0 reads "Not specified" and a negative wide code
    // fails the index >= 0 test.
    return Entry<Char>(T::general, code);
}

}  // namespace

const char* HttpClientErrorTextA(DWORD nErrorCode)
{
    // A DWORD widens into int64_t without changing sign, so every narrow code is non-negative and
    // any code of 1000 or more reads the user text.
    return ErrorText<char>(nErrorCode);
}

const wchar_t* HttpClientErrorTextW(int32_t nErrorCode)
{
    // The parameter is signed, so a DWORD code from 0x80000000 up, cast by the wide throw
    // routines, arrives negative and reads empty instead of the user text.
    return ErrorText<wchar_t>(nErrorCode);
}

// Throw routines.

void ThrowHttpClientExceptionA(DWORD nErrorCode, DWORD dwLastError, const char* szArg)
{
    // The fixed text doubles as a format when szArg is given. For code 603 with szArg "a.txt", the
    // message becomes OpenFile (::CreateFile) failed ("a.txt").
    const char* szText = HttpClientErrorTextA(nErrorCode);
    // Without an argument the text is thrown unformatted, so any %s in it stays as written.
    if (!szArg)
        throw httpclientexceptionA(szText, nErrorCode, dwLastError);
    char szBuff[512];
    // Same 511-character limit and result handling as SetErrorMessageV; a negative result other
    // than -1 falls back to the unformatted text.
    int n = HttpSnprintf(szBuff, 511, szText, szArg);
    if (n == -1)
        szBuff[511] = 0;
    else if (n >= 0)
        szBuff[n] = 0;
    else
        throw httpclientexceptionA(szText, nErrorCode, dwLastError);
    // The exception copies szBuff while it is being built, so the stack buffer may end as the
    // throw unwinds.
    throw httpclientexceptionA(szBuff, nErrorCode, dwLastError);
}

void ThrowHttpClientExceptionA(const char* szErrMsg, DWORD nErrorCode)
{
    // The caller's message is used as it stands, with last error 0. The code is only recorded; no
    // text is looked up for it.
    throw httpclientexceptionA(szErrMsg, nErrorCode, 0);
}

void ThrowHttpClientExceptionA(DWORD nErrorCode)
{
    // The message is the fixed text for the code, unformatted, and the last error is 0.
    throw httpclientexceptionA(HttpClientErrorTextA(nErrorCode), nErrorCode, 0);
}

// Wide twin of the narrow routine: same text lookup, formatting limit and fallback, throwing
// httpclientexceptionW.
void ThrowHttpClientExceptionW(DWORD nErrorCode, DWORD dwLastError, const wchar_t* szArg)
{
    const wchar_t* szText = HttpClientErrorTextW(static_cast<int32_t>(nErrorCode));
    if (!szArg)
        throw httpclientexceptionW(szText, nErrorCode, dwLastError);
    wchar_t szBuff[512];
    int n = HttpSnwprintf(szBuff, 511, szText, szArg);
    if (n == -1)
        szBuff[511] = 0;
    else if (n >= 0)
        szBuff[n] = 0;
    else
        throw httpclientexceptionW(szText, nErrorCode, dwLastError);
    throw httpclientexceptionW(szBuff, nErrorCode, dwLastError);
}

void ThrowHttpClientExceptionW(const wchar_t* szErrMsg, DWORD nErrorCode)
{
    throw httpclientexceptionW(szErrMsg, nErrorCode, 0);
}

void ThrowHttpClientExceptionW(DWORD nErrorCode)
{
    throw httpclientexceptionW(HttpClientErrorTextW(static_cast<int32_t>(nErrorCode)), nErrorCode, 0);
}

namespace {

// Maps the arithmetic failure onto library codes: the divide-by-zero status to 113,
// ERROR_ARITHMETIC_OVERFLOW to 112, and anything else to 111.
DWORD ArithmeticCode(const CHttpArithmeticError& e)
{
    if (e.m_dwCode == HTTPCLIENT_EXCEPTION_INT_DIVIDE_BY_ZERO)
        return HTTPCLIENT_ERR_INT_DIVIDE_BY_ZERO;
    if (e.m_dwCode == ERROR_ARITHMETIC_OVERFLOW)
        return HTTPCLIENT_ERR_ARITHMETIC_OVERFLOW;
    return HTTPCLIENT_ERR_UNEXPECTED_ARITHMETIC_ERROR;
}

}  // namespace

// The code's fixed text becomes the message, so an overflow gives code 112 with the arithmetic
// overflow text; the last error is 0.
void ThrowArithmeticErrorA(const CHttpArithmeticError& e)
{
    ThrowHttpClientExceptionA(ArithmeticCode(e));
}

void ThrowArithmeticErrorW(const CHttpArithmeticError& e)
{
    ThrowHttpClientExceptionW(ArithmeticCode(e));
}

// Converts the message with the ANSI code page. Any exception from the conversion is swallowed and
// leaves a null message, so the thrown exception still carries the code and the last error.
void ThrowHttpClientExceptionFromAnsi(const char* szErrMsg, DWORD nErrorCode, DWORD dwLastError)
{
    wchar_t* szWide = nullptr;
    try {
        szWide = CHttpToolW::Ansi2Unicode(szErrMsg, CP_ACP);
    } catch (...) {
        szWide = nullptr;
    }
    // The exception duplicates the converted text while it is built, so freeing szWide before the
    // throw leaves the message intact.
    httpclientexceptionW e(szWide, nErrorCode, dwLastError);
    free(szWide);
    throw e;
}

void ThrowHttpClientExceptionFromUnicode(const wchar_t* szErrMsg, DWORD nErrorCode, DWORD dwLastError)
{
    char* szNarrow = nullptr;
    try {
        szNarrow = CHttpToolA::Unicode2Ansi(szErrMsg, CP_ACP);
    } catch (...) {
        szNarrow = nullptr;
    }
    httpclientexceptionA e(szNarrow, nErrorCode, dwLastError);
    free(szNarrow);
    throw e;
}

// Keeps the code and last error and converts the message. An exception with no message passes the
// text "NULL", which is converted like any other text.
void RethrowHttpClientExceptionAsW(const httpclientexceptionA& e)
{
    ThrowHttpClientExceptionFromAnsi(e.ErrorMessage(), e.ErrorCode(), e.LastError());
}

void RethrowHttpClientExceptionAsA(const httpclientexceptionW& e)
{
    ThrowHttpClientExceptionFromUnicode(e.ErrorMessage(), e.ErrorCode(), e.LastError());
}

// Overflow-guarded arithmetic.

DWORD HttpSafeAdd(DWORD a, DWORD b)
{
    // The check is unsigned: 0xFFFFFFFF + 1 wraps, so it throws instead of returning 0.
    DWORD r;
    if (__builtin_add_overflow(a, b, &r))
        throw CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW};
    return r;
}

DWORD HttpSafeSub(DWORD a, DWORD b)
{
    // Wrapping below zero also counts as overflow: 1 - 2 throws instead of returning 0xFFFFFFFF.
    DWORD r;
    if (__builtin_sub_overflow(a, b, &r))
        throw CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW};
    return r;
}

DWORD HttpSafeMul(DWORD a, DWORD b)
{
    // 0x10000 * 0x10000 needs 33 bits, so it throws.
    DWORD r;
    if (__builtin_mul_overflow(a, b, &r))
        throw CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW};
    return r;
}

// The A and W forms skip the CHttpArithmeticError stage and throw the client exception for code
// 112 directly through ThrowArithmeticError.
DWORD HttpSafeAddA(DWORD a, DWORD b)
{
    DWORD r;
    if (__builtin_add_overflow(a, b, &r))
        ThrowArithmeticErrorA(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    return r;
}

DWORD HttpSafeAddW(DWORD a, DWORD b)
{
    DWORD r;
    if (__builtin_add_overflow(a, b, &r))
        ThrowArithmeticErrorW(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    return r;
}

DWORD HttpSafeMulA(DWORD a, DWORD b)
{
    DWORD r;
    if (__builtin_mul_overflow(a, b, &r))
        ThrowArithmeticErrorA(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    return r;
}

DWORD HttpSafeMulW(DWORD a, DWORD b)
{
    DWORD r;
    if (__builtin_mul_overflow(a, b, &r))
        ThrowArithmeticErrorW(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    return r;
}

// Win32 and internet error texts.

namespace {

template <class Char> size_t Length(const Char* text)
{
    return std::char_traits<Char>::length(text);
}

// These overloads pick the narrow or wide API by buffer type, with language 0 and no insert
// arguments, so ErrorTextInto can stay a single template.
DWORD FormatMessageT(DWORD flags, LPCVOID source, DWORD code, char* buffer, DWORD size)
{
    return FormatMessageA(flags, source, code, 0, buffer, size, nullptr);
}

DWORD FormatMessageT(DWORD flags, LPCVOID source, DWORD code, wchar_t* buffer, DWORD size)
{
    return FormatMessageW(flags, source, code, 0, buffer, size, nullptr);
}

// Writes the prefix and then the system message for dwErrorCode into szBuff, and returns szBuff in
// every case. nSize counts characters and includes the terminator.
template <class Char>
Char* ErrorTextInto(Char* szBuff, DWORD nSize, DWORD dwErrorCode, HMODULE hModule, const Char* szPrefix)
{
    // With no buffer or no room nothing is written; with room for one character only the
    // terminator is written.
    if (!szBuff || nSize == 0)
        return szBuff;
    szBuff[0] = 0;
    if (nSize == 1)
        return szBuff;
    size_t n = 0;
    if (szPrefix && szPrefix[0]) {
        // The prefix is cut to fit: with nSize 4 and prefix "abcdef", n is 3 and the buffer holds
        // "abc".
        n = std::min<size_t>(Length(szPrefix), nSize - 1);
        memcpy(szBuff, szPrefix, n * sizeof(Char));
        szBuff[n] = 0;
    }
    // A prefix that fills the buffer leaves no room, so FormatMessage is not called at all.
    if (n < nSize - 1) {
        // FROM_SYSTEM stays set alongside FROM_HMODULE, so the module's table is searched first
        // and the system's after it. IGNORE_INSERTS keeps any placeholders in the message as
        // literal text.
        DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
        if (hModule)
            flags |= FORMAT_MESSAGE_FROM_HMODULE;
        // The size passed is the room left after the prefix, terminator included.
        if (!FormatMessageT(flags, hModule, dwErrorCode, szBuff + n, static_cast<DWORD>(nSize - n))) {
            // Read at once, before any other call can change the thread's last error.
            DWORD dwFormatError = GetLastError();
            // FormatMessage may have left partial text, so the message part is reset before the
            // fallback is written.
            szBuff[n] = 0;
            // The fallback shows the two numbers instead of a text. The count passed is one less
            // than the room, and the final slot is written afterwards, so the result ends inside
            // the buffer whatever the format call left there.
            if constexpr (sizeof(Char) == 1)
                HttpSnprintf(szBuff + n, nSize - n - 1, "Error Code is %u, FormatMessage Error Code is %u", dwErrorCode,
                             dwFormatError);
            else
                HttpSnwprintf(szBuff + n, nSize - n - 1, L"Error Code is %u, FormatMessage Error Code is %u",
                              dwErrorCode, dwFormatError);
            szBuff[nSize - 1] = 0;
        }
    }
    return szBuff;
}

// The internet messages' module; any non-null handle selects them.
HMODULE WinInetModule()
{
    // Only looks up a module that is already loaded; it does not load one.
    HMODULE module = GetModuleHandleW(L"wininet.dll");
    return module ? module : reinterpret_cast<HMODULE>(static_cast<uintptr_t>(1));
}

}  // namespace

// The system forms pass no module, so only the system table is searched.
char* GetSystemErrorTextA(char* szBuff, DWORD nSize, DWORD dwErrorCode, const char* szPrefix)
{
    return ErrorTextInto(szBuff, nSize, dwErrorCode, nullptr, szPrefix);
}

wchar_t* GetSystemErrorTextW(wchar_t* szBuff, DWORD nSize, DWORD dwErrorCode, const wchar_t* szPrefix)
{
    return ErrorTextInto(szBuff, nSize, dwErrorCode, nullptr, szPrefix);
}

char* GetLastErrorTextA(char* szBuff, DWORD nSize, const char* szPrefix)
{
    // GetLastError is read while the argument is evaluated, before ErrorTextInto makes any call of
    // its own.
    return ErrorTextInto(szBuff, nSize, GetLastError(), nullptr, szPrefix);
}

wchar_t* GetLastErrorTextW(wchar_t* szBuff, DWORD nSize, const wchar_t* szPrefix)
{
    return ErrorTextInto(szBuff, nSize, GetLastError(), nullptr, szPrefix);
}

char* GetWinInetErrorTextA(char* szBuff, DWORD nSize, DWORD dwErrorCode, const char* szPrefix)
{
    return ErrorTextInto(szBuff, nSize, dwErrorCode, WinInetModule(), szPrefix);
}

wchar_t* GetWinInetErrorTextW(wchar_t* szBuff, DWORD nSize, DWORD dwErrorCode, const wchar_t* szPrefix)
{
    return ErrorTextInto(szBuff, nSize, dwErrorCode, WinInetModule(), szPrefix);
}

char* GetLastWinInetErrorTextA(char* szBuff, DWORD nSize, const char* szPrefix)
{
    // The code is saved first because WinInetModule makes its own API call, which may change the
    // thread's last error.
    DWORD code = GetLastError();
    return ErrorTextInto(szBuff, nSize, code, WinInetModule(), szPrefix);
}

wchar_t* GetLastWinInetErrorTextW(wchar_t* szBuff, DWORD nSize, const wchar_t* szPrefix)
{
    DWORD code = GetLastError();
    return ErrorTextInto(szBuff, nSize, code, WinInetModule(), szPrefix);
}

// COM error texts.

namespace {

// The description of the error object, or the note that replaces it. True when the description was obtained.
bool ComDescription(IErrorInfo* pIErrorInfo, BSTR* description, const char** note)
{
    *description = nullptr;
    *note = nullptr;
    // Both paths end with one reference held in info, so the single Release below balances either
    // one: the caller's pointer gets an AddRef of its own.
    IErrorInfo* info = nullptr;
    if (pIErrorInfo) {
        info = pIErrorInfo;
        info->AddRef();
    } else {
        // GetErrorInfo hands over the thread's pending error object, and returns S_FALSE when
        // there is none.
        HRESULT hr = GetErrorInfo(0, &info);
        if (FAILED(hr)) {
            *note = "Failed to get a IErrorInfo interface.";
            return false;
        }
        if (hr == S_FALSE || !info) {
            *note = "Object does not support the ISupportErrorInfo interface.";
            return false;
        }
    }
    // On success the caller owns the returned BSTR and frees it later. On failure the BSTR is
    // reset, so the later SysFreeString gets null.
    if (FAILED(info->GetDescription(description))) {
        *description = nullptr;
        *note = "Failed to get a error message from IErrorInfo";
    }
    info->Release();
    // True only when no note was set, that is, when the description was read.
    return *note == nullptr;
}

// Needs an nSize of at least 2, which both callers check first with nSize > 1. Returns the length
// of the prefix written.
template <class Char> size_t CopyPrefix(Char* szBuff, DWORD nSize, const Char* szPrefix)
{
    size_t n = 0;
    if (szPrefix && szPrefix[0]) {
        n = std::min<size_t>(Length(szPrefix), nSize - 1);
        memcpy(szBuff, szPrefix, n * sizeof(Char));
    }
    szBuff[n] = 0;
    return n;
}

// Appends at most the remaining room. With nSize 10 and a 5-character prefix the room is 4, so
// "Bad thing" becomes "Bad ".
template <class Char> void AppendCut(Char* szBuff, DWORD nSize, size_t n, const Char* text, size_t length)
{
    size_t room = nSize - 1 - n;
    size_t take = std::min(room, length);
    memcpy(szBuff + n, text, take * sizeof(Char));
    szBuff[n + take] = 0;
}

}  // namespace

// The error object is read before the buffer is checked. When no object is passed, a null or
// one-character buffer still takes the thread's pending error object and frees its text.
BOOL GetComErrorTextW(wchar_t* szBuff, DWORD nSize, IErrorInfo* pIErrorInfo, const wchar_t* szPrefix)
{
    BSTR description;
    const char* note;
    bool ok = ComDescription(pIErrorInfo, &description, &note);
    BOOL result = FALSE;
    if (szBuff && nSize > 0) {
        szBuff[0] = 0;
        if (nSize > 1) {
            size_t n = CopyPrefix(szBuff, nSize, szPrefix);
            if (ok) {
                // SysStringLen gives 0 for a null BSTR, which matches the empty text used in its
                // place.
                AppendCut(szBuff, nSize, n, description ? description : L"", SysStringLen(description));
                result = TRUE;
            } else {
                // The notes are ASCII literals, so widening each byte gives the same text.
                std::wstring wide(note, note + strlen(note));
                AppendCut(szBuff, nSize, n, wide.c_str(), wide.size());
            }
        }
    }
    // description is null on every path where no BSTR was obtained, and SysFreeString ignores
    // null.
    SysFreeString(description);
    return result;
}

BOOL GetComErrorTextW(wchar_t* szBuff, DWORD nSize, const wchar_t* szPrefix)
{
    return GetComErrorTextW(szBuff, nSize, nullptr, szPrefix);
}

BOOL GetComErrorTextA(char* szBuff, DWORD nSize, IErrorInfo* pIErrorInfo, const char* szPrefix)
{
    BSTR description;
    const char* note;
    bool ok = ComDescription(pIErrorInfo, &description, &note);
    BOOL result = FALSE;
    if (szBuff && nSize > 0) {
        szBuff[0] = 0;
        if (nSize > 1) {
            size_t n = CopyPrefix(szBuff, nSize, szPrefix);
            if (ok) {
                const wchar_t* text = description ? description : L"";
                // With -1 the count includes the terminator. This first call only measures the
                // result and rejects characters that cannot be mapped.
                int needed = WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
                if (needed <= 0) {
                    // The two notes tell an invalid source string apart from any other conversion
                    // failure.
                    note = GetLastError() == ERROR_NO_UNICODE_TRANSLATION
                               ? "This COM error message is a invalid unicode string."
                               : "Failed to convert a COM error message to ANSI";
                } else {
                    // needed includes the terminator, so the second call fills the block exactly.
                    char* converted = static_cast<char*>(malloc(static_cast<size_t>(needed)));
                    if (!converted)
                        note = "Failed to allocate memory";
                    else if (!WideCharToMultiByte(CP_ACP, 0, text, -1, converted, needed, nullptr, nullptr))
                        note = "Failed to convert a COM error message to ANSI";
                    else {
                        AppendCut(szBuff, nSize, n, converted, strlen(converted));
                        result = TRUE;
                    }
                    free(converted);
                }
            }
            // A note goes after the prefix in place of the description, and the result stays
            // FALSE.
            if (note)
                AppendCut(szBuff, nSize, n, note, strlen(note));
        }
    }
    SysFreeString(description);
    return result;
}

BOOL GetComErrorTextA(char* szBuff, DWORD nSize, const char* szPrefix)
{
    return GetComErrorTextA(szBuff, nSize, nullptr, szPrefix);
}

// Builds an error object and installs it for the calling thread. Each step runs only while every
// earlier step succeeded, and the first failure is the HRESULT returned. Null strings are skipped
// rather than set.
HRESULT SetComErrorInfoW(REFGUID guid, const wchar_t* szSource, const wchar_t* szDescription, const wchar_t* szHelpFile,
                         DWORD dwHelpContext)
{
    ICreateErrorInfo* create = nullptr;
    HRESULT hr = CreateErrorInfo(&create);
    if (FAILED(hr))
        return hr;
    hr = create->SetGUID(guid);
    if (SUCCEEDED(hr) && szSource)
        hr = create->SetSource(const_cast<LPOLESTR>(szSource));
    if (SUCCEEDED(hr) && szDescription)
        hr = create->SetDescription(const_cast<LPOLESTR>(szDescription));
    if (SUCCEEDED(hr) && szHelpFile)
        hr = create->SetHelpFile(const_cast<LPOLESTR>(szHelpFile));
    if (SUCCEEDED(hr))
        hr = create->SetHelpContext(dwHelpContext);
    if (SUCCEEDED(hr)) {
        IErrorInfo* info = nullptr;
        // The creation interface is queried for IErrorInfo, the form SetErrorInfo takes.
        // SetErrorInfo keeps its own reference, so the local one is released.
        hr = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
        if (SUCCEEDED(hr)) {
            hr = SetErrorInfo(0, info);
            info->Release();
        }
    }
    // Released on every path after creation succeeded, including paths where a setter failed.
    create->Release();
    return hr;
}

// Converts each non-null narrow string with the ANSI code page and hands the results to the wide
// routine; a null string stays null, so its setter is skipped.
HRESULT SetComErrorInfoA(REFGUID guid, const char* szSource, const char* szDescription, const char* szHelpFile,
                         DWORD dwHelpContext)
{
    // Zero-initialized so the final loop can free all three entries even when a conversion was
    // skipped or never reached.
    wchar_t* wide[3] = {};
    const char* narrow[3] = {szSource, szDescription, szHelpFile};
    HRESULT hr = S_OK;
    // The loop stops at the first failure, and that HRESULT is returned without building the error
    // object.
    for (int i = 0; i < 3 && SUCCEEDED(hr); ++i) {
        if (!narrow[i])
            continue;
        // Measures first; with -1 the count includes the terminator.
        int needed = MultiByteToWideChar(CP_ACP, 0, narrow[i], -1, nullptr, 0);
        if (needed <= 0) {
            hr = HRESULT_FROM_WIN32(GetLastError());
            break;
        }
        wide[i] = static_cast<wchar_t*>(malloc(static_cast<size_t>(needed) * sizeof(wchar_t)));
        if (!wide[i])
            hr = E_OUTOFMEMORY;
        else if (!MultiByteToWideChar(CP_ACP, 0, narrow[i], -1, wide[i], needed))
            hr = HRESULT_FROM_WIN32(GetLastError());
    }
    if (SUCCEEDED(hr))
        hr = SetComErrorInfoW(guid, wide[0], wide[1], wide[2], dwHelpContext);
    for (wchar_t* w : wide)
        free(w);
    return hr;
}

}  // namespace Tarvo
