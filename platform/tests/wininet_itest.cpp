// The internet layer against the printer's web server on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/web/WebServer.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/message.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/wininet.h"

using namespace tessel::sim;

namespace {

// The server keeps what it received for the test to look at.
// A listening TCP socket on loopback at a port the system chose (-1 when
// none could be made); the port goes to *port.
int LoopbackListener(uint16_t* port)
{
    // The zeroed address has port 0, so bind lets the system pick a free loopback port, and
    // getsockname afterwards reads back which port it picked.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The conditions run left to right and stop at the first failure, so a failed socket() never
    // reaches bind with -1, and one branch handles every failing step.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // Only a descriptor that was actually opened is closed; the caller sees -1 for every kind
        // of failure.
        if (listener >= 0)
            close(listener);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

// Options for a server that retains uploads, so a test can read them back through Uploads() once
// the transfer has ended.
WebServerOptions KeptUploads()
{
    WebServerOptions options;
    options.keepUploads = true;
    return options;
}

// Owns the three handles of one exchange. The destructor closes them in reverse order of opening:
// request, then connection, then session. A test that nulls a field takes over closing that handle
// itself, so it is never closed twice.
struct Handles {
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    ~Handles()
    {
        // Null fields are skipped, so a set that Open left half made is still tidied.
        for (HINTERNET h : {request, connection, session})
            if (h)
                InternetCloseHandle(h);
    }
};

// Opens session, connection and request for `object` on 127.0.0.1:port.
void Open(Handles& h, uint16_t port, const char* verb, const char* object, DWORD flags)
{
    // Each handle is asserted before the next call uses it. Fatal assertions in a void helper
    // return only from Open, and the Handles destructor closes whatever was made.
    h.session = InternetOpenA("test agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(h.session, nullptr);
    h.connection = InternetConnectA(h.session, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(h.connection, nullptr);
    const char* accept[] = {"*/*", nullptr};
    h.request = HttpOpenRequestA(h.connection, verb, object, "HTTP/1.1", nullptr, accept, flags, 0);
    ASSERT_NE(h.request, nullptr);
}

// Reads the whole body by calling InternetReadFile until it fails or returns zero bytes. The
// 7-byte buffer makes even short bodies span several calls; the 14-byte "hello, printer" takes two
// full reads and then one empty read.
std::string ReadAll(HINTERNET request)
{
    std::string body;
    char buffer[7];
    DWORD read = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0)
        body.append(buffer, read);
    return body;
}

// Returns a header query as text, or "<error N>" holding the last error, so expectations can
// compare failures as well as values.
std::string QueryA(HINTERNET request, DWORD level, DWORD* index = nullptr, const char* name = nullptr)
{
    char buffer[256] = {};
    if (name)
        strcpy(buffer, name);
    DWORD length = sizeof buffer;
    if (!HttpQueryInfoA(request, level, buffer, &length, index))
        return "<error " + std::to_string(GetLastError()) + ">";
    // On success, length holds the value's size in bytes without a terminator, so the string takes
    // exactly that many bytes.
    return std::string(buffer, length);
}

// A server on loopback that takes a request (and its announced body), then
// sends a status line and one short header line every 50 ms, never ending the
// head; after capMs it closes the connection, so a client that waits for the
// head's end fails the test rather than hanging it.
class TricklingServer {
public:
    // The listener is opened before the thread starts, so Serve always reads a set descriptor. The
    // default cap of 8000 ms allows up to 160 lines at 50 ms each.
    explicit TricklingServer(int capMs = 8000) : capMs_(capMs)
    {
        listener_ = LoopbackListener(&port_);
        thread_ = std::thread([this] { Serve(); });
    }
    // stop_ ends the trickle loop early. shutdown makes a blocked accept fail, so Serve returns.
    // The join comes before close, so the thread never uses a closed descriptor.
    ~TricklingServer()
    {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    uint16_t Port() const { return port_; }

private:
    void Serve()
    {
        for (;;) {
            // accept fails once the destructor has shut the listener down; that failure is Serve's
            // only way out.
            int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            std::string head;
            char c;
            // Reads one byte at a time, so nothing past the blank line that ends the head is taken
            // into head. It also stops if the client closes first.
            while (head.find("\r\n\r\n") == std::string::npos && recv(connection, &c, 1, 0) == 1)
                head += c;
            size_t length = 0;
            // Content-Length is matched case-sensitively and with exactly one space; 16 is the
            // length of "Content-Length: ". Any other spelling leaves length at 0, and no body is
            // drained.
            if (size_t at = head.find("Content-Length: "); at != std::string::npos)
                length = strtoul(head.c_str() + at + 16, nullptr, 10);
            std::vector<char> body(4096);
            // Drains the announced body in reads of up to 4096 bytes before answering. The upload
            // case's 5-byte body goes in one recv, so the client's write has finished before the
            // trickle starts.
            for (ssize_t n; length > 0 && (n = recv(connection, body.data(), std::min(length, body.size()), 0)) > 0;)
                length -= static_cast<size_t>(n);
            std::string line = "HTTP/1.1 200 OK\r\n";
            // The first pass sends the status line; later passes send X-Wait-0, X-Wait-1, and so
            // on, but never the blank line. The loop ends on stop_ or when sent*50 reaches capMs_,
            // e.g. after 160 passes for 8000 ms.
            for (int sent = 0; !stop_ && sent * 50 < capMs_; ++sent) {
                // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE; the
                // failed send then ends the trickle for that connection.
                if (send(connection, line.data(), line.size(), MSG_NOSIGNAL) < 0)
                    break;
                line = "X-Wait-" + std::to_string(sent) + ": on\r\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            close(connection);
        }
    }

    int capMs_;
    int listener_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor sets it on the test's thread while Serve reads it on its own
    // thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Times one call on the steady clock, in seconds, so changes to the wall clock do not affect the
// measured time.
double SecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each test gets a fresh server that keeps uploads. If the start fails in SetUp, the test body
// does not run.
class WebFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    WebServer server{KeptUploads()};
};

}  // namespace

TEST_F(WebFixture, AnswerHeadRepeatedHeadersAndBody)
{
    server.SetAnswer(
        "/page",
        WebAnswer{200, {{"X-Twice", "one"}, {"X-Twice", "two"}, {"Content-Type", "text/plain"}}, "hello, printer"});
    Handles h;
    Open(h, server.Port(), "GET", "/page?a=1", INTERNET_FLAG_NO_AUTO_REDIRECT);
    // A length of -1 makes the layer measure the string itself. X-Empty checks that a header with
    // an empty value is sent, not dropped.
    ASSERT_TRUE(HttpAddRequestHeadersA(h.request, "X-Empty: \r\nX-Mine: yes\r\n", (DWORD)-1, HTTP_ADDREQ_FLAG_ADD));
    ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0)) << GetLastError();

    DWORD status = 0, length = sizeof status;
    // With HTTP_QUERY_FLAG_NUMBER the status comes back as a DWORD, so the buffer and its length
    // are those of the DWORD.
    ASSERT_TRUE(HttpQueryInfoA(h.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_TEXT), "OK");

    // The header index walks the occurrences and stops with "not found".
    DWORD index = 0;
    // Matching is case-insensitive, since lowercase "x-twice" finds X-Twice. Each successful query
    // moves index on to the next occurrence: 0 gives "one" and leaves 1, then 1 gives "two" and
    // leaves 2.
    EXPECT_EQ(QueryA(h.request, HTTP_QUERY_CUSTOM, &index, "x-twice"), "one");
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(QueryA(h.request, HTTP_QUERY_CUSTOM, &index, "X-Twice"), "two");
    EXPECT_EQ(index, 2u);
    // Past the last occurrence the query fails, and index stays at 2.
    EXPECT_EQ(QueryA(h.request, HTTP_QUERY_CUSTOM, &index, "X-Twice"), "<error 12150>");
    EXPECT_EQ(index, 2u);

    // Too small a buffer reports the bytes needed, terminator included.
    char small[4] = "Con";
    length = sizeof small;
    EXPECT_FALSE(HttpQueryInfoA(h.request, HTTP_QUERY_CONTENT_TYPE, small, &length, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // "text/plain" has 10 characters, so 11 bytes are needed with the terminator. The wide query
    // below reports 10 characters' bytes, without it.
    EXPECT_EQ(length, 11u);
    wchar_t wide[32];
    length = sizeof wide;
    ASSERT_TRUE(HttpQueryInfoW(h.request, HTTP_QUERY_CONTENT_TYPE, wide, &length, nullptr));
    EXPECT_EQ(std::wstring(wide), L"text/plain");
    EXPECT_EQ(length, 10 * sizeof(wchar_t));

    DWORD contentLength = 0;
    length = sizeof contentLength;
    ASSERT_TRUE(HttpQueryInfoA(h.request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &contentLength, &length,
                               nullptr));
    EXPECT_EQ(contentLength, 14u);
    // The raw headers, with CRLF separators, begin with the status line; rfind at position 0 tests
    // for that prefix.
    std::string raw = QueryA(h.request, HTTP_QUERY_RAW_HEADERS_CRLF);
    EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << raw;
    EXPECT_NE(raw.find("X-Twice: two\r\n"), std::string::npos);

    DWORD available = 0;
    // Only a positive count is checked before the read.
    ASSERT_TRUE(InternetQueryDataAvailable(h.request, &available, 0, 0));
    EXPECT_GT(available, 0u);
    EXPECT_EQ(ReadAll(h.request), "hello, printer");

    // The server's log splits the query string off the path, so "/page?a=1" becomes path "/page"
    // and query "a=1".
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/page");
    EXPECT_EQ(requests[0].query, "a=1");
    // Finds the first header whose name matches case-insensitively. "<absent>" keeps a missing
    // header apart from X-Empty's empty value.
    auto header = [&](const char* name) {
        for (auto& [n, v] : requests[0].headers)
            if (strcasecmp(n.c_str(), name) == 0)
                return v;
        return std::string("<absent>");
    };
    EXPECT_EQ(header("User-Agent"), "test agent");
    EXPECT_EQ(header("X-Mine"), "yes");
    EXPECT_EQ(header("X-Empty"), "");
    EXPECT_EQ(header("Accept"), "*/*");
}

TEST_F(WebFixture, RedirectsAreFollowedOnlyWithoutTheNoRedirectFlag)
{
    server.SetAnswer("/old", WebAnswer::Redirect(302, "/new"));
    server.SetAnswer("/new", WebAnswer{200, {}, "new page"});
    server.SetAnswer("/loop", WebAnswer::Redirect(302, "/loop"));
    {
        Handles h;
        // With INTERNET_FLAG_NO_AUTO_REDIRECT, the 302 and its Location stay visible to the
        // caller.
        Open(h, server.Port(), "GET", "/old", INTERNET_FLAG_NO_AUTO_REDIRECT);
        ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_CODE), "302");
        EXPECT_EQ(QueryA(h.request, HTTP_QUERY_LOCATION), "/new");
    }
    {
        Handles h;
        // With no flags, the layer follows the Location header, and the request handle then holds
        // the final page's answer.
        Open(h, server.Port(), "GET", "/old", 0);
        ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_CODE), "200");
        EXPECT_EQ(ReadAll(h.request), "new page");
    }
    {
        // A loop ends after a bounded number of hops with the last answer.
        Handles h;
        Open(h, server.Port(), "GET", "/loop", 0);
        ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        // The loop does not make the send fail: the call succeeds and the handle holds the last
        // 302.
        EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_CODE), "302");
    }
}

