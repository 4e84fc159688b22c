// Internet sessions, connections and HTTP requests on libcurl. Each request
// owns one easy handle driven by its own multi handle on the calling thread,
// so a call blocks exactly as long as the documented call would: a send until
// the answer's head is in, a write until the bytes are taken, a read until
// bytes or the end arrive. Redirects are followed here, never by libcurl.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include "internet/internet_objects.h"
#include "tessel/handle.h"
#include "win/wtext.h"

namespace tessel::platform::internet {

namespace {

constexpr size_t kReceiveWindow = 1 << 20;  // body bytes held before the transfer is paused
constexpr int kMaxAutoRedirects = 10;

void GlobalInit()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

template <class T>
std::shared_ptr<T> Lookup(HINTERNET handle)
{
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<InternetObject> object = LookupHandleAs<InternetObject>(handle);
    if (!object)
        return nullptr;
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return typed;
}

HINTERNET Register(std::shared_ptr<InternetObject> object)
{
    HINTERNET handle = RegisterHandle(std::move(object));
    if (!handle)
        SetLastError(ERROR_INTERNET_OUT_OF_HANDLES);
    return handle;
}

std::string Narrow(LPCWSTR text) { return WideToUtf8(text); }
std::string Narrow(LPCSTR text) { return text ? std::string(text) : std::string(); }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Trim(std::string text)
{
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// The request's own curl callbacks; the request is their user data.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    Request& r = *static_cast<Request*>(user);
    size_t length = size * count;
    std::string line(data, length);
    r.progressed = true;
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new answer starts (an interim 1xx answer is replaced by the final one).
        r.responseHeaders.clear();
        r.headDone = false;
        std::string rest = Trim(line);
        size_t sp1 = rest.find(' ');
        r.statusVersion = rest.substr(0, sp1);
        r.status = 0;
        r.statusText.clear();
        if (sp1 != std::string::npos) {
            size_t sp2 = rest.find(' ', sp1 + 1);
            r.status = strtol(rest.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1).c_str(),
                              nullptr, 10);
            if (sp2 != std::string::npos)
                r.statusText = rest.substr(sp2 + 1);
        }
        return length;
    }
    std::string trimmed = Trim(line);
    if (trimmed.empty()) {
        if (r.status >= 200)
            r.headDone = true;
        return length;
    }
    size_t colon = trimmed.find(':');
    if (colon == std::string::npos)
        r.responseHeaders.emplace_back(trimmed, std::string());
    else
        r.responseHeaders.emplace_back(Trim(trimmed.substr(0, colon)), Trim(trimmed.substr(colon + 1)));
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    Request& r = *static_cast<Request*>(user);
    size_t length = size * count;
    if (r.body.size() - r.bodyPos >= kReceiveWindow) {
        r.receivePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (r.bodyPos > 0 && r.bodyPos >= r.body.size() / 2) {
        r.body.erase(0, r.bodyPos);
        r.bodyPos = 0;
    }
    r.body.append(data, length);
    r.progressed = true;
    return length;
}

size_t OnUpload(char* buffer, size_t size, size_t count, void* user)
{
    Request& r = *static_cast<Request*>(user);
    size_t room = size * count;
    r.connected = true;
    if (!r.uploading) {
        // the body of HttpSendRequest
        size_t n = std::min(room, r.postBody.size() - static_cast<size_t>(r.uploadSent));
        memcpy(buffer, r.postBody.data() + r.uploadSent, n);
        r.uploadSent += n;
        r.progressed = r.progressed || n > 0;
        return n;
    }
    if (r.pendingLength == 0) {
        if (r.uploadSent >= r.uploadTotal)
            return 0;
        r.sendPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    size_t n = std::min(room, r.pendingLength);
    memcpy(buffer, r.pending, n);
    r.pending += n;
    r.pendingLength -= n;
    r.uploadSent += n;
    r.progressed = true;
    return n;
}

int OnPrereq(void* user, char*, char*, int, int)
{
    static_cast<Request*>(user)->connected = true;
    static_cast<Request*>(user)->progressed = true;
    return CURL_PREREQFUNC_OK;
}

// The request whose transfer runs on this thread; the certificate check reads its security flags.
thread_local Request* tDriving = nullptr;

int OnVerify(int ok, X509_STORE_CTX* store)
{
    Request* r = tDriving;
    if (ok || !r)
        return ok;
    int error = X509_STORE_CTX_get_error(store);
    DWORD flags = r->securityFlags;
    bool ignore = false;
    switch (error) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
        ignore = flags & SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;
        break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
        ignore = flags & SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
        break;
    case X509_V_ERR_INVALID_PURPOSE:
        ignore = flags & SECURITY_FLAG_IGNORE_WRONG_USAGE;
        break;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
        ignore = flags & SECURITY_FLAG_IGNORE_REVOCATION;
        break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        ignore = flags & SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        break;
    default:
        break;
    }
    if (ignore) {
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }
    if (!r->verifyError)
        r->verifyError = error;
    return 0;
}

CURLcode OnSslContext(CURL*, void* context, void*)
{
    SSL_CTX_set_verify(static_cast<SSL_CTX*>(context), SSL_VERIFY_PEER, OnVerify);
    return CURLE_OK;
}

DWORD CertificateError(const Request& r)
{
    switch (r.verifyError) {
    case 0:
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;  // only the host name check fails without a chain error
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case X509_V_ERR_CERT_REVOKED:
        return ERROR_INTERNET_SEC_CERT_REV_FAILED;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
        return ERROR_INTERNET_SEC_CERT_NO_REV;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return ERROR_INTERNET_INVALID_CA;
    default:
        return ERROR_INTERNET_SEC_CERT_ERRORS;
    }
}

DWORD TransferError(const Request& r)
{
    switch (r.result) {
    case CURLE_OK:
        return ERROR_INTERNET_CONNECTION_ABORTED;  // ended where more was due
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_PEER_FAILED_VERIFICATION:
        return CertificateError(r);
    case CURLE_SSL_CONNECT_ERROR:
        return r.verifyError ? CertificateError(r) : ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_WEIRD_SERVER_REPLY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Runs the transfer until done() holds or it ends. A transfer that shows no
// activity for `idleMs` (`connectMs` while the connection is being made) fails
// with ERROR_INTERNET_TIMEOUT; one that ends with an error fails with its
// internet error, unless done() already holds.
bool Drive(Request& r, const std::function<bool()>& done, DWORD idleMs, DWORD connectMs = 0)
{
    Request* outer = tDriving;
    tDriving = &r;
    auto last = std::chrono::steady_clock::now();
    bool ok = true;
    while (!done() && !r.transferDone) {
        int running = 0;
        curl_multi_perform(r.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(r.multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                r.transferDone = true;
                r.result = message->data.result;
            }
        }
        if (done() || r.transferDone)
            break;
        auto now = std::chrono::steady_clock::now();
        if (r.progressed) {
            r.progressed = false;
            last = now;
        } else if (DWORD limit = r.connected ? idleMs : std::max(connectMs, idleMs);
                   limit != INFINITE &&
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count() > limit) {
            SetLastError(ERROR_INTERNET_TIMEOUT);
            ok = false;
            break;
        }
        curl_multi_poll(r.multi, nullptr, 0, 20, nullptr);
    }
    tDriving = outer;
    if (ok && !done()) {
        SetLastError(TransferError(r));
        ok = false;
    }
    return ok;
}

std::string Escape(const std::string& object)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : object) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Where a request goes: scheme, host and port, and the request target sent as it is.
struct Target {
    std::string base;    // "http://host:port"
    std::string object;  // "/path?query", sent verbatim (a fragment included)
    std::string Url() const { return base + object; }
};

Target MakeTarget(const Request& r)
{
    bool secure = r.flags & INTERNET_FLAG_SECURE;
    INTERNET_PORT port = r.connection->port;
    if (port == INTERNET_INVALID_PORT_NUMBER)
        port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    std::string host = r.connection->host;
    if (host.find(':') != std::string::npos && host.front() != '[')
        host = "[" + host + "]";
    std::string object = r.objectName.empty() ? "/" : r.objectName;
    if (object.front() != '/')
        object = "/" + object;
    return Target{std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port), Escape(object)};
}

const std::string* FindHeader(const HeaderList& headers, const std::string& name, DWORD index)
{
    DWORD seen = 0;
    for (const auto& [n, v] : headers) {
        if (EqualNoCase(n, name) && seen++ == index)
            return &v;
    }
    return nullptr;
}

bool HasHeader(const HeaderList& headers, const char* name)
{
    return FindHeader(headers, name, 0) != nullptr;
}

// Starts a transfer of the request to `url`; `upload` selects the stepwise body.
bool StartTransfer(Request& r, const Target& target, bool upload)
{
    r.ResetTransfer();
    r.url = target.Url();
    r.easy = curl_easy_init();
    r.multi = curl_multi_init();
    if (!r.easy || !r.multi) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    CURL* e = r.easy;
    r.base = target.base;
    r.target = target.object;
    curl_easy_setopt(e, CURLOPT_URL, (r.base + "/").c_str());
    curl_easy_setopt(e, CURLOPT_REQUEST_TARGET, r.target.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                     r.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrereq);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &r);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.timeouts.connect));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, (r.securityFlags & SECURITY_FLAG_IGNORE_CERT_CN_INVALID) ? 0L : 2L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(e, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    if (!r.connection->session->agent.empty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, r.connection->session->agent.c_str());
    if (!r.referrer.empty())
        curl_easy_setopt(e, CURLOPT_REFERER, r.referrer.c_str());
    if (!r.connection->userName.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, r.connection->userName.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, r.connection->password.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    }

    bool hasBody = upload || !r.postBody.empty();
    if (hasBody) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, OnUpload);
        curl_easy_setopt(e, CURLOPT_READDATA, &r);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(upload ? r.uploadTotal : r.postBody.size()));
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
    } else if (r.verb == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        if (r.verb != "GET")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
    }
    r.uploading = upload;

    // Only the headers the caller gave, as the documented call sends them.
    curl_slist* lines = nullptr;
    std::string accept;
    for (const std::string& type : r.acceptTypes)
        accept += (accept.empty() ? "" : ", ") + type;
    if (!HasHeader(r.requestHeaders, "Accept"))
        lines = curl_slist_append(lines, accept.empty() ? "Accept:" : ("Accept: " + accept).c_str());
    lines = curl_slist_append(lines, "Expect:");
    if (hasBody && !HasHeader(r.requestHeaders, "Content-Type"))
        lines = curl_slist_append(lines, "Content-Type:");
    for (const auto& [name, value] : r.requestHeaders)
        lines = curl_slist_append(lines, (value.empty() ? name + ";" : name + ": " + value).c_str());
    r.headerLines = lines;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, lines);

    if (curl_multi_add_handle(r.multi, e) != CURLM_OK) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return false;
    }
    return true;
}

