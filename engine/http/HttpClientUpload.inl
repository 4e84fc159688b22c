// CHttpClientT's upload and URL-encoded post and the steps that carry them:
// part of HttpClient.cpp, which includes it inside namespace Tarvo with its
// HTTP_CLIENT_TEMPLATE and HTTP_CLIENT macros, before the class's explicit
// instantiation.

// ------------------------------------------------------------ upload

// The short forms turn bUseCache into flags; every form passes on to the longest one.
#define HTTP_CLIENT_START_FORMS(Name)                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    void HTTP_CLIENT::Name(PCSZ szUrl, BOOL bUseCache)                                                                 \
    {                                                                                                                  \
        Name(nullptr, nullptr, szUrl, bUseCache ? kUseCacheFlags : kNoCacheFlags, nullptr, nullptr, nullptr);          \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    void HTTP_CLIENT::Name(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache)                                            \
    {                                                                                                                  \
        Name(hInternet, nullptr, szUrl, bUseCache ? kUseCacheFlags : kNoCacheFlags, nullptr, nullptr, nullptr);        \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    void HTTP_CLIENT::Name(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, BOOL bUseCache)                     \
    {                                                                                                                  \
        Name(hInternet, hConnection, szUrl, bUseCache ? kUseCacheFlags : kNoCacheFlags, nullptr, nullptr, nullptr);    \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    void HTTP_CLIENT::Name(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd)                   \
    {                                                                                                                  \
        Name(nullptr, nullptr, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);                                        \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    void HTTP_CLIENT::Name(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,             \
                           PCSZ szUsrPwd)                                                                              \
    {                                                                                                                  \
        Name(hInternet, nullptr, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);                                      \
    }

HTTP_CLIENT_START_FORMS(BeginUpload)
HTTP_CLIENT_START_FORMS(BeginPost)
#undef HTTP_CLIENT_START_FORMS

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::BeginUpload(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                              PCSZ szUsrName, PCSZ szUsrPwd)
{
    _StartUploadContext(hInternet, hConnection, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd, m_bSecureRedirect,
                        m_bSecureRedirect);
}

#define HTTP_CLIENT_WHOLE_LOOP(Name, Begin, Chunk)                                                                     \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Name(PCSZ szUrl, BOOL bUseCache)                                 \
    {                                                                                                                  \
        Begin(szUrl, bUseCache);                                                                                       \
        for (;;)                                                                                                       \
            if (CHttpResponse* pResponse = Proceed(Chunk))                                                             \
                return pResponse;                                                                                      \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Name(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache)            \
    {                                                                                                                  \
        Begin(hInternet, szUrl, bUseCache);                                                                            \
        for (;;)                                                                                                       \
            if (CHttpResponse* pResponse = Proceed(Chunk))                                                             \
                return pResponse;                                                                                      \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Name(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl,     \
                                                           BOOL bUseCache)                                             \
    {                                                                                                                  \
        Begin(hInternet, hConnection, szUrl, bUseCache);                                                               \
        for (;;)                                                                                                       \
            if (CHttpResponse* pResponse = Proceed(Chunk))                                                             \
                return pResponse;                                                                                      \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Name(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,  \
                                                           PCSZ szUsrPwd)                                              \
    {                                                                                                                  \
        Begin(szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);                                                         \
        for (;;)                                                                                                       \
            if (CHttpResponse* pResponse = Proceed(Chunk))                                                             \
                return pResponse;                                                                                      \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Name(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags,             \
                                                           PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd)              \
    {                                                                                                                  \
        Begin(hInternet, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);                                              \
        for (;;)                                                                                                       \
            if (CHttpResponse* pResponse = Proceed(Chunk))                                                             \
                return pResponse;                                                                                      \
    }                                                                                                                  \
    HTTP_CLIENT_TEMPLATE                                                                                               \
    typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Name(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl,     \
                                                           DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,              \
                                                           PCSZ szUsrPwd)                                              \
    {                                                                                                                  \
        Begin(hInternet, hConnection, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);                                 \
        for (;;)                                                                                                       \
            if (CHttpResponse* pResponse = Proceed(Chunk))                                                             \
                return pResponse;                                                                                      \
    }

HTTP_CLIENT_WHOLE_LOOP(RequestUpload, BeginUpload, 0xFFFFFFFFu)
HTTP_CLIENT_WHOLE_LOOP(RequestPost, BeginPost, kPostChunk)
#undef HTTP_CLIENT_WHOLE_LOOP

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_ReleaseUploadFiles()
{
    for (DWORD i = 0; i < m_nFiles; ++i) {
        if (m_rghFile && m_rghFile[i] != INVALID_HANDLE_VALUE)
            CloseHandle(m_rghFile[i]);
        if (m_rgszMimeType)
            free(m_rgszMimeType[i]);
    }
    free(m_rghFile);
    free(m_rgcbFile);
    free(m_rgszMimeType);
    m_rghFile = nullptr;
    m_rgcbFile = nullptr;
    m_rgszMimeType = nullptr;
    m_nFiles = 0;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_StartUploadContext(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags,
                                      PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd, BOOL bAutoRedirect, BOOL bSecure,
                                      DWORD nRedirects)
{
    _EndPostContext();
    INTERNET_PORT nPort;
    DWORD dwRequestFlags = _RequestFlags(bAutoRedirect, bSecure, nPort);
    BOOL bOwnInternet = FALSE, bOwnConnection = FALSE;
    HINTERNET hRequest = nullptr;
    try {
        // Sizes, and the files opened once for the whole upload.
        const DWORD b = HttpLen<Tool>(GetBoundary());
        const DWORD nCount = m_mapParam.Count();
        DWORD cbActual = 0, cbContent = 0, nFiles = 0;
        for (auto it = m_mapParam.Begin(); it != m_mapParam.End(); ++it)
            if (CHttpClientMap::FlagOf(it) & PARAM_ATTR_FILE)
                ++nFiles;
        if (nCount == 0) {
            cbActual = HttpAdd<Tool>(b, 8);
        } else {
            if (nFiles > 0) {
                m_rghFile = static_cast<HANDLE*>(calloc(nFiles, sizeof(HANDLE)));
                m_rgcbFile = static_cast<DWORD*>(calloc(nFiles, sizeof(DWORD)));
                m_rgszMimeType = static_cast<char**>(calloc(nFiles, sizeof(char*)));
                if (!m_rghFile || !m_rgcbFile || !m_rgszMimeType) {
                    free(m_rghFile);
                    free(m_rgcbFile);
                    free(m_rgszMimeType);
                    m_rghFile = nullptr;
                    m_rgcbFile = nullptr;
                    m_rgszMimeType = nullptr;
                    HttpThrowCode<Tool>(HTTPCLIENT_ERR_OUT_OF_MEMORY);
                }
                m_nFiles = nFiles;
                for (DWORD i = 0; i < nFiles; ++i)
                    m_rghFile[i] = INVALID_HANDLE_VALUE;
            }
            DWORD iFile = 0;
            for (auto it = m_mapParam.Begin(); it != m_mapParam.End(); ++it) {
                PCSZ szName = CHttpClientMap::NameOf(it);
                PCSZ szValue = CHttpClientMap::ValueOf(it);
                if (CHttpClientMap::FlagOf(it) & PARAM_ATTR_FILE) {
                    cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(b, 4 + 72));
                    cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(_WireLength(szName), _WireLength(szValue)));
                    DWORD cbFile = 0;
                    if (szValue) {
                        m_rghFile[iFile] = Tool::OpenFile(szValue);
                        if (m_rghFile[iFile] != INVALID_HANDLE_VALUE)
                            cbFile = Tool::GetFileSize(m_rghFile[iFile], szValue);
                        else if (m_bStrictFileCheck)
                            HttpThrowCode<Tool>(HTTPCLIENT_ERR_OPENFILE_FAILED, GetLastError(), szValue);
                    } else if (m_bStrictFileCheck) {
                        HttpThrowCode<Tool>(HTTPCLIENT_ERR_OPENFILE_FAILED, ERROR_INVALID_PARAMETER, EmptyText());
                    }
                    m_rgcbFile[iFile] = cbFile;
                    m_rgszMimeType[iFile] = Tool::GetMimeType(m_rghFile[iFile], m_nAnsiCodePage);
                    cbActual = HttpAdd<Tool>(cbActual, HttpLen<Tool>(m_rgszMimeType[iFile]));
                    cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(cbFile, 2));
                    cbContent = HttpAdd<Tool>(cbContent, cbFile);
                    ++iFile;
                } else {
                    cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(b, 4 + 43 + 2));
                    cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(_WireLength(szName), _WireLength(szValue)));
                    cbContent = HttpAdd<Tool>(cbContent, _WireLength(szValue));
                }
            }
            cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(b, 6));
        }

        if (!hInternet) {
            hInternet = OpenInternet();
            bOwnInternet = TRUE;
        }
        if (!hConnection) {
            hConnection = OpenConnection(hInternet, nPort, szUrl, szUsrName, szUsrPwd);
            bOwnConnection = TRUE;
        }
        hRequest = OpenRequest(hConnection, L_<CharType>("POST"), szUrl, dwRequestFlags, szReferer);
        AddRequestHeader(hRequest);
        if constexpr (Tool::IsAnsi)
            Tool::AddHeader(hRequest, "Content-Type", GetUploadContentType());
        else
            Tool::AddHeader(hRequest, L"Content-Type", GetUploadContentType(), m_nAnsiCodePage);

        BOOL bRetryAllowed = TRUE;
        for (;;) {
            INTERNET_BUFFERSA buffers{};
            buffers.dwStructSize = sizeof buffers;
            buffers.dwBufferTotal = cbActual;
            if (HttpSendRequestExA(hRequest, &buffers, nullptr, 0, 0))
                break;
            DWORD dwError = GetLastError();
            HttpTrace(L"HttpSendRequest() is failed : GetLastError : %d\n", dwError);
            if (IsCertificateError(dwError) && bRetryAllowed) {
                RelaxSecurity(hRequest, kRelaxedSecurity);
                bRetryAllowed = FALSE;
                continue;
            }
            HttpTrace(L"HttpSendRequest() is failed : GetLastError : %d\n", dwError);
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
            _ReleaseUploadFiles();
            return;
        }

        DWORD dwStatus = 0, cbStatus = sizeof dwStatus;
        if (!HttpQueryInfoW(hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &cbStatus, nullptr)) {
            HttpTrace(L"HttpQueryInfo() is failed : GetLastError : %d\n", GetLastError());
            dwStatus = 0;
        } else {
            HttpTrace(L"HTTP STATUS : %d\n", dwStatus);
        }
        // A redirect goes on in the caller's session when the caller gave one.
        if (dwStatus == HTTP_STATUS_REDIRECT && nRedirects < kMaxRedirects) {
            HttpTrace(L"HTTP_STATUS_REDIRECT\n");
            HttpHeapText<wchar_t> location(_QueryLocation(hRequest));
            if (!location.Get())
                HttpTrace(L"HttpQueryInfo() is failed : GetLastError : %d\n", GetLastError());
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
            _ReleaseUploadFiles();
            RedirectTarget target = location.Get() ? ClassifyLocation(location.Get()) : RedirectTarget::SameUrl;
            if (target == RedirectTarget::SameUrl) {
                _StartUploadContext(hInternet, nullptr, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd, FALSE, FALSE,
                                    nRedirects + 1);
                return;
            }
            BOOL bHttps = target == RedirectTarget::Secure;
            if constexpr (Tool::IsAnsi) {
                HttpHeapText<char> narrow(Tool::Unicode2Ansi(location.Get(), m_nAnsiCodePage));
                _StartUploadContext(hInternet, nullptr, narrow.Get(), dwFlags, szReferer, szUsrName, szUsrPwd, bHttps,
                                    bHttps, nRedirects + 1);
            } else {
                _StartUploadContext(hInternet, nullptr, location.Get(), dwFlags, szReferer, szUsrName, szUsrPwd, bHttps,
                                    bHttps, nRedirects + 1);
            }
            return;
        }
        if (dwStatus == HTTP_STATUS_OK)
            HttpTrace(L"HTTP_STATUS_OK\n");

        m_statLive._MakeActive(cbActual, cbContent, nCount, nFiles);
        m_hInternet = hInternet;
        m_bCallerInternet = !bOwnInternet;
        m_hConnection = hConnection;
        m_bCallerConnection = !bOwnConnection;
        m_hRequest = hRequest;
        m_nContextKind = 0;
        if (nCount > 0) {
            auto first = m_mapParam.Begin();
            BOOL bIsFile = (CHttpClientMap::FlagOf(first) & PARAM_ATTR_FILE) != 0;
            DWORD cbFirst = bIsFile ? m_rgcbFile[0] : _WireLength(CHttpClientMap::ValueOf(first));
            m_statPreview = m_statLive;
            m_statPreview._StartNewEntry(CHttpClientMap::NameOf(first), cbFirst, bIsFile,
                                         bIsFile ? CHttpClientMap::ValueOf(first) : nullptr);
        }
    } catch (...) {
        if (m_statLive.IsActive()) {
            _EndPostContext();
        } else {
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
            _ReleaseUploadFiles();
        }
        try {
            throw;
        } catch (const CHttpArithmeticError& e) {
            HttpThrowArithmetic<Tool>(e);
        }
    }
}

// ------------------------------------------------------------ URL-encoded post

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::BeginPost(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                            PCSZ szUsrName, PCSZ szUsrPwd)
{
    _StartPostContext(hInternet, hConnection, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_StartPostContext(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags,
                                    PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd)
{
    _EndPostContext();
    BOOL bOwnInternet = FALSE, bOwnConnection = FALSE;
    HINTERNET hRequest = nullptr;
    try {
        auto nameLength = [&](PCSZ szName, DWORD dwAttr) {
            return (dwAttr & PARAM_ATTR_ENCODED_NAME)
                       ? Encoder::AnsiEncodeLen(szName, m_nAnsiCodePage)
                       : Encoder::UrlEncodeLenA(szName, m_bUtf8Encoding, m_nAnsiCodePage);
        };
        auto valueLength = [&](PCSZ szValue, DWORD dwAttr) {
            return (dwAttr & PARAM_ATTR_ENCODED_VALUE)
                       ? Encoder::AnsiEncodeLen(szValue, m_nAnsiCodePage)
                       : Encoder::UrlEncodeLenA(szValue, m_bUtf8Encoding, m_nAnsiCodePage);
        };
        DWORD cbActual = 0, cbContent = 0;
        for (auto it = m_mapParam.Begin(); it != m_mapParam.End(); ++it) {
            DWORD dwAttr = CHttpClientMap::FlagOf(it);
            DWORD cbName = nameLength(CHttpClientMap::NameOf(it), dwAttr);
            DWORD cbValue = valueLength(CHttpClientMap::ValueOf(it), dwAttr);
            cbActual = HttpAdd<Tool>(cbActual, HttpAdd<Tool>(HttpAdd<Tool>(cbName, cbValue), 2));
            cbContent = HttpAdd<Tool>(cbContent, cbValue);
        }
        if (cbActual > 0)
            cbActual -= 1;

        if (!hInternet) {
            hInternet = OpenInternet();
            bOwnInternet = TRUE;
        }
        if (!hConnection) {
            hConnection = OpenConnection(hInternet, INTERNET_DEFAULT_HTTP_PORT, szUrl, szUsrName, szUsrPwd);
            bOwnConnection = TRUE;
        }
        hRequest = OpenRequest(hConnection, L_<CharType>("POST"), szUrl, dwFlags, szReferer);
        AddRequestHeader(hRequest);
        if constexpr (Tool::IsAnsi)
            Tool::AddHeader(hRequest, "Content-Type", "application/x-www-form-urlencoded");
        else
            Tool::AddHeader(hRequest, L"Content-Type", L"application/x-www-form-urlencoded", m_nAnsiCodePage);
        Tool::SendRequestEx(hRequest, cbActual);

        const DWORD nCount = m_mapParam.Count();
        m_statLive._MakeActive(cbActual, cbContent, nCount, 0);
        m_hInternet = hInternet;
        m_bCallerInternet = !bOwnInternet;
        m_hConnection = hConnection;
        m_bCallerConnection = !bOwnConnection;
        m_hRequest = hRequest;
        m_nContextKind = 1;
        if (nCount > 0) {
            auto first = m_mapParam.Begin();
            m_statPreview = m_statLive;
            m_statPreview._StartNewEntry(CHttpClientMap::NameOf(first),
                                         valueLength(CHttpClientMap::ValueOf(first), CHttpClientMap::FlagOf(first)),
                                         FALSE, nullptr);
        }
    } catch (...) {
        if (m_statLive.IsActive())
            _EndPostContext();
        else
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
        try {
            throw;
        } catch (const CHttpArithmeticError& e) {
            HttpThrowArithmetic<Tool>(e);
        }
    }
}

// ------------------------------------------------------------ steps

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::Proceed(DWORD nDesired)
{
    return m_nContextKind == 1 ? _ProceedPostContext(nDesired) : _ProceedUploadContext(nDesired);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::QueryPostStat(CHttpPostStat& stat) const
{
    if (m_statLive.IsActive() && m_statLive.TotalCount() > 0 && m_statLive.PostedCount() == 0)
        stat = m_statPreview;
    else
        stat = m_statLive;
}

HTTP_CLIENT_TEMPLATE
BOOL HTTP_CLIENT::Cancel()
{
    if (!m_statLive.IsActive())
        return FALSE;
    _EndPostContext();
    return TRUE;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_WritePost(const BYTE* pbyBuff, DWORD cbyBuff, BOOL bIsContent)
{
    if (!m_hRequest)
        HttpThrowText<Tool>("CHttpClientT::_WritePost: m_hRequest can not be NULL.");
    if (!pbyBuff || cbyBuff == 0)
        return;
    if (bIsContent)
        m_statLive._TestAddPostedBytes(cbyBuff);
    else
        m_statLive._TestAddActualPostedBytes(cbyBuff);
    Tool::InternetWriteFile(m_hRequest, pbyBuff, cbyBuff);
    if (bIsContent)
        m_statLive._AddPostedBytes(cbyBuff);
    else
        m_statLive._AddActualPostedBytes(cbyBuff);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_WritePost(const char* szText, BOOL bIsContent)
{
    if (!m_hRequest)
        HttpThrowText<Tool>("CHttpClientT::_WritePost: m_hRequest can not be NULL.");
    if (!szText)
        return;
    _WritePost(reinterpret_cast<const BYTE*>(szText), HttpLen<Tool>(szText), bIsContent);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_WriteEncodedText(PCSZ szText)
{
    if (!szText || !szText[0])
        return;
    BOOL bOwned = TRUE;
    char* sz = m_bUtf8Encoding ? _StringToUtf8(szText) : _StringToAnsi(szText, bOwned);
    try {
        _WritePost(sz, FALSE);
    } catch (...) {
        if (bOwned)
            free(sz);
        throw;
    }
    if (bOwned)
        free(sz);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::_ProceedUploadContext(DWORD nDesired)
{
    if (!m_statLive.IsActive())
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_POST_NOT_STARTED);
    if (!m_hInternet)
        HttpThrowText<Tool>("CHttpClientT::_ProceedUploadContext: m_hInternet can not be NULL.");
    if (!m_hConnection)
        HttpThrowText<Tool>("CHttpClientT::_ProceedUploadContext: m_hConnection can not be NULL.");
    if (!m_hRequest)
        HttpThrowText<Tool>("CHttpClientT::_ProceedUploadContext: m_hRequest can not be NULL.");
    if (nDesired == 0)
        HttpThrowText<Tool>("CHttpClientT::_ProceedUploadContext: nDesired can not be zero.");
    try {
        const char* szBoundary = GetBoundaryA();
        if (m_statLive.IsComplete()) {
            Tool::EndRequest(m_hRequest, m_hCancel);
            return _ReleasePostResponse();
        }
        if (m_statLive.TotalCount() == 0) {
            _WritePost("\r\n--", FALSE);
            _WritePost(szBoundary, FALSE);
            _WritePost("--\r\n", FALSE);
            return nullptr;
        }
        if (m_statLive.CurrParamIsComplete()) {
            if (m_statLive.PostedCount() < m_statLive.TotalCount()) {
                DWORD nPosition = m_statLive.PostedCount();
                PCSZ szName = m_mapParam.GetKey(nPosition);
                PCSZ szValue = m_mapParam.GetValue(nPosition);
                BOOL bIsFile = (m_mapParam.GetFlag(nPosition) & PARAM_ATTR_FILE) != 0;
                DWORD cbContent = 0;
                _WritePost("--", FALSE);
                _WritePost(szBoundary, FALSE);
                _WritePost("\r\nContent-Disposition: form-data; name=\"", FALSE);
                _WriteEncodedText(szName);
                if (bIsFile) {
                    DWORD iFile = m_statLive.PostedFileCount();
                    if (m_rghFile[iFile] != INVALID_HANDLE_VALUE)
                        cbContent = m_rgcbFile[iFile];  // the size announced at the start
                    _WritePost("\"; filename=\"", FALSE);
                    _WriteEncodedText(szValue);
                    _WritePost("\"\r\nContent-Type: ", FALSE);
                    _WritePost(m_rgszMimeType[iFile], FALSE);
                    _WritePost("\r\n\r\n", FALSE);
                } else {
                    if (m_bValueOwned)
                        free(m_pbyValue);
                    m_pbyValue = nullptr;
                    m_bValueOwned = FALSE;
                    if (szValue && szValue[0]) {
                        BOOL bOwned = TRUE;
                        m_pbyValue = m_bUtf8Encoding ? _StringToUtf8(szValue) : _StringToAnsi(szValue, bOwned);
                        m_bValueOwned = bOwned;
                        cbContent = HttpLen<Tool>(m_pbyValue);
                    }
                    _WritePost("\"\r\n\r\n", FALSE);
                }
                m_statLive._StartNewEntry(szName, cbContent, bIsFile, bIsFile ? szValue : nullptr);
                if (cbContent == 0)
                    _WritePost("\r\n", FALSE);
                return nullptr;
            }
            _WritePost("--", FALSE);
            _WritePost(szBoundary, FALSE);
            _WritePost("--\r\n", FALSE);
            return nullptr;
        }

        DWORD cbWanted = std::min(nDesired, m_statLive.CurrParamRemainByte());
        if (m_statLive.CurrParamIsFile()) {
            // A buffer for the whole step (within its bounds), grown when a later step wants more.
            const DWORD cbBuffer = std::clamp(cbWanted, kReadBufferSize, kMaxReadBufferSize);
            if (!m_pbyReadBuff || m_cbReadBuff < cbBuffer) {
                free(m_pbyReadBuff);
                m_cbReadBuff = 0;
                m_pbyReadBuff = static_cast<BYTE*>(malloc(cbBuffer));
                if (!m_pbyReadBuff)
                    HttpThrowCode<Tool>(HTTPCLIENT_ERR_OUT_OF_MEMORY);
                m_cbReadBuff = cbBuffer;
            }
            HANDLE hFile = m_rghFile[m_statLive.PostedFileCount() - 1];
            for (DWORD cbLeft = cbWanted; cbLeft > 0;) {
                DWORD cbChunk = std::min(cbLeft, m_cbReadBuff), cbRead = 0;
                if (!ReadFile(hFile, m_pbyReadBuff, cbChunk, &cbRead, nullptr))
                    HttpThrowCode<Tool>(HTTPCLIENT_ERR_READFILE_FAILED, GetLastError());
                if (cbRead != cbChunk)
                    HttpThrowCode<Tool>(HTTPCLIENT_ERR_READ_UNEXPECTED_SIZE);
                _WritePost(m_pbyReadBuff, cbRead, TRUE);
                cbLeft -= cbRead;
            }
        } else {
            _WritePost(reinterpret_cast<const BYTE*>(m_pbyValue) + m_statLive.CurrParamPostedByte(), cbWanted, TRUE);
        }
        if (m_statLive.CurrParamRemainByte() == 0)
            _WritePost("\r\n", FALSE);
        return nullptr;
    } catch (const typename Tool::Exception&) {
        _EndPostContext();
        throw;
    } catch (const CHttpArithmeticError& e) {
        _EndPostContext();
        HttpThrowArithmetic<Tool>(e);
    }
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::_ProceedPostContext(DWORD nDesired)
{
    if (!m_statLive.IsActive())
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_POST_NOT_STARTED);
    if (!m_hInternet)
        HttpThrowText<Tool>("CHttpClientT::_ProceedPostContext: m_hInternet can not be NULL.");
    if (!m_hConnection)
        HttpThrowText<Tool>("CHttpClientT::_ProceedPostContext: m_hConnection can not be NULL.");
    if (!m_hRequest)
        HttpThrowText<Tool>("CHttpClientT::_ProceedPostContext: m_hRequest can not be NULL.");
    if (nDesired == 0)
        HttpThrowText<Tool>("CHttpClientT::_ProceedPostContext: nDesired can not be zero.");
    try {
        if (m_statLive.CurrParamIsComplete()) {
            if (m_statLive.PostedCount() == m_statLive.TotalCount()) {
                Tool::EndRequest(m_hRequest, m_hCancel);
                return _ReleasePostResponse();
            }
            DWORD nPosition = m_statLive.PostedCount();
            PCSZ szName = m_mapParam.GetKey(nPosition);
            PCSZ szValue = m_mapParam.GetValue(nPosition);
            DWORD dwAttr = m_mapParam.GetFlag(nPosition);
            if (nPosition > 0)
                _WritePost("&", FALSE);
            if (dwAttr & PARAM_ATTR_ENCODED_NAME) {
                BOOL bOwned = FALSE;
                char* sz = _StringToAnsi(szName, bOwned);
                HttpHeapText<char> owned(bOwned ? sz : nullptr);
                _WritePost(sz, FALSE);
            } else {
                HttpHeapText<char> encoded(HttpAlloc<Tool, char>(
                    HttpAdd<Tool>(Encoder::UrlEncodeLenA(szName, m_bUtf8Encoding, m_nAnsiCodePage), 1)));
                Encoder::UrlEncodeA(encoded.Get(), szName, m_bUtf8Encoding, m_nAnsiCodePage);
                _WritePost(encoded.Get(), FALSE);
            }
            _WritePost("=", FALSE);
            DWORD cbValue = 0;
            if (szValue) {
                // The stored value is read as an empty text when it has none.
                if (dwAttr & PARAM_ATTR_ENCODED_VALUE) {
                    BOOL bOwned = FALSE;
                    char* sz = _StringToAnsi(szValue, bOwned);
                    if (m_bValueOwned)
                        free(m_pbyValue);
                    m_pbyValue = sz;
                    m_bValueOwned = bOwned;
                    cbValue = HttpLen<Tool>(sz);
                } else {
                    cbValue = Encoder::UrlEncodeLenA(szValue, m_bUtf8Encoding, m_nAnsiCodePage);
                    if (cbValue > 0) {
                        char* sz = HttpAlloc<Tool, char>(HttpAdd<Tool>(cbValue, 1));
                        try {
                            Encoder::UrlEncodeA(sz, szValue, m_bUtf8Encoding, m_nAnsiCodePage);
                        } catch (...) {
                            free(sz);
                            throw;
                        }
                        if (m_bValueOwned)
                            free(m_pbyValue);
                        m_pbyValue = sz;
                        m_bValueOwned = TRUE;
                    }
                }
            }
            m_statLive._StartNewEntry(szName, cbValue, FALSE, nullptr);
            return nullptr;
        }
        DWORD cbWanted = std::min(nDesired, m_statLive.CurrParamRemainByte());
        _WritePost(reinterpret_cast<const BYTE*>(m_pbyValue) + m_statLive.CurrParamPostedByte(), cbWanted, TRUE);
        return nullptr;
    } catch (const typename Tool::Exception&) {
        _EndPostContext();
        throw;
    } catch (const CHttpArithmeticError& e) {
        _EndPostContext();
        HttpThrowArithmetic<Tool>(e);
    }
}

// Ends the context's state and hands over its handles (null for the caller's own ones).
HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_TakeContext(HINTERNET& hInternet, HINTERNET& hConnection, HINTERNET& hRequest)
{
    hInternet = m_bCallerInternet ? nullptr : m_hInternet;
    hConnection = m_bCallerConnection ? nullptr : m_hConnection;
    hRequest = m_hRequest;
    m_hInternet = m_hConnection = m_hRequest = nullptr;
    m_bCallerInternet = m_bCallerConnection = FALSE;
    _ReleaseUploadFiles();
    if (m_bValueOwned)
        free(m_pbyValue);
    m_pbyValue = nullptr;
    m_bValueOwned = FALSE;
    free(m_pbyReadBuff);
    m_pbyReadBuff = nullptr;
    m_cbReadBuff = 0;
    m_statLive._MakeInactive();
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::_ReleasePostResponse()
{
    if (!m_statLive.IsActive())
        HttpThrowText<Tool>("CHttpClientT::_ReleasePostResponse: The post context is not active.");
    HINTERNET hInternet, hConnection, hRequest;
    _TakeContext(hInternet, hConnection, hRequest);
    auto* pResponse = new (std::nothrow) CHttpResponse(hInternet, hConnection, hRequest);
    if (!pResponse) {
        Tool::CloseRequest(&hRequest);
        Tool::CloseConnection(&hConnection);
        Tool::CloseInternet(&hInternet);
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_OUT_OF_MEMORY);
    }
    return pResponse;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_EndPostContext()
{
    if (!m_statLive.IsActive())
        return;
    HINTERNET hInternet, hConnection, hRequest;
    _TakeContext(hInternet, hConnection, hRequest);
    Tool::CloseRequest(&hRequest);
    Tool::CloseConnection(&hConnection);
    Tool::CloseInternet(&hInternet);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::PCSZ HTTP_CLIENT::GetBoundary() const
{
    static const CharType fallback[] = {'7', 'd', '5', '1', '8', '5', '1', '5', '2', '6', '0', '7', '2', '8', 0};
    return m_szBoundary ? m_szBoundary : fallback;
}

HTTP_CLIENT_TEMPLATE
const char* HTTP_CLIENT::GetBoundaryA() const
{
    return m_szBoundaryA ? m_szBoundaryA : "7d518515260728";
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::PCSZ HTTP_CLIENT::GetUploadContentType() const
{
    if (m_szUploadContType)
        return m_szUploadContType;
    if constexpr (Tool::IsAnsi)
        return "multipart/form-data; boundary=7d518515260728";
    else
        return L"multipart/form-data; boundary=7d518515260728";
}