TEST_F(WebFixture, StepwiseUploadArrivesWhole)
{
    std::string body;
    // A 300,000-byte body with a repeating alphabet, so a lost, doubled or misordered chunk
    // changes the content.
    for (int i = 0; i < 300000; ++i)
        body += static_cast<char>('a' + i % 26);
    // The boundary XyZ must match the one announced in the Content-Type header added below.
    std::string form = "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n" +
                       body + "\r\n--XyZ--\r\n";
    Handles h;
    Open(h, server.Port(), "POST", "/FileDownload.cgi", INTERNET_FLAG_NO_AUTO_REDIRECT);
    ASSERT_TRUE(HttpAddRequestHeadersA(h.request, "Content-Type: multipart/form-data; boundary=XyZ\r\n", (DWORD)-1,
                                       HTTP_ADDREQ_FLAG_ADD));
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    // dwBufferTotal announces the full body length ahead; the writes must then supply exactly that
    // many bytes.
    buffers.dwBufferTotal = static_cast<DWORD>(form.size());
    ASSERT_TRUE(HttpSendRequestExA(h.request, &buffers, nullptr, 0, 0)) << GetLastError();
    // Writes about 300 KB in pieces of 65000 bytes: four full pieces and a shorter fifth. Each
    // write must report the whole piece as taken.
    for (size_t at = 0; at < form.size();) {
        DWORD piece = static_cast<DWORD>(std::min<size_t>(65000, form.size() - at)), written = 0;
        ASSERT_TRUE(InternetWriteFile(h.request, form.data() + at, piece, &written)) << GetLastError();
        ASSERT_EQ(written, piece);
        at += written;
    }
    // Nothing beyond the announced body is taken.
    DWORD written = 0;
    EXPECT_FALSE(InternetWriteFile(h.request, "x", 1, &written));
    // Ending the request reads the server's answer, which the status query then sees.
    ASSERT_TRUE(HttpEndRequestA(h.request, nullptr, 0, 0)) << GetLastError();
    EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_CODE), "200");

    // The server logged one upload. It holds the bytes exactly as sent, and its multipart parser
    // found one part with the file name and the original data.
    auto uploads = server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].complete);
    EXPECT_EQ(uploads[0].body, form);
    ASSERT_EQ(uploads[0].parts.size(), 1u);
    EXPECT_EQ(uploads[0].parts[0].fileName, "x.bin");
    EXPECT_EQ(uploads[0].parts[0].data, body);
}