bool WaitForHead(Request& r)
{
    curl_easy_pause(r.easy, CURLPAUSE_CONT);
    return Drive(r, [&] { return r.headDone; }, r.timeouts.receive, r.timeouts.connect);
}

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Follows redirects as the documented call does when INTERNET_FLAG_NO_AUTO_REDIRECT is absent.
bool FollowRedirects(Request& r)
{
    for (int hop = 0; hop < kMaxAutoRedirects; ++hop) {
        if ((r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) || !IsRedirect(r.status) ||
            (r.verb != "GET" && r.verb != "HEAD"))
            return true;
        const std::string* location = FindHeader(r.responseHeaders, "Location", 0);
        if (!location || location->empty())
            return true;
        // The Location relative to the current URL, split into base and target.
        CURLU* u = curl_url();
        char *scheme = nullptr, *host = nullptr, *port = nullptr, *path = nullptr, *query = nullptr;
        bool resolved = u && curl_url_set(u, CURLUPART_URL, r.url.c_str(), 0) == CURLUE_OK &&
                        curl_url_set(u, CURLUPART_URL, location->c_str(), 0) == CURLUE_OK &&
                        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
                        curl_url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK;
        Target next;
        if (resolved) {
            next.base = std::string(scheme) + "://" + host + ":" + port;
            next.object = path;
            if (curl_url_get(u, CURLUPART_QUERY, &query, 0) == CURLUE_OK && query)
                next.object += std::string("?") + query;
        }
        for (char* part : {scheme, host, port, path, query})
            curl_free(part);
        curl_url_cleanup(u);
        if (!resolved) {
            SetLastError(ERROR_HTTP_REDIRECT_FAILED);
            return false;
        }
        r.postBody.clear();
        if (!StartTransfer(r, next, false) || !WaitForHead(r))
            return false;
    }
    return true;
}

