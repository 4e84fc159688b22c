/*
 * Implements the narrow and wide tool classes that the HTTP templates call for string work,
 * WinINet requests, files, code page conversion and upload boundaries. Each WinINet or file
 * failure becomes a client exception that carries the system error, and argument checks throw text
 * exceptions in the tool's own width. The wide tool converts its texts to the given code page and
 * then calls the narrow tool to open requests and add headers, rethrowing narrow exceptions as
 * wide. The narrow GetMimeType goes the other way. Shared helpers in the unnamed namespace take a
 * Narrow flag that selects which exception family they throw.
 */
#include "engine/http/HttpTool.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "engine/http/HttpFormat.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/file.h"
#include "win/objbase.h"
#include "win/urlmon.h"

namespace Tarvo {

namespace {

// EndRequestAttempts makes up to this many calls with a 10-second sleep after each failure but the
// last, so a request that never ends waits about 30 seconds before FALSE is returned.
constexpr DWORD kEndRequestAttempts = 4;
constexpr DWORD kEndRequestRetryDelay = 10000;
// Copied, with its terminator, into every boundary that NewBoundary makes.
const char kUploadBoundary[] = "7d518515260728";

// Argument checks: the narrow tool throws its texts as they are, the wide
// tool widens its narrow texts.
[[noreturn]] void FailA(const char* szText)
{
    ThrowHttpClientExceptionA(szText, 0);
}
[[noreturn]] void FailW(const char* szText)
{
    ThrowHttpClientExceptionFromAnsi(szText, 0, 0);
}

// The conversions and the wide request calls refuse both of these code pages with an argument
// error.
bool IsUtfCodePage(UINT nCodePage)
{
    return nCodePage == CP_UTF8 || nCodePage == CP_UTF7;
}

template <class Char>
Char* Allocate(size_t count)
{
    return static_cast<Char*>(malloc(count * sizeof(Char)));
}

void CloseInternetHandle(HINTERNET* phHandle)
{
    // A null pointer and a null handle are both no-ops, and the handle is set to null after
    // closing, so a second close does nothing.
    if (phHandle && *phHandle) {
        InternetCloseHandle(*phHandle);
        *phHandle = nullptr;
    }
}

template <bool Narrow>
[[noreturn]] void FailText(const char* szText)
{
    if constexpr (Narrow)
        FailA(szText);
    else
        FailW(szText);
}

template <bool Narrow>
[[noreturn]] void FailCode(DWORD nCode, DWORD dwError)
{
    if constexpr (Narrow)
        ThrowHttpClientExceptionA(nCode, dwError);
    else
        ThrowHttpClientExceptionW(nCode, dwError);
}

// HttpQueryInfo of a custom header, per the header-lookup steps: the name goes
// in the buffer; a too small buffer is retried once at the size asked for.
template <class Char, bool Narrow>
Char* QueryHeader(HINTERNET hRequest, const Char* szName, DWORD* pnIdx)
{
    auto query = [](HINTERNET h, LPVOID buffer, DWORD* size, DWORD* index) {
        if constexpr (Narrow)
            return HttpQueryInfoA(h, HTTP_QUERY_CUSTOM, buffer, size, index);
        else
            return HttpQueryInfoW(h, HTTP_QUERY_CUSTOM, buffer, size, index);
    };
    auto safeAdd = Narrow ? HttpSafeAddA : HttpSafeAddW;
    auto safeMul = Narrow ? HttpSafeMulA : HttpSafeMulW;
    // Saved because the query may move the index; every failure puts the caller's index back.
    DWORD nSavedIdx = pnIdx ? *pnIdx : 0;
    size_t nameLength = std::char_traits<Char>::length(szName);
    // The length must leave room for the terminator within a DWORD before the checked addition and
    // multiplication below.
    if (nameLength >= 0xFFFFFFFFu)
        (Narrow ? ThrowArithmeticErrorA : ThrowArithmeticErrorW)(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    // For example, a wide name of 6 characters gives cchBuff 7 and cbBuff 14 bytes.
    DWORD cchBuff = safeAdd(static_cast<DWORD>(nameLength), 1);
    DWORD cbBuff = safeMul(cchBuff, sizeof(Char));
    Char* szBuff = static_cast<Char*>(malloc(cbBuff));
    if (!szBuff)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    // HTTP_QUERY_CUSTOM reads the header name from the buffer and overwrites it with the value, so
    // the name goes in with its terminator.
    memcpy(szBuff, szName, cbBuff);
    if (query(hRequest, szBuff, &cbBuff, pnIdx))
        return szBuff;
    DWORD dwError = GetLastError();
    free(szBuff);
    if (pnIdx)
        *pnIdx = nSavedIdx;
    if (dwError != ERROR_INSUFFICIENT_BUFFER) {
        // A missing header ends the sequence of values rather than counting as an error; the
        // response's header loop stops on nullptr.
        if (dwError == ERROR_HTTP_HEADER_NOT_FOUND)
            return nullptr;
        FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
    }
    // The needed size may be smaller than the name that goes in first.
    DWORD cbNeeded = std::max<DWORD>(cbBuff, safeMul(cchBuff, sizeof(Char)));
    // For example, if the query asks for 8 bytes while the name takes 14, 14 are allocated.
    szBuff = static_cast<Char*>(malloc(cbNeeded));
    if (!szBuff)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    // The name is copied again because the first buffer was freed. Only cchBuff characters are
    // written, and the rest of a larger buffer is room for the value.
    memcpy(szBuff, szName, static_cast<size_t>(cchBuff) * sizeof(Char));
    cbBuff = cbNeeded;
    if (query(hRequest, szBuff, &cbBuff, pnIdx))
        return szBuff;
    dwError = GetLastError();
    free(szBuff);
    if (pnIdx)
        *pnIdx = nSavedIdx;
    // A second failure of any kind throws, a missing header included.
    FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
}

template <class Char, bool Narrow>
Char* QueryStatusText(HINTERNET hRequest)
{
    auto query = [](HINTERNET h, LPVOID buffer, DWORD* size) {
        if constexpr (Narrow)
            return HttpQueryInfoA(h, HTTP_QUERY_STATUS_TEXT, buffer, size, nullptr);
        else
            return HttpQueryInfoW(h, HTTP_QUERY_STATUS_TEXT, buffer, size, nullptr);
    };
    // The first query, with no buffer, only asks for the size in bytes.
    DWORD cbBuff = 0;
    if (!query(hRequest, nullptr, &cbBuff)) {
        DWORD dwError = GetLastError();
        if (dwError != ERROR_INSUFFICIENT_BUFFER)
            FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
    }
    // Room for at least a terminator, so that an empty text is a text.
    cbBuff = std::max<DWORD>(cbBuff, sizeof(Char));
    Char* szBuff = static_cast<Char*>(malloc(cbBuff));
    if (!szBuff)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    // The text is malloc'd, and the caller frees it.
    if (!query(hRequest, szBuff, &cbBuff)) {
        DWORD dwError = GetLastError();
        free(szBuff);
        FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
    }
    return szBuff;
}

}  // namespace

// ---------------------------------------------------------------- CHttpToolA

size_t CHttpToolA::StringLen(const char* sz)
{
    // Thin wrappers over the C runtime, so that templates call one name for either width.
    return strlen(sz);
}
char* CHttpToolA::StringCopy(char* szDest, const char* szSrc)
{
    return strcpy(szDest, szSrc);
}
char* CHttpToolA::StringCat(char* szDest, const char* szSrc)
{
    return strcat(szDest, szSrc);
}
char* CHttpToolA::StringNCopy(char* szDest, const char* szSrc, size_t count)
{
    return strncpy(szDest, szSrc, count);
}
int CHttpToolA::StringNICmp(const char* a, const char* b, size_t count)
{
    return _strnicmp(a, b, count);
}
int CHttpToolA::StringCmp(const char* a, const char* b)
{
    int r = strcmp(a, b);
    // Folds the result of strcmp to -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
// Returns -1 when the text did not fit, as HttpVsnprintf does.
int CHttpToolA::StringPrintf(char* szBuff, size_t count, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    int n = HttpVsnprintf(szBuff, count, szFormat, args);
    va_end(args);
    return n;
}
unsigned long CHttpToolA::StringToUL(const char* sz, char** szEnd, int base)
{
    return strtoul(sz, szEnd, base);
}
BOOL CHttpToolA::IsDBCSLeadByteEx(UINT nCodePage, char ch)
{
    // The cast to BYTE keeps bytes above 127 from becoming negative values on the way to the call.
    return ::IsDBCSLeadByteEx(nCodePage, static_cast<BYTE>(ch));
}

HINTERNET CHttpToolA::InternetOpen(const char* szAgent, DWORD dwAccessType, const char* szProxy,
                                   const char* szProxyBypass, DWORD dwFlags)
{
    HINTERNET hInternet = InternetOpenA(szAgent, dwAccessType, szProxy, szProxyBypass, dwFlags);
    if (!hInternet)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETOPEN_FAILED, GetLastError());
    return hInternet;
}

BOOL CHttpToolA::InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    BOOL bResult = InternetSetOptionA(hInternet, dwOption, lpBuffer, dwBufferLength);
    // Returns TRUE whenever it returns at all, because failure throws.
    if (!bResult)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED, GetLastError());
    return bResult;
}

