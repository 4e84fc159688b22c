// CHttpToolW, the wide tool of the HTTP client library.
#include "engine/http/HttpTool.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "engine/http/HttpFormat.h"
#include "engine/http/HttpToolShared.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/file.h"
#include "win/objbase.h"
#include "win/urlmon.h"

namespace Tarvo {

using namespace HttpToolShared;

// Hands back the count of wchar_t units before the terminator, so a surrogate pair counts as two.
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
    // wcscmp promises only the sign of its result, so a result of, say, -37 is folded to -1;
    // callers always get exactly -1, 0 or 1.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
int CHttpToolW::StringPrintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    // The variable arguments reach HttpVsnwprintf through a va_list, and its return value is
    // passed on unchanged.
    int n = HttpVsnwprintf(szBuff, count, szFormat, args);
    va_end(args);
    return n;
}
unsigned long CHttpToolW::StringToUL(const wchar_t* sz, wchar_t** szEnd, int base)
{
    return wcstoul(sz, szEnd, base);
}
// Returns FALSE for every input, so code that steps by lead bytes moves one wchar_t at a time on
// the wide side.
BOOL CHttpToolW::IsDBCSLeadByteEx(UINT, wchar_t)
{
    return FALSE;
}

HINTERNET CHttpToolW::InternetOpen(const wchar_t* szAgent, DWORD dwAccessType, const wchar_t* szProxy,
                                   const wchar_t* szProxyBypass, DWORD dwFlags)
{
    HINTERNET hInternet = InternetOpenW(szAgent, dwAccessType, szProxy, szProxyBypass, dwFlags);
    // A failed open becomes a wide exception carrying GetLastError, so a returned handle is never
    // null.
    if (!hInternet)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETOPEN_FAILED, GetLastError());
    return hInternet;
}

BOOL CHttpToolW::InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    BOOL bResult = InternetSetOptionW(hInternet, dwOption, lpBuffer, dwBufferLength);
    // Because failure throws, the returned value is always TRUE.
    if (!bResult)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED, GetLastError());
    return bResult;
}