template <class Char>
bool SendRequest(HINTERNET handle, const Char* headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);

bool AddHeaders(Request& r, const std::string& text, DWORD modifiers)
{
    size_t start = 0;
    bool any = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            SetLastError(ERROR_HTTP_INVALID_HEADER);
            return false;
        }
        std::string name = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        auto existing = std::find_if(r.requestHeaders.begin(), r.requestHeaders.end(),
                                     [&](const auto& h) { return EqualNoCase(h.first, name); });
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            if (existing == r.requestHeaders.end()) {
                if (!(modifiers & HTTP_ADDREQ_FLAG_ADD)) {
                    SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
                    return false;
                }
            } else {
                r.requestHeaders.erase(existing);
                if (value.empty())
                    continue;  // replacing with nothing removes the header
            }
        } else if ((modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && existing != r.requestHeaders.end()) {
            SetLastError(ERROR_HTTP_HEADER_ALREADY_EXISTS);
            return false;
        } else if ((modifiers & (HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA | HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON)) &&
                   existing != r.requestHeaders.end()) {
            existing->second += (modifiers & HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON) ? "; " : ", ";
            existing->second += value;
            any = true;
            continue;
        }
        r.requestHeaders.emplace_back(name, value);
        any = true;
    }
    (void)any;
    return true;
}

