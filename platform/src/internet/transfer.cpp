// The transfer driver of the internet layer. Each request owns one easy
// handle driven by its own multi handle on the calling thread, so a call
// blocks exactly as long as the documented call would: a send until the
// answer's head is in, a write until the bytes are taken, a read until bytes
// or the end arrive. Redirects are followed here, never by libcurl.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>

#include "internet/internet_internal.h"

namespace tessel::platform::internet {

namespace {

// Once the unread body (body.size() - bodyPos) reaches 1 MiB, OnBody pauses receiving until
// WaitForBody resumes it.
constexpr size_t kReceiveWindow = 1 << 20;  // body bytes held before the transfer is paused
// FollowRedirects starts at most this many new transfers for one request.
constexpr int kMaxAutoRedirects = 10;

// The request's own curl callbacks; the request is their user data.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    // libcurl calls this once for each head line, including the status line and the empty line
    // that ends the head. Returning the full length accepts the line.
    Request& r = *static_cast<Request*>(user);
    size_t length = size * count;
    std::string line(data, length);
    r.progressed = true;
    // A status line clears the headers and headDone, so the headers of a 100 Continue answer do
    // not mix with those of the final answer.
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new answer starts (an interim 1xx answer is replaced by the final one).
        r.responseHeaders.clear();
        r.headDone = false;
        // For example, "HTTP/1.1 404 Not Found\r\n" gives version "HTTP/1.1", status 404 and text
        // "Not Found". "HTTP/2 200" has no second space, so it gives status 200 with empty text.
        std::string rest = Trim(line);
        size_t sp1 = rest.find(' ');
        r.statusVersion = rest.substr(0, sp1);
        r.status = 0;
        r.statusText.clear();
        if (sp1 != std::string::npos) {
            size_t sp2 = rest.find(' ', sp1 + 1);
            r.status =
                strtol(rest.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1).c_str(),
                       nullptr, 10);
            if (sp2 != std::string::npos)
                r.statusText = rest.substr(sp2 + 1);
        }
        return length;
    }
    std::string trimmed = Trim(line);
    // Only a final status marks the head as done. After a 1xx head, waiters keep waiting for the
    // head that follows it.
    if (trimmed.empty()) {
        if (r.status >= 200)
            r.headDone = true;
        return length;
    }
    size_t colon = trimmed.find(':');
    // A line without a colon is kept as a name with an empty value. Names and values are stored
    // trimmed.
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
    // Pausing makes libcurl hold this chunk and deliver it again after CURLPAUSE_CONT.
    // receivePaused tells WaitForBody to resume.
    if (r.body.size() - r.bodyPos >= kReceiveWindow) {
        r.receivePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Bytes already read are dropped once they make up at least half the buffer. For example, with
    // 1000 bytes and bodyPos 600, the 600 read bytes are erased and bodyPos becomes 0, leaving
    // 400.
    if (r.bodyPos > 0 && r.bodyPos >= r.body.size() / 2) {
        r.body.erase(0, r.bodyPos);
        r.bodyPos = 0;
    }
    r.body.append(data, length);
    r.progressed = true;
    return length;
}

// This has two sources. It either sends the whole postBody of HttpSendRequest, or it streams
// pieces that a later write supplies through pending and pendingLength.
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
    // With no piece pending, the body ends only when uploadTotal bytes have gone out. Otherwise
    // the upload pauses until a write supplies more data.
    if (r.pendingLength == 0) {
        if (r.uploadSent >= r.uploadTotal)
            return 0;
        r.sendPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    // The piece is read straight from the caller's memory. That memory must stay valid until
    // pendingLength reaches 0.
    size_t n = std::min(room, r.pendingLength);
    memcpy(buffer, r.pending, n);
    r.pending += n;
    r.pendingLength -= n;
    r.uploadSent += n;
    r.progressed = true;
    return n;
}

// libcurl calls this after the connection is made and before the request is sent. Setting
// connected makes Drive switch from the connect limit to the idle limit.
int OnPrereq(void* user, char*, char*, int, int)
{
    static_cast<Request*>(user)->connected = true;
    static_cast<Request*>(user)->progressed = true;
    return CURL_PREREQFUNC_OK;
}

