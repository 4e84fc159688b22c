/*
 * Builds one fixed 65-byte reply from the identity and answers each matching UDP request with it
 * on a background thread until the object is destroyed. Serve polls with a 100 ms timeout, so the
 * destructor's stop flag is seen within about that time before the join and the socket close.
 */
#include "sim/printer-sim/ProbeService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessel::sim {

namespace {

constexpr size_t kPacketSize = 65;

void PutText(std::string& packet, size_t offset, size_t field, const std::string& text)
{
    // The packet is already zero-filled and at most field-1 bytes are written, so the field's last
    // byte stays zero. For example, a 25-byte name at offset 7 in a 20-byte field fills bytes 7-25
    // and leaves byte 26 zero.
    const size_t length = std::min(text.size(), field - 1);  // a zero byte ends it
    packet.replace(offset, length, text.substr(0, length));
}

void PutAddress(std::string& packet, size_t offset, const std::string& text)
{
    in_addr address{};
    // The address is stored as four bytes in network order; text that does not parse leaves zeros.
    if (inet_pton(AF_INET, text.c_str(), &address) == 1)
        packet.replace(offset, 4, reinterpret_cast<const char*>(&address), 4);
}

}  // namespace

std::string MakeProbeReply(const ProbeIdentity& identity)
{
    std::string packet(kPacketSize, '\0');
    // Layout: the type at byte 0, the name at 7-26, the description at 27-52, the address at 53-56
    // and the gateway at 61-64.
    packet[0] = 4;
    PutText(packet, 7, 20, identity.name);
    PutText(packet, 27, 26, identity.description);
    PutAddress(packet, 53, identity.ipAddress);
    PutAddress(packet, 61, identity.gateway);
    return packet;
}

ProbeService::~ProbeService()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        close(m_socket);
}

bool ProbeService::Start(const ProbeIdentity& identity, int port, std::string* why)
{
    m_identity = identity;
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The zeroed sin_addr is INADDR_ANY. If bind fails, the socket is left for the destructor to
    // close.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        *why = std::string("cannot listen on UDP port ") + std::to_string(port) + ": " + strerror(errno);
        return false;
    }
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void ProbeService::Serve()
{
    const std::string reply = MakeProbeReply(m_identity);
    while (!m_stop) {
        pollfd fd{m_socket, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        // The buffer is one byte larger than a packet, so an oversized datagram shows up with the
        // wrong length instead of being cut to 65 bytes.
        unsigned char request[kPacketSize + 1];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n != static_cast<ssize_t>(kPacketSize) || request[0] != 3)
            continue;
        sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

}  // namespace tessel::sim