TEST(WebFaults, DroppedConnectionMidBodyFailsTheUpload)
{
    WebServerOptions options;
    options.keepUploads = true;
    // The server is set to drop the connection while a 2,000,000-byte body is still being sent.
    options.dropUploadAfter = 1000;
    WebServer server(options);
    ASSERT_TRUE(server.Start());
    std::string form(2000000, 'z');
    Handles h;
    Open(h, server.Port(), "POST", "/FileDownload.cgi", INTERNET_FLAG_NO_AUTO_REDIRECT);
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = static_cast<DWORD>(form.size());
    ASSERT_TRUE(HttpSendRequestExA(h.request, &buffers, nullptr, 0, 0));
    bool failed = false;
    DWORD error = 0;
    // Stops at the first failed write. The position steps by 65000 whatever was written, since
    // only the failure matters here.
    for (size_t at = 0; at < form.size() && !failed; at += 65000) {
        DWORD written = 0, piece = static_cast<DWORD>(std::min<size_t>(65000, form.size() - at));
        if (!InternetWriteFile(h.request, form.data() + at, piece, &written)) {
            failed = true;
            error = GetLastError();
        }
    }
    // If every write was accepted, bytes may still be in socket buffers, and the drop must then
    // surface when the request is ended.
    if (!failed) {
        failed = !HttpEndRequestA(h.request, nullptr, 0, 0);
        error = GetLastError();
    }
    EXPECT_TRUE(failed);
    // Either error is accepted, since a dropped peer can show as a reset or as an aborted
    // connection.
    EXPECT_TRUE(error == ERROR_INTERNET_CONNECTION_RESET || error == ERROR_INTERNET_CONNECTION_ABORTED) << error;
}

