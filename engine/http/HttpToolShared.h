// What the narrow and the wide tool (HttpToolA.cpp, HttpToolW.cpp) share:
// argument failures, header queries, writes and code-page conversions, each
// once for both widths.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/http/HttpClientException.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/objbase.h"
#include "win/wait.h"
#include "win/wininet.h"

namespace Tarvo::HttpToolShared {

inline constexpr DWORD kEndRequestAttempts = 4;
inline constexpr DWORD kEndRequestRetryDelay = 10000;
inline constexpr char kUploadBoundary[] = "7d518515260728";

// Argument checks: the narrow tool throws its texts as they are, the wide
// tool widens its narrow texts.
[[noreturn]] inline void FailA(const char* szText)
{
    ThrowHttpClientExceptionA(szText, 0);
}
[[noreturn]] inline void FailW(const char* szText)
{
    ThrowHttpClientExceptionFromAnsi(szText, 0, 0);
}

inline bool IsUtfCodePage(UINT nCodePage)
{
    return nCodePage == CP_UTF8 || nCodePage == CP_UTF7;
}

template <class Char> Char* Allocate(size_t count)
{
    return static_cast<Char*>(malloc(count * sizeof(Char)));
}

inline void CloseInternetHandle(HINTERNET* phHandle)
{
    if (phHandle && *phHandle) {
        InternetCloseHandle(*phHandle);
        *phHandle = nullptr;
    }
}

template <bool Narrow> [[noreturn]] void FailText(const char* szText)
{
    if constexpr (Narrow)
        FailA(szText);
    else
        FailW(szText);
}

template <bool Narrow> [[noreturn]] void FailCode(DWORD nCode, DWORD dwError)
{
    if constexpr (Narrow)
        ThrowHttpClientExceptionA(nCode, dwError);
    else
        ThrowHttpClientExceptionW(nCode, dwError);
}

// HttpQueryInfo of a custom header, per the header-lookup steps: the name goes
// in the buffer; a too small buffer is retried once at the size asked for.
template <class Char, bool Narrow> Char* QueryHeader(HINTERNET hRequest, const Char* szName, DWORD* pnIdx)
{
    auto query = [](HINTERNET h, LPVOID buffer, DWORD* size, DWORD* index) {
        if constexpr (Narrow)
            return HttpQueryInfoA(h, HTTP_QUERY_CUSTOM, buffer, size, index);
        else
            return HttpQueryInfoW(h, HTTP_QUERY_CUSTOM, buffer, size, index);
    };
    auto safeAdd = Narrow ? HttpSafeAddA : HttpSafeAddW;
    auto safeMul = Narrow ? HttpSafeMulA : HttpSafeMulW;
    DWORD nSavedIdx = pnIdx ? *pnIdx : 0;
    size_t nameLength = std::char_traits<Char>::length(szName);
    if (nameLength >= 0xFFFFFFFFu)
        (Narrow ? ThrowArithmeticErrorA : ThrowArithmeticErrorW)(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    DWORD cchBuff = safeAdd(static_cast<DWORD>(nameLength), 1);
    DWORD cbBuff = safeMul(cchBuff, sizeof(Char));
    Char* szBuff = static_cast<Char*>(malloc(cbBuff));
    if (!szBuff)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    memcpy(szBuff, szName, cbBuff);
    if (query(hRequest, szBuff, &cbBuff, pnIdx))
        return szBuff;
    DWORD dwError = GetLastError();
    free(szBuff);
    if (pnIdx)
        *pnIdx = nSavedIdx;
    if (dwError != ERROR_INSUFFICIENT_BUFFER) {
        if (dwError == ERROR_HTTP_HEADER_NOT_FOUND)
            return nullptr;
        FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
    }
    // The needed size may be smaller than the name that goes in first.
    DWORD cbNeeded = std::max<DWORD>(cbBuff, safeMul(cchBuff, sizeof(Char)));
    szBuff = static_cast<Char*>(malloc(cbNeeded));
    if (!szBuff)
        FailCode<Narrow>(HTTPCLIENT_ERR_OUT_OF_MEMORY, 0);
    memcpy(szBuff, szName, static_cast<size_t>(cchBuff) * sizeof(Char));
    cbBuff = cbNeeded;
    if (query(hRequest, szBuff, &cbBuff, pnIdx))
        return szBuff;
    dwError = GetLastError();
    free(szBuff);
    if (pnIdx)
        *pnIdx = nSavedIdx;
    FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
}

template <class Char, bool Narrow> Char* QueryStatusText(HINTERNET hRequest)
{
    auto query = [](HINTERNET h, LPVOID buffer, DWORD* size) {
        if constexpr (Narrow)
            return HttpQueryInfoA(h, HTTP_QUERY_STATUS_TEXT, buffer, size, nullptr);
        else
            return HttpQueryInfoW(h, HTTP_QUERY_STATUS_TEXT, buffer, size, nullptr);
    };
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
    if (!query(hRequest, szBuff, &cbBuff)) {
        DWORD dwError = GetLastError();
        free(szBuff);
        FailCode<Narrow>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
    }
    return szBuff;
}

// Writes every byte; a call that reports success but takes nothing would loop
// for ever, so it counts as a failed write.
template <bool Narrow> void WriteAll(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff)
{
    DWORD cbyWritten = 0;
    while (cbyWritten < cbyBuff) {
        DWORD cbyDone = 0;
        BOOL ok = ::InternetWriteFile(hRequest, pbyBuff + cbyWritten, cbyBuff - cbyWritten, &cbyDone);
        DWORD dwError =
            ok ? (cbyDone == 0 ? static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED) : 0) : GetLastError();
        if (!ok || cbyDone == 0) {
            if constexpr (Narrow)
                ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED, dwError);
            else
                ThrowHttpClientExceptionW(HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED, dwError);
        }
        cbyWritten += std::min(cbyDone, cbyBuff - cbyWritten);
    }
}