// The request whose transfer runs on this thread.
thread_local Request* tDriving = nullptr;

// Percent-encodes control bytes, space, bytes of 0x7F and above, and the listed characters. '%',
// '?', '/' and '#' pass through unchanged, so an already escaped path or query stays as given. For
// example, "/a b" becomes "/a%20b", and byte 0xE9 becomes "%E9".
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

bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Gives the request whose Drive loop runs on this thread, or nullptr when none does.
Request* DrivenRequest()
{
    return tDriving;
}

// Maps a libcurl result to a WinINet error. CURLE_OK arrives here when the transfer finished
// before the awaited condition held, for example a connection that closed before the head was
// complete.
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
        // A failed handshake counts as a certificate error only when a verify error was recorded.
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

// Pumps the request's multi handle on the calling thread. It stops when done() holds, the transfer
// finishes, the request is abandoned, or a limit passes, and it returns true only if done() holds.
// idleMs bounds time without progress once connected; before that the larger of connectMs and
// idleMs applies. wholeMs counts from the moment the request has gone out whole.
bool Drive(Request& r, const std::function<bool()>& done, DWORD idleMs, DWORD connectMs, DWORD wholeMs)
{
    using Clock = std::chrono::steady_clock;
    auto over = [](Clock::time_point since, Clock::time_point now, DWORD limit) {
        // INFINITE disables a limit. For example, a limit of 30000 is passed after 30001 ms.
        return limit != INFINITE && std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count() > limit;
    };
    // The outer driven request is saved and restored, so a nested Drive on the same thread leaves
    // DrivenRequest as it found it.
    Request* outer = tDriving;
    tDriving = &r;
    auto last = Clock::now();
    std::optional<Clock::time_point> sentAt;  // when the request had gone out whole
    bool ok = true;
    while (!done() && !r.transferDone) {
        if (r.Abandoned()) {
            SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
            ok = false;
            break;
        }
        int running = 0;
        curl_multi_perform(r.multi, &running);
        int queued = 0;
        // Every queued message is drained. The multi handle holds only this easy handle, so any
        // CURLMSG_DONE belongs to this transfer.
        while (CURLMsg* message = curl_multi_info_read(r.multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                r.transferDone = true;
                r.result = message->data.result;
            }
        }
        // Checking again after the callbacks have run avoids a poll wait, or a false timeout, once
        // the condition already holds.
        if (done() || r.transferDone)
            break;
        auto now = Clock::now();
        // With no body, postBody.size() is 0, so the request counts as sent as soon as it is
        // connected.
        const bool sent = r.uploadSent >= (r.uploading ? r.uploadTotal : r.postBody.size());
        if (r.connected && sent && !sentAt)
            sentAt = now;
        if (r.progressed) {
            r.progressed = false;
            last = now;
        } else if (over(last, now, r.connected ? idleMs : std::max(connectMs, idleMs))) {
            SetLastError(ERROR_INTERNET_TIMEOUT);
            ok = false;
            break;
        }
        if (sentAt && over(*sentAt, now, wholeMs)) {
            SetLastError(ERROR_INTERNET_TIMEOUT);
            ok = false;
            break;
        }
        // Waits at most 20 ms, which bounds how late a cancellation or a timeout is noticed.
        curl_multi_poll(r.multi, nullptr, 0, 20, nullptr);
    }
    tDriving = outer;
    // A loop that ended because the transfer finished, without done(), gets its error from the
    // libcurl result. An error set inside the loop is kept, because ok is already false.
    if (ok && !done()) {
        SetLastError(TransferError(r));
        ok = false;
    }
    return ok;
}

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