TEST(WebAuth, BasicAuthorizationGuardsEveryPage)
{
    WebServerOptions options;
    options.keepUploads = true;
    options.userName = "admin";
    options.password = "secret";
    WebServer server(options);
    ASSERT_TRUE(server.Start());
    server.SetAnswer("/", WebAnswer{200, {}, "welcome"});
    struct Case {
        const char* user;
        const char* password;
        const char* status;
    };
    for (const Case& c :
         {Case{nullptr, nullptr, "401"}, Case{"admin", "wrong", "401"}, Case{"admin", "secret", "200"}}) {
        SCOPED_TRACE(c.user ? c.user : "(none)");
        Handles h;
        h.session = InternetOpenA("t", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        // The user name and password given to InternetConnectA are what the layer sends for Basic
        // authorization.
        h.connection =
            InternetConnectA(h.session, "127.0.0.1", server.Port(), c.user, c.password, INTERNET_SERVICE_HTTP, 0, 0);
        h.request = HttpOpenRequestA(h.connection, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
        ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_CODE), c.status);
        if (std::string(c.status) == "401") {
            // Each refusal carries the challenge header naming Basic with the realm "Printer".
            EXPECT_EQ(QueryA(h.request, HTTP_QUERY_WWW_AUTHENTICATE), "Basic realm=\"Printer\"");
        }
    }
}

