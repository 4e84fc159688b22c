// CHttpToolA, the narrow tool of the HTTP client library.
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

// These string primitives forward straight to the CRT functions and add no null or size checks of
// their own.
size_t CHttpToolA::StringLen(const char* sz)
{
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
    // strcmp may return any negative or positive value; for example, -2 when "a" meets "c" becomes
    // -1 here.
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
int CHttpToolA::StringPrintf(char* szBuff, size_t count, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    // Whatever HttpVsnprintf returns is passed back unchanged; count bounds the write into szBuff.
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
    // Example: the byte 0x81 in a signed char is -127; the cast passes 129 to the system call.
    return ::IsDBCSLeadByteEx(nCodePage, static_cast<BYTE>(ch));
}

HINTERNET CHttpToolA::InternetOpen(const char* szAgent, DWORD dwAccessType, const char* szProxy,
                                   const char* szProxyBypass, DWORD dwFlags)
{
    HINTERNET hInternet = InternetOpenA(szAgent, dwAccessType, szProxy, szProxyBypass, dwFlags);
    // GetLastError is read straight after the failing call, before anything else can overwrite it.
    if (!hInternet)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETOPEN_FAILED, GetLastError());
    return hInternet;
}

BOOL CHttpToolA::InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    BOOL bResult = InternetSetOptionA(hInternet, dwOption, lpBuffer, dwBufferLength);
    if (!bResult)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED, GetLastError());
    return bResult;
}

HINTERNET CHttpToolA::OpenConnection(HINTERNET hInternet, const char* szServerAddr, INTERNET_PORT nPort,
                                     const char* szUsrName, const char* szUsrPwd)
{
    // The argument checks run before any WinINet call, so no handle is opened for bad input.
    if (!hInternet)
        FailA("CHttpToolA::OpenConnection: hInternet can not be NULL.");
    if (!szServerAddr)
        FailA("CHttpToolA::OpenConnection: szServerAddr can not be NULL.");
    if (!szServerAddr[0])
        FailA("CHttpToolA::OpenConnection: szServerAddr can not be an empty string.");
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

HINTERNET CHttpToolA::OpenRequest(HINTERNET hConnection, const char* szMethod, const char* szObjectName, DWORD dwFlags,
                                  const char* szReferer)
{
    if (!hConnection)
        FailA("CHttpToolA::OpenRequest: hConnection can not be NULL.");
    if (!szObjectName)
        FailA("CHttpToolA::OpenRequest: szObjectName can not be NULL.");
    if (!szObjectName[0])
        FailA("CHttpToolA::OpenRequest: szObjectName can not be an empty string.");
    const char* rgszAcceptTypes[] = {"*/*", nullptr};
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
    // Each length must fit in a DWORD before the cast. 0xFFFFFFFF itself is refused too, which
    // leaves room for the additions below.
    if (nameLength >= 0xFFFFFFFFu || valueLength >= 0xFFFFFFFFu)
        ThrowArithmeticErrorA(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    // 5 covers ": " (2), "\r\n" (2) and the terminator (1). Example: "Host" and "a.b" give
    // 4+3+5=12, and "Host: a.b\r\n" is 11 characters, which is cchHeader-1.
    DWORD cchHeader = HttpSafeAddA(HttpSafeAddA(static_cast<DWORD>(nameLength), static_cast<DWORD>(valueLength)), 5);
    char* szHeader = Allocate<char>(cchHeader);
    if (!szHeader)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_OUT_OF_MEMORY);
    strcpy(szHeader, szName);
    strcat(szHeader, ": ");
    strcat(szHeader, szValue);
    strcat(szHeader, "\r\n");
    if (!HttpAddRequestHeadersA(hRequest, szHeader, cchHeader - 1, HTTP_ADDREQ_FLAG_ADD)) {
        // The error code is saved before free() so that the reported code is the one from the
        // header call.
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
    // A null body posts 0 bytes; otherwise the length excludes the terminator.
    DWORD cbPosted = szPosted ? static_cast<DWORD>(strlen(szPosted)) : 0;
    if (!HttpSendRequestA(hRequest, nullptr, 0, const_cast<char*>(szPosted), cbPosted))
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED, GetLastError());
}

void CHttpToolA::SendRequestEx(HINTERNET hRequest, DWORD dwPostedSize)
{
    if (!hRequest)
        FailA("CHttpToolA::SendRequestEx: hRequest can not be NULL.");
    // The structure is zero-filled, so only its size and the total body length are given to
    // WinINet.
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = dwPostedSize;
    if (!HttpSendRequestExA(hRequest, &buffers, nullptr, 0, 0))
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED, GetLastError());
}