std::string HeaderText(const char* text, DWORD length)
{
    if (!text)
        return std::string();
    return length == static_cast<DWORD>(-1) ? std::string(text) : std::string(text, strnlen(text, length));
}

std::string HeaderText(const wchar_t* text, DWORD length)
{
    if (!text)
        return std::string();
    return length == static_cast<DWORD>(-1) ? WideToUtf8(text) : WideToUtf8(std::wstring_view(text, wcsnlen(text, length)));
}

template <class Char>
bool SendRequest(HINTERNET handle, const Char* headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> guard(r->lock);
    if (headers && !AddHeaders(*r, HeaderText(headers, headersLength), HTTP_ADDREQ_FLAG_ADD))
        return false;
    r->postBody.assign(optional && optionalLength ? static_cast<const char*>(optional) : "",
                       optional ? optionalLength : 0);
    bool ok = StartTransfer(*r, MakeTarget(*r), false) && WaitForHead(*r) && FollowRedirects(*r);
    if (!ok)
        r->ResetTransfer();
    return ok;
}

template <class Buffers>
bool SendRequestEx(HINTERNET handle, Buffers* in)
{
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> guard(r->lock);
    if (in && in->lpcszHeader && !AddHeaders(*r, HeaderText(in->lpcszHeader, in->dwHeadersLength), HTTP_ADDREQ_FLAG_ADD))
        return false;
    r->postBody.clear();
    r->uploadTotal = in ? in->dwBufferTotal : 0;
    bool ok = StartTransfer(*r, MakeTarget(*r), true) &&
              Drive(*r, [&] { return r->connected || r->headDone; }, r->timeouts.send, r->timeouts.connect);
    if (ok && in && in->lpvBuffer && in->dwBufferLength) {
        r->pending = static_cast<const char*>(in->lpvBuffer);
        r->pendingLength = in->dwBufferLength;
        curl_easy_pause(r->easy, CURLPAUSE_CONT);
        ok = Drive(*r, [&] { return r->pendingLength == 0; }, r->timeouts.send);
        r->pending = nullptr;
        r->pendingLength = 0;
    }
    if (!ok)
        r->ResetTransfer();
    return ok;
}

bool EndRequest(HINTERNET handle)
{
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> guard(r->lock);
    if (!r->easy || !r->uploading) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    if (r->uploadSent < r->uploadTotal) {
        // The announced body is incomplete: the server would wait for the rest.
        r->ResetTransfer();
        SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
        return false;
    }
    bool ok = WaitForHead(*r);
    if (!ok)
        r->ResetTransfer();
    return ok;
}

// The text options a handle keeps (user names, passwords, the agent), or null.
std::string* TextOption(InternetObject& object, DWORD option)
{
    if (auto* c = dynamic_cast<Connection*>(&object)) {
        switch (option) {
        case INTERNET_OPTION_USERNAME: return &c->userName;
        case INTERNET_OPTION_PASSWORD: return &c->password;
        case INTERNET_OPTION_PROXY_USERNAME: return &c->proxyUserName;
        case INTERNET_OPTION_PROXY_PASSWORD: return &c->proxyPassword;
        default: return nullptr;
        }
    }
    if (auto* s = dynamic_cast<Session*>(&object)) {
        switch (option) {
        case INTERNET_OPTION_USER_AGENT: return &s->agent;
        case INTERNET_OPTION_PROXY_USERNAME: return &s->proxyUserName;
        case INTERNET_OPTION_PROXY_PASSWORD: return &s->proxyPassword;
        default: return nullptr;
        }
    }
    return nullptr;
}