TEST(WebFaults, SilentServerTimesOutAndClosedPortCannotConnect)
{
    uint16_t port = 0;
    // The listener never accepts or answers. The connection still completes in its backlog, so the
    // request waits for an answer that never comes.
    const int listener = LoopbackListener(&port);
    ASSERT_GE(listener, 0);
    {
        Handles h;
        Open(h, port, "GET", "/", INTERNET_FLAG_NO_AUTO_REDIRECT);
        DWORD timeout = 300;
        // A receive time-out of 300 ms makes the send fail with ERROR_INTERNET_TIMEOUT rather than
        // waiting.
        ASSERT_TRUE(InternetSetOptionA(h.request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
        EXPECT_FALSE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_TIMEOUT);
    }
    // Once the listener is closed, nothing holds the port, so the same request cannot connect at
    // all.
    close(listener);
    {
        Handles h;
        Open(h, port, "GET", "/", INTERNET_FLAG_NO_AUTO_REDIRECT);
        EXPECT_FALSE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_CANNOT_CONNECT);
    }
}

// A head that keeps coming ends after ten receive time-outs in all, for a
// request's answer and for an upload's; a close of the session on another
// thread ends the wait at once.
TEST(WebFaults, TrickledHeadTimesOutAsAWholeAndACloseEndsTheWait)
{
    // With ten time-outs of 200 ms, the whole head gets 2 s, which the bounds below check.
    constexpr DWORD kReceive = 200;
    enum class How { Send, Upload, CloseSession };
    for (How how : {How::Send, How::Upload, How::CloseSession}) {
        SCOPED_TRACE(static_cast<int>(how));
        // The server is declared before Handles, so the client handles close first; then the
        // server's destructor stops the trickle and joins its thread.
        TricklingServer server;
        Handles h;
        Open(h, server.Port(), how == How::Upload ? "POST" : "GET", "/", INTERNET_FLAG_NO_AUTO_REDIRECT);
        // The close case uses a minute's time-out, so within the bound only the close can end the
        // wait.
        DWORD timeout = how == How::CloseSession ? 60000 : kReceive;
        ASSERT_TRUE(InternetSetOptionA(h.request, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
        std::thread closer;
        if (how == How::CloseSession) {
            // The session is passed to the closer thread and cleared in Handles, so it is closed
            // once, on the other thread.
            HINTERNET session = h.session;
            h.session = nullptr;
            closer = std::thread([session] {
                // The 300 ms delay lets the close land while the send is waiting inside the
                // trickled head.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                InternetCloseHandle(session);
            });
        }
        DWORD error = 0;
        const double took = SecondsOf([&] {
            bool done = false;
            if (how == How::Upload) {
                INTERNET_BUFFERSA buffers{};
                buffers.dwStructSize = sizeof buffers;
                // Five announced bytes match "12345"; the server drains them before it starts
                // trickling.
                buffers.dwBufferTotal = 5;
                DWORD written = 0;
                ASSERT_TRUE(HttpSendRequestExA(h.request, &buffers, nullptr, 0, 0)) << GetLastError();
                ASSERT_TRUE(InternetWriteFile(h.request, "12345", 5, &written)) << GetLastError();
                done = HttpEndRequestA(h.request, nullptr, 0, 0);
            } else {
                done = HttpSendRequestA(h.request, nullptr, 0, nullptr, 0);
            }
            // The error is read right after the call, before the expectation or the timer can
            // change it.
            error = GetLastError();
            EXPECT_FALSE(done);
        });
        // Joined before the checks, so the close has happened by the time the error is compared.
        if (closer.joinable())
            closer.join();
        // The bounds are the waits' own limits with room for a busy machine:
        // the close ends a wait whose time-out is a minute, and a head that
        // keeps coming ends after its ten time-outs (2 s), not when it stops.
        if (how == How::CloseSession) {
            EXPECT_EQ(error, (DWORD)ERROR_INTERNET_OPERATION_CANCELLED);
            EXPECT_LT(took, 30.0) << "the close did not end the wait";
        } else {
            EXPECT_EQ(error, (DWORD)ERROR_INTERNET_TIMEOUT);
            EXPECT_GE(took, 1.5) << "each line restarts the receive time-out; the head has ten of them";
            EXPECT_LT(took, 10.0);
        }
    }
}

// A body that the peer does not take (it accepted the connection and reads
// nothing): the write waits while the socket is full, and a close of the
// request, its connection or its session on another thread ends that wait
// promptly, long before the send time-out.
TEST(WebFaults, ACloseEndsAWriteThePeerDoesNotTake)
{
    uint16_t port = 0;
    // A listener that never accepts: the connection completes in its backlog, but nobody reads the
    // bytes sent.
    const int listener = LoopbackListener(&port);
    ASSERT_GE(listener, 0);
    // Far more than the socket buffers of both ends hold.
    const std::string body(64 << 20, 'b');
    enum class Closed { Request, Connection, Session };
    for (Closed closed : {Closed::Request, Closed::Connection, Closed::Session}) {
        SCOPED_TRACE(static_cast<int>(closed));
        Handles h;
        Open(h, port, "POST", "/FileDownload.cgi", INTERNET_FLAG_NO_AUTO_REDIRECT);
        DWORD timeout = 60000;
        // The minute-long send time-out is far beyond the 10-second bound checked below.
        ASSERT_TRUE(InternetSetOptionA(h.request, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout));
        INTERNET_BUFFERSA buffers{};
        buffers.dwStructSize = sizeof buffers;
        buffers.dwBufferTotal = static_cast<DWORD>(body.size());
        ASSERT_TRUE(HttpSendRequestExA(h.request, &buffers, nullptr, 0, 0)) << GetLastError();
        // A reference to the chosen field. The handle is copied and the field nulled, so only the
        // closer thread closes it.
        HINTERNET& doomed = closed == Closed::Request      ? h.request
                            : closed == Closed::Connection ? h.connection
                                                           : h.session;
        const HINTERNET handle = doomed;
        doomed = nullptr;
        // A default time point means "not yet closed". The closer writes it, and the test reads it
        // after the join.
        std::atomic<std::chrono::steady_clock::time_point> closedAt{};
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            closedAt = std::chrono::steady_clock::now();
            InternetCloseHandle(handle);
        });
        DWORD written = 0;
        const BOOL wrote =
            InternetWriteFile(h.request ? h.request : handle, body.data(), static_cast<DWORD>(body.size()), &written);
        const DWORD error = GetLastError();
        const auto ended = std::chrono::steady_clock::now();
        closer.join();
        EXPECT_FALSE(wrote);
        EXPECT_EQ(error, (DWORD)ERROR_INTERNET_OPERATION_CANCELLED);
        // The peer reads nothing, so the write cannot have delivered all 64 MiB before the close
        // ended it.
        EXPECT_LT(written, body.size());
        ASSERT_NE(closedAt.load(), std::chrono::steady_clock::time_point{}) << "the write ended before the close";
        // Promptly: far short of the minute of the send time-out, even on a busy machine.
        EXPECT_LT(ended - closedAt.load(), std::chrono::seconds(10));
    }
    // The listener is closed only after all three cases, which share its port.
    close(listener);
}