HINTERNET CHttpToolW::OpenConnection(HINTERNET hInternet, const wchar_t* szServerAddr, INTERNET_PORT nPort,
                                     const wchar_t* szUsrName, const wchar_t* szUsrPwd)
{
    // The three argument checks run before WinINet is called, so a null or empty server address
    // fails with this method's own text.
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
    // Closing does not depend on the text width, so all three close calls hand the handle pointer
    // to the narrow tool unchanged.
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
    // The code page is checked here first, so the error names OpenRequest rather than
    // Unicode2Ansi.
    if (IsUtfCodePage(nCodePage))
        FailW("CHttpToolW::OpenRequest: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    // The three pointers start null so that either catch block can free whatever has been
    // converted so far; free of a null pointer does nothing.
    char* szMethodA = nullptr;
    char* szObjectNameA = nullptr;
    char* szRefererA = nullptr;
    try {
        // A null method or referer converts to null and is passed on as such.
        szMethodA = Unicode2Ansi(szMethod, nCodePage);
        szObjectNameA = Unicode2Ansi(szObjectName, nCodePage);
        szRefererA = Unicode2Ansi(szReferer, nCodePage);
        // The request is opened on the narrow tool with texts converted to the caller's code page.
        HINTERNET hRequest = CHttpToolA::OpenRequest(hConnection, szMethodA, szObjectNameA, dwFlags, szRefererA);
        free(szMethodA);
        free(szObjectNameA);
        free(szRefererA);
        return hRequest;
    } catch (const httpclientexceptionA& e) {
        free(szMethodA);
        free(szObjectNameA);
        free(szRefererA);
        // Narrow exceptions from the narrow tool are rethrown as wide ones after the buffers are
        // freed; any other exception passes through unchanged.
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
    // Same pattern as OpenRequest: start null, free on every path, and widen narrow exceptions.
    char* szNameA = nullptr;
    char* szValueA = nullptr;
    try {
        szNameA = Unicode2Ansi(szName, nCodePage);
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
    char* szPostedA = Unicode2Ansi(szPosted, nCodePage);
    // The length is the byte count of the converted text, so a character that takes two bytes in
    // the code page counts twice; a null szPosted sends no body and a length of zero.
    DWORD cbPosted = szPostedA ? static_cast<DWORD>(strlen(szPostedA)) : 0;
    if (!HttpSendRequestW(hRequest, nullptr, 0, szPostedA, cbPosted)) {
        // The error code is read before free runs, so the exception reports the send's own
        // failure.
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
    // Only the total body size is announced here; the body itself goes out through
    // InternetWriteFile and the request is finished by EndRequest, the order WinINet requires
    // after HttpSendRequestEx.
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
    // A zero count is rejected here; WriteAll then loops until every byte is written, and throws
    // if a write takes nothing.
    if (cbyBuff == 0)
        FailW("CHttpToolW::InternetWriteFile: cbyBuff can not be zero.");
    WriteAll<false>(hRequest, pbyBuff, cbyBuff);
}

void CHttpToolW::EndRequest(HINTERNET hRequest, HANDLE hCancel)
{
    if (!hRequest)
        FailW("CHttpToolW::EndRequest: hRequest can not be NULL.");
    // Makes up to four HttpEndRequestW attempts, 10000 ms apart, and stops waiting early when
    // hCancel is set; a null hCancel means a plain Sleep between attempts.
    EndRequestAttempts(hRequest, hCancel);
}

wchar_t* CHttpToolW::GetHeader(HINTERNET hRequest, const wchar_t* szName, DWORD* pnIdx)
{
    if (!hRequest)
        FailW("CHttpToolW::GetHeader: hRequest can not be NULL.");
    if (!szName)
        FailW("CHttpToolW::GetHeader: szName can not be NULL.");
    // Returns a malloc'd buffer, or null when the header is absent; on any failure *pnIdx is
    // restored to the value it had before the call.
    return QueryHeader<wchar_t, false>(hRequest, szName, pnIdx);
}

wchar_t* CHttpToolW::GetStatusText(HINTERNET hRequest)
{
    if (!hRequest)
        FailW("CHttpToolW::GetStatusText: hRequest can not be NULL.");
    // The malloc'd text has room for at least one wchar_t, so an empty status text still comes
    // back as a terminated string.
    return QueryStatusText<wchar_t, false>(hRequest);
}

BOOL CHttpToolW::FileExists(const wchar_t* szFilePath)
{
    if (!szFilePath)
        FailW("CHttpToolW::FileExists: szFilePath can not be NULL.");
    // The file is opened with no access rights, only to test for it, so any open failure, whether
    // missing or denied, yields FALSE.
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
    // Does not throw on failure: it returns INVALID_HANDLE_VALUE, which GetMimeType treats as its
    // default case.
    return CreateFileW(szFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CHttpToolW::CreateFileAlwaysToWrite(const wchar_t* szFilePath)
{
    if (!szFilePath)
        FailW("CHttpToolW::CreateFileAlwaysToWrite: szFilePath can not be NULL.");
    // Creates the file or truncates an existing one, with no sharing while the handle is open.
    return CreateFileW(szFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD CHttpToolW::GetFileSize(HANDLE hFile, const wchar_t* szFilePath)
{
    if (!hFile)
        FailW("CHttpToolW::GetFileSize: hFile can not be NULL.");
    if (!szFilePath)
        FailW("CHttpToolW::GetFileSize: szFilePath can not be NULL.");
    // The high part is not asked for, so only the low 32 bits of the size come back; the path is
    // passed to the exception for its message.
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
    // Every return is a malloc'd copy, including the default, so the caller can always free the
    // result.
    static const char szDefault[] = "application/octet-stream";
    auto copyDefault = [] {
        char* sz = Allocate<char>(sizeof szDefault);
        if (!sz)
            ThrowHttpClientExceptionW(HTTPCLIENT_ERR_OUT_OF_MEMORY);
        memcpy(sz, szDefault, sizeof szDefault);
        return sz;
    };
    // A handle from a failed OpenFile yields the default type without any read.
    if (hFile == INVALID_HANDLE_VALUE)
        return copyDefault();
    // At most 256 bytes are sniffed; a shorter file gives a smaller cbRead.
    BYTE byBuff[256];
    DWORD cbRead = 0;
    if (!ReadFile(hFile, byBuff, sizeof byBuff, &cbRead, nullptr))
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_READFILE_FAILED, GetLastError());
    // Rewinds so that a later upload reads the file from its first byte.
    if (SetFilePointer(hFile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_SETFILEPOINTER_FAILED, GetLastError());
    LPWSTR szMimeW = nullptr;
    // FindMimeFromData guesses the type from the bytes alone, with no URL or type hint; a failure
    // or a null result yields the default.
    if (FindMimeFromData(nullptr, nullptr, byBuff, cbRead, nullptr, 0, &szMimeW, 0) != S_OK || !szMimeW)
        return copyDefault();
    char* szMime = nullptr;
    // The wide type string from FindMimeFromData is freed with CoTaskMemFree on both paths,
    // including when the conversion throws.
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
    // A null input returns null; UTF-8 and UTF-7 are rejected with this method's text, and the
    // result is malloc'd, terminator included.
    return ToUnicode<false>(
        szStr, nCodePage, "CHttpToolW::Ansi2Unicode: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
}

char* CHttpToolW::Unicode2Ansi(const wchar_t* szStr, UINT nCodePage)
{
    return ToAnsi<false>(szStr, nCodePage,
                         "CHttpToolW::Unicode2Ansi: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
}

wchar_t* CHttpToolW::CreateUploadBoundary()
{
    // Returns a malloc'd copy of the shared boundary text, or null when no GUID can be created or
    // the allocation fails.
    return NewBoundary<wchar_t>();
}

}  // namespace Tarvo
