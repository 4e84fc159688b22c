/*
 * Start binds a non-blocking listener and runs an acceptor thread. Each accepted connection gets
 * its own thread, which feeds the connection's bytes into a fresh UpdateStream without an image
 * until the peer closes. m_lock guards m_open (descriptors still being read) and m_connections.
 * Settle watches these lists and the listen backlog, and Stop shuts everything down and joins the
 * threads.
 */
#include "sim/printer-sim/RawPortService.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace tessel::sim {

RawPortService::~RawPortService()
{
    Stop();
}

bool RawPortService::Start(std::shared_ptr<PrinterUpdate> update, uint16_t port, bool anyAddress, std::string* why)
{
    m_update = std::move(update);
    // Non-blocking, so an accept4 after a poll wakeup that finds nothing returns EAGAIN instead of
    // blocking.
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0) {
        *why = std::string("socket: ") + strerror(errno);
        return false;
    }
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0) {
        *why = "raw port " + std::to_string(port) + ": " + strerror(errno);
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_acceptor = std::thread([this] { Accept(); });
    return true;
}

void RawPortService::Stop()
{
    if (m_listen < 0)
        return;
    m_stopping = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listen);
    m_listen = -1;
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Shutting down each open socket makes its recv return, so its Serve thread ends. The
        // threads are joined after the lock is released, because Serve takes m_lock as it
        // finishes.
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
        connections.swap(m_connections);
    }
    for (std::thread& t : connections)
        t.join();
}

void RawPortService::Settle(int timeoutMs)
{
    if (m_listen < 0)
        return;
    // The check repeats in steps of about 1 ms and returns once the backlog is empty and no
    // connection is still being read.
    for (int waited = 0; waited < timeoutMs; ++waited) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            pollfd waiting{m_listen, POLLIN, 0};
            if (::poll(&waiting, 1, 0) <= 0 && m_open.empty())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void RawPortService::Accept()
{
    while (!m_stopping) {
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        // Taken under the lock, so Settle never sees a connection neither
        // queued nor open.
        std::lock_guard<std::mutex> guard(m_lock);
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            // Any other accept error ends the acceptor loop.
            return;
        }
        if (m_stopping || m_update->Silent()) {
            ::close(fd);
            continue;
        }
        m_open.push_back(fd);
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void RawPortService::Serve(int fd)
{
    // Each connection gets its own stream, so a partial frame never carries into another
    // connection.
    UpdateStream stream(m_update, false);
    BYTE buffer[16384];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        stream.Feed(buffer, static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // The descriptor leaves m_open before it is closed, under the lock, so Stop never shuts down a
    // descriptor already closed.
    m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    ::close(fd);
}

}  // namespace tessel::sim