std::string QueryOptionText(InternetObject& object, DWORD option, bool* known)
{
    *known = true;
    if (std::string* text = TextOption(object, option))
        return *text;
    if (auto* r = dynamic_cast<const Request*>(&object)) {
        if (option == INTERNET_OPTION_URL)
            return r->url.empty() ? MakeTarget(*r).Url() : r->url;
    }
    *known = false;
    return std::string();
}

DWORD* TimeoutField(InternetObject& object, DWORD option)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        return &object.timeouts.connect;
    case INTERNET_OPTION_SEND_TIMEOUT:
        return &object.timeouts.send;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        return &object.timeouts.receive;
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
        return &object.timeouts.dataSend;
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
        return &object.timeouts.dataReceive;
    default:
        return nullptr;
    }
}

template <class Char>
bool SetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length)
{
    std::shared_ptr<InternetObject> object = Lookup<InternetObject>(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->lock);
    if (DWORD* field = TimeoutField(*object, option)) {
        if (!buffer || length < sizeof(DWORD)) {
            SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
            return false;
        }
        memcpy(field, buffer, sizeof(DWORD));
        return true;
    }
    if (option == INTERNET_OPTION_SECURITY_FLAGS) {
        auto* r = dynamic_cast<Request*>(object.get());
        if (!r) {
            SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
            return false;
        }
        if (!buffer || length < sizeof(DWORD)) {
            SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
            return false;
        }
        DWORD flags;
        memcpy(&flags, buffer, sizeof flags);
        r->securityFlags = flags & ~SECURITY_FLAG_SECURE;
        return true;
    }
    std::string* text = TextOption(*object, option);
    if (!text) {
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return false;
    }
    const Char* chars = static_cast<const Char*>(buffer);
    size_t count = 0;
    while (chars && count < length && chars[count])
        ++count;
    if constexpr (sizeof(Char) == 1)
        text->assign(chars ? chars : "", count);
    else
        *text = WideToUtf8(std::wstring_view(chars ? chars : L"", count));
    return true;
}