HINTERNET CHttpToolA::OpenConnection(HINTERNET hInternet, const char* szServerAddr, INTERNET_PORT nPort,
                                     const char* szUsrName, const char* szUsrPwd)
{
    if (!hInternet)
        FailA("CHttpToolA::OpenConnection: hInternet can not be NULL.");
    if (!szServerAddr)
        FailA("CHttpToolA::OpenConnection: szServerAddr can not be NULL.");
    if (!szServerAddr[0])
        FailA("CHttpToolA::OpenConnection: szServerAddr can not be an empty string.");
    // The user name and password pass through as given, null included; the service is always HTTP.
    HINTERNET hConnection =
        InternetConnectA(hInternet, szServerAddr, nPort, szUsrName, szUsrPwd, INTERNET_SERVICE_HTTP, 0, 0);
    if (!hConnection)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETCONNECT_FAILED, GetLastError());
    return hConnection;
}

void CHttpToolA::CloseRequest(HINTERNET* phRequest)
{
    CloseInternetHandle(phRequest);
}
void CHttpToolA::CloseConnection(HINTERNET* phConnection)
{
    CloseInternetHandle(phConnection);
}
void CHttpToolA::CloseInternet(HINTERNET* phInternet)
{
    CloseInternetHandle(phInternet);
}

