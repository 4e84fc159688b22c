// The client object of the HTTP client library: session settings, request
// headers and form parameters, GET requests with redirects followed by hand,
// and the stepwise multipart upload and URL-encoded post.
#pragma once

#include <string>

#include "engine/http/HttpClientCommon.h"
#include "engine/http/HttpClientMap.h"
#include "engine/http/HttpEncoder.h"
#include "engine/http/HttpFormat.h"
#include "engine/http/HttpPostStat.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpTool.h"
#include "engine/http/HttpUrlAnalyzer.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/wininet.h"

namespace Tarvo {

// Tool supplies CharType and, through Tool::IsAnsi in the shared throw helpers, whether errors are
// raised on the narrow or the wide side; the two pairings used are named at the end of the file.
// Copying is deleted because the object holds raw handles and C-heap pointers that a copy would
// share.
template <class Tool, class Encoder> class CHttpClientT {
public:
    typedef typename Tool::CharType CharType;
    typedef CharType* PSZ;
    typedef const CharType* PCSZ;
    typedef CHttpResponseT<Tool> CHttpResponse;
    typedef CHttpPostStatT<Tool> CHttpPostStat;
    typedef CHttpClientMapT<Tool> CHttpClientMap;
    typedef CHttpUrlAnalyzerT<Tool> CHttpUrlAnalyzer;

    // Bit flags kept as a parameter's attribute and read back by GetParamAttr; they combine with
    // OR, so a file whose value is already encoded carries PARAM_ATTR_FILE |
    // PARAM_ATTR_ENCODED_VALUE, which is 5.
    static constexpr DWORD PARAM_ATTR_FILE = 1;
    static constexpr DWORD PARAM_ATTR_ENCODED_NAME = 2;
    static constexpr DWORD PARAM_ATTR_ENCODED_VALUE = 4;

    static constexpr DWORD kUseCacheFlags = 0x00400E00;
    static constexpr DWORD kNoCacheFlags = 0x84400F00;
    static constexpr DWORD kGetFlags =
        INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE;  // 0x04400100
    // INTERNET_FLAG_SECURE asks for TLS; the two IGNORE_CERT flags also let a certificate with an
    // expired date or a mismatched host name through.
    static constexpr DWORD kSecureFlags = INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID |
                                          INTERNET_FLAG_IGNORE_CERT_CN_INVALID |
                                          INTERNET_FLAG_PRAGMA_NOCACHE;  // 0x00803100
    // These are SECURITY_FLAG values, not INTERNET_FLAG values like the masks above. They list the
    // certificate checks that are dropped when uploads run relaxed after a secure redirect.
    static constexpr DWORD kRelaxedSecurity = SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_UNKNOWN_CA |
                                              SECURITY_FLAG_IGNORE_WRONG_USAGE | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                                              SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;  // 0x3380
    // The cap on the nRedirects count that the redirect-following routines carry. That count
    // starts at 0 by default.
    static constexpr DWORD kMaxRedirects = 10;
    // The file read buffer holds one step's content, so that a step is one
    // read and one write: at least kReadBufferSize bytes, at most
    // kMaxReadBufferSize however large the step (memory stays flat).
    static constexpr DWORD kReadBufferSize = 0xE000;
    // In bytes, the two limits are 57344 and 1048576. A 16384-byte step still gets a 57344-byte
    // buffer, and a 4194304-byte step is held to 1048576.
    static constexpr DWORD kMaxReadBufferSize = 0x100000;
    static constexpr DWORD kPostChunk = 131072;

    DWORD m_dwTimeout;
    // This is a wide string on the ANSI side too, like the wchar_t text that _QueryLocation
    // returns.
    std::wstring m_strRedirectUrl;

    CHttpClientT();
    CHttpClientT(const CHttpClientT&) = delete;
    CHttpClientT& operator=(const CHttpClientT&) = delete;
    // The destructor is virtual so that deleting a derived client through this type also runs the
    // derived destructor.
    virtual ~CHttpClientT();

    // Settings.
    BOOL SetStrictFileCheck(BOOL bStrict);
    BOOL GetStrictFileCheck() const { return m_bStrictFileCheck; }
    BOOL SetUtf8Encoding(BOOL bUtf8);
    BOOL GetUtf8Encoding() const { return m_bUtf8Encoding; }
    UINT SetAnsiCodePage(UINT nAnsiCodePage);
    UINT GetAnsiCodePage() const { return m_nAnsiCodePage; }
    void SetInternetOpenParams(PCSZ szUserAgent, DWORD dwAccessType, PCSZ szProxyName, PCSZ szProxyBypass,
                               DWORD dwFlags);
    void SetUserAgent(PCSZ szUserAgent);
    PCSZ GetUserAgent() const;
    void SetInternetAccessType(DWORD dwAccessType) { m_dwAccessType = dwAccessType; }
    DWORD GetInternetAccessType() const { return m_dwAccessType; }
    void SetProxy(PCSZ szProxyName);
    PCSZ GetProxy() const { return m_szProxy; }
    void SetProxyBypass(PCSZ szProxyBypass);
    PCSZ GetProxyBypass() const { return m_szProxyBypass; }
    void SetInternetFlags(DWORD dwFlags) { m_dwInternetFlags = dwFlags; }
    DWORD GetInternetFlags() const { return m_dwInternetFlags; }
    void SetProxyAccount(PCSZ szUserName, PCSZ szPassword);
    // When no proxy account is set, this and GetProxyPassword return the shared empty text instead
    // of null. GetProxy and GetProxyBypass return their fields as they are, so those results may
    // be null.
    PCSZ GetProxyUserName() const { return m_szProxyUserName ? m_szProxyUserName : EmptyText(); }
    PCSZ GetProxyPassword() const { return m_szProxyPassword ? m_szProxyPassword : EmptyText(); }
    // An event (the caller's, may be null) whose setting ends the client's
    // pauses between attempts to end an upload or post; see Tool::EndRequest.
    void SetCancelEvent(HANDLE hCancel) { m_hCancel = hCancel; }

    // Request headers.
    void AddHeader(PCSZ szName, PCSZ szValue);
    // nIdx picks among several headers of the same name. The overloads that take nPosition instead
    // index every stored header, whatever its name.
    void SetHeader(PCSZ szName, PCSZ szValue, DWORD nIdx = 0);
    BOOL RemoveHeader(PCSZ szName, DWORD nIdx = 0) { return m_mapHeader.Remove(szName, nIdx); }
    BOOL RemoveHeader(DWORD nPosition) { return m_mapHeader.Remove(nPosition); }
    BOOL RemoveAllHeader(PCSZ szName) { return m_mapHeader.RemoveAll(szName); }
    BOOL ClearHeaders() { return m_mapHeader.Clear(); }
    PCSZ GetHeaderName(DWORD nPosition) const { return m_mapHeader.GetKey(nPosition); }
    PCSZ GetHeader(PCSZ szName, DWORD nIdx = 0) const { return m_mapHeader.GetValue(szName, nIdx); }
    PCSZ GetHeader(DWORD nPosition) const { return m_mapHeader.GetValue(nPosition); }
    BOOL HeaderExists(PCSZ szName, DWORD nIdx = 0) const { return m_mapHeader.Exists(szName, nIdx); }
    DWORD GetHeaderCount(PCSZ szName = nullptr) const { return m_mapHeader.Count(szName); }

    // Form or query parameters.
    void AddParam(PCSZ szName, PCSZ szValue = nullptr, DWORD dwAttr = 0);
    // szValue may be left null, so a parameter can be stored by name alone.
    void SetParam(PCSZ szName, PCSZ szValue = nullptr, DWORD dwAttr = 0, DWORD nIdx = 0);
    BOOL RemoveParam(PCSZ szName, DWORD nIdx = 0);
    BOOL RemoveParam(DWORD nPosition);
    BOOL RemoveAllParam(PCSZ szName);
    BOOL ClearParams() { return m_mapParam.Clear(); }
    PCSZ GetParamName(DWORD nPosition) const { return m_mapParam.GetKey(nPosition); }
    PCSZ GetParam(PCSZ szName, DWORD nIdx = 0) const { return m_mapParam.GetValue(szName, nIdx); }
    PCSZ GetParam(DWORD nPosition) const { return m_mapParam.GetValue(nPosition); }
    DWORD GetParamAttr(PCSZ szName, DWORD nIdx = 0) const { return m_mapParam.GetFlag(szName, nIdx); }
    DWORD GetParamAttr(DWORD nPosition) const { return m_mapParam.GetFlag(nPosition); }
    BOOL ParamExists(PCSZ szName, DWORD nIdx = 0) const { return m_mapParam.Exists(szName, nIdx); }
    DWORD GetParamCount(PCSZ szName = nullptr) const { return m_mapParam.Count(szName); }

    // URL and request building.
    DWORD MakeGetUrlLen(PCSZ szUrl) const;
    PSZ MakeGetUrl(PSZ szBuff, PCSZ szUrl) const;
    // These building blocks are public, so a caller can open its own session and connection
    // handles and pass them to the overloads below that take them.
    HINTERNET OpenInternet();
    HINTERNET OpenConnection(HINTERNET hInternet, INTERNET_PORT nPort, PCSZ szUrl, PCSZ szUsrName, PCSZ szUsrPwd);
    void ApplyProxyAccount(HINTERNET hConnection);
    HINTERNET OpenRequest(HINTERNET hConnection, PCSZ szVerb, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer);
    void AddRequestHeader(HINTERNET hRequest);
    void ApplyTimeout(HINTERNET hRequest);

    // GET requests; the response (or null) belongs to the caller.
    CHttpResponse* RequestGet(PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestGet(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestGet(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestGet(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    CHttpResponse* RequestGet(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,
                              PCSZ szUsrPwd);
    CHttpResponse* RequestGet(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                              PCSZ szUsrName, PCSZ szUsrPwd);

    // Multipart upload.
    void BeginUpload(PCSZ szUrl, BOOL bUseCache = FALSE);
    void BeginUpload(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache = FALSE);
    void BeginUpload(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, BOOL bUseCache = FALSE);
    void BeginUpload(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    void BeginUpload(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    void BeginUpload(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                     PCSZ szUsrName, PCSZ szUsrPwd);
    CHttpResponse* RequestUpload(PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestUpload(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestUpload(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestUpload(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    CHttpResponse* RequestUpload(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,
                                 PCSZ szUsrPwd);
    CHttpResponse* RequestUpload(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                                 PCSZ szUsrName, PCSZ szUsrPwd);

    // URL-encoded post.
    void BeginPost(PCSZ szUrl, BOOL bUseCache = FALSE);
    void BeginPost(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache = FALSE);
    void BeginPost(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, BOOL bUseCache = FALSE);
    void BeginPost(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    void BeginPost(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    void BeginPost(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                   PCSZ szUsrName, PCSZ szUsrPwd);
    CHttpResponse* RequestPost(PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestPost(HINTERNET hInternet, PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestPost(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, BOOL bUseCache = FALSE);
    CHttpResponse* RequestPost(PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd);
    CHttpResponse* RequestPost(HINTERNET hInternet, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer, PCSZ szUsrName,
                               PCSZ szUsrPwd);
    CHttpResponse* RequestPost(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                               PCSZ szUsrName, PCSZ szUsrPwd);

    // Steps of a post or upload context.
    CHttpResponse* Proceed(DWORD nDesired);
    void QueryPostStat(CHttpPostStat& stat) const;
    BOOL Cancel();

    PCSZ GetBoundary() const;
    // This is the narrow form of GetBoundary. m_bBoundaryAOwned records whether m_szBoundaryA is
    // the client's own buffer, which is the same bOwned choice that _StringToAnsi reports.
    const char* GetBoundaryA() const;
    PCSZ GetUploadContentType() const;

    // Whether this client's own GET followed a redirect to an https address;
    // its later uploads then run secure with relaxed certificate checks.
    BOOL GetSecureRedirect() const { return m_bSecureRedirect; }

protected:
    // _RequestFlags, given bAutoRedirect and bSecure, returns the request flags and sets the port
    // through its reference argument. nRedirects defaults to 0 for the first hop.
    CHttpResponse* _RequestWithRedirect(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags,
                                        PCSZ szReferer, PCSZ szUsrName, PCSZ szUsrPwd, BOOL bAutoRedirect, BOOL bSecure,
                                        DWORD nRedirects = 0);
    void _StartUploadContext(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                             PCSZ szUsrName, PCSZ szUsrPwd, BOOL bAutoRedirect, BOOL bSecure, DWORD nRedirects = 0);
    // Unlike _StartUploadContext, this takes no redirect or security arguments, so a post context
    // does not follow redirects itself.
    void _StartPostContext(HINTERNET hInternet, HINTERNET hConnection, PCSZ szUrl, DWORD dwFlags, PCSZ szReferer,
                           PCSZ szUsrName, PCSZ szUsrPwd);
    CHttpResponse* _ProceedUploadContext(DWORD nDesired);
    CHttpResponse* _ProceedPostContext(DWORD nDesired);
    void _WritePost(const BYTE* pbyBuff, DWORD cbyBuff, BOOL bIsContent);
    void _WritePost(const char* szText, BOOL bIsContent);
    void _WriteEncodedText(PCSZ szText);
    CHttpResponse* _ReleasePostResponse();
    void _EndPostContext();

    // The text in the ANSI code page (bOwned: a new buffer to free) or in UTF-8 (always a new buffer).
    char* _StringToAnsi(PCSZ szStr, BOOL& bOwned) const;
    char* _StringToUtf8(PCSZ szStr) const;

private:
    // The array has static storage, so the returned pointer stays valid after the call. Every
    // caller shares this one empty text.
    static PCSZ EmptyText()
    {
        static const CharType empty[1] = {0};
        return empty;
    }
    static PCSZ DefaultAgent();
    // field is passed by reference so that the stored pointer itself is replaced.
    void _DuplicateString(PSZ& field, PCSZ szStr);
    DWORD _WireLength(PCSZ szStr) const;
    void _ReleaseUploadFiles();
    // The handles are passed by reference so they can be reset. Each bOwn flag says whether the
    // client or the caller owns that handle.
    void _CloseOwnedHandles(HINTERNET& hRequest, HINTERNET& hConnection, BOOL bOwnConnection, HINTERNET& hInternet,
                            BOOL bOwnInternet);
    wchar_t* _QueryLocation(HINTERNET hRequest);
    void _CheckNoPostContext(const char* szText) const;
    void _TakeContext(HINTERNET& hInternet, HINTERNET& hConnection, HINTERNET& hRequest);
    // This is static and touches no member state; its result depends only on its arguments, and
    // nPort is an output.
    static DWORD _RequestFlags(BOOL bAutoRedirect, BOOL bSecure, INTERNET_PORT& nPort);

    BOOL m_bStrictFileCheck;
    PSZ m_szBoundary;
    char* m_szBoundaryA;
    BOOL m_bBoundaryAOwned;
    PSZ m_szUploadContType;
    BOOL m_bUtf8Encoding;
    UINT m_nAnsiCodePage;
    CHttpClientMap m_mapHeader;
    CHttpClientMap m_mapParam;
    PSZ m_szUserAgent;
    DWORD m_dwAccessType;
    PSZ m_szProxy;
    PSZ m_szProxyBypass;
    DWORD m_dwInternetFlags;
    PSZ m_szProxyUserName;
    PSZ m_szProxyPassword;
    CHttpPostStat m_statPreview;
    CHttpPostStat m_statLive;

    // Post-context fields.
    HANDLE* m_rghFile;
    // m_rghFile, m_rgcbFile and m_rgszMimeType are parallel arrays with m_nFiles entries each, one
    // entry per file parameter of the upload.
    DWORD* m_rgcbFile;  // file sizes fixed at the start of the upload
    char** m_rgszMimeType;
    DWORD m_nFiles;
    char* m_pbyValue;
    // This tells whether m_pbyValue must be freed, as with m_bBoundaryAOwned.
    BOOL m_bValueOwned;
    HINTERNET m_hInternet;
    // TRUE when m_hInternet came from the caller. Ending the context must then leave that handle
    // open, and m_bCallerConnection does the same for m_hConnection.
    BOOL m_bCallerInternet;
    HINTERNET m_hConnection;
    BOOL m_bCallerConnection;
    HINTERNET m_hRequest;
    DWORD m_nContextKind;
    BYTE* m_pbyReadBuff;
    // The capacity of m_pbyReadBuff, between kReadBufferSize and kMaxReadBufferSize.
    DWORD m_cbReadBuff;

    BOOL m_bSecureRedirect;
    // The caller's handle, stored by SetCancelEvent; it is not closed here.
    HANDLE m_hCancel;
};

// Tool and Encoder are paired by character width: narrow with narrow, wide with wide.
typedef CHttpClientT<CHttpToolA, CHttpEncoderA> CHttpClientA;
typedef CHttpClientT<CHttpToolW, CHttpEncoderW> CHttpClientW;

// Explicit instantiation declarations stop files that include this header from instantiating the
// members themselves. The program must provide a matching explicit instantiation definition for
// each of the two pairings.
extern template class CHttpClientT<CHttpToolA, CHttpEncoderA>;
extern template class CHttpClientT<CHttpToolW, CHttpEncoderW>;

}  // namespace Tarvo