template <class Char>
bool QueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length)
{
    if (!length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::shared_ptr<InternetObject> object = Lookup<InternetObject>(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->lock);
    DWORD number = 0;
    bool numeric = true;
    if (DWORD* field = TimeoutField(*object, option)) {
        number = *field;
    } else if (option == INTERNET_OPTION_HANDLE_TYPE) {
        number = object->HandleType();
    } else if (option == INTERNET_OPTION_SECURITY_FLAGS) {
        auto* r = dynamic_cast<Request*>(object.get());
        if (!r) {
            SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
            return false;
        }
        number = r->securityFlags | ((r->flags & INTERNET_FLAG_SECURE) ? SECURITY_FLAG_SECURE : 0);
    } else {
        numeric = false;
    }
    if (numeric) {
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        memcpy(buffer, &number, sizeof number);
        *length = sizeof(DWORD);
        return true;
    }
    bool known = false;
    std::string text = QueryOptionText(*object, option, &known);
    if (!known) {
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return false;
    }
    std::basic_string<Char> out;
    if constexpr (sizeof(Char) == 1)
        out = text;
    else
        out = Utf8ToWide(text);
    // Text options: the length is in characters, the terminator counted when asking.
    if (!buffer || *length < out.size() + 1) {
        *length = static_cast<DWORD>(out.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    memcpy(buffer, out.c_str(), (out.size() + 1) * sizeof(Char));
    *length = static_cast<DWORD>(out.size());
    return true;
}

const char* StandardHeaderName(DWORD level)
{
    switch (level) {
    case HTTP_QUERY_MIME_VERSION: return "MIME-Version";
    case HTTP_QUERY_CONTENT_TYPE: return "Content-Type";
    case HTTP_QUERY_CONTENT_TRANSFER_ENCODING: return "Content-Transfer-Encoding";
    case HTTP_QUERY_CONTENT_ID: return "Content-ID";
    case HTTP_QUERY_CONTENT_DESCRIPTION: return "Content-Description";
    case HTTP_QUERY_CONTENT_LENGTH: return "Content-Length";
    case HTTP_QUERY_CONTENT_LANGUAGE: return "Content-Language";
    case HTTP_QUERY_ALLOW: return "Allow";
    case HTTP_QUERY_PUBLIC: return "Public";
    case HTTP_QUERY_DATE: return "Date";
    case HTTP_QUERY_EXPIRES: return "Expires";
    case HTTP_QUERY_LAST_MODIFIED: return "Last-Modified";
    case HTTP_QUERY_URI: return "URI";
    case HTTP_QUERY_DERIVED_FROM: return "Derived-From";
    case HTTP_QUERY_COST: return "Cost";
    case HTTP_QUERY_LINK: return "Link";
    case HTTP_QUERY_PRAGMA: return "Pragma";
    case HTTP_QUERY_CONNECTION: return "Connection";
    case HTTP_QUERY_ACCEPT: return "Accept";
    case HTTP_QUERY_CONTENT_ENCODING: return "Content-Encoding";
    case HTTP_QUERY_LOCATION: return "Location";
    case HTTP_QUERY_SERVER: return "Server";
    case HTTP_QUERY_WWW_AUTHENTICATE: return "WWW-Authenticate";
    case HTTP_QUERY_SET_COOKIE: return "Set-Cookie";
    case HTTP_QUERY_TRANSFER_ENCODING: return "Transfer-Encoding";
    default: return nullptr;
    }
}

// HttpQueryInfo for both widths: the answer as narrow text, then copied out.
template <class Char>
bool QueryInfo(HINTERNET handle, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index)
{
    if (!length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> guard(r->lock);
    DWORD modifiers = level & HTTP_QUERY_MODIFIER_FLAGS_MASK;
    DWORD which = level & HTTP_QUERY_HEADER_MASK;
    bool requestSide = modifiers & HTTP_QUERY_FLAG_REQUEST_HEADERS;
    if (modifiers & HTTP_QUERY_FLAG_SYSTEMTIME) {
        SetLastError(ERROR_HTTP_INVALID_QUERY_REQUEST);
        return false;
    }
    if (!requestSide && !r->headDone) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    const HeaderList& headers = requestSide ? r->requestHeaders : r->responseHeaders;
    DWORD occurrence = index ? *index : 0;
    bool indexed = false;
    std::string value;
    if (which == HTTP_QUERY_STATUS_CODE && !requestSide) {
        value = std::to_string(r->status);
    } else if (which == HTTP_QUERY_STATUS_TEXT && !requestSide) {
        value = r->statusText;
    } else if (which == HTTP_QUERY_VERSION && !requestSide) {
        value = r->statusVersion;
    } else if (which == HTTP_QUERY_REQUEST_METHOD) {
        value = r->verb;
    } else if (which == HTTP_QUERY_RAW_HEADERS || which == HTTP_QUERY_RAW_HEADERS_CRLF) {
        std::string separator = which == HTTP_QUERY_RAW_HEADERS ? std::string(1, '\0') : std::string("\r\n");
        if (requestSide)
            value = r->verb + " " + r->objectName + " " + r->version + separator;
        else
            value = r->statusVersion + " " + std::to_string(r->status) +
                    (r->statusText.empty() ? "" : " " + r->statusText) + separator;
        for (const auto& [n, v] : headers)
            value += n + ": " + v + separator;
        value += separator;
    } else {
        std::string name;
        if (which == HTTP_QUERY_CUSTOM) {
            if (!buffer) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            const Char* chars = static_cast<const Char*>(buffer);
            size_t count = 0;
            while (count * sizeof(Char) < *length && chars[count])
                ++count;
            if constexpr (sizeof(Char) == 1)
                name.assign(chars, count);
            else
                name = WideToUtf8(std::wstring_view(chars, count));
        } else if (const char* standard = StandardHeaderName(which)) {
            name = standard;
        } else {
            SetLastError(ERROR_HTTP_INVALID_QUERY_REQUEST);
            return false;
        }
        const std::string* found = FindHeader(headers, name, occurrence);
        if (!found) {
            SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
            return false;
        }
        value = *found;
        indexed = true;
    }

    if (modifiers & HTTP_QUERY_FLAG_NUMBER) {
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        DWORD number = static_cast<DWORD>(strtoul(value.c_str(), nullptr, 10));
        memcpy(buffer, &number, sizeof number);
        *length = sizeof(DWORD);
    } else {
        std::basic_string<Char> out;
        if constexpr (sizeof(Char) == 1)
            out = value;
        else
            out = Utf8ToWide(value);
        DWORD needed = static_cast<DWORD>((out.size() + 1) * sizeof(Char));
        if (!buffer || *length < needed) {
            *length = needed;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        memcpy(buffer, out.data(), out.size() * sizeof(Char));
        static_cast<Char*>(buffer)[out.size()] = 0;
        *length = static_cast<DWORD>(out.size() * sizeof(Char));
    }
    if (index && indexed)
        *index = occurrence + 1;
    return true;
}

}  // namespace

Request::~Request()
{
    ResetTransfer();
}

void Request::ResetTransfer()
{
    if (multi && easy)
        curl_multi_remove_handle(multi, easy);
    if (easy)
        curl_easy_cleanup(easy);
    if (multi)
        curl_multi_cleanup(multi);
    if (headerLines)
        curl_slist_free_all(headerLines);
    easy = nullptr;
    multi = nullptr;
    headerLines = nullptr;
    connected = headDone = transferDone = progressed = hostMismatch = false;
    result = CURLE_OK;
    verifyError = 0;
    status = 0;
    statusVersion.clear();
    statusText.clear();
    responseHeaders.clear();
    body.clear();
    bodyPos = 0;
    receivePaused = false;
    uploading = false;
    uploadSent = 0;
    pending = nullptr;
    pendingLength = 0;
    sendPaused = false;
}

}  // namespace tessel::platform::internet

using namespace tessel::platform;
using namespace tessel::platform::internet;

namespace {

template <class Char>
HINTERNET Open(const Char* agent, DWORD accessType, DWORD flags)
{
    GlobalInit();
    auto session = std::make_shared<Session>();
    session->agent = Narrow(agent);
    session->accessType = accessType;
    session->flags = flags;
    return Register(session);
}

template <class Char>
HINTERNET Connect(HINTERNET internet, const Char* server, INTERNET_PORT port, const Char* user, const Char* password,
                  DWORD service)
{
    std::shared_ptr<Session> session = Lookup<Session>(internet);
    if (!session)
        return nullptr;
    if (service != INTERNET_SERVICE_HTTP) {
        SetLastError(ERROR_INTERNET_INVALID_OPERATION);
        return nullptr;
    }
    if (!server || !server[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>();
    {
        std::lock_guard<std::mutex> guard(session->lock);
        connection->timeouts = session->timeouts;
    }
    connection->session = session;
    connection->host = Narrow(server);
    connection->port = port;
    connection->userName = Narrow(user);
    connection->password = Narrow(password);
    return Register(connection);
}

template <class Char>
HINTERNET OpenRequest(HINTERNET connect, const Char* verb, const Char* object, const Char* version,
                      const Char* referrer, const Char** accept, DWORD flags)
{
    std::shared_ptr<Connection> connection = Lookup<Connection>(connect);
    if (!connection)
        return nullptr;
    auto r = std::make_shared<Request>();
    {
        std::lock_guard<std::mutex> guard(connection->lock);
        r->timeouts = connection->timeouts;
    }
    r->connection = connection;
    if (verb && verb[0])
        r->verb = Narrow(verb);
    if (object && object[0])
        r->objectName = Narrow(object);
    if (version && version[0])
        r->version = Narrow(version);
    r->referrer = Narrow(referrer);
    for (; accept && *accept; ++accept)
        r->acceptTypes.push_back(Narrow(*accept));
    r->flags = flags;
    if (flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID)
        r->securityFlags |= SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    if (flags & INTERNET_FLAG_IGNORE_CERT_DATE_INVALID)
        r->securityFlags |= SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;
    return Register(r);
}

template <class Char>
BOOL AddRequestHeaders(HINTERNET request, const Char* headers, DWORD length, DWORD modifiers)
{
    std::shared_ptr<Request> r = Lookup<Request>(request);
    if (!r)
        return FALSE;
    if (!headers) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(r->lock);
    return AddHeaders(*r, HeaderText(headers, length), modifiers);
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR, LPCSTR, DWORD flags)
{
    return Open(agent, accessType, flags);
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD flags)
{
    return Open(agent, accessType, flags);
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD, DWORD_PTR)
{
    return Connect(internet, serverName, port, userName, password, service);
}

HINTERNET InternetConnectW(HINTERNET internet, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD, DWORD_PTR)
{
    return Connect(internet, serverName, port, userName, password, service);
}

HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version, LPCSTR referrer,
                           LPCSTR* acceptTypes, DWORD flags, DWORD_PTR)
{
    return OpenRequest(connect, verb, objectName, version, referrer, acceptTypes, flags);
}

HINTERNET HttpOpenRequestW(HINTERNET connect, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR)
{
    return OpenRequest(connect, verb, objectName, version, referrer, acceptTypes, flags);
}

BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD headersLength, DWORD modifiers)
{
    return AddRequestHeaders(request, headers, headersLength, modifiers);
}

BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers)
{
    return AddRequestHeaders(request, headers, headersLength, modifiers);
}

BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    return SendRequest(request, headers, headersLength, optional, optionalLength);
}

BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    return SendRequest(request, headers, headersLength, optional, optionalLength);
}

BOOL HttpSendRequestExA(HINTERNET request, LPINTERNET_BUFFERSA buffersIn, LPINTERNET_BUFFERSA, DWORD, DWORD_PTR)
{
    return SendRequestEx(request, buffersIn);
}

BOOL HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW buffersIn, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    return SendRequestEx(request, buffersIn);
}