HINTERNET CHttpToolA::OpenRequest(HINTERNET hConnection, const char* szMethod, const char* szObjectName,
                                  DWORD dwFlags, const char* szReferer)
{
    if (!hConnection)
        FailA("CHttpToolA::OpenRequest: hConnection can not be NULL.");
    if (!szObjectName)
        FailA("CHttpToolA::OpenRequest: szObjectName can not be NULL.");
    if (!szObjectName[0])
        FailA("CHttpToolA::OpenRequest: szObjectName can not be an empty string.");
    // Every request accepts any media type; the array ends with a null entry, as WinINet requires.
    const char* rgszAcceptTypes[] = {"*/*", nullptr};
    // A null method makes WinINet use GET, and a null referer sends none.
    HINTERNET hRequest =
        HttpOpenRequestA(hConnection, szMethod, szObjectName, "HTTP/1.1", szReferer, rgszAcceptTypes, dwFlags, 0);
    if (!hRequest)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPOPENREQUEST_FAILED, GetLastError());
    return hRequest;
}

void CHttpToolA::AddHeader(HINTERNET hRequest, const char* szName, const char* szValue)
{
    if (!hRequest)
        FailA("CHttpToolA::AddHeader: hRequest can not be NULL.");
    if (!szName)
        FailA("CHttpToolA::AddHeader: szName can not be NULL.");
    if (!szValue)
        szValue = "";
    size_t nameLength = strlen(szName), valueLength = strlen(szValue);
    if (nameLength >= 0xFFFFFFFFu || valueLength >= 0xFFFFFFFFu)
        ThrowArithmeticErrorA(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    DWORD cchHeader = HttpSafeAddA(HttpSafeAddA(static_cast<DWORD>(nameLength), static_cast<DWORD>(valueLength)), 5);
    char* szHeader = Allocate<char>(cchHeader);
    if (!szHeader)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_OUT_OF_MEMORY);
    strcpy(szHeader, szName);
    strcat(szHeader, ": ");
    strcat(szHeader, szValue);
    strcat(szHeader, "\r\n");
    // The length passed excludes the terminator, and the buffer is freed on both paths.
    if (!HttpAddRequestHeadersA(hRequest, szHeader, cchHeader - 1, HTTP_ADDREQ_FLAG_ADD)) {
        DWORD dwError = GetLastError();
        free(szHeader);
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPADDREQUESTHEADERS_FAILED, dwError);
    }
    free(szHeader);
}

