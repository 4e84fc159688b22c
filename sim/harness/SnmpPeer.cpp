/*
 * Builds and parses just enough BER to handle SNMPv1/v2c messages, and runs the peer's thread. The
 * constructor binds a listening UDP socket plus one socket per extra source address, all on one
 * port, then starts Run. Run waits on the listener and a wake pipe. Each parseable request becomes
 * the answer template and restarts every Send's schedule, and due sends go out as variants of that
 * template. The destructor writes to the wake pipe so that Run returns, then closes every
 * descriptor.
 */
#include "sim/harness/SnmpPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

namespace tessel::harness {

namespace {

using Clock = std::chrono::steady_clock;

// BER length uses the short form below 128; otherwise 0x81 or 0x82 is followed by one or two
// length bytes. For example, 200 gives 81 C8 and 300 gives 82 01 2C.
std::string Length(size_t length)
{
    if (length < 0x80)
        return std::string(1, static_cast<char>(length));
    if (length < 0x100)
        return std::string{'\x81', static_cast<char>(length)};
    return std::string{'\x82', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
}

std::string Tlv(unsigned char tag, const std::string& content)
{
    return std::string(1, static_cast<char>(tag)) + Length(content.size()) + content;
}

// Encodes as a positive INTEGER. For example, 200 starts as 00 00 00 C8 and loses two leading
// zeros to become 00 C8. That zero stays because C8 has its top bit set, giving 02 02 00 C8.
std::string Integer(uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    // Minimal two's complement: drop leading bytes that carry no sign.
    while (bytes.size() > 1 && bytes[0] == 0 && !(bytes[1] & 0x80))
        bytes.erase(0, 1);
    // A top bit set on the first byte would read as negative, so 0x80000000 gets a leading zero
    // and five content bytes.
    if (bytes[0] & 0x80)
        bytes.insert(0, 1, '\0');
    return Tlv(0x02, bytes);
}

// The first two arcs share one byte (1.3 gives 40 + 3 = 43). Each later arc is written in base 128
// with the high bit on every byte but the last, so 300 becomes 82 2C.
std::string ObjectId(const std::string& dotted)
{
    std::vector<uint32_t> arcs;
    std::istringstream in(dotted);
    for (std::string arc; std::getline(in, arc, '.');)
        arcs.push_back(static_cast<uint32_t>(std::stoul(arc)));
    std::string bytes;
    if (arcs.size() >= 2)
        bytes += static_cast<char>(arcs[0] * 40 + arcs[1]);
    for (size_t i = 2; i < arcs.size(); ++i) {
        std::string digits(1, static_cast<char>(arcs[i] & 0x7F));
        for (uint32_t rest = arcs[i] >> 7; rest; rest >>= 7)
            digits.insert(0, 1, static_cast<char>(0x80 | (rest & 0x7F)));
        bytes += digits;
    }
    return Tlv(0x06, bytes);
}

// Reads a tag and a length at `at`; leaves `at` on the contents.
bool Header(const std::string& m, size_t& at, size_t& length)
{
    // Needs the tag and at least one length byte. The tag itself is skipped without being checked,
    // and the caller must check that the contents fit.
    if (at + 2 > m.size())
        return false;
    ++at;
    const unsigned char first = static_cast<unsigned char>(m[at++]);
    if (first < 0x80) {
        length = first;
        return true;
    }
    size_t count = first & 0x7F;
    if (count == 0 || count > 2 || at + count > m.size())
        return false;
    length = 0;
    while (count--)
        length = length << 8 | static_cast<unsigned char>(m[at++]);
    return true;
}

// Where the PDU's tag stands in a v1/v2c message: after the outer sequence's
// header, the version and the community. npos when the message is none.
size_t PduTag(const std::string& m)
{
    size_t at = 0, length = 0;
    if (!Header(m, at, length) || !Header(m, at, length))  // the sequence, then the version
        return std::string::npos;
    at += length;
    if (!Header(m, at, length))  // the community
        return std::string::npos;
    at += length;
    return at < m.size() ? at : std::string::npos;
}

// Where the error status's value stands: after the PDU's header and the request id.
size_t ErrorStatus(const std::string& m, size_t tag)
{
    size_t at = tag, length = 0;
    if (!Header(m, at, length) || !Header(m, at, length))
        return std::string::npos;
    at += length;
    if (!Header(m, at, length) || length == 0 || at + length > m.size())
        return std::string::npos;
    // Returns the last content byte, which for a single-byte status such as 0 is the whole value;
    // Run writes 5 there.
    return at + length - 1;
}

bool Address(const std::string& text, uint16_t port, sockaddr_storage& out, socklen_t& size)
{
    std::memset(&out, 0, sizeof out);
    if (text.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        size = sizeof *v6;
        return ::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1;
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    size = sizeof *v4;
    return ::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1;
}

int Bound(const std::string& address, uint16_t& port)
{
    sockaddr_storage where;
    socklen_t size = 0;
    if (!Address(address, port, where, size))
        return -1;
    const int fd = ::socket(where.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        ::close(fd);
        return -1;
    }
    // getsockname gives the port actually bound, so a caller that asks for port 0 gets the free
    // port that was chosen.
    port = ntohs(where.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&where)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&where)->sin_port);
    return fd;
}

// The answer with an empty variable-binding list: version, community and
// request id as they were, no error.
std::string WithoutBindings(const std::string& m)
{
    const size_t tag = PduTag(m);
    size_t at = 0, length = 0;
    if (tag == std::string::npos || !Header(m, at, length))
        return m;
    // at stands just after the outer header, so head holds the version and community TLVs copied
    // unchanged. Any step that fails to parse returns the message as it was.
    const std::string head = m.substr(at, tag - at);  // the version and the community
    size_t id = tag;
    if (!Header(m, id, length))
        return m;
    size_t idEnd = id;
    if (!Header(m, idEnd, length) || idEnd + length > m.size())
        return m;
    const std::string requestId = m.substr(id, idEnd + length - id);
    return Tlv(0x30,
               head + Tlv(static_cast<unsigned char>(m[tag]), requestId + Integer(0) + Integer(0) + Tlv(0x30, "")));
}

}  // namespace

std::string SnmpGetRequest(const std::string& community, const std::string& oid, uint32_t requestId)
{
    // One binding: the OID with a NULL value (05 00). 0xA0 is GetRequest, and version 0 marks v1.
    const std::string binding = Tlv(0x30, ObjectId(oid) + std::string("\x05\x00", 2));
    const std::string pdu = Tlv(0xA0, Integer(requestId) + Integer(0) + Integer(0) + Tlv(0x30, binding));
    return Tlv(0x30, Integer(0) + Tlv(0x04, community) + pdu);
}

std::string DamagedSnmpMessage(std::string message, std::mt19937& random)
{
    // Shorter messages come back unchanged, which also keeps size - 1 and size - 2 below from
    // running under zero.
    if (message.size() < 2)
        return message;
    switch (random() % 3) {
    case 0:
        for (int n = 1 + random() % 4; n > 0; --n)
            message[random() % message.size()] = static_cast<char>(random());
        break;
    case 1:
        message.resize(1 + random() % (message.size() - 1));
        break;
    default: {
        const size_t tag = PduTag(message);
        // Half the time this hits the PDU tag, when one is found. Otherwise it hits the
        // second-last byte, which is the last value's tag when the message ends in a two-byte
        // value such as NULL 05 00.
        message[random() % 2 && tag != std::string::npos ? tag : message.size() - 2] = static_cast<char>(random());
        break;
    }
    }
    return message;
}

SnmpPeer::SnmpPeer(const std::string& address, uint16_t port, std::vector<Send> plan, unsigned seed)
    : m_plan(std::move(plan)), m_seed(seed)
{
    // Any failure below returns before the thread starts, so Started() reports false.
    const int listener = Bound(address, port);
    if (listener < 0)
        return;
    m_port = port;
    m_sockets.push_back(listener);
    m_sources.push_back(address);
    for (const Send& send : m_plan) {
        if (std::find(m_sources.begin(), m_sources.end(), send.from) != m_sources.end())
            continue;
        // Every extra source binds the listener's real port, so answers come from that same port
        // on other addresses. A Send from the listening address reuses socket 0.
        uint16_t same = port;
        const int fd = Bound(send.from, same);
        if (fd < 0)
            return;
        m_sockets.push_back(fd);
        m_sources.push_back(send.from);
    }
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] { Run(); });
}

