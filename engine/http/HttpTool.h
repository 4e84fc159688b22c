// The two character-type policies of the HTTP client library: string
// primitives, the internet calls with argument checks and fixed constants,
// files, MIME types and code-page conversions. Every text they return comes
// from the C heap and is freed by the caller with free().
#pragma once

#include <cstddef>

#include "engine/http/HttpClientException.h"
#include "win/types.h"
#include "win/wininet.h"

namespace Tarvo {

// Narrow tool: every member is static and works on char text. Each member wraps one CRT string
// function or one Win32/WinINet call. Failed calls and bad arguments are raised as
// httpclientexceptionA. The member names match CHttpToolW's.
class CHttpToolA {
public:
    // CharType, Exception and IsAnsi give the tool's character type, the exception type it raises,
    // and a narrow flag that is 1 here and 0 in CHttpToolW.
    typedef char CharType;
    typedef httpclientexceptionA Exception;
    static constexpr int IsAnsi = 1;

    // String primitives.
    static size_t StringLen(const char* sz);
    static char* StringCopy(char* szDest, const char* szSrc);
    static char* StringCat(char* szDest, const char* szSrc);
    static char* StringNCopy(char* szDest, const char* szSrc, size_t count);
    static int StringNICmp(const char* a, const char* b, size_t count);
    // The result is clamped to -1, 0 or 1, so callers may compare it with those exact values.
    static int StringCmp(const char* a, const char* b);
    static int StringPrintf(char* szBuff, size_t count, const char* szFormat, ...);
    static unsigned long StringToUL(const char* sz, char** szEnd, int base);
    // The char is cast to BYTE before the Win32 call, so a byte with its high bit set is tested as
    // 0x80..0xFF instead of being sign-extended.
    static BOOL IsDBCSLeadByteEx(UINT nCodePage, char ch);

    // Internet handles and connection.
    static HINTERNET InternetOpen(const char* szAgent, DWORD dwAccessType, const char* szProxy,
                                  const char* szProxyBypass, DWORD dwFlags);
    // This throws on failure instead of returning FALSE, so any value that does come back is a
    // success.
    static BOOL InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);
    // A null hInternet, or a null or empty server address, is rejected before connecting. The
    // connection is opened for the HTTP service.
    static HINTERNET OpenConnection(HINTERNET hInternet, const char* szServerAddr, INTERNET_PORT nPort,
                                    const char* szUsrName, const char* szUsrPwd);
    // Each of the three Close calls takes the handle's address and hands it to
    // CloseInternetHandle.
    static void CloseRequest(HINTERNET* phRequest);
    static void CloseConnection(HINTERNET* phConnection);
    static void CloseInternet(HINTERNET* phInternet);

    // Requests.
    static HINTERNET OpenRequest(HINTERNET hConnection, const char* szMethod, const char* szObjectName, DWORD dwFlags,
                                 const char* szReferer);
    // Adds one "Name: Value" line. A null value is sent as an empty value.
    static void AddHeader(HINTERNET hRequest, const char* szName, const char* szValue);
    // The posted body is szPosted's characters without the terminator. A null pointer sends the
    // request with no body.
    static void SendRequest(HINTERNET hRequest, const char* szPosted);
    // Only announces the body's total size. The bytes then go through InternetWriteFile, and the
    // request is finished with EndRequest.
    static void SendRequestEx(HINTERNET hRequest, DWORD dwPostedSize);
    static void InternetWriteFile(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff);
    // Ends the request's body and waits for the answer's head, with retries;
    // a set hCancel ends the pauses between them (see EndRequestAttempts).
    static BOOL EndRequest(HINTERNET hRequest, HANDLE hCancel = nullptr);
    // pnIdx is passed through to the header query, so a caller can pick among repeated headers of
    // the same name.
    static char* GetHeader(HINTERNET hRequest, const char* szName, DWORD* pnIdx);
    static char* GetStatusText(HINTERNET hRequest);

    // Files.
    static BOOL FileExists(const char* szFilePath);
    // Returns the raw CreateFile result, so failure shows up as INVALID_HANDLE_VALUE rather than
    // as an exception.
    static HANDLE OpenFile(const char* szFilePath);
    static HANDLE CreateFileAlwaysToWrite(const char* szFilePath);
    // szFilePath is not read from disk; it is only put into the exception raised when the size
    // query fails.
    static DWORD GetFileSize(HANDLE hFile, const char* szFilePath);
    // Returns narrow text in both tools. The narrow version forwards to CHttpToolW::GetMimeType.
    static char* GetMimeType(HANDLE hFile, UINT nCodePage);