void CHttpToolA::SendRequest(HINTERNET hRequest, const char* szPosted)
{
    if (!hRequest)
        FailA("CHttpToolA::SendRequest: hRequest can not be NULL.");
    // A null body sends no optional data; otherwise the length is the text's bytes without the
    // terminator.
    DWORD cbPosted = szPosted ? static_cast<DWORD>(strlen(szPosted)) : 0;
    if (!HttpSendRequestA(hRequest, nullptr, 0, const_cast<char*>(szPosted), cbPosted))
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED, GetLastError());
}

void CHttpToolA::SendRequestEx(HINTERNET hRequest, DWORD dwPostedSize)
{
    if (!hRequest)
        FailA("CHttpToolA::SendRequestEx: hRequest can not be NULL.");
    // Only the total body size is announced here. The body itself follows through
    // InternetWriteFile, and the request is closed with EndRequest.
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = dwPostedSize;
    if (!HttpSendRequestExA(hRequest, &buffers, nullptr, 0, 0))
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED, GetLastError());
}

namespace {

// Writes every byte; a call that reports success but takes nothing would loop
// for ever, so it counts as a failed write.
template <bool Narrow>
void WriteAll(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff)
{
    DWORD cbyWritten = 0;
    while (cbyWritten < cbyBuff) {
        DWORD cbyDone = 0;
        BOOL ok = ::InternetWriteFile(hRequest, pbyBuff + cbyWritten, cbyBuff - cbyWritten, &cbyDone);
        // A success that takes zero bytes leaves no last-error value, so it is reported as
        // ERROR_INTERNET_CONNECTION_ABORTED.
        DWORD dwError = ok ? (cbyDone == 0 ? static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED) : 0) : GetLastError();
        if (!ok || cbyDone == 0) {
            if constexpr (Narrow)
                ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED, dwError);
            else
                ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED, dwError);
        }
        // The min keeps the running total from passing cbyBuff even if more bytes are reported
        // than were offered.
        cbyWritten += std::min(cbyDone, cbyBuff - cbyWritten);
    }
}

BOOL EndRequestAttempts(HINTERNET hRequest)
{
    BOOL bResult = FALSE;
    for (DWORD attempt = 1; attempt <= kEndRequestAttempts; ++attempt) {
        // The wide call serves both tools; it passes no strings, so the width does not matter.
        bResult = HttpEndRequestW(hRequest, nullptr, 0, 0);
        if (bResult)
            break;
        // No sleep follows the last attempt.
        if (attempt < kEndRequestAttempts)
            Sleep(kEndRequestRetryDelay);
    }
    return bResult;
}

}  // namespace

void CHttpToolA::InternetWriteFile(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff)
{
    if (!hRequest)
        FailA("CHttpToolA::InternetWriteFile: hRequest can not be NULL.");
    if (!pbyBuff)
        FailA("CHttpToolA::InternetWriteFile: pbyBuff can not be NULL.");
    if (cbyBuff == 0)
        FailA("CHttpToolA::InternetWriteFile: cbyBuff can not be zero.");
    WriteAll<true>(hRequest, pbyBuff, cbyBuff);
}

BOOL CHttpToolA::EndRequest(HINTERNET hRequest)
{
    if (!hRequest)
        FailA("CHttpToolA::EndRequest: hRequest can not be NULL.");
    // Returns FALSE only after every attempt has failed.
    return EndRequestAttempts(hRequest);
}

char* CHttpToolA::GetHeader(HINTERNET hRequest, const char* szName, DWORD* pnIdx)
{
    if (!hRequest)
        FailA("CHttpToolA::GetHeader: hRequest can not be NULL.");
    if (!szName)
        FailA("CHttpToolA::GetHeader: szName can not be NULL.");
    // The value comes back malloc'd, or as nullptr when no header of that name exists at *pnIdx.
    return QueryHeader<char, true>(hRequest, szName, pnIdx);
}

char* CHttpToolA::GetStatusText(HINTERNET hRequest)
{
    if (!hRequest)
        FailA("CHttpToolA::GetStatusText: hRequest can not be NULL.");
    return QueryStatusText<char, true>(hRequest);
}