// Up to kEndRequestAttempts attempts, kEndRequestRetryDelay apart. A request
// that was closed (its handle, its connection or its session) is not tried
// again: no attempt can end it. The pause between attempts ends early when
// hCancel (an event, may be null) is set; the call then fails with
// ERROR_INTERNET_OPERATION_CANCELLED.
inline BOOL EndRequestAttempts(HINTERNET hRequest, HANDLE hCancel)
{
    BOOL bResult = FALSE;
    for (DWORD attempt = 1; attempt <= kEndRequestAttempts; ++attempt) {
        bResult = HttpEndRequestW(hRequest, nullptr, 0, 0);
        if (bResult)
            break;
        const DWORD dwError = GetLastError();
        if (dwError == ERROR_INTERNET_OPERATION_CANCELLED || dwError == ERROR_INVALID_HANDLE ||
            attempt == kEndRequestAttempts)
            break;
        const DWORD dwWoken = hCancel ? WaitForSingleObject(hCancel, kEndRequestRetryDelay) : WAIT_FAILED;
        if (dwWoken == WAIT_OBJECT_0) {
            SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
            break;
        }
        if (dwWoken != WAIT_TIMEOUT)
            Sleep(kEndRequestRetryDelay);  // no event to wait on
    }
    return bResult;
}

template <bool Narrow> wchar_t* ToUnicode(const char* szStr, UINT nCodePage, const char* szCodePageText)
{
    if (IsUtfCodePage(nCodePage))
        FailText<Narrow>(szCodePageText);
    if (!szStr)
        return nullptr;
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

template <bool Narrow> char* ToAnsi(const wchar_t* szStr, UINT nCodePage, const char* szCodePageText)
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

template <class Char> Char* NewBoundary()
{
    GUID guid;
    if (FAILED(CoCreateGuid(&guid)))
        return nullptr;
    Char* szBoundary = Allocate<Char>(44);
    if (!szBoundary)
        return nullptr;
    for (size_t i = 0; i < sizeof kUploadBoundary; ++i)
        szBoundary[i] = static_cast<Char>(kUploadBoundary[i]);
    return szBoundary;
}

}  // namespace Tarvo::HttpToolShared
