/*
 * Sends one POST to the printer's upload page and returns its HTTP status, following 302 answers
 * by having Run call itself. The Probe constructor turns a user and password into a Basic
 * Authorization header, and only then turns on the login check, which also sends traces to the
 * debugger. Each request opens a fresh session, connection and request through InternetHandle, so
 * all three are closed when Once returns. Ask sets the timeouts, adds the header, sends, and reads
 * the status and any Location. A redirect only chooses TLS or not from the Location's scheme; host
 * and path stay the same.
 */
#include "engine/core/WebLoginProbe.h"

#include <cstdio>
#include <string>

#include "engine/core/Base64.h"
#include "engine/core/DebugTrace.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/wininet.h"

namespace {

// The same 5000 ms serve as both the connect and the receive timeout of each request.
constexpr DWORD kProbeTimeoutMs = 5000;
// Unknown authority, revocation, wrong usage, name mismatch, expired date:
// printers carry self-made certificates.
constexpr DWORD kIgnoreCertificateProblems = 0x3380;
// Only 1023 characters are offered to the Location query, so the last character of the zero-filled
// buffer always stays a terminator.
constexpr int kLocationChars = 1024;

// A certificate error is the invalid-authority code or any code from SEC_CERT_ERRORS to
// SEC_CERT_REV_FAILED inclusive; the range test leans on WinINet's numbering of those codes.
bool IsCertificateError(DWORD error)
{
    return error == ERROR_INTERNET_INVALID_CA ||
           (error >= ERROR_INTERNET_SEC_CERT_ERRORS && error <= ERROR_INTERNET_SEC_CERT_REV_FAILED);
}

// Owns one WinINet handle and closes it when destroyed; a null handle is ignored, and copying is
// barred so no handle is closed twice. Declared in session, connection, request order, the handles
// close in reverse.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
    ~InternetHandle()
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    operator HINTERNET() const { return m_handle; }

private:
    HINTERNET m_handle;
};

// One probe's way of reporting: the login check also writes to the debugger.
class Probe {
public:
    Probe(const CString& host, const CString* user, const CString* password) : m_host(host)
    {
        // Without both pointers the probe sends no credentials, and m_loginCheck stays false.
        if (!user || !password)
            return;
        CString pair;
        pair.Format(L"%s:%s", user->GetString(), password->GetString());
        // The pair is converted to the ANSI code page before Base64, so the header carries
        // code-page bytes.
        const std::string bytes = WideToMultiByte(std::wstring(pair.GetString(), pair.GetLength()), CP_ACP);
        // One char beyond the encoded length stays zero, so c_str ends the text there.
        std::string encoded(Base64EncodedLength(bytes.size()) + 1, '\0');
        EncodeBase64(reinterpret_cast<const BYTE*>(bytes.data()), reinterpret_cast<BYTE*>(encoded.data()),
                     bytes.size());
        m_authorization = L"Authorization: Basic ";
        m_authorization += CString(encoded.c_str());
        m_authorization += L"\r\n";
        m_loginCheck = true;
    }