void CHttpToolA::InternetWriteFile(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff)
{
    if (!hRequest)
        FailA("CHttpToolA::InternetWriteFile: hRequest can not be NULL.");
    if (!pbyBuff)
        FailA("CHttpToolA::InternetWriteFile: pbyBuff can not be NULL.");
    // A zero-length write is refused rather than treated as doing nothing.
    if (cbyBuff == 0)
        FailA("CHttpToolA::InternetWriteFile: cbyBuff can not be zero.");
    WriteAll<true>(hRequest, pbyBuff, cbyBuff);
}

BOOL CHttpToolA::EndRequest(HINTERNET hRequest, HANDLE hCancel)
{
    if (!hRequest)
        FailA("CHttpToolA::EndRequest: hRequest can not be NULL.");
    // The BOOL from EndRequestAttempts, which also handles retries and hCancel, is returned as is.
    return EndRequestAttempts(hRequest, hCancel);
}

char* CHttpToolA::GetHeader(HINTERNET hRequest, const char* szName, DWORD* pnIdx)
{
    if (!hRequest)
        FailA("CHttpToolA::GetHeader: hRequest can not be NULL.");
    if (!szName)
        FailA("CHttpToolA::GetHeader: szName can not be NULL.");
    // The shared QueryHeader does the lookup and allocates the returned text, which the caller
    // frees.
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
    // The handle exists only to prove the path opens, so it is closed at once.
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
    // Read-only with sequential-scan hinting. Others may still read the file while it is open.
    return CreateFileA(szFilePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CHttpToolA::CreateFileAlwaysToWrite(const char* szFilePath)
{
    if (!szFilePath)
        FailA("CHttpToolA::CreateFileAlwaysToWrite: szFilePath can not be NULL.");
    // CREATE_ALWAYS empties an existing file. Share mode 0 keeps others from opening it until the
    // handle is closed.
    return CreateFileA(szFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD CHttpToolA::GetFileSize(HANDLE hFile, const char* szFilePath)
{
    if (!hFile)
        FailA("CHttpToolA::GetFileSize: hFile can not be NULL.");
    if (!szFilePath)
        FailA("CHttpToolA::GetFileSize: szFilePath can not be NULL.");
    DWORD dwSize = ::GetFileSize(hFile, nullptr);
    // The path goes into the exception so the failing file can be identified.
    if (dwSize == INVALID_FILE_SIZE)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_GETFILESIZE_FAILED, GetLastError(), szFilePath);
    return dwSize;
}

char* CHttpToolA::GetMimeType(HANDLE hFile, UINT nCodePage)
{
    if (!hFile)
        FailA("CHttpToolA::GetMimeType: hFile can not be NULL.");
    try {
        // The wide tool does the work. Its wide exception is rethrown as the narrow kind, so
        // callers of this tool only see httpclientexceptionA.
        return CHttpToolW::GetMimeType(hFile, nCodePage);
    } catch (const httpclientexceptionW& e) {
        RethrowHttpClientExceptionAsA(e);
    }
}

wchar_t* CHttpToolA::Ansi2Unicode(const char* szStr, UINT nCodePage)
{
    // The message passed in is the one raised when CP_UTF8 or CP_UTF7 is given; Unicode2Ansi below
    // follows the same rule.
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
    // The shared NewBoundary builds the boundary as narrow text; the caller frees it with free().
    return NewBoundary<char>();
}

}  // namespace Tarvo