SnmpPeer::~SnmpPeer()
{
    if (m_thread.joinable()) {
        const char stop = 's';
        if (::write(m_wake[1], &stop, 1) != 1) {
            // The thread then ends at its next datagram; join waits for it.
        }
        m_thread.join();
    }
    for (int fd : m_sockets)
        ::close(fd);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void SnmpPeer::Run()
{
    std::mt19937 random(m_seed);
    struct Pending {
        Clock::time_point due;
        int left = 0;
    };
    std::vector<Pending> pending(m_plan.size());
    std::string answer;
    sockaddr_storage client{};
    socklen_t clientSize = 0;
    for (;;) {
        const Clock::time_point now = Clock::now();
        // The poll timeout is the time to the earliest due send (at least 0), or -1 to wait
        // indefinitely when nothing is pending.
        int wait = -1;
        for (const Pending& p : pending) {
            if (p.left > 0) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(p.due - now).count();
                const int until = static_cast<int>(std::max<long long>(ms, 0));
                wait = wait < 0 ? until : std::min(wait, until);
            }
        }
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_sockets[0], POLLIN, 0}};
        // Only the listener is polled; the extra sockets send but are never read. A failed poll,
        // such as one interrupted by a signal, simply retries.
        if (::poll(fds, 2, wait) < 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN) {
            char buffer[65536];
            clientSize = sizeof client;
            const ssize_t got =
                ::recvfrom(m_sockets[0], buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&client), &clientSize);
            const std::string request(buffer, got > 0 ? static_cast<size_t>(got) : 0);
            const size_t tag = PduTag(request);
            // Only datagrams that parse as v1/v2c count as requests. Each one replaces the answer
            // template and restarts every schedule, dropping sends still pending from the previous
            // request.
            if (tag != std::string::npos) {
                ++m_requests;
                answer = request;
                // 0xA2 is GetResponse; the rest, including the null values, stays as the request
                // had it.
                answer[tag] = static_cast<char>(0xA2);
                const Clock::time_point heard = Clock::now();
                for (size_t i = 0; i < m_plan.size(); ++i)
                    pending[i] = {heard + std::chrono::milliseconds(m_plan[i].afterMs), m_plan[i].times};
            }
        }
        for (size_t i = 0; i < m_plan.size(); ++i) {
            Pending& p = pending[i];
            // Each pass sends at most one datagram per entry. An entry whose next send is already
            // due makes the next poll wait 0.
            if (p.left <= 0 || p.due > Clock::now())
                continue;
            const Send& send = m_plan[i];
            std::string datagram = answer;
            switch (send.kind) {
            case Kind::Answer:
                break;
            case Kind::ErrorAnswer: {
                const size_t status = ErrorStatus(datagram, PduTag(datagram));
                if (status != std::string::npos)
                    datagram[status] = 5;
                break;
            }
            case Kind::Damaged:
                datagram = DamagedSnmpMessage(datagram, random);
                break;
            case Kind::NoBindings:
                datagram = WithoutBindings(datagram);
                break;
            case Kind::Junk:
                datagram.resize(1 + random() % 200);
                for (char& c : datagram)
                    c = static_cast<char>(random());
                break;
            }
            // Always found, because the constructor added every from address to m_sources before
            // starting the thread.
            const size_t source = std::find(m_sources.begin(), m_sources.end(), send.from) - m_sources.begin();
            ::sendto(m_sockets[source], datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&client),
                     clientSize);
            --p.left;
            // For example, afterMs 100, everyMs 50 and times 3 send at 100, 150 and 200 ms after
            // the request.
            p.due += std::chrono::milliseconds(send.everyMs);
        }
    }
}

}  // namespace tessel::harness