    // Starting from kMaxWebLoginRedirects (5), up to five redirects are followed, six requests in
    // all; a sixth 302 finds redirectsLeft at 0 and yields 0.
    int Run(bool secure, int redirectsLeft)
    {
        bool redirect = false;
        CString location;
        int status = Once(secure, &redirect, &location);
        if (!redirect)
            return status;
        if (redirectsLeft == 0)
            return 0;
        // Only the Location's scheme is used; the next request goes to the same host and path.
        return Run(SchemeIsHttps(location), redirectsLeft - 1);
    }

private:
    // One request; the status, or 0. A 302 whose Location was read sets *redirect.
    int Once(bool secure, bool* redirect, CString* location)
    {
        InternetHandle session(InternetOpenW(L"TesselDLL", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
        if (!session)
            return Failed("InternetOpen", L" Open");
        // Port 443 with TLS or port 80 without; first the caller's choice decides, later the
        // Location's scheme.
        const INTERNET_PORT port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
        InternetHandle connection(
            InternetConnectW(session, m_host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        if (!connection)
            return Failed("InternetConnect", L"InternetConnect");
        // An accept-type list holding only its terminator sends no Accept types.
        LPCWSTR noTypes[] = {nullptr};
        DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE;
        if (secure)
            flags |= INTERNET_FLAG_SECURE;  // port 443 speaks TLS
        InternetHandle request(
            HttpOpenRequestW(connection, L"POST", L"/FileDownload.cgi", nullptr, nullptr, noTypes, flags, 0));
        if (!request)
            return Failed(m_loginCheck ? "HttpOpenRequest" : "hGETRequest", L"HttpOpenRequest");
        if (m_loginCheck)
            DebugTrace(L"TesselDLL:CheckNWTWSlogin:: Started");
        const int status = Ask(request, redirect, location);
        if (m_loginCheck)
            DebugTrace(L"TesselDLL:CheckNWTWSlogin:: Finished");
        return status;
    }

    int Ask(HINTERNET request, bool* redirect, CString* location)
    {
        DWORD timeout = kProbeTimeoutMs;
        InternetSetOptionW(request, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        // Added once, so the certificate retry does not send it twice.
        if (m_loginCheck && !HttpAddRequestHeadersW(request, m_authorization, static_cast<DWORD>(-1),
                                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
            return Failed("HttpSendRequest", L"HttpSendRequest");
        // On a certificate error, the ignore flags are added to the request's own security flags
        // and the same request is sent once more; a second failure gives 0.
        if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
            if (!IsCertificateError(GetLastError()))
                return Failed("HttpSendRequest", L"HttpSendRequest");
            DWORD securityFlags = 0;
            DWORD length = sizeof securityFlags;
            // A failed query leaves the flags at 0, so only the ignore flags are then set.
            InternetQueryOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &securityFlags, &length);
            securityFlags |= kIgnoreCertificateProblems;
            InternetSetOptionW(request, INTERNET_OPTION_SECURITY_FLAGS, &securityFlags, sizeof securityFlags);
            if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0))
                return Failed("HttpSendRequest", L"HttpSendRequest");
        }
        DWORD status = 0;
        DWORD length = sizeof status;
        if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr))
            return Failed("HttpQueryInfo", L"HttpQueryInfo");
        printf("HTTP STATUS : %d\n", static_cast<int>(status));
        // Only 302 is followed; 301, 307 and other codes come back as their status.
        if (status == HTTP_STATUS_REDIRECT) {
            printf("HTTP_STATUS_REDIRECT\n");
            Trace(L"TesselDLL:CheckNWTWSloginInternet::HTTP_STATUS_REDIRECT\n");
            wchar_t buffer[kLocationChars] = {};
            // The size is in bytes: 1023 wide characters make 2046 bytes.
            DWORD size = (kLocationChars - 1) * sizeof(wchar_t);
            // A redirect that names no place leads nowhere: no answer.
            if (!HttpQueryInfoW(request, HTTP_QUERY_LOCATION, buffer, &size, nullptr))
                return 0;
            *location = buffer;
            *redirect = true;
        } else if (status == HTTP_STATUS_OK) {
            printf("HTTP_STATUS_OK\n");
            Trace(L"TesselDLL:CheckNWTWSloginInternet::HTTP_STATUS_OK\n");
        }
        // Every status is returned as it came, 401 as well as 200, so the caller decides what a
        // login answer means.
        return static_cast<int>(status);
    }

    static bool SchemeIsHttps(const CString& location)
    {
        // With all four buffers given, a Location whose parts exceed their sizes fails to crack
        // and counts as plain HTTP.
        wchar_t scheme[32] = {}, host[256] = {}, path[2084] = {}, extra[2048] = {};
        URL_COMPONENTSW parts = {};
        parts.dwStructSize = sizeof parts;
        parts.lpszScheme = scheme;
        parts.dwSchemeLength = 32;
        parts.lpszHostName = host;
        parts.dwHostNameLength = 256;
        parts.lpszUrlPath = path;
        parts.dwUrlPathLength = 2084;
        parts.lpszExtraInfo = extra;
        parts.dwExtraInfoLength = 2048;
        if (!InternetCrackUrlW(location, 0, ICU_DECODE, &parts))
            return false;
        // This is a substring test, so a scheme containing https counts as secure.
        return CString(scheme).Find(L"https") >= 0;
    }

    int Failed(const char* call, const wchar_t* debugName)
    {
        // The error is read first, before printf can change it; the result is always 0.
        const DWORD error = GetLastError();
        printf("%s() is failed : GetLastError : %d\n", call, static_cast<int>(error));
        if (m_loginCheck)
            DebugTrace(L"TesselDLL:CheckNWTWSloginInternet::%s() is failed : GetLastError : %d\n", debugName,
                       static_cast<int>(error));
        return 0;
    }

    void Trace(const wchar_t* line) const
    {
        if (m_loginCheck)
            DebugTrace(line);
    }

    // This is a reference, so the host must outlive the probe; ProbeUploadPage keeps the probe
    // only for the length of its call.
    const CString& m_host;
    CString m_authorization;
    bool m_loginCheck = false;
};

}  // namespace

int ProbeUploadPage(const CString& host, const CString* user, const CString* password, bool secure)
{
    Probe probe(host, user, password);
    return probe.Run(secure, kMaxWebLoginRedirects);
}
