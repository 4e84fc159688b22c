/*
 * Runs a small HTTP server with one thread per connection. Start creates the listening socket in
 * the wanted namespace, and an acceptor thread hands each connection to a thread of its own. Serve
 * reads one request, then answers with a short page or with a status line followed by one header
 * line per slice until the client leaves or the server stops. Every wait polls in 100 ms slices,
 * so each thread checks m_stop often. The destructor sets m_stop and joins the acceptor before the
 * connection threads, so no connection thread is added while they are being joined.
 */
#include "sim/harness/TricklingWebServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "sim/harness/TestNetwork.h"

namespace tessel::harness {

namespace {

constexpr int kSliceMs = 100;

// Waits up to one slice for the socket to be readable.
bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, kSliceMs) > 0;
}

// The value of a header in the request head, or -1.
long long HeaderNumber(const std::string& head, const char* name)
{
    // Looks at the start of each line after a CRLF for the name followed directly by a colon,
    // ignoring case; e.g. "content-length: 12" gives 12, since strtoll skips the space. A name
    // with a space before its colon is not matched.
    const size_t length = strlen(name);
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        if (strncasecmp(head.c_str() + at + 2, name, length) == 0 && head[at + 2 + length] == ':')
            return strtoll(head.c_str() + at + 3 + length, nullptr, 10);
    }
    return -1;
}

}  // namespace

TricklingWebServer::~TricklingWebServer()
{
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        connections.swap(m_connections);
    }
    for (std::thread& t : connections)
        t.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool TricklingWebServer::Start(const TestHost* host, uint16_t port, std::string* why)
{
    std::string failure;
    // The socket belongs to the namespace of the thread that makes it.
    std::thread maker([&] {
        if (host && ::setns(host->NamespaceFd(), CLONE_NEWNET) != 0) {
            failure = std::string("setns: ") + strerror(errno);
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
            failure = std::string("listen: ") + strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_listener = fd;
    });
    maker.join();
    if (m_listener < 0) {
        if (why)
            *why = failure;
        return false;
    }
    m_acceptor = std::thread([this] { Accept(); });
    return true;
}

void TricklingWebServer::Accept()
{
    // Polling in slices instead of blocking in accept lets the loop notice m_stop within about 100
    // ms.
    while (!m_stop) {
        if (!Readable(m_listener))
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Threads are added under m_lock, the same lock the destructor takes to move them out for
        // joining.
        std::lock_guard<std::mutex> guard(m_lock);
        m_connections.emplace_back([this, connection] {
            Serve(connection);
            ::close(connection);
        });
    }
}

void TricklingWebServer::Serve(int connection)
{
    // The head, then as much body as it announces.
    std::string request;
    size_t headEnd = std::string::npos;
    long long body = -1;
    char buffer[16384];
    while (!m_stop) {
        // The request is complete once the head and Content-Length bytes of body have arrived;
        // without a Content-Length the body is taken as 0 and the head alone suffices.
        if (headEnd != std::string::npos && static_cast<long long>(request.size() - headEnd) >= body)
            break;
        if (!Readable(connection))
            continue;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // A closed or failed connection ends without any answer.
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
            headEnd += 4;
            body = std::max(HeaderNumber(request.substr(0, headEnd), "Content-Length"), 0LL);
        }
    }
    const bool post = request.rfind("POST ", 0) == 0;
    // The short page goes to requests not of the trickled kind, and also to any request cut short
    // by stopping.
    if (m_stop || post != (m_trickle == Trickle::Post)) {
        static const char page[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
                                   "Connection: close\r\n\r\n<html></html>";
        ::send(connection, page, sizeof page - 1, MSG_NOSIGNAL);
        return;
    }
    ++m_trickled;
    std::string line = "HTTP/1.1 200 OK\r\n";
    // The first send is the status line and each later one is a header line X-Wait-0, X-Wait-1,
    // and so on; the empty line that would end the head is never sent.
    for (int n = 0; !m_stop; ++n) {
        // MSG_NOSIGNAL makes a send to a closed client fail with an error instead of raising
        // SIGPIPE.
        if (::send(connection, line.data(), line.size(), MSG_NOSIGNAL) < 0)
            return;  // the client gave up
        line = "X-Wait-" + std::to_string(n) + ": still working\r\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
    }
}

}  // namespace tessel::harness