// Frees any earlier handles and clears all response state first, so the same request can start
// again for a redirect.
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
    // The URL carries only the base. CURLOPT_REQUEST_TARGET puts the escaped object into the
    // request line as it is, without libcurl parsing the path.
    curl_easy_setopt(e, CURLOPT_URL, (r.base + "/").c_str());
    curl_easy_setopt(e, CURLOPT_REQUEST_TARGET, r.target.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy string turns off proxy use in libcurl, including proxies named by environment
    // variables.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, r.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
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
    // Turning off session caching and connection reuse gives each transfer a new connection and a
    // full handshake.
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

    // CURLOPT_UPLOAD on its own would send PUT, so CURLOPT_CUSTOMREQUEST keeps the caller's verb.
    // The size set here goes out as the Content-Length.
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
    // This is set after ResetTransfer has cleared it. OnUpload reads it to choose where its bytes
    // come from.
    r.uploading = upload;

    // Only the headers the caller gave, as the documented call sends them.
    curl_slist* lines = nullptr;
    std::string accept;
    for (const std::string& type : r.acceptTypes)
        accept += (accept.empty() ? "" : ", ") + type;
    // A header with no value, such as "Accept:", removes the header that libcurl would add by
    // default. "Expect:" likewise stops the Expect: 100-continue header on uploads.
    if (!HasHeader(r.requestHeaders, "Accept"))
        lines = curl_slist_append(lines, accept.empty() ? "Accept:" : ("Accept: " + accept).c_str());
    lines = curl_slist_append(lines, "Expect:");
    if (hasBody && !HasHeader(r.requestHeaders, "Content-Type"))
        lines = curl_slist_append(lines, "Content-Type:");
    for (const auto& [name, value] : r.requestHeaders)
        lines = curl_slist_append(lines, (value.empty() ? name + ";" : name + ": " + value).c_str());
    // libcurl uses the list without copying it, so the list lives on the request until
    // ResetTransfer frees it.
    r.headerLines = lines;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, lines);

    if (curl_multi_add_handle(r.multi, e) != CURLM_OK) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return false;
    }
    return true;
}

// Resumes a paused handle, then drives until a final head is in. The whole-head limit is receive *
// kHeadTimeFactor, counted from when the request has gone out; a receive of 0, or a product that
// would overflow, means no limit.
bool WaitForHead(Request& r)
{
    curl_easy_pause(r.easy, CURLPAUSE_CONT);
    const DWORD receive = r.timeouts.receive;
    const DWORD whole = receive == 0 || receive > INFINITE / kHeadTimeFactor ? INFINITE : receive * kHeadTimeFactor;
    return Drive(
        r, [&] { return r.headDone; }, receive, r.timeouts.connect, whole);
}

// Follows redirects only for GET and HEAD, and for at most kMaxAutoRedirects hops. It returns true
// with the current answer whenever it does not follow, including when that answer is still a
// redirect after the last hop.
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
        // The redirected request carries no body.
        r.postBody.clear();
        if (!StartTransfer(r, next, false) || !WaitForHead(r))
            return false;
    }
    return true;
}

// Succeeds when unread bytes are waiting or the body has ended cleanly. A head is required first.
bool WaitForBody(Request& r)
{
    if (!r.headDone) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    if (r.body.size() > r.bodyPos || r.transferDone) {
        // An error from a failed transfer is reported only after every buffered byte has been
        // read.
        if (r.transferDone && r.result != CURLE_OK && r.body.size() == r.bodyPos) {
            SetLastError(TransferError(r));
            return false;
        }
        return true;
    }
    // At this point every buffered byte has been read, so a paused receive can resume.
    if (r.receivePaused) {
        r.receivePaused = false;
        curl_easy_pause(r.easy, CURLPAUSE_CONT);
    }
    bool ok = Drive(
        r, [&] { return r.body.size() > r.bodyPos; }, r.timeouts.receive);
    // A transfer that ended with CURLE_OK and no new bytes is the normal end of the body, so the
    // reader sees true with nothing more to read.
    if (!ok && r.transferDone && r.result == CURLE_OK)
        return true;  // the body ended
    return ok;
}

Request::~Request()
{
    ResetTransfer();
}

// Removes the easy handle from the multi handle before freeing either, then clears the response,
// body and upload state. The verb, request headers and postBody are left untouched.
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
    // Nulling the pointers makes a later reset, or the destructor, do nothing to handles that are
    // already freed.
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