BOOL CHttpToolA::FileExists(const char* szFilePath)
{
    if (!szFilePath)
        FailA("CHttpToolA::FileExists: szFilePath can not be NULL.");
    // Access 0 opens the file only to query it; any failure to open, not just a missing file,
    // reads as FALSE.
    HANDLE hFile = CreateFileA(szFilePath, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(hFile);
    return TRUE;
}

HANDLE CHttpToolA::OpenFile(const char* szFilePath)
{
    if (!szFilePath)
        FailA("CHttpToolA::OpenFile: szFilePath can not be NULL.");
    // Returns INVALID_HANDLE_VALUE on failure without throwing, so callers must check.
    return CreateFileA(szFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CHttpToolA::CreateFileAlwaysToWrite(const char* szFilePath)
{
    if (!szFilePath)
        FailA("CHttpToolA::CreateFileAlwaysToWrite: szFilePath can not be NULL.");
    // Creates or truncates the file, which no one else can open while this handle is open.
    return CreateFileA(szFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD CHttpToolA::GetFileSize(HANDLE hFile, const char* szFilePath)
{
    if (!hFile)
        FailA("CHttpToolA::GetFileSize: hFile can not be NULL.");
    if (!szFilePath)
        FailA("CHttpToolA::GetFileSize: szFilePath can not be NULL.");
    // The high part is not requested, so only the low 32 bits of the size come back, and
    // INVALID_FILE_SIZE is taken as failure.
    DWORD dwSize = ::GetFileSize(hFile, nullptr);
    if (dwSize == INVALID_FILE_SIZE)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_GETFILESIZE_FAILED, GetLastError(), szFilePath);
    return dwSize;
}

char* CHttpToolA::GetMimeType(HANDLE hFile, UINT nCodePage)
{
    if (!hFile)
        FailA("CHttpToolA::GetMimeType: hFile can not be NULL.");
    try {
        // The wide tool does the work because its result is already narrow; only the width of the
        // exception changes.
        return CHttpToolW::GetMimeType(hFile, nCodePage);
    } catch (const httpclientexceptionW& e) {
        RethrowHttpClientExceptionAsA(e);
    }
}

namespace {

template <bool Narrow>
wchar_t* ToUnicode(const char* szStr, UINT nCodePage, const char* szCodePageText)
{
    // The code page is checked before the null test, so a UTF code page throws even for a null
    // text.
    if (IsUtfCodePage(nCodePage))
        FailText<Narrow>(szCodePageText);
    // A null text converts to null, so optional arguments can pass through unchanged.
    if (!szStr)
        return nullptr;
    // Length -1 makes the count include the terminator, so cch is the full buffer size. The first
    // pass measures, the second converts.
    int cch = MultiByteToWideChar(nCodePage, 0, szStr, -1, nullptr, 0);
    if (cch == 0)
        FailCode<Narrow>(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, GetLastError());
    wchar_t* szWide = Allocate<wchar_t>(static_cast<size_t>(cch));
    if (!szWide)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    if (MultiByteToWideChar(nCodePage, 0, szStr, -1, szWide, cch) == 0) {
        DWORD dwError = GetLastError();
        free(szWide);
        FailCode<Narrow>(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, dwError);
    }
    return szWide;
}

template <bool Narrow>
char* ToAnsi(const wchar_t* szStr, UINT nCodePage, const char* szCodePageText)
{
    if (IsUtfCodePage(nCodePage))
        FailText<Narrow>(szCodePageText);
    if (!szStr)
        return nullptr;
    int cb = WideCharToMultiByte(nCodePage, 0, szStr, -1, nullptr, 0, nullptr, nullptr);
    if (cb == 0)
        FailCode<Narrow>(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, GetLastError());
    char* szAnsi = Allocate<char>(static_cast<size_t>(cb));
    if (!szAnsi)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    if (WideCharToMultiByte(nCodePage, 0, szStr, -1, szAnsi, cb, nullptr, nullptr) == 0) {
        DWORD dwError = GetLastError();
        free(szAnsi);
        FailCode<Narrow>(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, dwError);
    }
    return szAnsi;
}

template <class Char>
Char* NewBoundary()
{
    GUID guid;
    // Returns nullptr rather than throwing when no GUID can be made or memory runs out, so callers
    // must test the result.
    if (FAILED(CoCreateGuid(&guid)))
        return nullptr;
    Char* szBoundary = Allocate<Char>(44);
    if (!szBoundary)
        return nullptr;
    // Widens each byte into Char.
    for (size_t i = 0; i < sizeof kUploadBoundary; ++i)
        szBoundary[i] = static_cast<Char>(kUploadBoundary[i]);
    return szBoundary;
}

}  // namespace

wchar_t* CHttpToolA::Ansi2Unicode(const char* szStr, UINT nCodePage)
{
    return ToUnicode<true>(szStr, nCodePage,
                           "CHttpToolA::Ansi2Unicode: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
}

char* CHttpToolA::Unicode2Ansi(const wchar_t* szStr, UINT nCodePage)
{
    return ToAnsi<true>(szStr, nCodePage,
                        "CHttpToolA::Unicode2Ansi: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
}

char* CHttpToolA::CreateUploadBoundary()
{
    return NewBoundary<char>();
}

// ---------------------------------------------------------------- CHttpToolW

size_t CHttpToolW::StringLen(const wchar_t* sz)
{
    return wcslen(sz);
}
wchar_t* CHttpToolW::StringCopy(wchar_t* szDest, const wchar_t* szSrc)
{
    return wcscpy(szDest, szSrc);
}
wchar_t* CHttpToolW::StringCat(wchar_t* szDest, const wchar_t* szSrc)
{
    return wcscat(szDest, szSrc);
}
wchar_t* CHttpToolW::StringNCopy(wchar_t* szDest, const wchar_t* szSrc, size_t count)
{
    return wcsncpy(szDest, szSrc, count);
}
int CHttpToolW::StringNICmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    return _wcsnicmp(a, b, count);
}
int CHttpToolW::StringCmp(const wchar_t* a, const wchar_t* b)
{
    int r = wcscmp(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
// The wide form returns the result of _vsnwprintf as it is.
int CHttpToolW::StringPrintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    int n = HttpVsnwprintf(szBuff, count, szFormat, args);
    va_end(args);
    return n;
}
unsigned long CHttpToolW::StringToUL(const wchar_t* sz, wchar_t** szEnd, int base)
{
    return wcstoul(sz, szEnd, base);
}
// Wide text has no lead bytes.
BOOL CHttpToolW::IsDBCSLeadByteEx(UINT, wchar_t)
{
    return FALSE;
}

HINTERNET CHttpToolW::InternetOpen(const wchar_t* szAgent, DWORD dwAccessType, const wchar_t* szProxy,
                                   const wchar_t* szProxyBypass, DWORD dwFlags)
{
    HINTERNET hInternet = InternetOpenW(szAgent, dwAccessType, szProxy, szProxyBypass, dwFlags);
    if (!hInternet)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETOPEN_FAILED, GetLastError());
    return hInternet;
}

BOOL CHttpToolW::InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    BOOL bResult = InternetSetOptionW(hInternet, dwOption, lpBuffer, dwBufferLength);
    if (!bResult)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED, GetLastError());
    return bResult;
}

HINTERNET CHttpToolW::OpenConnection(HINTERNET hInternet, const wchar_t* szServerAddr, INTERNET_PORT nPort,
                                     const wchar_t* szUsrName, const wchar_t* szUsrPwd)
{
    if (!hInternet)
        FailW("CHttpToolW::OpenConnection: hInternet can not be NULL.");
    if (!szServerAddr)
        FailW("CHttpToolW::OpenConnection: szServerAddr can not be NULL.");
    if (!szServerAddr[0])
        FailW("CHttpToolW::OpenConnection: szServerAddr can not be an empty string.");
    HINTERNET hConnection =
        InternetConnectW(hInternet, szServerAddr, nPort, szUsrName, szUsrPwd, INTERNET_SERVICE_HTTP, 0, 0);
    if (!hConnection)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETCONNECT_FAILED, GetLastError());
    return hConnection;
}

void CHttpToolW::CloseRequest(HINTERNET* phRequest)
{
    // Handles are the same for both widths, so closing goes through the narrow tool.
    CHttpToolA::CloseRequest(phRequest);
}
void CHttpToolW::CloseConnection(HINTERNET* phConnection)
{
    CHttpToolA::CloseConnection(phConnection);
}
void CHttpToolW::CloseInternet(HINTERNET* phInternet)
{
    CHttpToolA::CloseInternet(phInternet);
}

HINTERNET CHttpToolW::OpenRequest(HINTERNET hConnection, const wchar_t* szMethod, const wchar_t* szObjectName,
                                  DWORD dwFlags, const wchar_t* szReferer, UINT nCodePage)
{
    if (!hConnection)
        FailW("CHttpToolW::OpenRequest: hConnection can not be NULL.");
    if (!szObjectName)
        FailW("CHttpToolW::OpenRequest: szObjectName can not be NULL.");
    if (!szObjectName[0])
        FailW("CHttpToolW::OpenRequest: szObjectName can not be an empty string.");
    // Checked here as well, so that the error text names the wide OpenRequest rather than
    // Unicode2Ansi.
    if (IsUtfCodePage(nCodePage))
        FailW("CHttpToolW::OpenRequest: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    char* szMethodA = nullptr;
    char* szObjectNameA = nullptr;
    char* szRefererA = nullptr;
    // Narrow exceptions from CHttpToolA::OpenRequest are rethrown as wide. Any other exception,
    // such as the wide ones Unicode2Ansi throws, passes unchanged. Every path frees the three
    // conversions.
    try {
        // A null method or referer stays null after conversion; the object name is non-empty
        // because of the checks above.
        szMethodA = Unicode2Ansi(szMethod, nCodePage);
        szObjectNameA = Unicode2Ansi(szObjectName, nCodePage);
        szRefererA = Unicode2Ansi(szReferer, nCodePage);
        HINTERNET hRequest = CHttpToolA::OpenRequest(hConnection, szMethodA, szObjectNameA, dwFlags, szRefererA);
        free(szMethodA);
        free(szObjectNameA);
        free(szRefererA);
        return hRequest;
    } catch (const httpclientexceptionA& e) {
        free(szMethodA);
        free(szObjectNameA);
        free(szRefererA);
        RethrowHttpClientExceptionAsW(e);
    } catch (...) {
        free(szMethodA);
        free(szObjectNameA);
        free(szRefererA);
        throw;
    }
}

void CHttpToolW::AddHeader(HINTERNET hRequest, const wchar_t* szName, const wchar_t* szValue, UINT nCodePage)
{
    if (!hRequest)
        FailW("CHttpToolW::AddHeader: hRequest can not be NULL.");
    if (!szName)
        FailW("CHttpToolW::AddHeader: szName can not be NULL.");
    if (IsUtfCodePage(nCodePage))
        FailW("CHttpToolW::AddHeader: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    char* szNameA = nullptr;
    char* szValueA = nullptr;
    try {
        szNameA = Unicode2Ansi(szName, nCodePage);
        // A null value stays null here and becomes an empty value in the narrow AddHeader.
        szValueA = Unicode2Ansi(szValue, nCodePage);
        CHttpToolA::AddHeader(hRequest, szNameA, szValueA);
        free(szNameA);
        free(szValueA);
    } catch (const httpclientexceptionA& e) {
        free(szNameA);
        free(szValueA);
        RethrowHttpClientExceptionAsW(e);
    } catch (...) {
        free(szNameA);
        free(szValueA);
        throw;
    }
}

void CHttpToolW::SendRequest(HINTERNET hRequest, const wchar_t* szPosted, UINT nCodePage)
{
    if (!hRequest)
        FailW("CHttpToolW::SendRequest: hRequest can not be NULL.");
    if (IsUtfCodePage(nCodePage))
        FailW("CHttpToolW::SendRequest: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    // The body is sent as code page bytes. A null body gives a null pointer and zero length.
    char* szPostedA = Unicode2Ansi(szPosted, nCodePage);
    DWORD cbPosted = szPostedA ? static_cast<DWORD>(strlen(szPostedA)) : 0;
    if (!HttpSendRequestW(hRequest, nullptr, 0, szPostedA, cbPosted)) {
        DWORD dwError = GetLastError();
        free(szPostedA);
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED, dwError);
    }
    free(szPostedA);
}

void CHttpToolW::SendRequestEx(HINTERNET hRequest, DWORD dwPostedSize)
{
    if (!hRequest)
        FailW("CHttpToolW::SendRequestEx: hRequest can not be NULL.");
    INTERNET_BUFFERSW buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = dwPostedSize;
    if (!HttpSendRequestExW(hRequest, &buffers, nullptr, 0, 0))
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED, GetLastError());
}

void CHttpToolW::InternetWriteFile(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff)
{
    if (!hRequest)
        FailW("CHttpToolW::InternetWriteFile: hRequest can not be NULL.");
    if (!pbyBuff)
        FailW("CHttpToolW::InternetWriteFile: pbyBuff can not be NULL.");
    if (cbyBuff == 0)
        FailW("CHttpToolW::InternetWriteFile: cbyBuff can not be zero.");
    WriteAll<false>(hRequest, pbyBuff, cbyBuff);
}

void CHttpToolW::EndRequest(HINTERNET hRequest)
{
    if (!hRequest)
        FailW("CHttpToolW::EndRequest: hRequest can not be NULL.");
    EndRequestAttempts(hRequest);
}

wchar_t* CHttpToolW::GetHeader(HINTERNET hRequest, const wchar_t* szName, DWORD* pnIdx)
{
    if (!hRequest)
        FailW("CHttpToolW::GetHeader: hRequest can not be NULL.");
    if (!szName)
        FailW("CHttpToolW::GetHeader: szName can not be NULL.");
    return QueryHeader<wchar_t, false>(hRequest, szName, pnIdx);
}

wchar_t* CHttpToolW::GetStatusText(HINTERNET hRequest)
{
    if (!hRequest)
        FailW("CHttpToolW::GetStatusText: hRequest can not be NULL.");
    return QueryStatusText<wchar_t, false>(hRequest);
}

BOOL CHttpToolW::FileExists(const wchar_t* szFilePath)
{
    if (!szFilePath)
        FailW("CHttpToolW::FileExists: szFilePath can not be NULL.");
    HANDLE hFile = CreateFileW(szFilePath, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(hFile);
    return TRUE;
}

HANDLE CHttpToolW::OpenFile(const wchar_t* szFilePath)
{
    if (!szFilePath)
        FailW("CHttpToolW::OpenFile: szFilePath can not be NULL.");
    return CreateFileW(szFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CHttpToolW::CreateFileAlwaysToWrite(const wchar_t* szFilePath)
{
    if (!szFilePath)
        FailW("CHttpToolW::CreateFileAlwaysToWrite: szFilePath can not be NULL.");
    return CreateFileW(szFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD CHttpToolW::GetFileSize(HANDLE hFile, const wchar_t* szFilePath)
{
    if (!hFile)
        FailW("CHttpToolW::GetFileSize: hFile can not be NULL.");
    if (!szFilePath)
        FailW("CHttpToolW::GetFileSize: szFilePath can not be NULL.");
    DWORD dwSize = ::GetFileSize(hFile, nullptr);
    if (dwSize == INVALID_FILE_SIZE)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_GETFILESIZE_FAILED, GetLastError(), szFilePath);
    return dwSize;
}

char* CHttpToolW::GetMimeType(HANDLE hFile, UINT nCodePage)
{
    if (!hFile)
        FailW("CHttpToolW::GetMimeType: hFile can not be NULL.");
    if (IsUtfCodePage(nCodePage))
        FailW("CHttpToolW::GetMimeType: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    // Returned as a fresh malloc'd copy whenever no type is found, so the caller frees the result
    // in every case.
    static const char szDefault[] = "application/octet-stream";
    auto copyDefault = [] {
        char* sz = Allocate<char>(sizeof szDefault);
        if (!sz)
            ThrowHttpClientExceptionW(HTTPCLIENT_ERR_OUT_OF_MEMORY);
        memcpy(sz, szDefault, sizeof szDefault);
        return sz;
    };
    // An invalid handle still yields the default type rather than an error.
    if (hFile == INVALID_HANDLE_VALUE)
        return copyDefault();
    BYTE byBuff[256];
    DWORD cbRead = 0;
    // At most 256 bytes are inspected; a shorter file gives fewer, and cbRead is all that
    // FindMimeFromData sees.
    if (!ReadFile(hFile, byBuff, sizeof byBuff, &cbRead, nullptr))
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_READFILE_FAILED, GetLastError());
    // Rewinds so that the file is read again from its start when its content is sent.
    if (SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_SETFILEPOINTER_FAILED, GetLastError());
    LPWSTR szMimeW = nullptr;
    // Only the data is passed, with no URL and no proposed type; any result other than S_OK falls
    // back to the default.
    if (FindMimeFromData(nullptr, nullptr, byBuff, cbRead, nullptr, 0, &szMimeW, 0) != S_OK || !szMimeW)
        return copyDefault();
    char* szMime = nullptr;
    // The COM-allocated text is freed whether the conversion succeeds or throws.
    try {
        szMime = Unicode2Ansi(szMimeW, nCodePage);
    } catch (...) {
        CoTaskMemFree(szMimeW);
        throw;
    }
    CoTaskMemFree(szMimeW);
    return szMime;
}

wchar_t* CHttpToolW::Ansi2Unicode(const char* szStr, UINT nCodePage)
{
    return ToUnicode<false>(szStr, nCodePage,
                            "CHttpToolW::Ansi2Unicode: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
}

char* CHttpToolW::Unicode2Ansi(const wchar_t* szStr, UINT nCodePage)
{
    return ToAnsi<false>(szStr, nCodePage,
                         "CHttpToolW::Unicode2Ansi: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
}

// May return nullptr, as NewBoundary does.
wchar_t* CHttpToolW::CreateUploadBoundary()
{
    return NewBoundary<wchar_t>();
}

}  // namespace Tarvo