namespace {

// A secure request to a plain server: the handshake fails, and the TLS
// library keeps state for the calling thread.
void SecureRequestTo(uint16_t port)
{
    Handles h;
    Open(h, port, "GET", "/", INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_AUTO_REDIRECT);
    // The result is not checked; only the handshake's use of the TLS library on the calling thread
    // matters.
    HttpSendRequestA(h.request, nullptr, 0, nullptr, 0);
}

enum class AtTheEnd { StillAtWork, ExitOvertaken };

// A process that ends with a thread of the layer that used the TLS library:
// one that a static object's end stops only then (as the engine's job table
// stops its workers) and that makes one more secure request, or one that was
// waited for but whose own exit work the process's end overtakes.
[[noreturn]] void EndWithALayerThread(AtTheEnd how)
{
    // Made before the library's first use here, so that it ends after the
    // library's own exit work, if the library had any.
    struct Stopper {
        // Manual-reset events that start unset; once set, they stay set for every later wait.
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread = nullptr;
        uint16_t port = 0;
        AtTheEnd how = AtTheEnd::StillAtWork;
        // Runs during exit(). It releases the worker, waits up to 20 s for it to end, and then
        // leaves 600 ms for the thread's own exit.
        ~Stopper()
        {
            SetEvent(release);
            WaitForSingleObject(thread, 20000);
            // Room for the thread's own exit before the leak check.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        }
    };
    // Static, so its destructor runs during the exit() below; it is constructed here, on the first
    // call.
    static Stopper stopper;
    stopper.how = how;
    WebServer server(KeptUploads());
    if (!server.Start())
        exit(3);
    stopper.port = server.Port();
    // The lambda captures nothing, so it converts to a thread routine; it reaches its state
    // through the static stopper.
    stopper.thread = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            // The first secure request on the new thread sets up that thread's state in the TLS
            // library.
            SecureRequestTo(stopper.port);
            if (stopper.how == AtTheEnd::ExitOvertaken) {
                struct HeldExit {
                    ~HeldExit() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
                };
                // The destructor of this thread_local delays the thread's own exit by 300 ms, so
                // the process's exit runs while that work is still pending. Taking its address
                // makes it constructed.
                static thread_local HeldExit held;
                (void)&held;
                return 0;
            }
            // Tells the main thread that the first request is done, then waits for the Stopper's
            // release and makes a second request during the process's exit.
            SetEvent(stopper.requested);
            WaitForSingleObject(stopper.release, 20000);
            SecureRequestTo(stopper.port);
            return 0;
        },
        nullptr, 0, nullptr);
    // ExitOvertaken waits for the thread's end; StillAtWork waits only for the event that follows
    // its first request.
    const HANDLE awaited = how == AtTheEnd::ExitOvertaken ? stopper.thread : stopper.requested;
    // The exit codes 3 and 4 mark setup failures, which the parent's expected code 0 rejects.
    if (!stopper.thread || WaitForSingleObject(awaited, 20000) != WAIT_OBJECT_0)
        exit(4);
    exit(0);
}

}  // namespace

