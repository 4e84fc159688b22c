/*
 * Builds loopback TCP peers from the framework's sockets and raw POSIX calls: a listener on a port
 * the kernel picks, a listener with backlog 0 whose queue is filled by non-blocking connects that
 * are never accepted, and a helper that makes close send a reset.
 */
#include "support/LoopbackPeers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

using namespace HalvernFramework::NetSDK;

LoopbackListener::LoopbackListener(int backlog)
{
    // Port 0 lets the kernel choose a free port; getLocalEndpoint then reads the chosen one into
    // m_endpoint.
    const SEndpoint loopback(SIPAddress::Loopback(SNet::IPv4), 0);
    EXPECT_EQ(SNetRes::SUCCESS, m_socket.bind(loopback, false));
    EXPECT_EQ(SNetRes::SUCCESS, m_socket.listen(backlog));
    EXPECT_EQ(SNetRes::SUCCESS, m_socket.getLocalEndpoint(m_endpoint));
}

SilentListener::SilentListener() : m_listener(0), m_count(0)
{
    // Connect until one stays pending; the kernel then drops further SYNs.
    for (; m_count < 8; ++m_count) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_fillers[m_count] = fd;
        // A connect that completes at once took a backlog slot, so the loop tries another.
        if (connect(fd, m_listener.endpoint().raw(), static_cast<socklen_t>(m_listener.endpoint().rawLength())) == 0)
            continue;
        pollfd entry = {fd, POLLOUT, 0};
        // A poll that times out without the socket becoming writable means this connect is
        // pending; it is counted and kept open so it keeps the slot.
        if (poll(&entry, 1, 200) == 0) {
            ++m_count;
            return;
        }
    }
    ADD_FAILURE() << "the listener's backlog did not fill";
}

SilentListener::~SilentListener()
{
    // Closes only the sockets the loop counted; with a full loop that is all 8.
    for (int i = 0; i < m_count; ++i)
        close(m_fillers[i]);
}

void ResetOnClose(SSocket& socket)
{
    // Lingering switched on with a zero time makes close reset the connection rather than end it
    // in the usual way.
    linger value = {1, 0};
    setsockopt(static_cast<int>(socket.handle()), SOL_SOCKET, SO_LINGER, &value, sizeof(value));
}
