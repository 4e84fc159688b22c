// The answer to one request: status, headers (cached on demand), length and
// body. The caller deletes it, which closes the internet handles it owns.
#pragma once

#include <memory>

#include "engine/http/HttpClientCommon.h"
#include "engine/http/HttpClientMap.h"
#include "engine/util/BodyReadLimit.h"
#include "win/file.h"
#include "win/wininet.h"

namespace Tarvo {

// Owns up to three handles given at construction; the one- and two-handle constructors leave the
// outer handles null, so the destructor closes only what it was given.
template <class Tool> class CHttpResponseT {
public:
    typedef typename Tool::CharType CharType;
    typedef CharType* PSZ;
    typedef const CharType* PCSZ;

    explicit CHttpResponseT(HINTERNET hRequest) : CHttpResponseT(nullptr, nullptr, hRequest) {}
    CHttpResponseT(HINTERNET hConnection, HINTERNET hRequest) : CHttpResponseT(nullptr, hConnection, hRequest) {}
    CHttpResponseT(HINTERNET hInternet, HINTERNET hConnection, HINTERNET hRequest)
        : m_hInternet(hInternet), m_hConnection(hConnection), m_hRequest(hRequest), m_dwStatus(0),
          m_szStatusText(nullptr)
    {
    }
    CHttpResponseT(const CHttpResponseT&) = delete;
    CHttpResponseT& operator=(const CHttpResponseT&) = delete;

    virtual ~CHttpResponseT()
    {
        // Closes from the request outward, each child handle before its parent.
        Tool::CloseRequest(&m_hRequest);
        Tool::CloseConnection(&m_hConnection);
        Tool::CloseInternet(&m_hInternet);
        free(m_szStatusText);
    }

    HINTERNET GetInternetHandle() const { return m_hInternet; }
    HINTERNET GetConnectionHandle() const { return m_hConnection; }
    HINTERNET GetRequestHandle() const { return m_hRequest; }

    DWORD GetStatus()
    {
        if (!m_hRequest)
            HttpThrowText<Tool>("CHttpResponseT::GetStatus: m_hRequest can not be NULL.");
        // A zero status means not yet queried, so the query runs once and its value is then kept.
        if (m_dwStatus == 0) {
            DWORD dwStatus = 0, cbStatus = sizeof dwStatus;
            if (!QueryNumber(HTTP_QUERY_STATUS_CODE, &dwStatus, &cbStatus))
                HttpThrowCode<Tool>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, GetLastError());
            m_dwStatus = dwStatus;
        }
        return m_dwStatus;
    }

    PCSZ GetStatusText()
    {
        if (!m_hRequest)
            HttpThrowText<Tool>("CHttpResponseT::GetStatusText: m_hRequest can not be NULL.");
        // Cached after the first query and freed by the destructor, which matches the malloc of
        // the shown tools' GetStatusText.
        if (!m_szStatusText)
            m_szStatusText = Tool::GetStatusText(m_hRequest);
        return m_szStatusText;
    }

