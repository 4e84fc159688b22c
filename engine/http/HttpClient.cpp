/*
 * Defines the members of the HTTP client template for narrow and wide text: its settings, header
 * and parameter lists, text conversions, URL building, handle opening and the GET request. Every
 * RequestGet overload ends in _RequestWithRedirect, which opens any session and connection the
 * caller did not give, appends the parameters to the URL, opens the request and applies the
 * timeout and headers. It then sends with one certificate-relaxed retry and follows 302 answers by
 * calling itself. Handles it opened itself go into the CHttpResponse it returns, or are closed on
 * any failure. Methods that change parameters or the code page throw while a POST context is
 * active, and a GET ends such a context first.
 */
#include "engine/http/HttpClient.h"

#include <algorithm>
#include <cwchar>

namespace Tarvo {

// These shorthands stand for the template header and the class name in the out-of-line
// definitions; both are undefined at the end.
#define HTTP_CLIENT_TEMPLATE template <class Tool, class Encoder>
#define HTTP_CLIENT CHttpClientT<Tool, Encoder>

namespace {

// Widens a narrow literal to the template's character type.
template <class Char> HttpLiteral<Char> L_(const char* sz)
{
    return HttpLiteral<Char>(sz);
}

// szUrl points at the scheme's first character. The test needs a length of exactly 5 and ignores
// ASCII case, so HTTPS and Https match and http does not.
template <class Char> bool IsHttpsScheme(const Char* szUrl, DWORD nSchemeLength)
{
    static const char https[] = "https";
    if (nSchemeLength != 5)
        return false;
    for (DWORD i = 0; i < 5; ++i) {
        Char c = szUrl[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<Char>(c + ('a' - 'A'));
        if (c != https[i])
            return false;
    }
    return true;
}

// Exactly four codes count, each listed by name.
bool IsCertificateError(DWORD dwError)
{
    return dwError == ERROR_INTERNET_INVALID_CA || dwError == ERROR_INTERNET_SEC_CERT_ERRORS ||
           dwError == ERROR_INTERNET_SEC_CERT_NO_REV || dwError == ERROR_INTERNET_SEC_CERT_REV_FAILED;
}

// Relaxes the certificate checks of a request for its one retry.
void RelaxSecurity(HINTERNET hRequest, DWORD dwRelaxed)
{
    // A failed query leaves dwFlags at 0, so the request then carries only the relaxed flags.
    DWORD dwFlags = 0, cbFlags = sizeof dwFlags;
    InternetQueryOptionW(hRequest, INTERNET_OPTION_SECURITY_FLAGS, &dwFlags, &cbFlags);
    dwFlags |= dwRelaxed;
    InternetSetOptionW(hRequest, INTERNET_OPTION_SECURITY_FLAGS, &dwFlags, sizeof dwFlags);
}

}  // namespace

// ------------------------------------------------------------ construction

HTTP_CLIENT_TEMPLATE
HTTP_CLIENT::CHttpClientT()
    : m_dwTimeout(5000), m_bStrictFileCheck(FALSE), m_szBoundary(nullptr), m_szBoundaryA(nullptr),
      m_bBoundaryAOwned(FALSE), m_szUploadContType(nullptr), m_bUtf8Encoding(FALSE), m_nAnsiCodePage(CP_ACP),
      m_szUserAgent(nullptr), m_dwAccessType(INTERNET_OPEN_TYPE_PRECONFIG), m_szProxy(nullptr),
      m_szProxyBypass(nullptr), m_dwInternetFlags(0), m_szProxyUserName(nullptr), m_szProxyPassword(nullptr),
      m_rghFile(nullptr), m_rgcbFile(nullptr), m_rgszMimeType(nullptr), m_nFiles(0), m_pbyValue(nullptr),
      m_bValueOwned(FALSE), m_hInternet(nullptr), m_bCallerInternet(FALSE), m_hConnection(nullptr),
      m_bCallerConnection(FALSE), m_hRequest(nullptr), m_nContextKind(1), m_pbyReadBuff(nullptr), m_cbReadBuff(0),
      m_bSecureRedirect(FALSE), m_hCancel(nullptr)
{
    // Without a boundary, the upload content type and the ANSI boundary stay null.
    m_szBoundary = Tool::CreateUploadBoundary();
    if (!m_szBoundary)
        return;
    try {
        static const char prefix[] = "multipart/form-data; boundary=";
        // 31 is the 30 characters of the prefix plus the terminator; added to the boundary's
        // length, it fits prefix, boundary and zero.
        DWORD cch = HttpAdd<Tool>(HttpLen<Tool>(m_szBoundary), 31);
        m_szUploadContType = HttpAlloc<Tool, CharType>(cch);
        Tool::StringCopy(m_szUploadContType, L_<CharType>(prefix));
        Tool::StringCat(m_szUploadContType, m_szBoundary);
        // In the narrow build this aliases m_szBoundary and is not owned; in the wide build it is
        // a converted copy the object frees.
        m_szBoundaryA = _StringToAnsi(m_szBoundary, m_bBoundaryAOwned);
    } catch (...) {
        free(m_szBoundary);
        free(m_szUploadContType);
        m_szBoundary = nullptr;
        m_szUploadContType = nullptr;
        m_szBoundaryA = nullptr;
        m_bBoundaryAOwned = FALSE;
    }
}

HTTP_CLIENT_TEMPLATE
HTTP_CLIENT::~CHttpClientT()
{
    // Any POST context is ended before the buffers it may use are freed.
    _EndPostContext();
    free(m_pbyReadBuff);
    if (m_bValueOwned)
        free(m_pbyValue);
    // Freed only when owned, because in the narrow build it is m_szBoundary itself.
    if (m_bBoundaryAOwned)
        free(m_szBoundaryA);
    free(m_szBoundary);
    free(m_szUploadContType);
    free(m_szUserAgent);
    free(m_szProxy);
    free(m_szProxyBypass);
    free(m_szProxyUserName);
    free(m_szProxyPassword);
}

// ------------------------------------------------------------ settings

HTTP_CLIENT_TEMPLATE
BOOL HTTP_CLIENT::SetStrictFileCheck(BOOL bStrict)
{
    // Each setter of this kind returns the value it replaced.
    BOOL bOld = m_bStrictFileCheck;
    m_bStrictFileCheck = bStrict;
    return bOld;
}

HTTP_CLIENT_TEMPLATE
BOOL HTTP_CLIENT::SetUtf8Encoding(BOOL bUtf8)
{
    BOOL bOld = m_bUtf8Encoding;
    m_bUtf8Encoding = bUtf8;
    return bOld;
}

HTTP_CLIENT_TEMPLATE
UINT HTTP_CLIENT::SetAnsiCodePage(UINT nAnsiCodePage)
{
    // The code page cannot change while a POST context is active; UTF-8 and UTF-7 are refused, and
    // UTF-8 output is chosen with m_bUtf8Encoding instead.
    if (m_statLive.IsActive())
        HttpThrowText<Tool>(
            "CHttpClientT::SetAnsiCodePage: It is not allowed to call this method if the POST context is active.");
    if (nAnsiCodePage == CP_UTF8 || nAnsiCodePage == CP_UTF7)
        HttpThrowText<Tool>(
            "CHttpClientT::SetAnsiCodePage: CP_UTF8 and CP_UTF7 can not be used for the nAnsiCodePage parameter.");
    UINT nOld = m_nAnsiCodePage;
    m_nAnsiCodePage = nAnsiCodePage;
    return nOld;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_DuplicateString(PSZ& field, PCSZ szStr)
{
    // A null text clears the field.
    if (!szStr) {
        free(field);
        field = nullptr;
        return;
    }
    // The same pointer or an equal text keeps the present copy, so passing the field's own text
    // never frees it before it is read.
    if (field == szStr || (field && Tool::StringCmp(field, szStr) == 0))
        return;
    // The copy is made before the old text is freed, so a failed copy leaves the field as it was.
    PSZ copy = HttpDup<Tool>(szStr);
    free(field);
    field = copy;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetInternetOpenParams(PCSZ szUserAgent, DWORD dwAccessType, PCSZ szProxyName, PCSZ szProxyBypass,
                                        DWORD dwFlags)
{
    // All copies first, so a failure changes nothing.
    auto copyOf = [](PSZ current, PCSZ sz) -> PSZ {
        // A null result means no new copy: either the text is null or it equals what is stored.
        if (!sz || current == sz || (current && Tool::StringCmp(current, sz) == 0))
            return nullptr;
        return HttpDup<Tool>(sz);
    };
    HttpHeapText<CharType> agent(copyOf(m_szUserAgent, szUserAgent));
    HttpHeapText<CharType> proxy(copyOf(m_szProxy, szProxyName));
    HttpHeapText<CharType> bypass(copyOf(m_szProxyBypass, szProxyBypass));
    auto take = [](PSZ& field, PCSZ sz, HttpHeapText<CharType>& copy) {
        // take tells the cases apart: a null text clears the field, a new copy replaces it, and an
        // equal text leaves it alone.
        if (!sz) {
            free(field);
            field = nullptr;
        } else if (copy.Get()) {
            free(field);
            field = copy.Release();
        }
    };
    take(m_szUserAgent, szUserAgent, agent);
    take(m_szProxy, szProxyName, proxy);
    take(m_szProxyBypass, szProxyBypass, bypass);
    // Access type and flags are always replaced.
    m_dwAccessType = dwAccessType;
    m_dwInternetFlags = dwFlags;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetUserAgent(PCSZ szUserAgent)
{
    _DuplicateString(m_szUserAgent, szUserAgent);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::PCSZ HTTP_CLIENT::DefaultAgent()
{
    // The narrow and wide builds have different default agent texts.
    if constexpr (Tool::IsAnsi)
        return "Tarvo HTTP Client Class";
    else
        return L"Client Class";
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::PCSZ HTTP_CLIENT::GetUserAgent() const
{
    // Without a set agent the default is returned, so the result is never null.
    return m_szUserAgent ? m_szUserAgent : DefaultAgent();
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetProxy(PCSZ szProxyName)
{
    _DuplicateString(m_szProxy, szProxyName);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetProxyBypass(PCSZ szProxyBypass)
{
    _DuplicateString(m_szProxyBypass, szProxyBypass);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetProxyAccount(PCSZ szUserName, PCSZ szPassword)
{
    // A null user name clears both account texts; otherwise the name and the password must both be
    // non-empty.
    if (!szUserName) {
        free(m_szProxyUserName);
        free(m_szProxyPassword);
        m_szProxyUserName = m_szProxyPassword = nullptr;
        return;
    }
    if (!szUserName[0])
        HttpThrowText<Tool>("CHttpClientT::SetProxyAccount: szUserName can not be an empty string.");
    if (!szPassword)
        HttpThrowText<Tool>("CHttpClientT::SetProxyAccount: szPassword can not be NULL.");
    if (!szPassword[0])
        HttpThrowText<Tool>("CHttpClientT::SetProxyAccount: szPassword can not be an empty string.");
    _DuplicateString(m_szProxyUserName, szUserName);
    _DuplicateString(m_szProxyPassword, szPassword);
}

// ------------------------------------------------------------ headers and parameters

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::AddHeader(PCSZ szName, PCSZ szValue)
{
    // Header names and values may be neither null nor empty; every header is stored with flag 0.
    if (!szName)
        HttpThrowText<Tool>("CHttpClientT::AddHeader: szName can not be NULL.");
    if (!szName[0])
        HttpThrowText<Tool>("CHttpClientT::AddHeader: szName can not be an empty string.");
    if (!szValue)
        HttpThrowText<Tool>("CHttpClientT::AddHeader: szValue can not be NULL.");
    if (!szValue[0])
        HttpThrowText<Tool>("CHttpClientT::AddHeader: szValue can not be an empty string.");
    m_mapHeader.Add(szName, szValue, 0);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetHeader(PCSZ szName, PCSZ szValue, DWORD nIdx)
{
    if (!szName)
        HttpThrowText<Tool>("CHttpClientT::SetHeader: szName can not be NULL.");
    if (!szName[0])
        HttpThrowText<Tool>("CHttpClientT::SetHeader: szName can not be an empty string.");
    if (!szValue)
        HttpThrowText<Tool>("CHttpClientT::SetHeader: szValue can not be NULL.");
    if (!szValue[0])
        HttpThrowText<Tool>("CHttpClientT::SetHeader: szValue can not be an empty string.");
    m_mapHeader.Set(szName, szValue, 0, nIdx);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_CheckNoPostContext(const char* szText) const
{
    // szText becomes the message of the thrown error.
    if (m_statLive.IsActive())
        HttpThrowText<Tool>(szText);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::AddParam(PCSZ szName, PCSZ szValue, DWORD dwAttr)
{
    // Parameters, which a GET appends to the URL, cannot change while a POST context is active.
    _CheckNoPostContext("CHttpClientT::AddParam: It is not allowed to call this method if the POST context is active.");
    m_mapParam.Add(szName, szValue, dwAttr);
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::SetParam(PCSZ szName, PCSZ szValue, DWORD dwAttr, DWORD nIdx)
{
    _CheckNoPostContext("CHttpClientT::SetParam: It is not allowed to call this method if the POST context is active.");
    m_mapParam.Set(szName, szValue, dwAttr, nIdx);
}

HTTP_CLIENT_TEMPLATE
BOOL HTTP_CLIENT::RemoveParam(PCSZ szName, DWORD nIdx)
{
    _CheckNoPostContext(
        "CHttpClientT::RemoveParam: It is not allowed to call this method if the POST context is active.");
    return m_mapParam.Remove(szName, nIdx);
}

HTTP_CLIENT_TEMPLATE
BOOL HTTP_CLIENT::RemoveParam(DWORD nPosition)
{
    _CheckNoPostContext(
        "CHttpClientT::RemoveParam: It is not allowed to call this method if the POST context is active.");
    return m_mapParam.Remove(nPosition);
}

HTTP_CLIENT_TEMPLATE
BOOL HTTP_CLIENT::RemoveAllParam(PCSZ szName)
{
    _CheckNoPostContext(
        "CHttpClientT::RemoveAllParam: It is not allowed to call this method if the POST context is active.");
    return m_mapParam.RemoveAll(szName);
}

// ------------------------------------------------------------ text conversions

HTTP_CLIENT_TEMPLATE
char* HTTP_CLIENT::_StringToAnsi(PCSZ szStr, BOOL& bOwned) const
{
    // The narrow build returns the text itself, which the caller must not free.
    if constexpr (Tool::IsAnsi) {
        bOwned = FALSE;
        return const_cast<char*>(szStr);
    } else {
        bOwned = FALSE;
        if (!szStr)
            return nullptr;
        // Room for the code-page bytes plus a terminator. bOwned turns TRUE only once encoding has
        // succeeded, and a null text gives null, not owned.
        DWORD cb = HttpAdd<Tool>(Encoder::AnsiEncodeLen(szStr, m_nAnsiCodePage), 1);
        char* sz = HttpAlloc<Tool, char>(cb);
        try {
            Encoder::AnsiEncode(sz, szStr, m_nAnsiCodePage);
        } catch (...) {
            free(sz);
            throw;
        }
        bOwned = TRUE;
        return sz;
    }
}

HTTP_CLIENT_TEMPLATE
char* HTTP_CLIENT::_StringToUtf8(PCSZ szStr) const
{
    // Any non-null text gives a new buffer the caller frees; the narrow build converts from
    // m_nAnsiCodePage.
    if (!szStr)
        return nullptr;
    DWORD cb;
    if constexpr (Tool::IsAnsi)
        cb = HttpAdd<Tool>(Encoder::Utf8EncodeLen(szStr, m_nAnsiCodePage), 1);
    else
        cb = HttpAdd<Tool>(Encoder::Utf8EncodeLen(szStr), 1);
    char* sz = HttpAlloc<Tool, char>(cb);
    try {
        if constexpr (Tool::IsAnsi)
            Encoder::Utf8Encode(sz, szStr, m_nAnsiCodePage);
        else
            Encoder::Utf8Encode(sz, szStr);
    } catch (...) {
        free(sz);
        throw;
    }
    return sz;
}

// The length of a text on the wire: UTF-8 bytes with the UTF-8 flag, else code-page bytes.
HTTP_CLIENT_TEMPLATE
DWORD HTTP_CLIENT::_WireLength(PCSZ szStr) const
{
    // A null text counts as 0 bytes.
    if (!szStr)
        return 0;
    if (m_bUtf8Encoding) {
        if constexpr (Tool::IsAnsi)
            return Encoder::Utf8EncodeLen(szStr, m_nAnsiCodePage);
        else
            return Encoder::Utf8EncodeLen(szStr);
    }
    return Encoder::AnsiEncodeLen(szStr, m_nAnsiCodePage);
}

// ------------------------------------------------------------ URL and request building

HTTP_CLIENT_TEMPLATE
DWORD HTTP_CLIENT::MakeGetUrlLen(PCSZ szUrl) const
{
    // The URL's own length, fragment included, is the base.
    DWORD cch = HttpLen<Tool>(szUrl);
    if (m_mapParam.Empty())
        return cch;
    for (auto it = m_mapParam.Begin(); it != m_mapParam.End(); ++it) {
        PCSZ szName = CHttpClientMap::NameOf(it);
        PCSZ szValue = CHttpClientMap::ValueOf(it);
        DWORD dwAttr = CHttpClientMap::FlagOf(it);
        DWORD cchName = (dwAttr & PARAM_ATTR_ENCODED_NAME)
                            ? HttpLen<Tool>(szName)
                            : Encoder::UrlEncodeLen(szName, m_bUtf8Encoding, m_nAnsiCodePage);
        DWORD cchValue = (dwAttr & PARAM_ATTR_ENCODED_VALUE)
                             ? HttpLen<Tool>(szValue)
                             : Encoder::UrlEncodeLen(szValue, m_bUtf8Encoding, m_nAnsiCodePage);
        // Each parameter adds its name and its value, encoded unless flagged as already encoded,
        // plus 2 for its '=' and the separator before it.
        cch = HttpAdd<Tool>(cch, HttpAdd<Tool>(HttpAdd<Tool>(cchName, cchValue), 2));
    }
    // Without a URL the first parameter has no separator, hence one less.
    if (!szUrl)
        return cch - 1;
    CHttpUrlAnalyzer analyzer(szUrl, m_nAnsiCodePage);
    if (analyzer.PathLength() == 0)
        cch = HttpAdd<Tool>(cch, 1);
    return cch;
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::PSZ HTTP_CLIENT::MakeGetUrl(PSZ szBuff, PCSZ szUrl) const
{
    // szBuff must hold MakeGetUrlLen(szUrl) + 1 characters.
    if (!szBuff)
        HttpThrowText<Tool>("CHttpClientT::MakeGetUrl: szBuff can not be NULL.");
    // Without parameters the URL is copied as it is, and a null URL as empty text.
    if (m_mapParam.Empty()) {
        Tool::StringCopy(szBuff, szUrl ? szUrl : EmptyText());
        return szBuff;
    }
    CharType* out = szBuff;
    auto put = [&](PCSZ sz, DWORD n) {
        memcpy(out, sz, n * sizeof(CharType));
        out += n;
    };
    CHttpUrlAnalyzer analyzer;
    if (szUrl) {
        analyzer.Analyze(szUrl, m_nAnsiCodePage);
        // The output is the URL up to its path, a '/' if it has none, then path and query up to
        // the fragment, then '&' after an existing query or '?' to start one.
        put(szUrl, analyzer.PathOffset());
        if (analyzer.PathLength() == 0)
            *out++ = '/';
        put(szUrl + analyzer.PathOffset(), analyzer.FragmentOffset() - analyzer.PathOffset());
        *out++ = analyzer.QueryLength() > 0 ? '&' : '?';
    }
    bool first = true;
    for (auto it = m_mapParam.Begin(); it != m_mapParam.End(); ++it) {
        PCSZ szName = CHttpClientMap::NameOf(it);
        PCSZ szValue = CHttpClientMap::ValueOf(it);
        DWORD dwAttr = CHttpClientMap::FlagOf(it);
        if (!first)
            *out++ = '&';
        first = false;
        if (dwAttr & PARAM_ATTR_ENCODED_NAME) {
            // Flagged names and values are copied verbatim; a null one counts as empty.
            PCSZ sz = szName ? szName : EmptyText();
            put(sz, HttpLen<Tool>(sz));
        } else {
            Encoder::UrlEncode(out, szName, m_bUtf8Encoding, m_nAnsiCodePage);
            // UrlEncode leaves a terminated text, and out moves past its length.
            out += HttpLen<Tool>(out);
        }
        *out++ = '=';
        if (dwAttr & PARAM_ATTR_ENCODED_VALUE) {
            PCSZ sz = szValue ? szValue : EmptyText();
            put(sz, HttpLen<Tool>(sz));
        } else {
            Encoder::UrlEncode(out, szValue, m_bUtf8Encoding, m_nAnsiCodePage);
            out += HttpLen<Tool>(out);
        }
    }
    if (szUrl)
        put(szUrl + analyzer.FragmentOffset(), analyzer.FragmentLength());
    *out = 0;
    return szBuff;
}

HTTP_CLIENT_TEMPLATE
HINTERNET HTTP_CLIENT::OpenInternet()
{
    // The session uses the client's agent, access type, proxy, bypass list and flags.
    return Tool::InternetOpen(GetUserAgent(), GetInternetAccessType(), GetProxy(), GetProxyBypass(),
                              GetInternetFlags());
}

HTTP_CLIENT_TEMPLATE
HINTERNET HTTP_CLIENT::OpenConnection(HINTERNET hInternet, INTERNET_PORT nPort, PCSZ szUrl, PCSZ szUsrName,
                                      PCSZ szUsrPwd)
{
    if (!hInternet)
        HttpThrowText<Tool>("CHttpClientT::OpenConnection: hInternet can not be NULL.");
    CHttpUrlAnalyzer analyzer(szUrl, m_nAnsiCodePage);
    // The port is the caller's, replaced by 443 for an https scheme; an explicit port in the URL
    // overrides both.
    if (IsHttpsScheme(szUrl + analyzer.SchemeOffset(), analyzer.SchemeLength()))
        nPort = INTERNET_DEFAULT_HTTPS_PORT;
    if (analyzer.PortLength() > 0) {
        // A port text longer than five characters, one with trailing non-digits, or a value above
        // 65535 is refused: 8080 passes, while 99999 and 80a do not.
        if (analyzer.PortLength() > 5)
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_INVALID_PORT);
        CharType szPort[6] = {};
        memcpy(szPort, szUrl + analyzer.PortOffset(), analyzer.PortLength() * sizeof(CharType));
        CharType* szEnd = nullptr;
        unsigned long nValue = Tool::StringToUL(szPort, &szEnd, 10);
        if (!szEnd || *szEnd != 0 || nValue > 65535)
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_INVALID_PORT);
        nPort = static_cast<INTERNET_PORT>(nValue);
    }
    // A URL without a host cannot be connected, so it throws.
    if (analyzer.HostLength() == 0)
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_INVALID_URL);
    // The host is copied to its own terminated text for the connect call.
    HttpHeapText<CharType> host(HttpAlloc<Tool, CharType>(HttpAdd<Tool>(analyzer.HostLength(), 1)));
    memcpy(host.Get(), szUrl + analyzer.HostOffset(), analyzer.HostLength() * sizeof(CharType));
    host.Get()[analyzer.HostLength()] = 0;
    HINTERNET hConnection = Tool::OpenConnection(hInternet, host.Get(), nPort, szUsrName, szUsrPwd);
    // If the proxy account cannot be applied, the new connection is closed before the error goes
    // on.
    try {
        ApplyProxyAccount(hConnection);
    } catch (...) {
        Tool::CloseConnection(&hConnection);
        throw;
    }
    return hConnection;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::ApplyProxyAccount(HINTERNET hConnection)
{
    if (!hConnection)
        HttpThrowText<Tool>("CHttpClientT::ApplyProxyAccount: hConnection can not be NULL.");
    // The account is applied only when both user name and password are set; the lengths passed are
    // character counts.
    if (!m_szProxyUserName || !m_szProxyPassword)
        return;
    Tool::InternetSetOption(hConnection, INTERNET_OPTION_PROXY_USERNAME, m_szProxyUserName,
                            HttpLen<Tool>(m_szProxyUserName));
    Tool::InternetSetOption(hConnection, INTERNET_OPTION_PROXY_PASSWORD, m_szProxyPassword,
                            HttpLen<Tool>(m_szProxyPassword));
}

HTTP_CLIENT_TEMPLATE
HINTERNET HTTP_CLIENT::OpenRequest(HINTERNET hConnection, PCSZ szVerb, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer)
{
    if (!hConnection)
        HttpThrowText<Tool>("CHttpClientT::OpenRequest: hConnection can not be NULL.");
    CHttpUrlAnalyzer analyzer(szUrl, m_nAnsiCodePage);
    // An https scheme adds INTERNET_FLAG_SECURE to the caller's flags.
    if (IsHttpsScheme(szUrl + analyzer.SchemeOffset(), analyzer.SchemeLength()))
        dwFlags |= INTERNET_FLAG_SECURE;
    HttpHeapText<CharType> allocated;
    PCSZ szObject;
    static const CharType slash[] = {'/', 0};
    DWORD nLength = HttpLen<Tool>(szUrl);
    if (analyzer.PathLength() > 0) {
        szObject = szUrl + analyzer.PathOffset();
    } else if (analyzer.PathOffset() >= nLength) {
        szObject = slash;
    } else {
        DWORD nRest = nLength - analyzer.PathOffset();
        // Two more characters hold the leading '/' and the terminator.
        allocated.Reset(HttpAlloc<Tool, CharType>(HttpAdd<Tool>(nRest, 2)));
        allocated.Get()[0] = '/';
        memcpy(allocated.Get() + 1, szUrl + analyzer.PathOffset(), nRest * sizeof(CharType));
        allocated.Get()[nRest + 1] = 0;
        szObject = allocated.Get();
    }
    HINTERNET hRequest = nullptr;
    try {
        static const char noCache[] = "no-cache";
        if constexpr (Tool::IsAnsi) {
            hRequest = Tool::OpenRequest(hConnection, szVerb, szObject, dwFlags, szReferer);
            if (dwFlags & INTERNET_FLAG_PRAGMA_NOCACHE)
                Tool::AddHeader(hRequest, "Cache-Control", noCache);
        } else {
            hRequest = Tool::OpenRequest(hConnection, szVerb, szObject, dwFlags, szReferer, m_nAnsiCodePage);
            if (dwFlags & INTERNET_FLAG_PRAGMA_NOCACHE)
                Tool::AddHeader(hRequest, L"Cache-Control", L"no-cache", m_nAnsiCodePage);
        }
    } catch (...) {
        // A request opened before a failing header add is closed before the error goes on.
        Tool::CloseRequest(&hRequest);
        throw;
    }
    return hRequest;
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::AddRequestHeader(HINTERNET hRequest)
{
    // Every stored header is added, in the map's order.
    for (auto it = m_mapHeader.Begin(); it != m_mapHeader.End(); ++it) {
        if constexpr (Tool::IsAnsi)
            Tool::AddHeader(hRequest, CHttpClientMap::NameOf(it), CHttpClientMap::ValueOf(it));
        else
            Tool::AddHeader(hRequest, CHttpClientMap::NameOf(it), CHttpClientMap::ValueOf(it), m_nAnsiCodePage);
    }
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::ApplyTimeout(HINTERNET hRequest)
{
    // A null request gets no timeouts.
    if (!hRequest)
        return;
    static const DWORD options[] = {INTERNET_OPTION_CONNECT_TIMEOUT,      INTERNET_OPTION_SEND_TIMEOUT,
                                    INTERNET_OPTION_DATA_SEND_TIMEOUT,    INTERNET_OPTION_RECEIVE_TIMEOUT,
                                    INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                                    INTERNET_OPTION_SEND_TIMEOUT};
    for (DWORD option : options) {
        // Each option gets m_dwTimeout, which the constructor sets to 5000 ms.
        DWORD dwTimeout = m_dwTimeout;
        InternetSetOptionW(hRequest, option, &dwTimeout, sizeof dwTimeout);
    }
}

HTTP_CLIENT_TEMPLATE
void HTTP_CLIENT::_CloseOwnedHandles(HINTERNET& hRequest, HINTERNET& hConnection, BOOL bOwnConnection,
                                     HINTERNET& hInternet, BOOL bOwnInternet)
{
    // The request is always closed; the connection and session only when this client opened them.
    Tool::CloseRequest(&hRequest);
    if (bOwnConnection)
        Tool::CloseConnection(&hConnection);
    if (bOwnInternet)
        Tool::CloseInternet(&hInternet);
}

// The Location of an answer, read with a buffer of its real size; null when it cannot be read.
HTTP_CLIENT_TEMPLATE
wchar_t* HTTP_CLIENT::_QueryLocation(HINTERNET hRequest)
{
    // A first query with no buffer learns the size; success there, or any error other than a
    // too-small buffer, means there is no Location.
    DWORD cbLocation = 0;
    if (HttpQueryInfoW(hRequest, HTTP_QUERY_LOCATION, nullptr, &cbLocation, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return nullptr;
    // One more wide character than the reported bytes leaves room for a terminator.
    auto* szLocation = static_cast<wchar_t*>(malloc(cbLocation + sizeof(wchar_t)));
    if (!szLocation)
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_OUT_OF_MEMORY);
    if (!HttpQueryInfoW(hRequest, HTTP_QUERY_LOCATION, szLocation, &cbLocation, nullptr)) {
        free(szLocation);
        return nullptr;
    }
    return szLocation;
}

namespace {

// The three outcomes ClassifyLocation can give.
enum class RedirectTarget { Secure, Plain, SameUrl };

// Where a 302 leads: an https Location, another Location, or (when it cannot be split) the same URL again.
// Only the scheme is read back, so a Location of any length can be split.
RedirectTarget ClassifyLocation(const wchar_t* szLocation)
{
    wchar_t szScheme[32];
    URL_COMPONENTSW components{};
    components.dwStructSize = sizeof components;
    components.lpszScheme = szScheme;
    components.dwSchemeLength = 32;
    if (!InternetCrackUrlW(szLocation, static_cast<DWORD>(wcslen(szLocation)), ICU_ESCAPE, &components))
        return RedirectTarget::SameUrl;
    // This is a substring test, so any scheme containing https counts as secure.
    return wcsstr(szScheme, L"https") ? RedirectTarget::Secure : RedirectTarget::Plain;
}

}  // namespace

// ------------------------------------------------------------ GET

// The flags of a GET or upload request, whatever the caller gave, and the port it starts from.
HTTP_CLIENT_TEMPLATE
DWORD HTTP_CLIENT::_RequestFlags(BOOL bAutoRedirect, BOOL bSecure, INTERNET_PORT& nPort)
{
    // The caller's dwFlags play no part here; only the redirect switch and the TLS switch change
    // the base flags.
    DWORD dwRequestFlags = kGetFlags;
    if (!bAutoRedirect)
        dwRequestFlags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    // Port 80, or 443 when secure; OpenConnection may still take another port from the URL.
    nPort = INTERNET_DEFAULT_HTTP_PORT;
    if (bSecure) {
        dwRequestFlags |= kSecureFlags;
        nPort = INTERNET_DEFAULT_HTTPS_PORT;
    }
    return dwRequestFlags;
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::RequestGet(PCSZ szUrl, BOOL bUseCache)
{
    // The short overloads choose the cache flags from bUseCache and pass no referer or
    // credentials.
    return RequestGet(nullptr, nullptr, szUrl, bUseCache ? kUseCacheFlags : kNoCacheFlags, nullptr, nullptr, nullptr);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::RequestGet(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache)
{
    return RequestGet(hInternet, nullptr, szUrl, bUseCache ? kUseCacheFlags : kNoCacheFlags, nullptr, nullptr, nullptr);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::RequestGet(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl,
                                                             BOOL bUseCache)
{
    return RequestGet(hInternet, hConnection, szUrl, bUseCache ? kUseCacheFlags : kNoCacheFlags, nullptr, nullptr,
                      nullptr);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::RequestGet(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,
                                                             PCSZ szUsrPwd)
{
    return RequestGet(nullptr, nullptr, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::RequestGet(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags,
                                                             PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd)
{
    return RequestGet(hInternet, nullptr, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse* HTTP_CLIENT::RequestGet(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl,
                                                             DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,
                                                             PCSZ szUsrPwd)
{
    // A first GET starts without WinINet's auto-redirect and without TLS flags, with its redirect
    // count at its default.
    return _RequestWithRedirect(hInternet, hConnection, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd, FALSE, FALSE);
}

HTTP_CLIENT_TEMPLATE
typename HTTP_CLIENT::CHttpResponse*
HTTP_CLIENT::_RequestWithRedirect(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                                  PCSZ szUsrName, PCSZ szUsrPwd, BOOL bAutoRedirect, BOOL bSecure, DWORD nRedirects)
{
    // Any active POST context is ended first, so the parameters below can be read.
    _EndPostContext();
    INTERNET_PORT nPort;
    DWORD dwRequestFlags = _RequestFlags(bAutoRedirect, bSecure, nPort);
    // These record which handles were opened here; only those are closed on failure or handed to
    // the response.
    BOOL bOwnInternet = FALSE, bOwnConnection = FALSE;
    HINTERNET hRequest = nullptr;
    HttpHeapText<CharType> objectUrl;
    try {
        if (!hInternet) {
            hInternet = OpenInternet();
            bOwnInternet = TRUE;
        }
        if (!hConnection) {
            hConnection = OpenConnection(hInternet, nPort, szUrl, szUsrName, szUsrPwd);
            bOwnConnection = TRUE;
        }
        PCSZ szObjectUrl = szUrl;
        // Parameters are appended to the URL, and the built URL is freed once the request is open.
        if (!m_mapParam.Empty()) {
            objectUrl.Reset(HttpAlloc<Tool, CharType>(HttpAdd<Tool>(MakeGetUrlLen(szUrl), 1)));
            MakeGetUrl(objectUrl.Get(), szUrl);
            szObjectUrl = objectUrl.Get();
        }
        hRequest = OpenRequest(hConnection, L_<CharType>("GET"), szObjectUrl, dwRequestFlags, szReferer);
        ApplyTimeout(hRequest);
        AddRequestHeader(hRequest);
        objectUrl.Reset();

        // There are at most two sends. The first certificate error relaxes the request's checks
        // and sends again; any other error, or a second failure, closes what was opened and gives
        // null.
        BOOL bRetryAllowed = TRUE;
        while (!HttpSendRequestW(hRequest, nullptr, 0, nullptr, 0)) {
            DWORD dwError = GetLastError();
            HttpTrace(L"HttpSendRequest() is failed : GetLastError : %d\n", dwError);
            if (IsCertificateError(dwError) && bRetryAllowed) {
                RelaxSecurity(hRequest, kRelaxedSecurity);
                bRetryAllowed = FALSE;
                continue;
            }
            HttpTrace(L"HttpSendRequest() is failed : GetLastError : %d\n", dwError);
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
            return nullptr;
        }

        DWORD dwStatus = 0, cbStatus = sizeof dwStatus;
        if (!HttpQueryInfoW(hRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &cbStatus, nullptr)) {
            HttpTrace(L"HttpQueryInfo() is failed : GetLastError : %d\n", GetLastError());
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
            return nullptr;
        }
        HttpTrace(L"HTTP STATUS : %d\n", dwStatus);

        // A chain of redirects ends after kMaxRedirects with the last answer;
        // it goes on in the caller's session when the caller gave one.
        if (dwStatus == HTTP_STATUS_REDIRECT && nRedirects < kMaxRedirects) {
            HttpTrace(L"HTTP_STATUS_REDIRECT\n");
            // HttpHeapText frees the Location on every way out of this block.
            HttpHeapText<wchar_t> location(_QueryLocation(hRequest));
            if (!location.Get()) {
                _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
                return nullptr;
            }
            // m_strRedirectUrl keeps the latest Location.
            m_strRedirectUrl = location.Get();
            // Handles opened here are closed before the next request, which always gets a new
            // connection.
            _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
            RedirectTarget target = ClassifyLocation(location.Get());
            // A Location that cannot be split repeats the original URL, without auto-redirect or
            // TLS flags.
            if (target == RedirectTarget::SameUrl)
                return _RequestWithRedirect(hInternet, nullptr, szUrl, dwFlags, szReferer, szUsrName, szUsrPwd, FALSE,
                                            FALSE, nRedirects + 1);
            // An https target turns on both auto-redirect and the TLS flags and sets
            // m_bSecureRedirect, which this path does not clear.
            BOOL bHttps = target == RedirectTarget::Secure;
            if (bHttps)
                m_bSecureRedirect = TRUE;
            if constexpr (Tool::IsAnsi) {
                // The narrow build converts the Location to the client's code page first.
                HttpHeapText<char> narrow(Tool::Unicode2Ansi(location.Get(), m_nAnsiCodePage));
                return _RequestWithRedirect(hInternet, nullptr, narrow.Get(), dwFlags, szReferer, szUsrName, szUsrPwd,
                                            bHttps, bHttps, nRedirects + 1);
            } else {
                return _RequestWithRedirect(hInternet, nullptr, location.Get(), dwFlags, szReferer, szUsrName, szUsrPwd,
                                            bHttps, bHttps, nRedirects + 1);
            }
        }

        if (dwStatus == HTTP_STATUS_OK)
            HttpTrace(L"HTTP_STATUS_OK\n");
        // The response gets the session and connection only when they were opened here, and always
        // gets the request.
        auto* pResponse = new (std::nothrow)
            CHttpResponse(bOwnInternet ? hInternet : nullptr, bOwnConnection ? hConnection : nullptr, hRequest);
        // The out-of-memory throw passes through the handlers below, which close the handles.
        if (!pResponse)
            HttpThrowCode<Tool>(HTTPCLIENT_ERR_OUT_OF_MEMORY);
        return pResponse;
    } catch (const typename Tool::Exception&) {
        _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
        throw;
    } catch (const CHttpArithmeticError& e) {
        _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
        HttpThrowArithmetic<Tool>(e);
    } catch (...) {
        _CloseOwnedHandles(hRequest, hConnection, bOwnConnection, hInternet, bOwnInternet);
        HttpThrowCode<Tool>(HTTPCLIENT_ERR_UNEXPECTED_ERROR);
    }
}

// Upload, URL-encoded post and their steps, in a file of their own; the
// class is instantiated below, once, for both widths.
#include "engine/http/HttpClientUpload.inl"

// There is one instantiation per width, placed after the included file so its members are
// instantiated too.
template class CHttpClientT<CHttpToolA, CHttpEncoderA>;
template class CHttpClientT<CHttpToolW, CHttpEncoderW>;

#undef HTTP_CLIENT_TEMPLATE
#undef HTTP_CLIENT

}  // namespace Tarvo