// The TLS library stays usable until the process has gone, and no thread's
// state in it is left behind: the sanitized child's leak check at its exit
// watches this.
TEST(WebTls, ThreadsOfTheLayerAtTheProcessEndLeaveNoTlsState)
{
    // The threadsafe style re-executes the test binary for the child, so the child does not
    // inherit threads from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (AtTheEnd how : {AtTheEnd::StillAtWork, AtTheEnd::ExitOvertaken}) {
        SCOPED_TRACE(how == AtTheEnd::StillAtWork ? "still at work" : "exit overtaken");
        // The child must exit with code 0, and the empty pattern accepts any error output.
        EXPECT_EXIT(EndWithALayerThread(how), testing::ExitedWithCode(0), "");
    }
}

TEST(WebTls, CertificateErrorsAndRelaxedSecurityFlags)
{
    struct Case {
        const char* name;
        int days;
        const char* host;  // the name the client connects to
        DWORD error;
        DWORD enough;  // security flags that let the request through
    };
    // Each certificate is self-signed, so each case first fails as an unknown CA. The date or name
    // problem shows only once that check is relaxed.
    const Case cases[] = {
        {"unknown CA", 30, "127.0.0.1", ERROR_INTERNET_INVALID_CA, SECURITY_FLAG_IGNORE_UNKNOWN_CA},
        {"expired", -2, "127.0.0.1", ERROR_INTERNET_INVALID_CA,
         SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID},
        {"wrong name", 30, "localhost", ERROR_INTERNET_INVALID_CA,
         SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebServerOptions options;
        options.keepUploads = true;
        // A days value of -2 gives a certificate that has already expired. The "wrong name" case
        // connects as localhost to a certificate made for 127.0.0.1.
        ASSERT_TRUE(MakeSelfSignedCertificate("127.0.0.1", &options.certificatePem, &options.privateKeyPem, c.days));
        WebServer server(options);
        ASSERT_TRUE(server.Start());
        server.SetAnswer("/", WebAnswer{200, {}, "secure"});

        Handles h;
        h.session = InternetOpenA("t", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        h.connection =
            InternetConnectA(h.session, c.host, server.Port(), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        h.request = HttpOpenRequestA(h.connection, "GET", "/", nullptr, nullptr, nullptr,
                                     INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_AUTO_REDIRECT, 0);
        ASSERT_NE(h.request, nullptr);
        EXPECT_FALSE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), c.error);

        // Relaxing only part of the checks reports the next failing check.
        DWORD flags = 0, length = sizeof flags;
        ASSERT_TRUE(InternetQueryOptionA(h.request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &length));
        // After the failed handshake, the request's security flags report a secure connection.
        EXPECT_TRUE(flags & SECURITY_FLAG_SECURE);
        // For cases that need more than the CA flag, relaxing only that flag exposes the next
        // failing check: the date or the name.
        if (c.enough != SECURITY_FLAG_IGNORE_UNKNOWN_CA) {
            flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
            ASSERT_TRUE(InternetSetOptionA(h.request, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags));
            EXPECT_FALSE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
            EXPECT_TRUE(GetLastError() == ERROR_INTERNET_SEC_CERT_DATE_INVALID ||
                        GetLastError() == ERROR_INTERNET_SEC_CERT_CN_INVALID)
                << GetLastError();
        }
        // The same request handle is sent again with all the needed flags, and it succeeds.
        flags = c.enough;
        ASSERT_TRUE(InternetSetOptionA(h.request, INTERNET_OPTION_SECURITY_FLAGS, &flags, sizeof flags));
        ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0)) << GetLastError();
        EXPECT_EQ(QueryA(h.request, HTTP_QUERY_STATUS_CODE), "200");
        EXPECT_EQ(ReadAll(h.request), "secure");
    }
}