    BOOL GetContentLength(DWORD& cbContLen)
    {
        if (!m_hRequest)
            HttpThrowText<Tool>("CHttpResponseT::GetContentLength: m_hRequest can not be NULL.");
        DWORD dwLength = 0, cbLength = sizeof dwLength;
        // With HTTP_QUERY_FLAG_NUMBER, WinINet parses the header into the DWORD. A missing header
        // returns FALSE and leaves cbContLen unchanged; any other failure throws.
        if (!QueryNumber(HTTP_QUERY_CONTENT_LENGTH, &dwLength, &cbLength)) {
            DWORD dwError = GetLastError();
            if (dwError == ERROR_HTTP_HEADER_NOT_FOUND)
                return FALSE;
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, dwError);
        }
        cbContLen = dwLength;
        return TRUE;
    }

    DWORD GetHeaderCount(PCSZ szName)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpResponseT::GetHeaderCount: szName can not be NULL.");
        // Looks in the cache first. A header the response lacks yields zero and is queried again
        // on each call.
        DWORD nCount = m_mapHeader.Count(szName);
        return nCount ? nCount : _LoadHeader(szName);
    }

    PCSZ GetHeader(PCSZ szName, DWORD nIdx = 0)
    {
        if (!szName)
            HttpThrowText<Tool>("CHttpResponseT::GetHeader: szName can not be NULL.");
        // Fills the cache when needed; nIdx is passed on to the map without a check here.
        if (GetHeaderCount(szName) == 0)
            return nullptr;
        return m_mapHeader.GetValue(szName, nIdx);
    }

    // The reads of one response's body are bounded as a whole
    // (BodyReadLimit, from the first read on); past the bound they fail
    // with ERROR_INTERNET_TIMEOUT.
    DWORD ReadContent(BYTE* pbyBuff, DWORD cbBuff)
    {
        if (!m_hRequest)
            HttpThrowText<Tool>("CHttpResponseT::ReadContent: m_hRequest can not be NULL.");
        if (!pbyBuff)
            HttpThrowText<Tool>("CHttpResponseT::ReadContent: pbyBuff can not be NULL.");
        if (cbBuff == 0)
            HttpThrowText<Tool>("CHttpResponseT::ReadContent: cbBuff can not be zero.");
        // Created at the first read, so the bound runs from the body's start rather than from the
        // request.
        if (!m_bodyLimit)
            m_bodyLimit = std::make_unique<BodyReadLimit>(m_hRequest);
        if (!m_bodyLimit->Allow())
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_INTERNETREADFILE_FAILED, ERROR_INTERNET_TIMEOUT);
        DWORD cbRead = 0;
        const BOOL bRead = InternetReadFile(m_hRequest, pbyBuff, cbBuff, &cbRead);
        // Taken before Restore runs, so the error that is thrown belongs to the read.
        const DWORD dwError = GetLastError();
        m_bodyLimit->Restore();
        if (!bRead)
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_INTERNETREADFILE_FAILED, dwError);
        // Zero means the body has ended.
        return cbRead;
    }

    // Writes the rest of the body to a file; the file is closed on every path.
    BOOL SaveContent(PCSZ szFilePath, BOOL bOverwrite = FALSE)
    {
        if (!szFilePath)
            HttpThrowText<Tool>("CHttpResponseT::SaveContent: szFilePath can not be NULL.");
        // Without bOverwrite an existing file is an error; with it, CREATE_ALWAYS truncates the
        // file.
        if (!bOverwrite && Tool::FileExists(szFilePath))
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_FILE_ALEADY_EXISTS, 0, szFilePath);
        HANDLE hFile = Tool::CreateFileAlwaysToWrite(szFilePath);
        if (hFile == INVALID_HANDLE_VALUE)
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_OPENFILE_FAILED, GetLastError(), szFilePath);
        try {
            BYTE byBuff[10240];
            // Reads until ReadContent returns zero. Bytes taken by earlier ReadContent calls are
            // not in the file.
            for (DWORD cbRead; (cbRead = ReadContent(byBuff, sizeof byBuff)) != 0;) {
                for (DWORD cbDone = 0; cbDone < cbRead;) {
                    DWORD cbWritten = 0;
                    // A write that takes zero bytes counts as a failure, so the inner loop cannot
                    // spin.
                    if (!WriteFile(hFile, byBuff + cbDone, cbRead - cbDone, &cbWritten, nullptr) || cbWritten == 0)
                        HttpThrowCode<Tool>(HTTPCLIENT_ERR_WRITEFILE_FAILED, GetLastError(), szFilePath);
                    cbDone += cbWritten;
                }
            }
        } catch (...) {
            CloseHandle(hFile);
            throw;
        }
        // The result of the close is the return value; every failure before it throws.
        return CloseHandle(hFile);
    }

    // Fills the header cache with every value of one header; returns their number.
    DWORD _LoadHeader(PCSZ szName)
    {
        if (!m_hRequest)
            HttpThrowText<Tool>("CHttpResponseT::_LoadHeader: m_hRequest can not be NULL.");
        if (!szName)
            HttpThrowText<Tool>("CHttpResponseT::_LoadHeader: szName can not be NULL.");
        DWORD nCount = 0;
        // Tool::GetHeader advances nIdx to the next occurrence of the name.
        DWORD nIdx = 0;
        try {
            for (;;) {
                HttpHeapText<CharType> value(Tool::GetHeader(m_hRequest, szName, &nIdx));
                // A null value ends the loop; with the shown tools, this means no header of that
                // name exists at this index.
                if (!value.Get())
                    break;
                HttpHeapText<CharType> name(HttpDup<Tool>(szName));
                m_mapHeader.AddPointerDirectly(name.Get(), value.Get(), 0);
                // Release comes only after AddPointerDirectly returns, so if adding throws, the
                // holders still own both texts.
                name.Release();
                value.Release();
                nCount = HttpAdd<Tool>(nCount, 1);
            }
        } catch (const typename Tool::Exception&) {
            // Drops every cached entry for the name so that a failed load leaves no partial set;
            // the next GetHeaderCount then queries again.
            m_mapHeader.RemoveAll(szName);
            throw;
        }
        return nCount;
    }

private:
    BOOL QueryNumber(DWORD dwLevel, DWORD* pdwValue, DWORD* pcbValue)
    {
        // Tool::IsAnsi picks the narrow or the wide query at compile time; the number flag is
        // added here, so callers pass only the header level.
        if constexpr (Tool::IsAnsi)
            return HttpQueryInfoA(m_hRequest, dwLevel | HTTP_QUERY_FLAG_NUMBER, pdwValue, pcbValue, nullptr);
        else
            return HttpQueryInfoW(m_hRequest, dwLevel | HTTP_QUERY_FLAG_NUMBER, pdwValue, pcbValue, nullptr);
    }

    CHttpClientMapT<Tool> m_mapHeader;
    HINTERNET m_hInternet;
    HINTERNET m_hConnection;
    HINTERNET m_hRequest;
    DWORD m_dwStatus;
    PSZ m_szStatusText;
    std::unique_ptr<BodyReadLimit> m_bodyLimit;  // from the body's first read
};

}  // namespace Tarvo
