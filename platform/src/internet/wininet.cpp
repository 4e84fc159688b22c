// Internet sessions, connections and HTTP requests: the calls of the internet
// layer. The transfers themselves run in internet/transfer.cpp.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "internet/internet_internal.h"
#include "tessel/internet.h"

namespace tessel::platform::internet {

// Calls curl_global_init at most once per process: the static local is initialized on the first
// call only, and C++ makes that initialization thread-safe. Its result is kept only to force the
// one-time call.
void GlobalInit()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Stores the object in the handle table. A null handle means no slot was free, and the caller then
// gets ERROR_INTERNET_OUT_OF_HANDLES as its last error.
HINTERNET Register(std::shared_ptr<InternetObject> object)
{
    HINTERNET handle = RegisterHandle(std::move(object));
    if (!handle)
        SetLastError(ERROR_INTERNET_OUT_OF_HANDLES);
    return handle;
}

// Compares lengths first so that strncasecmp never reads past the shorter string; "Host" and
// "HOST" match, while "Host" and "Hos" do not.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Strips spaces, tabs, CR and LF from both ends: "  x \r" gives "x", and a string made only of
// such characters gives an empty string.
std::string Trim(std::string text)
{
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// Returns the index-th header, counting from 0, whose name matches case-insensitively, or null.
// Short-circuiting means seen counts only matching names: in [Accept: a, Host: h, accept: b], name
// "ACCEPT" with index 1 gives "b". The pointer points into the list and holds only while the list
// is unchanged.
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

namespace {

// Parses "Name: value" lines separated by LF or CRLF into the request's header list, applying the
// modifier flags to each line in turn. Lines handled before a failing line stay applied. REPLACE,
// ADD_IF_NEW and COALESCE act only on the first header with a matching name.
bool AddHeaders(Request& r, const std::string& text, DWORD modifiers)
{
    size_t start = 0;
    bool any = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Trim drops the CR left before each LF, so "A: 1\r\nB: 2" yields the lines "A: 1" and "B:
        // 2"; blank lines are skipped.
        std::string line = Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        // A line with no colon, or one that starts with a colon, has no name and fails the whole
        // call.
        if (colon == std::string::npos || colon == 0) {
            SetLastError(ERROR_HTTP_INVALID_HEADER);
            return false;
        }
        std::string name = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        auto existing = std::find_if(r.requestHeaders.begin(), r.requestHeaders.end(),
                                     [&](const auto& h) { return EqualNoCase(h.first, name); });
        // REPLACE is checked first, so it wins over ADD_IF_NEW and COALESCE when several are set.
        // A missing header with ADD also set falls through to the append below. A found header is
        // erased and re-appended at the end of the list with its new value.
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
            // The semicolon wins when both coalesce flags are set; "Accept: a" followed by
            // "Accept: b" with the comma flag gives "Accept: a, b".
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

// A length of (DWORD)-1 means NUL-terminated text; any other length reads at most that many
// characters and stops early at a NUL, so "ab\0cd" with length 5 gives "ab". A null pointer gives
// an empty string.
std::string HeaderText(const char* text, DWORD length)
{
    if (!text)
        return std::string();
    return length == static_cast<DWORD>(-1) ? std::string(text) : std::string(text, strnlen(text, length));
}

// Applies the same length rule to wide text, then converts the result to UTF-8.
std::string HeaderText(const wchar_t* text, DWORD length)
{
    if (!text)
        return std::string();
    return length == static_cast<DWORD>(-1) ? WideToUtf8(text)
                                            : WideToUtf8(std::wstring_view(text, wcsnlen(text, length)));
}

// Holds the request's lock for the whole send, so no other locked call on this handle runs in
// between. Extra headers are appended, since HTTP_ADDREQ_FLAG_ADD alone takes AddHeaders' plain
// append path.
template <class Char>
bool SendRequest(HINTERNET handle, const Char* headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> guard(r->lock);
    if (headers && !AddHeaders(*r, HeaderText(headers, headersLength), HTTP_ADDREQ_FLAG_ADD))
        return false;
    // A null optional pointer gives an empty body whatever length is passed.
    r->postBody.assign(optional && optionalLength ? static_cast<const char*>(optional) : "",
                       optional ? optionalLength : 0);
    // Each step runs only if the one before it succeeded: start the transfer, wait for the
    // response head, then follow redirects. Any failure resets the request's transfer state.
    bool ok = StartTransfer(*r, MakeTarget(*r), false) && WaitForHead(*r) && FollowRedirects(*r);
    if (!ok)
        r->ResetTransfer();
    return ok;
}

// Starts a request whose body the caller then streams with InternetWriteFile and finishes with
// HttpEndRequest. dwBufferTotal announces the body size, and that size caps the writes.
template <class Buffers> bool SendRequestEx(HINTERNET handle, Buffers* in)
{
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> guard(r->lock);
    if (in && in->lpcszHeader &&
        !AddHeaders(*r, HeaderText(in->lpcszHeader, in->dwHeadersLength), HTTP_ADDREQ_FLAG_ADD))
        return false;
    // The body arrives through writes, so a body left over from an earlier HttpSendRequest is
    // dropped.
    r->postBody.clear();
    r->uploadTotal = in ? in->dwBufferTotal : 0;
    // Drives the transfer until the connection is up or a response head has already arrived,
    // within the send and connect time-outs.
    bool ok = StartTransfer(*r, MakeTarget(*r), true) &&
              Drive(
                  *r, [&] { return r->connected || r->headDone; }, r->timeouts.send, r->timeouts.connect);
    // An initial buffer is fed the way InternetWriteFile feeds one: the transfer reads from
    // pending, so the easy handle is unpaused and driven until all of the buffer is taken.
    if (ok && in && in->lpvBuffer && in->dwBufferLength) {
        r->pending = static_cast<const char*>(in->lpvBuffer);
        r->pendingLength = in->dwBufferLength;
        curl_easy_pause(r->easy, CURLPAUSE_CONT);
        ok = Drive(
            *r, [&] { return r->pendingLength == 0; }, r->timeouts.send);
        // Clearing pending means the transfer holds no pointer into the caller's buffer once this
        // call returns.
        r->pending = nullptr;
        r->pendingLength = 0;
    }
    if (!ok)
        r->ResetTransfer();
    return ok;
}

// Finishes a body started by SendRequestEx. It is accepted only while an upload is in progress,
// and it then waits for the response head.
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
    // For example, with 100 bytes announced and 60 written, the request is reset and the call
    // fails with ERROR_INTERNET_CONNECTION_ABORTED.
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

}  // namespace

}  // namespace tessel::platform::internet

using namespace tessel::platform;
using namespace tessel::platform::internet;

namespace {

std::atomic<int64_t> g_writeLimit{-1};  // InternetWriteLimit's; -1: none
// InternetWriteCounter's.
std::atomic<bool> g_writeCounting{false};
// Counts the non-empty writes and the largest size asked for while counting is on. Sizes are
// recorded before g_writeLimit shortens a write.
std::atomic<DWORD> g_writeCalls{0}, g_writeLargest{0};

// Creates a session only after the one-time curl setup has run.
template <class Char> HINTERNET Open(const Char* agent, DWORD accessType, DWORD flags)
{
    GlobalInit();
    auto session = std::make_shared<Session>();
    session->agent = Narrow(agent);
    session->accessType = accessType;
    session->flags = flags;
    return Register(session);
}

// Accepts only INTERNET_SERVICE_HTTP and a non-empty server name. The session's time-outs are
// copied under the session's lock as this connection's starting values.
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

// A null or empty verb, object or version keeps the Request's own default. Accept types are read
// from a null-terminated array, and the two certificate-ignore open flags are mirrored into
// securityFlags.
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

// Null headers are a parameter error; otherwise the text is applied under the request's lock with
// the caller's modifiers.
template <class Char> BOOL AddRequestHeaders(HINTERNET request, const Char* headers, DWORD length, DWORD modifiers)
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

// The third and fourth arguments are not used.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR, LPCSTR, DWORD flags)
{
    return Open(agent, accessType, flags);
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD flags)
{
    return Open(agent, accessType, flags);
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT port, LPCSTR userName, LPCSTR password,
                           DWORD service, DWORD, DWORD_PTR)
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

// Only buffersIn is read; the remaining arguments are not used.
BOOL HttpSendRequestExA(HINTERNET request, LPINTERNET_BUFFERSA buffersIn, LPINTERNET_BUFFERSA, DWORD, DWORD_PTR)
{
    return SendRequestEx(request, buffersIn);
}

BOOL HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW buffersIn, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    return SendRequestEx(request, buffersIn);
}

// Writes part of a body started by HttpSendRequestEx. The caller's buffer is lent to the transfer
// through pending, and the call blocks until the buffer is taken, the send time-out passes or the
// transfer fails.
BOOL InternetWriteFile(HINTERNET file, LPCVOID buffer, DWORD toWrite, LPDWORD written)
{
    if (!written || (!buffer && toWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *written = 0;
    if (g_writeCounting && toWrite > 0) {
        ++g_writeCalls;
        // Raises g_writeLargest to toWrite if toWrite is larger. On failure, compare_exchange_weak
        // reloads largest, so a larger value stored by another thread ends the loop. With largest
        // at 10 and concurrent writes of 30 and 20, it ends at 30.
        for (DWORD largest = g_writeLargest;
             toWrite > largest && !g_writeLargest.compare_exchange_weak(largest, toWrite);)
            ;
    }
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
    // Refuses a write past the announced size: with 100 bytes announced and 70 sent, at most 30
    // bytes may be written.
    if (toWrite > r->uploadTotal - r->uploadSent) {
        SetLastError(ERROR_INVALID_PARAMETER);  // more than the announced body
        return FALSE;
    }
    const int64_t limit = g_writeLimit;
    // A write limit shortens a write instead of failing it: with a limit of 4, a 10-byte write
    // sends 4 bytes and reports 4 in written.
    if (limit >= 0 && toWrite > limit)
        toWrite = static_cast<DWORD>(limit);
    // A zero-length write, or a limit of 0, succeeds at once with nothing sent.
    if (toWrite == 0) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    r->pending = static_cast<const char*>(buffer);
    r->pendingLength = toWrite;
    curl_easy_pause(r->easy, CURLPAUSE_CONT);
    // If Drive stops early, written reports only the bytes the transfer took, which is toWrite
    // minus what is left in pendingLength.
    bool ok = Drive(
        *r, [&] { return r->pendingLength == 0; }, r->timeouts.send);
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

// Waits in WaitForBody, then reports the bytes received but not yet read, capped at the largest
// DWORD.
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

// A zero-length read returns TRUE at once without waiting. Otherwise the call waits in
// WaitForBody, copies up to toRead buffered bytes and advances the read position.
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

// The local shared_ptr keeps the object alive while it is marked closed and its handle is
// released.
BOOL InternetCloseHandle(HINTERNET handle)
{
    std::shared_ptr<InternetObject> object = Lookup<InternetObject>(handle);
    if (!object)
        return FALSE;
    // A call still waiting on this handle or one below it ends (Drive).
    object->closed = true;
    return CloseHandle(handle);
}

namespace tessel::platform {

// Sets the process-wide limit used by InternetWriteFile. Destruction resets the limit to none, not
// to any limit that was set before.
InternetWriteLimit::InternetWriteLimit(DWORD limit)
{
    g_writeLimit = limit;
}

InternetWriteLimit::~InternetWriteLimit()
{
    g_writeLimit = -1;
}

// Zeroes both counts before counting starts, so they cover only the writes made while this object
// lives.
InternetWriteCounter::InternetWriteCounter()
{
    g_writeCalls = 0;
    g_writeLargest = 0;
    g_writeCounting = true;
}

InternetWriteCounter::~InternetWriteCounter()
{
    g_writeCounting = false;
}

DWORD InternetWriteCounter::Calls() const
{
    return g_writeCalls;
}

DWORD InternetWriteCounter::Largest() const
{
    return g_writeLargest;
}

}  // namespace tessel::platform