TEST(InternetCrackUrl, SplitsTheParts)
{
    char scheme[32], host[256], path[2084], extra[2048], user[64], password[64];
    URL_COMPONENTSA c{};
    c.dwStructSize = sizeof c;
    c.lpszScheme = scheme;
    c.dwSchemeLength = sizeof scheme;
    c.lpszHostName = host;
    c.dwHostNameLength = sizeof host;
    c.lpszUrlPath = path;
    c.dwUrlPathLength = sizeof path;
    c.lpszExtraInfo = extra;
    c.dwExtraInfoLength = sizeof extra;
    c.lpszUserName = user;
    c.dwUserNameLength = sizeof user;
    c.lpszPassword = password;
    c.dwPasswordLength = sizeof password;
    // The scheme keeps its spelling from the URL ("HTTPS") while nScheme is recognized. The extra
    // info holds both the query and the fragment.
    ASSERT_TRUE(InternetCrackUrlA("HTTPS://me:pw@printer:8443/a/b.cgi?x=1#top", 0, ICU_ESCAPE, &c));
    EXPECT_STREQ(scheme, "HTTPS");
    EXPECT_EQ(c.nScheme, INTERNET_SCHEME_HTTPS);
    EXPECT_STREQ(host, "printer");
    EXPECT_EQ(c.nPort, 8443);
    EXPECT_STREQ(user, "me");
    EXPECT_STREQ(password, "pw");
    EXPECT_STREQ(path, "/a/b.cgi");
    EXPECT_STREQ(extra, "?x=1#top");

    URL_COMPONENTSW w{};
    w.dwStructSize = sizeof w;
    w.dwSchemeLength = 1;  // pointers into the URL
    w.dwHostNameLength = 1;
    w.dwUrlPathLength = 1;
    const wchar_t* url = L"http://[::1]/x";
    // Null pointers with nonzero lengths make the layer return pointers into the URL and set the
    // lengths.
    ASSERT_TRUE(InternetCrackUrlW(url, 0, 0, &w));
    EXPECT_EQ(std::wstring(w.lpszScheme, w.dwSchemeLength), L"http");
    // The brackets around the IPv6 literal are dropped from the host; with no port given, http's
    // default 80 is filled in.
    EXPECT_EQ(std::wstring(w.lpszHostName, w.dwHostNameLength), L"::1");
    EXPECT_EQ(w.nPort, 80);
    EXPECT_EQ(std::wstring(w.lpszUrlPath, w.dwUrlPathLength), L"/x");

    c.lpszScheme = scheme;
    c.dwSchemeLength = 3;  // too small
    // "https" needs more than the 3 characters allowed, so the crack fails with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(InternetCrackUrlA("https://h/", 0, 0, &c));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(InternetCrackUrlA("no scheme here", 0, 0, &c));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_UNRECOGNIZED_SCHEME);
}

TEST(InternetErrors, MessagesComeFromTheInternetModule)
{
    wchar_t text[128];
    // With FORMAT_MESSAGE_FROM_HMODULE and a null module, the internet error's text is found; the
    // system table alone does not hold it.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE, nullptr,
                             ERROR_INTERNET_INVALID_CA, 0, text, 128, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::wstring(text), L"The certificate authority is invalid or incorrect\r\n");
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_INTERNET_INVALID_CA, 0, text, 128, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MR_MID_NOT_FOUND);
    char narrow[8];
    // An 8-byte buffer is too small for the access-denied text, so FormatMessageA returns 0 with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, narrow, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}