BOOL InternetWriteFile(HINTERNET file, LPCVOID buffer, DWORD toWrite, LPDWORD written)
{
    if (!written || (!buffer && toWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *written = 0;
    std::shared_ptr<Request> r = Lookup<Request>(file);
    if (!r)
        return FALSE;
    std::lock_guard<std::mutex> guard(r->lock);
    if (!r->easy || !r->uploading) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    if (r->transferDone) {
        SetLastError(TransferError(*r));
        return FALSE;
    }
    if (toWrite > r->uploadTotal - r->uploadSent) {
        SetLastError(ERROR_INVALID_PARAMETER);  // more than the announced body
        return FALSE;
    }
    r->pending = static_cast<const char*>(buffer);
    r->pendingLength = toWrite;
    curl_easy_pause(r->easy, CURLPAUSE_CONT);
    bool ok = Drive(*r, [&] { return r->pendingLength == 0; }, r->timeouts.send);
    *written = toWrite - static_cast<DWORD>(r->pendingLength);
    r->pending = nullptr;
    r->pendingLength = 0;
    return ok;
}

BOOL HttpEndRequestA(HINTERNET request, LPINTERNET_BUFFERSA, DWORD, DWORD_PTR)
{
    return EndRequest(request);
}

BOOL HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    return EndRequest(request);
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    return QueryInfo<char>(request, infoLevel, buffer, bufferLength, index);
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    return QueryInfo<wchar_t>(request, infoLevel, buffer, bufferLength, index);
}

namespace {

// Waits until body bytes are held or the body has ended.
bool WaitForBody(Request& r)
{
    if (!r.headDone) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    if (r.body.size() > r.bodyPos || r.transferDone) {
        if (r.transferDone && r.result != CURLE_OK && r.body.size() == r.bodyPos) {
            SetLastError(TransferError(r));
            return false;
        }
        return true;
    }
    if (r.receivePaused) {
        r.receivePaused = false;
        curl_easy_pause(r.easy, CURLPAUSE_CONT);
    }
    bool ok = Drive(r, [&] { return r.body.size() > r.bodyPos; }, r.timeouts.receive);
    if (!ok && r.transferDone && r.result == CURLE_OK)
        return true;  // the body ended
    return ok;
}

}  // namespace

BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD available, DWORD, DWORD_PTR)
{
    if (!available) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<Request> r = Lookup<Request>(file);
    if (!r)
        return FALSE;
    std::lock_guard<std::mutex> guard(r->lock);
    if (!WaitForBody(*r))
        return FALSE;
    *available = static_cast<DWORD>(std::min<size_t>(r->body.size() - r->bodyPos, 0xFFFFFFFFu));
    return TRUE;
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    if (!read || (!buffer && toRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *read = 0;
    std::shared_ptr<Request> r = Lookup<Request>(file);
    if (!r)
        return FALSE;
    std::lock_guard<std::mutex> guard(r->lock);
    if (toRead == 0)
        return TRUE;
    if (!WaitForBody(*r))
        return FALSE;
    size_t n = std::min<size_t>(toRead, r->body.size() - r->bodyPos);
    memcpy(buffer, r->body.data() + r->bodyPos, n);
    r->bodyPos += n;
    *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    if (!Lookup<InternetObject>(handle))
        return FALSE;
    return CloseHandle(handle);
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    return SetOption<char>(handle, option, buffer, bufferLength);
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    return SetOption<wchar_t>(handle, option, buffer, bufferLength);
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    return QueryOption<char>(handle, option, buffer, bufferLength);
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    return QueryOption<wchar_t>(handle, option, buffer, bufferLength);
}