    // Conversions.
    static wchar_t* Ansi2Unicode(const char* szStr, UINT nCodePage);
    static char* Unicode2Ansi(const wchar_t* szStr, UINT nCodePage);
    static char* CreateUploadBoundary();
};

// Wide tool. The request-building calls (OpenRequest, AddHeader, SendRequest) take an extra code
// page, EndRequest returns nothing, and GetMimeType still returns char*.
class CHttpToolW {
public:
    typedef wchar_t CharType;
    typedef httpclientexceptionW Exception;
    // 0 marks this tool's text as wide; CHttpToolA sets 1.
    static constexpr int IsAnsi = 0;

    static size_t StringLen(const wchar_t* sz);
    static wchar_t* StringCopy(wchar_t* szDest, const wchar_t* szSrc);
    static wchar_t* StringCat(wchar_t* szDest, const wchar_t* szSrc);
    static wchar_t* StringNCopy(wchar_t* szDest, const wchar_t* szSrc, size_t count);
    static int StringNICmp(const wchar_t* a, const wchar_t* b, size_t count);
    static int StringCmp(const wchar_t* a, const wchar_t* b);
    static int StringPrintf(wchar_t* szBuff, size_t count, const wchar_t* szFormat, ...);
    static unsigned long StringToUL(const wchar_t* sz, wchar_t** szEnd, int base);
    static BOOL IsDBCSLeadByteEx(UINT nCodePage, wchar_t ch);

    static HINTERNET InternetOpen(const wchar_t* szAgent, DWORD dwAccessType, const wchar_t* szProxy,
                                  const wchar_t* szProxyBypass, DWORD dwFlags);
    static BOOL InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);
    static HINTERNET OpenConnection(HINTERNET hInternet, const wchar_t* szServerAddr, INTERNET_PORT nPort,
                                    const wchar_t* szUsrName, const wchar_t* szUsrPwd);
    static void CloseRequest(HINTERNET* phRequest);
    static void CloseConnection(HINTERNET* phConnection);
    static void CloseInternet(HINTERNET* phInternet);

    // Request lines and headers go out as narrow text in the given ANSI code page.
    static HINTERNET OpenRequest(HINTERNET hConnection, const wchar_t* szMethod, const wchar_t* szObjectName,
                                 DWORD dwFlags, const wchar_t* szReferer, UINT nCodePage);
    // Takes the same code page as OpenRequest, so the header line goes out as narrow text in that
    // code page.
    static void AddHeader(HINTERNET hRequest, const wchar_t* szName, const wchar_t* szValue, UINT nCodePage);
    static void SendRequest(HINTERNET hRequest, const wchar_t* szPosted, UINT nCodePage);
    static void SendRequestEx(HINTERNET hRequest, DWORD dwPostedSize);
    static void InternetWriteFile(HINTERNET hRequest, const BYTE* pbyBuff, DWORD cbyBuff);
    // Unlike CHttpToolA::EndRequest, this one gives no BOOL back to the caller.
    static void EndRequest(HINTERNET hRequest, HANDLE hCancel = nullptr);
    static wchar_t* GetHeader(HINTERNET hRequest, const wchar_t* szName, DWORD* pnIdx);
    static wchar_t* GetStatusText(HINTERNET hRequest);

    static BOOL FileExists(const wchar_t* szFilePath);
    static HANDLE OpenFile(const wchar_t* szFilePath);
    static HANDLE CreateFileAlwaysToWrite(const wchar_t* szFilePath);
    static DWORD GetFileSize(HANDLE hFile, const wchar_t* szFilePath);
    static char* GetMimeType(HANDLE hFile, UINT nCodePage);

    // The conversion signatures are the same in both tools. Only CreateUploadBoundary differs,
    // returning this tool's own character type.
    static wchar_t* Ansi2Unicode(const char* szStr, UINT nCodePage);
    static char* Unicode2Ansi(const wchar_t* szStr, UINT nCodePage);
    static wchar_t* CreateUploadBoundary();
};

}  // namespace Tarvo
